// The suite's file operations: the schema check agrees with xmllint (network
// off) on a valid and an invalid document of each Facturae schema shipped,
// gzip files read back by gzip, a damaged one refused with "Error:", the
// certificate expiry, and a Facturae file signed under the published
// policy that xmlsec1 verifies.
#include <platform/os/Clock.h>
#include <platform/suite/SuiteTributaria.h>

#include <support/Programas.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/TempFolder.h>

#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Builds the path from the source folder, so the tests find their data whatever folder they are
// started from.
QString Fuente(const QString &Ruta)
{
    return SourceDir() + u'/' + Ruta;
}

// Gives an empty array when the file cannot be opened, so a caller that needs the data must check
// for that.
QByteArray Leer(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Working files and the certificate store have separate folders. almacen takes its path from
// almacenes, which must be declared first, and it is built before SetUp copies the PEM file: the
// tests rely on the store finding files added after it was made.
class SuiteTributaria : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CertificadosCompartidos().Creados());
        QFile::copy(CertificadosCompartidos().PEMCliente, almacenes.File(QStringLiteral("cliente.pem")));
    }
    TempFolder carpeta, almacenes;
    TAlmacenCertificados almacen{almacenes.Path(), [](const QString &, bool) { return QString(); }};
};

} // namespace

TEST_F(SuiteTributaria, ElValidadorCoincideConXmllintSinRed)
{
    const QByteArray v322 = Leer(Fuente(QStringLiteral("tests/platform/suite/datos/facturae-3.2.2.xml")));
    // Without this check a missing data file would turn every case into an empty document.
    ASSERT_FALSE(v322.isEmpty());
    // The 3.2.1 document is made from the 3.2.2 one by changing the namespace and the version
    // number, so both carry the same invoice.
    QByteArray v321 = v322;
    v321.replace("http://www.facturae.gob.es/formato/Versiones/Facturaev3_2_2.xml",
                 "http://www.facturae.es/Facturae/2014/v3.2.1/Facturae")
        .replace("<SchemaVersion>3.2.2<", "<SchemaVersion>3.2.1<");
    const QString xsd = Fuente(QStringLiteral("data/XSD/facturae"));
    // The invalid cases differ from a valid one in a single value, or in the schema they are
    // checked against. replace() changes the array it is called on, so the cases work on copies of
    // v322 and v321.
    struct Caso
    {
        const char *Nombre;
        QByteArray Documento;
        const char *Esquema;
        bool Valido;
    } casos[] = {
        {"3.2.2 válido", v322, "Facturaev3_2_2.xsd", true},
        {"3.2.2 con modalidad X", QByteArray(v322).replace("<Modality>I<", "<Modality>X<"), "Facturaev3_2_2.xsd",
         false},
        {"3.2.1 válido", v321, "Facturaev3_2_1.xsd", true},
        {"3.2.1 con país de dos letras", QByteArray(v321).replace("<CountryCode>ESP<", "<CountryCode>ES<"),
         "Facturaev3_2_1.xsd", false},
        {"3.2.2 contra el esquema 3.2.1", v322, "Facturaev3_2_1.xsd", false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        const QString archivo = carpeta.File(QStringLiteral("doc.xml"));
        EscribirArchivo(archivo, caso.Documento);
        const QString esquema = xsd + u'/' + QLatin1String(caso.Esquema);
        // The schema folder is passed as well, as the place where imports are looked up; xmllint
        // gets --nonet for the same reason.
        const QString mensaje = TbcUtilidades::ValidarXMLConEsquema(archivo, esquema, xsd);
        const auto [codigo, salida] =
            CodigoYSalida(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"),
                                                      QStringLiteral("--schema"), esquema, archivo});
        // Each result is compared with the expected one and not with the other, so two validators
        // that are wrong in the same way do not pass.
        EXPECT_EQ(mensaje.isEmpty(), caso.Valido) << mensaje.toStdString();
        EXPECT_EQ(codigo == 0, caso.Valido) << salida.toStdString();
    }
}

