/*
 * Signs XML files, checks certificate expiry and packs or unpacks gzip files for the tax modules.
 * Both signing classes share FirmarArchivo, which finds the certificate by thumbprint, signs the
 * whole file in memory and writes the copy under a name derived from the source; they differ in
 * policy and naming. The expiry checks go through FechaExpiracionCertificado and compare with
 * Clock::Now(). Failures come back as a false result with a message, as an error text, or, for
 * EsCertificadoExpirado, as true.
 */
#include "SuiteTributaria.h"

#include "FirmaXAdES.h"

#include <platform/os/Clock.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <openssl/asn1.h>
#include <openssl/x509.h>

namespace qvn {

// "T1.XML" gives "T1_Signed.xml"; a name without that ending keeps all of it, so "T1.txt" gives
// "T1.txt_Signed.xml".
QString PathArchivoFirmado(const QString &PathArchivo)
{
    QString firmado = PathArchivo;
    if (firmado.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        firmado.chop(4);
    return firmado + QStringLiteral("_Signed.xml");
}

QDateTime FechaExpiracionCertificado(const QByteArray &CertificadoDER)
{
    // d2i_X509 advances the pointer it is given, so it gets a copy and not the array's own.
    const auto *p = reinterpret_cast<const unsigned char *>(CertificadoDER.constData());
    X509 *cert = d2i_X509(nullptr, &p, CertificadoDER.size());
    if (!cert)
        return {};
    QDateTime fecha;
    struct tm t = {};
    // The time returned by X509_get0_notAfter belongs to cert and must be read before X509_free.
    // struct tm counts years from 1900 and months from 0: March 2027 arrives as 127 and 2. The
    // result is in UTC.
    if (ASN1_TIME_to_tm(X509_get0_notAfter(cert), &t) == 1)
        fecha =
            QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
    X509_free(cert);
    return fecha;
}

QByteArray CertificadoConCadenaPEM(const TCertificadoDigital &Certificado)
{
    QByteArray pem;
    for (const QByteArray &der : QList<QByteArray>{Certificado.CertificadoDER} + Certificado.CadenaDER) {
        pem += "-----BEGIN CERTIFICATE-----\n";
        const QByteArray base64 = der.toBase64();
        // PEM wraps its base64 at 64 characters: a 1000-byte certificate gives 1336 characters,
        // that is 20 full lines and one of 56.
        for (qsizetype i = 0; i < base64.size(); i += 64)
            pem += base64.mid(i, 64) + '\n';
        pem += "-----END CERTIFICATE-----\n";
    }
    return pem;
}

namespace {

// Signs PathArchivo with the certificate of the thumbprint into Destino.
bool FirmarArchivo(TAlmacenCertificados &Almacen, const QString &PathArchivo, const QString &Destino,
                   const QString &HuellaDigital, const TPoliticaFirma &Politica, QString &MsgError)
{
    // Cleared first, so that a message from an earlier call cannot remain after a success.
    MsgError.clear();
    try {
        const std::optional<TCertificadoDigital> certificado = Almacen.Buscar(HuellaDigital);
        if (!certificado) {
            MsgError = QStringLiteral("No se encuentra el certificado ") + HuellaDigital;
            return false;
        }
        QFile origen(PathArchivo);
        if (!origen.open(QIODevice::ReadOnly)) {
            MsgError = QStringLiteral("No se puede leer el archivo ") + PathArchivo;
            return false;
        }
        const QByteArray firmado = FirmarXMLXAdES(origen.readAll(), *certificado, Politica, Clock::Now());
        // QSaveFile writes to a temporary file and takes the final name only in commit(). Any
        // earlier return discards it and leaves a previous signed copy as it was. Permissions are
        // set before the content is written.
        QSaveFile destino(Destino);
        // The signed copy is the owner's alone, as every file the tax documents leave.
        if (!destino.open(QIODevice::WriteOnly) ||
            !destino.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            destino.write(firmado) != firmado.size() || !destino.commit()) {
            MsgError = QStringLiteral("No se puede escribir el archivo ") + Destino;
            return false;
        }
        // Exceptions that do not derive from Exception pass on to the caller.
        return true;
    } catch (const Exception &error) {
        MsgError = error.Message();
        return false;
    }
}

} // namespace

bool TbcTicketBAI::Firmar(const QString &PathArchivo, const QString &HuellaDigital, const QString &TipoUbicacionFirma,
                          const QString &UrlPoliticaFirma, const QString &HashPoliticaFirma, QString &MsgError)
{
    // The policy below gives only its address and hash; the third member, the one PoliticaFacturae
    // fills with the digest algorithm, keeps its default.
    Q_UNUSED(TipoUbicacionFirma);
    return FirmarArchivo(almacen_, PathArchivo, PathArchivoFirmado(PathArchivo), HuellaDigital,
                         {UrlPoliticaFirma, HashPoliticaFirma}, MsgError);
}

bool TbcTicketBAI::EsCertificadoTBAIValido(const QString &HuellaDigital, QDateTime &FechaExpiracion, QString &MsgError)
{
    MsgError.clear();
    FechaExpiracion = {};
    try {
        const std::optional<TCertificadoDigital> certificado = almacen_.Buscar(HuellaDigital);
        if (!certificado) {
            MsgError = QStringLiteral("No se encuentra el certificado ") + HuellaDigital;
            return false;
        }
        // Set before the checks that follow, so the caller gets the date even when the certificate
        // is refused for having no key or having expired.
        FechaExpiracion = FechaExpiracionCertificado(certificado->CertificadoDER);
        if (certificado->ClavePrivadaPEM.isEmpty()) {
            MsgError = QStringLiteral("El certificado ") + HuellaDigital + QStringLiteral(" no tiene clave privada");
            return false;
        }
        // An unreadable date counts as expired. The comparison is strict: a certificate expiring
        // at exactly this instant still passes.
        if (!FechaExpiracion.isValid() || FechaExpiracion < Clock::Now()) {
            MsgError = QStringLiteral("El certificado ") + HuellaDigital + QStringLiteral(" ha caducado");
            return false;
        }
        return true;
    } catch (const Exception &error) {
        MsgError = error.Message();
        return false;
    }
}

QString TbcUtilidades::ValidarXMLConEsquema(const QString &PathXML, const QString &PathXSD,
                                            const QString &BasePathImportXSD)
{
    // The qvn:: prefix is needed: the bare name would find this member and call itself without
    // end.
    return qvn::ValidarXMLConEsquema(PathXML, PathXSD, BasePathImportXSD);
}

// Answers true whenever the date cannot be established: no store, a store error, no such
// certificate or an unreadable one. An invalid FechaExpiracion tells those cases from a real
// expiry. Only ECertificadoError is caught here.
bool TbcUtilidades::EsCertificadoExpirado(const QString &HuellaDigital, QDateTime &FechaExpiracion)
{
    FechaExpiracion = {};
    if (!almacen_)
        return true;
    std::optional<TCertificadoDigital> certificado;
    try {
        certificado = almacen_->Buscar(HuellaDigital);
    } catch (const ECertificadoError &) {
        return true;
    }
    if (!certificado)
        return true;
    FechaExpiracion = FechaExpiracionCertificado(certificado->CertificadoDER);
    return !FechaExpiracion.isValid() || FechaExpiracion < Clock::Now();
}

QString TbcGZIP::ComprimirArchivo(const QString &PathArchivo, const QString &PathArchivoDestino)
{
    QFile origen(PathArchivo);
    if (!origen.open(QIODevice::ReadOnly))
        return QStringLiteral("Error: No se puede leer el archivo ") + PathArchivo;
    // Written beside the target, which takes its name only once whole.
    const QString temporal = PathArchivoDestino + QStringLiteral(".tmp");
    // Level 9 is zlib's strongest and slowest compression.
    gzFile gz = gzopen(QFile::encodeName(temporal).constData(), "wb9");
    if (!gz)
        return QStringLiteral("Error: No se puede escribir el archivo ") + PathArchivoDestino;
    QByteArray bloque(64 * 1024, Qt::Uninitialized);
    bool correcto = true;
    // read gives 0 at the end and -1 on error, so an error enters the body and clears correcto. A
    // 150000-byte file goes through as blocks of 65536, 65536 and 18928.
    for (qint64 leidos; correcto && (leidos = origen.read(bloque.data(), bloque.size())) != 0;)
        correcto = leidos > 0 && gzwrite(gz, bloque.constData(), unsigned(leidos)) == int(leidos);
    // gzclose writes out the last compressed data, so its result decides whether the file is
    // whole. It stands before && so that it runs, and frees gz, after a failed loop too.
    correcto = gzclose(gz) == Z_OK && correcto;
    if (correcto) {
        // QFile::rename does not replace an existing file, so the old target has to go first.
        QFile::remove(PathArchivoDestino);
        correcto = QFile::rename(temporal, PathArchivoDestino);
    }
    if (!correcto) {
        QFile::remove(temporal);
        return QStringLiteral("Error: No se puede comprimir el archivo ") + PathArchivo;
    }
    return {};
}

// The target is a QSaveFile: each return before commit() drops what was written and keeps any
// earlier file of that name.
QString TbcGZIP::DescomprimirArchivo(const QString &PathArchivo, const QString &PathArchivoDestino)
{
    // Checked before the target is opened, so a missing source is the error reported even if the
    // target cannot be written either.
    if (!QFileInfo::exists(PathArchivo))
        return QStringLiteral("Error: No se puede leer el archivo ") + PathArchivo;
    QSaveFile destino(PathArchivoDestino);
    if (!destino.open(QIODevice::WriteOnly))
        return QStringLiteral("Error: No se puede escribir el archivo ") + PathArchivoDestino;
    gzFile gz = gzopen(QFile::encodeName(PathArchivo).constData(), "rb");
    if (!gz)
        return QStringLiteral("Error: No se puede leer el archivo ") + PathArchivo;
    QByteArray bloque(64 * 1024, Qt::Uninitialized);
    int leidos = 0;
    bool escrito = true;
    // gzread gives the number of expanded bytes, 0 at the end and -1 on error, so leidos must be 0
    // after a complete read.
    while (escrito && (leidos = gzread(gz, bloque.data(), unsigned(bloque.size()))) > 0)
        escrito = destino.write(bloque.constData(), leidos) == leidos;
    // A stream cut short reads as its end; gzclose tells it apart.
    const bool integro = gzclose(gz) == Z_OK && leidos == 0;
    if (!integro)
        return QStringLiteral("Error: El archivo ") + PathArchivo + QStringLiteral(" no es un gzip válido");
    if (!escrito || !destino.commit())
        return QStringLiteral("Error: No se puede escribir el archivo ") + PathArchivoDestino;
    return {};
}

// Only the file name is split, so dots in folder names do not matter: "/a.b/F1.v2.xml" gives
// "/a.b/F1_signed.xml".
QString PathFacturaEFirmada(const QString &PathArchivo)
{
    const QFileInfo info(PathArchivo);
    return info.dir().filePath(info.fileName().section(u'.', 0, 0) + QStringLiteral("_signed.xml"));
}

// The address, the document's hash and the hash's algorithm (SHA-1) go together: changing one
// means changing the others to match.
TPoliticaFirma TbcFacturaE::PoliticaFacturae()
{
    return {QStringLiteral("http://www.facturae.es/politica_de_firma_formato_facturae/"
                           "politica_de_firma_formato_facturae_v3_1.pdf"),
            QStringLiteral("Ohixl6upD6av8N7pEvDABhEL6hM="), QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1")};
}

// Uses the policy fixed when the object was built, PoliticaFacturae() unless the constructor was
// given another.
bool TbcFacturaE::FirmarFacturaE(const QString &PathArchivo, const QString &HuellaDigital, QString &MsgError)
{
    return FirmarArchivo(almacen_, PathArchivo, PathFacturaEFirmada(PathArchivo), HuellaDigital, politica_, MsgError);
}

} // namespace qvn
