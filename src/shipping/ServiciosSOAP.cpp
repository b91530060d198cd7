/*
 * Sends SOAP 1.1 requests to the carriers and turns their replies into trees of TNodoXML. A caller
 * looks up an operation with ServicioSOAP, gets the address from DireccionServicio and hands both
 * to LlamarServicioSOAP, with callbacks that write the header and the body. XML written by hand
 * takes a detour: EscribirContenidoXML leaves a marker in the envelope and keeps the document in a
 * per-thread list, and LlamarServicioSOAP swaps one for the other before sending. Replies go
 * through LeerXML and are then searched with the TNodoXML methods.
 */
#include "ServiciosSOAP.h"

#include "MDServiciosWeb.h"

#include <platform/net/ClienteHTTP.h>
#include <platform/rtl/Exceptions.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qvn {

namespace {

// Built once, on the first call, and alive until the program ends, so references to its entries
// stay valid. An entry is identified by component and operation together: EtiquetaEnvio appears
// under both HTTPRIO_MRW and HTTPRIO_LANGARRI, with different namespaces.
const QList<TServicioSOAP> &TablaServiciosSOAP()
{
    static const QString dhl = QStringLiteral("http://scxgxtt.phx-dc.dhl.com/euExpressRateBook/");
    static const QString accionDHL =
        QStringLiteral("euExpressRateBook_providerServices_ShipmentHandlingServices_Binder_");
    static const QString seurRecogida = QStringLiteral("http://crearRecogida.servicios.webseur");
    static const QString seurEtiquetas = QStringLiteral("http://localhost:7026/ImprimirECBWebService");
    // The final slash matters here and in the other namespaces that end in one: the entries form
    // the SOAPAction by joining the operation's name straight to it.
    static const QString mrw = QStringLiteral("http://www.mrw.es/");
    static const QString asm_ = QStringLiteral("http://www.asmred.com/");
    static const QString tourline = QStringLiteral("http://tempuri.org/");
    static const QString nacex = QStringLiteral("urn:nacexws");
    // This one has no final separator, so its entries add "#" between the namespace and the
    // operation.
    static const QString sending = QStringLiteral("urn:WS_clientes");
    static const QString langarri = QStringLiteral("http://tempuri.org/");
    // A row is filled by position, in the order of TServicioSOAP's fields. All five are QString,
    // so two swapped values would still compile.
    static const QList<TServicioSOAP> tabla{
        {QStringLiteral("HTTPRIO_DHL"), QStringLiteral("createShipmentRequest"),
         accionDHL + QStringLiteral("createShipmentRequest"), dhl + QStringLiteral("ShipmentMsgRequest"),
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_DHL"), QStringLiteral("getRateRequest"), accionDHL + QStringLiteral("getRateRequest"),
         dhl + QStringLiteral("RateMsgRequest"), QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_DHL"), QStringLiteral("deleteShipmentRequest"),
         accionDHL + QStringLiteral("deleteShipmentRequest"), dhl + QStringLiteral("DeleteMsgRequest"),
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_XPO"), QStringLiteral("RegistraExpedicion"),
         QStringLiteral("http://tempuri.org/ITTService/RegistraExpedicion"), QStringLiteral("http://tempuri.org/"),
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_DACHSER"), QStringLiteral("cargarFicheroExpediciones"),
         QStringLiteral("urn:cargarFicheroExpediciones"), QStringLiteral("http://ws.integracion.dachser.es/"),
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_DACHSEREtiqueta"), QStringLiteral("consultaIntegracion"),
         QStringLiteral("urn:consultaIntegracion"), QStringLiteral("http://ws.integracion.dachser.es/"),
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_DACHSEREliminar"), QStringLiteral("eliminarExpedicion"),
         QStringLiteral("urn:eliminarExpedicion"), QStringLiteral("http://ws.integracion.dachser.es/"),
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_MES"), QStringLiteral("SaveTableRow"),
         QStringLiteral("http://tempuri.org/SaveTableRow"), QStringLiteral("http://tempuri.org/"),
         QStringLiteral("UTF-8")},
        // SEUR's services take an empty SOAPAction; the pickup and label
        // calls go in UTF-8, the cancellation and the catalogue in ISO-8859-1.
        {QStringLiteral("HTTPRIO_SEURRecogidas"), QStringLiteral("crearRecogida"), QString(), seurRecogida,
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_SEUR"), QStringLiteral("anularRecogida"), QString(), seurRecogida,
         QStringLiteral("ISO-8859-1")},
        {QStringLiteral("HTTPRIO_SEUR"), QStringLiteral("impresionIntegracionConECBWS"), QString(), seurEtiquetas,
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_SEUR"), QStringLiteral("impresionIntegracionPDFConECBWS"), QString(), seurEtiquetas,
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_MRW"), QStringLiteral("TransmEnvio"), mrw + QStringLiteral("TransmEnvio"), mrw,
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_MRW"), QStringLiteral("EtiquetaEnvio"), mrw + QStringLiteral("EtiquetaEnvio"), mrw,
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_MRW"), QStringLiteral("CancelarEnvio"), mrw + QStringLiteral("CancelarEnvio"), mrw,
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_ASM"), QStringLiteral("GrabaServicios"), asm_ + QStringLiteral("GrabaServicios"), asm_,
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_ASM"), QStringLiteral("Anula"), asm_ + QStringLiteral("Anula"), asm_,
         QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_TOURLINE"), QStringLiteral("PutExpedition"),
         tourline + QStringLiteral("PutExpedition"), tourline, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_TOURLINE"), QStringLiteral("AnulExpedition"),
         tourline + QStringLiteral("AnulExpedition"), tourline, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_TOURLINE"), QStringLiteral("GetServices"), tourline + QStringLiteral("GetServices"),
         tourline, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_TOURLINEEtiquetas"), QStringLiteral("GetEtiquetaTxt"),
         tourline + QStringLiteral("GetEtiquetaTxt"), tourline, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_TOURLINEEtiquetas"), QStringLiteral("GetEtiquetaImg"),
         tourline + QStringLiteral("GetEtiquetaImg"), tourline, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_NACEX"), QStringLiteral("putExpedicion"), QString(), nacex, QStringLiteral("utf-8")},
        {QStringLiteral("HTTPRIO_NACEX"), QStringLiteral("getEtiqueta"), QString(), nacex, QStringLiteral("utf-8")},
        {QStringLiteral("HTTPRIO_NACEX"), QStringLiteral("cancelExpedicion"), QString(), nacex,
         QStringLiteral("utf-8")},
        {QStringLiteral("HTTPRIO_SENDING"), QStringLiteral("entrada_expediciones"),
         sending + QStringLiteral("#entrada_expediciones"), sending, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_SENDING"), QStringLiteral("etiquetarExpedicionZPL"),
         sending + QStringLiteral("#etiquetarExpedicionZPL"), sending, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_SENDING"), QStringLiteral("etiquetarExpedicionPDF"),
         sending + QStringLiteral("#etiquetarExpedicionPDF"), sending, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_SENDING"), QStringLiteral("cancelarExpedicion"),
         sending + QStringLiteral("#cancelarExpedicion"), sending, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_LANGARRI"), QStringLiteral("GrabarEnvio"), langarri + QStringLiteral("GrabarEnvio"),
         langarri, QStringLiteral("utf-8")},
        {QStringLiteral("HTTPRIO_LANGARRI"), QStringLiteral("EtiquetaEnvio"),
         langarri + QStringLiteral("EtiquetaEnvio"), langarri, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_LANGARRI"), QStringLiteral("BorrarEnvio"), langarri + QStringLiteral("BorrarEnvio"),
         langarri, QStringLiteral("UTF-8")},
        {QStringLiteral("HTTPRIO_SEURConsultas"), QStringLiteral("infoServicio"), QString(),
         QStringLiteral("http://consultas.servicios.webseur"), QStringLiteral("ISO-8859-1")},
    };
    return tabla;
}

// The documents EscribirContenidoXML placed in the envelope being written, by marker number.
thread_local QStringList ContenidosXML;

// The marker is written inside an XML comment, where a double hyphen or a hyphen at the end is not
// allowed; ending in the number keeps it valid.
QString MarcaContenidoXML(qsizetype N)
{
    return QStringLiteral("qvn-contenido-") + QString::number(N);
}

// Expects the reader to stand on a start tag and leaves it on the matching end tag. A child's
// recursive call consumes that child's own end tag, so the next end tag seen by this loop is the
// element's own. On malformed XML the reader goes to its end state, the loop stops and a partial
// node comes back; LeerXML checks for that.
TNodoXML LeerElemento(QXmlStreamReader &Xml)
{
    TNodoXML nodo;
    nodo.Nombre = Xml.name().toString();
    for (const QXmlStreamAttribute &a : Xml.attributes())
        nodo.Atributos.insert(a.name().toString(), a.value().toString());
    while (!Xml.atEnd()) {
        const QXmlStreamReader::TokenType t = Xml.readNext();
        if (t == QXmlStreamReader::StartElement)
            nodo.Hijos << LeerElemento(Xml);
        else if (t == QXmlStreamReader::Characters)
            nodo.Texto += Xml.text();
        else if (t == QXmlStreamReader::EndElement)
            break;
    }
    // With children present, the text is mostly the line breaks and indentation between them, so
    // its ends are trimmed. A leaf keeps its text exactly, spaces included.
    if (!nodo.Hijos.isEmpty())
        nodo.Texto = nodo.Texto.trimmed();
    return nodo;
}

} // namespace

// Compares exactly, case included. The reference points into the static table, so callers may hold
// it without copying.
const TServicioSOAP &ServicioSOAP(const QString &Componente, const QString &Operacion)
{
    for (const TServicioSOAP &s : TablaServiciosSOAP())
        if (s.Componente == Componente && s.Operacion == Operacion)
            return s;
    throw Exception(QStringLiteral("El servicio ") + Componente + QStringLiteral(" no tiene la operación ") +
                    Operacion);
}

// A missing child and an empty one give the same answer; use Hijo where the difference matters.
QString TextoHijo(const TNodoXML &Nodo, const QString &Nombre)
{
    const TNodoXML *h = Nodo.Hijo(Nombre);
    return h ? h->Texto : QString();
}

// The pointer leads into this node's own Hijos, so it is valid only while the tree lives and that
// list is not changed. The same holds for the other searches.
const TNodoXML *TNodoXML::Hijo(const QString &Nombre) const
{
    for (const TNodoXML &h : Hijos)
        if (h.Nombre == Nombre)
            return &h;
    return nullptr;
}

QList<const TNodoXML *> TNodoXML::HijosLlamados(const QString &Nombre) const
{
    QList<const TNodoXML *> r;
    for (const TNodoXML &h : Hijos)
        if (h.Nombre == Nombre)
            r << &h;
    return r;
}

// Takes the first matching child at each step and does not go back: with two A children of which
// only the second has a B, "A/B" gives nullptr. An empty path gives this node, and doubled slashes
// count as one.
const TNodoXML *TNodoXML::Ruta(const QString &Ruta) const
{
    const TNodoXML *n = this;
    for (const QString &paso : Ruta.split(u'/', Qt::SkipEmptyParts))
        if (!(n = n->Hijo(paso)))
            return nullptr;
    return n;
}

QString TextoXML(const QString &Valor, bool Atributo)
{
    QString t = Valor;
    // "&" has to go first. Replaced last, it would escape the entities just made, and "<" would
    // end as "&amp;lt;" instead of "&lt;".
    t.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
    if (Atributo)
        t.replace(u'"', QStringLiteral("&quot;"));
    return t;
}

void EscribirOperacion(QXmlStreamWriter &Xml, const TServicioSOAP &Servicio,
                       const QList<QPair<QString, QString>> &Argumentos)
{
    // With the parent's start tag still open, the prefix is declared there; otherwise on the
    // element opened next. Either way the operation and its arguments share ns1.
    Xml.writeNamespace(Servicio.EspacioNombres, QStringLiteral("ns1"));
    Xml.writeStartElement(Servicio.EspacioNombres, Servicio.Operacion);
    for (const auto &[nombre, valor] : Argumentos)
        Xml.writeTextElement(Servicio.EspacioNombres, nombre, valor);
    Xml.writeEndElement();
}

// The stream writer would escape the document's markup, so a comment holds its place until
// LlamarServicioSOAP puts the text in. Outside a callback of that function the marker is never
// replaced.
void EscribirContenidoXML(QXmlStreamWriter &Xml, const QString &Documento)
{
    // The marker takes the list's size before the document is added, which is the index the
    // document is about to get: 0 for the first, 1 for the second.
    Xml.writeComment(MarcaContenidoXML(ContenidosXML.size()));
    ContenidosXML << Documento;
}

// A value of blanks alone counts as empty, since it is trimmed before the test.
QString DireccionServicio(const QString &Cfg, const QString &Clave)
{
    const QString url = TMDServiciosWeb::ValorConfiguracion(Cfg, Clave).trimmed();
    if (url.isEmpty())
        throw Exception(QStringLiteral("La configuración del transportista no tiene la dirección del servicio (") +
                        Clave + QStringLiteral(")."));
    return url;
}

QByteArray DecodificarBase64(const QString &Texto)
{
    QByteArray b = Texto.toLatin1();
    // Base64 often arrives broken into lines, and the strict decoding below stops at any character
    // outside its alphabet, so white space is removed first. An empty text decodes to an empty
    // array without raising.
    b.removeIf([](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; });
    const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(b, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        throw Exception(QStringLiteral("La etiqueta recibida no está en base64."));
    return *r;
}

// Collects all the matches and takes the first, so it follows the same document order as
// BuscarTodos.
const TNodoXML *TNodoXML::Buscar(const QString &Nombre) const
{
    const QList<const TNodoXML *> todos = BuscarTodos(Nombre);
    return todos.isEmpty() ? nullptr : todos.first();
}

// Adds the node before its descendants and keeps descending below a match, so an element nested in
// another of the same name is listed too. The parameter hides the member, hence this->Nombre.
QList<const TNodoXML *> TNodoXML::BuscarTodos(const QString &Nombre) const
{
    QList<const TNodoXML *> r;
    if (this->Nombre == Nombre)
        r << this;
    for (const TNodoXML &h : Hijos)
        r << h.BuscarTodos(Nombre);
    return r;
}

TNodoXML LeerXML(const QByteArray &Texto)
{
    QXmlStreamReader xml(Texto);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            TNodoXML raiz = LeerElemento(xml);
            // The root may have been cut short by an error, so a partial tree is dropped and the
            // exception below carries the reader's message. Anything after the root's end tag is
            // not read.
            if (xml.hasError())
                break;
            return raiz;
        }
    }
    throw Exception(QStringLiteral("La respuesta no es XML: ") + xml.errorString());
}

