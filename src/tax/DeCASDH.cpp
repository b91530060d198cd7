// The DeCA interface of the invoice-record service: a road-transport
// control document registered, replaced, deleted or re-notified, the
// service's identifier and PDF link kept with it.
#include "ConstructorJSON.h"
#include "MDSDH.h"
#include "RespuestaSDH.h"
#include "ValoresTributarios.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

#include <QFile>

namespace qvn {

using namespace ventas;

namespace {

// The step numbers of one action's log.
struct TPasosDeCA
{
    // The TEnvioDeCA constructor compares this text with the requested action letter for letter.
    // An action that matches no row leaves the call without step numbers, and Enviar() stops
    // there.
    const char *Accion;
    // A null number means that the action lacks the step, and Log() then writes nothing.
    // Composicion has a second use: when it is null, as for "Eliminar", Componer() leaves the
    // request without a body.
    const char *Composicion, *ErrorComposicion, *Limpiar, *Cuerpo, *Ejecutar, *ErrorEjecutar, *TextoEjecutar;
    // These three are null for "Eliminar" and "Reenviar": an accepted reply to either has no body,
    // so it never reaches Aceptada().
    const char *LeerAceptada, *IlegibleAceptada, *ErrorProceso;
    const char *LeerRechazo, *IlegibleRechazo, *LeerErrores, *ErrorN, *ErrorUnico, *ErrorRechazo;
    // PrefijoEjecucion opens the report entry of a transport failure or an unreadable accepted
    // reply, PrefijoRechazo that of an unreadable refusal. Unlike the numbers they go to S()
    // without a null test, so each row must fill them.
    const char *PrefijoEjecucion, *PrefijoRechazo;
};

// The rows are filled by position, so a field added to TPasosDeCA needs its value at the same
// place in each of them. Other numbers are logged directly from the code: 06 to 14 and 35 to 42
// while the document is composed, 23 to 26 and 51 to 54 while an accepted reply is stored, and 67,
// 75 and 82 as literals.
const TPasosDeCA Pasos[] = {
    {"Enviar", "05", "15", "16", "17", "18", "19", "20", "21", "22", "27", "28", "29", "30", "31", "32", "33",
     "Error en el envío a SDH-DeCA", "Error en el envío a SDH-DeCA"},
    {"Actualizar", "34", "43", "44", "45", "46", "47", "48", "49", "50", "55", "56", "57", "58", "59", "60", "61",
     "Error de actualización en SDH-DeCA", "Error en la actualización en SDH-DeCA"},
    {"Eliminar", nullptr, nullptr, "62", nullptr, "64", "65", "66", nullptr, nullptr, nullptr, "68", "69", "70", "71",
     "72", "73", "Error en la eliminación en SDH-DeCA", "Error en la Elimininación en SDH-DeCA"},
    {"Reenviar", "74", "76", "77", "78", "79", "80", "81", nullptr, nullptr, nullptr, "83", "84", "85", "86", "87",
     "88", "Error en el reenvío de notificación a SDH-DeCA", "Error en el reenvío de notificación a SDH-DeCA"},
};

// The literals of the table hold accented letters, so they are decoded as UTF-8; a Latin-1
// conversion would garble words such as "envío".
QString S(const char *Texto)
{
    return QString::fromUtf8(Texto);
}

// One line of a call's log. Its operation word and the service's
// preposition go by the step's number, with the service's own spellings:
// steps 01 to 04 read as a sending whatever the action.
QString LineaLogDeCA(const QString &Paso, const QString &Numero, const QString &Accion, const QString &Detalle)
{
    // The step is compared as a number so that ranges can choose the wording. Step "03.1" becomes
    // 3.1, stays below 34 and reads as a sending.
    const double n = Paso.toDouble();
    const QString documento = QStringLiteral(" de Documento N. ") + Numero;
    // Step 67 also falls in the range 62 to 73 tested further down, so it has to be caught first.
    // Its line says that the deletion succeeded and leaves Detalle out.
    if (n == 67)
        return Paso + QStringLiteral(". Eliminación") + documento + QStringLiteral(" en SDH-DeCA correcta, Acción: ") +
               Accion;
    QString operacion = QStringLiteral("Envío"), union_ = QStringLiteral(" a SDH-DeCA, Acción: ");
    // Steps 51 and 53 keep the " a SDH-DeCA" set above. For document 7, step 52 gives "52.
    // Actualización de Documento N. 7 en SDH-DeCA, Acción: Actualizar" and its detail, while step
    // 53 says "a" where 52 says "en".
    if (n >= 34 && n <= 61) {
        operacion = n == 61 ? QStringLiteral("Actualizción") : QStringLiteral("Actualización");
        if (n != 51 && n != 53)
            union_ = QStringLiteral(" en SDH-DeCA, Acción: ");
    } else if (n >= 62 && n <= 73) {
        operacion = n >= 68 ? QStringLiteral("Elimininación") : QStringLiteral("Eliminación");
        union_ = QStringLiteral(" en SDH-DeCA, Acción: ");
    } else if (n >= 74) {
        operacion = n == 75 ? QStringLiteral("Reenvío de nofificación") : QStringLiteral("Reenvío de notificación");
        if (n == 82 || n == 84)
            union_ = QStringLiteral(" en SDH-DeCA, Acción: ");
    }
    return Paso + QStringLiteral(". ") + operacion + documento + union_ + Accion + (n == 82 ? QString() : Detalle);
}

// The notification's recipient: its channel as a number (0 when it is none).
TConstructorJSON destinatarioDeCA(int NumeroDocumento)
{
    // The object built from this row is the "recipient" member of a new document and also the
    // whole body of "Reenviar", so a change to its members alters both requests. If the document
    // has no row, address and name are empty texts.
    const QVariantMap d = bd::Fila(QStringLiteral("SELECT CanalNotificacion, DireccionNotificacion, NombreNotificacion "
                                                  "FROM DECA WHERE NumeroDocumento = ?"),
                                   {NumeroDocumento});
    bool esNumero = false;
    // The column is read as text and then converted, so a null, a blank or a word gives channel 0,
    // while "2" gives 2.
    const int canal = d.value(QStringLiteral("CanalNotificacion")).toString().toInt(&esNumero);
    return TConstructorJSON::Objeto()
        .Entero(QStringLiteral("channel"), esNumero ? canal : 0)
        .Texto(QStringLiteral("address"), d.value(QStringLiteral("DireccionNotificacion")).toString())
        .Texto(QStringLiteral("name"), d.value(QStringLiteral("NombreNotificacion")).toString());
}

// One call of EnviarDocumentoDeCA: the request addressed and composed by the
// action, sent, and its reply read, accepted or rejected; each step logged
// under the action's number, the errors gathered in the result and the report.
class TEnvioDeCA
{
public:
    // The log file's name is fixed once, here, so that the lines of one call share a file even if
    // the call takes several seconds. Document 7 gives "NDoc_7_", then the date and time to the
    // second, then ".LOG".
    TEnvioDeCA(TMDSDH &SDH, int NumeroDocumento, const QString &Accion)
        : sdh_(SDH), documento_(NumeroDocumento), numero_(QString::number(NumeroDocumento)), accion_(Accion),
          archivo_(QStringLiteral("NDoc_") + numero_ + u'_' +
                   Clock::Now().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral(".LOG")),
          informe_(TMDSDH::CabeceraInformeRespuesta(QStringLiteral("INFORME DE RESPUESTA DE SDH (DeCA)")))
    {
        // An unknown action is not refused here: p_ stays null, and Enviar() tests it after
        // logging the first steps.
        for (const TPasosDeCA &pasos : Pasos)
            if (Accion == QLatin1String(pasos.Accion))
                p_ = &pasos;
    }

