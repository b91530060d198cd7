// The certificate store over PKCS#12 and PEM files made at test time.
#include <platform/suite/AlmacenCertificados.h>

#include <support/ServidorSMTPPrueba.h>
#include <support/TempFolder.h>

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

QString HuellaOpenSSL(const QString &Certificado)
{
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("x509"), QStringLiteral("-in"), Certificado, QStringLiteral("-noout"),
             QStringLiteral("-fingerprint"), QStringLiteral("-sha1")});
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).section(u'=', 1).trimmed(); // "AB:CD:..."
}

class Almacen : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(certificados.Creados()); }
    QString Copiar(const QString &origen, const QString &nombre)
    {
        const QString destino = almacen.File(nombre);
        EXPECT_TRUE(QFile::copy(origen, destino));
        return destino;
    }
    TempFolder carpeta;
    CertificadosPrueba certificados{carpeta.Path()};
    TempFolder almacen;
};

TEST_F(Almacen, AThumbprintFindsThePkcs12AndThePemCertificate)
{
    const QString huella = HuellaOpenSSL(carpeta.File(QStringLiteral("cliente.pem")));
    ASSERT_FALSE(huella.isEmpty());
    struct Caso
    {
        QString Origen, Nombre;
    } casos[] = {{certificados.PKCS12Cliente, QStringLiteral("empresa.p12")},
                 {certificados.PEMCliente, QStringLiteral("empresa.pem")}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre.toStdString());
        TempFolder propio;
        QFile::copy(caso.Origen, propio.File(caso.Nombre));
        int preguntas = 0;
        TAlmacenCertificados store(propio.Path(), [&](const QString &, bool) {
            ++preguntas;
            return QStringLiteral("prueba");
        });
        // Written as the desktop shows it: spaced, lower case.
        const std::optional<TCertificadoDigital> c = store.Buscar(huella.toLower().replace(u':', u' '));
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->Huella, TAlmacenCertificados::NormalizarHuella(huella));
        EXPECT_EQ(c->NumeroSerie, QByteArray::fromHex("0A0B0C0D0E"));
        EXPECT_TRUE(c->Sujeto.contains(QStringLiteral("Empresa de Prueba")));
        EXPECT_EQ(c->CadenaDER.size(), 1) << "the CA travels with it";
        EXPECT_TRUE(c->ClavePrivadaPEM.startsWith("-----BEGIN PRIVATE KEY-----"));
        EXPECT_FALSE(store.Buscar(QStringLiteral("00")).has_value());
        EXPECT_EQ(preguntas, caso.Nombre.endsWith(QStringLiteral(".p12")) ? 1 : 0) << "asked once, indexed once";
    }
}

TEST_F(Almacen, AWrongPassphraseIsReportedWithItsReason)
{
    Copiar(certificados.PKCS12Cliente, QStringLiteral("empresa.p12"));
    int preguntas = 0;
    TAlmacenCertificados store(almacen.Path(), [&](const QString &, bool) {
        ++preguntas;
        return QStringLiteral("mala");
    });
    try {
        store.Buscar(QStringLiteral("AA"));
        FAIL() << "no error";
    } catch (const ECertificadoError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("clave incorrecta"))) << error.Message().toStdString();
    }
    EXPECT_EQ(preguntas, 2) << "asked again once";
}

TEST(InvertirParesHex, ReversesTheByteOrder)
{
    EXPECT_EQ(InvertirParesHex(QStringLiteral("0A0B0C")), QStringLiteral("0C0B0A"));
    EXPECT_EQ(InvertirParesHex(QStringLiteral("ABC")), QStringLiteral("BCA"));
    EXPECT_EQ(InvertirParesHex(QString()), QString());
}

} // namespace
