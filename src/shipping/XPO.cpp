// XPO: the shipment registered with its SOAP service, whose reply names the
// address of the PDF label, downloaded over verified HTTPS, stored and
// printed; a cancellation is local, with a reminder to call the carrier.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/data/Funciones.h>
#include <platform/net/ClienteHTTP.h>

#include <QXmlStreamWriter>

namespace qvn {

namespace {

// "0000.00": four integer digits at least and two decimals; a comma is read as the decimal point.
QString Peso4y2(const QString &Texto)
{
    const Decimal peso = Decimal::Parse(QString(Texto).trimmed().replace(u',', u'.')).value_or(Decimal());
    QString t = peso.Abs().Rescaled(2).ToString();
    t = t.rightJustified(7, u'0');
    // The sign is added after the padding, which works on the absolute value, so that the zeros do
    // not land in front of it: -3.5 gives "-0003.50".
    return peso.Sign() < 0 ? u'-' + t : t;
}

// Raises only when the node is missing; a node that is present but empty gives an empty text.
QString TextoDe(const TNodoXML &Nodo, const QString &Nombre)
{
    const TNodoXML *n = Nodo.Buscar(Nombre);
    if (!n)
        throw Exception(QStringLiteral("La respuesta de XPO no contiene ") + Nombre);
    return n->Texto;
}

} // namespace

// Fills the two lists that GenerarExpedicionXPO turns into XML: Campos become direct children of
// the request and Expedicion the children of its inner element. Elements are written in list
// order, so moving a pair here moves it in the message.
void TMDServiciosWeb::ObtenerDatosEnvioXPO(const QString &CfgEtiqueta, const QString &Usuario, TPeticionXPO &Peticion,
                                           int NumeroAlbaran, const QString &ClaveAcceso)
{
    // A true answer skips everything below, and the caller then writes the lists as they are.
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioXPO")))
        return;
    const auto p = [&](const char *Clave) { return ValorParametro(QString::fromLatin1(Clave), CfgEtiqueta); };
    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    // The number of parcels and the weight come from the label parameters when given, else from
    // the note. Both weights pass through Peso4y2, so a note of 7.5 is sent as "0007.50".
    Peticion.Campos = {
        {QStringLiteral("UserName"), Usuario},
        {QStringLiteral("Password"), ClaveAcceso},
        {QStringLiteral("EnviarEmail"), QStringLiteral("2")},
        {QStringLiteral("Email"), QString()},
        {QStringLiteral("TipoRespuesta"), QStringLiteral("3")},
        {QStringLiteral("TotalUnidadesManipulacion"),
         p("NumeroBultos").isEmpty() ? QString::number(e.Bultos) : p("NumeroBultos")},
        {QStringLiteral("PesoBruto"), Peso4y2(p("Peso").isEmpty() ? QString::number(e.Peso, 'f', 2) : p("Peso"))},
        {QStringLiteral("PesoNeto"), QStringLiteral("0000.00")},
        {QStringLiteral("VolumenNeto"), QStringLiteral("0000.00")},
        {QStringLiteral("VolumenOperacional"), QStringLiteral("0000.00")}};
    // Texts longer than the carrier's fields are cut silently, not refused: 50 characters for
    // names and addresses, 8 for postal codes, 2 for the destination country. The client code is
    // looked up under two parameter names, and the second counts only when the first is empty.
    Peticion.Expedicion = {
        {QStringLiteral("CodCliente"), p("CodigoCliente").isEmpty() ? p("CodCliente") : p("CodigoCliente")},
        {QStringLiteral("OrigenCodTienda"), p("OrigenCodTienda")},
        {QStringLiteral("OrigenNombreTienda"), e.Emisor_Nombre.left(50)},
        {QStringLiteral("OrigenDireccion"), e.Emisor_Direccion.left(50)},
        {QStringLiteral("OrigenCP"), e.Emisor_CodigoPostal.left(8)},
        {QStringLiteral("OrigenLocalidad"), e.Emisor_Poblacion.left(50)},
        {QStringLiteral("OrigenPais"), QStringLiteral("ES")},
        {QStringLiteral("OrigenEmail"), e.Emisor_Email.left(50)},
        {QStringLiteral("TipoDestino"), QStringLiteral("1")},
        {QStringLiteral("DestinoCodTienda"), p("DestinoCodTienda")},
        {QStringLiteral("DestinoNombreTienda"), e.Destinatario_Nombre.left(50)},
        {QStringLiteral("DestinoDireccion"), e.Destinatario_Direccion.left(50)},
        {QStringLiteral("DestinoCP"), e.Destinatario_CodigoPostal.left(8)},
        {QStringLiteral("DestinoLocalidad"), e.Destinatario_Poblacion.left(50)},
        {QStringLiteral("DestinoPais"), e.Destinatario_CodigoPais.left(2)},
        {QStringLiteral("DestinoEmail"), e.Destinatario_Email.left(50)},
        {QStringLiteral("Referencia"), QString::number(NumeroAlbaran)},
        {QStringLiteral("FechaExpedicion"), e.FechaTransporte.date().toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("EnviarEtiquetasEmail"), QStringLiteral("0")}};
    // These elements are sent present but empty, after the filled ones. Giving one of them a value
    // means moving it out of this list, or it would appear twice in the message.
    for (const char *vacio : {"OrigenDireccionLinea1",
                              "OrigenDireccionLinea2",
                              "OrigenProvincia",
                              "OrigenTelefono",
                              "OrigenMovil",
                              "OrigenFax",
                              "OrigenContactoNombre",
                              "OrigenContactoTelefono",
                              "OrigenContactoMovil",
                              "OrigenContactoEmail",
                              "DestinoDireccionLinea1",
                              "DestinoDireccionLinea2",
                              "DestinoProvincia",
                              "DestinoTelefono",
                              "DestinoMovil",
                              "DestinoFax",
                              "DestinoContactoNombre",
                              "DestinoContactoTelefono",
                              "DestinoContactoMovil",
                              "DestinoContactoEmail",
                              "DestinoAltCodTienda",
                              "DestinoAltNombreReceptor",
                              "DestinoAltReceptorEmail",
                              "DestinoAltReceptorTelefono",
                              "ObservacionesLinea1",
                              "ObservacionesLinea2",
                              "Peso",
                              "ValorCOD"})
        Peticion.Expedicion.append({QString::fromLatin1(vacio), QString()});
}

// Registers the shipment, stores its number, then downloads and prints the label. A refusal by the
// service is returned in Resultado; a reply without an expected node, or a label that cannot be
// fetched, raises an Exception instead, in the latter case with the shipment already stored.
void TMDServiciosWeb::GenerarExpedicionXPO(const QString &CfgEtiqueta, const QString &Configuracion, QString &Resultado,
                                           int NumeroAlbaran)
{
    TPeticionXPO peticion;
    ObtenerDatosEnvioXPO(CfgEtiqueta, ValorConfiguracion(Configuracion, QStringLiteral("Usuario")), peticion,
                         NumeroAlbaran, ValorConfiguracion(Configuracion, QStringLiteral("ClaveAcceso")));
    const TServicioSOAP &servicio = ServicioSOAP(QStringLiteral("HTTPRIO_XPO"), QStringLiteral("RegistraExpedicion"));
    ActivarLog(Configuracion, QStringLiteral("XPO"),
               QStringLiteral("GenerarExpedicion_") + QString::number(NumeroAlbaran));
    // The callback writes only the operation's element. It uses peticion and servicio by
    // reference, so both must outlive this call.
    const TNodoXML respuesta = LlamarServicioSOAP(
        *this, servicio, ValorConfiguracion(Configuracion, QStringLiteral("URL")), {}, [&](QXmlStreamWriter &Xml) {
            const QString &ns = servicio.EspacioNombres;
            // Makes the service's namespace the default one, so the elements below are written
            // without a prefix.
            Xml.writeDefaultNamespace(ns);
            Xml.writeStartElement(ns, QStringLiteral("RegistraExpedicion"));
            Xml.writeStartElement(ns, QStringLiteral("request"));
            for (const auto &[nombre, valor] : peticion.Campos)
                Xml.writeTextElement(ns, nombre, valor);
            Xml.writeStartElement(ns, QStringLiteral("expedicion"));
            for (const auto &[nombre, valor] : peticion.Expedicion)
                Xml.writeTextElement(ns, nombre, valor);
            // The three closings end expedicion, request and RegistraExpedicion, in that order.
            Xml.writeEndElement();
            Xml.writeEndElement();
            Xml.writeEndElement();
        });
    // Cleared before the reply is read, because each TextoDe below may raise and would leave the
    // context open.
    DesactivarLog();
    // Acceptance is told by this code inside the reply, compared as exact text.
    const QString codigo = TextoDe(respuesta, QStringLiteral("Codigo"));
    if (codigo != u"201") {
        Resultado = QStringLiteral("Error: ") + codigo + QStringLiteral(" - ") +
                    TextoDe(respuesta, QStringLiteral("Descripcion"));
        return;
    }
    const QString idEnvio = TextoDe(respuesta, QStringLiteral("ConsignmentID"));
    QString impresora;
    // Looked up before the number is stored, so a failure here happens ahead of the write to the
    // note.
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    // Accepted: stored before the label, so that a failed download leaves it to be cancelled.
    GuardarExpedicionAlbaran(NumeroAlbaran, idEnvio, QString());
    // The pause stands between the registration and the single attempt at the label; a download
    // that fails afterwards is not repeated.
    Esperar(1000);
    // The node may carry markup after the address, so only what precedes the first "<" is kept: "
    // abc<br>" gives "abc".
    const QString direccion = TextoDe(respuesta, QStringLiteral("Cuerpo")).section(u'<', 0, 0).trimmed();
    // The label is fetched from the carrier's server only: https, its certificate verified.
    if (!direccion.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw Exception(QStringLiteral("La dirección de la etiqueta no es https: ") + direccion);
    TPeticionHTTP descarga = PeticionHTTP(direccion, "GET");
    const TRespuestaHTTP pdf = EnviarPeticionHTTP(descarga);
    // Without this test the body of an error page would be stored and printed as if it were the
    // PDF.
    if (pdf.Estado != 200)
        throw Exception(QStringLiteral("La descarga de la etiqueta respondió HTTP ") + QString::number(pdf.Estado));
    // The name without extension is the one EliminarExpedicionXPO passes to annul the shipment, so
    // both must build it alike.
    GuardarEImprimirEtiqueta(NumeroAlbaran, pdf.Cuerpo, QStringLiteral("Etiqueta-") + idEnvio + QStringLiteral(".PDF"),
                             QStringLiteral("EtiquetaXPO"), QStringLiteral("PDF"),
                             QStringLiteral("Etiqueta-") + idEnvio, Configuracion, impresora);
}

// The configuration argument is unnamed because no service is called.
void TMDServiciosWeb::EliminarExpedicionXPO(const QString &IdEnvio, const QString &, QString &Resultado,
                                            int NumeroAlbaran)
{
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
    // An empty result means the annulment succeeded, and it is then replaced by the warning; an
    // error text is passed on untouched. Resultado is therefore never empty on return, and a
    // caller must tell success by the "Advertencia:" prefix.
    if (Resultado.isEmpty())
        Resultado =
            QStringLiteral("Advertencia:Expedición eliminada correctamente de la Base de Datos. Recuerde llamar "
                           "por teléfono a XPO Logistics para confirmar la eliminación.");
}

} // namespace qvn
