// Step 14, the goods receipt: the receipt form, opened by its name as the
// receipt query opens it, numbers receipt 1 with F5 and takes supplier 1;
// "Importar pedidos a proveedor" adds to it, through "Seleccionar los
// Pedidos a Incorporar", the line of order 1 that step 13 left pending. The
// line enters 50 of A-001 at 5 into stock ("EC", amount 250.00): 140 in
// stock at an average price of (90 x 6 + 250) / 140. The order line and the
// order are "Terminado", the receipt's totals are 250.00, 52.50 and 302.50,
// and with no accounting parameters yet the receipt has no entry.
#include "CaminoPrincipal.h"

#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/MDCompras.h>
#include <purchasing/entradas/Ccomiped.h>
#include <purchasing/entradas/Ccomrece.h>

#include <QTest>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(14, Recepcion)
{
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fCCOMRECE")), abierto, QStringLiteral("fCCOMRECE"));
    auto *recepciones = dynamic_cast<TfCCOMRECE *>(abierto);
    ASSERT_NE(recepciones, nullptr);
    EXPECT_EQ(recepciones->Caption(), QStringLiteral("Introducción de Registros de Entrada (Recepciones)"));
    TCamino::Tecla(recepciones, vk::VK_F5);
    ASSERT_EQ(recepciones->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(recepciones->EditCodigo->text(), QStringLiteral("1"));
    TCamino::Escribir(recepciones->EditCodigoProveedor, QStringLiteral("1"));

    Camino.ContestarForm([](TForm &Form) {
        auto *seleccion = dynamic_cast<TfCCOMIPED *>(&Form);
        ASSERT_NE(seleccion, nullptr);
        EXPECT_EQ(seleccion->EditCodigoProveedor->Text(), QStringLiteral("1"));
        ASSERT_TRUE(seleccion->Pedido->FindKey({1}));
        seleccion->DBGrid1DblClick(nullptr);
        QTest::mouseClick(seleccion->pbConforme, Qt::LeftButton);
    });
    QTest::mouseClick(recepciones->pbImportar2_Pedido, Qt::LeftButton);
    // The receipt on screen takes the lines; the delivery note number, date and time keep what they propose.
    EXPECT_EQ(Camino.Mensajes(), (QStringList{QStringLiteral("C: ¿Desea crear un nuevo registro de entrada?"),
                                              QStringLiteral("fCCOMIPED: Seleccionar los Pedidos a Incorporar"),
                                              QStringLiteral("P: Introduzca el Número de Albarán de Entrada"),
                                              QStringLiteral("P: Introduzca la Fecha de Recepción:"),
                                              QStringLiteral("P: Introduzca la Hora de Recepción:")}));
    EXPECT_EQ(QStringList({recepciones->EditSubtotal->Caption(), recepciones->EditBaseImponible->Caption(),
                           recepciones->EditImpuestos->Caption(), recepciones->EditTotalRegistro->Caption()}),
              (QStringList{QStringLiteral("250,00"), QStringLiteral("250,00"), QStringLiteral("52,50"),
                           QStringLiteral("302,50")}));
    recepciones->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroRegistro, date(Fecha), CodigoProveedor, NumeroAsiento FROM "
                                          "ENTRADA")),
              QStringList{QStringLiteral("1|") + Clock::Today().toString(Qt::ISODate) + QStringLiteral("|1|0")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT L.NumeroRegistro, L.Linea, L.CodigoArticulo, L.Cantidad, L.Precio, "
                                          "printf('%.2f', L.Importe), L.NumeroPedido, L.LineaPedido, "
                                          "M.TipoMovimiento, M.Cantidad, M.Precio, printf('%.2f', M.Importe), "
                                          "M.StockArticulo, printf('%.6f', M.PrecioMedio) FROM LENTRADA L JOIN "
                                          "MOVIMTO M ON M.Numero = L.NumeroMovimiento")),
              QStringList{QStringLiteral("1|1|A-001|50|5|250.00|1|1|EC|50|5|250.00|140|5.642857")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT P.Estado, L.Estado FROM PEDIDOC P JOIN LPEDIDOC L ON "
                                          "L.NumeroPedido = P.NumeroPedido WHERE P.NumeroPedido = 1")),
              QStringList{QStringLiteral("Terminado|Terminado")});

    TTotalesRegEntrada totales;
    MDCompras->CalculaTotalesRegEntrada(1, totales, QString());
    EXPECT_EQ(totales.BaseImponible.Rescaled(2).ToString(), "250.00");
    EXPECT_EQ(totales.Impuestos.Rescaled(2).ToString(), "52.50");
    EXPECT_EQ(totales.TotalRegEntrada.Rescaled(2).ToString(), "302.50");
}
