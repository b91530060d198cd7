// UPS over its JSON services: an OAuth token (client credentials in a Basic
// header) before each exchange, the shipment, its label recovered, stored
// and printed, and the cancellation. A refused token, a refused call and a
// reply without the member read are failures reported as "Error: ...".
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

// Reads the connection side of the settings: service addresses and credentials. The label and
// parcel settings come through Param from a different text, so the two are not interchangeable.
QString Cfg(const QString &Cfg, const char *Clave)
{
    return TMDServiciosWeb::ValorConfiguracion(Cfg, QString::fromLatin1(Clave));
}

QString Param(const QString &CfgEtiqueta, const char *Clave)
{
    return ValorParametro(QString::fromLatin1(Clave), CfgEtiqueta);
}

// Up to three lines of 35, 35 and 28 characters; empty lines left out.
TJSONOrdenado LineasDireccion(const QString &Direccion)
{
    TJSONOrdenado lineas = TJSONOrdenado::Lista();
    for (const QString &l : {Direccion.mid(0, 35), Direccion.mid(35, 35), Direccion.mid(70, 28)})
        if (!l.isEmpty())
            lineas.Agregar(l);
    return lineas;
}

// The first number of a telephone text, without blanks and points.
QString TelefonoLimpio(const QString &Telefono)
{
    QString t = Telefono.section(u'/', 0, 0);
    t = t.section(u'-', 0, 0);
    t.remove(u' ').remove(u'.');
    return t;
}

// The error of a refused call: UPS's last error when the reply has
// "response", else the status and what came back.
QString ErrorUPS(const TMDServiciosWeb_RespuestaServicioWeb &R)
{
    // A status of -1 stands for a call without an HTTP answer, so there is no body to read and the
    // text comes from MsgError.
    if (R.StatusCode == -1)
        return QStringLiteral("Error: ") + R.MsgError;
    const QJsonObject json = R.JSONContent.toObject();
    if (json.contains(QStringLiteral("response"))) {
        // If "errors" is absent or empty, last() gives an undefined value and the code and message
        // come out as empty text; the status is still reported.
        const QJsonObject ultimo =
            json[QStringLiteral("response")].toObject()[QStringLiteral("errors")].toArray().last().toObject();
        return QStringLiteral("Error: ") + QString::number(R.StatusCode) + QStringLiteral(" - code: ") +
               ultimo[QStringLiteral("code")].toString() + QStringLiteral(" message: ") +
               ultimo[QStringLiteral("message")].toString();
    }
    return QStringLiteral("Error: ") + QString::number(R.StatusCode) + QStringLiteral(" - ") + R.StringContent;
}

// The access token; "" with Resultado set when it was refused.
QString TokenUPS(TMDServiciosWeb &M, const QString &Configuracion, QString &Resultado)
{
    return TokenOAuth(M, Cfg(Configuracion, "URLAutenticacion"),
                      Formulario({{QStringLiteral("grant_type"), Cfg(Configuracion, "grant_type")}}),
                      (Cfg(Configuracion, "ClientId") + u':' + Cfg(Configuracion, "ClientSecret")).toUtf8().toBase64(),
                      Resultado);
}

} // namespace

