/*
 * Routes notices, questions and text prompts to one registered message service. A silent process
 * collects notices in its message text and answers questions with their default; with no service
 * registered, texts go to stderr. Everything depends on the shared service pointer, so
 * registration has to come before any message meant for the user.
 */
#include "Mensajes.h"

#include "TraduccionExcepciones.h"

#include <cstdio>

namespace qvn {

namespace {

IServicioMensajes *servicioRegistrado = nullptr;

const QString kSilenciosa = QStringLiteral("Silenciosa");
const QString kDefectoNo = QStringLiteral("NO");

bool Silencioso()
{
    // False without a service, so a true result also guarantees that the pointer can be used.
    return servicioRegistrado && servicioRegistrado->GradoSilencioProceso() == kSilenciosa;
}

void MostrarSinServicio(const QString &tipo, const QString &texto)
{
    std::fprintf(stderr, "[%s] %s\n", qPrintable(tipo), texto.toUtf8().constData());
}

// Information, warning and error share one path: collected when silent.
void MostrarAviso(const QString &tipo, const QString &textoOriginal)
{
    const QString texto = TraducirTextosPlataforma(textoOriginal);
    if (Silencioso()) {
        // The line break goes before each text, so the first one collected follows a break too.
        servicioRegistrado->SetMensajeProceso(servicioRegistrado->MensajeProceso() + QStringLiteral("\r\n") + texto);
        return;
    }
    if (!servicioRegistrado) {
        MostrarSinServicio(tipo, texto);
        return;
    }
    QString respuesta;
    servicioRegistrado->Mensaje(tipo, texto, respuesta, kDefectoNo);
}

} // namespace

void RegistrarServicioMensajes(IServicioMensajes *servicio)
{
    // The pointer is kept but never deleted here: the service must outlive its registration, and
    // null brings back the stderr output.
    servicioRegistrado = servicio;
}

IServicioMensajes *ServicioMensajes()
{
    return servicioRegistrado;
}

void MensajeInformacion(const QString &texto)
{
    MostrarAviso(QStringLiteral("I"), texto);
}

void MensajeAviso(const QString &texto)
{
    MostrarAviso(QStringLiteral("A"), texto);
}

void MensajeError(const QString &texto)
{
    MostrarAviso(QStringLiteral("E"), texto);
}

void MensajeConfirmacion(const QString &textoOriginal, const QString &respuestaDefecto, QString &respuesta)
{
    const QString texto = TraducirTextosPlataforma(textoOriginal);
    if (Silencioso() || !servicioRegistrado) {
        if (!servicioRegistrado)
            MostrarSinServicio(QStringLiteral("C"), texto);
        // The default stands in for the user, and a silent process does not collect the question.
        respuesta = respuestaDefecto;
        return;
    }
    servicioRegistrado->Mensaje(QStringLiteral("C"), texto, respuesta, respuestaDefecto);
}

bool Confirmado(const QString &Pregunta)
{
    QString respuesta = kDefectoNo;
    MensajeConfirmacion(Pregunta, kDefectoNo, respuesta);
    // Only an exact "SI" confirms; unattended runs get "NO" and so false.
    return respuesta == u"SI";
}

QString Avisar(const QString &Texto)
{
    MensajeAviso(Texto);
    // Returns the text as given, not the translated one that was shown.
    return Texto;
}

void MensajePedirTexto(const QString &texto, QString &valor)
{
    if (Silencioso() || !servicioRegistrado) {
        if (!servicioRegistrado)
            MostrarSinServicio(QStringLiteral("P"), texto);
        // With nobody to ask, valor keeps what the caller put in it.
        return;
    }
    servicioRegistrado->Mensaje(QStringLiteral("P"), texto, valor, kDefectoNo);
}

} // namespace qvn
