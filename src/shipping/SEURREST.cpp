// SEUR over its JSON services: a token with the account's password and the
// client's credentials before each exchange, the shipment (201), its labels
// downloaded, stored and printed, and the cancellation. SEUR's service
// types stay those of its SOAP catalogue.
#include "MDServiciosWeb.h"
#include "TransportistasREST.h"

#include <genew/data/Funciones.h>
#include <platform/rtl/JSONOrdenado.h>
#include <sales/SentenciasVentas.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace qvn {

using namespace ventas;
using namespace envios;

namespace {

// Inside the body Cfg means the parameter, the configuration text, which hides the function of the
// same name.
QString Cfg(const QString &Cfg, const char *Clave)
{
    return TMDServiciosWeb::ValorConfiguracion(Cfg, QString::fromLatin1(Clave));
}

// Sends all five credentials as a form to the authentication address; the grant type is configured
// too, not fixed here. The callers hand this function to AbrirLlamada, and an empty token tells
// them to stop.
QString TokenSEUR(TMDServiciosWeb &M, const QString &Configuracion, QString &Resultado)
{
    return TokenOAuth(M, Cfg(Configuracion, "URLAutenticacion"),
                      Formulario({{QStringLiteral("grant_type"), Cfg(Configuracion, "grant_type")},
                                  {QStringLiteral("username"), Cfg(Configuracion, "Usuario")},
                                  {QStringLiteral("password"), Cfg(Configuracion, "ClaveAcceso")},
                                  {QStringLiteral("client_id"), Cfg(Configuracion, "ClientId")},
                                  {QStringLiteral("client_secret"), Cfg(Configuracion, "ClientSecret")}}),
                      QByteArray(), Resultado);
}

// SEUR's last error when the reply has "errors", else the status and what came back.
QString ErrorSEUR(const TMDServiciosWeb_RespuestaServicioWeb &R)
{
    // -1 is not an HTTP status: there is no reply to read, so the message of the failure itself is
    // reported.
    if (R.StatusCode == -1)
        return QStringLiteral("Error: ") + R.MsgError;
    // Qt turns a missing member or one of another type into an empty array, so a reply that is not
    // the expected JSON falls through to its raw text. A 400 whose last error has the detail X
    // gives "Error: 400 - X".
    const QJsonArray errores = R.JSONContent.toObject()[QStringLiteral("errors")].toArray();
    return QStringLiteral("Error: ") + QString::number(R.StatusCode) + QStringLiteral(" - ") +
           (errores.isEmpty() ? R.StringContent : errores.last().toObject()[QStringLiteral("detail")].toString());
}

} // namespace