// The text that accompanies a service code in the shipment request. The map is built on the first
// call and kept; a code it does not hold gives an empty description, not an error, so the request
// still goes out with the code alone.
QString TMDServiciosWeb::DescripcionServicioUPS(const QString &Codigo)
{
    static const QMap<QString, QString> servicios{
        {QStringLiteral("01"), QStringLiteral("Next Day Air")},
        {QStringLiteral("02"), QStringLiteral("2nd Day Air")},
        {QStringLiteral("03"), QStringLiteral("Ground")},
        {QStringLiteral("07"), QStringLiteral("Express")},
        {QStringLiteral("08"), QStringLiteral("Expedited")},
        {QStringLiteral("11"), QStringLiteral("UPS Standard")},
        {QStringLiteral("12"), QStringLiteral("3 Day Select")},
        {QStringLiteral("13"), QStringLiteral("Next Day Air Saver")},
        {QStringLiteral("14"), QStringLiteral("UPS Next Day Air Early")},
        {QStringLiteral("17"), QStringLiteral("UPS Worldwide Economy DDU")},
        {QStringLiteral("54"), QStringLiteral("Express Plus")},
        {QStringLiteral("59"), QStringLiteral("2nd Day Air A.M.")},
        {QStringLiteral("65"), QStringLiteral("UPS Saver")},
        {QStringLiteral("70"), QStringLiteral("UPS Access Point Economy")},
        {QStringLiteral("71"), QStringLiteral("UPS Worldwide Express Freight Midday")},
        {QStringLiteral("72"), QStringLiteral("UPS Worldwide Economy DDP")},
        {QStringLiteral("74"), QStringLiteral("UPS Express 12:00")},
        {QStringLiteral("75"), QStringLiteral("UPS Heavy Goods")},
        {QStringLiteral("82"), QStringLiteral("UPS Today Standard")},
        {QStringLiteral("83"), QStringLiteral("UPS Today Dedicated Courier")},
        {QStringLiteral("84"), QStringLiteral("UPS Today Intercity")},
        {QStringLiteral("85"), QStringLiteral("UPS Today Express")},
        {QStringLiteral("86"), QStringLiteral("UPS Today Express Saver")},
        {QStringLiteral("96"), QStringLiteral("UPS Worldwide Express Freight")},
    };
    return servicios.value(Codigo);
}

// Works like DescripcionServicioUPS but over the packaging codes. The two sets overlap with
// different meanings: "02" is a customer's own package here and an air service there, so each code
// must go to its own table.
QString TMDServiciosWeb::DescripcionEmbalajeUPS(const QString &Codigo)
{
    static const QMap<QString, QString> embalajes{
        {QStringLiteral("01"), QStringLiteral("UPS Letter")},
        {QStringLiteral("02"), QStringLiteral("Customer Supplied Package")},
        {QStringLiteral("03"), QStringLiteral("Tube")},
        {QStringLiteral("04"), QStringLiteral("PAK")},
        {QStringLiteral("21"), QStringLiteral("UPS Express Box")},
        {QStringLiteral("24"), QStringLiteral("UPS 25KG Box")},
        {QStringLiteral("25"), QStringLiteral("UPS 10KG Box")},
        {QStringLiteral("30"), QStringLiteral("Pallet")},
        {QStringLiteral("56"), QStringLiteral("Flats")},
        {QStringLiteral("57"), QStringLiteral("Parcels")},
        {QStringLiteral("58"), QStringLiteral("BPM")},
        {QStringLiteral("59"), QStringLiteral("First Clas")},
        {QStringLiteral("60"), QStringLiteral("Priority")},
        {QStringLiteral("61"), QStringLiteral("Machineables ")},
        {QStringLiteral("62"), QStringLiteral("Irregulars ")},
        {QStringLiteral("63"), QStringLiteral("Parcel Post")},
        {QStringLiteral("64"), QStringLiteral("BPM Parcel")},
        {QStringLiteral("65"), QStringLiteral("Media Mail")},
        {QStringLiteral("66"), QStringLiteral("BPM Flat")},
        {QStringLiteral("67"), QStringLiteral("Standard Flat")},
    };
    return embalajes.value(Codigo);
}

