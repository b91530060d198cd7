#include "SuiteTributaria.h"

#include "FirmaXAdES.h"

#include <platform/os/Clock.h>

#include <QFile>

#include <openssl/asn1.h>
#include <openssl/x509.h>

namespace qvn {

QString PathArchivoFirmado(const QString &PathArchivo)
{
    QString firmado = PathArchivo;
    if (firmado.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        firmado.chop(4);
    return firmado + QStringLiteral("_Signed.xml");
}

QDateTime FechaExpiracionCertificado(const QByteArray &CertificadoDER)
{
    const auto *p = reinterpret_cast<const unsigned char *>(CertificadoDER.constData());
    X509 *cert = d2i_X509(nullptr, &p, CertificadoDER.size());
    if (!cert)
        return {};
    QDateTime fecha;
    struct tm t = {};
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
        for (qsizetype i = 0; i < base64.size(); i += 64)
            pem += base64.mid(i, 64) + '\n';
        pem += "-----END CERTIFICATE-----\n";
    }
    return pem;
}

bool TbcTicketBAI::Firmar(const QString &PathArchivo, const QString &HuellaDigital, const QString &TipoUbicacionFirma,
                          const QString &UrlPoliticaFirma, const QString &HashPoliticaFirma, QString &MsgError)
{
    Q_UNUSED(TipoUbicacionFirma);
    MsgError.clear();
    try {
        const std::optional<TCertificadoDigital> certificado = almacen_.Buscar(HuellaDigital);
        if (!certificado) {
            MsgError = QStringLiteral("No se encuentra el certificado ") + HuellaDigital;
            return false;
        }
        QFile origen(PathArchivo);
        if (!origen.open(QIODevice::ReadOnly)) {
            MsgError = QStringLiteral("No se puede leer el archivo ") + PathArchivo;
            return false;
        }
        const QByteArray firmado =
            FirmarXMLXAdES(origen.readAll(), *certificado, {UrlPoliticaFirma, HashPoliticaFirma}, Clock::Now());
        QFile destino(PathArchivoFirmado(PathArchivo));
        if (!destino.open(QIODevice::WriteOnly) || destino.write(firmado) != firmado.size()) {
            MsgError = QStringLiteral("No se puede escribir el archivo ") + destino.fileName();
            return false;
        }
        return true;
    } catch (const Exception &error) {
        MsgError = error.Message();
        return false;
    }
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
        FechaExpiracion = FechaExpiracionCertificado(certificado->CertificadoDER);
        if (certificado->ClavePrivadaPEM.isEmpty()) {
            MsgError = QStringLiteral("El certificado ") + HuellaDigital + QStringLiteral(" no tiene clave privada");
            return false;
        }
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
    return qvn::ValidarXMLConEsquema(PathXML, PathXSD, BasePathImportXSD);
}

} // namespace qvn