// Fills the caller's object with shipment, sender, receiver and parcels, in that order. When an
// extension implements the method, the object is left as it came.
void TMDServiciosWeb::ObtenerDatosEnvioSEUR_REST(const QString &CfgEtiqueta, int NumeroAlbaran, TJSONOrdenado &Peticion)
{
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioSEUR_REST")))
        return;
    TMDServiciosWeb_DatosExpedicion e;
    ObtenerDatosExpedicionAlbaran(NumeroAlbaran, e, QString());
    const auto p = [&](const char *Clave) { return ValorParametro(QString::fromLatin1(Clave), CfgEtiqueta); };
    const QString iso =
        bd::Fila(QStringLiteral("SELECT CodigoPaisISO FROM PAIS WHERE Codigo = ?"), {e.Destinatario_CodigoPais})
            .value(QStringLiteral("CodigoPaisISO"))
            .toString();
    // The account depends on the ISO code from PAIS, not on the country code kept with the note.
    // FR uses CCCInternacional; ES, or a country without an ISO code, uses CCCNacional.
    const QString ccc = !iso.isEmpty() && iso != u"ES" ? p("CCCInternacional") : p("CCCNacional");
    // Only the first number is kept, up to a slash or a hyphen, and its blanks are removed: "600
    // 100 200 / 930 100 200" becomes "600100200".
    QString telefono = e.Destinatario_Telefono.section(u'/', 0, 0).section(u'-', 0, 0);
    telefono.remove(u' ');
    QString email = e.Destinatario_Email.section(u';', 0, 0);
    email.remove(u'-');

    // Service, product and incoterms are left out altogether when not configured, so the request
    // never carries them empty.
    if (!p("TipoServicio").isEmpty())
        Peticion[QStringLiteral("serviceCode")] = p("TipoServicio");
    if (!p("CodigoProducto").isEmpty())
        Peticion[QStringLiteral("productCode")] = p("CodigoProducto");
    Peticion[QStringLiteral("ref")] = QString::number(NumeroAlbaran);
    // The parameter replaces the note's value before the comparison, so it must read "Debidos" to
    // give D. The SOAP requests send their parameter as it stands instead.
    Peticion[QStringLiteral("paymentType")] = (p("TipoPortes").isEmpty() ? e.TipoPortes : p("TipoPortes")) == u"Debidos"
                                                  ? QStringLiteral("D")
                                                  : QStringLiteral("P");
    if (!p("Incoterms").isEmpty())
        Peticion[QStringLiteral("incoterms")] = p("Incoterms");

    TJSONOrdenado remitente;
    remitente[QStringLiteral("name")] = e.Emisor_Nombre;
    remitente[QStringLiteral("idNumber")] = e.Emisor_CIF;
    remitente[QStringLiteral("phone")] = e.Emisor_Telefono;
    remitente[QStringLiteral("email")] = e.Emisor_Email;
    remitente[QStringLiteral("contactName")] = e.Emisor_PersonaContacto;
    // The account goes inside the sender, whose country is fixed to ES; the choice between the two
    // accounts was made above from the receiver's country.
    remitente[QStringLiteral("ccc")] = ccc;
    remitente[QStringLiteral("address")][QStringLiteral("streetName")] = e.Emisor_Direccion;
    remitente[QStringLiteral("address")][QStringLiteral("cityName")] = e.Emisor_Poblacion;
    remitente[QStringLiteral("address")][QStringLiteral("postalCode")] = e.Emisor_CodigoPostal;
    remitente[QStringLiteral("address")][QStringLiteral("country")] = QStringLiteral("ES");
    Peticion[QStringLiteral("sender")] = remitente;

    TJSONOrdenado destinatario;
    destinatario[QStringLiteral("name")] = e.Destinatario_Nombre;
    destinatario[QStringLiteral("idNumber")] = e.Destinatario_CIF;
    destinatario[QStringLiteral("phone")] = telefono;
    destinatario[QStringLiteral("email")] = email;
    destinatario[QStringLiteral("contactName")] = e.Destinatario_PersonaContacto;
    destinatario[QStringLiteral("address")][QStringLiteral("streetName")] = e.Destinatario_Direccion;
    destinatario[QStringLiteral("address")][QStringLiteral("cityName")] = e.Destinatario_Poblacion;
    destinatario[QStringLiteral("address")][QStringLiteral("postalCode")] = e.Destinatario_CodigoPostal;
    destinatario[QStringLiteral("address")][QStringLiteral("country")] = e.Destinatario_CodigoPais;
    Peticion[QStringLiteral("receiver")] = destinatario;

    TJSONOrdenado bultos = TJSONOrdenado::Lista();
    // A note without parcels still ships one, so the list is never empty.
    const int cantidad = std::max(1, e.Bultos);
    // The weight is shared equally: 10 kilos in 4 parcels give 2.5 each. Without a weight or
    // without a parcel count each parcel weighs 1, which also avoids dividing by zero.
    const double peso = e.Bultos > 0 && e.Peso > 0 ? e.Peso / e.Bultos : 1;
    for (int i = 1; i <= cantidad; ++i) {
        TJSONOrdenado bulto;
        bulto[QStringLiteral("weight")] = TJSONOrdenado::Numero(QString::number(peso, 'g', 15));
        bulto[QStringLiteral("width")] = TJSONOrdenado::Numero(0);
        bulto[QStringLiteral("height")] = TJSONOrdenado::Numero(0);
        bulto[QStringLiteral("length")] = TJSONOrdenado::Numero(0);
        // Parcels are numbered from 1 behind the note's number: 1500-1, 1500-2. The SOAP label
        // uses an underscore for the same purpose.
        bulto[QStringLiteral("packReference")] = QString::number(NumeroAlbaran) + u'-' + QString::number(i);
        bultos.Agregar(bulto);
    }
    Peticion[QStringLiteral("parcels")] = bultos;
}