// Builds the whole body of the shipment call from two sources: the note's shipping data and the
// label parameters. It sends nothing and checks no parameter, so an empty one reaches the request
// as empty text.
void TMDServiciosWeb::ObtenerDatosEnvio_UPS_REST(const QString &CfgEtiqueta, int NumeroAlbaran, TJSONOrdenado &Peticion)
{
    // When this returns true nothing below runs, and GenerarExpedicionUPS sends Peticion as it
    // stands at that point.
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvio_UPS_REST")))
        return;
    TMDServiciosWeb_DatosExpedicion e;
    ObtenerDatosExpedicionAlbaran(NumeroAlbaran, e, QString());
    const auto p = [&](const char *Clave) { return Param(CfgEtiqueta, Clave); };

    // The references taken from here on point inside Peticion. Each one is filled completely
    // before its parent gains another member, so nothing depends on a reference surviving an
    // insertion; keep that order when adding fields.
    TJSONOrdenado &s = Peticion[QStringLiteral("ShipmentRequest")];
    s[QStringLiteral("Request")][QStringLiteral("RequestOption")] = QStringLiteral("nonvalidate");
    s[QStringLiteral("Request")][QStringLiteral("TransactionReference")][QStringLiteral("CustomerContext")] =
        QString::number(NumeroAlbaran);
    TJSONOrdenado &envio = s[QStringLiteral("Shipment")];
    envio[QStringLiteral("Description")] = e.DescripcionMercancia.left(50);

    TJSONOrdenado &remitente = envio[QStringLiteral("Shipper")];
    // A configured name replaces the issuer's and is also sent as the displayable company name,
    // which is otherwise left out. The tax number and the address remain the issuer's in both
    // cases.
    const QString nombreShipper = p("NombreShipper");
    remitente[QStringLiteral("Name")] = nombreShipper.isEmpty() ? e.Emisor_Nombre : nombreShipper;
    if (!nombreShipper.isEmpty())
        remitente[QStringLiteral("CompanyDisplayableName")] = nombreShipper;
    if (!p("ContactoShipper").isEmpty())
        remitente[QStringLiteral("AttentionName")] = p("ContactoShipper");
    remitente[QStringLiteral("TaxIdentificationNumber")] = e.Emisor_CIF;
    // The configured telephone wins over the issuer's. Either is sent as written, whereas the
    // recipient's passes through TelefonoLimpio.
    const QString telefonoShipper = p("TelefonoShipper");
    remitente[QStringLiteral("Phone")][QStringLiteral("Number")] =
        telefonoShipper.isEmpty() ? e.Emisor_Telefono : telefonoShipper;
    remitente[QStringLiteral("Phone")][QStringLiteral("Extension")] = QString();
    // The same account is used again below as the payer of the charge, so the shipper is the one
    // billed.
    remitente[QStringLiteral("ShipperNumber")] = p("CuentaClienteUPS");
    TJSONOrdenado &direccionRemitente = remitente[QStringLiteral("Address")];
    direccionRemitente[QStringLiteral("AddressLine")] = LineasDireccion(e.Emisor_Direccion);
    direccionRemitente[QStringLiteral("City")] = e.Emisor_Poblacion;
    direccionRemitente[QStringLiteral("PostalCode")] = e.Emisor_CodigoPostal;
    // The sender's country is fixed, so this request describes shipments leaving from Spain only.
    direccionRemitente[QStringLiteral("CountryCode")] = QStringLiteral("ES");

    TJSONOrdenado &destino = envio[QStringLiteral("ShipTo")];
    destino[QStringLiteral("Name")] = e.Destinatario_Nombre.left(35);
    // The contact person when the note has one, else the recipient's name, cut to 35 characters
    // after the choice is made so that both sources respect the limit.
    destino[QStringLiteral("AttentionName")] =
        (e.Destinatario_PersonaContacto.isEmpty() ? e.Destinatario_Nombre : e.Destinatario_PersonaContacto).left(35);
    destino[QStringLiteral("Phone")][QStringLiteral("Number")] = TelefonoLimpio(e.Destinatario_Telefono);
    destino[QStringLiteral("Phone")][QStringLiteral("Extension")] = QString();
    TJSONOrdenado &direccionDestino = destino[QStringLiteral("Address")];
    direccionDestino[QStringLiteral("AddressLine")] = LineasDireccion(e.Destinatario_Direccion);
    direccionDestino[QStringLiteral("City")] = e.Destinatario_Poblacion.left(30);
    direccionDestino[QStringLiteral("PostalCode")] = e.Destinatario_CodigoPostal;
    // A note without a country code is taken as domestic and sent as "ES".
    direccionDestino[QStringLiteral("CountryCode")] =
        e.Destinatario_CodigoPais.isEmpty() ? QStringLiteral("ES") : e.Destinatario_CodigoPais;

    TJSONOrdenado cargo;
    cargo[QStringLiteral("Type")] = QStringLiteral("01");
    cargo[QStringLiteral("BillShipper")][QStringLiteral("AccountNumber")] = p("CuentaClienteUPS");
    // The charge is appended as an element, not assigned, so ShipmentCharge carries it as an item
    // of a list.
    envio[QStringLiteral("PaymentInformation")][QStringLiteral("ShipmentCharge")].Agregar(cargo);
    // Code and description come from the same parameter and so cannot disagree. A code unknown to
    // the table still goes out, with an empty description.
    envio[QStringLiteral("Service")][QStringLiteral("Code")] = p("TipoServicio");
    envio[QStringLiteral("Service")][QStringLiteral("Description")] = DescripcionServicioUPS(p("TipoServicio"));

    // One parcel is described from the parameters and then repeated for the whole shipment. The
    // weight and measures are therefore those of a single parcel, not totals.
    TJSONOrdenado bulto;
    bulto[QStringLiteral("Description")] = QString();
    bulto[QStringLiteral("Packaging")][QStringLiteral("Code")] = p("CodigoPaquete");
    bulto[QStringLiteral("Packaging")][QStringLiteral("Description")] = DescripcionEmbalajeUPS(p("CodigoPaquete"));
    TJSONOrdenado &medidas = bulto[QStringLiteral("Dimensions")];
    medidas[QStringLiteral("UnitOfMeasurement")][QStringLiteral("Code")] = p("UnidadMedidaPaquete");
    medidas[QStringLiteral("UnitOfMeasurement")][QStringLiteral("Description")] = QString();
    // Measures and weight are passed on as the parameter's text, in the units named beside them;
    // no conversion or range check takes place here.
    medidas[QStringLiteral("Length")] = p("LargoPaquete");
    medidas[QStringLiteral("Width")] = p("AnchoPaquete");
    medidas[QStringLiteral("Height")] = p("AltoPaquete");
    TJSONOrdenado &peso = bulto[QStringLiteral("PackageWeight")];
    peso[QStringLiteral("UnitOfMeasurement")][QStringLiteral("Code")] = p("UnidadPesoPaquete");
    peso[QStringLiteral("UnitOfMeasurement")][QStringLiteral("Description")] = QString();
    peso[QStringLiteral("Weight")] = p("PesoPaquete");
    TJSONOrdenado &bultos = envio[QStringLiteral("Package")];
    // Made a list before the loop, so a shipment of one parcel is still sent as an array.
    bultos = TJSONOrdenado::Lista();
    // At least one parcel is sent: a note with 3 gives three equal entries, and a note with 0 or a
    // negative count gives one.
    for (int i = 0; i < std::max(1, e.Bultos); ++i)
        bultos.Agregar(bulto);

    // Taken only now that the work on the Shipment branch is finished. The stock size is given
    // here for every format, unlike in the label recovery request, which omits it for GIF.
    TJSONOrdenado &etiqueta = s[QStringLiteral("LabelSpecification")];
    etiqueta[QStringLiteral("LabelImageFormat")][QStringLiteral("Code")] = p("TipoEtiqueta");
    etiqueta[QStringLiteral("LabelStockSize")][QStringLiteral("Height")] = p("AltoEtiquetaPulgadas");
    etiqueta[QStringLiteral("LabelStockSize")][QStringLiteral("Width")] = p("AnchoEtiquetaPulgadas");
}

