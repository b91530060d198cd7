// The message shortcuts every unit calls, and the narrow message service they
// reach. The service form registers the service; until then (and in tools
// without one) messages go to standard error and questions take their default.
// While the service's silent grade is "Silenciosa" the shortcuts collect their
// texts in its process message instead of showing them. Every text goes out
// with the platform's English messages it holds put in Spanish.
#pragma once

#include <QString>

namespace qvn {

class IServicioMensajes
{
public:
    virtual ~IServicioMensajes() = default;
    // Tipo: "I" information, "A" warning, "E" error, "C" confirmation ("SI"/"NO"
    // in Respuesta, ValorDefecto focused), "P" prompt (Respuesta carries the text in and out).
    virtual void Mensaje(const QString &tipo, const QString &texto, QString &respuesta,
                         const QString &valorDefecto) = 0;
    virtual QString GradoSilencioProceso() const = 0;
    virtual QString MensajeProceso() const = 0;
    virtual void SetMensajeProceso(const QString &texto) = 0;
};

// The process-wide service; nullptr unregisters it. The caller keeps ownership.
void RegistrarServicioMensajes(IServicioMensajes *servicio);
IServicioMensajes *ServicioMensajes();

void MensajeInformacion(const QString &texto);
void MensajeAviso(const QString &texto);
void MensajeError(const QString &texto);
void MensajeConfirmacion(const QString &texto, const QString &respuestaDefecto, QString &respuesta);
void MensajePedirTexto(const QString &texto, QString &valor);

// Asks the question with "NO" as its default; true when the answer is "SI".
bool Confirmado(const QString &Pregunta);
// Warns with the text and answers it, for a refusal both shown and returned.
QString Avisar(const QString &Texto);

} // namespace qvn