TNodoXML LlamarServicioSOAP(TMDServiciosWeb &Modulo, const TServicioSOAP &Servicio, const QString &URL,
                            const std::function<void(QXmlStreamWriter &Xml)> &Cabecera,
                            const std::function<void(QXmlStreamWriter &Xml)> &Cuerpo)
{
    QString sobre;
    // Documents left by an earlier call whose callback raised would shift the marker numbers, so
    // the list starts empty.
    ContenidosXML.clear();
    QXmlStreamWriter xml(&sobre);
    xml.writeStartDocument();
    // Declared before Envelope opens, so the prefix lands on the root and Header and Body reuse
    // it.
    xml.writeNamespace(EspacioSOAP11, QStringLiteral("soapenv"));
    xml.writeStartElement(EspacioSOAP11, QStringLiteral("Envelope"));
    // An empty Cabecera leaves the Header out altogether. Cuerpo is called without such a test and
    // must be set.
    if (Cabecera) {
        xml.writeStartElement(EspacioSOAP11, QStringLiteral("Header"));
        Cabecera(xml);
        xml.writeEndElement();
    }
    xml.writeStartElement(EspacioSOAP11, QStringLiteral("Body"));
    Cuerpo(xml);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // Done on the finished text, so the writer no longer touches the inserted documents. Marker i
    // matches position i in the list.
    for (qsizetype i = 0; i < ContenidosXML.size(); ++i)
        sobre.replace(QStringLiteral("<!--") + MarcaContenidoXML(i) + QStringLiteral("-->"), ContenidosXML[i]);
    ContenidosXML.clear();
    const bool latin1 = Servicio.Codificacion == u"ISO-8859-1";
    if (latin1)
        sobre.replace(QLatin1String("encoding=\"UTF-8\""), QLatin1String("encoding=\"ISO-8859-1\""));
    // Logged after the markers are replaced, so the log shows the full documents.
    Modulo.GuardarLogEnvio(sobre);

    TPeticionHTTP peticion = Modulo.PeticionHTTP(URL, "POST");
    peticion.Cuerpo = latin1 ? sobre.toLatin1() : sobre.toUtf8();
    // The action is quoted even when it is empty, so those services receive a pair of quotes as
    // the header's value.
    peticion.Cabeceras = {{"Content-Type", "text/xml; charset=" + Servicio.Codificacion.toLatin1()},
                          {"SOAPAction", '"' + Servicio.Accion.toUtf8() + '"'}};
    const TRespuestaHTTP respuesta = EnviarPeticionHTTP(peticion);
    // Logged before parsing, so a reply that is no XML can still be read in the log.
    Modulo.GuardarLogRespuesta(QString::fromUtf8(respuesta.Cuerpo));

    TNodoXML raiz;
    // The parser's message is replaced by the HTTP status, which says more when a server answers
    // with, say, an HTML page and a 502.
    try {
        raiz = LeerXML(respuesta.Cuerpo);
    } catch (const Exception &) {
        throw Exception(QStringLiteral("El servicio respondió HTTP ") + QString::number(respuesta.Estado) +
                        QStringLiteral(" sin un sobre SOAP"));
    }
    const TNodoXML *cuerpo = raiz.Nombre == u"Envelope" ? raiz.Hijo(QStringLiteral("Body")) : nullptr;
    if (!cuerpo)
        throw Exception(QStringLiteral("El servicio respondió HTTP ") + QString::number(respuesta.Estado) +
                        QStringLiteral(" sin un sobre SOAP"));
    // Looked at before the status, because SOAP 1.1 faults come with HTTP 500 and the carrier's
    // own message would otherwise be lost behind the number.
    if (const TNodoXML *fallo = cuerpo->Hijo(QStringLiteral("Fault"))) {
        const TNodoXML *codigo = fallo->Hijo(QStringLiteral("faultcode"));
        const TNodoXML *texto = fallo->Hijo(QStringLiteral("faultstring"));
        throw Exception((codigo ? codigo->Texto : QString()) + u' ' + (texto ? texto->Texto : QString()));
    }
    if (respuesta.Estado != 200 || cuerpo->Hijos.isEmpty())
        throw Exception(QStringLiteral("El servicio respondió HTTP ") + QString::number(respuesta.Estado) +
                        QStringLiteral(" sin respuesta de la operación ") + Servicio.Operacion);
    // Returned by value: cuerpo points into raiz, which ends with this function.
    return cuerpo->Hijos.first();
}

} // namespace qvn