// Builds the request that recovers the label of a shipment already made. The tracking number is
// not a parameter but is read from the note's row, so the number must have been stored before this
// runs; GenerarExpedicionUPS calls GuardarExpedicionAlbaran first for that reason.
void TMDServiciosWeb::ObtenerDatosEtiqueta_UPS_REST(const QString &CfgEtiqueta, int NumeroAlbaran,
                                                    TJSONOrdenado &Peticion)
{
    // As in the shipment request, a true answer leaves Peticion untouched by the code below.
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEtiqueta_UPS_REST")))
        return;
    // The note number is bound as a query parameter, and the row is read afresh on each call, so
    // the request follows what the database holds now.
    const QString seguimiento =
        bd::Fila(QStringLiteral("SELECT IdEnvio FROM ALBARAN WHERE NumeroAlbaran = ?"), {NumeroAlbaran})
            .value(QStringLiteral("IdEnvio"))
            .toString();
    const QString tipo = Param(CfgEtiqueta, "TipoEtiqueta");
    TJSONOrdenado &r = Peticion[QStringLiteral("LabelRecoveryRequest")];
    r[QStringLiteral("Request")][QStringLiteral("RequestOption")] = QStringLiteral("nonvalidate");
    r[QStringLiteral("Request")][QStringLiteral("TransactionReference")][QStringLiteral("CustomerContext")] =
        QString::number(NumeroAlbaran);
    TJSONOrdenado &etiqueta = r[QStringLiteral("LabelSpecification")];
    etiqueta[QStringLiteral("LabelImageFormat")][QStringLiteral("Code")] = tipo;
    // Height and width are sent only for the formats other than GIF. The comparison is exact, so
    // "gif" in lower case would count as another format.
    if (tipo != u"GIF") {
        etiqueta[QStringLiteral("LabelStockSize")][QStringLiteral("Height")] =
            Param(CfgEtiqueta, "AltoEtiquetaPulgadas");
        etiqueta[QStringLiteral("LabelStockSize")][QStringLiteral("Width")] =
            Param(CfgEtiqueta, "AnchoEtiquetaPulgadas");
    }
    // Asks for the label's texts in Spanish, whatever the destination country is.
    r[QStringLiteral("Translate")][QStringLiteral("LanguageCode")] = QStringLiteral("spa");
    r[QStringLiteral("Translate")][QStringLiteral("DialectCode")] = QStringLiteral("ES");
    r[QStringLiteral("Translate")][QStringLiteral("Code")] = QStringLiteral("01");
    r[QStringLiteral("TrackingNumber")] = seguimiento;
}

