// SENDING over its customer service (WS_clientes): the shipment uploaded as
// SENDING's own document (every value escaped), its label as ZPL or as a PDF
// downloaded from the address the service gives, and the cancellation.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/data/Funciones.h>
#include <platform/net/ClienteHTTP.h>
#include <platform/rtl/Textos.h>

#include <QUrl>
#include <QXmlStreamWriter>
#include <cmath>

namespace qvn {

namespace {

// The text of an operation's result: every argument a text.
QString LlamarSENDING(TMDServiciosWeb &M, const QString &Configuracion, const QString &Operacion,
                      const QList<QPair<QString, QString>> &Argumentos)
{
    // The operation's name selects its table entry, and the arguments are written from the pairs
    // of name and text given by the caller.
    const TServicioSOAP &servicio = ServicioSOAP(QStringLiteral("HTTPRIO_SENDING"), Operacion);
    const TNodoXML respuesta =
        LlamarServicioSOAP(M, servicio, DireccionServicio(Configuracion, QStringLiteral("URL")), {},
                           [&](QXmlStreamWriter &Xml) { EscribirOperacion(Xml, servicio, Argumentos); });
    // The result is normally the text of the first child; a reply without children gives its own
    // text, which may be empty. Callers judge the content themselves.
    return respuesta.Hijos.isEmpty() ? respuesta.Texto : respuesta.Hijos.first().Texto;
}

// The label's address is fetched only over https (its peer verified) or
// from the host of the service itself; raises naming any other address.
void ComprobarDireccionEtiqueta(const QString &Direccion, const QString &Servicio)
{
    const QUrl url(Direccion);
    // The test for an empty host matters: without it, an address with no host would match a
    // service address that has none either. Only the host is compared, ignoring case, so port and
    // path may differ. An empty or relative address has no scheme and ends in the exception.
    if (url.scheme() == u"https" || (url.scheme() == u"http" && !url.host().isEmpty() &&
                                     url.host().compare(QUrl(Servicio).host(), Qt::CaseInsensitive) == 0))
        return;
    throw Exception(QStringLiteral("La dirección de la etiqueta no es de confianza: ") + Direccion);
}

} // namespace

// Answers through Documento either the document to upload or a text starting with "Error:", which
// the caller must tell apart before sending it.
void TMDServiciosWeb::ObtenerDatosEnvioSENDING(const QString &CfgEtiqueta, const QString &Cliente, QString &Documento,
                                               int NumeroAlbaran)
{
    // Emptied before anything else, so that a text from an earlier call cannot pass for this
    // shipment's document.
    Documento.clear();
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioSENDING")))
        return;
    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    QString bultos = ParametroEtiqueta(CfgEtiqueta, "NumeroBultos");
    // A configured number of packages is enough even when the delivery note has none. With
    // neither, the error text takes the place of the document.
    if (bultos.isEmpty() && e.Bultos == 0) {
        Documento = QStringLiteral("Error: No se ha especificado la cantidad de Bultos.");
        return;
    }
    if (bultos.isEmpty())
        bultos = QString::number(e.Bultos);
    QString kilos = ParametroEtiqueta(CfgEtiqueta, "Peso");
    // The service gets whole kilos: 2.6 gives 3, 2.5 gives 2 and 3.5 gives 4. A configured weight
    // is sent as written, without rounding.
    if (kilos.isEmpty())
        kilos = QString::number(qint64(std::nearbyint(e.Peso))); // halves to the even number
    QString portes = ParametroEtiqueta(CfgEtiqueta, "TipoPortes");
    // The default for carriage that is not "Debidos" is P here, whereas NACEX takes O.
    if (portes.isEmpty())
        portes = e.TipoPortes == u"Debidos" ? QStringLiteral("D") : QStringLiteral("P");
    // A list and not a map, so that the elements are written in this order. The cuts are made on
    // the plain values, before escaping: the limits count real characters, and an escaped
    // ampersand cannot be split in half.
    const QList<QPair<const char *, QString>> campos{
        {"Fecha", e.FechaTransporte.date().toString(QStringLiteral("dd/MM/yyyy"))},
        {"ClienteRemitente", Cliente},
        {"NombreRemitente", e.Emisor_Nombre.left(60)},
        {"DireccionRemitente", e.Emisor_Direccion.left(60)},
        {"CodigoPostalRemitente", e.Emisor_CodigoPostal.left(9)},
        {"PoblacionRemitente", e.Emisor_Poblacion.left(60)},
        {"NifRemitente", e.Emisor_CIF.left(16)},
        {"TelefonoContactoRemitente", e.Emisor_Telefono},
        {"NombreDestinatario", e.Destinatario_Nombre},
        {"DireccionDestinatario", e.Destinatario_Direccion},
        {"CodigoPostalDestinatario", e.Destinatario_CodigoPostal.left(9)},
        {"PoblacionDestinatario", e.Destinatario_Poblacion},
        {"PersonaContactoDestinatario", e.Destinatario_PersonaContacto},
        {"TelefonoContactoDestinatario", e.Destinatario_Telefono},
        {"ProductoServicio", ParametroEtiqueta(CfgEtiqueta, "TipoServicio")},
        {"Bultos", bultos},
        {"Kilos", kilos},
        {"ReferenciaCliente", QString::number(NumeroAlbaran)},
        {"TipoPortes", portes}};
    // The CDATA markers are part of the text that is returned, so they travel with the document in
    // the argument "fichero".
    QString d = QStringLiteral("<![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?><Expediciones><Expedicion>");
    // An empty value still writes its element, so the document has the same elements for every
    // shipment.
    for (const auto &[nombre, valor] : campos)
        d += u'<' + QString::fromLatin1(nombre) + u'>' + TextoXML(valor) + QStringLiteral("</") +
             QString::fromLatin1(nombre) + u'>';
    Documento = d + QStringLiteral("</Expedicion></Expediciones>]]>");
}

// Builds the document, uploads it, stores the accepted expedition and then obtains the label in
// one of two forms. Refusals come back in Resultado, while a failed PDF download raises, with the
// shipment already stored.
void TMDServiciosWeb::GenerarExpedicionSENDING(const QString &CfgEtiqueta, const QString &Configuracion,
                                               QString &Resultado, int NumeroAlbaran)
{
    // Kept for the check of the label's address further down; the calls to the service look up the
    // address on their own.
    const QString url = DireccionServicio(Configuracion, QStringLiteral("URL"));
    const QString cliente = ValorConfiguracion(Configuracion, QStringLiteral("Usuario"));
    const QString clave = ValorConfiguracion(Configuracion, QStringLiteral("ClaveAcceso"));
    QString documento;
    ObtenerDatosEnvioSENDING(CfgEtiqueta, cliente, documento, NumeroAlbaran);
    // A real document starts with its CDATA marker, so this prefix cannot be confused with one.
    if (documento.startsWith(QLatin1String("Error:"))) {
        Resultado = documento;
        return;
    }
    const QString numero = QString::number(NumeroAlbaran);
    ActivarLog(Configuracion, QStringLiteral("SENDING"), QStringLiteral("GenerarExpedicion_") + numero);
    const QString respuesta = LlamarSENDING(*this, Configuracion, QStringLiteral("entrada_expediciones"),
                                            {{QStringLiteral("cliente"), cliente},
                                             {QStringLiteral("fichero"), documento},
                                             {QStringLiteral("formato"), QStringLiteral("xml")},
                                             {QStringLiteral("param1"), clave}});
    DesactivarLog();
    // Only "OK" and the expedition's number is an acceptance; schema errors,
    // "NOK ..." or an empty reply are reported and nothing is stored.
    const QStringList palabras = respuesta.simplified().split(u' ', Qt::SkipEmptyParts);
    bool numerico = false;
    palabras.value(1).toLongLong(&numerico);
    if (palabras.value(0) != u"OK" || !numerico) {
        Resultado = QStringLiteral("Error: ") + respuesta;
        return;
    }
    // The number is kept as text and not as the converted integer, so leading zeros survive in the
    // stored code and in the label's name.
    const QString expedicion = palabras.value(1);
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    // Accepted: the shipment is stored before its label, so that a label
    // that fails leaves it to be cancelled.
    GuardarExpedicionAlbaran(NumeroAlbaran, expedicion, QString());
    const QString nombre = QStringLiteral("Etiqueta-") + expedicion;
    ActivarLog(Configuracion, QStringLiteral("SENDING"), QStringLiteral("GenerarEtiqueta_") + numero);
    // Only the exact text ZPL takes this path; any other type, or none, asks for the PDF.
    if (ParametroEtiqueta(CfgEtiqueta, "TipoEtiqueta") == u"ZPL") {
        const QString zpl =
            LlamarSENDING(*this, Configuracion, QStringLiteral("etiquetarExpedicionZPL"),
                          {{QStringLiteral("cliente"), cliente}, {QStringLiteral("expedicion"), expedicion}});
        DesactivarLog();
        // The reply is split into lines and joined again, so that the line ends sent to the
        // printer do not depend on how they came in the XML.
        GuardarEImprimirEtiqueta(NumeroAlbaran, TextoDeLineas(LineasDeTexto(zpl)).toUtf8(),
                                 nombre + QStringLiteral(".TXT"), QStringLiteral("EtiquetaSENDING"),
                                 QStringLiteral("TXT"), nombre, Configuracion, impresora);
        return;
    }
    // The answer is an address and not the PDF itself. It is trimmed because blanks around it
    // would become part of the URL. The user goes twice, as client and as user.
    const QString direccion = LlamarSENDING(*this, Configuracion, QStringLiteral("etiquetarExpedicionPDF"),
                                            {{QStringLiteral("cliente"), cliente},
                                             {QStringLiteral("expedicion"), expedicion},
                                             {QStringLiteral("usuario"), cliente},
                                             {QStringLiteral("param1"), clave}})
                                  .trimmed();
    DesactivarLog();
    // Must come before the download: an address that is refused raises here and no request is sent
    // to it.
    ComprobarDireccionEtiqueta(direccion, url);
    TPeticionHTTP descarga = PeticionHTTP(direccion, "GET");
    descarga.Cabeceras = {{"User-Agent", "Mozilla/5.0"}};
    // Replaces the general waiting time for this download alone; the connection limit set by
    // PeticionHTTP stays.
    descarga.SegundosEspera = 10;
    const TRespuestaHTTP pdf = EnviarPeticionHTTP(descarga);
    // Without this check the body of an error page would be saved and printed as if it were the
    // label.
    if (pdf.Estado != 200)
        throw Exception(QStringLiteral("La descarga de la etiqueta respondió HTTP ") + QString::number(pdf.Estado));
    GuardarEImprimirEtiqueta(NumeroAlbaran, pdf.Cuerpo, nombre + QStringLiteral(".PDF"),
                             QStringLiteral("EtiquetaSENDING"), QStringLiteral("PDF"), nombre, Configuracion,
                             impresora);
}

// IdEnvio is the expedition number stored by GenerarExpedicionSENDING. The local shipment is
// annulled only after the service accepts, so a refusal leaves it in place with its label.
void TMDServiciosWeb::EliminarExpedicionSENDING(const QString &IdEnvio, const QString &Configuracion,
                                                QString &Resultado, int NumeroAlbaran)
{
    ActivarLog(Configuracion, QStringLiteral("SENDING"),
               QStringLiteral("EliminarExpedicion_") + QString::number(NumeroAlbaran));
    const QString respuesta =
        LlamarSENDING(*this, Configuracion, QStringLiteral("cancelarExpedicion"),
                      {{QStringLiteral("cliente"), ValorConfiguracion(Configuracion, QStringLiteral("Usuario"))},
                       {QStringLiteral("expedicion"), IdEnvio},
                       {QStringLiteral("param1"), ValorConfiguracion(Configuracion, QStringLiteral("ClaveAcceso"))}});
    DesactivarLog();
    // "OK" as the whole reply or its first word; "NOK" or a text that merely holds it is a refusal.
    if (respuesta.simplified().section(u' ', 0, 0) != u"OK") {
        Resultado = QStringLiteral("Error: ") + respuesta;
        return;
    }
    // The label's name is rebuilt as it was when saved, "Etiqueta-" and the number, which is the
    // same for the ZPL and the PDF form.
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
}

} // namespace qvn
