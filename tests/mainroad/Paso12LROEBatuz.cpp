// Step 12, the invoice in a Batuz return: the company file as step 7 found
// it (its copy) stands in for the road's; company 1 reports to Bizkaia in
// test mode (model 240), here the loopback stand-in, with the certificates
// step 8 put in the INI file. Note 1 is invoiced as step 7 does it: the run
// signs invoice 1 inside its unit of work and, in Bizkaia, leaves the
// sending to the list. The check of pending invoices announces it and opens
// "Envío de Facturas a TicketBAI/BATUZ", where it is marked and sent: one
// LROE return, gzip-compressed with the Batuz headers. Read back: the return
// passes the published LROE schema and carries the stored signed document,
// which passes the TicketBAI schema and xmlsec1's check; the invoice is
// "Enviado-Correcto", the exchange logged as the 240 book and linked, no
// working file left. The road's own file and tax authority come back at the end.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/ServidorTBAIPrueba.h>

#include <genew/core/ServicioSQL.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNQuery.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/ui/StdCtrls.h>
#include <tax/EnvioFacturasTBAI.h>
#include <tax/MDTicketBAI.h>
#include <tax/Tbaisrve.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

using namespace qvn;
using namespace qvn::test;

namespace {

// A tool run with the catalog of a schema folder: its exit code and output.
std::pair<int, QString> Herramienta(const QString &Programa, const QStringList &Argumentos, const QString &Esquemas)
{
    QProcess p;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("XML_CATALOG_FILES"), Esquemas + QStringLiteral("/catalog.xml"));
    p.setProcessEnvironment(entorno);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Programa, Argumentos);
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("no termina")};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

void Escribir(const QString &Archivo, const QByteArray &Datos)
{
    QFile f(Archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Datos);
}

TfTBAISRVE *ListaAbierta()
{
    TComponent &registro = TApplicationRegistry::Instance();
    for (int i = registro.ComponentCount() - 1; i >= 0; --i)
        if (auto *form = dynamic_cast<TfTBAISRVE *>(registro.Components(i)))
            return form;
    return nullptr;
}

} // namespace

