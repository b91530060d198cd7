#include "ServiciosAplicacion.h"

#include <genew/data/TraduccionExcepciones.h>
#include <platform/rtl/Textos.h>

#include <QDebug>
#include <QMessageLogger>

namespace qvn {

namespace {
TServiciosAplicacion *actual = nullptr;

bool Informativo(const QString &Tipo)
{
    return Tipo == u"I" || Tipo == u"A" || Tipo == u"E";
}

} // namespace

TServiciosAplicacion::TServiciosAplicacion() : anterior_(actual), servicioAnterior_(ServicioMensajes())
{
    actual = this;
    RegistrarServicioMensajes(this);
}

TServiciosAplicacion::~TServiciosAplicacion()
{
    if (actual == this)
        actual = anterior_;
    if (ServicioMensajes() == this)
        RegistrarServicioMensajes(servicioAnterior_);
}

TServiciosAplicacion *TServiciosAplicacion::Actual()
{
    return actual;
}

QString TServiciosAplicacion::TraducirTexto(const QString &Texto)
{
    // The marker never reaches the user, wherever it stands.
    QString texto = Texto;
    texto.remove(QStringLiteral("TRADUCIR: ")).remove(QStringLiteral("TRADUCIR:"));
    texto = TraducirTextosPlataforma(texto);
    if (texto.contains(QStringLiteral("An error occurred while attempting to initialize the Borland Database Engine")))
        texto = QStringLiteral("Se ha producido un error al inicializar el .");
    if (texto.contains(QStringLiteral("Some internal limit")))
        texto = QStringLiteral("¡Se ha producido un error de límite interno!. Cierre alguna aplicación e inténtelo de "
                               "nuevo.");
    return texto;
}

void TServiciosAplicacion::Mensaje(const QString &Tipo, const QString &Texto, QString &Respuesta,
                                   const QString &ValorDefecto)
{
    const QString texto = TraducirTexto(Texto);
    if (modoListaMensajes_ && Informativo(Tipo)) {
        listaMensajes_ += texto + CRLF;
        return;
    }
    if (pantalla_ && pantalla_->MensajeVisible() && Informativo(Tipo)) {
        pendientes_.push_back({Tipo, texto});
        if (Tipo == u"E" && DetenerEscrituras)
            DetenerEscrituras();
        return;
    }
    Mostrar(Tipo, texto, Respuesta, ValorDefecto);
    MostrarPendientes();
}

void TServiciosAplicacion::Mostrar(const QString &Tipo, const QString &Texto, QString &Respuesta,
                                   const QString &ValorDefecto)
{
    bool afirmativa = false;
    QString escrita = Respuesta;
    if (pantalla_) {
        afirmativa = pantalla_->MostrarMensaje(Tipo, Texto, escrita, ValorDefecto);
    } else {
        // Before the service form exists nothing can be shown; the text must not vanish.
        qWarning().noquote() << Tipo << Texto;
    }
    if (Tipo == u"C")
        Respuesta = afirmativa ? QStringLiteral("SI") : QStringLiteral("NO");
    else if (Tipo == u"P")
        Respuesta = afirmativa ? escrita : QString();
    else if (Tipo == u"E")
        Terminar();
}

void TServiciosAplicacion::MostrarPendientes()
{
    while (!pendientes_.empty() && !(pantalla_ && pantalla_->MensajeVisible())) {
        const TPendiente pendiente = pendientes_.front();
        pendientes_.pop_front();
        QString respuesta;
        Mostrar(pendiente.Tipo, pendiente.Texto, respuesta, QStringLiteral("NO"));
    }
}

void TServiciosAplicacion::Terminar()
{
    if (TerminarPrograma)
        TerminarPrograma();
}

void TServiciosAplicacion::InicializarListaMensajes(const QString &Modo)
{
    modoListaMensajes_ = Modo == u"ON";
    listaMensajes_.clear();
}

void TServiciosAplicacion::ShowMessage(const QString &Texto, const QString &)
{
    const QString Msg = TraducirTexto(Texto);
    if (gradoSilencioProceso_ == u"Silencioso") {
        mensajeProceso_ += CRLF + Msg;
        return;
    }
    if (pantalla_)
        pantalla_->MostrarCaja(Msg);
    else
        qWarning().noquote() << Msg;
}

void TServiciosAplicacion::SetGradoSilencioProceso(const QString &Grado, const QString &)
{
    gradoSilencioProceso_ = Grado;
    mensajeProceso_.clear();
}

void TServiciosAplicacion::GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                                          TComponent *Sender)
{
    if (nivelCapturaIncidencias_ == u"Ninguno")
        return;
    if (registro_)
        registro_->GeneracionIncidenciaAplicacion(Descripcion, Condiciones, Sender);
}

void TServiciosAplicacion::RegistrarTablaPendienteDeReconstruir(TComponent *, const QString &, TComponent *)
{}

} // namespace qvn
