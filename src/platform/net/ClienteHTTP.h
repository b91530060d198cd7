// The one HTTP client of the program's outside services (payment gateway,
// carriers, tax services), over libcurl: a request posts a body and answers
// the status and body. Addresses are https, the server and its host name
// verified against the system's authorities (plus an extra CA file when one
// is named), TLS 1.2 or later; plain http is taken only for this machine
// (loopback). Connection and whole-request time-outs always apply, redirects
// are not followed, and an answer past its size limit is refused. A client
// certificate (PEM) is presented when the request carries one; the answer
// keeps its headers.
// LlamarOperacionSOAP wraps an operation's parameters in a SOAP 1.1
// envelope and reads its return value or its Fault.
#pragma once

#include <platform/rtl/Exceptions.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qvn {

struct TPeticionHTTP
{
    QString Url;
    QByteArray Metodo = "POST"; // any other method sends the body when there is one (PUT)
    QList<QPair<QByteArray, QByteArray>> Cabeceras;
    QByteArray Cuerpo;
    QString ArchivoCA; // extra trusted authorities (PEM), besides the system's
    // The client certificate (with its chain after it) and its unencrypted key, PEM.
    QByteArray CertificadoClientePEM, ClaveClientePEM;
    int SegundosConexion = 15;
    int SegundosEspera = 60; // the whole request
    qsizetype TamanoMaximo = 32 * 1024 * 1024;
};

struct TRespuestaHTTP
{
    int Estado = 0;
    QByteArray TipoContenido;
    QByteArray Cuerpo;
    QList<QPair<QByteArray, QByteArray>> Cabeceras; // in the order received, names as sent
    // The value of a header, its name in any case; empty when absent.
    QByteArray Cabecera(const QByteArray &Nombre) const;
};

// An address refused, a connection, TLS or transfer failure, a time-out, an
// answer too large; a SOAP Fault or an answer that is not the operation's.
class EHTTPError : public Exception
{
public:
    using Exception::Exception;
};
// A transfer that broke after the request went out: nothing or a broken
// answer came back (the peer closed, a receive error, a reply that is no
// HTTP). Worth another try; any other failure is not.
class EHTTPErrorTransitorio : public EHTTPError
{
public:
    using EHTTPError::EHTTPError;
};

// Raises EHTTPError for an address it does not take or a failed transfer;
// any HTTP status is an answer.
TRespuestaHTTP EnviarPeticionHTTP(const TPeticionHTTP &Peticion);

// Whether the address is one the client takes: https, or http to loopback.
bool EsDireccionHTTPAdmitida(const QString &Url);

struct TOperacionSOAP
{
    QString EspacioNombres; // the operation element's namespace
    QString Operacion;      // "trataPeticion"
    QString Accion;         // the SOAPAction header's value
    // Parameter name and text, in order; each text is escaped as XML character data.
    QList<QPair<QString, QString>> Parametros;
};

// The envelope the call posts.
QByteArray SobreSOAP(const TOperacionSOAP &Operacion);

// Posts the operation and answers the text of its return element (the first
// child of the operation's response element). A Fault raises EHTTPError with
// its faultcode and faultstring; so do another status than 200, an answer
// that is not XML and one without the response element.
QString LlamarOperacionSOAP(TPeticionHTTP Peticion, const TOperacionSOAP &Operacion);

} // namespace qvn