// Runs two exchanges with one token: the shipment, then its label. Resultado is written only on
// failure, so a caller must pass it in empty to tell success. Refused calls end with a text in
// Resultado, while replies lacking a needed member raise an Exception, and a caller has to handle
// both.
void TMDServiciosWeb::GenerarExpedicionUPS(const QString &CfgEtiqueta, const QString &Configuracion, QString &Resultado,
                                           int NumeroAlbaran)
{
    TJSONOrdenado peticion;
    // Built before the log is opened and the token asked, so that missing note data stops the
    // operation before any contact with the carrier and the complete body is available for the
    // log.
    ObtenerDatosEnvio_UPS_REST(CfgEtiqueta, NumeroAlbaran, peticion);
    // The lambda captures by reference, which holds because AbrirLlamada runs it before returning.
    // It also runs with the log context already open, so the token exchange belongs to this
    // operation.
    const QString token = AbrirLlamada(
        *this, Configuracion, QStringLiteral("UPS"),
        QStringLiteral("GenerarExpedicion_") + QString::number(NumeroAlbaran), QString::fromUtf8(peticion.ToJSON()),
        [&](QString &R) { return TokenUPS(*this, Configuracion, R); }, Resultado);
    if (token.isEmpty())
        return;
    // The request is sent while the argument is evaluated, then its reply is logged and the
    // context cleared, all before the status is looked at. A refused shipment is thus logged just
    // like an accepted one.
    const TMDServiciosWeb_RespuestaServicioWeb envio =
        CerrarLlamada(*this, PeticionRESTPost(Cfg(Configuracion, "URLEnvios"), token, QString(), peticion));
    if (envio.StatusCode != 200) {
        Resultado = ErrorUPS(envio);
        return;
    }
    const QString idEnvio =
        TextoMiembro(envio.JSONContent, {QStringLiteral("ShipmentResponse"), QStringLiteral("ShipmentResults"),
                                         QStringLiteral("ShipmentIdentificationNumber")});
    // TextoMiembro raises for a missing or null member but lets an empty text through. Without
    // this test a blank would be stored as the shipment number and used later in the label's name
    // and in the cancellation address.
    if (idEnvio.isEmpty())
        throw Exception(QStringLiteral("La respuesta del transportista no contiene el número del envío"));
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    // Has to come before ObtenerDatosEtiqueta_UPS_REST, which reads the number back from the note,
    // and before anything that may fail, so that EliminarExpedicionUPS has a number to cancel.
    GuardarExpedicionAlbaran(NumeroAlbaran, idEnvio, QString());

    // Accepted: from here a failure is reported and the shipment stays for cancelling.
    TJSONOrdenado pedido;
    ObtenerDatosEtiqueta_UPS_REST(CfgEtiqueta, NumeroAlbaran, pedido);
    // Uses the token of the shipment call again instead of asking for a second one.
    const TMDServiciosWeb_RespuestaServicioWeb etiqueta =
        PeticionRESTPost(Cfg(Configuracion, "URLEtiquetas"), token, QString(), pedido);
    // Only the label has failed here: the error is reported, yet the shipment exists at the
    // carrier and its number stays on the note.
    if (etiqueta.StatusCode != 200) {
        Resultado = ErrorUPS(etiqueta);
        return;
    }
    // The image arrives as base64 text inside the JSON. That alphabet is plain ASCII, so the
    // Latin-1 conversion loses nothing before decoding.
    const QByteArray imagen = QByteArray::fromBase64(
        TextoMiembro(etiqueta.JSONContent, {QStringLiteral("LabelRecoveryResponse"), QStringLiteral("LabelResults"),
                                            QStringLiteral("LabelImage"), QStringLiteral("GraphicImage")})
            .toLatin1());
    // Two outcomes only: "GIF" is kept as an image, and any other label type is stored and printed
    // as text.
    const bool gif = Param(CfgEtiqueta, "TipoEtiqueta") == u"GIF";
    // For a shipment X1 this gives the file "Etiqueta-X1.GIF" or "Etiqueta-X1.TXT" and the name
    // "Etiqueta-X1". EliminarExpedicionUPS rebuilds that last name to annul the shipment, so the
    // prefix must change in both places or in neither.
    GuardarEImprimirEtiqueta(NumeroAlbaran, imagen,
                             QStringLiteral("Etiqueta-") + idEnvio +
                                 (gif ? QStringLiteral(".GIF") : QStringLiteral(".TXT")),
                             QStringLiteral("EtiquetaUPS"), gif ? QStringLiteral("GIF") : QStringLiteral("TXT"),
                             QStringLiteral("Etiqueta-") + idEnvio, Configuracion, impresora);
}

