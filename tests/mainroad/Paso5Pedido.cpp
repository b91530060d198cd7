// Step 5, the order: "&Introducción de Pedidos de Cliente" from the menu, F5
// numbers order 1, customer 1 brings its defaults (10 % commercial discount,
// payment method 1, currency 1), and one line of 10 x A-001 typed into the
// lines grid is priced by the form: tariff 1's 10.00, the VAT of its type
// (21 %) and the amount 100.00. Posting the line puts the order's state,
// freight terms and net weight on the header; its totals come from the
// order function: base 90.00 after the customer's 10 %, VAT 18.90, total
// 108.90. The company's freight terms (the general "Debidos", no threshold
// for free freight) stand, as the customer has none of its own.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <orders/MDPedidos.h>
#include <orders/entrada/Pedipedi.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(5, Pedido)
{
    auto *pedidos = Camino.Abrir<TfPEDIPEDI>({QStringLiteral("&Introducción de Pedidos de Cliente")});
    ASSERT_NE(pedidos, nullptr);
    TCamino::Tecla(pedidos, vk::VK_F5);
    ASSERT_EQ(pedidos->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(pedidos->EditCodigo->text(), QStringLiteral("1"));
    TCamino::Escribir(pedidos->EditCodigoCliente, QStringLiteral("1"));
    // Leaving the customer brings its defaults and goes on to "Su Pedido".
    TCamino::Escribir(pedidos->EditSuPedido, QString());
    EXPECT_EQ(pedidos->Table1->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Cliente Uno Ñ"));

    // Entering the lines posts the header and starts the first line.
    TQVNDBGrid *lineas = pedidos->DBGridLineas;
    lineas->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(pedidos->Table1->State(), TDataSetState::dsBrowse) << Camino.Mensajes().join(u'|').toStdString();
    ASSERT_EQ(pedidos->Table2->State(), TDataSetState::dsInsert);
    TCamino::IrAColumna(*lineas, QStringLiteral("CodigoArticulo"));
    TCamino::EscribirCelda(lineas->View(), QStringLiteral("A-001"));
    EXPECT_EQ(pedidos->Table2->FieldByName(QStringLiteral("Descripcion"))->AsString(),
              QStringLiteral("Tornillo A-001"));
    TCamino::IrAColumna(*lineas, QStringLiteral("Cantidad"));
    TCamino::EscribirCelda(lineas->View(), QStringLiteral("10"));
    QTest::mouseClick(pedidos->pbConforme, Qt::LeftButton);
    // The click leaves the grid, which posts the line; no empty line follows it.
    EXPECT_EQ(pedidos->Table2->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(pedidos->EditTotalRegistro->Caption(), QStringLiteral("108,90"));
    pedidos->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroRegistro, CodigoCliente, Nombre, printf('%.2f', DtoComercial), "
                                          "CodigoFPago, CodigoMoneda, Estado, TipoPortes, printf('%.2f', PesoNeto), "
                                          "date(Fecha) = date('now', 'localtime') FROM PEDIDO")),
              QStringList{QStringLiteral("1|1|Cliente Uno Ñ|10.00|1|1|Pendiente|Pagados|0.00|1")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroRegistro, Linea, CodigoArticulo, Descripcion, printf('%.2f', "
                                          "Cantidad), printf('%.2f', Precio), printf('%.2f', Importe), printf('%.2f', "
                                          "PorcentajeIVA), Estado FROM LPEDIDO")),
              QStringList{QStringLiteral("1|1|A-001|Tornillo A-001|10.00|10.00|100.00|21.00|Pendiente")});

    TTotalesPedido totales;
    MDPedidos->CalculaTotalesPedido(1, QString(), totales);
    EXPECT_EQ(totales.Subtotal.Rescaled(2).ToString(), "100.00");
    EXPECT_EQ(totales.ImporteDtoComercial.Rescaled(2).ToString(), "10.00");
    EXPECT_EQ(totales.BaseImponible.Rescaled(2).ToString(), "90.00");
    EXPECT_EQ(totales.Impuestos.Rescaled(2).ToString(), "18.90");
    EXPECT_EQ(totales.TotalPedido.Rescaled(2).ToString(), "108.90");
    EXPECT_EQ(totales.PorcentajeIVA[0].Normalized().ToString(), "21");
}
