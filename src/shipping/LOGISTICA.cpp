// The logistics operator's JSON service: no token, each request signed
// with the SHA-1 checksum of provider code, parcels, request type and
// access key; expeditions registered with their PDF labels, and cancelled.
#include "MDServiciosWeb.h"
#include "TransportistasREST.h"

#include <genew/data/Funciones.h>
#include <platform/rtl/JSONOrdenado.h>

#include <QJsonArray>
#include <QJsonObject>

namespace qvn {

using namespace envios;

namespace {

// A ResultOK or ContentLabelOK member, true or "true" in any case.
bool Cierto(const QJsonValue &Json, const QString &Nombre)
{
    // Going through a variant makes a JSON true and the string "True" both come out as "true". A
    // number such as 1 becomes "1" and is not accepted.
    return Miembro(Json, {Nombre}).toVariant().toString().toLower() == u"true";
}

// The operator's reply, or the call's failure; raises when it is no JSON object.
QJsonValue RespuestaLOGISTICA(const TMDServiciosWeb_RespuestaServicioWeb &R)
{
    // Status -1 marks a call that failed, and its own message is raised. Other HTTP codes are not
    // judged here: a JSON object is returned whatever the code, and the callers decide by
    // ResultOK.
    if (R.StatusCode == -1)
        throw Exception(R.MsgError);
    if (!R.JSONContent.isObject())
        throw Exception(QStringLiteral("La respuesta del transportista no es un objeto JSON (HTTP ") +
                        QString::number(R.StatusCode) + u')');
    return R.JSONContent;
}

// Code and message are joined by a hyphen: code 12 with message "CP" gives "Error: 12-CP".
QString ErrorLOGISTICA(const QJsonValue &Json)
{
    return QStringLiteral("Error: ") + TextoMiembro(Json, {QStringLiteral("ErrorCode")}) + u'-' +
           TextoMiembro(Json, {QStringLiteral("MsgKO")});
}

} // namespace

// Fills Peticion with a header and one expedition. An external implementation replaces all of it,
// header and checksum included, since the return comes before anything is written.
void TMDServiciosWeb::ObtenerDatosEnvioLOGISTICA(const QString &CfgEtiqueta, const QString &ProviderCode,
                                                 TJSONOrdenado &Peticion, int NumeroAlbaran, const QString &ClaveAcceso)
{
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioLOGISTICA")))
        return;
    const auto p = [&](const char *Clave) { return ValorParametro(QString::fromLatin1(Clave), CfgEtiqueta); };
    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    const int bultos = EnteroParametro(QStringLiteral("NumeroBultos"), p("NumeroBultos"), e.Bultos);
    TJSONOrdenado &cabecera = Peticion[QStringLiteral("Header")];
    cabecera[QStringLiteral("ProviderCode")] = ProviderCode;
    // The '1' inside the hashed text is the same request type sent as RequestType below. The two
    // must change together, or the checksum would no longer describe the request.
    cabecera[QStringLiteral("CheckSum")] = HashSHA1(ProviderCode + QString::number(e.Bultos) + u'1' + ClaveAcceso);
    cabecera[QStringLiteral("RequestType")] = TJSONOrdenado::Numero(1);
    cabecera[QStringLiteral("NeedLabels")] = true;

    TJSONOrdenado expedicion;
    TJSONOrdenado &destino = expedicion[QStringLiteral("ClientDestination")];
    destino[QStringLiteral("ExternalCode")] = QString::number(e.Destinatario_CodigoCliente);
    destino[QStringLiteral("CIF")] = e.Destinatario_CIF;
    destino[QStringLiteral("Name")] = e.Destinatario_Nombre;
    destino[QStringLiteral("CP")] = e.Destinatario_CodigoPostal;
    destino[QStringLiteral("Town")] = e.Destinatario_Poblacion;
    destino[QStringLiteral("Address")] = e.Destinatario_Direccion;
    destino[QStringLiteral("Country")] = e.Destinatario_CodigoPais;
    // Day and time come from two separate fields and are joined here. The milliseconds are a fixed
    // text, so 09:30 ends in "T09:30:00.000".
    expedicion[QStringLiteral("PickupDate")] =
        QDateTime(e.FechaTransporte.date(), e.HoraTransporte.time()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
        QStringLiteral(".000");
    expedicion[QStringLiteral("Schedule")] = TJSONOrdenado::Numero(p("TipoServicio"));
    expedicion[QStringLiteral("PortType")] = CodigoPortes(p("TipoPortes"), e.TipoPortes);
    expedicion[QStringLiteral("Packages")] = TJSONOrdenado::Numero(bultos);
    expedicion[QStringLiteral("Reference")] = QString::number(NumeroAlbaran);
    // A configured weight wins over the shipment's. Its comma is turned into a point because JSON
    // numbers allow no comma: "12,5" goes out as 12.5.
    expedicion[QStringLiteral("Kilos")] = TJSONOrdenado::Numero(
        p("Peso").isEmpty() ? QString::number(e.Peso, 'g', 15) : QString(p("Peso")).replace(u',', u'.'));
    expedicion[QStringLiteral("Material")] = TJSONOrdenado::Numero(1);
    Peticion[QStringLiteral("Expeditions")].Agregar(expedicion);
}

// One request registers the shipment and brings the labels back in the same reply, so no second
// call is made. An unusable reply raises; a refusal is returned in Resultado.
void TMDServiciosWeb::GenerarExpedicionLOGISTICA(const QString &CfgEtiqueta, const QString &Configuracion,
                                                 QString &Resultado, int NumeroAlbaran)
{
    TJSONOrdenado peticion;
    // Built before the log is opened, so an exception while gathering the data leaves no log
    // active.
    ObtenerDatosEnvioLOGISTICA(CfgEtiqueta, ValorCfg(Configuracion, "Usuario"), peticion, NumeroAlbaran,
                               ValorCfg(Configuracion, "ClaveAcceso"));
    ActivarLog(Configuracion, QStringLiteral("LOGISTICA"),
               QStringLiteral("GenerarExpedicion_") + QString::number(NumeroAlbaran));
    GuardarLogEnvio(QString::fromUtf8(peticion.ToJSON()));
    const TMDServiciosWeb_RespuestaServicioWeb r =
        PeticionREST(ValorCfg(Configuracion, "URL"), QString(), QString(), &peticion, QStringLiteral("POST"));
    GuardarLogRespuesta(r.StringContent);
    // The raw reply is logged and the log closed before the reply is checked, because
    // RespuestaLOGISTICA may raise. The text of a reply that is not JSON is thus handed to the log
    // too.
    DesactivarLog();
    const QJsonValue respuesta = RespuestaLOGISTICA(r);
    if (!Cierto(respuesta, QStringLiteral("ResultOK"))) {
        Resultado = ErrorLOGISTICA(respuesta);
        // Adds the reason of each refused expedition after the general one, such as "Error:
        // 12-Rechazado, CP". Accepted expeditions in the same reply are skipped, and nothing is
        // stored for them.
        for (const QJsonValue &x : respuesta.toObject()[QStringLiteral("Expeditions")].toArray())
            if (!Cierto(x, QStringLiteral("ResultOK")))
                Resultado += QStringLiteral(", ") + TextoMiembro(x, {QStringLiteral("MsgKO")});
        return;
    }
    const QJsonArray expediciones = Miembro(respuesta, {QStringLiteral("Expeditions")}).toArray();
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    QString idEnvio;
    for (qsizetype i = 0; i < expediciones.size(); ++i) {
        const QJsonValue x = expediciones[i];
        // Each expedition is stored before its label is handled, so a label that fails leaves an
        // id to cancel. After the loop idEnvio holds the last id, which the joint label below uses
        // in its name; with no expeditions it stays empty.
        idEnvio = TextoMiembro(x, {QStringLiteral("ExpeditionId")});
        GuardarExpedicionAlbaran(NumeroAlbaran, idEnvio, QString());
        if (x.toObject()[QStringLiteral("ContentLabelOK")].toVariant().toString().toLower() == u"true") {
            const QString indice = QString::number(i);
            // Base64 is plain ASCII, so toLatin1 loses nothing. The loop index begins the names
            // and keeps the labels of one reply apart.
            GuardarEImprimirEtiqueta(
                NumeroAlbaran, QByteArray::fromBase64(TextoMiembro(x, {QStringLiteral("ContentLabel")}).toLatin1()),
                indice + QStringLiteral("Etiqueta-") + idEnvio + QStringLiteral(".PDF"),
                QStringLiteral("EtiquetaLOGISTICA") + indice, QStringLiteral("PDF"),
                indice + QStringLiteral("Etiqueta-") + idEnvio, Configuracion, impresora);
        }
    }
    if (respuesta.toObject()[QStringLiteral("ContentAllLabelsOK")].toVariant().toString().toLower() == u"true") {
        // The joint label takes the number of expeditions as its index, one past the last used in
        // the loop. Two expeditions use 0 and 1, and the joint label is 2, so it cannot overwrite
        // a single one.
        const QString n = QString::number(expediciones.size());
        GuardarEImprimirEtiqueta(
            NumeroAlbaran,
            QByteArray::fromBase64(TextoMiembro(respuesta, {QStringLiteral("ContentAllLabels")}).toLatin1()),
            n + QStringLiteral("Etiqueta-") + idEnvio + QStringLiteral(".PDF"), QStringLiteral("EtiquetaLOGISTICA") + n,
            QStringLiteral("PDF"), n + QStringLiteral("Etiqueta-") + idEnvio, Configuracion, impresora);
    }
}

// Sends the same kind of request as the registration, with only a header and the expedition's id.
// The local record is annulled only once the operator has confirmed; an unusable reply raises
// before Resultado is touched.
void TMDServiciosWeb::EliminarExpedicionLOGISTICA(const QString &IdEnvio, const QString &Configuracion,
                                                  QString &Resultado, int NumeroAlbaran)
{
    TJSONOrdenado peticion;
    TJSONOrdenado &cabecera = peticion[QStringLiteral("Header")];
    cabecera[QStringLiteral("ProviderCode")] = ValorCfg(Configuracion, "Usuario");
    // "02" is two parts of the checksum: 0 parcels, as a cancellation has none, and request type
    // 2, the same as RequestType below. Provider AB with key K hashes "AB02K".
    cabecera[QStringLiteral("CheckSum")] =
        HashSHA1(ValorCfg(Configuracion, "Usuario") + QStringLiteral("02") + ValorCfg(Configuracion, "ClaveAcceso"));
    cabecera[QStringLiteral("RequestType")] = TJSONOrdenado::Numero(2);
    TJSONOrdenado expedicion;
    expedicion[QStringLiteral("ExpeditionId")] = IdEnvio;
    peticion[QStringLiteral("Expeditions")].Agregar(expedicion);
    const QJsonValue respuesta = RespuestaLOGISTICA(
        PeticionREST(ValorCfg(Configuracion, "URL"), QString(), QString(), &peticion, QStringLiteral("POST")));
    if (!Cierto(respuesta, QStringLiteral("ResultOK"))) {
        Resultado = ErrorLOGISTICA(respuesta);
        return;
    }
    // This text is the common ending of the label names stored at registration, which differ only
    // by the index before it.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
}

} // namespace qvn