// Cancels at the carrier first and on the note only afterwards. If the token or the call is
// refused, the note is left as it was and the cancellation can be tried again.
void TMDServiciosWeb::EliminarExpedicionUPS(const QString &IdEnvio, const QString &Configuracion, QString &Resultado,
                                            int NumeroAlbaran)
{
    // The number becomes one segment of the path. Encoding keeps a slash or a question mark in it
    // from altering the address: A/B is sent as A%2FB. The same text serves as the logged request,
    // because this DELETE call is given no body.
    const QString direccion =
        Cfg(Configuracion, "URLCancelarEnvios") + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(IdEnvio));
    const QString token = AbrirLlamada(
        *this, Configuracion, QStringLiteral("UPS"),
        QStringLiteral("EliminarExpedicion_") + QString::number(NumeroAlbaran), direccion,
        [&](QString &R) { return TokenUPS(*this, Configuracion, R); }, Resultado);
    if (token.isEmpty())
        return;
    const TMDServiciosWeb_RespuestaServicioWeb respuesta = CerrarLlamada(*this, PeticionRESTDelete(direccion, token));
    if (respuesta.StatusCode != 200) {
        Resultado = ErrorUPS(respuesta);
        return;
    }
    // Reached only after status 200. Resultado takes whatever the local annulment returns, so a
    // problem in the database is reported even though the carrier has already cancelled.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
}

} // namespace qvn
