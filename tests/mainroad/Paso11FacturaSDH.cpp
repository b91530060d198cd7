// Step 11, the invoice on the invoice-record service: the company file as
// step 7 found it (its copy) stands in for the road's; company 1 reports to
// the service (TicketBAI off), here a loopback stand-in that checks the
// company's and installation's identifiers. Note 1 is invoiced as step 7
// does it: the run has the service check invoice 1 inside its unit of
// work and sends its record after it. Read back: the invoice and its
// receivable written, its state "Enviado-Correcto", the QR link and the
// record the service answered kept with it. The road's own file and tax
// authority come back at the end.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>
#include <support/ServidorSDHPrueba.h>
#include <support/ServidorSMTPPrueba.h>

#include <genew/core/ServicioSQL.h>
#include <genew/data/Encriptacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/ModuloDatos.h>

#include <QFile>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(11, FacturaSDH)
{
    const CertificadosPrueba &certificados = CertificadosCompartidos();
    ASSERT_TRUE(certificados.Creados());
    const TempFolder registros;
    ServidorSDHPrueba servidor;
    ASSERT_TRUE(servidor.Iniciar(certificados.CertificadoServidor, certificados.ClaveServidor, registros.Path(),
                                 QStringLiteral("7"), QStringLiteral("INST-1")));

    const QString empresa = Camino.ArchivoEmpresa();
    const QString camino = Camino.Carpeta().File(QStringLiteral("camino.db"));
    const QString antes = Camino.Carpeta().File(QStringLiteral("antes_de_facturar.db"));
    ASSERT_TRUE(QFile::exists(antes));
    Camino.Cerrar();
    TCamino::CopiarBase(empresa, camino);
    TCamino::CopiarBase(antes, empresa);
    ASSERT_NE(Camino.Arrancar(), nullptr);

    // The service's settings; the company's tax id and name (step 8 set them on the road's file).
    TCamino::OrganismoTributario(QStringLiteral("SDH"));
    TCamino::Sql(QStringLiteral(
        "UPDATE PARAGENE SET CIF = 'B12345678', RazonSocial = 'Empresa Uno, S.L.', CodigoMonedaBase = 1"));
    if (Camino.Filas(QStringLiteral("SELECT IdRegistro FROM PARAFACT")).isEmpty())
        TCamino::Sql(QStringLiteral("INSERT INTO PARAFACT (IdRegistro) VALUES (1)"));
    TCamino::Sql(QStringLiteral("UPDATE PARAFACT SET CfgOrganismoTributario = '[SDH]\r\nURL=") +
                 servidor.Url(QStringLiteral("/")) +
                 QStringLiteral("\r\nCompanyId=7\r\nInstallationId=INST-1\r\nLOGSDH=NO\r\n'"));
    Camino.Cerrar();
    ASSERT_NE(Camino.Arrancar(), nullptr);
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    EXPECT_EQ(ModuloDatos->RegimenesTributarios().TieneSDH, QStringLiteral("SI"));

    QString msg;
    const int numero = TCamino::FacturarAlbaran(1, msg);
    EXPECT_EQ(numero, 1) << msg.toStdString();
    // The company's separator (PARAGENE's default "@") follows the service's state.
    EXPECT_EQ(msg, QStringLiteral("N.Factura 1 Correcto@"));
    // The replies' report is the one window the run shows.
    const QStringList mensajes = Camino.Mensajes();
    EXPECT_EQ(mensajes.size(), 1) << mensajes.join(u'\n').toStdString();

    // The check inside the invoice's unit of work, then the record.
    ASSERT_EQ(servidor.Peticiones(), 2);
    EXPECT_EQ(servidor.Peticion(1).value(QStringLiteral("ruta")).toString(),
              QStringLiteral("/invoicing/checknewsales"));
    EXPECT_EQ(servidor.Peticion(2).value(QStringLiteral("ruta")).toString(), QStringLiteral("/invoicing/newsales"));

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroFactura, printf('%.2f', TotalFactura), SituacionSDH FROM "
                                          "FACTURA")),
              QStringList{QStringLiteral("1|108.90|Enviado-Correcto")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroAlbaran, Linea, NumeroFactura FROM LALBARAN")),
              QStringList{QStringLiteral("1|1|1")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroEfecto, printf('%.2f', Importe) FROM COBRO")),
              QStringList{QStringLiteral("1|108.90")});
    // Plain SQLite has not the program's collation: text columns are compared through "|| ''".
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Ubicacion FROM DOCUTRON WHERE NombreTabla || '' = 'FACTURA' AND "
                                          "ClaveTabla || '' = '1' AND Nombre || '' = 'urlQR'")),
              QStringList{QStringLiteral("https://sdh.example/qr?n=1")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT COUNT(*) FROM BLOBTAB WHERE NombreTabla || '' = 'FACTURA' AND "
                                          "ClaveTabla || '' = '1' AND IdObjeto || '' = 'SDH'")),
              QStringList{QStringLiteral("1")});

    // The road's own file and tax authority again.
    TCamino::OrganismoTributario(QStringLiteral("Gipuzkoa"));
    Camino.Cerrar();
    TCamino::CopiarBase(camino, empresa);
    ASSERT_NE(Camino.Arrancar(), nullptr);
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT SituacionTBAI FROM FACTURA WHERE NumeroFactura = 1")),
              QStringList{QStringLiteral("Enviado-Correcto")});
}
