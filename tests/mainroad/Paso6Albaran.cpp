// Step 6, the delivery note: "Introducción de &Albaranes" from the menu,
// its "Pedidos" button, which with no note on screen makes a new one without
// asking (numbered without series: 1), and in "Seleccionar los Pedidos a
// Incorporar" customer 1's order 1 marked and accepted. The order line becomes the note's line through the form's own
// line posting: its stock movement leaves 90 of A-001, the order is
// "Terminado", and the footer shows the order's figures: base 90.00, VAT
// 18.90, total 108.90. What the note wrote is read back from the company file.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Decimal.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/Factalba.h>
#include <sales/Factiped.h>
#include <sales/MDFacturacion.h>

#include <QTest>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(6, Albaran)
{
    auto *albaranes = Camino.Abrir<TfFACTALBA>({QStringLiteral("Introducción de &Albaranes")});
    ASSERT_NE(albaranes, nullptr);
    // A fresh company bills no periodic receipts.
    EXPECT_FALSE(albaranes->pbGenerar_Recibos->Enabled());
    Camino.ContestarForm([](TForm &Form) {
        auto *seleccion = dynamic_cast<TfFACTIPED *>(&Form);
        ASSERT_NE(seleccion, nullptr);
        TCamino::Escribir(seleccion->EditCodigoCliente, QStringLiteral("1"));
        seleccion->EditCodigoClienteExit(seleccion->EditCodigoCliente);
        ASSERT_TRUE(seleccion->Pedido->FindKey({1}));
        seleccion->DBGrid1DblClick(nullptr);
        QTest::mouseClick(seleccion->pbConforme, Qt::LeftButton);
    });
    QTest::mouseClick(albaranes->pbImportar2_Pedido, Qt::LeftButton);
    EXPECT_EQ(Camino.Mensajes(), QStringList{QStringLiteral("fFACTIPED: Seleccionar los Pedidos a Incorporar")});
    const int numero = albaranes->Table1->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger();
    EXPECT_EQ(numero, 1);
    EXPECT_EQ(QStringList({albaranes->EditSubtotal->Caption(), albaranes->EditBaseImponible->Caption(),
                           albaranes->EditImpuestos->Caption(), albaranes->EditTotalAlbaran->Caption()}),
              (QStringList{QStringLiteral("100,00"), QStringLiteral("90,00"), QStringLiteral("18,90"),
                           QStringLiteral("108,90")}));
    albaranes->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    const QDateTime hoy(Clock::Today(), QTime(0, 0));
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroAlbaran, date(Fecha), CodigoCliente, Nombre, printf('%.2f', "
                                          "DtoComercial), CodigoFPago, CodigoMoneda FROM ALBARAN")),
              QStringList{QString::number(numero) + u'|' + hoy.date().toString(Qt::ISODate) +
                          QStringLiteral("|1|Cliente Uno Ñ|10.00|1|1")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT L.NumeroAlbaran, L.Linea, L.CodigoArticulo, printf('%.2f', "
                                          "L.Cantidad), printf('%.2f', L.Precio), printf('%.2f', L.Importe), "
                                          "printf('%.2f', L.PorcentajeIVA), L.NumeroRegistro, L.LineaRegistro, "
                                          "L.CodigoCliente, M.TipoMovimiento, M.Cantidad, M.NumeroDocumento, "
                                          "M.LineaDocumento, M.StockArticulo FROM LALBARAN L JOIN MOVIMTO M ON "
                                          "M.Numero = L.NumeroMovimiento")),
              QStringList{QStringLiteral("1|1|A-001|10.00|10.00|100.00|21.00|1|1|1|SV|10|1|1|90")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT StockArticulo FROM MOVIMTO ORDER BY Numero DESC LIMIT 1")),
              QStringList{QStringLiteral("90")});

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT P.Estado, L.Estado FROM PEDIDO P JOIN LPEDIDO L ON "
                                          "L.NumeroRegistro = P.NumeroRegistro")),
              QStringList{QStringLiteral("Terminado|Terminado")});
    // The customer's bank account travels with the note to its receipt.
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT CodigoIBAN FROM ALBARAN")),
              QStringList{QStringLiteral("ES9200490001561234567890")});

    TTotalesAlbaran totales{};
    MDFacturacion->CalculaTotalesAlbaran(numero, QStringLiteral("Todo"), false, totales);
    EXPECT_EQ(totales[taSubtotal].Rescaled(2).ToString(), "100.00");
    EXPECT_EQ(totales[taImporteDtoComercial].Rescaled(2).ToString(), "10.00");
    EXPECT_EQ(totales[taBaseImponible].Rescaled(2).ToString(), "90.00");
    EXPECT_EQ(totales[taImpuestos].Rescaled(2).ToString(), "18.90");
    EXPECT_EQ(totales[taTotalAlbaran].Rescaled(2).ToString(), "108.90");
    EXPECT_EQ(totales[taPorcentajeIVA1].Normalized().ToString(), "21");
}