    // Returns the errors gathered in resultado_, or an empty text when none was added. A blank
    // URL, an unknown action and a missing identifier come back as a text starting with "Error:",
    // whereas a failed composition, a transport failure and an unreadable reply are raised as
    // exceptions, so a caller has to handle both.
    QString Enviar()
    {
        Log("01", QStringLiteral(" INICIO"));
        const QString url = TMDSDH::GetParametroDeCA(QStringLiteral("URL"));
        if (url.isEmpty()) {
            Log("02", QStringLiteral(" URL en blanco."));
            MensajeAviso(QStringLiteral("Se debe completar el parámetro URL"));
            return QStringLiteral("Error: Se debe completar el parámetro URL.");
        }
        Log("03", QStringLiteral(" Configurando URL (") + url + QStringLiteral(")..."));
        // This test must stay ahead of Dirigir(), Componer() and the log calls below, which take
        // their step numbers from p_ without testing it again.
        if (!p_) {
            Log("03.1", QStringLiteral(" (Acción incorrecta) Configurando URL (") + url + QStringLiteral(")..."));
            return QStringLiteral("Error: Se debe completar el parámetro URL correctamente (Acción Incorrecta).");
        }
        // Every action but a new document's names the service's document: its
        // address without the identifier would be the service's whole collection.
        const QString id = bd::Fila(QStringLiteral("SELECT Id FROM DECA WHERE NumeroDocumento = ?"), {documento_})
                               .value(QStringLiteral("Id"))
                               .toString();
        // A document without a DECA row and one whose Id is blank both give an empty text, and the
        // call ends before any request is made. "Enviar" passes, because Dirigir() does not use
        // the identifier for it.
        if (accion_ != u"Enviar" && id.isEmpty())
            return QStringLiteral("Error: El documento DeCA N. ") + numero_ +
                   QStringLiteral(" no se ha enviado al servicio de SDH.");
        Dirigir(url, id);
        Componer();
        // These lines trace the steps and do not perform them: Componer() has already cleared or
        // filled the body.
        Log(p_->Limpiar, QStringLiteral(" RESTRequestSDH.ClearBody"));
        Log(p_->Cuerpo, QStringLiteral(" RESTRequestSDH.AddBody(DatosFormatoDeCA.ToString, ctAPPLICATION_JSON)"));
        Log(p_->Ejecutar, QStringLiteral(" RESTRequestSDH.Execute"));
        // The fingerprint is set before the request because the handler of a transport failure in
        // EjecutarPeticion() uses it, as does the text logged for an unreadable reply.
        huella_ = QStringLiteral(" - Huella de Firma: ") + ModuloDatos->GetHuellaDigitalCertificadoTransporte();
        const TRespuestaHTTP http = EjecutarPeticion();
        const QString texto = QString::fromUtf8(http.Cuerpo) + huella_;
        // Acceptance needs both the exact status and the presence or absence of a body: 201 with a
        // body for "Enviar", 200 with one for "Actualizar", 204 without one for "Eliminar" and 200
        // without one for "Reenviar". Everything else is read as a refusal, so a 200 reply to
        // "Enviar" goes to Rechazada().
        const bool aceptada = accion_ == u"Enviar"       ? http.Estado == 201 && !http.Cuerpo.isEmpty()
                              : accion_ == u"Actualizar" ? http.Estado == 200 && !http.Cuerpo.isEmpty()
                              : accion_ == u"Eliminar"   ? http.Estado == 204 && http.Cuerpo.isEmpty()
                                                         : http.Estado == 200 && http.Cuerpo.isEmpty();
        bool esObjeto = false;
        const QJsonObject respuesta = sdh::ObjetoRespuesta(http.Cuerpo, esObjeto);
        // An accepted deletion or notification has an empty body, so there is nothing to parse or
        // store and one log line closes the call.
        if (aceptada && (accion_ == u"Eliminar" || accion_ == u"Reenviar"))
            Log(accion_ == u"Eliminar" ? "67" : "82", QString());
        else if (aceptada)
            Aceptada(respuesta, esObjeto, texto);
        else
            Rechazada(respuesta, esObjeto, texto);
        return resultado_;
    }

private:
    // The line of a step; the document's composition logs its member groups through it.
    void Registrar(const QString &Paso, const QString &Texto)
    {
        sdh_.RegistrarLogDeCA(LineaLogDeCA(Paso, numero_, accion_, Texto), archivo_);
    }

