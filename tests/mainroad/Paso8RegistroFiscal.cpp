// Step 8, the tax record: company 1 (B12345678) reports to Gipuzkoa's
// TicketBAI service in test mode, here a loopback stand-in that asks for the
// company's client certificate; the signing and client certificates are a
// test certificate the step makes, in the company's certificate folder and
// named in the INI file. Until the invoicing run signs and sends the
// invoices of a TicketBAI company itself, step 7's invoice 1 is signed in a
// unit of work and sent after it, as the run will. Read back: the stored
// document passes the official schema and xmlsec1's check of its signature,
// the invoice is "Enviado-Correcto" with the signature's first 100
// characters, the exchange is logged and linked, and the identifier and QR
// address carry the check codes recomputed here.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/ServidorTBAIPrueba.h>

#include <genew/core/InstalacionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/db/QVNConexiones.h>
#include <platform/os/Clock.h>
#include <platform/os/Identity.h>
#include <tax/MDTicketBAI.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

using namespace qvn;
using namespace qvn::test;

namespace {

QByteArray LeerArchivo(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The SHA-1 thumbprint of the first certificate of a PEM file.
QString Huella(const QString &PEM)
{
    const QByteArray texto = LeerArchivo(PEM);
    const qsizetype inicio = texto.indexOf("-----BEGIN CERTIFICATE-----") + 27;
    const QByteArray der =
        QByteArray::fromBase64(texto.mid(inicio, texto.indexOf("-----END CERTIFICATE-----") - inicio));
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex().toUpper());
}

// CRC-8, polynomial 0x07, bit by bit, as three digits.
QString CRC8(const QString &Texto)
{
    unsigned crc = 0;
    for (const char c : Texto.toUtf8()) {
        crc ^= quint8(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) & 0xFF : (crc << 1) & 0xFF;
    }
    return QStringLiteral("%1").arg(crc, 3, 10, QLatin1Char('0'));
}

// Runs a tool; its exit code and output.
std::pair<int, QString> Ejecutar(const QString &Programa, const QStringList &Argumentos,
                                 const QProcessEnvironment &Entorno = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(Entorno);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Programa, Argumentos);
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("no termina")};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

} // namespace