PASO_CAMINO(12, LROEBatuz)
{
    const CertificadosPrueba &certificados = CertificadosCompartidos();
    ASSERT_TRUE(certificados.Creados());
    const TempFolder registros;
    ServidorTBAIPrueba servidor;
    ASSERT_TRUE(servidor.Iniciar(certificados.CertificadoServidor, certificados.ClaveServidor, certificados.CA,
                                 registros.Path()));

    const QString empresa = Camino.ArchivoEmpresa();
    const QString camino = Camino.Carpeta().File(QStringLiteral("camino_batuz.db"));
    const QString antes = Camino.Carpeta().File(QStringLiteral("antes_de_facturar.db"));
    ASSERT_TRUE(QFile::exists(antes));
    Camino.Cerrar();
    TCamino::CopiarBase(empresa, camino);
    TCamino::CopiarBase(antes, empresa);
    ASSERT_NE(Camino.Arrancar(), nullptr);

    // Bizkaia, model 240, in test mode against the stand-in; the company's
    // tax id and name and its base currency (step 8 set them on the road's file).
    TCamino::OrganismoTributario(QStringLiteral("Bizkaia-240"));
    TCamino::Sql(QStringLiteral(
        "UPDATE PARAGENE SET CIF = 'B12345678', RazonSocial = 'Empresa Uno, S.L.', CodigoMonedaBase = 1"));
    if (Camino.Filas(QStringLiteral("SELECT IdRegistro FROM PARAFACT")).isEmpty())
        TCamino::Sql(QStringLiteral("INSERT INTO PARAFACT (IdRegistro) VALUES (1)"));
    TCamino::Sql(
        QStringLiteral("UPDATE PARAFACT SET CfgOrganismoTributario = '[TBAI]\r\nModo=Pruebas\r\nURLAltaPruebas=") +
        servidor.Url(QStringLiteral("/alta")) + QStringLiteral("\r\nURLAnulacionPruebas=") +
        servidor.Url(QStringLiteral("/anulacion")) +
        QStringLiteral("\r\nURLPoliticaFirma=https://politica.example/ticketbai/firma\r\n"
                       "HashPoliticaFirma=Nq9ln8v9VlPlbW4mQpTb7mOwEZk3ZDTqTSQ4sEIQoTA=\r\nVersion=1.2\r\n"
                       "URLQRBizkaia=https://qr.example/qr/\r\n'"));
    Camino.Cerrar();
    ASSERT_NE(Camino.Arrancar(), nullptr);
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    ASSERT_EQ(ModuloDatos->RegimenesTributarios().TieneBATUZ, QStringLiteral("SI"));
    ASSERT_NE(MDTicketBAI, nullptr);

    QString msg;
    EXPECT_EQ(TCamino::FacturarAlbaran(1, msg), 1);
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    EXPECT_EQ(servidor.Peticiones(), 0);
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT SituacionTBAI FROM FACTURA WHERE NumeroFactura = 1")),
              QStringList{QStringLiteral("Pendiente")});

    // The pending invoice is announced and the list opens on it.
    EXPECT_TRUE(MDTicketBAI->CheckFacturasTBAIPendientes());
    EXPECT_EQ(Camino.Mensajes(), QStringList{QStringLiteral("I: Tiene facturas pendientes de enviar a TicketBAI. "
                                                            "Debe realizar este proceso inmediatamente. ")});
    TfTBAISRVE *lista = ListaAbierta();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->QryF->RecordCount(), 1);
    lista->pbSeleccionar_Todo->Click();
    const QString clave = ClaveFacturaTBAI(QStringLiteral("1"), QString(), QStringLiteral("Pendiente"));
    EXPECT_EQ(lista->Marca(clave), QStringLiteral("SI"));
    Camino.Responder({QStringLiteral("SI")});
    lista->pbEnviar_Alta->Click();
    // The confirmation, then the replies' report.
    const QStringList mensajes = Camino.Mensajes();
    EXPECT_EQ(mensajes.size(), 2) << mensajes.join(u'\n').toStdString();
    EXPECT_NE(lista->Marca(clave), QStringLiteral("SI"));
    lista->pbSalir->Click();

    // The return the stand-in received: compressed, with the Batuz headers, under the company's certificate.
    ASSERT_EQ(servidor.Peticiones(), 1);
    const QJsonObject peticion = servidor.Peticion(1);
    EXPECT_EQ(peticion.value(QStringLiteral("errores")).toArray(), QJsonArray());
    EXPECT_EQ(peticion.value(QStringLiteral("ruta")).toString(), QStringLiteral("/alta"));
    EXPECT_EQ(peticion.value(QStringLiteral("cliente")).toString(), QStringLiteral("commonName=Empresa de Prueba"));
    EXPECT_TRUE(peticion.value(QStringLiteral("cabeceras"))
                    .toObject()
                    .value(QStringLiteral("eus-bizkaia-n3-data"))
                    .toString()
                    .contains(QStringLiteral("\"drs\":{\"mode\":\"240\"")));
    const QString declaracion = peticion.value(QStringLiteral("cuerpo")).toString();
    const QString lroe = SourceDir() + QStringLiteral("/data/XSD/lroe");
    const QString archivoDeclaracion = QDir(registros.Path()).filePath(QStringLiteral("declaracion.xml"));
    Escribir(archivoDeclaracion, declaracion.toUtf8());
    const auto [declaracionValida, salidaLROE] =
        Herramienta(QStringLiteral("xmllint"),
                    {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                     lroe + QStringLiteral("/v1.0.7/LROE_PJ_240_1_1_FacturasEmitidas_ConSG_AltaPeticion_V1_0_2.xsd"),
                     archivoDeclaracion},
                    lroe);
    EXPECT_EQ(declaracionValida, 0) << salidaLROE.toStdString();

    // The return carries the stored signed document, which is valid and verifies.
    const QStringList documento = Camino.Filas(
        QStringLiteral("SELECT Descripcion FROM BLOBTAB WHERE NombreTabla || '' = 'FACTURA' AND ClaveTabla || '' = "
                       "'1' AND IdObjeto || '' = 'TBAI'"));
    ASSERT_EQ(documento.size(), 1);
    const QString xml = documento.first();
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(declaracion.section(QStringLiteral("<TicketBai>"), 1)
                                                           .section(QStringLiteral("</TicketBai>"), 0, 0)
                                                           .toLatin1())),
              xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<ImporteTotalFactura>108.90</ImporteTotalFactura>")));
    const QString ticketbai = SourceDir() + QStringLiteral("/data/XSD/ticketbai");
    const QString archivoFactura = QDir(registros.Path()).filePath(QStringLiteral("factura.xml"));
    Escribir(archivoFactura, xml.toUtf8());
    const auto [facturaValida, salidaXmllint] =
        Herramienta(QStringLiteral("xmllint"),
                    {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                     ticketbai + QStringLiteral("/ticketBaiV1-2.xsd"), archivoFactura},
                    ticketbai);
    EXPECT_EQ(facturaValida, 0) << salidaXmllint.toStdString();
    const auto [verificada, salidaXmlsec] =
        Herramienta(QStringLiteral("xmlsec1"),
                    {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), certificados.CA,
                     QStringLiteral("--id-attr:Id"), QStringLiteral("SignedProperties"), archivoFactura},
                    ticketbai);
    EXPECT_EQ(verificada, 0) << salidaXmlsec.toStdString();

    // Plain SQLite has not the program's collation: text columns are compared through "|| ''".
    const QString valorFirma = xml.section(QStringLiteral("<ds:SignatureValue>"), 1)
                                   .section(QStringLiteral("</ds:SignatureValue>"), 0, 0)
                                   .remove(u'\n');
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT SituacionTBAI, FirmaFactura FROM FACTURA WHERE NumeroFactura = 1")),
              QStringList{QStringLiteral("Enviado-Correcto|") + valorFirma.left(100)});
    EXPECT_EQ(Camino.Filas(QStringLiteral(
                  "SELECT L.Procedencia, L.Libro, L.Tipo, L.Documentos, L.XMLRespuesta LIKE '%Correcto%' FROM LOGSII "
                  "L JOIN RELACION R ON R.NombreTablaA || '' = 'FACTURA' AND R.ClaveTablaA || '' = '1' AND "
                  "R.NombreTablaB || '' = 'LOGSII' AND R.ClaveTablaB || '' = CAST(L.Id AS TEXT)")),
              QStringList{QStringLiteral("BATUZ|240_FE_CSG|Alta|1,|1")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT COUNT(*) FROM LOGSII NOT INDEXED")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(QDir(ParametrosAplicacion.DirectorioTemporal)
                  .entryList({QStringLiteral("*LROE*"), QStringLiteral("*_peticion_Resp.xml")}, QDir::Files),
              QStringList());

    // The road's own file and tax authority again.
    TCamino::OrganismoTributario(QStringLiteral("Gipuzkoa"));
    Camino.Cerrar();
    TCamino::CopiarBase(camino, empresa);
    ASSERT_NE(Camino.Arrancar(), nullptr);
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT SituacionTBAI FROM FACTURA WHERE NumeroFactura = 1")),
              QStringList{QStringLiteral("Enviado-Correcto")});
}
