/*
 * Implements the application's service form: one object that registers itself as the handler for
 * messages, incidents and unhandled exceptions, and gives other code connections, message boxes, a
 * progress window and mail. The constructor creates the named connections and installs the
 * callbacks. ConectarBasesDatos must run afterwards, since it reports a theme failure kept by the
 * constructor, then connects and loads the help maps. Exceptions flow through GestionExcepciones,
 * which translates them, shows them and may record an incident through servicios_. Message boxes
 * exchange their values through the Mensaje* globals, so nested boxes depend on saving and
 * restoring them.
 */
#include "Geneinic.h"

#include "EnvioCorreo.h"
#include "Temas.h"
#include <genew/data/TextoHtml.h>

#include <genew/core/InicializacionParametros.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/data/TraduccionExcepciones.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/dialogs/Genemens.h>
#include <genew/dialogs/Geneprog.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/Dialogs.h>

#include <QDir>
#include <QMessageLogger>

namespace qvn {

TfGENEINIC *fGENEINIC = nullptr;

namespace {

// The four values of the message box, kept aside while a second box asks a
// question over the first one.
struct TValoresMensaje
{
    // The initialisers copy the globals when the object is constructed, so it has to be declared
    // before the new values are written.
    QString tipo = MensajeTipo, texto = MensajeTexto, respuesta = MensajeRespuesta, defecto = MensajeValorDefecto;
    void Restaurar() const
    {
        MensajeTipo = tipo;
        MensajeTexto = texto;
        MensajeRespuesta = respuesta;
        MensajeValorDefecto = defecto;
    }
};

// Looks through the open forms instead of relying on fGENEPROG, and matches by prefix, so a name
// with a suffix is found too. Returns the first match, or null when no progress window exists.
TForm *VentanaProgreso()
{
    for (int i = 0; i < Screen().FormCount(); ++i)
        if (Screen().Forms(i)->Name().startsWith(QStringLiteral("fGENEPROG")))
            return Screen().Forms(i);
    return nullptr;
}

} // namespace

// The table is built on the first call and linked to TForm's, which lets class checks by name
// climb to the base class.
const TMetaClass &TfGENEINIC::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEINIC"), &TForm::StaticMetaClass());
    return meta;
}

TfGENEINIC::TfGENEINIC(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEINIC"))
{
    fGENEINIC = this;
    // The connections belong to this form and are found by name, so each one takes its name from
    // ConexionesServicio.
    for (const QString &nombre : ConexionesServicio) {
        auto *conexion = new TQVNDatabase(this);
        conexion->SetName(nombre);
    }
    // The handlers registered from here on capture this form. The destructor has to withdraw them,
    // or a later message or incident would call into a destroyed object.
    RegistrarFormularioServicio(this);
    RegistrarShowMessage([this](const QString &Texto) { ShowMessage(Texto); });
    // The database components' own messages go through the message service too.
    SetMostrarMensajeComponentes([this](const QString &Texto) { ShowMessage(Texto); });
    RegistrarGeneracionIncidencia([this](const QString &Descripcion, const QString &Condiciones, TComponent *Sender) {
        GeneracionIncidenciaAplicacion(Descripcion, Condiciones, Sender);
    });
    servicios_.SetPantalla(this);
    servicios_.TerminarPrograma = [] { Application().Terminate(); };
    servicios_.DetenerEscrituras = [] { sql::Engine::Instance().Terminate(); };
    // The database engine rolls back every open transaction and refuses later writes.
    static const bool motorEnganchado = [] {
        // The static initialiser adds this hook once per process, however many service forms are
        // created. It captures nothing, so it stays valid after the form is gone.
        Application().AddTerminateHook([] { sql::Engine::Instance().Terminate(); });
        return true;
    }();
    Q_UNUSED(motorEnganchado);
    IServiciosFormularios::Registrar(this);
    Application().SetOnException(
        [this](TComponent *Sender, const QString &Mensaje) { GestionExcepciones(Sender, Mensaje); });
    // The theme's failure ends the start, with its message, before any connection.
    try {
        // An exception is not let out of the constructor: its text waits in errorTema_ until
        // ConectarBasesDatos shows it. An empty errorTema_ therefore means the theme loaded.
        InicializarTema();
    } catch (const std::exception &error) {
        errorTema_ = QString::fromUtf8(error.what());
    }
}

TfGENEINIC::~TfGENEINIC()
{
    // The callbacks are cleared only while this form is still the registered service form, so
    // those of a later one are left alone.
    if (FormularioServicio(nullptr) == this) {
        RegistrarGeneracionIncidencia({});
        RegistrarShowMessage({});
        SetMostrarMensajeComponentes({});
        RegistrarFormularioServicio(nullptr);
    }
    // Called explicitly because the base class destructor runs after this class's members,
    // servicios_ among them, are gone. Here the owned components are still destroyed with the
    // members alive.
    DestroyComponents();
    Application().SetOnException(nullptr);
    // Services registered over this form's (the program's) stay theirs to undo.
    if (&IServiciosFormularios::Registrado() == this)
        IServiciosFormularios::Registrar(nullptr);
    if (fGENEINIC == this)
        fGENEINIC = nullptr;
}

// Start-up in a fixed order: theme error, connection, start-up tables, then maps and menu address.
// The tables are checked only if the connection succeeded. Any failure asks the application to
// terminate and returns false, so the caller must not go on to use the database.
bool TfGENEINIC::ConectarBasesDatos()
{
    // A failure to write the INI file is turned into a warning here, so that it does not count as
    // a failed connection.
    const auto grabarClave = [](const QString &ClaveEncriptada) {
        try {
            GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionSQLServer, QStringLiteral("ClaveUsuarioSQL"),
                                  ClaveEncriptada);
        } catch (const std::exception &) {
            MensajeAviso(QStringLiteral("No ha sido posible grabar la clave en el archivo ") +
                         ParametrosAplicacion.ArchivoINI);
        }
    };
    if (!errorTema_.isEmpty()) {
        MensajeError(QStringLiteral("¡Imposible iniciar la aplicación!. Motivo: ") + errorTema_);
        Application().Terminate();
        return false;
    }
    // The connection and the start-up tables show their own failure.
    if (!ConectarBasesDatosServicio(grabarClave, servidor_) || !TablasArranqueOK()) {
        Application().Terminate();
        return false;
    }
    CargarMapas();
    // The parameter is both input and result: the resolved address replaces the configured one,
    // and later readers see only the resolved form.
    ParametrosAplicacion.URLAccesoMenuWebDistribuidor =
        ResolverURLAccesoMenuWeb(ParametrosAplicacion.URLAccesoMenuWebDistribuidor, ParametrosAplicacion.URLWebSuite);
    return true;
}