    // A step the action has (its number is not null).
    void Log(const char *Paso, const QString &Texto)
    {
        if (Paso)
            Registrar(S(Paso), Texto);
    }

    // The address of the action: the service's, or its document's (identified by Id) under it.
    void Dirigir(const QString &URL, const QString &Id)
    {
        // With the URL "base" and the identifier "A1", "Enviar" goes to "base", "Reenviar" to
        // "base/A1/resend-notification", and the other two to "base/A1".
        const QString direccion = accion_ == u"Enviar"     ? URL
                                  : accion_ == u"Reenviar" ? URL + u'/' + Id + QStringLiteral("/resend-notification")
                                                           : URL + u'/' + Id;
        Log("04", QStringLiteral(" SetSDHRestClientParameters(URL) URL: ") + direccion);
        // "Actualizar" and "Eliminar" share an address, so it is the HTTP method chosen from the
        // action in this call that tells them apart.
        sdh_.SetSDHRestClientParameters(direccion, accion_);
    }

    // The body: the document (with its recipient for a new one), the new
    // notification's recipient for "Reenviar", nothing for "Eliminar".
    void Componer()
    {
        // The request belongs to the TMDSDH object and outlives this call. Without the clearing, a
        // deletion could carry the body of an earlier request.
        if (!p_->Composicion) {
            sdh_.RESTRequestSDH.Cuerpo.clear();
            return;
        }
        Log(p_->Composicion, QStringLiteral(" Inicio de Cálculo del Formato DeCA..."));
        try {
            // Step 75 is written as a literal because no other action has it.
            if (accion_ == u"Reenviar") {
                Log("75", QStringLiteral(" Cálculo de nueva notificación..."));
                sdh_.RESTRequestSDH.Cuerpo = destinatarioDeCA(documento_).ToString().toUtf8();
            } else {
                // The second argument adds the recipient and also selects the numbering of the
                // steps, 06 onwards or 35 onwards. The callback sends those steps to this call's
                // log file.
                sdh_.RESTRequestSDH.Cuerpo =
                    sdh_.GetDocumentoDeCA(documento_, accion_ == u"Enviar",
                                          [this](const QString &Paso, const QString &Texto) { Registrar(Paso, Texto); })
                        .toUtf8();
            }
        } catch (const std::exception &error) {
            // A failure here ends the call before anything is sent: it is logged, shown to the
            // user and raised again with the same text that was shown.
            Log(p_->ErrorComposicion,
                QStringLiteral(" (Composición del DeCA) Exception Error: ") + sdh::MensajeError(error));
            const QString texto = QStringLiteral("Error: (Composición del fichero DeCA) - ") + sdh::MensajeError(error);
            MensajeAviso(texto);
            throw Exception(texto);
        }
    }

