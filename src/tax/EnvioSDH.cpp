// The entry point of the invoice-record client and the three actions that
// send the canonical record: "Enviar" registers the invoice, "Validar" has
// the service check it before the invoice is definitive, "Subsanar"
// corrects it. The reply's XML, QR link and chain link are kept with the
// invoice and its state moved.
#include "MDSDH.h"
#include "RespuestaSDH.h"
#include "ValoresTributarios.h"

#include <genew/core/ConexionInicial.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <platform/suite/AlmacenCertificados.h>
#include <platform/suite/SuiteTributaria.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

#include <QFile>
#include <QScopeGuard>

namespace qvn {

using namespace ventas;

namespace sdh {

// Parses a reply body. EsObjeto is the only reliable sign of success: broken JSON, an empty body
// and a top-level array all come back as an empty object with the flag false, while a reply of
// just {} is an empty object with the flag true. Callers test the flag before they read members.
QJsonObject ObjetoRespuesta(const QByteArray &Cuerpo, bool &EsObjeto)
{
    QJsonParseError error;
    const QJsonDocument documento = QJsonDocument::fromJson(Cuerpo, &error);
    EsObjeto = error.error == QJsonParseError::NoError && documento.isObject();
    return documento.object();
}

// Reads a member that the reply must have. The test is on presence, not on content, so a member
// that is there with a JSON null is returned as null, while an absent one raises an exception
// naming it.
QJsonValue Miembro(const QJsonObject &Objeto, const QString &Nombre)
{
    if (!Objeto.contains(Nombre))
        throw Exception(QStringLiteral("Falta el miembro ") + Nombre + QStringLiteral(" en la respuesta de SDH"));
    return Objeto.value(Nombre);
}

// Same rule as Miembro, and the value must also be an array. An empty array passes, so callers
// check isEmpty before taking the first element.
QJsonArray Lista(const QJsonObject &Objeto, const QString &Nombre)
{
    const QJsonValue valor = Miembro(Objeto, Nombre);
    if (!valor.isArray())
        throw Exception(QStringLiteral("El miembro ") + Nombre +
                        QStringLiteral(" de la respuesta de SDH no es una lista"));
    return valor.toArray();
}

// Gives a required member as text whatever its scalar type: the string "A1" stays as it is, null
// becomes an empty string, and the number 12 becomes "12". An absent member raises the exception
// of Miembro instead of giving an empty text.
QString Texto(const QJsonObject &Objeto, const QString &Nombre)
{
    const QJsonValue valor = Miembro(Objeto, Nombre);
    return valor.isString() ? valor.toString() : valor.isNull() ? QString() : valor.toVariant().toString();
}

// Reads the status of the authority's header inside the given object. The header itself is
// optional: absent, null, of another type or without members gives an empty text. A header that
// has members must include "status", or Texto throws.
QString EstadoCabecera(const QJsonObject &Objeto)
{
    const QJsonValue cabecera = Objeto.value(QStringLiteral("authorityHeaderResponse"));
    if (!cabecera.isObject() || cabecera.toObject().isEmpty())
        return {};
    return Texto(cabecera.toObject(), QStringLiteral("status"));
}

// Takes the header from the first element of "results", which is where the reply to a registration
// is read. An empty list gives an empty text; a reply without the list throws.
QString EstadoCabeceraSDH(const QJsonObject &Respuesta)
{
    const QJsonArray resultados = Lista(Respuesta, QStringLiteral("results"));
    return resultados.isEmpty() ? QString() : EstadoCabecera(resultados.first().toObject());
}

// Goes down to results[0].veriFactuConsultaResults[0]. An empty list at either level gives an
// empty object, which callers take as "no data", whereas a missing list at either level throws
// through Lista.
QJsonObject PrimeraConsulta(const QJsonObject &Respuesta)
{
    const QJsonArray resultados = Lista(Respuesta, QStringLiteral("results"));
    if (resultados.isEmpty())
        return {};
    const QJsonArray consultas = Lista(resultados.first().toObject(), QStringLiteral("veriFactuConsultaResults"));
    return consultas.isEmpty() ? QJsonObject() : consultas.first().toObject();
}

// Looks for the header one level deeper than EstadoCabeceraSDH, inside the first query result. The
// two are not interchangeable, since each looks at its own level of the reply.
QString EstadoCabeceraConsultaSDH(const QJsonObject &Respuesta)
{
    const QJsonObject consulta = PrimeraConsulta(Respuesta);
    return consulta.isEmpty() ? QString() : EstadoCabecera(consulta);
}

// Reads one member of the first detail line under the first query result. The parameter Miembro
// hides the function of that name inside this body. No query result or no detail line gives an
// empty text, but a detail line that lacks the member asked for throws.
QString DetalleSDH(const QJsonObject &Respuesta, const QString &Miembro)
{
    const QJsonObject consulta = PrimeraConsulta(Respuesta);
    if (consulta.isEmpty())
        return {};
    const QJsonArray detalles = Lista(consulta, QStringLiteral("authorityDetailResponses"));
    return detalles.isEmpty() ? QString() : Texto(detalles.first().toObject(), Miembro);
}

// Collects the reply's error messages as pairs, text first and code second, an order that the
// callers rely on when they read first and second. A reply without "errorMessages", or with
// something other than a list there, has no errors; a message without its text or code throws.
QList<QPair<QString, QString>> MensajesError(const QJsonObject &Respuesta)
{
    QList<QPair<QString, QString>> mensajes;
    const QJsonValue valor = Respuesta.value(QStringLiteral("errorMessages"));
    if (!valor.isArray())
        return mensajes;
    for (const QJsonValue &mensaje : valor.toArray())
        mensajes << qMakePair(Texto(mensaje.toObject(), QStringLiteral("text")),
                              Texto(mensaje.toObject(), QStringLiteral("code")));
    return mensajes;
}

// Gets the readable text of a caught exception. The application's and the SQL engine's own types
// are tried first because they carry their text in their own accessors; for the rest, what() is
// read as UTF-8.
QString MensajeError(const std::exception &Error)
{
    if (const auto *e = dynamic_cast<const Exception *>(&Error))
        return e->Message();
    if (const auto *e = dynamic_cast<const sql::SqlError *>(&Error))
        return e->text();
    return QString::fromUtf8(Error.what());
}

// Computes the next state from the current one, written as kind-status, and the status of the
// detail line. The kind before the first dash is kept, so "Enviado-Pendiente" with "Correcto"
// gives "Enviado-Correcto". A rejection moves only Pendiente or Parcial, and an acceptance with
// errors only Pendiente or Incorrecto. Other combinations return the state unchanged:
// "Enviado-Correcto" with "Incorrecto" stays "Enviado-Correcto".
QString NuevaSituacion(const QString &Situacion, const QString &Detalle)
{
    const QString tipo = Situacion.section(u'-', 0, 0), estado = Situacion.section(u'-', 1);
    if (Detalle == u"Correcto")
        return tipo + QStringLiteral("-Correcto");
    if (Detalle == u"Incorrecto" && (estado == u"Pendiente" || estado == u"Parcial"))
        return tipo + QStringLiteral("-Incorrecto");
    if (Detalle == u"AceptadoConErrores" && (estado == u"Pendiente" || estado == u"Incorrecto"))
        return tipo + QStringLiteral("-Parcial");
    return Situacion;
}

} // namespace sdh

// Puts the step number, invoice and action before the text, as in "01. Envío de Factura N. 1234 a
// SDH, Acción: Enviar INICIO". Texto is joined without a separator, so callers start it with a
// blank. Numero, Accion and Archivo must be set in the call before the first use.
void TMDSDH::log(TLlamada &Llamada, const QString &Paso, const QString &Texto)
{
    RegistrarLogSDH(Paso + QStringLiteral(". Envío de Factura N. ") + QString::number(Llamada.Numero) +
                        QStringLiteral(" a SDH, Acción: ") + Llamada.Accion + Texto,
                    Llamada.Archivo);
}

// Adds a line to the report and counts it. The count decides at the end of LeerRespuestaRegistro
// whether the documents are kept and the report is shown, so a problem added to Informe by another
// way would not trigger either.
void TMDSDH::entrada(TLlamada &Llamada, const QString &Texto)
{
    Llamada.Informe += EntradaInformeRespuesta(Texto);
    ++Llamada.Entradas;
}

// Writes the state held in memory to the invoice numbered Numero, which is the number used for the
// service and can differ from NumeroFactura in a provisional check.
void TMDSDH::grabarSituacion(TLlamada &Llamada)
{
    bd::Ejecutar(QStringLiteral("UPDATE FACTURA SET SituacionSDH = ? WHERE NumeroFactura = ?"),
                 {Llamada.Situacion, Llamada.Numero});
}

// Keeps the record sent and the reply received as two DOCUTRON rows of the invoice. Each row has
// its own try, so a failure with one still lets the other be stored, and the text that could not
// be stored goes to the log. Failures are reported but not thrown.
void TMDSDH::grabarDocumentosError(TLlamada &Llamada, const QString &Enviado, const QString &Respuesta,
                                   const QString &PasoCanonico, const QString &PasoRespuesta)
{
    // Taken once, before the loop, so that both documents carry the same time in their names and
    // can be matched.
    const QString momento = Clock::Now().toString(QStringLiteral("yyMMdd_HHmmss"));
    const QString numero = QString::number(Llamada.Numero);
    const struct
    {
        QString Nombre, Texto, Paso, Que;
    } documentos[] = {
        {QStringLiteral("SDHCanonico_"), Enviado, PasoCanonico, QStringLiteral("Canónico enviado a SDH")},
        {QStringLiteral("SDHRespuesta_"), Respuesta, PasoRespuesta, QStringLiteral("Respuesta de SDH")},
    };
    for (const auto &d : documentos) {
        try {
            // Another call of the same second keeps its own pair under the next free suffix.
            QString nombre = d.Nombre + momento;
            // The first name tried has no suffix; if the invoice already has a document of that
            // name the next tries end in _2, _3 and so on until the query finds no row.
            for (int n = 2; !bd::Fila(QStringLiteral("SELECT Nombre FROM DOCUTRON WHERE NombreTabla = 'FACTURA' AND "
                                                     "ClaveTabla = ? AND Nombre = ?"),
                                      {numero, nombre})
                                 .isEmpty();
                 ++n)
                nombre = d.Nombre + momento + u'_' + QString::number(n);
            // Bound: the texts are kept as the service sent and received them.
            InsertarFila(QStringLiteral("DOCUTRON"), {{QStringLiteral("NombreTabla"), QStringLiteral("FACTURA")},
                                                      {QStringLiteral("ClaveTabla"), numero},
                                                      {QStringLiteral("Nombre"), nombre},
                                                      {QStringLiteral("Ubicacion"), QString()},
                                                      {QStringLiteral("Descripcion"), d.Texto}});
        } catch (const std::exception &) {
            log(Llamada, d.Paso,
                QStringLiteral(" Error insertando ") + d.Que + QStringLiteral(" en DOCUTRON: ") + d.Texto);
            entrada(Llamada, QStringLiteral("Error insertando ") + d.Que + QStringLiteral(" en DOCUTRON (N.Factura: ") +
                                 numero + u')');
            AnadirError(Llamada.Resultado, QStringLiteral("Insertando ") + d.Que +
                                               QStringLiteral(" en DOCUTRON (N.Factura: ") + numero + u')');
        }
    }
}

// Runs the request already prepared in RESTRequestSDH. On an HTTP error it logs under the caller's
// two step numbers, adds the report line, shows the report and only then throws, because the
// caller does not get to its own report after the exception. The detail goes to the first log line
// and to the exception; the report and Resultado carry the certificate's fingerprint.
TRespuestaHTTP TMDSDH::ejecutar(TLlamada &Llamada, const QString &PasoError, const QString &PasoTexto,
                                const QString &Prefijo)
{
    try {
        return Transporte(RESTRequestSDH);
    } catch (const EHTTPError &error) {
        log(Llamada, PasoError, QStringLiteral(" RESTRequestSDH.Execute Exception Error: ") + error.Message());
        const QString t = QStringLiteral(" - Huella de Firma: ") + Llamada.Huella;
        log(Llamada, PasoTexto, QStringLiteral(" RESTRequestSDH.Execute Exception: ") + t);
        entrada(Llamada, QStringLiteral("Error en el envío a SDH (N.Factura: ") + QString::number(Llamada.Numero) +
                             QStringLiteral(") RESTRequestSDH.Execute Exception: ") + t);
        AnadirError(Llamada.Resultado, t);
        MostrarInformeErrores(Llamada.Informe, QStringLiteral("Informe de Respuesta de SDH"));
        throw Exception(Prefijo + error.Message());
    }
}

// Ends the call on a body that is not a JSON object. It does not return: it throws with the
// accumulated Resultado, so code placed after a call to it can count on a readable reply. The raw
// body goes to the log and the report, and Mostrar decides whether the report is shown here.
void TMDSDH::respuestaIlegible(TLlamada &Llamada, const QByteArray &Cuerpo, const QString &Paso,
                               const QString &TextoPaso, bool Mostrar)
{
    const QString t = QString::fromUtf8(Cuerpo) + QStringLiteral(" - Huella de Firma: ") + Llamada.Huella;
    log(Llamada, Paso, TextoPaso + t);
    entrada(Llamada, QStringLiteral("Error en el envío a SDH (N.Factura: ") + QString::number(Llamada.Numero) +
                         QStringLiteral("): ") + t);
    AnadirError(Llamada.Resultado, t);
    if (Mostrar)
        MostrarInformeErrores(Llamada.Informe, QStringLiteral("Informe de Respuesta de SDH"));
    throw Exception(Llamada.Resultado);
}

// Runs one action on one invoice from start to end: it fixes the number to use, reads the state,
// checks the preconditions, picks the service path and hands over to the routine of that action.
// Failed preconditions come back as text in the result, while transport and reading failures leave
// as exceptions. An action outside the path table sends nothing and returns an empty result.
QString TMDSDH::EnviarFacturaSDH(int NumeroFactura, const QString &Accion, const QString &Modalidad)
{
    ListaLogSDH.clear();
    avisoLog_ = false;
    ServicioActual = QStringLiteral("Verifactu");
    TLlamada l;
    l.NumeroFactura = NumeroFactura;
    l.Accion = Accion;
    // MDFacturacion can be null, and then the mode counts as not provisional. This also protects
    // the later use of the pointer, since Provisional can be true only when this is.
    const bool modoProvisional =
        MDFacturacion &&
        MDFacturacion->Parametro(QStringLiteral("ModalidadFacturacion")).contains(QLatin1String("Provisional"));
    // In provisional mode a "Validar" has three cases. With Modalidad "FacturacionProvisional"
    // both flags are false; with "Automatica" NumeroDeSerie is true and the invoice keeps its own
    // number; with another value both are true and the next free number of the invoice's series is
    // used. Other actions leave both flags false.
    l.NumeroDeSerie = modoProvisional && Accion == u"Validar" && Modalidad != u"FacturacionProvisional";
    l.Provisional = l.NumeroDeSerie && Modalidad != u"Automatica";
    l.Numero = l.Provisional ? MDFacturacion->SiguienteFacturaDisponible(
                                   int(ModuloDatos->GetSerie(NumeroFactura, QStringLiteral("Facturas"))))
                             : NumeroFactura;
    l.Archivo = QStringLiteral("NFact_") + QString::number(l.Numero) + u'_' +
                Clock::Now().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral(".LOG");
    l.Separador = SeparadorSDH();
    l.Huella = ModuloDatos->GetHuellaDigitalCertificadoOrganismoTributario();
    log(l, QStringLiteral("01"), QStringLiteral(" INICIO"));
    // Set for the duration of the call and put back to 0 by the guard that follows.
    NumeroFacturaSDH = l.Numero;
    // The guard also runs when an exception leaves the function, so neither the log lines nor the
    // number of this invoice carry over into the next call.
    const auto fin = qScopeGuard([this] {
        ListaLogSDH.clear();
        NumeroFacturaSDH = 0;
    });

    log(l, QStringLiteral("02"), QStringLiteral(" Leyendo situación SDH..."));
    l.Situacion = bd::Fila(QStringLiteral("SELECT SituacionSDH FROM FACTURA WHERE NumeroFactura = ?"), {l.Numero})
                      .value(QStringLiteral("SituacionSDH"))
                      .toString();
    // An invoice that has never been reported, or a provisional number without a row, starts from
    // this state. NuevaSituacion needs a kind before the dash to build the next one.
    if (l.Situacion.isEmpty())
        l.Situacion = QStringLiteral("Enviado-Pendiente");
    log(l, QStringLiteral("03"), QStringLiteral(" Situación SDH leída (") + l.Situacion + QStringLiteral(")..."));
    l.Informe = CabeceraInformeRespuesta(QStringLiteral("INFORME DE RESPUESTA DE SDH"));

    // "Validar" is let through because the number it uses may be the next free one, which need not
    // belong to an invoice yet.
    if (Accion != u"Validar" &&
        bd::Fila(QStringLiteral("SELECT NumeroFactura FROM FACTURA WHERE NumeroFactura = ?"), {l.Numero}).isEmpty()) {
        log(l, QStringLiteral("03.1"), QStringLiteral(" Factura NO existe."));
        const QString texto = QStringLiteral("La Factura N. ") + QString::number(l.Numero) +
                              QStringLiteral(" (Acción: ") + Accion + QStringLiteral(") NO existe.");
        MensajeAviso(texto);
        AnadirError(l.Resultado, texto);
        return l.Resultado;
    }
    QString url = GetParametroSDH(QStringLiteral("URL"));
    if (url.isEmpty()) {
        log(l, QStringLiteral("03.2"), QStringLiteral(" URL en blanco."));
        MensajeAviso(QStringLiteral("Se debe completar el parámetro URL"));
        AnadirError(l.Resultado, QStringLiteral("Se debe completar el parámetro URL."));
        return l.Resultado;
    }
    log(l, QStringLiteral("04"), QStringLiteral(" Configurando URL (") + url + QStringLiteral(")..."));
    // The paths are appended to the URL parameter as they are, so that parameter has to end in a
    // slash. Both query actions share one path.
    static const QList<QPair<QString, QString>> rutas = {
        {QStringLiteral("Enviar"), QStringLiteral("invoicing/newsales")},
        {QStringLiteral("Validar"), QStringLiteral("invoicing/checknewsales")},
        {QStringLiteral("Subsanar"), QStringLiteral("invoicing/correctnewsales")},
        {QStringLiteral("ConsultarConMsg"), QStringLiteral("invoicing/querysales")},
        {QStringLiteral("ConsultarSinMsg"), QStringLiteral("invoicing/querysales")},
        {QStringLiteral("Anular"), QStringLiteral("invoicing/deletesales")}};
    QString ruta;
    for (const auto &[accion, camino] : rutas)
        if (accion == Accion)
            ruta = camino;
    // A correction asks the service first whether it holds the record, except from
    // "Enviado-Incorrecto", which goes straight to the plain correction path. Only the header
    // status "ConDatos" switches the path; an unreadable reply or another status leaves the one
    // from the table.
    if (Accion == u"Subsanar" && l.Situacion != u"Enviado-Incorrecto") {
        // A record the service holds is corrected as a modification.
        SetSDHRestClientParameters(url + QStringLiteral("invoicing/querysales"));
        // The invoice's key goes inside brackets because the query takes a JSON list, here of one
        // element.
        RESTRequestSDH.Cuerpo = (u'[' + GetClaveFacturaSDH(l.Numero) + u']').toUtf8();
        bool esObjeto = false;
        const QJsonObject respuesta = sdh::ObjetoRespuesta(Transporte(RESTRequestSDH).Cuerpo, esObjeto);
        if (esObjeto && sdh::EstadoCabeceraConsultaSDH(respuesta) == u"ConDatos")
            ruta = QStringLiteral("invoicing/correctmodifysales");
    }
    url += ruta;
    log(l, QStringLiteral("05"), QStringLiteral(" SetSDHRestClientParameters(URL) URL: ") + url);
    // Needed even after the query of a correction, which left the shared request pointing at the
    // query path.
    SetSDHRestClientParameters(url);

    if (Accion == u"Enviar" || Accion == u"Validar" || Accion == u"Subsanar") {
        EnviarRegistro(l);
        // The text has to match what AnadirError builds from the message added in EnviarRegistro;
        // if one changes, the other must follow. On a match the call ends here, without the
        // closing log step.
        if (l.Resultado == QStringLiteral("Error: QryFactura vacío."))
            return l.Resultado;
    } else if (Accion.startsWith(QLatin1String("Consultar")) && !ruta.isEmpty()) {
        Consultar(l);
    } else if (Accion == u"Anular") {
        anular(l);
    }
    log(l, QStringLiteral("80"), QStringLiteral(" FIN"));
    return l.Resultado;
}

// Composes the record, posts it and reads the reply. Composition and transport handle their own
// errors, so they stay outside the try below, which covers only the reading; otherwise the user
// would be told twice about the same failure.
void TMDSDH::EnviarRegistro(TLlamada &l)
{
    const QString registro = ComponerRegistro(l);
    // An empty record means there was no invoice data to send. A check ends silently with an empty
    // result, while the other actions leave the text that EnviarFacturaSDH looks for.
    if (registro.isEmpty()) {
        if (l.Accion != u"Validar")
            AnadirError(l.Resultado, QStringLiteral("QryFactura vacío."));
        return;
    }
    log(l, QStringLiteral("29"), QStringLiteral(" RESTRequestSDH.ClearBody"));
    log(l, QStringLiteral("30"),
        QStringLiteral(" RESTRequestSDH.AddBody(DatosSDHCanonico.ToString, ctAPPLICATION_JSON)"));
    RESTRequestSDH.Cuerpo = registro.toUtf8();
    log(l, QStringLiteral("31"), QStringLiteral(" RESTRequestSDH.Execute"));
    const TRespuestaHTTP http =
        ejecutar(l, QStringLiteral("32"), QStringLiteral("33"), QStringLiteral("Error: (RESTRequestSDH.Execute) - "));
    try {
        // The same text that was posted is passed on, so that it can be stored beside the reply if
        // errors turn up.
        LeerRespuestaRegistro(l, registro, http.Cuerpo);
    } catch (const std::exception &error) {
        log(l, QStringLiteral("56"), QStringLiteral(" Exception Error: ") + sdh::MensajeError(error));
        MensajeAviso(QStringLiteral("Error: ") + sdh::MensajeError(error));
        throw Exception(QStringLiteral("Error: ") + sdh::MensajeError(error));
    }
}

// Builds the record from the invoice's real number and the number to declare, which differ in a
// provisional check. The callback lets the composition write its steps in this call's log. A
// failure is logged, shown to the user and thrown again with the stage in its text.
QString TMDSDH::ComponerRegistro(TLlamada &l)
{
    try {
        return GetRegistroSDH(l.NumeroFactura, l.Numero, l.Provisional, l.NumeroDeSerie,
                              [&](const QString &Paso, const QString &Texto) { log(l, Paso, Texto); });
    } catch (const std::exception &error) {
        log(l, QStringLiteral("28"),
            QStringLiteral(" (Composición del Fichero Canónico) Exception Error: ") + sdh::MensajeError(error));
        const QString texto = QStringLiteral("Error: (Composición del fichero canónico) - ") + sdh::MensajeError(error);
        MensajeAviso(texto);
        throw Exception(texto);
    }
}

// Handles the reply in a fixed order: documents of each result, service errors, new state, and
// last the report. The order matters because each stage can add entries, and the final block
// depends on their total. A check stores the XML and reports errors but leaves the QR link, the
// chain link and the state alone.
void TMDSDH::LeerRespuestaRegistro(TLlamada &l, const QString &Registro, const QByteArray &Cuerpo)
{
    log(l, QStringLiteral("34"), QStringLiteral(" Leyendo RespuestaSDH..."));
    bool esObjeto = false;
    const QJsonObject respuesta = sdh::ObjetoRespuesta(Cuerpo, esObjeto);
    if (!esObjeto)
        respuestaIlegible(l, Cuerpo, QStringLiteral("35"), QStringLiteral(" RespuestaSDH errónea: "), true);
    log(l, QStringLiteral("36"), QStringLiteral(" Leyendo ListaRespuestaSDH..."));
    const QJsonArray resultados = sdh::Lista(respuesta, QStringLiteral("results"));
    // A company that never kept a document has no document table yet.
    if (!resultados.isEmpty())
        ExistenciaTablasOK({QStringLiteral("BLOBTAB")});
    for (qsizetype i = 0; i < resultados.size(); ++i) {
        const QJsonObject resultado = resultados.at(i).toObject();
        GuardarXMLRespuesta(l, resultado, QString::number(i + 1));
        if (l.Accion != u"Validar")
            GuardarEnlaceQR(l, resultado);
        // Only a first registration records the previous invoice of the chain; a correction keeps
        // the link already stored.
        if (l.Accion == u"Enviar")
            GuardarFacturaAnterior(l, resultado);
    }

    log(l, QStringLiteral("44"), QStringLiteral(" Tratamiento de Errores si existen..."));
    const QList<QPair<QString, QString>> mensajes = sdh::MensajesError(respuesta);
    for (qsizetype i = 0; i < mensajes.size(); ++i) {
        const QString t = mensajes[i].first + QStringLiteral(" Code: ") + mensajes[i].second;
        log(l, QStringLiteral("45"), QStringLiteral(" Error") + QString::number(i + 1) + QStringLiteral(": ") + t);
        entrada(l, QStringLiteral("Error en el envío a SDH (N.Factura: ") + QString::number(l.Numero) +
                       QStringLiteral("): ") + t);
        AnadirError(l.Resultado, t);
    }

    if (l.Accion != u"Validar") {
        log(l, QStringLiteral("48"), QStringLiteral(" Recálculo de la Situación SDH..."));
        RecalcularSituacion(l, respuesta, mensajes);
        log(l, QStringLiteral("53"), QStringLiteral(" Reactualización de la Situación SDH: ") + l.Situacion);
        // Written even if the reply brought no header and the state did not move. An invoice whose
        // state was empty is therefore stored as "Enviado-Pendiente".
        grabarSituacion(l);
    }
    if (l.Entradas > 0) {
        // Storing comes before showing, so that a failure to store a document also appears in the
        // report the user sees.
        grabarDocumentosError(l, Registro, QString::fromUtf8(Cuerpo), QStringLiteral("54"), QStringLiteral("55"));
        MostrarInformeErrores(l.Informe, QStringLiteral("Informe de Respuesta de SDH"));
    }
}

// Stores the XML of one result as an invoice document. The storage call takes a file as well as
// the text, so the XML passes through a temporary file with a unique name, removed again whether
// or not the storage succeeds.
void TMDSDH::GuardarXMLRespuesta(TLlamada &l, const QJsonObject &Resultado, const QString &Iteracion)
{
    const QString numero = QString::number(l.Numero);
    const QString xml = sdh::Texto(Resultado, QStringLiteral("deliverableContent"));
    const QString archivo = ParametrosAplicacion.DirectorioTemporal + NuevoGUID().remove(u'{').remove(u'}') + u'_' +
                            numero + QStringLiteral(".xml");
    QFile::remove(archivo);
    log(l, QStringLiteral("37"), QStringLiteral(" Insertando XML en BLOBTAB, Iteración del Bucle: ") + Iteracion);
    // Stays false in three cases handled alike below: the file could not be written, the storage
    // call returned false, or it threw. None of them stops the rest of the reply from being
    // processed.
    bool guardado = false;
    if (tributario::EscribirArchivoPrivado(archivo, xml.toUtf8())) {
        try {
            guardado =
                ModuloDatos->SetArchivoEnBLOBTAB(QStringLiteral("FACTURA"), numero, QStringLiteral("SDH"),
                                                 QStringLiteral("XML"), archivo, QStringLiteral("SDH_") + numero, xml);
        } catch (const std::exception &) {
        }
        QFile::remove(archivo);
    }
    if (!guardado) {
        log(l, QStringLiteral("38"), QStringLiteral(" Error Insertando XML en BLOBTAB: ") + xml);
        entrada(l, QStringLiteral("Error insertando archivo XML en BLOBTAB (N.Factura: ") + numero + u')');
        AnadirError(l.Resultado, QStringLiteral("Insertando archivo XML en BLOBTAB (N.Factura: ") + numero + u')');
    }
    log(l, QStringLiteral("38.1"), QStringLiteral(" XML Insertado en BLOBTAB, Iteración del Bucle: ") + Iteracion);
}

// Stores the link once per invoice: if a row named urlQR exists, the function leaves before
// reading the reply. A correction thus keeps the first link, and "urlQR" is required in the reply
// only while none is stored. The link itself goes in Ubicacion.
void TMDSDH::GuardarEnlaceQR(TLlamada &l, const QJsonObject &Resultado)
{
    const QString numero = QString::number(l.Numero);
    if (!bd::Fila(QStringLiteral("SELECT ClaveTabla FROM DOCUTRON WHERE NombreTabla = 'FACTURA' AND ClaveTabla = ? AND "
                                 "Nombre = 'urlQR'"),
                  {numero})
             .isEmpty())
        return;
    const QString qr = sdh::Texto(Resultado, QStringLiteral("urlQR"));
    log(l, QStringLiteral("39"), QStringLiteral(" Insertando QR en DOCUTRON..."));
    try {
        InsertarFila(QStringLiteral("DOCUTRON"),
                     {{QStringLiteral("NombreTabla"), QStringLiteral("FACTURA")},
                      {QStringLiteral("ClaveTabla"), numero},
                      {QStringLiteral("Nombre"), QStringLiteral("urlQR")},
                      {QStringLiteral("Ubicacion"), qr},
                      {QStringLiteral("Descripcion"), QStringLiteral("Enlace a QR (SDH)")}});
    } catch (const std::exception &) {
        log(l, QStringLiteral("40"), QStringLiteral(" Error insertando QR en DOCUTRON: ") + qr);
        entrada(l, QStringLiteral("Error insertando enlace a QR en DOCUTRON (N.Factura: ") + numero + u')');
        AnadirError(l.Resultado, QStringLiteral("Insertando enlace a QR en DOCUTRON (N.Factura: ") + numero + u')');
    }
}

// Records which invoice precedes this one in the chain, as told by the service. Series and number
// are joined as text and read as one integer: "25" and "000123" give 25000123.
void TMDSDH::GuardarFacturaAnterior(TLlamada &l, const QJsonObject &Resultado)
{
    log(l, QStringLiteral("41"), QStringLiteral(" Calculando Número de Factura Anterior..."));
    bool esNumero = false;
    const qint64 anterior = (sdh::Texto(Resultado, QStringLiteral("previousSeries")) +
                             sdh::Texto(Resultado, QStringLiteral("previousNumber")))
                                .toLongLong(&esNumero);
    // Zero or a text that is not a number means no predecessor. That is accepted while no invoice
    // in FACTURA has one, as for the first of the chain; once some invoice has, it is reported as
    // a broken chain.
    if (esNumero && anterior != 0) {
        log(l, QStringLiteral("42"),
            QStringLiteral(" Actualizando Número de Factura Anterior: ") + QString::number(anterior) +
                QStringLiteral("..."));
        bd::Ejecutar(QStringLiteral("UPDATE FACTURA SET NumeroFacturaAnterior = ? WHERE NumeroFactura = ?"),
                     {anterior, l.Numero});
    } else if (Entero(Sql(QStringLiteral("SELECT COUNT(*) FROM FACTURA WHERE NumeroFacturaAnterior > 0"))) > 0) {
        const QString numero = QString::number(l.Numero);
        log(l, QStringLiteral("43"),
            QStringLiteral(" Error de encadenamiento, el número de factura anterior no puede ser 0"));
        entrada(l, QStringLiteral("Error de encadenamiento (N.Factura: ") + numero +
                       QStringLiteral("), el número de factura anterior no puede ser 0"));
        AnadirError(l.Resultado, QStringLiteral("Encadenamiento (N.Factura: ") + numero +
                                     QStringLiteral("), el número de factura anterior no puede ser 0"));
    }
}

// Moves the state held in the call and sets the result text according to the first detail line;
// the caller then writes the state to the database. The result starts with the detail status
// followed by the separator, so the status can be split from the text after it.
void TMDSDH::RecalcularSituacion(TLlamada &l, const QJsonObject &Respuesta,
                                 const QList<QPair<QString, QString>> &Mensajes)
{
    const QString h = sdh::EstadoCabeceraSDH(Respuesta);
    // Without a header there is no verdict: state and result stay as they were. Leaving here also
    // avoids DetalleSDH, which throws when its lists are missing.
    if (h.isEmpty())
        return;
    const QString d = sdh::DetalleSDH(Respuesta, QStringLiteral("status"));
    const QString de = (l.Accion == u"Subsanar" ? QStringLiteral("Error en subsanación en SDH (N.Factura: ")
                                                : QStringLiteral("Error en envío a SDH (N.Factura: ")) +
                       QString::number(l.Numero) + QStringLiteral("): ");
    const QString estados =
        QStringLiteral(" Estado Verifactu Cabecera: ") + h + QStringLiteral(" - Estado Verifactu: ") + d;
    if (d == u"Correcto") {
        l.Situacion = sdh::NuevaSituacion(l.Situacion, d);
        log(l, QStringLiteral("49"), estados + QStringLiteral(", Situación SDH: ") + l.Situacion);
        l.Resultado = d + l.Separador;
    } else if (d == u"Incorrecto") {
        for (const auto &[texto, codigo] : Mensajes) {
            const QString t = texto + QStringLiteral("Code: ") + codigo;
            entrada(l, de + t);
            // Repeating this for each message does no harm: the first turns "Enviado-Pendiente"
            // into "Enviado-Incorrecto", and NuevaSituacion leaves that one as it is.
            l.Situacion = sdh::NuevaSituacion(l.Situacion, d);
            log(l, QStringLiteral("49.1"),
                estados + QStringLiteral(" - Situación SDH: ") + l.Situacion + QStringLiteral(" - Error: ") + t);
        }
        log(l, QStringLiteral("50"), estados + QStringLiteral(", Situación SDH: ") + l.Situacion);
        l.Resultado = d + l.Separador;
    } else if (d == u"AceptadoConErrores") {
        // Here the reason comes from the detail line itself, not from the general message list, so
        // both members must be present in that line.
        const QString t = QStringLiteral("Error: ") + sdh::DetalleSDH(Respuesta, QStringLiteral("description")) +
                          QStringLiteral(" Code: ") + sdh::DetalleSDH(Respuesta, QStringLiteral("errorCode"));
        entrada(l, de + t);
        l.Situacion = sdh::NuevaSituacion(l.Situacion, d);
        log(l, QStringLiteral("51"),
            estados + QStringLiteral(" - Situación SDH: ") + l.Situacion + QStringLiteral(" - ") + t);
        l.Resultado = d + l.Separador + t;
    } else {
        l.Situacion = QStringLiteral("Enviado-Parcial");
        for (qsizetype i = 0; i < Mensajes.size(); ++i) {
            const QString t = Mensajes[i].first + QStringLiteral(" Code: ") + Mensajes[i].second;
            entrada(l, de + t);
            log(l, QStringLiteral("52"),
                estados + QStringLiteral(" - Situación SDH: ") + l.Situacion + QStringLiteral(" - Error") +
                    QString::number(i + 1) + QStringLiteral(": ") + t);
        }
        l.Resultado = d + l.Separador;
        // The messages are appended as compact JSON after the separator, and only when the reply
        // has them as a list.
        if (Respuesta.value(QStringLiteral("errorMessages")).isArray())
            l.Resultado += QString::fromUtf8(QJsonDocument(Respuesta.value(QStringLiteral("errorMessages")).toArray())
                                                 .toJson(QJsonDocument::Compact));
    }
}

} // namespace qvn
