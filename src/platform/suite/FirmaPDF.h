// Electronic signatures of PDF files. Signing appends an incremental update
// after the source's unchanged bytes: a signature field whose /Contents holds
// a detached CMS SignedData (SHA-256, the certificate and its chain, a signed
// signing time) over every byte but that /Contents (/ByteRange), an
// /AcroForm with /SigFlags 3, a widget on page 1 showing the signer and the
// time, and a cross-reference section of the same kind as the file's last one
// (table or stream) pointing back with /Prev. libqpdf only reads the object
// structure; OpenSSL makes and checks the signatures. The widget's rectangle
// is in points from the bottom-left corner of the page.
#pragma once

#include <platform/suite/AlmacenCertificados.h>

#include <QDateTime>
#include <QList>
#include <QString>

namespace qvn {

class EFirmaPDFError : public Exception
{
public:
    using Exception::Exception;
};

struct TRectanguloFirma
{
    bool Visible = true;
    int X1 = 20, Y1 = 0, X2 = 100, Y2 = 100;
};

// How the source's bytes reach the signed file: copied by the kernel where it
// can (by reading where it cannot), or always by reading.
enum class TCopiaFirma
{
    Automatica,
    Lectura
};

// Signs Origen into Destino, written beside, synced to the disk and renamed
// when whole (the same path signs in place). The certificate must carry its private key.
// Raises EFirmaPDFError with the reason (an encrypted or damaged source, a
// certificate without key, a file that cannot be written).
void FirmarArchivoPDF(const QString &Origen, const QString &Destino, const TCertificadoDigital &Certificado,
                      const TRectanguloFirma &Rectangulo, const QDateTime &Momento,
                      TCopiaFirma Copia = TCopiaFirma::Automatica);

struct TVerificacionFirmaPDF
{
    QString Firmante;    // the signer certificate's common name
    QString Emisor;      // its issuer's common name
    QString NumeroSerie; // upper-case hexadecimal
    QDateTime Momento;   // the signed signing time (invalid when absent)
    bool Integra = false;
    bool CubreDocumento = false; // the byte range reaches the end of the file
    QString Error;               // why it is not intact
};

// The signatures of a PDF file, in file order. Integrity is the CMS signature
// over the signed bytes; the chain is not checked against trusted roots.
// Raises EFirmaPDFError when the file cannot be read as a PDF.
QList<TVerificacionFirmaPDF> VerificarFirmasPDF(const QString &Archivo);

} // namespace qvn