// Everything is read from the working directory, so DirectorioTrabajo must be set beforehand. Only
// QVNWIN.MAP is parsed into entries; the other two files are kept as raw lines.
void TfGENEINIC::CargarMapas()
{
    const QDir trabajo(ParametrosAplicacion.DirectorioTrabajo);
    mapaQVNWIN_ = EntradasMapaAyuda(LeerLineasArchivo(trabajo.filePath(QStringLiteral("QVNWIN.MAP"))));
    mapaZembroERP_ = LeerLineasArchivo(trabajo.filePath(QStringLiteral("ZembroERP.MAP")));
    mapaVideosAyuda_ = LeerLineasArchivo(trabajo.filePath(QStringLiteral("QVNWIN.VDE")));
    clavesForaneas_ = CargarClavesForaneasDeCarpeta(ParametrosAplicacion.DirectorioTrabajo);
}

void TfGENEINIC::Mensaje(const QString &Tipo, const QString &Texto, QString &Respuesta, const QString &ValorDefecto)
{
    servicios_.Mensaje(Tipo, Texto, Respuesta, ValorDefecto);
}

// The shared box does not exist until the first message, hence the null test.
bool TfGENEINIC::MensajeVisible() const
{
    return fGENEMENS && fGENEMENS->isVisible();
}

// Shows a modal box and returns true only for the accepting button: Yes for type "C", OK for every
// other type. Respuesta goes in as the initial answer and comes back with whatever the box left,
// even when the result is false.
bool TfGENEINIC::MostrarMensaje(const QString &Tipo, const QString &Texto, QString &Respuesta,
                                const QString &ValorDefecto)
{
    if (!fGENEMENS)
        fGENEMENS = TForm::Create<TfGENEMENS>(&TApplicationRegistry::Instance());
    // A question raised while the box is on screen gets a box of its own.
    TfGENEMENS *caja = MensajeVisible() ? TForm::Create<TfGENEMENS>(this) : fGENEMENS;
    // Taken before the four assignments below, which overwrite the values of a box that may still
    // be open underneath.
    const TValoresMensaje anteriores;
    MensajeTipo = Tipo;
    MensajeTexto = Texto;
    MensajeRespuesta = Respuesta;
    MensajeValorDefecto = ValorDefecto;
    TModalResult resultado = mrNone;
    {
        // Runs only if ShowModal throws, and frees a nested box that would otherwise stay alive
        // until this form is destroyed. The shared box is kept for the next message.
        auto liberar = OnScopeFailure([&] {
            if (caja != fGENEMENS)
                caja->Free();
        });
        resultado = caja->ShowModal();
    }
    // The answer must be read before Restaurar puts the outer box's answer back in the same
    // global. For example, if a "C" question is open and a second box appears, the second answer
    // is copied out here, and then MensajeTipo returns to "C" for the first.
    Respuesta = MensajeRespuesta;
    if (caja != fGENEMENS) {
        caja->Free();
        anteriores.Restaurar();
    }
    // Tests the parameter and not MensajeTipo, which may by now hold the outer box's type again.
    return resultado == (Tipo == u"C" ? mrYes : mrOk);
}