TEST_F(SuiteTributaria, GzipSeLeeConGzipYUnArchivoDanadoDaError)
{
    // More than 600 kB of text with letters of two bytes, enough to need several rounds with a
    // buffer of usual size.
    QByteArray datos;
    for (int i = 0; i < 20000; ++i)
        datos += "Línea " + QByteArray::number(i) + " de la declaración\n";
    const QString llano = carpeta.File(QStringLiteral("lroe.xml"));
    const QString comprimido = carpeta.File(QStringLiteral("lroe.xml.gz"));
    EscribirArchivo(llano, datos);
    EXPECT_EQ(TbcGZIP::ComprimirArchivo(llano, comprimido), QString());
    // The plain file is removed so that the bytes read back below can only come from gzip.
    QFile::remove(llano);
    // gzip writes to the name without .gz, which is llano again. -k keeps the compressed file,
    // which the rest of the test still needs.
    const auto [codigo, salida] = CodigoYSalida(
        QStringLiteral("gzip"), {QStringLiteral("-d"), QStringLiteral("-k"), QStringLiteral("-f"), comprimido});
    ASSERT_EQ(codigo, 0) << salida.toStdString();
    EXPECT_EQ(Leer(llano), datos);

    const QString vuelta = carpeta.File(QStringLiteral("vuelta.xml"));
    EXPECT_EQ(TbcGZIP::DescomprimirArchivo(comprimido, vuelta), QString());
    EXPECT_EQ(Leer(vuelta), datos);

    const QByteArray gz = Leer(comprimido);
    // The first case loses the end of the data and with it the checksum and length that close a
    // gzip file. The second keeps the size and overwrites bytes 40 to 69.
    const struct
    {
        const char *Nombre;
        QByteArray Contenido;
    } danados[] = {{"cortado", gz.left(gz.size() / 2)},
                   {"con bytes cambiados", QByteArray(gz).replace(40, 30, QByteArray(30, 'x'))}};
    for (const auto &caso : danados) {
        SCOPED_TRACE(caso.Nombre);
        const QString danado = carpeta.File(QStringLiteral("danado.gz"));
        const QString destino = carpeta.File(QStringLiteral("danado.xml"));
        EscribirArchivo(danado, caso.Contenido);
        EXPECT_TRUE(TbcGZIP::DescomprimirArchivo(danado, destino).startsWith(QStringLiteral("Error:")));
        // A failed run must leave no partial output, even if it had already written some when the
        // damage was found. The next case uses the same path and counts on it being free.
        EXPECT_FALSE(QFile::exists(destino));
    }
    // A missing source is reported in the returned text too, with the same start as damaged data.
    EXPECT_TRUE(TbcGZIP::ComprimirArchivo(carpeta.File(QStringLiteral("no-existe")), comprimido)
                    .startsWith(QStringLiteral("Error:")));
    EXPECT_TRUE(TbcGZIP::DescomprimirArchivo(carpeta.File(QStringLiteral("no-existe")), vuelta)
                    .startsWith(QStringLiteral("Error:")));
}

TEST_F(SuiteTributaria, CertificadoExpiradoOAusente)
{
    const QString huella = HuellaCertificadoPEM(CertificadosCompartidos().PEMCliente);
    // The clock is shared by the whole process. The guard puts it back on every way out, including
    // an ASSERT that returns early, so later tests do not run in the future.
    const auto reloj = qScopeGuard([] { Clock::Reset(); });
    TbcUtilidades utilidades(&almacen);
    QDateTime expiracion;
    EXPECT_FALSE(utilidades.EsCertificadoExpirado(huella, expiracion));
    // The date is needed for the next step: adding a day to an invalid one would give no usable
    // time.
    ASSERT_TRUE(expiracion.isValid());
    Clock::Set(expiracion.addDays(1));
    EXPECT_TRUE(utilidades.EsCertificadoExpirado(huella, expiracion));
    EXPECT_TRUE(expiracion.isValid());
    // A certificate that is not found counts as expired. The caller can tell the two apart by the
    // date, which is valid for one that has really expired and is cleared here.
    EXPECT_TRUE(utilidades.EsCertificadoExpirado(QStringLiteral("00AA"), expiracion));
    EXPECT_FALSE(expiracion.isValid());
}

TEST_F(SuiteTributaria, FacturaeFirmadaSeVerificaBajoLaPoliticaPublicada)
{
    const QString archivo = carpeta.File(QStringLiteral("FacE00001234.xml"));
    // The source starts with a UTF-8 byte order mark, so the signer must accept a file that has
    // one.
    EscribirArchivo(archivo, "\xEF\xBB\xBF" + Leer(Fuente(QStringLiteral("tests/platform/suite/datos/facturae-3.2.2.xml"))));
    TbcFacturaE firmante(almacen);
    QString msg;
    ASSERT_TRUE(firmante.FirmarFacturaE(archivo, HuellaCertificadoPEM(CertificadosCompartidos().PEMCliente), msg))
        << msg.toStdString();
    const QString firmado = carpeta.File(QStringLiteral("FacE00001234_signed.xml"));
    // The helper must give the name that the signer really used, since it is how a caller can find
    // the signed file.
    EXPECT_EQ(PathFacturaEFirmada(archivo), firmado);
    const QByteArray texto = Leer(firmado);
    EXPECT_TRUE(texto.contains("politica_de_firma_formato_facturae_v3_1.pdf</xades:Identifier>"));
    // The algorithm and the value are searched for as one text, so a digest of another kind, or
    // one placed elsewhere, does not match.
    EXPECT_TRUE(texto.contains("<ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
                               "<ds:DigestValue>Ohixl6upD6av8N7pEvDABhEL6hM=</ds:DigestValue>"));
    // xmlsec1 trusts the test CA alone, so the certificate chain is checked along with the
    // digests.
    const auto [codigo, salida] =
        CodigoYSalida(QStringLiteral("xmlsec1"),
                      {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), CertificadosCompartidos().CA,
                       QStringLiteral("--id-attr:Id"), QStringLiteral("SignedProperties"), firmado});
    EXPECT_EQ(codigo, 0) << salida.toStdString();
    const QString xsd = Fuente(QStringLiteral("data/XSD/facturae"));
    // The signed file must still fit the schema, which checks that the signature stands where
    // Facturae allows it.
    EXPECT_EQ(TbcUtilidades::ValidarXMLConEsquema(firmado, xsd + QStringLiteral("/Facturaev3_2_2.xsd"), xsd),
              QString());

    // An unknown fingerprint gives false and a message; its wording is left open here.
    EXPECT_FALSE(firmante.FirmarFacturaE(archivo, QStringLiteral("00AA"), msg));
    EXPECT_FALSE(msg.isEmpty());
}
