// Queries of an invoice record's state at the invoice-record service and
// cancellations of a record; both write the invoice's state back.
#include "MDSDH.h"
#include "RespuestaSDH.h"

#include <genew/data/Mensajes.h>

namespace qvn {

// Asks the service about one invoice record, or cancels it, and turns the reply into the new
// state, result text and report entries carried by the TLlamada. Consultar decides from the header
// state first and the record's status next; anular looks only at the list of error messages. Here
// both fill in just the body of RESTRequestSDH before executing it. When l.Entradas is above zero
// the sent and received texts are stored, and grabarSituacion comes last. An exception is logged,
// shown and thrown again, so a failure on the way skips that final write.
void TMDSDH::Consultar(TLlamada &l)
{
    const QString numero = QString::number(l.Numero);
    // The flag governs only what the user sees, such as the report window; the entries and error
    // documents are produced either way.
    const bool conMsg = l.Accion == u"ConsultarConMsg";
    try {
        log(l, QStringLiteral("57"), QStringLiteral(" Calculando DatosFactura..."));
        // The query sends the key inside a list of one, whereas anular sends the same key bare.
        // The text is kept because the error documents need it later.
        const QString enviado = u'[' + GetClaveFacturaSDH(l.Numero) + u']';
        log(l, QStringLiteral("58"), QStringLiteral(" RESTRequestSDH"));
        RESTRequestSDH.Cuerpo = enviado.toUtf8();
        log(l, QStringLiteral("58.1"),
            QStringLiteral(" RESTRequestSDH.AddBody(ListaFacturas.ToString, ctAPPLICATION_JSON)"));
        log(l, QStringLiteral("58.2"), QStringLiteral(" RESTRequestSDH.Execute"));
        const TRespuestaHTTP http = ejecutar(l, QStringLiteral("58.3"), QStringLiteral("58.4"),
                                             QStringLiteral("Error: (RESTRequestSDH.Execute - Consulta) - "));
        const QString cuerpo = QString::fromUtf8(http.Cuerpo);
        log(l, QStringLiteral("59"), QStringLiteral(" Calculando RespuestaSDH..."));
        bool esObjeto = false;
        const QJsonObject respuesta = sdh::ObjetoRespuesta(http.Cuerpo, esObjeto);
        if (!esObjeto)
            respuestaIlegible(l, http.Cuerpo, QStringLiteral("60"), QStringLiteral(" Error: "), conMsg);
        log(l, QStringLiteral("61"), QStringLiteral(" Recalculando SituacionSDH..."));
        const QString de = QStringLiteral("Error en la consulta a SDH (N.Factura: ") + numero + QStringLiteral("): ");
        const QString h = sdh::EstadoCabeceraConsultaSDH(respuesta);
        // Any header state but "ConDatos" settles the query without reading the record's detail.
        // An empty state gets the text for an invoice the service does not hold; another value is
        // shown as it came.
        if (h != u"ConDatos") {
            const QString t = h.isEmpty() ? QStringLiteral("Error: Indeterminado en Veri*factu (Estado de Cabecera en "
                                                           "Verifactu Vacío: La factura no existe en SDH)")
                                          : h;
            log(l, QStringLiteral("67"), u' ' + t);
            entrada(l, de + t);
            l.Situacion = QStringLiteral("Enviado-Incorrecto");
            // State word, separator, detail: the order in which PaginaInformeRespuesta cuts a
            // line.
            l.Resultado = QStringLiteral("Indeterminado. ") + l.Separador + t;
        } else {
            // This status picks the branch below, and the new state is worked out from it.
            const QString d = sdh::DetalleSDH(respuesta, QStringLiteral("status"));
            const QList<QPair<QString, QString>> mensajes = sdh::MensajesError(respuesta);
            const QString estados = QStringLiteral(" Estado Verifactu Cabecera: ") + h;
            if (d == u"Correcto") {
                // The new state depends on the previous one as well as on the status, so
                // l.Situacion must still hold the old value when it is passed in.
                l.Situacion = sdh::NuevaSituacion(l.Situacion, d);
                log(l, QStringLiteral("62"),
                    estados + QStringLiteral(" - Estado Verifactu: ") + d + QStringLiteral(" - Situación SDH: ") +
                        l.Situacion);
                // The detail after the separator stays empty, and this branch adds no report
                // entry.
                l.Resultado = d + l.Separador;
            } else if (d == u"Incorrecto") {
                // Each message gives one report entry and one numbered log line. The state is set
                // inside the loop, so an "Incorrecto" without messages leaves both state and
                // result as they were.
                for (qsizetype i = 0; i < mensajes.size(); ++i) {
                    const QString t = mensajes[i].first + QStringLiteral(" Code: ") + mensajes[i].second;
                    entrada(l, de + t);
                    l.Situacion = sdh::NuevaSituacion(l.Situacion, d);
                    log(l, QStringLiteral("63"),
                        estados + QStringLiteral(" - Estado Verifactu: ") + d + QStringLiteral(" - Situación SDH: ") +
                            l.Situacion + QStringLiteral(" - Error") + QString::number(i + 1) + QStringLiteral(": ") +
                            t);
                }
                if (!mensajes.isEmpty())
                    l.Resultado = d + l.Separador;
            } else if (d == u"AceptadoConErrores") {
                // Here the error comes from the record's own detail and not from the message list.
                // A description "X" with code "12" gives "Error: X Code: 12", which goes to the
                // report, the log and the result alike.
                const QString t = QStringLiteral("Error: ") +
                                  sdh::DetalleSDH(respuesta, QStringLiteral("description")) +
                                  QStringLiteral(" Code: ") + sdh::DetalleSDH(respuesta, QStringLiteral("errorCode"));
                entrada(l, de + t);
                l.Situacion = sdh::NuevaSituacion(l.Situacion, d);
                log(l, QStringLiteral("64"),
                    estados + QStringLiteral(" Estado Verifactu: ") + d + QStringLiteral(" - Situación SDH: ") +
                        l.Situacion + QStringLiteral(" - ") + t);
                l.Resultado = d + l.Separador + t;
            } else if (respuesta.value(QStringLiteral("errorMessages")).isArray()) {
                // A status that none of the branches above knows, accompanied by an errorMessages
                // array, counts as partly sent. An empty array changes neither state nor result.
                for (qsizetype i = 0; i < mensajes.size(); ++i) {
                    const QString t = mensajes[i].first + QStringLiteral(" Code: ") + mensajes[i].second;
                    entrada(l, de + t);
                    l.Situacion = QStringLiteral("Enviado-Parcial");
                    log(l, QStringLiteral("65"),
                        estados + QStringLiteral(" Estado Verifactu: ") + d + QStringLiteral(" - Situación SDH: ") +
                            l.Situacion + QStringLiteral(" - Error") + QString::number(i + 1) + QStringLiteral(": ") +
                            t);
                }
                if (!mensajes.isEmpty())
                    l.Resultado =
                        d + l.Separador +
                        QString::fromUtf8(QJsonDocument(respuesta.value(QStringLiteral("errorMessages")).toArray())
                                              .toJson(QJsonDocument::Compact));
            } else {
                // With an unknown status and no message array there is nothing to judge by: the
                // previous state is kept and written back, and the entry and result say that the
                // outcome is undetermined.
                entrada(l, QStringLiteral("Error Indeterminado en la consulta a SDH (N.Factura: ") + numero +
                               QStringLiteral("): sin errorMessages"));
                log(l, QStringLiteral("66"),
                    estados + QStringLiteral(" Estado Verifactu: ") + d + QStringLiteral(" - Situación SDH: ") +
                        l.Situacion +
                        QStringLiteral(" - Error Indeterminado en la consulta a SDH (sin "
                                       "errorMessages)"));
                l.Resultado =
                    d + l.Separador + QStringLiteral("Error Indeterminado en la consulta a SDH (sin errorMessages).");
            }
        }
        log(l, QStringLiteral("68"), QStringLiteral(" Fin Recálculo SituacionSDH..."));
        if (l.Entradas > 0) {
            // The documents are stored before the window opens, so they do not depend on the user
            // closing it.
            grabarDocumentosError(l, enviado, cuerpo, QStringLiteral("69"), QStringLiteral("70"));
            if (conMsg)
                MostrarInformeErrores(l.Informe, QStringLiteral("Informe de Respuesta de SDH"));
        }
        log(l, QStringLiteral("71"),
            QStringLiteral(" Reactualizando SituacionSDH (") + l.Situacion + QStringLiteral(")..."));
        // Reached by each branch above, also by those that left the state unchanged.
        grabarSituacion(l);
    } catch (const std::exception &error) {
        log(l, QStringLiteral("72"), QStringLiteral(" Exception Error: ") + sdh::MensajeError(error));
        // The user has already seen the message when the exception leaves, so a caller that shows
        // it again repeats it.
        MensajeAviso(QStringLiteral("Error: ") + sdh::MensajeError(error));
        throw Exception(QStringLiteral("Error: ") + sdh::MensajeError(error));
    }
}

// Sends the cancellation of one record. Unlike the query it reads no status: a reply without error
// messages is taken as accepted for processing, and one message is enough to mark the cancellation
// as incorrect.
void TMDSDH::anular(TLlamada &l)
{
    const QString numero = QString::number(l.Numero);
    try {
        log(l, QStringLiteral("73"), QStringLiteral(" Calculando DatosFactura..."));
        // Set before anything is sent, so this is the state saved when the reply brings no
        // messages. If the call throws, it stays in the TLlamada but the write below is not
        // reached.
        l.Situacion = QStringLiteral("Anulado-Pendiente");
        const QString enviado = GetClaveFacturaSDH(l.Numero);
        log(l, QStringLiteral("74"), QStringLiteral(" Calculando RESTRequestSDH.ClearBody"));
        RESTRequestSDH.Cuerpo = enviado.toUtf8();
        log(l, QStringLiteral("74.1"),
            QStringLiteral(" Calculando RESTRequestSDH.AddBody(DatosFactura.ToString, ctAPPLICATION_JSON)"));
        log(l, QStringLiteral("74.2"), QStringLiteral(" Calculando RESTRequestSDH.Execute"));
        const TRespuestaHTTP http = ejecutar(l, QStringLiteral("74.3"), QStringLiteral("74.4"),
                                             QStringLiteral("Error: (RESTRequestSDH.Execute - Anulación)"));
        const QString cuerpo = QString::fromUtf8(http.Cuerpo);
        log(l, QStringLiteral("75"), QStringLiteral(" Calculando RespuestaSDH..."));
        bool esObjeto = false;
        const QJsonObject respuesta = sdh::ObjetoRespuesta(http.Cuerpo, esObjeto);
        // The fixed true stands where the query passes its conMsg flag.
        if (!esObjeto)
            respuestaIlegible(l, http.Cuerpo, QStringLiteral("76"), QStringLiteral(" RespuestaSDH con Error: "), true);
        log(l, QStringLiteral("77"), QStringLiteral(" Tratando errores si existen..."));
        const QList<QPair<QString, QString>> mensajes = sdh::MensajesError(respuesta);
        // Each message goes to three places: the step log, the report entry with the invoice
        // number, and the result. Two messages "A" and "B" leave an initially empty result as
        // "Error: A - Error: B".
        for (qsizetype i = 0; i < mensajes.size(); ++i) {
            const QString t = mensajes[i].first + QStringLiteral("Code: ") + mensajes[i].second;
            log(l, QStringLiteral("77.1"),
                QStringLiteral(" Error") + QString::number(i + 1) + QStringLiteral(": ") + t);
            entrada(l,
                    QStringLiteral("Error en la anulación en SDH (N.Factura: ") + numero + QStringLiteral("): ") + t);
            l.Situacion = QStringLiteral("Anulado-Incorrecto");
            // Also in the result, for the callers that test it for "Error:".
            AnadirError(l.Resultado, t);
        }
        if (l.Entradas > 0) {
            // The report opens whenever there are entries; no silent mode is consulted here,
            // unlike in Consultar.
            grabarDocumentosError(l, enviado, cuerpo, QStringLiteral("77.2"), QStringLiteral("77.3"));
            MostrarInformeErrores(l.Informe, QStringLiteral("Informe de Respuesta de SDH"));
        }
        log(l, QStringLiteral("78"), QStringLiteral(" Actualizando SituacionSDH..."));
        grabarSituacion(l);
    } catch (const std::exception &error) {
        log(l, QStringLiteral("79"), QStringLiteral(" Exception Error: ") + sdh::MensajeError(error));
        MensajeAviso(QStringLiteral("Error: ") + sdh::MensajeError(error));
        // The thrown text differs from the one just shown: it carries a fixed prefix in
        // parentheses, whichever step failed.
        throw Exception(QStringLiteral("Error: (Actualizando Situación SDH)") + sdh::MensajeError(error));
    }
}

} // namespace qvn