void TfGENEINIC::MostrarCaja(const QString &Msg)
{
    // The qualification selects the namespace function; inside the class, the plain name means the
    // form's own ShowMessage.
    qvn::ShowMessage(Msg);
}

// "ON" opens the progress window, an empty Funcion updates its text and "OFF" closes it. Updates
// and "OFF" do nothing to the window when none is open, so a stray call is harmless to it.
void TfGENEINIC::MensajeProgreso(const QString &Funcion, const QString &Titulo, const QString &Mensaje, const QString &)
{
    TForm *principal = Application().MainForm();
    // Applies an action to each MDI child with its index; without a main form the loop body never
    // runs.
    auto hijos = [principal](auto accion) {
        for (int i = 0; principal && i < principal->MDIChildCount(); ++i)
            accion(principal->MDIChildren(i), i);
    };
    auto *abierta = dynamic_cast<TfGENEPROG *>(VentanaProgreso());
    if (Funcion == u"ON") {
        // Remembered before the children are disabled, so that "OFF" can bring the same child back
        // to the front.
        mdiChildForm_ = principal ? principal->ActiveMDIChild() : nullptr;
        hijos([](TForm *hijo, int) { hijo->SetEnabled(false); });
        fGENEPROG = TForm::Create<TfGENEPROG>(this);
        fGENEPROG->SetCaption(Titulo);
        fGENEPROG->EditProgreso->SetCaption(Mensaje);
        fGENEPROG->EditProgresoChange();
        fGENEPROG->Show();
    } else if (Funcion == u"OFF" && abierta) {
        // The global is cleared before the window is freed, so it does not keep pointing at a
        // deleted form.
        if (fGENEPROG == abierta)
            fGENEPROG = nullptr;
        abierta->Free();
        if (mdiChildForm_) {
            hijos([](TForm *hijo, int) { hijo->SetEnabled(true); });
            mdiChildForm_->BringToFront();
        } else {
            hijos([](TForm *hijo, int i) {
                if (i == 0)
                    hijo->SetEnabled(true);
            });
        }
    } else if (Funcion.isEmpty() && abierta) {
        abierta->EditProgreso->SetCaption(Mensaje);
        abierta->EditProgresoChange();
        // Repaints at once, because a caller busy in a long loop does not return to the event loop
        // to do it.
        abierta->repaint();
    }
    // Pending events are handled on every call, so other handlers can run before control returns
    // to the caller.
    Application().ProcessMessages();
}

// Returns the answer itself, which stays empty if the service leaves it untouched.
QString TfGENEINIC::MensajeConfirmacion(const QString &Texto, const QString &ValorDefecto)
{
    QString respuesta;
    qvn::MensajeConfirmacion(Texto, ValorDefecto, respuesta);
    return respuesta;
}

void TfGENEINIC::GestionExcepciones(TComponent *Sender, const QString &Mensaje)
{
    // Handled apart and first: the user is told to narrow the query, and the return skips
    // translation, table rebuilding and incident recording.
    if (Mensaje.contains(QStringLiteral("Invalid BLOB handle in record buffer"))) {
        ShowMessage(
            QStringLiteral("¡El número de campos Memo que se intenta manejar es excesivo!. Acote la consulta."));
        // Only when the error comes from a grid is its form closed; for any other sender the
        // message is all that happens.
        if (Sender && Sender->InheritsFrom(QStringLiteral("TQVNDBGrid")))
            if (auto *control = dynamic_cast<TControl *>(Sender))
                if (TForm *formulario = ParentForm(control->Widget()))
                    formulario->Close();
        return;
    }
    const TTraduccionExcepcion traduccion = TraducirExcepcion(Mensaje);
    if (traduccion.Severidad == u"IGNORAR") {
        Screen().SetCursor(crDefault);
        // Not shown, as designed, but left in the log rather than lost.
        qInfo().noquote() << "IGNORAR:" << Mensaje;
    } else if (traduccion.Severidad == u"Advertencia") {
        MensajeAviso(traduccion.Texto);
    } else {
        Screen().SetCursor(crNoDrop);
        MensajeError(traduccion.Texto);
    }
    // Independent of the severity, so even an ignored or warning-level error can mark a table. The
    // original message is passed, not the translated text.
    if (traduccion.Reconstruir)
        servicios_.RegistrarTablaPendienteDeReconstruir(nullptr, Mensaje, Sender);
    // Errors are always recorded; other severities only at level "Maximo". So an "Advertencia" is
    // normally just shown, but at "Maximo" it also leaves an incident.
    if (traduccion.Severidad == u"Error" || servicios_.NivelCapturaIncidencias() == u"Maximo")
        servicios_.GeneracionIncidenciaAplicacion(Mensaje, {}, Sender);
}