    // The request executed; a transport failure reported and raised.
    TRespuestaHTTP EjecutarPeticion()
    {
        try {
            // Only EHTTPError is handled here. A refusal with an HTTP status that the transport
            // returns normally is not an exception, and is judged by Enviar().
            return sdh_.Transporte(sdh_.RESTRequestSDH);
        } catch (const EHTTPError &error) {
            // The failure takes two log lines, one with the transport's message and one with the
            // certificate's fingerprint.
            Log(p_->ErrorEjecutar, QStringLiteral(" RESTRequestSDH.Execute Exception Error: ") + error.Message());
            Log(p_->TextoEjecutar, QStringLiteral(" RESTRequestSDH.Execute Exception: ") + huella_);
            TMDSDH::AnadirError(resultado_, huella_);
            Fallo(S(p_->PrefijoEjecucion) + QStringLiteral(" (N.Documento: ") + numero_ +
                      QStringLiteral(") RESTRequestSDH.Execute Exception: ") + huella_,
                  QStringLiteral("Informe de Respuesta de SDH (DeCA)"));
            throw Exception(QStringLiteral("Error: (RESTRequestSDH.Execute) - ") + error.Message());
        }
    }

    // The error report with one more entry, shown under its title.
    void Fallo(const QString &Entrada, const QString &Titulo)
    {
        // The report starts as the header built in the constructor and grows with each entry; the
        // whole text is shown each time.
        informe_ += TMDSDH::EntradaInformeRespuesta(Entrada);
        TMDSDH::MostrarInformeErrores(informe_, Titulo);
    }

