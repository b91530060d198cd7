// Step 7, the invoice: note 1 on "Introducción de &Albaranes", its
// "Facturar" button clicked and "SI" to "¿Está seguro de actualizar el
// Albarán como una Factura ahora?". The note numbered without series belongs
// to no series and no series of automatic invoicing is set, so the invoice
// takes the next number outside the series: 1, with the order's figures
// (gross 100.00, commercial discount 10.00, base 90.00 at 21 %, VAT 18.90,
// total 108.90); "Listado de Facturas" opens on it for printing. The note's
// line carries the invoice, one receivable of 108.90 falls due a month of
// 30 days later (payment method 1), and the lock "Facturación" is free.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>

#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/sql/NamedLocks.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/Factalba.h>
#include <sales/Factlfac.h>
#include <sales/MDFacturacion.h>

#include <QTest>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(7, Factura)
{
    ASSERT_NE(MDFacturacion, nullptr);
    // Step 11 invoices the same note again on this copy, under the invoice-record service.
    TCamino::CopiarBase(Camino.ArchivoEmpresa(), Camino.Carpeta().File(QStringLiteral("antes_de_facturar.db")));
    const int albaran = 1, factura = 1;
    auto *albaranes = Camino.Abrir<TfFACTALBA>({QStringLiteral("Introducción de &Albaranes")});
    ASSERT_NE(albaranes, nullptr);
    ASSERT_EQ(albaranes->Table1->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger(), albaran);
    Camino.Responder({QStringLiteral("SI")});
    QTest::mouseClick(albaranes->pbImprimir3_Facturar, Qt::LeftButton);
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(),
              QStringList{QStringLiteral("C: ¿Está seguro de actualizar el Albarán como una Factura ahora?")});
    auto *listado =
        dynamic_cast<TfFACTLFAC *>(TApplicationRegistry::Instance().FindComponent(QStringLiteral("fFACTLFAC")));
    ASSERT_NE(listado, nullptr);
    EXPECT_EQ(listado->DesdeFactura->Text(), QString::number(factura));
    listado->Close();
    albaranes->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    const QDate hoy = Clock::Today();
    EXPECT_EQ(Camino.Filas(QStringLiteral(
                  "SELECT NumeroFactura, date(Fecha), CodigoCliente, Nombre, CodigoFPago, printf('%.2f', "
                  "ImporteBruto), printf('%.2f', ImporteDtoComercial), printf('%.2f', BaseImponible1), printf('%.2f', "
                  "PorcentajeIVA1), printf('%.2f', ImporteIVA1), printf('%.2f', BaseImponible2), printf('%.2f', "
                  "TotalFactura), EmpresaContable, Contabilizada FROM FACTURA")),
              QStringList{QString::number(factura) + u'|' + hoy.toString(Qt::ISODate) +
                          QStringLiteral("|1|Cliente Uno Ñ|1|100.00|10.00|90.00|21.00|18.90|0.00|108.90|1|NO")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroAlbaran, Linea, NumeroFactura, NumeroFacturaProvisional FROM "
                                          "LALBARAN")),
              QStringList{QStringLiteral("1|1|1|0")});
    // Payment method 1 counts its 30 days as a month.
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroEfecto, NumeroOrden, date(FechaVencimiento), printf('%.2f', "
                                          "Importe) FROM COBRO")),
              QStringList{QStringLiteral("1|1|") + hoy.addMonths(1).toString(Qt::ISODate) + QStringLiteral("|108.90")});
    EXPECT_EQ(MDFacturacion->SituacionAlbaran(albaran), QStringLiteral("Facturado"));

    // Another program takes the lock at once.
    sql::NamedLocks otro(Camino.Carpeta().Path());
    const QString bloqueo = ConexionServicio(ConexionDatabase)->DatabaseName() + QStringLiteral(".Facturación");
    EXPECT_NO_THROW(otro.Acquire(bloqueo, 0));
    otro.ReleaseAll();
}
