// Step 13, the purchase order: supplier 1 is written through InsertSQL (the
// program has no supplier master yet): "Proveedor Uno", payment method 1,
// currency 1, VAT "Normal", "Nacional", account 40000001. The order form,
// opened by its name as the customer order follow-up opens it, numbers order
// 1 with F5, supplier 1 brings its defaults, and one line of 50 x A-001 at
// 5,00 is typed into the lines grid: amount 250.00 at the article's 21 %.
// The order and its line are "Pendiente", its type "Normal" (no purchasing
// parameters yet), and its totals from the purchase totals function are
// 250.00, 52.50 and 302.50.
#include "CaminoPrincipal.h"

#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/MDCompras.h>
#include <purchasing/pedidos/Ccompedi.h>

#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(13, PedidoCompra)
{
    ASSERT_TRUE(InsertSQL(QStringLiteral("PROVEEDR\r\nCodigo=1\r\nNombre=Proveedor Uno\r\nCodigoFPago=1\r\n"
                                         "CodigoMoneda=1\r\nModalidadIVA=Normal\r\nOrigen=Nacional\r\n"
                                         "CuentaContable=40000001")));

    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fCCOMPEDI")), abierto, QStringLiteral("fCCOMPEDI"));
    auto *pedidos = dynamic_cast<TfCCOMPEDI *>(abierto);
    ASSERT_NE(pedidos, nullptr);
    EXPECT_EQ(pedidos->Caption(), QStringLiteral("Introducción de Pedidos a Proveedor"));
    TCamino::Tecla(pedidos, vk::VK_F5);
    ASSERT_EQ(pedidos->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(pedidos->EditCodigo->text(), QStringLiteral("1"));
    TCamino::Escribir(pedidos->EditCodigoProveedor, QStringLiteral("1"));
    TCamino::Escribir(pedidos->EditSuPedido, QString());
    EXPECT_EQ(pedidos->Table1->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Proveedor Uno"));

    // Entering the lines posts the header and starts the first line.
    TQVNDBGrid *lineas = pedidos->DBGridLineas;
    lineas->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(pedidos->Table1->State(), TDataSetState::dsBrowse) << Camino.Mensajes().join(u'|').toStdString();
    ASSERT_EQ(pedidos->Table2->State(), TDataSetState::dsInsert);
    TCamino::IrAColumna(*lineas, QStringLiteral("CodigoArticulo"));
    TCamino::EscribirCelda(lineas->View(), QStringLiteral("A-001"));
    TCamino::IrAColumna(*lineas, QStringLiteral("Cantidad"));
    TCamino::EscribirCelda(lineas->View(), QStringLiteral("50"));
    TCamino::IrAColumna(*lineas, QStringLiteral("Precio"));
    TCamino::EscribirCelda(lineas->View(), QStringLiteral("5,00"));
    QTest::mouseClick(pedidos->pbConforme, Qt::LeftButton);
    EXPECT_EQ(pedidos->Table2->State(), TDataSetState::dsBrowse) << Camino.Mensajes().join(u'|').toStdString();
    EXPECT_EQ(pedidos->EditTotalPedido->text(), QStringLiteral("302,50"));
    pedidos->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroPedido, CodigoProveedor, Estado, TipoPedido FROM PEDIDOC")),
              QStringList{QStringLiteral("1|1|Pendiente|Normal")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroPedido, Linea, CodigoArticulo, Cantidad, Precio, "
                                          "printf('%.2f', Importe), PorcentajeIVA, Estado FROM LPEDIDOC")),
              QStringList{QStringLiteral("1|1|A-001|50|5|250.00|21|Pendiente")});

    TTotalesPedidoC totales;
    MDCompras->CalculaTotalesPedido(1, QString(), totales);
    EXPECT_EQ(totales.BaseImponible.Rescaled(2).ToString(), "250.00");
    EXPECT_EQ(totales.Impuestos.Rescaled(2).ToString(), "52.50");
    EXPECT_EQ(totales.TotalPedido.Rescaled(2).ToString(), "302.50");
}