    // A reply that is no JSON object: logged under its step, added to the
    // result and reported under Titulo; raised as already shown.
    [[noreturn]] void Ilegible(const char *Paso, const QString &TextoPaso, const char *Prefijo, const QString &Titulo,
                               const QString &Texto)
    {
        Log(Paso, TextoPaso + Texto);
        TMDSDH::AnadirError(resultado_, Texto);
        Fallo(S(Prefijo) + QStringLiteral(" (N.Documento: ") + numero_ + QStringLiteral("): ") + Texto, Titulo);
        // The exception carries the gathered errors, and its own type distinguishes it from the
        // plain Exception that the other failures of this class raise.
        throw EAbortoSilencioso(resultado_);
    }

    // A reply that lacks what it must say: shown and raised.
    [[noreturn]] void Abortar(const char *Paso, const Exception &Error)
    {
        Log(Paso, QStringLiteral(" Exception Error: ") + Error.Message());
        MensajeAviso(QStringLiteral("Error: ") + Error.Message());
        throw Exception(QStringLiteral("Error: ") + Error.Message());
    }

    // An accepted new document or update: its PDF link and the service's identifier kept.
    void Aceptada(const QJsonObject &Respuesta, bool EsObjeto, const QString &Texto)
    {
        Log(p_->LeerAceptada, QStringLiteral(" Leyendo RespuestaDeCA..."));
        // This test stands outside the try block below, so the exception raised by Ilegible() does
        // not pass through Abortar() and the failure is not reported twice.
        if (!EsObjeto)
            Ilegible(p_->IlegibleAceptada, QStringLiteral(" RespuestaDeCA errónea: "), p_->PrefijoEjecucion,
                     QStringLiteral("Informe de Respuesta de SDH (DeCA)"), Texto);
        try {
            const bool alta = accion_ == u"Enviar";
            Log(alta ? "23" : "51", QStringLiteral(" Leyendo RespuestaDeCA..."));
            // Both values are read before either is stored, so an exception while reading them
            // reaches Abortar() with the database still untouched.
            const QString id = sdh::Texto(Respuesta, QStringLiteral("id"));
            const QString pdf = sdh::Texto(Respuesta, QStringLiteral("pdfUrl"));
            // A failure to store the link is absorbed inside this method, so the identifier below
            // is still saved.
            GuardarEnlacePDF(alta, pdf);
            Log(alta ? "26" : "54", QStringLiteral(" Actualizando ID..."));
            try {
                // This Id is what Enviar() looks up for a later "Actualizar", "Eliminar" or
                // "Reenviar"; without it those actions are turned down.
                bd::Ejecutar(QStringLiteral("UPDATE DECA SET Id = ? WHERE NumeroDocumento = ?"), {id, documento_});
            } catch (const std::exception &error) {
                MensajeAviso(sdh::MensajeError(error));
            }
        } catch (const Exception &error) {
            Abortar(p_->ErrorProceso, error);
        }
    }

