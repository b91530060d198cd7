/*
 * Fills the global ParametrosAplicacion from the process environment, the command line and the INI
 * file, in an order where later steps lean on earlier ones. The command line decides which INI
 * file is used, that file gives the scrambler's key word, and only then can scrambled values be
 * read. Missing connection keys are written before the LectorINI helpers read them, so a first run
 * works with its own values at once. An INI failure stops the remaining reads and is returned as a
 * result, not thrown. CalcularMagnificacion is a later, separate step that overwrites DPIBase.
 */
#include "InicializacionParametros.h"

#include "InstalacionInicial.h"
#include "ParametrosArranque.h"
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesSistema.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/os/Identity.h>
#include <platform/rtl/Exceptions.h>

#include <QFileInfo>
#include <QSysInfo>
#include <cmath>

namespace qvn {

namespace {

// Executables of the suite's other programs, which always work in the
// classic interface.
const QStringList ProgramasInterfazClasica{"QVNCONTA", "QVNNOMIN", "QVNPRODU", "QVNCALID", "QVNGESTD"};

// The slash is added only when missing: "/opt/app" becomes "/opt/app/", while the root folder
// stays "/" and does not turn into "//". An empty folder also becomes "/".
QString ConBarraFinal(const QString &Carpeta)
{
    return Carpeta.endsWith(u'/') ? Carpeta : Carpeta + u'/';
}

// The match is exact, so "si", "SI " and an empty text all count as no. A switch read without a
// default is therefore off when its key is missing.
bool EsSI(const QString &Valor)
{
    return Valor == QStringLiteral("SI");
}

// The conversion flag, not the value, decides on the default, so a written "0" is kept as 0 while
// an empty or non-numeric text gives Defecto.
int EnteroODefecto(const QString &Texto, int Defecto)
{
    bool Numero = false;
    const int Valor = Texto.trimmed().toInt(&Numero);
    return Numero ? Valor : Defecto;
}

// Reads the keys of the INI file; INI failures throw and leave what is not
// read yet at its initial value.
class LectorINI
{
public:
    // The user's section is the general section's name, a blank and the user name, as in
    // "Configuración Unknown".
    LectorINI(const QString &Archivo, const QString &Usuario)
        : Archivo_(Archivo), SeccionUsuario_(SeccionConfiguracion + u' ' + Usuario)
    {}

