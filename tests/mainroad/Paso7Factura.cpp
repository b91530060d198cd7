// Step 7, the invoice: until the note form is on the road, note 1 is
// invoiced as that form's invoicing button does it: the run's parameters
// reset, the series with its function and VAT mode set, the invoicing run
// made, asked for the note and freed. Series 1 of four digits numbers its
// first invoice 1001, with the order's figures (gross 100.00, commercial
// discount 10.00, base 90.00 at 21 %, VAT 18.90, total 108.90); the note's
// line carries the invoice, one receivable of 108.90 falls due a month of
// 30 days later (payment method 1), and the lock "Facturación" is free.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>

#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <platform/os/Clock.h>
#include <platform/sql/NamedLocks.h>
#include <sales/MDFacturacion.h>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(7, Factura)
{
    ASSERT_NE(MDFacturacion, nullptr);
    // Step 11 invoices the same note again on this copy, under the invoice-record service.
    TCamino::CopiarBase(Camino.ArchivoEmpresa(), Camino.Carpeta().File(QStringLiteral("antes_de_facturar.db")));
    const int albaran = 1;
    QString msg;
    const int numero = TCamino::FacturarAlbaran(albaran, 1, msg);
    EXPECT_EQ(numero, 1001);
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    const QDate hoy = Clock::Today();
    EXPECT_EQ(Camino.Filas(QStringLiteral(
                  "SELECT NumeroFactura, date(Fecha), CodigoCliente, Nombre, CodigoFPago, printf('%.2f', "
                  "ImporteBruto), printf('%.2f', ImporteDtoComercial), printf('%.2f', BaseImponible1), printf('%.2f', "
                  "PorcentajeIVA1), printf('%.2f', ImporteIVA1), printf('%.2f', BaseImponible2), printf('%.2f', "
                  "TotalFactura), EmpresaContable, Contabilizada FROM FACTURA")),
              QStringList{QStringLiteral("1001|") + hoy.toString(Qt::ISODate) +
                          QStringLiteral("|1|Cliente Uno Ñ|1|100.00|10.00|90.00|21.00|18.90|0.00|108.90|1|NO")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroAlbaran, Linea, NumeroFactura, NumeroFacturaProvisional FROM "
                                          "LALBARAN")),
              QStringList{QStringLiteral("1|1|1001|0")});
    // Payment method 1 counts its 30 days as a month.
    EXPECT_EQ(
        Camino.Filas(QStringLiteral("SELECT NumeroEfecto, NumeroOrden, date(FechaVencimiento), printf('%.2f', "
                                    "Importe) FROM COBRO")),
        QStringList{QStringLiteral("1001|1|") + hoy.addMonths(1).toString(Qt::ISODate) + QStringLiteral("|108.90")});
    EXPECT_EQ(MDFacturacion->SituacionAlbaran(albaran), QStringLiteral("Facturado"));

    // Another program takes the lock at once.
    sql::NamedLocks otro(Camino.Carpeta().Path());
    const QString bloqueo = ConexionServicio(ConexionDatabase)->DatabaseName() + QStringLiteral(".Facturación");
    EXPECT_NO_THROW(otro.Acquire(bloqueo, 0));
    otro.ReleaseAll();
}
