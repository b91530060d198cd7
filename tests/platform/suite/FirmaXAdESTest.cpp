// XAdES signatures checked by xmlsec1 against the test CA (a changed
// document fails; the signed copy is the owner's alone), and the
// schema check that reads imports only from the local folder, never from the
// network.
#include <platform/suite/FirmaXAdES.h>
#include <platform/suite/SuiteTributaria.h>

#include <support/ServidorSMTPPrueba.h>
#include <support/TempFolder.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Gives xmlsec1's exit code, 0 for a good signature, or -1 if the program did not start or finish
// within a minute, so a missing program never passes as a valid signature. --id-attr declares Id
// as the identifier of SignedProperties; with no DTD to say so, the signature's reference to that
// element could not be resolved.
int Verificar(const QString &Archivo)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmlsec1"),
            {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), CertificadosCompartidos().CA,
             QStringLiteral("--id-attr:Id"), QStringLiteral("SignedProperties"), Archivo});
    return p.waitForFinished(60000) ? p.exitCode() : -1;
}

TEST(FirmaXAdES, LaFirmaSeVerificaYUnCambioLaRompe)
{
    const CertificadosPrueba &c = CertificadosCompartidos();
    ASSERT_TRUE(c.Creados());
    TempFolder carpeta;
    QFile::copy(c.PEMCliente, carpeta.File(QStringLiteral("cliente.pem")));
    TAlmacenCertificados almacen(carpeta.Path(), [](const QString &, bool) { return QString(); });
    QFile pem(c.PEMCliente);
    ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
    const QByteArray texto = pem.readAll();
    // 27 is the length of the BEGIN line, so the slice holds just the Base64 text between the two
    // marks. Its line breaks do no harm, as fromBase64 skips characters outside the alphabet.
    const qsizetype inicio = texto.indexOf("-----BEGIN CERTIFICATE-----") + 27;
    const QByteArray der =
        QByteArray::fromBase64(texto.mid(inicio, texto.indexOf("-----END CERTIFICATE-----") - inicio));
    // A certificate's fingerprint is the digest of its DER bytes, not of the PEM text. Here it is
    // passed in capitals and without colons.
    const QString huella =
        QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex().toUpper());

    const QString archivo = carpeta.File(QStringLiteral("doc.xml"));
    // The prefix, the namespace and the escaped "&" are there to show that signing leaves the
    // document's text as it was written.
    EscribirArchivo(archivo, "<T:Doc xmlns:T=\"urn:prueba\"><Importe>1 &amp; 2</Importe></T:Doc>");
    QString msg;
    TbcTicketBAI firmante(almacen);
    ASSERT_TRUE(firmante.Firmar(archivo, huella, QString(), QStringLiteral("https://politica.example/firma"),
                                QStringLiteral("aGFzaA=="), msg))
        << msg.toStdString();
    // The signed copy goes beside the source with "_Signed" before the extension; doc.xml itself
    // is not the file checked below.
    const QString firmado = carpeta.File(QStringLiteral("doc_Signed.xml"));
    // The signed copy is the owner's alone, whatever the document's own permissions.
    EXPECT_EQ(QFile::permissions(firmado) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    QFile f(firmado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray documento = f.readAll();
    f.close();
    // The signature is placed inside the root element, after its last child, and what comes before
    // it matches the source byte for byte.
    EXPECT_TRUE(documento.startsWith("<T:Doc xmlns:T=\"urn:prueba\"><Importe>1 &amp; 2</Importe><ds:Signature"));
    EXPECT_TRUE(documento.contains("<xades:Identifier>https://politica.example/firma</xades:Identifier>"));
    EXPECT_EQ(Verificar(firmado), 0);

    QByteArray cambiado = documento;
    // One digit of the signed content changes and the XML stays well formed, so it is the digest
    // that fails and not the parser.
    cambiado.replace("1 &amp; 2", "1 &amp; 3");
    EscribirArchivo(firmado, cambiado);
    // Verificar also gives a nonzero result when xmlsec1 cannot run; the check for 0 above shows
    // that it does.
    EXPECT_NE(Verificar(firmado), 0);

    // An unknown fingerprint gives false and a message that names it, not an exception.
    EXPECT_FALSE(firmante.Firmar(archivo, QStringLiteral("00"), QString(), QString(), QString(), msg));
    EXPECT_EQ(msg, QStringLiteral("No se encuentra el certificado 00"));
}

TEST(FirmaXAdES, ElEsquemaLeeSusImportacionesSoloDeLaCarpetaLocal)
{
    TempFolder carpeta;
    // The type of Doc lives in the imported namespace, so the schema cannot be compiled unless the
    // import is found. Its address is a remote one on purpose.
    EscribirArchivo(
        carpeta.File(QStringLiteral("principal.xsd")),
        "<schema xmlns=\"http://www.w3.org/2001/XMLSchema\" xmlns:o=\"urn:otro\" targetNamespace=\"urn:doc\">"
        "<import namespace=\"urn:otro\" schemaLocation=\"http://esquemas.example/otro.xsd\"/>"
        "<element name=\"Doc\" type=\"o:Numero\"/></schema>");
    EscribirArchivo(carpeta.File(QStringLiteral("doc.xml")), "<d:Doc xmlns:d=\"urn:doc\">12</d:Doc>");
    // Without a local copy of the import the check fails and says why.
    const QString sinCopia = ValidarXMLConEsquema(carpeta.File(QStringLiteral("doc.xml")),
                                                  carpeta.File(QStringLiteral("principal.xsd")), carpeta.Path());
    EXPECT_TRUE(sinCopia.contains(QStringLiteral("No hay copia local de http://esquemas.example/otro.xsd")))
        << sinCopia.toStdString();
    // The local copy is found by the last part of the import's address, otro.xsd, in the folder
    // passed as third argument. Its pattern takes digits only: "12" fits and "doce" does not.
    EscribirArchivo(carpeta.File(QStringLiteral("otro.xsd")),
                    "<schema xmlns=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:otro\">"
                    "<simpleType name=\"Numero\"><restriction base=\"string\"><pattern value=\"\\d+\"/></restriction>"
                    "</simpleType></schema>");
    // An empty string means that the document is valid; any other result is the reason why it is
    // not.
    EXPECT_EQ(ValidarXMLConEsquema(carpeta.File(QStringLiteral("doc.xml")),
                                   carpeta.File(QStringLiteral("principal.xsd")), carpeta.Path()),
              QString());
    EscribirArchivo(carpeta.File(QStringLiteral("doc.xml")), "<d:Doc xmlns:d=\"urn:doc\">doce</d:Doc>");
    EXPECT_FALSE(ValidarXMLConEsquema(carpeta.File(QStringLiteral("doc.xml")),
                                      carpeta.File(QStringLiteral("principal.xsd")), carpeta.Path())
                     .isEmpty());
    // A missing main schema has its own message with the full path, apart from the one for a
    // missing import.
    EXPECT_EQ(ValidarXMLConEsquema(carpeta.File(QStringLiteral("doc.xml")), carpeta.File(QStringLiteral("no.xsd")),
                                   carpeta.Path()),
              QStringLiteral("No existe el esquema ") + carpeta.File(QStringLiteral("no.xsd")));
}

} // namespace