    // The PDF link of a new document inserted, of an update replaced; a failure goes to the result.
    void GuardarEnlacePDF(bool Alta, const QString &PDF)
    {
        Log(Alta ? "24" : "52", Alta ? QStringLiteral(" Insertando PDF en DOCUTRON...")
                                     : QStringLiteral(" Actualizando PDF en DOCUTRON..."));
        try {
            // The row is identified by NombreTabla "DECA", the document number in ClaveTabla and
            // Nombre "pdfURL". The update below searches by the same three values, so they have to
            // change together.
            if (Alta)
                InsertarFila(QStringLiteral("DOCUTRON"),
                             {{QStringLiteral("NombreTabla"), QStringLiteral("DECA")},
                              {QStringLiteral("ClaveTabla"), numero_},
                              {QStringLiteral("Nombre"), QStringLiteral("pdfURL")},
                              {QStringLiteral("Ubicacion"), PDF},
                              {QStringLiteral("Descripcion"), QStringLiteral("Enlace a PDF (SDH-DeCA)")}});
            else
                bd::Ejecutar(QStringLiteral("UPDATE DOCUTRON SET Ubicacion = ? WHERE NombreTabla = 'DECA' AND "
                                            "ClaveTabla = ? AND Nombre = 'pdfURL'"),
                             {PDF, numero_});
        } catch (const std::exception &) {
            // The link itself goes into the log line, so it can still be found there although the
            // table did not take it.
            Log(Alta ? "25" : "53", (Alta ? QStringLiteral(" Error insertando PDF en DOCUTRON: ")
                                          : QStringLiteral(" Error actualizando PDF en DOCUTRON: ")) +
                                        PDF);
            TMDSDH::AnadirError(resultado_, (Alta ? QStringLiteral("Insertando enlace a PDF en DOCUTRON")
                                                  : QStringLiteral("Actualizando enlace a PDF en DOCUTRON")) +
                                                QStringLiteral(" (N.Documento: ") + numero_ + u')');
        }
    }

    // A refusal: each error of the reply (or its title and status) in the result.
    void Rechazada(const QJsonObject &Respuesta, bool EsObjeto, const QString &Texto)
    {
        Log(p_->LeerRechazo, accion_ == u"Enviar" || accion_ == u"Actualizar"
                                 ? QStringLiteral(" Leyendo RespuestaSDH...")
                                 : QStringLiteral(" Leyendo RespuestaDeCA..."));
        if (!EsObjeto)
            Ilegible(p_->IlegibleRechazo, QStringLiteral(" RespuestaSDH errónea: "), p_->PrefijoRechazo,
                     QStringLiteral("Informe de Respuesta de SDH-DeCA"), Texto);
        try {
            Log(p_->LeerErrores, QStringLiteral(" Leyendo ListaRespuestaDeCA (Errores)..."));
            const QString titulo = sdh::Texto(Respuesta, QStringLiteral("title"));
            const QString estado = sdh::Texto(Respuesta, QStringLiteral("status"));
            // A missing "errors" member is no array either, so it ends here too: the refusal is
            // then described by its title and status in a single entry.
            if (!Respuesta.value(QStringLiteral("errors")).isArray()) {
                const QString t = QStringLiteral(" Title: ") + titulo + QStringLiteral(" Status: ") + estado;
                Log(p_->ErrorUnico, QStringLiteral(" Error:") + t);
                TMDSDH::AnadirError(resultado_, t);
                return;
            }
            const QJsonArray errores = Respuesta.value(QStringLiteral("errors")).toArray();
            for (qsizetype i = 0; i < errores.size(); ++i) {
                const QJsonObject e = errores.at(i).toObject();
                // Title and status belong to the whole reply and are repeated in each entry. With
                // field "weightKg", message "required", title "Invalid" and status "400" the entry
                // reads "weightKg: required Title: Invalid, Status: 400", and its log line opens
                // with " Error1: ".
                const QString t = sdh::Texto(e, QStringLiteral("field")) + QStringLiteral(": ") +
                                  sdh::Texto(e, QStringLiteral("message")) + QStringLiteral(" Title: ") + titulo +
                                  QStringLiteral(", Status: ") + estado;
                Log(p_->ErrorN, QStringLiteral(" Error") + QString::number(i + 1) + QStringLiteral(": ") + t);
                TMDSDH::AnadirError(resultado_, t);
            }
        } catch (const Exception &error) {
            Abortar(p_->ErrorRechazo, error);
        }
    }