PASO_CAMINO(8, RegistroFiscal)
{
    const CertificadosPrueba &certificados = CertificadosCompartidos();
    ASSERT_TRUE(certificados.Creados());
    const TempFolder registros;
    ServidorTBAIPrueba servidor;
    ASSERT_TRUE(servidor.Iniciar(certificados.CertificadoServidor, certificados.ClaveServidor, certificados.CA,
                                 registros.Path()));

    // The settings: the certificate in the company's folder, named in the
    // user's INI section; the stand-in's authority trusted; Gipuzkoa in test
    // mode with the stand-in's addresses.
    const QString carpetaCertificados = QDir(Camino.Carpeta().Path()).filePath(QStringLiteral("Certificados"));
    ASSERT_TRUE(QDir().mkpath(carpetaCertificados));
    ASSERT_TRUE(
        QFile::copy(certificados.PEMCliente, QDir(carpetaCertificados).filePath(QStringLiteral("empresa.pem"))));
    const QString huella = Huella(certificados.PEMCliente);
    const QString seccionUsuario = SeccionConfiguracion + u' ' + LoginUserName();
    GrabarValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("CarpetaCertificados"), carpetaCertificados);
    GrabarValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoCAServiciosWeb"), certificados.CA);
    GrabarValorArchivoINI(QString(), seccionUsuario, QStringLiteral("CertificadoFirmaElectronica"), huella);
    GrabarValorArchivoINI(QString(), seccionUsuario, QStringLiteral("CertificadoOrganismoTributario"), huella);
    GrabarValorArchivoINI(QString(), seccionUsuario, QStringLiteral("TipoUbicacionCertificado"),
                          QStringLiteral("Almacen"));
    TCamino::Sql(QStringLiteral("UPDATE EMPRESA SET Configuracion = '") +
                     EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' +
                     EncriptarTextoQVN(QStringLiteral("Gipuzkoa")) + QStringLiteral("' WHERE Codigo = 1"),
                 ConexionDatabaseGeneral);
    // The company's tax id and name, and its base currency (the euro of step 1) that amounts convert to.
    TCamino::Sql(QStringLiteral(
        "UPDATE PARAGENE SET CIF = 'B12345678', RazonSocial = 'Empresa Uno, S.L.', CodigoMonedaBase = 1"));
    const QString cfg = QStringLiteral("[TBAI]\r\nModo=Pruebas\r\nURLAltaPruebas=") +
                        servidor.Url(QStringLiteral("/alta")) + QStringLiteral("\r\nURLAnulacionPruebas=") +
                        servidor.Url(QStringLiteral("/anulacion")) +
                        QStringLiteral("\r\nURLPoliticaFirma=https://politica.example/ticketbai/firma\r\n"
                                       "HashPoliticaFirma=Nq9ln8v9VlPlbW4mQpTb7mOwEZk3ZDTqTSQ4sEIQoTA=\r\n"
                                       "Version=1.2\r\nURLQRGipuzkoa=https://qr.example/qr/\r\n");
    if (Camino.Filas(QStringLiteral("SELECT IdRegistro FROM PARAFACT")).isEmpty())
        TCamino::Sql(QStringLiteral("INSERT INTO PARAFACT (IdRegistro) VALUES (1)"));
    TCamino::Sql(QStringLiteral("UPDATE PARAFACT SET CfgOrganismoTributario = '") + cfg + u'\'');
    Camino.Cerrar();
    ASSERT_NE(Camino.Arrancar(), nullptr);
    ASSERT_NE(MDTicketBAI, nullptr);
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    // Invoice 1 of step 7 signed in a unit of work, as the run signs its
    // invoices, and sent after it.
    {
        TTransaccion transaccion;
        EXPECT_EQ(MDTicketBAI->FirmarTicketBAI(1), QString());
        EXPECT_TRUE(transaccion.Finalizar());
    }
    EXPECT_EQ(MDTicketBAI->EnviarTicketBAI(1, QStringLiteral("Enviar")), QStringLiteral("Recibido"));
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    // What the stand-in received: the stored document, under the company's certificate.
    ASSERT_EQ(servidor.Peticiones(), 1);
    const QJsonObject peticion = servidor.Peticion(1);
    EXPECT_EQ(peticion.value(QStringLiteral("ruta")).toString(), QStringLiteral("/alta"));
    EXPECT_EQ(peticion.value(QStringLiteral("cliente")).toString(), QStringLiteral("commonName=Empresa de Prueba"));

    const QStringList documento = Camino.Filas(
        QStringLiteral("SELECT Descripcion FROM BLOBTAB WHERE NombreTabla || '' = 'FACTURA' AND ClaveTabla "
                       "|| '' = '1' AND IdObjeto || '' = 'TBAI' AND TipoObjeto || '' = 'XML' AND Objeto = "
                       "CAST(Descripcion AS BLOB)"));
    ASSERT_EQ(documento.size(), 1);
    const QString xml = documento.first();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<T:TicketBai xmlns:T=\"urn:ticketbai:emision\">")));
    EXPECT_EQ(peticion.value(QStringLiteral("cuerpo")).toString(), xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<ImporteTotalFactura>108.90</ImporteTotalFactura>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<NIF>B12345678</NIF>")));

    const QString archivo = QDir(registros.Path()).filePath(QStringLiteral("factura.xml"));
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
    }
    const QString esquemas = SourceDir() + QStringLiteral("/data/XSD/ticketbai");
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("XML_CATALOG_FILES"), esquemas + QStringLiteral("/catalog.xml"));
    const auto [validado, salidaXmllint] =
        Ejecutar(QStringLiteral("xmllint"),
                 {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                  esquemas + QStringLiteral("/ticketBaiV1-2.xsd"), archivo},
                 entorno);
    EXPECT_EQ(validado, 0) << salidaXmllint.toStdString();
    const auto [verificado, salidaXmlsec] = Ejecutar(
        QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), certificados.CA,
                                    QStringLiteral("--id-attr:Id"), QStringLiteral("SignedProperties"), archivo});
    EXPECT_EQ(verificado, 0) << salidaXmlsec.toStdString();

    const QString valorFirma = xml.section(QStringLiteral("<ds:SignatureValue>"), 1)
                                   .section(QStringLiteral("</ds:SignatureValue>"), 0, 0)
                                   .remove(u'\n');
    ASSERT_FALSE(valorFirma.isEmpty());
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT SituacionTBAI, FirmaFactura FROM FACTURA WHERE NumeroFactura = 1")),
              QStringList{QStringLiteral("Enviado-Correcto|") + valorFirma.left(100)});
    // Plain SQLite has not the program's collation: text columns are compared through "|| ''".
    EXPECT_EQ(
        Camino.Filas(QStringLiteral("SELECT L.Tipo, L.Procedencia, L.Documentos, L.XMLEnvio || '' = B.Descripcion "
                                    "|| '', L.XMLRespuesta LIKE '%<Estado>00</Estado>%' FROM LOGSII L JOIN "
                                    "RELACION R ON R.NombreTablaA || '' = 'FACTURA' AND R.ClaveTablaA || '' = "
                                    "'1' AND R.NombreTablaB || '' = 'LOGSII' AND R.ClaveTablaB || '' = "
                                    "CAST(L.Id AS TEXT) JOIN BLOBTAB B ON B.ClaveTabla || '' = '1' AND "
                                    "B.IdObjeto || '' = 'TBAI'")),
        QStringList{QStringLiteral("Enviado|TicketBAI|1|1|1")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT COUNT(*) FROM RELACION NOT INDEXED")),
              QStringList{QStringLiteral("1")});

    QString id, qr;
    MDTicketBAI->SetTicketBAIValues(1, id, qr);
    ASSERT_EQ(id.size(), 39);
    const QString cuerpoId = QStringLiteral("TBAI-B12345678-") + Clock::Today().toString(QStringLiteral("ddMMyy")) +
                             u'-' + valorFirma.left(13) + u'-';
    EXPECT_EQ(id, cuerpoId + CRC8(cuerpoId));
    QString idCodificado = id;
    idCodificado.replace(u'+', QStringLiteral("%2B"))
        .replace(u'/', QStringLiteral("%2F"))
        .replace(u'=', QStringLiteral("%3D"));
    const QString cuerpoQR =
        QStringLiteral("https://qr.example/qr/?id=") + idCodificado + QStringLiteral("&s=&nf=1&i=108.90");
    EXPECT_EQ(qr, cuerpoQR + QStringLiteral("&cr=") + CRC8(cuerpoQR));
}
