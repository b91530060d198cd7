// XAdES-EPES enveloped signatures of XML documents (the tax services'
// invoices and returns) by libxmlsec1 over OpenSSL: the whole document and
// the signed properties (signing time, the signer's certificate digest and
// issuer, the signature policy by its identifier and digest) are referenced
// and signed with the certificate's key, RSA or ECDSA with SHA-256; the
// certificate travels in KeyInfo. Also the schema check of a document
// against an XSD file whose imports are read from a local folder only.
#pragma once

#include "AlmacenCertificados.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qvn {

class EFirmaXMLError : public Exception
{
public:
    using Exception::Exception;
};

struct TPoliticaFirma
{
    QString Identificador; // the policy's URL
    QString Huella;        // its digest, Base64
    // The digest's algorithm, as the policy publishes it.
    QString AlgoritmoHuella = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");
};

// The signed document (UTF-8, without XML declaration), the signature the
// last child of the document element. Raises EFirmaXMLError when the
// document is not XML, the certificate has no key or the signing fails.
QByteArray FirmarXMLXAdES(const QByteArray &Documento, const TCertificadoDigital &Certificado,
                          const TPoliticaFirma &Politica, const QDateTime &Momento);

// Empty when the file is valid against the schema, else the messages of the
// check. Imports and includes are read from BaseImportaciones (through the
// catalog.xml there when it maps the address, else by the address's file
// name), never from the network. A schema is read once and kept while its
// file stays the same; the certificate's key is read once for a run of signatures.
QString ValidarXMLConEsquema(const QString &PathXML, const QString &PathXSD, const QString &BaseImportaciones);

} // namespace qvn
