// TOURLINE over its SOAP service (Service1), every call with the UserId and
// Password headers: the shipment with its declared value, its labels as
// printer text or PDF, the cancellation and the account's service types.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/data/Funciones.h>
#include <platform/rtl/Textos.h>
#include <sales/SentenciasVentas.h>

#include <QXmlStreamWriter>

namespace qvn {

using namespace ventas;

namespace {

QString Param(const QString &CfgEtiqueta, const char *Clave)
{
    return ValorParametro(QString::fromLatin1(Clave), CfgEtiqueta);
}

// CodigoCliente wins when both parameters are present; ClientCode is read only when the first is
// empty.
QString CodigoCliente(const QString &CfgEtiqueta)
{
    const QString codigo = Param(CfgEtiqueta, "CodigoCliente");
    return codigo.isEmpty() ? Param(CfgEtiqueta, "ClientCode") : codigo;
}

// Calls an operation with the account's headers; Campos are the request's fields in order.
TNodoXML LlamarTOURLINE(TMDServiciosWeb &M, const QString &Configuracion, const QString &Componente,
                        const QString &Operacion, const QList<QPair<QString, QString>> &Campos)
{
    // Raises for an operation missing from the table, before anything is written or sent.
    const TServicioSOAP &servicio = ServicioSOAP(Componente, Operacion);
    const QString &ns = servicio.EspacioNombres;
    const TNodoXML respuesta = LlamarServicioSOAP(
        M, servicio, DireccionServicio(Configuracion, QStringLiteral("URL")),
        [&](QXmlStreamWriter &Xml) {
            const QList<QPair<QString, QString>> cabeceras{{QStringLiteral("UserId"), QStringLiteral("Usuario")},
                                                           {QStringLiteral("Password"), QStringLiteral("ClaveAcceso")}};
            // Pairs the header's element name with the configuration key that holds its value:
            // UserId comes from Usuario and Password from ClaveAcceso.
            for (const auto &[cabecera, clave] : cabeceras) {
                Xml.writeStartElement(cabecera);
                // Written after the element is opened, so the namespace is declared on that
                // element and the Value inside inherits it without a prefix.
                Xml.writeDefaultNamespace(ns);
                Xml.writeTextElement(QStringLiteral("Value"),
                                     TMDServiciosWeb::ValorConfiguracion(Configuracion, clave));
                Xml.writeEndElement();
            }
        },
        [&](QXmlStreamWriter &Xml) {
            // The fields sit two levels down, inside request inside the operation, and take the
            // default namespace declared on the operation. EscribirOperacion would put them
            // directly under the operation, so it is not used here.
            Xml.writeStartElement(Operacion);
            Xml.writeDefaultNamespace(ns);
            Xml.writeStartElement(QStringLiteral("request"));
            for (const auto &[nombre, valor] : Campos)
                Xml.writeTextElement(nombre, valor);
            Xml.writeEndElement();
            Xml.writeEndElement();
        });
    // The result element is recognised by its ending, as in PutExpeditionResult, so one loop
    // serves all the operations. The node is copied out, since respuesta is local.
    for (const TNodoXML &h : respuesta.Hijos)
        if (h.Nombre.endsWith(QLatin1String("Result")))
            return h;
    throw Exception(QStringLiteral("La respuesta de TOURLINE no contiene el resultado de ") + Operacion);
}

QString TextoHijo(const TNodoXML &Nodo, const char *Nombre)
{
    const TNodoXML *h = Nodo.Hijo(QString::fromLatin1(Nombre));
    return h ? h->Texto : QString();
}

// "Error: code message" when the reply says HasError; "" when it does not.
QString ErrorTOURLINE(const TNodoXML &Respuesta)
{
    // Letter case and surrounding blanks are ignored. A reply without HasError counts as no error,
    // which is why GenerarExpedicionTOURLINE still checks that a shipment code came back.
    if (TextoHijo(Respuesta, "HasError").trimmed().toLower() != u"true")
        return {};
    return QStringLiteral("Error: ") + TextoHijo(Respuesta, "ErrorCode") + u' ' + TextoHijo(Respuesta, "ErrorMessage");
}

} // namespace

void TMDServiciosWeb::ObtenerDatosEnvioTOURLINE(const QString &CfgEtiqueta, int NumeroAlbaran,
                                                TPeticionTOURLINE &Peticion, const Decimal &Importe)
{
    // When this answers true nothing below runs, and the caller goes on with whatever Peticion
    // holds by then.
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioTOURLINE")))
        return;
    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    // The delivery note's own count is the starting value, and a label parameter replaces it only
    // if it reads as a whole number above zero. With 4 packages, an empty NumeroBultos and
    // ItemsNum " 3 ", the result is 3; with NumeroBultos "x" it stays 4, and ItemsNum is not
    // consulted.
    Peticion.ItemsNum = e.Bultos;
    QString bultos = Param(CfgEtiqueta, "NumeroBultos");
    if (bultos.isEmpty())
        bultos = Param(CfgEtiqueta, "ItemsNum");
    if (const int n = bultos.trimmed().toInt(); n > 0)
        Peticion.ItemsNum = n;
    QString peso = Param(CfgEtiqueta, "Peso");
    // The service gets a decimal point in both cases: QString::number does not depend on the
    // locale, and a parameter typed as "2,5" becomes "2.5".
    peso = peso.isEmpty() ? QString::number(e.Peso, 'g', 15) : peso.replace(u',', u'.');
    // The fields are in alphabetical order and LlamarTOURLINE writes them as listed, so a new one
    // belongs at its place in that order. Assigning here also discards earlier contents of Campos.
    Peticion.Campos = {{QStringLiteral("AgencyClientCode"), Param(CfgEtiqueta, "AgencyClientCode")},
                       {QStringLiteral("AgencyOriginCode"), Param(CfgEtiqueta, "AgencyOriginCode")},
                       {QStringLiteral("ClientCode"), CodigoCliente(CfgEtiqueta)},
                       {QStringLiteral("ClientReference"), QString::number(NumeroAlbaran)},
                       {QStringLiteral("ContactName"), e.Destinatario_PersonaContacto}};
    // Optional: left out of the request when the parameter is empty, instead of being sent blank.
    // It is added at this point to keep its place between ContactName and IgnoreError.
    if (const QString flete = Param(CfgEtiqueta, "TipoEnvio"); !flete.isEmpty())
        Peticion.Campos.append({QStringLiteral("FreightTypeCode"), flete});
    // ItemsNum repeats the count settled above, so the request and the caller's zero check agree.
    // ReturnRequired is true only for the exact value "SI".
    Peticion.Campos +=
        {{QStringLiteral("IgnoreError"), QStringLiteral("false")},
         {QStringLiteral("ItemsNum"), QString::number(Peticion.ItemsNum)},
         {QStringLiteral("RecipientAddress"), e.Destinatario_Direccion},
         {QStringLiteral("RecipientCountry"), e.Destinatario_CodigoPais},
         {QStringLiteral("RecipientName"), e.Destinatario_Nombre},
         {QStringLiteral("RecipientPhone"), e.Destinatario_Telefono},
         {QStringLiteral("RecipientPostalCode"), e.Destinatario_CodigoPostal},
         {QStringLiteral("RecipientTown"), e.Destinatario_Poblacion},
         {QStringLiteral("ReturnRequired"),
          Param(CfgEtiqueta, "Retorno") == u"SI" ? QStringLiteral("true") : QStringLiteral("false")},
         {QStringLiteral("SenderAddress"), e.Emisor_Direccion},
         {QStringLiteral("SenderCountry"), QStringLiteral("ES")},
         {QStringLiteral("SenderName"), e.Emisor_Nombre},
         {QStringLiteral("SenderTown"), e.Emisor_Poblacion},
         {QStringLiteral("ShippingDate"), e.FechaTransporte.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
         {QStringLiteral("ShippingType"), Param(CfgEtiqueta, "TipoServicio")},
         {QStringLiteral("ShippingValue"), Importe.Normalized().ToString()},
         {QStringLiteral("Weight"), peso}};
}

// Makes two calls, one that registers the shipment and one that fetches its labels. Errors
// reported by the service end up in Resultado, while transport failures and SOAP faults leave as
// exceptions. On success this method does not write to Resultado, so the caller's value stays.
void TMDServiciosWeb::GenerarExpedicionTOURLINE(const QString &CfgEtiqueta, const QString &Configuracion,
                                                QString &Resultado, const Decimal &Importe, int NumeroAlbaran)
{
    // The returned address is not used: the call is there to raise on a missing URL before any
    // data is gathered.
    DireccionServicio(Configuracion, QStringLiteral("URL"));
    TPeticionTOURLINE peticion;
    ObtenerDatosEnvioTOURLINE(CfgEtiqueta, NumeroAlbaran, peticion, Importe);
    // Reached when neither the delivery note nor the label parameters give a count; nothing has
    // been sent at this point.
    if (peticion.ItemsNum == 0) {
        Resultado = QStringLiteral("Error: No se ha especificado la cantidad de Bultos.");
        return;
    }
    const QString numero = QString::number(NumeroAlbaran);
    // The log is open around the call alone, because LlamarServicioSOAP writes the request and the
    // reply to it. Shipment and labels get separate names, each ending in the delivery note's
    // number.
    ActivarLog(Configuracion, QStringLiteral("TOURLINE"), QStringLiteral("GenerarExpedicion_") + numero);
    const TNodoXML envio = LlamarTOURLINE(*this, Configuracion, QStringLiteral("HTTPRIO_TOURLINE"),
                                          QStringLiteral("PutExpedition"), peticion.Campos);
    DesactivarLog();
    if (const QString error = ErrorTOURLINE(envio); !error.isEmpty()) {
        Resultado = error;
        return;
    }
    // This code identifies the shipment from here on: it is stored, used to request the labels and
    // made part of their file names. Without it the shipment could not be labelled, so an empty
    // one is an error.
    const QString codigo = TextoHijo(envio, "ShipmentCode");
    if (codigo.isEmpty()) {
        Resultado = QStringLiteral("Error: La respuesta de TOURLINE no contiene el código del envío.");
        return;
    }
    QString impresora;
    // Resolved once here and used for all the labels in the loop below.
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    // Accepted: the shipment is stored before its labels, so that a label
    // that fails leaves it to be cancelled.
    GuardarExpedicionAlbaran(NumeroAlbaran, codigo, QString());
    const QString tipo = Param(CfgEtiqueta, "TipoEtiqueta");
    // Only the exact value "PDF" selects the image operation. Any other value, empty included,
    // goes to the text operation as its ShipmentLabelType.
    const bool pdf = tipo == u"PDF";
    ActivarLog(Configuracion, QStringLiteral("TOURLINE"), QStringLiteral("GenerarEtiqueta_") + numero);
    const TNodoXML etiquetas =
        LlamarTOURLINE(*this, Configuracion, QStringLiteral("HTTPRIO_TOURLINEEtiquetas"),
                       pdf ? QStringLiteral("GetEtiquetaImg") : QStringLiteral("GetEtiquetaTxt"),
                       {{QStringLiteral("AgencyClientCode"), Param(CfgEtiqueta, "AgencyClientCode")},
                        {QStringLiteral("ClientCode"), CodigoCliente(CfgEtiqueta)},
                        {QStringLiteral("ShipmentCode"), codigo},
                        {pdf ? QStringLiteral("ImageFormat") : QStringLiteral("ShipmentLabelType"),
                         pdf ? QStringLiteral("PDF") : tipo}});
    DesactivarLog();
    // An error here returns with the shipment already stored, so its code is there for a later
    // cancellation.
    if (const QString error = ErrorTOURLINE(etiquetas); !error.isEmpty()) {
        Resultado = error;
        return;
    }
    // Text labels are numbered from 0, PDF documents from 1.
    int i = pdf ? 1 : 0;
    if (const TNodoXML *lista = etiquetas.Hijo(QStringLiteral("Label")))
        for (const TNodoXML &etiqueta : lista->Hijos) {
            // For code ABC the first PDF label is saved as 1Etiqueta-ABC.PDF and the first text
            // label as 0Etiqueta-ABC.TXT. The cancellation passes "Etiqueta-" and the code to
            // AnularExpedicionAlbaran, so the two spellings must stay alike.
            const QString nombre = QString::number(i) + QStringLiteral("Etiqueta-") + codigo;
            // PDF labels arrive in base64 and are decoded, which raises on bad data; text labels
            // are printer commands and go through as UTF-8 bytes.
            GuardarEImprimirEtiqueta(NumeroAlbaran, pdf ? DecodificarBase64(etiqueta.Texto) : etiqueta.Texto.toUtf8(),
                                     nombre + (pdf ? QStringLiteral(".PDF") : QStringLiteral(".TXT")),
                                     QStringLiteral("EtiquetaTOURLINE") + QString::number(i),
                                     pdf ? QStringLiteral("PDF") : QStringLiteral("TXT"), nombre, Configuracion,
                                     impresora);
            ++i;
        }
}

void TMDServiciosWeb::EliminarExpedicionTOURLINE(const QString &IdEnvio, const QString &Configuracion,
                                                 QString &Resultado, int NumeroAlbaran)
{
    // Cleared first, so an old message is not taken for the outcome if the call raises.
    Resultado.clear();
    // The caller passes no label configuration, so the one kept with the delivery note is read; it
    // supplies the agency and client codes that identify the account.
    const QString etiqueta =
        bd::Fila(QStringLiteral("SELECT A.CfgEtiquetaServicioWeb FROM ALBARAN A WHERE NumeroAlbaran = ?"),
                 {NumeroAlbaran})
            .value(QStringLiteral("CfgEtiquetaServicioWeb"))
            .toString();
    ActivarLog(Configuracion, QStringLiteral("TOURLINE"),
               QStringLiteral("EliminarExpedicion_") + QString::number(NumeroAlbaran));
    const TNodoXML anulacion =
        LlamarTOURLINE(*this, Configuracion, QStringLiteral("HTTPRIO_TOURLINE"), QStringLiteral("AnulExpedition"),
                       {{QStringLiteral("AgencyClientCode"), Param(etiqueta, "AgencyClientCode")},
                        {QStringLiteral("ClientCode"), CodigoCliente(etiqueta)},
                        {QStringLiteral("ShipmentCode"), IdEnvio},
                        {QStringLiteral("ShipmentType"), Param(etiqueta, "ShippingType")}});
    DesactivarLog();
    if (const QString error = ErrorTOURLINE(anulacion); !error.isEmpty()) {
        Resultado = error;
        return;
    }
    // The delivery note is touched only after the service has accepted the cancellation, so a
    // refusal leaves the stored shipment as it was.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
}

// Adds to Resultado, errors included, and does not clear it: a caller that wants the list alone
// must pass it empty.
void TMDServiciosWeb::ConsultarTiposServicioTOURLINE(const QString &CfgEtiqueta, const QString &Configuracion,
                                                     QString &Resultado)
{
    ActivarLog(Configuracion, QStringLiteral("TOURLINE"), QStringLiteral("ConsultaTipoServicio"));
    const TNodoXML servicios =
        LlamarTOURLINE(*this, Configuracion, QStringLiteral("HTTPRIO_TOURLINE"), QStringLiteral("GetServices"),
                       {{QStringLiteral("AgencyClientCode"), Param(CfgEtiqueta, "AgencyClientCode")},
                        {QStringLiteral("ClientCode"), CodigoCliente(CfgEtiqueta)}});
    DesactivarLog();
    if (const QString error = ErrorTOURLINE(servicios); !error.isEmpty()) {
        Resultado += error;
        return;
    }
    // One line per service type, its code and description joined by a hyphen, and only for entries
    // whose ShipmentType is exactly "E". A reply without Services gives an empty list and no
    // error.
    QString lista;
    if (const TNodoXML *todos = servicios.Hijo(QStringLiteral("Services")))
        for (const TNodoXML &s : todos->Hijos)
            if (TextoHijo(s, "ShipmentType") == u"E")
                lista += TextoHijo(s, "ShippingTypeCode") + u'-' + TextoHijo(s, "ShippingTypeDescription") + CRLF;
    // Removes the line break after the last entry, two characters long; an empty list has none and
    // is left alone.
    if (lista.endsWith(CRLF))
        lista.chop(2);
    Resultado += lista;
}

} // namespace qvn