    // Held by reference: the TMDSDH object that starts the call has to outlive this one.
    TMDSDH &sdh_;
    const int documento_;
    // The order of declaration matters, since archivo_ is built from numero_ and members are
    // initialized in the order in which they are declared.
    const QString numero_, accion_, archivo_;
    const TPasosDeCA *p_ = nullptr;
    // The three have different readers: informe_ is the report shown on screen, resultado_ the
    // text returned to the caller, and huella_ the fingerprint appended to messages, empty until
    // Enviar() fills it.
    QString informe_, huella_, resultado_;
};

} // namespace

QString TMDSDH::GetParametroDeCA(const QString &Parametro)
{
    const QString cfg = MDFacturacion ? MDFacturacion->ParametrosCfgTransporte() : QString();
    // The parameters are taken from the [DeCA] section when the configuration has one, and
    // otherwise from the whole text, so a configuration without sections works too. Without
    // MDFacturacion the search runs over an empty text.
    const QString seccion = cfg.contains(QLatin1String("[DeCA]")) ? SeccionTexto(QStringLiteral("DeCA"), cfg) : cfg;
    return ValorParametro(Parametro, seccion);
}

void TMDSDH::SetSDHRestClientParameters(const QString &URL, const QString &Accion)
{
    // The general settings are applied first, so that the method and headers assigned below are
    // the ones that remain.
    SetSDHRestClientParameters(URL);
    // Any action other than "Actualizar" and "Eliminar" becomes a POST, which serves both "Enviar"
    // and "Reenviar".
    RESTRequestSDH.Metodo = Accion == u"Actualizar" ? "PUT" : Accion == u"Eliminar" ? "DELETE" : "POST";
    // The DeCA requests name the company only.
    RESTRequestSDH.Cabeceras = {{"Accept", "*/*"},
                                {"Content-Type", "application/json"},
                                {"CompanyId", GetParametroDeCA(QStringLiteral("CompanyId")).toUtf8()}};
}

void TMDSDH::RegistrarLogDeCA(const QString &Texto, const QString &NombreArchivo)
{
    // Each line goes to ListaLogDeCA as well as the named file's logging; without ModuloDatos the
    // setting is passed as an empty text.
    registrarLog(ModuloDatos ? ModuloDatos->RegimenesTributarios().TieneLOGDeCA : QString(), ListaLogDeCA, Texto,
                 NombreArchivo);
}

QString TMDSDH::GetDocumentoDeCA(int NumeroDocumento, bool ConDestinatario, const TPasoLog &Log)
{
    // One step before each member group: 06 to 14 for a new document, 35 to 42 for its update.
    int paso = ConDestinatario ? 6 : 35;
    // The number is padded to two digits, so 6 gives "06", and it advances even when there is no
    // callback. The order of the calls therefore is the numbering: one more group would run into
    // 15 or 43, the numbers of a failed composition.
    const auto log = [&](const char *Grupo) {
        if (Log)
            Log(QStringLiteral("%1").arg(paso, 2, 10, QLatin1Char('0')),
                QStringLiteral(" Cálculo ") + S(Grupo) + QStringLiteral("..."));
        ++paso;
    };
    const QVariantMap d = bd::Fila(QStringLiteral("SELECT * FROM DECA WHERE NumeroDocumento = ?"), {NumeroDocumento});
    const auto t = [&](const char *Columna) { return d.value(S(Columna)).toString(); };
    // The shipments are gathered before the first step is logged and put into the document at
    // their own step. A document without lines gets an empty list.
    TConstructorJSON envios = TConstructorJSON::Lista();
    for (const QVariantMap &l :
         bd::Filas(QStringLiteral("SELECT * FROM LDECA WHERE NumeroDocumento = ?"), {NumeroDocumento}))
        envios.Elemento(
            TConstructorJSON::Objeto()
                .Texto(QStringLiteral("origin"), l.value(QStringLiteral("LugarOrigenEnvio")).toString())
                .Texto(QStringLiteral("destination"), l.value(QStringLiteral("LugarDestinoEnvio")).toString())
                .Texto(QStringLiteral("goodsNature"), l.value(QStringLiteral("NaturalezaMercancia")).toString())
                .Entero(QStringLiteral("packageCount"), l.value(QStringLiteral("NumeroBultos")).toLongLong())
                .Numero(QStringLiteral("weightKg"), Importe(l.value(QStringLiteral("Peso"))).Normalized())
                .Texto(QStringLiteral("alternativeMagnitude"),
                       l.value(QStringLiteral("MagnitudAlternativa")).toString()));
    QDate fecha = tributario::FechaDeValor(d.value(QStringLiteral("FechaTransporte")));
    // A missing or invalid date is replaced by day zero of the OLE and Delphi date count, so the
    // document carries "1899-12-30" and not an empty text.
    if (!fecha.isValid())
        fecha = QDate(1899, 12, 30);
    TConstructorJSON documento = TConstructorJSON::Objeto();
    log("de contractualCharger");
    documento.Miembro(QStringLiteral("contractualCharger"),
                      TConstructorJSON::Objeto()
                          .Texto(QStringLiteral("businessName"), t("NombreCargador"))
                          .Texto(QStringLiteral("taxIdentificationNumber"), t("CIFCargador"))
                          .Texto(QStringLiteral("address"), t("DireccionCargador")));
    log("de actualCarrier");
    documento.Miembro(QStringLiteral("actualCarrier"),
                      TConstructorJSON::Objeto()
                          .Texto(QStringLiteral("businessName"), t("NombreTransportista"))
                          .Texto(QStringLiteral("taxIdentificationNumber"), t("CIFTransportista")));
    log("de shipments");
    documento.Miembro(QStringLiteral("shipments"), envios);
    log("de vehicle");
    documento.Miembro(QStringLiteral("vehicle"),
                      TConstructorJSON::Objeto()
                          .Texto(QStringLiteral("licensePlate"), t("MatriculaVehiculo"))
                          .Texto(QStringLiteral("tractorLicensePlate"), t("MatriculaRemolque"))
                          .Texto(QStringLiteral("semitrailerLicensePlate"), t("MatriculaSemiRemolque"))
                          .Texto(QStringLiteral("vehicleChange"), t("CambioVehiculo")));
    // The service's log has spelt this step so since its first version.
    log("de transportDaTMDSDH");
    documento.Texto(QStringLiteral("transportDate"), fecha.toString(QStringLiteral("yyyy-MM-dd")));
    log("de specialCirculationPermit");
    documento.Texto(QStringLiteral("specialCirculationPermit"), t("PermisoCirculacionEspecial"));
    log("de remarks");
    documento.Texto(QStringLiteral("remarks"), t("Observaciones"));
    log("del logo");
    QString logo;
    // Only the exact value "SI" attaches the logo; any other value, a null included, leaves the
    // text empty and the file unopened.
    if (t("Logo") == u"SI") {
        QFile archivo(SesionAplicacion.LogotipoEmpresa);
        // An unreadable file stops the composition, so a document that asks for a logo is not sent
        // without it.
        if (!archivo.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("No se puede leer el logotipo de la empresa ") + archivo.fileName());
        logo = QString::fromLatin1(archivo.readAll().toBase64());
    }
    documento.Texto(QStringLiteral("logo"), logo);
    // The recipient comes last because its step, 14, exists for a new document alone. An update
    // ends at step 42, with the logo.
    if (ConDestinatario) {
        log("de recipient");
        documento.Miembro(QStringLiteral("recipient"), destinatarioDeCA(NumeroDocumento));
    }
    return documento.ToString();
}

QString TMDSDH::EnviarDocumentoDeCA(int NumeroDocumento, const QString &Accion)
{
    // The log list and its warning flag belong to the TMDSDH object, so they are reset here to
    // keep one call's lines apart from those of the previous call.
    ListaLogDeCA.clear();
    avisoLog_ = false;
    ServicioActual = QStringLiteral("DeCA");
    return TEnvioDeCA(*this, NumeroDocumento, Accion).Enviar();
}

} // namespace qvn
