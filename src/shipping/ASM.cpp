// ASM over its business-to-business service (GrabaServicios, Anula): the
// shipment and its cancellation are documents written by hand, every value
// escaped, passed as XML content; the reply brings the shipment code,
// barcode and labels at once.
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/data/Funciones.h>
#include <platform/rtl/FormatSettings.h>
#include <platform/rtl/Textos.h>

#include <QXmlStreamWriter>

namespace qvn {

namespace {

// Default namespace of the shipment document written by ObtenerDatosEnvioASM. The operation
// element around it takes its namespace from the service entry instead, and the cancellation
// document declares none of its own.
const QString EspacioASM = QStringLiteral("http://www.asmred.com/");

// Valor is escaped but Cierre goes in as it is, between the value and the closing tag, so Cierre
// must be literal text that needs no escaping. The sender's town passes a single space there.
QString Elemento(const QString &Nombre, const QString &Valor, const QString &Cierre = {})
{
    return u'<' + Nombre + u'>' + TextoXML(Valor) + Cierre + QStringLiteral("</") + Nombre + u'>';
}

// The label format asked for and stored: PDF when the parameter is empty.
QString TipoEtiquetaASM(const QString &CfgEtiqueta)
{
    const QString tipo = ParametroEtiqueta(CfgEtiqueta, "TipoEtiqueta");
    return tipo.isEmpty() ? QStringLiteral("PDF") : tipo;
}

// Calls an operation with the document as its docIn; answers the shipment element of the reply.
TNodoXML LlamarASM(TMDServiciosWeb &M, const QString &Operacion, const QString &URL, const QString &Documento)
{
    const TServicioSOAP &servicio = ServicioSOAP(QStringLiteral("HTTPRIO_ASM"), Operacion);
    // The empty braces stand where LlamarDHL passes a writer for its security header: ASM gets its
    // credential inside the document, as uidcliente.
    const TNodoXML respuesta = LlamarServicioSOAP(M, servicio, URL, {}, [&](QXmlStreamWriter &Xml) {
        Xml.writeStartElement(Operacion);
        Xml.writeDefaultNamespace(servicio.EspacioNombres);
        Xml.writeStartElement(QStringLiteral("docIn"));
        EscribirContenidoXML(Xml, Documento);
        Xml.writeEndElement();
        Xml.writeEndElement();
    });
    // The shipment sits three levels down: for GrabaServicios, the element GrabaServiciosResult,
    // its first child, and that child's first child. Each level is checked before first() is
    // called, because first() on an empty list is undefined.
    const TNodoXML *resultado = respuesta.Hijo(Operacion + QStringLiteral("Result"));
    if (!resultado || resultado->Hijos.isEmpty() || resultado->Hijos.first().Hijos.isEmpty())
        throw Exception(QStringLiteral("La respuesta de ASM no contiene ningún envío."));
    // Returned by value: the pointers lead into respuesta, which ends with this function.
    return resultado->Hijos.first().Hijos.first();
}

// "Error: " and the texts of Errores, one a line, when Resultado's return is not 0; "" when it is.
QString ErroresASM(const TNodoXML &Envio)
{
    // Failure and texts are gathered apart, so the order of Resultado and Errores in the reply
    // does not matter. Texts found without a failing Resultado are dropped.
    bool fallo = false;
    QString errores;
    for (const TNodoXML &h : Envio.Hijos) {
        // A Resultado without the return attribute reads as empty text, which is not "0", and so
        // counts as a failure.
        if (h.Nombre == u"Resultado" && h.Atributos.value(QStringLiteral("return")).trimmed() != u"0")
            fallo = true;
        else if (h.Nombre == u"Errores")
            for (const TNodoXML &e : h.Hijos)
                errores += e.Texto + CRLF;
    }
    // The prefix is there even when the reply brings no text, so a failure is never an empty
    // string and callers can test with isEmpty().
    return fallo ? QStringLiteral("Error: ") + errores : QString();
}

} // namespace

// Peticion comes back as the finished document or as a text starting with "Error:", which
// GenerarExpedicionASM tells apart by that prefix. A service type that is not a whole number
// raises an exception instead.
void TMDServiciosWeb::ObtenerDatosEnvioASM(const QString &CfgEtiqueta, const QString &UidCliente, QString &Peticion,
                                           int NumeroAlbaran)
{
    // Cleared before the early return, so that text left by the caller is not taken for a request.
    Peticion.clear();
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosEnvioASM")))
        return;
    bool entero = false;
    // The number serves to validate the parameter and to choose the extra fields for 74 and 76
    // below. The document carries the parameter's own text, so " 74 " passes the check and is sent
    // with its spaces.
    const int servicio = ParametroEtiqueta(CfgEtiqueta, "TipoServicio").trimmed().toInt(&entero);
    if (!entero)
        throw Exception(QStringLiteral("El tipo de servicio de ASM no es un número entero: ") +
                        ParametroEtiqueta(CfgEtiqueta, "TipoServicio"));
    const TMDServiciosWeb_DatosExpedicion e = DatosExpedicionEtiqueta(NumeroAlbaran, CfgEtiqueta);
    // The parameter wins over the note's count. With the parameter empty and 3 packages on the
    // note, "3" is sent; with the parameter empty and 0 on the note, the request is refused.
    QString bultos = ParametroEtiqueta(CfgEtiqueta, "NumeroBultos");
    if (bultos.isEmpty() && e.Bultos == 0) {
        Peticion = QStringLiteral("Error: No se ha especificado la cantidad de Bultos.");
        return;
    }
    if (bultos.isEmpty())
        bultos = QString::number(e.Bultos);
    QString peso = ParametroEtiqueta(CfgEtiqueta, "Peso");
    // Up to 15 significant digits, written with a point and then changed to the configured decimal
    // separator: 2.5 becomes "2,5" where that is a comma. A weight given as a parameter is sent as
    // typed.
    if (peso.isEmpty())
        peso = QString::number(e.Peso, 'g', 15).replace(u'.', FormatSettings().DecimalSeparator);
    const auto el = [](const char *Nombre, const QString &Valor) {
        return Elemento(QString::fromLatin1(Nombre), Valor);
    };
    QString destinatario = el("Nombre", e.Destinatario_Nombre) + el("Direccion", e.Destinatario_Direccion) +
                           el("Poblacion", e.Destinatario_Poblacion) + el("Pais", e.Destinatario_CodigoPais) +
                           el("CP", e.Destinatario_CodigoPostal) + el("Telefono", e.Destinatario_Telefono);
    // These two services also get the mobile number and the e-mail. The note's one telephone fills
    // both Telefono and Movil.
    if (servicio == 74 || servicio == 76)
        destinatario += el("Movil", e.Destinatario_Telefono) + el("Email", e.Destinatario_Email);
    // TextoXML takes true where the value lands inside an attribute's quotes, as with uidcliente
    // and the label type; element contents go through Elemento without it. The note number travels
    // as the reference of type "C", while the reply is searched for type "N".
    Peticion = QStringLiteral("<Servicios uidcliente=\"") + TextoXML(UidCliente, true) + QStringLiteral("\" xmlns=\"") +
               EspacioASM + QStringLiteral("\"><Envio codbarras=\"\">") +
               el("Fecha", e.FechaTransporte.date().toString(QStringLiteral("dd/MM/yyyy"))) +
               el("Servicio", ParametroEtiqueta(CfgEtiqueta, "TipoServicio")) +
               el("Horario", ParametroEtiqueta(CfgEtiqueta, "TipoEnvio")) + el("Bultos", bultos) + el("Peso", peso) +
               QStringLiteral("<Remite>") + el("Nombre", e.Emisor_Nombre) + el("Direccion", e.Emisor_Direccion) +
               Elemento(QStringLiteral("Poblacion"), e.Emisor_Poblacion, QStringLiteral(" ")) +
               el("Pais", QStringLiteral("34")) + el("CP", e.Emisor_CodigoPostal) + el("Telefono", e.Emisor_Telefono) +
               QStringLiteral("</Remite><Destinatario>") + destinatario +
               QStringLiteral("</Destinatario><Referencias><Referencia tipo=\"C\">") + QString::number(NumeroAlbaran) +
               QStringLiteral("</Referencia></Referencias><DevuelveAdicionales><Etiqueta tipo=\"") +
               TextoXML(TipoEtiquetaASM(CfgEtiqueta), true) +
               QStringLiteral("\"></Etiqueta></DevuelveAdicionales></Envio></Servicios>");
}

// Builds the request, calls ASM, checks the reply, stores the shipment and then handles its
// labels. Resultado is written when something is refused; after a success it keeps what the caller
// had in it.
void TMDServiciosWeb::GenerarExpedicionASM(const QString &CfgEtiqueta, const QString &Configuracion, QString &Resultado,
                                           int NumeroAlbaran)
{
    const QString url = DireccionServicio(Configuracion, QStringLiteral("URL"));
    const QString uid = ValorConfiguracion(Configuracion, QStringLiteral("Usuario"));
    QString peticion;
    ObtenerDatosEnvioASM(CfgEtiqueta, uid, peticion, NumeroAlbaran);
    // A document begins with "<Servicios", so this prefix cannot be mistaken for one.
    if (peticion.startsWith(QLatin1String("Error:"))) {
        Resultado = peticion;
        return;
    }
    ActivarLog(Configuracion, QStringLiteral("ASM"),
               QStringLiteral("GenerarExpedicion_") + QString::number(NumeroAlbaran));
    // The customer's identifier is ASM's only credential.
    SecretoLog(uid);
    const TNodoXML envio = LlamarASM(*this, QStringLiteral("GrabaServicios"), url, peticion);
    DesactivarLog();
    if (const QString errores = ErroresASM(envio); !errores.isEmpty()) {
        Resultado = errores;
        return;
    }
    // A reply without a shipment code is no acceptance: reported, nothing stored.
    const QString codexp = envio.Atributos.value(QStringLiteral("codexp"));
    if (codexp.isEmpty()) {
        Resultado = QStringLiteral("Error: La respuesta de ASM no contiene el código de la expedición (codexp).");
        return;
    }
    // Stored as "uid,codbarras", with the type "N" reference as a third part when the reply has
    // one. If several have that type, the last one read stays.
    QString identificadores =
        envio.Atributos.value(QStringLiteral("uid")) + u',' + envio.Atributos.value(QStringLiteral("codbarras"));
    QString referencia;
    for (const TNodoXML *referencias : envio.HijosLlamados(QStringLiteral("Referencias")))
        for (const TNodoXML &r : referencias->Hijos)
            if (r.Atributos.value(QStringLiteral("tipo")) == u"N")
                referencia = r.Texto;
    if (!referencia.isEmpty())
        identificadores += u',' + referencia;
    QString impresora;
    ObtenerImpresoraEtiquetas(Configuracion, NumeroAlbaran, impresora);
    // Accepted: the shipment is stored before its labels, so that a label
    // that fails leaves it to be cancelled.
    GuardarExpedicionAlbaran(NumeroAlbaran, codexp, identificadores);
    // The same function chose the format asked for in the request, so what is stored matches it.
    // The comparison is exact: a parameter of "pdf" takes the text branch.
    const bool pdf = TipoEtiquetaASM(CfgEtiqueta) == u"PDF";
    for (const TNodoXML *etiquetas : envio.HijosLlamados(QStringLiteral("Etiquetas")))
        for (qsizetype j = 0; j < etiquetas->Hijos.size(); ++j) {
            // The first label is named "0Etiqueta-" plus the shipment code. EliminarExpedicionASM
            // hands "Etiqueta-" plus that code to AnularExpedicionAlbaran, so both spellings have
            // to change together.
            const QString nombre = QString::number(j) + QStringLiteral("Etiqueta-") + codexp;
            // PDF bytes are kept untouched, since splitting binary data into lines would damage
            // it. Other formats are read as UTF-8 text and put together again line by line.
            const QByteArray datos = DecodificarBase64(etiquetas->Hijos[j].Texto);
            GuardarEImprimirEtiqueta(
                NumeroAlbaran, pdf ? datos : TextoDeLineas(LineasDeTexto(QString::fromUtf8(datos))).toUtf8(),
                nombre + (pdf ? QStringLiteral(".PDF") : QStringLiteral(".TXT")),
                QStringLiteral("EtiquetaASM") + QString::number(j), pdf ? QStringLiteral("PDF") : QStringLiteral("TXT"),
                nombre, Configuracion, impresora);
        }
}

// IdEnvio is the codexp that GenerarExpedicionASM stored. Resultado receives ASM's errors or, once
// ASM accepts, the answer of AnularExpedicionAlbaran.
void TMDServiciosWeb::EliminarExpedicionASM(const QString &IdEnvio, const QString &Configuracion, QString &Resultado,
                                            int NumeroAlbaran)
{
    const QString url = DireccionServicio(Configuracion, QStringLiteral("URL"));
    const QString uid = ValorConfiguracion(Configuracion, QStringLiteral("Usuario"));
    const QString documento = QStringLiteral("<Servicios uidcliente=\"") + TextoXML(uid, true) +
                              QStringLiteral("\"><Envio codigo=\"") + TextoXML(IdEnvio, true) +
                              QStringLiteral("\" /></Servicios>");
    ActivarLog(Configuracion, QStringLiteral("ASM"),
               QStringLiteral("EliminarExpedicion_") + QString::number(NumeroAlbaran));
    // Registered before the call, because the document about to be sent contains the identifier.
    SecretoLog(uid);
    const TNodoXML envio = LlamarASM(*this, QStringLiteral("Anula"), url, documento);
    DesactivarLog();
    // A refusal returns before the local cancellation; otherwise the note would lose a shipment
    // that ASM still holds.
    if (const QString errores = ErroresASM(envio); !errores.isEmpty()) {
        Resultado = errores;
        return;
    }
    Resultado = AnularExpedicionAlbaran(NumeroAlbaran, QStringLiteral("Etiqueta-") + IdEnvio);
}

} // namespace qvn
