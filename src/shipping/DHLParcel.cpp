// DHL Parcel over its JSON service: a login with the account's user and
// password before each exchange, the shipment answered with its tracking
// number and label, and the cancellation; each call preceded by the
// service's pause of five seconds.
#include "MDServiciosWeb.h"
#include "TransportistasREST.h"

#include <genew/data/Funciones.h>
#include <platform/rtl/JSONOrdenado.h>

#include <QJsonObject>
#include <QUrl>

namespace qvn {

using namespace envios;

namespace {

// Handed to Esperar once before the login and again before the request that uses the token, so a
// full shipment or cancellation waits 2 x 5000 ms, ten seconds in all.
constexpr int PausaDHLParcel = 5000;

// The bearer token; "" with Resultado set when the login was refused.
QString LoginDHLParcel(TMDServiciosWeb &M, const QString &Configuracion, QString &Resultado)
{
    TJSONOrdenado login;
    login[QStringLiteral("Username")] = ValorCfg(Configuracion, "Usuario");
    login[QStringLiteral("Password")] = ValorCfg(Configuracion, "ClaveAcceso");
    M.Esperar(PausaDHLParcel);
    const TMDServiciosWeb_RespuestaServicioWeb r = M.PeticionREST(ValorCfg(Configuracion, "URLAutenticacion"),
                                                                  QString(), QString(), &login, QStringLiteral("POST"));
    // The body is taken as plain text, not parsed: trimmed and then stripped of its double quotes,
    // so a token that arrives as a quoted JSON string can go into later requests as it is.
    QString token = r.StringContent.trimmed();
    token.remove(u'"');
    // A 200 with an empty body counts as a refusal too, because callers recognise failure by the
    // empty token alone.
    if (r.StatusCode != 200 || token.isEmpty()) {
        // The transport's own message is preferred; without one, the first 200 characters of the
        // body stand in, which keeps a long error page out of Resultado.
        Resultado = QStringLiteral("Error: ") + QString::number(r.StatusCode) +
                    QStringLiteral(" - El servicio de autenticación no concedió el acceso: ") +
                    (r.MsgError.isEmpty() ? r.StringContent.left(200) : r.MsgError);
        return {};
    }
    // Called before the token is returned, hence before any request carries it.
    M.SecretoLog(token);
    return token;
}

// Turns an answer other than 200 into the text for Resultado. A JSON object gives just its
// Message, without the status; any other body gives the status and a reason, so a 503 with the
// body "Busy" and no MsgError reads "Error: 503 - Busy".
QString ErrorDHLParcel(const TMDServiciosWeb_RespuestaServicioWeb &R)
{
    if (R.JSONContent.isObject())
        return QStringLiteral("Error: ") + TextoMiembro(R.JSONContent, {QStringLiteral("Message")});
    return QStringLiteral("Error: ") + QString::number(R.StatusCode) + QStringLiteral(" - ") +
           (R.MsgError.isEmpty() ? R.StringContent : R.MsgError);
}

} // namespace

// Fills Peticion in place from two sources: the label settings in CfgEtiqueta and the shipment
// record of the note. For Weight and Incoterms a filled setting wins and the note's value is the
// fallback.
void TMDServiciosWeb::ObtenerDatosEnvioDHLParcel(const QString &CfgEtiqueta, int NumeroAlbaran, TJSONOrdenado &Peticion)
{
    // A true answer ends the method before the code below has touched Peticion.
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioDHLParcel")))
        return;
    const auto p = [&](const char *Clave) { return ValorParametro(QString::fromLatin1(Clave), CfgEtiqueta); };
    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    const int bultos = EnteroParametro(QStringLiteral("NumeroBultos"), p("NumeroBultos"), e.Bultos);
    // CodigoCliente takes precedence; Customer is read only when it is empty.
    Peticion[QStringLiteral("Customer")] = p("CodigoCliente").isEmpty() ? p("Customer") : p("CodigoCliente");
    // A reference into Peticion, so the members land in the request itself. Its last use comes
    // before Sender is added.
    TJSONOrdenado &destinatario = Peticion[QStringLiteral("Receiver")];
    destinatario[QStringLiteral("Name")] = e.Destinatario_Nombre;
    destinatario[QStringLiteral("Address")] = e.Destinatario_Direccion;
    destinatario[QStringLiteral("City")] = e.Destinatario_Poblacion;
    destinatario[QStringLiteral("PostalCode")] = e.Destinatario_CodigoPostal;
    destinatario[QStringLiteral("Country")] = e.Destinatario_CodigoPais;
    TJSONOrdenado &remitente = Peticion[QStringLiteral("Sender")];
    remitente[QStringLiteral("Name")] = e.Emisor_Nombre;
    remitente[QStringLiteral("Address")] = e.Emisor_Direccion;
    remitente[QStringLiteral("City")] = e.Emisor_Poblacion;
    remitente[QStringLiteral("PostalCode")] = e.Emisor_CodigoPostal;
    Peticion[QStringLiteral("Reference")] = QString::number(NumeroAlbaran);
    Peticion[QStringLiteral("Quantity")] = TJSONOrdenado::Numero(bultos);
    // Both branches must give a decimal point, since the text becomes a JSON number: a setting of
    // "2,5" is turned into "2.5", and a note weight of 2.5 is already written so.
    Peticion[QStringLiteral("Weight")] = TJSONOrdenado::Numero(
        p("Peso").isEmpty() ? QString::number(e.Peso, 'g', 15) : QString(p("Peso")).replace(u',', u'.'));
    Peticion[QStringLiteral("CODExpenses")] = CodigoPortes(p("TipoPortes"), e.TipoPortes);
    Peticion[QStringLiteral("Incoterms")] = p("Incoterms").isEmpty() ? e.Incoterms : p("Incoterms");
    Peticion[QStringLiteral("Format")] = p("TipoEtiqueta");
}

// Builds the request first, so that its text can be handed to AbrirLlamada, then logs in, sends,
// records the tracking number on the note and finally prints the label. An empty token or a status
// other than 200 leaves the note unchanged.
void TMDServiciosWeb::GenerarExpedicionDHLParcel(const QString &CfgEtiqueta, const QString &Configuracion,
                                                 QString &Resultado, int NumeroAlbaran)
{
    TJSONOrdenado peticion;
    ObtenerDatosEnvioDHLParcel(CfgEtiqueta, NumeroAlbaran, peticion);
    // The login runs as a callback inside AbrirLlamada and receives the error text by reference;
    // an empty token means there is nothing to send.
    const QString token = AbrirLlamada(
        *this, Configuracion, QStringLiteral("DHLParcel"),
        QStringLiteral("GenerarExpedicion_") + QString::number(NumeroAlbaran), QString::fromUtf8(peticion.ToJSON()),
        [&](QString &R) { return LoginDHLParcel(*this, Configuracion, R); }, Resultado);
    if (token.isEmpty())
        return;
    Esperar(PausaDHLParcel);
    const TMDServiciosWeb_RespuestaServicioWeb envio = CerrarLlamada(
        *this, PeticionREST(ValorCfg(Configuracion, "URL"), token, QString(), &peticion, QStringLiteral("POST")));
    if (envio.StatusCode != 200) {
        Resultado = ErrorDHLParcel(envio);
        return;
    }
    const QString idEnvio = TextoMiembro(envio.JSONContent, {QStringLiteral("Tracking")});
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    // Accepted: stored before the label, which may still fail.
    GuardarExpedicionAlbaran(NumeroAlbaran, idEnvio, QString());
    // An accepted shipment without a label ends here quietly: it stays recorded, and nothing is
    // printed.
    const QString etiqueta = envio.JSONContent.toObject()[QStringLiteral("Label")].toString();
    if (etiqueta.isEmpty())
        return;
    // The comparison is exact, so any setting other than "PDF" is handled as TXT.
    const bool pdf = ValorParametro(QStringLiteral("TipoEtiqueta"), CfgEtiqueta) == u"PDF";
    // The label arrives in Base64 and is decoded before saving. With tracking number 123 the file
    // is "Etiqueta-123.PDF"; the name without extension is the one the cancellation builds again
    // from the number.
    GuardarEImprimirEtiqueta(NumeroAlbaran, QByteArray::fromBase64(etiqueta.toLatin1()),
                             QStringLiteral("Etiqueta-") + idEnvio +
                                 (pdf ? QStringLiteral(".PDF") : QStringLiteral(".TXT")),
                             QStringLiteral("EtiquetaDHLParcel"), pdf ? QStringLiteral("PDF") : QStringLiteral("TXT"),
                             QStringLiteral("Etiqueta-") + idEnvio, Configuracion, impresora);
}

// Cancels at the service first and on the note afterwards, so a refused login or cancellation
// leaves the note's shipment in place.
void TMDServiciosWeb::EliminarExpedicionDHLParcel(const QString &IdEnvio, const QString &Configuracion,
                                                  QString &Resultado, int NumeroAlbaran)
{
    const QString token = LoginDHLParcel(*this, Configuracion, Resultado);
    if (token.isEmpty())
        return;
    Esperar(PausaDHLParcel);
    // The cancellation travels as a GET with its data in the query, so the number is
    // percent-encoded: "A/1" goes out as "A%2F1" and cannot break the parameters apart.
    const TMDServiciosWeb_RespuestaServicioWeb respuesta =
        PeticionRESTGet(ValorCfg(Configuracion, "URL") + QStringLiteral("?Year=0&Tracking=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(IdEnvio)) + QStringLiteral("&Action=DELETE"),
                        token);
    if (respuesta.StatusCode != 200) {
        Resultado = ErrorDHLParcel(respuesta);
        return;
    }
    // Resultado takes whatever the note's cancellation returns. The "Etiqueta-" prefix must match
    // the one used when the label was saved.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
}

} // namespace qvn
