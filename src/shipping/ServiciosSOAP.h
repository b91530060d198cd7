// The carriers' SOAP services without a SOAP runtime: one table of the
// module's clients (HTTPRIO_*), each operation with its SOAPAction, the
// namespace of its request element and the envelope's encoding; SOAP 1.1
// envelopes written with QXmlStreamWriter, posted with the program's HTTP
// client and read back into a small element tree. The namespaces and
// actions follow the carriers' published service descriptions.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>

class QXmlStreamWriter;

namespace qvn {

class TMDServiciosWeb;

inline const QString EspacioSOAP11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

struct TServicioSOAP
{
    QString Componente; // "HTTPRIO_DHL"
    QString Operacion;  // "createShipmentRequest"
    QString Accion;     // the SOAPAction header
    QString EspacioNombres;
    QString Codificacion; // "UTF-8" or "ISO-8859-1"
};

// The entry of the client's operation; raises when the table has none.
const TServicioSOAP &ServicioSOAP(const QString &Componente, const QString &Operacion);

// An element of a reply: its local name, attributes by local name, text and children in order.
struct TNodoXML
{
    QString Nombre;
    QMap<QString, QString> Atributos;
    QString Texto;
    QList<TNodoXML> Hijos;

    // The first child of that name; nullptr when none.
    const TNodoXML *Hijo(const QString &Nombre) const;
    // Every child of that name.
    QList<const TNodoXML *> HijosLlamados(const QString &Nombre) const;
    // The element at the "/"-separated path of children; nullptr when any step is missing.
    const TNodoXML *Ruta(const QString &Ruta) const;
    // The first element of that name at any depth, this one included; nullptr when none.
    const TNodoXML *Buscar(const QString &Nombre) const;
    // Every element of that name at any depth, in document order.
    QList<const TNodoXML *> BuscarTodos(const QString &Nombre) const;
};

// The text of the node's first child of that name; empty when none.
QString TextoHijo(const TNodoXML &Nodo, const QString &Nombre);
inline QString TextoHijo(const TNodoXML &Nodo, const char *Nombre)
{
    return TextoHijo(Nodo, QString::fromLatin1(Nombre));
}

// Posts the envelope (Cabecera writes the children of soapenv:Header, none
// when empty; Cuerpo those of soapenv:Body) to URL and answers the first
// element of the reply's Body. The exchange goes to the module's log. A
// Fault raises an Exception with its faultcode and faultstring; so do a
// status other than 200, a reply that is no envelope, and any transport failure.
TNodoXML LlamarServicioSOAP(TMDServiciosWeb &Modulo, const TServicioSOAP &Servicio, const QString &URL,
                            const std::function<void(QXmlStreamWriter &Xml)> &Cabecera,
                            const std::function<void(QXmlStreamWriter &Xml)> &Cuerpo);

// A value inside a document written by hand: "&", "<" and ">" escaped (so no
// "]]>" is left to end a CDATA wrapper early), and '"' in an attribute.
QString TextoXML(const QString &Valor, bool Atributo = false);

// The operation's element with one text child per argument, in order, all in
// the service's namespace.
void EscribirOperacion(QXmlStreamWriter &Xml, const TServicioSOAP &Servicio,
                       const QList<QPair<QString, QString>> &Argumentos);

// A document written by hand placed as it stands, as the XML content of the
// element being written (an operation's argument of type XML): its bytes
// reach the carrier unchanged.
void EscribirContenidoXML(QXmlStreamWriter &Xml, const QString &Documento);

// The address of a carrier's service, the configuration key Clave; raises
// naming the key when it is empty: nothing is sent to a built-in address.
QString DireccionServicio(const QString &Cfg, const QString &Clave);

// A label or document a carrier sent in base64; raises when it is not base64.
QByteArray DecodificarBase64(const QString &Texto);

// The first element of a document as a tree; raises when it is no XML.
TNodoXML LeerXML(const QByteArray &Texto);

} // namespace qvn
