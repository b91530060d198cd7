// The company's certificate store: a folder (named by a setting) of PKCS#12
// (.p12, .pfx) and PEM (.pem, .crt, .cer) files, read by OpenSSL and indexed
// once by the SHA-1 thumbprint of each file's own certificate (the first of
// a PEM file; the rest is its chain). One interface serves the PDF signer,
// the HTTP client and XML signing. Smart cards and tokens are not read.
#pragma once

#include <platform/rtl/Exceptions.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qvn {

struct TCertificadoDigital
{
    QString Huella;         // SHA-1 of the DER, upper-case hexadecimal
    QByteArray NumeroSerie; // most significant byte first
    QString Sujeto;
    QString Archivo;
    QByteArray CertificadoDER;
    QList<QByteArray> CadenaDER; // the issuers the file carries
    QByteArray ClavePrivadaPEM;  // unencrypted PKCS#8 PEM; empty when the file has no key
};

class ECertificadoError : public Exception
{
public:
    using Exception::Exception;
};

class TAlmacenCertificados
{
public:
    // PedirClave gives the passphrase of a protected file ("" when none is known);
    // it is asked again (with Reintento true) when the first one does not open it.
    using TPedirClave = std::function<QString(const QString &Archivo, bool Reintento)>;
    TAlmacenCertificados(QString Carpeta, TPedirClave PedirClave);

    // The certificate of a thumbprint (blanks, colons and marks ignored);
    // nothing when no file holds it. A file that cannot be read (a wrong
    // passphrase, a damaged file) raises ECertificadoError with the reason.
    std::optional<TCertificadoDigital> Buscar(const QString &Huella);
    static QString NormalizarHuella(const QString &Huella);

private:
    void Indexar();
    TCertificadoDigital Leer(const QString &Archivo);

    QString carpeta_;
    TPedirClave pedirClave_;
    bool indexado_ = false;
    QHash<QString, TCertificadoDigital> indice_;
    QStringList errores_;
};

// A hexadecimal text read two characters at a time from its end (a leading
// odd character ends up last): the byte order of a number reversed.
QString InvertirParesHex(const QString &Texto);

} // namespace qvn