// Order matters here: the request is built, the token obtained, the shipment created and stored,
// and only then are the labels fetched with the same token.
void TMDServiciosWeb::GenerarExpedicionSEUR_REST(const QString &CfgEtiqueta, const QString &Configuracion,
                                                 QString &Resultado, int NumeroAlbaran)
{
    TJSONOrdenado peticion;
    ObtenerDatosEnvioSEUR_REST(CfgEtiqueta, NumeroAlbaran, peticion);
    const QString token = AbrirLlamada(
        *this, Configuracion, QStringLiteral("SEUR"),
        QStringLiteral("GenerarExpedicion_") + QString::number(NumeroAlbaran), QString::fromUtf8(peticion.ToJSON()),
        [&](QString &R) { return TokenSEUR(*this, Configuracion, R); }, Resultado);
    // The reason for the failure is already in Resultado, which AbrirLlamada received; nothing has
    // been sent to the shipments address yet.
    if (token.isEmpty())
        return;
    const TMDServiciosWeb_RespuestaServicioWeb envio =
        CerrarLlamada(*this, PeticionRESTPost(Cfg(Configuracion, "URLEnvios"), token, QString(), peticion));
    // Only 201 is an acceptance: a 200 without errors was taken for one.
    if (envio.StatusCode != 201) {
        Resultado = ErrorSEUR(envio);
        return;
    }
    const QString idEnvio = TextoMiembro(envio.JSONContent, {QStringLiteral("data"), QStringLiteral("shipmentCode")});
    QStringList codigos;
    for (const QJsonValue &c : Miembro(envio.JSONContent, {QStringLiteral("data"), QStringLiteral("ecbs")}).toArray())
        codigos << c.toString();
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    // Stored before the labels are requested, so that a failure from here on leaves an identifier
    // that EliminarExpedicionSEUR_REST can cancel. The barcodes are kept in one text, separated by
    // commas.
    GuardarExpedicionAlbaran(NumeroAlbaran, idEnvio, codigos.join(u','));

    const QString tipo = Cfg(Configuracion, "TipoEtiqueta");
    // The identifier and the type are percent-encoded because they become part of the address,
    // where a character such as & would otherwise start another parameter.
    const TMDServiciosWeb_RespuestaServicioWeb etiquetas =
        PeticionRESTGet(Cfg(Configuracion, "URLEtiquetas") + QStringLiteral("?code=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(idEnvio)) + QStringLiteral("&type=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(tipo)) +
                            QStringLiteral("&entity=EXPEDITIONS&templateType=NORMAL&outputType=LABEL&qr=FALSE"),
                        token);
    if (etiquetas.StatusCode != 200) {
        Resultado = ErrorSEUR(etiquetas);
        return;
    }
    const bool pdf = tipo == u"PDF";
    // One label for each entry of data; an empty or missing list stores and prints nothing and
    // reports no error. Both forms arrive in base64 here, whereas the SOAP trace is plain text.
    for (const QJsonValue &etiqueta : Miembro(etiquetas.JSONContent, {QStringLiteral("data")}).toArray())
        GuardarEImprimirEtiqueta(
            NumeroAlbaran,
            QByteArray::fromBase64(
                TextoMiembro(etiqueta, {pdf ? QStringLiteral("pdf") : QStringLiteral("label")}).toLatin1()),
            QStringLiteral("Etiqueta-") + idEnvio + (pdf ? QStringLiteral(".PDF") : QStringLiteral(".TXT")),
            QStringLiteral("EtiquetaSEUR"), pdf ? QStringLiteral("PDF") : QStringLiteral("TXT"),
            QStringLiteral("Etiqueta-") + idEnvio, Configuracion, impresora);
}

// The note's shipment is cancelled only after SEUR has accepted the cancellation; until then each
// early return leaves it stored.
void TMDServiciosWeb::EliminarExpedicionSEUR_REST(const QString &IdEnvio, const QString &Configuracion,
                                                  QString &Resultado, int NumeroAlbaran)
{
    TJSONOrdenado peticion;
    // The service takes a list of codes, so a single identifier is sent as a list of one:
    // {"codes":["X"]}.
    peticion[QStringLiteral("codes")].Agregar(IdEnvio);
    const QString token = AbrirLlamada(
        *this, Configuracion, QStringLiteral("SEUR"),
        QStringLiteral("EliminarExpedicion_") + QString::number(NumeroAlbaran), QString::fromUtf8(peticion.ToJSON()),
        [&](QString &R) { return TokenSEUR(*this, Configuracion, R); }, Resultado);
    if (token.isEmpty())
        return;
    const TMDServiciosWeb_RespuestaServicioWeb respuesta =
        CerrarLlamada(*this, PeticionRESTPost(Cfg(Configuracion, "URLCancelarEnvios"), token, QString(), peticion));
    // Cancellation answers 200 when accepted, unlike the shipment, where 201 is required.
    if (respuesta.StatusCode != 200) {
        Resultado = ErrorSEUR(respuesta);
        return;
    }
    // The pattern matches the "Etiqueta-" names under which GenerarExpedicionSEUR_REST stored the
    // labels.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
}

} // namespace qvn