bool TfGENEINIC::EnviarEMail(const QString &ConfiguracionSMTP, const QString &EMailDestinatario, const QString &Asunto,
                             const QString &Texto, const QString &ArchivoAdjunto, QString &ErrorEnvio,
                             const QString &OtrosDatos, const QString &Opciones)
{
    // Without qvn:: the call would resolve to this same member and recurse without end.
    return qvn::EnviarEMail(ConfiguracionSMTP, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, ErrorEnvio, OtrosDatos,
                            Opciones);
}

bool TfGENEINIC::EnviarEMail(const QString &ConfiguracionSMTP, const QString &EMailDestinatario, const QString &Asunto,
                             const QString &Texto, const QString &ArchivoAdjunto, const QString &OtrosDatos,
                             const QString &Opciones)
{
    // This overload drops the error text, so the caller learns of a failed desktop hand-over only
    // from the result. Exceptions from the mail clients still get through.
    QString error;
    return qvn::EnviarEMail(ConfiguracionSMTP, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, error, OtrosDatos,
                            Opciones);
}

bool TfGENEINIC::EnviarEMail(const QString &Datos, QString &ErrorEnvio, const QString &OtrosDatos,
                             const QString &Opciones)
{
    // Datos describes a business document, from which the recipient, template and attachment are
    // worked out, unlike the overloads that receive them ready-made.
    return EnviarEMailDocumento(Datos, ErrorEnvio, OtrosDatos, Opciones);
}

bool TfGENEINIC::EnviarEMail(const QString &Datos, const QString &OtrosDatos, const QString &Opciones)
{
    QString error;
    return EnviarEMailDocumento(Datos, error, OtrosDatos, Opciones);
}

bool TfGENEINIC::EnviarEMailIndy(const QString &ConfiguracionSMTP, const QString &DireccionEMail, const QString &Asunto,
                                 const QString &Texto, const QString &ArchivosAdjuntos,
                                 const QString &EMailDestinatarioCC)
{
    return qvn::EnviarEMailIndy(ConfiguracionSMTP, DireccionEMail, Asunto, Texto, ArchivosAdjuntos,
                                EMailDestinatarioCC);
}

bool TfGENEINIC::EnviarEMailOutlook(const QString &ConfiguracionSMTP, const QString &DireccionEMail,
                                    const QString &Asunto, const QString &Texto, const QString &ArchivosAdjuntos,
                                    const QString &EMailDestinatarioCC, bool EsMasivo)
{
    return qvn::EnviarEMailOutlook(ConfiguracionSMTP, DireccionEMail, Asunto, Texto, ArchivosAdjuntos,
                                   EMailDestinatarioCC, EsMasivo);
}

// Takes the blind copies as a list of their own, whereas the shorter overload derives them from
// the position of each address.
bool TfGENEINIC::EnviarEMailOutlook(const QString &ConfiguracionSMTP, const QString &DireccionEMail,
                                    const QString &Asunto, const QString &Texto, const QString &ArchivosAdjuntos,
                                    const QString &EMailDestinatarioCC, const QString &EMailDestinatarioBCC,
                                    bool EsMasivo)
{
    return qvn::EnviarEMailOutlook(ConfiguracionSMTP, DireccionEMail, Asunto, Texto, ArchivosAdjuntos,
                                   EMailDestinatarioCC, EMailDestinatarioBCC, EsMasivo);
}

// The result is an exit code, not a success flag: 0 means handed over and -1 that the program
// could not start, so it must not be tested like the bool results of the other senders.
int TfGENEINIC::EnviarEMailMAPI(const QString &Asunto, const QString &Texto, const QString &ArchivosAdjuntos,
                                const QString &NombreRemitente, const QString &EMailRemitente,
                                const QString &NombreDestinatario, const QString &EMailDestinatario,
                                const QString &NombreDestinatarioCC, const QString &EMailDestinatarioCC,
                                const QString &Opciones)
{
    return qvn::EnviarEMailMAPI(Asunto, Texto, ArchivosAdjuntos, NombreRemitente, EMailRemitente, NombreDestinatario,
                                EMailDestinatario, NombreDestinatarioCC, EMailDestinatarioCC, Opciones);
}

QString TfGENEINIC::HtmlToText(const QString &Html)
{
    return qvn::HtmlToText(Html);
}

} // namespace qvn