    QString SQL(const QString &Clave, const QString &Defecto = QString()) const
    {
        return LeerValorArchivoINI(Archivo_, SeccionSQLServer, Clave, Defecto);
    }
    QString General(const QString &Clave, const QString &Defecto = QString()) const
    {
        return LeerValorArchivoINI(Archivo_, SeccionConfiguracion, Clave, Defecto);
    }
    QString SoloUsuario(const QString &Clave, const QString &Defecto = QString()) const
    {
        return LeerValorArchivoINI(Archivo_, SeccionUsuario_, Clave, Defecto);
    }
    // An empty user value counts as absent, so a user cannot blank out a general setting. Defecto
    // goes only to the general read; given to the user read it would hide the general value.
    QString UsuarioOGeneral(const QString &Clave, const QString &Defecto = QString()) const
    {
        const QString Valor = SoloUsuario(Clave);
        return Valor.isEmpty() ? General(Clave, Defecto) : Valor;
    }
    void Grabar(const ValorINI &Valor) const
    {
        GrabarValorArchivoINI(Archivo_, Valor.Seccion, Valor.Clave, Valor.Valor);
    }

private:
    QString Archivo_;
    QString SeccionUsuario_;
};

void LeerConexion(const LectorINI &Ini, TParametrosAplicacion &P)
{
    P.NombreServidorSQL = Ini.SQL(QStringLiteral("NombreServidorSQL"));
    P.AliasBaseDatosGeneral = Ini.SQL(QStringLiteral("AliasBaseDatosGeneral"));
    P.NombreBaseDatosGeneral = P.AliasBaseDatosGeneral;
    P.AliasBaseDatosModelo = Ini.SQL(QStringLiteral("AliasBaseDatosModelo"));
    P.CodigoUsuarioSQL = Ini.SQL(QStringLiteral("CodigoUsuarioSQL"), QStringLiteral("sa"));
    // PasswordInicioSesion is consulted only when ClaveUsuarioSQL is empty. Whichever is found is
    // still scrambled, so P.ClaveEncriptacion must be set before this function runs.
    QString Clave = Ini.SQL(QStringLiteral("ClaveUsuarioSQL"));
    if (Clave.isEmpty())
        Clave = Ini.SQL(QStringLiteral("PasswordInicioSesion"));
    P.ClaveUsuarioSQL = DesencriptarTexto(Clave);
    P.ProviderMSSQL = Ini.SQL(QStringLiteral("ProviderMSSQL"), QStringLiteral("SQLOLEDB.1"));
    P.PathBaseDatosGeneral = Ini.SQL(QStringLiteral("PathBaseDatosGeneral"));
    P.PathBaseDatos = P.PathBaseDatosGeneral;
    P.NombreIntercalacionMSSQL =
        Ini.SQL(QStringLiteral("NombreIntercalacionMSSQL"), QStringLiteral("SQL_Latin1_General_Cp1_CI_AI"));
    P.NivelAislamientoTransaccionesMSSQL =
        Ini.SQL(QStringLiteral("NivelAislamientoTransaccionesMSSQL"), QStringLiteral("READ UNCOMMITTED"));
}

void LeerConfiguracion(const LectorINI &Ini, TParametrosAplicacion &P)
{
    P.AutenticacionWindows = EsSI(Ini.General(QStringLiteral("AutenticacionWindows"), QStringLiteral("NO")));
    P.DirectorioTemporal = Ini.General(QStringLiteral("DirectorioTemporalWindows"), CarpetaTemporalWindows());
    AsignarFormatoFechaSQL(Ini.General(QStringLiteral("FormatoFechaSQL"), QStringLiteral("mm/dd/yyyy")));
    P.VisualizarLogoEmpresaEnMenu = EsSI(Ini.General(QStringLiteral("VisualizarLogoEmpresaEnMenu")));
    P.DesactivarFechaHoraEnListados = EsSI(Ini.General(QStringLiteral("DesactivarFechaHoraEnListados")));
    P.NivelCapturaIncidencias = Ini.General(QStringLiteral("NivelCapturaIncidencias"), QStringLiteral("Minimo"));
    P.TiempoForzarTerminacionAplicacion = Ini.General(QStringLiteral("TiempoForzarTerminacionAplicacion"));
    P.ModoAdministradorActivado = EsSI(Ini.General(QStringLiteral("ModoAdministradorActivado")));
    P.ModoControlesNoVisiblesActivado = EsSI(Ini.General(QStringLiteral("ModoControlesNoVisiblesActivado")));
    P.RegistroAccesosActivado = EsSI(Ini.General(QStringLiteral("RegistroAccesosActivado")));
    P.RegistroAccesoHorizonte = EnteroODefecto(Ini.General(QStringLiteral("RegistroAccesoHorizonte")), 0);
    P.ResponsabilidadDocumentalActivada = EsSI(Ini.General(QStringLiteral("ResponsabilidadDocumentalActivada")));
    P.DesactivarIndicesPorUsuarioEnBusquedas =
        EsSI(Ini.General(QStringLiteral("DesactivarIndicesPorUsuarioEnBusquedas")));
    P.MensajeriaInternaActivada = EsSI(Ini.General(QStringLiteral("MensajeriaInternaActivada")));
    // Unlike the switches around it, this one is on when the key is missing; a written value other
    // than "SI" turns it off.
    P.VisualizacionPreviaActivada =
        EsSI(Ini.General(QStringLiteral("VisualizacionPreviaActivada"), QStringLiteral("SI")));
    P.BusquedaClasicaActivada = EsSI(Ini.General(QStringLiteral("BusquedaClasicaActivada")));
    P.EnviarIncidenciasAQVN = Ini.General(QStringLiteral("EnviarIncidenciasAQVN"), QStringLiteral("NO"));
    P.DesactivarDiagnostico = EsSI(Ini.General(QStringLiteral("DesactivarDiagnostico")));
    P.MonitorizarActividadUsuario = EsSI(Ini.General(QStringLiteral("MonitorizarActividadUsuario")));
    P.URLAccesoMenuWebDistribuidor = Ini.General(QStringLiteral("URLAccesoMenuWebDistribuidor"));
    // The default comes from a freshly built TParametrosAplicacion, so it does not depend on what
    // P already holds.
    P.URLWebSuite = Ini.General(QStringLiteral("URLWebSuite"), TParametrosAplicacion().URLWebSuite);
    // The INI value is multiplied by 1000 after the default is applied: "3" gives 3000 and a
    // missing key gives 5000.
    P.RetardoGrabacionPDF = EnteroODefecto(Ini.General(QStringLiteral("RetardoGrabacionPDF")), 5) * 1000;
}

// Style, notices, interface mode and the Coat cancellation (with the
// first-run values written when neither section has it).
void LeerInterfaz(const LectorINI &Ini, const QString &Opciones, const EntornoArranque &Entorno,
                  TParametrosAplicacion &P, ResultadoInicializacion &Resultado)
{
    P.AspectoAplicacion = Ini.UsuarioOGeneral(QStringLiteral("AspectoAplicacion"));
    // A missing style and these four names all become "Windows"; other names, such as "Basic",
    // pass through unchanged.
    if (P.AspectoAplicacion.isEmpty() ||
        QStringList({"Clasico", "Windows", "evo", "evo+"}).contains(P.AspectoAplicacion))
        P.AspectoAplicacion = QStringLiteral("Windows");
    // Until the user has seen the notice of the new look ("Tema" among the
    // notices of this version) the look is "Donostia"; the notice then
    // records the style, and from the next start the INI's style applies.
    P.NotificacionesVersion = Ini.SoloUsuario(ClaveNotificacionesVersion());
    // Commas are put around the list as well as the word so that only a whole item matches:
    // "Web,Tema" becomes ",Web,Tema," and is found, while "Temas" is not.
    if (!(u',' + P.NotificacionesVersion + u',').contains(QStringLiteral(",Tema,")))
        P.AspectoAplicacion = QStringLiteral("Donostia");

    P.MagnificacionAplicacion = Ini.UsuarioOGeneral(QStringLiteral("MagnificacionAplicacion"), QStringLiteral("Auto"));
    P.DimensionesVentanaPrincipal =
        Ini.UsuarioOGeneral(QStringLiteral("DimensionesVentanaPrincipal"), QStringLiteral("FullScreen"));
    P.ModalidadInterfazOperativa =
        Ini.UsuarioOGeneral(QStringLiteral("ModalidadInterfazOperativa"), QStringLiteral("Tabulada"));
    // Only the file name is compared, in upper case, so "qvnconta.exe" matches but a folder of
    // that name does not. A match replaces the mode just read from the INI file.
    const QString Ejecutable = QFileInfo(Entorno.RutaEjecutable).fileName().toUpper();
    for (const QString &Programa : ProgramasInterfazClasica)
        if (Ejecutable.contains(Programa))
            P.ModalidadInterfazOperativa = QStringLiteral("Clasica");

    // The option beats both INI sections and is not saved. As it leaves the field filled, the
    // first-run block below is skipped and its keys stay unwritten until a start without the
    // option.
    if (Opciones.contains(QStringLiteral("AnularModalidadCoat=SI")))
        P.AnularModalidadCoat = QStringLiteral("SI");
    else
        P.AnularModalidadCoat = Ini.UsuarioOGeneral(QStringLiteral("AnularModalidadCoat"));
    // Empty here means that neither section has the key, which is how a first run is recognised.
    // The fields are then set by hand because they were read before the keys were written. A write
    // that fails throws before PrimeraEjecucion is set.
    if (P.AnularModalidadCoat.isEmpty()) {
        for (const ValorINI &Valor : ValoresInterfazPrimeraEjecucion())
            Ini.Grabar(Valor);
        Resultado.PrimeraEjecucion = true;
        P.AnularModalidadCoat = QStringLiteral("NO");
        P.AspectoAplicacion = QStringLiteral("Donostia");
        P.MagnificacionAplicacion = QStringLiteral("Auto");
        P.DimensionesVentanaPrincipal = QStringLiteral("FullScreen");
        P.ModalidadInterfazOperativa = QStringLiteral("Tabulada");
    }
    // This must stay after the notice and first-run steps, because it overrides the "Donostia"
    // they may have set. With Coat cancelled, only "Basic" survives as a look of its own.
    if (P.AnularModalidadCoat == QStringLiteral("SI") && P.AspectoAplicacion != QStringLiteral("Basic"))
        P.AspectoAplicacion = QStringLiteral("Windows");
}

void LeerOtros(const LectorINI &Ini, TParametrosAplicacion &P)
{
    // Each key becomes one "Key=value" line of a single text. They are looked up in the user's
    // section alone, and a missing one counts as "SI".
    QStringList Diagnostico;
    for (const char *Clave : {"DiagnosticoConfiguracionRegistro", "DiagnosticoComprobacionDLLs",
                              "DiagnosticoRealizacionBackupBD", "DiagnosticoAgenteMSSQL", "DiagnosticoPswMSSQL"})
        Diagnostico << QString::fromLatin1(Clave) + u'=' +
                           Ini.SoloUsuario(QString::fromLatin1(Clave), QStringLiteral("SI"));
    P.ConfiguracionDiagnostico = Diagnostico.join(QStringLiteral("\r\n"));
    // The key's name is itself looked up in scrambled form. The default is scrambled too, because
    // whatever comes back goes through DesencriptarTexto.
    P.VinculacionModular = DesencriptarTexto(Ini.General(EncriptarTextoQVN(QStringLiteral("VinculacionModular")),
                                                         EncriptarTextoQVN(QStringLiteral("VC-VF"))));
    P.ModoDemo = Ini.General(QStringLiteral("ModoDemo"));
    P.PolicyRules = Ini.General(QStringLiteral("PolicyRules"));
    P.NivelAccesoIA = Ini.General(QStringLiteral("NivelAccesoIA"), QStringLiteral("Ninguno"));
}

} // namespace

QString OpcionesMagnificacionConDPI(const QString &Opciones, int DPIAplicado, int DPIBase)
{
    QStringList Items = Opciones.split(u',');
    // The division is whole, so 144 over 96 still gives a step of 1 and 192 gives 2. At 192 over
    // 96, item 3 gets (3 - 1) * 2 * 12 + 192 = 240dpi. A base of zero or less falls back to 1 and
    // avoids dividing by zero.
    const int Paso = DPIBase > 0 ? DPIAplicado / DPIBase : 1;
    for (qsizetype i = 0; i < Items.size(); ++i)
        if (Items[i].contains(u'%'))
            Items[i] +=
                QStringLiteral(" (") + QString::number((int(i) - 1) * Paso * 12 + DPIAplicado) + QStringLiteral("dpi)");
    return Items.join(u',');
}

void CalcularMagnificacion(const QString &Magnificacion, const QString &DimensionVentana, int AnchoPantalla)
{
    TParametrosAplicacion &P = ParametrosAplicacion;
    if (!P.ModalidadesInterfaz.contains(QStringLiteral("Coat")))
        return;
    // DPIAplicacion starts at the old base because the window-size branch uses it as a factor.
    // DPIBase itself is replaced only at the end, since Paso and this line need its former value.
    P.DPIAplicacion = P.DPIBase;
    const int Paso = 12 * (P.DPIBase > 0 ? P.DPIAplicado / P.DPIBase : 1);
    // An explicit choice carries its DPI in the text, so "125% (120dpi)" gives 120 whatever the
    // window or screen size. A text without a readable number falls back to the screen's DPI.
    if (Magnificacion != QStringLiteral("Auto")) {
        bool Ok = false;
        const int Dpi = TextoEntre(Magnificacion, QStringLiteral("("), QStringLiteral("dpi)")).trimmed().toInt(&Ok);
        P.DPIAplicacion = Ok ? Dpi : P.DPIAplicado;
    } else if (DimensionVentana != QStringLiteral("FullScreen")) {
        const QStringList Medidas = DimensionVentana.section(u' ', 1, 1).split(u'x');
        bool OkAncho = false;
        bool OkAlto = false;
        const int Ancho = Medidas.value(0).toInt(&OkAncho);
        const int Alto = Medidas.value(1).toInt(&OkAlto);
        // Fixed margins of 16 and 56 are taken off the window, and the tighter of the two ratios
        // governs. With 1920x1080 and all DPI values at 96, W is 1904, H is 1024 and F is 609 /
        // 1024, so Dpi rounds to 161.
        const double W = (OkAncho ? Ancho : 1280) - 16;
        const double H = (OkAlto ? Alto : 720) - 56;
        const double F = qMax(969.0 / W, 609.0 / H);
        const double Dpi = std::nearbyint(double(P.DPIAplicado) / DPIReferencia * (P.DPIAplicacion / F));
        // Whole division rounds down to a multiple of 12, so 161 becomes 156 and the content does
        // not outgrow the window.
        P.DPIAplicacion = int(Dpi) / 12 * 12;
    } else if (AnchoPantalla >= 2160) {
        // The widest limit is tested first, so each width takes one branch. At 96 DPI with a base
        // of 96, a 1920 screen takes the second branch and gets 96 + 2 * 12 = 120.
        P.DPIAplicacion = P.DPIAplicado + 3 * Paso;
    } else if (AnchoPantalla >= 1440) {
        P.DPIAplicacion = P.DPIAplicado + 2 * Paso;
    } else if (AnchoPantalla >= 1280) {
        P.DPIAplicacion = P.DPIAplicado + Paso;
    } else {
        P.DPIAplicacion = P.DPIAplicado;
    }
    P.DPIBase = P.DPIAplicado;
}

QString ResolverURLAccesoMenuWeb(const QString &Valor, const QString &URLSuite)
{
    // The comparisons are exact, so a differently written "ninguna" is returned as if it were a
    // link.
    if (Valor.isEmpty() || Valor == u"Por Defecto")
        return URLSuite;
    if (Valor == u"Ninguna")
        return {};
    return Valor;
}

QString ClaveNotificacionesVersion()
{
    // A copy is taken because replace() changes the string in place. "26 DeCA" gives
    // "Notificaciones_v26_DeCA"; a new label means a new key, so each user's seen notices start
    // empty again.
    QString Etiqueta = EtiquetaVersion;
    return QStringLiteral("Notificaciones_v") + Etiqueta.replace(u'.', u'_').replace(u' ', u'_');
}

ResultadoInicializacion InicializarParametrosAplicacion(const QString &Opciones, const EntornoArranque &Entorno)
{
    ResultadoInicializacion Resultado;
    TParametrosAplicacion &P = ParametrosAplicacion;
    P.NombreEquipo = HostName();
    P.DirectorioAplicacion = ConBarraFinal(QFileInfo(Entorno.RutaEjecutable).absolutePath());
    P.DirectorioTrabajo = ConBarraFinal(Entorno.DirectorioTrabajo);
    P.Plataforma = QSysInfo::prettyProductName();
    // A DPI of zero or less is replaced by the base, which makes the step of the choices below 1.
    P.DPIAplicado = Entorno.DPIAplicado > 0 ? Entorno.DPIAplicado : P.DPIBase;
    // The suffix is appended to the stored choices, so this must run once per process, and before
    // CalcularMagnificacion changes DPIBase.
    P.OpcionesMagnificacion = OpcionesMagnificacionConDPI(P.OpcionesMagnificacion, P.DPIAplicado, P.DPIBase);

    const ParametrosLineaComandos Linea = LeerLineaComandos(Entorno.Argumentos);
    P.ParametroUsuario = Linea.ParametroUsuario;
    P.ParametroArchivoINI = Linea.ParametroArchivoINI;
    P.ParametroIdioma = Linea.ParametroIdioma;
    P.ArchivoINI = RutaArchivoINI(P.ParametroArchivoINI, P.DirectorioTrabajo);
    // The scrambler's key word first: the command line's key and the protected
    // keys of the INI file are read with it.
    try {
        P.ClaveEncriptacion =
            LeerValorArchivoINI(P.ArchivoINI, SeccionConfiguracion, QStringLiteral("ClaveEncriptacion"),
                                TParametrosAplicacion().ClaveEncriptacion);
    } catch (const Exception &) {
        // A failure is not reported here; the block below goes back to the same file and reports
        // its own.
        P.ClaveEncriptacion = TParametrosAplicacion().ClaveEncriptacion;
    }
    // Zero is a valid descriptor, so only a negative number means that none was given. A key read
    // from a descriptor is taken as plain text, while one from the command line is unscrambled.
    P.ParametroClaveAcceso = Linea.ParametroDescriptorClave >= 0
                                 ? LeerClaveDescriptor(Linea.ParametroDescriptorClave)
                                 : DesencriptarTexto(Linea.ParametroClaveAccesoEncriptada);

    const QString Usuario =
        Entorno.NombreUsuarioWindows.isEmpty() ? QStringLiteral("Unknown") : Entorno.NombreUsuarioWindows;
    const LectorINI Ini(P.ArchivoINI, Usuario);
    try {
        const auto Leer = [&](const QString &Seccion, const QString &Clave) {
            return LeerValorArchivoINI(P.ArchivoINI, Seccion, Clave, QString());
        };
        // Connection values written here are also listed for the caller. The first-run interface
        // keys go straight through Ini.Grabar and show up only as PrimeraEjecucion.
        const auto Grabar = [&](const ValorINI &Valor) {
            Ini.Grabar(Valor);
            Resultado.ValoresInstalacion << Valor.Seccion + u'/' + Valor.Clave + u'=' + Valor.Valor;
        };
        const QString Estructuras = CarpetaEstructurasInstalada(P.DirectorioAplicacion);
        // This runs before LeerConexion so that the values just written are the ones read. When no
        // structure folder was found, its key has an empty value and is left unwritten.
        CompletarValoresINI(ValoresInstalacionInicial(P.ArchivoINI, Estructuras), Leer, Grabar);
        Resultado.ArchivosCopiados = CopiarArchivosLaterales(Estructuras, P.DirectorioTrabajo);
        LeerConexion(Ini, P);
        LeerConfiguracion(Ini, P);
        LeerInterfaz(Ini, Opciones, Entorno, P, Resultado);
        LeerOtros(Ini, P);
    } catch (const Exception &error) {
        // Without the file nothing says where the databases are: defaults would only fail later.
        Resultado.INIIlegible = true;
        Resultado.Avisos << QStringLiteral("No ha sido posible leer los parámetros del archivo ") + P.ArchivoINI +
                                QStringLiteral(" (") + error.Message() +
                                QStringLiteral("). Compruebe que el archivo se puede leer y escribir; sin él no se "
                                               "puede iniciar la aplicación.");
    }
    // ",Coat" is removed first so that its comma goes with it; the second removal covers a list
    // holding only "Coat". Without that word CalcularMagnificacion leaves the DPI values alone.
    if (P.AnularModalidadCoat == QStringLiteral("SI"))
        P.ModalidadesInterfaz.remove(QStringLiteral(",Coat")).remove(QStringLiteral("Coat"));
    return Resultado;
}

} // namespace qvn
