// Step 4, the stock entry: from the article master, "Entrada" (a purchase
// entry of the current article) asks its values in the record editor: 100
// units at 6.00, posted by the stock ledger as an EC movement at the start of
// the day; a fresh company has no warehouse control, so the row carries no
// warehouse. The ledger row holds the running balance and the average cost,
// and page "Stocks" shows the new stock at once.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <genew/lists/Genevlis.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Grids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/Almaarti.h>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(4, EntradaStock)
{
    auto *articulos = Camino.Abrir<TfALMAARTI>({QStringLiteral("Maestro de &Artículos")});
    ASSERT_NE(articulos, nullptr);
    ASSERT_EQ(articulos->EditCodigo->text(), QStringLiteral("A-001"));
    QStringList filas;
    Camino.ContestarForm([&filas](TForm &Form) {
        auto *visor = dynamic_cast<TfGENEVLIS *>(&Form);
        ASSERT_NE(visor, nullptr);
        TStringGrid &grid = *visor->StringGrid;
        for (int fila = grid.FixedRows(); fila < grid.RowCount(); ++fila) {
            filas << grid.Cells(0, fila) + u'=' + grid.Cells(1, fila);
            if (grid.Cells(0, fila) == u"Cantidad")
                grid.SetCells(1, fila, QStringLiteral("100"));
            if (grid.Cells(0, fila) == u"Precio")
                grid.SetCells(1, fila, QStringLiteral("6,00"));
        }
        visor->pbGrabar->Click();
    });
    // The entry at the start of the day, before the day's sales.
    const bool fijo = Clock::IsFixed();
    Clock::Set(QDateTime(Clock::Today(), QTime(0, 0)));
    {
        const auto reloj = OnScopeExit([fijo] {
            if (!fijo)
                Clock::Reset();
        });
        articulos->pbGenerar_MovimientoEC->Click();
    }
    EXPECT_EQ(Camino.Mensajes(), QStringList{QStringLiteral("fGENEVLIS: Cumplimentar Entrada de Compras")});
    EXPECT_EQ(filas, (QStringList{QStringLiteral("Cantidad="), QStringLiteral("Precio=0"),
                                  QStringLiteral("CodigoProveedor="), QStringLiteral("NumeroDocumento="),
                                  QStringLiteral("LineaDocumento="), QStringLiteral("Observaciones=")}));
    articulos->PageControl1->SetActivePage(articulos->Pagina(QStringLiteral("PaginaStocks")));
    EXPECT_EQ(articulos->EditStockExistencias->Text(), QStringLiteral("100 "));
    articulos->Item(QStringLiteral("Cerrar1"))->Click();
    // The closed window goes before the next step opens the master again.
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Numero, TipoMovimiento, Cantidad, printf('%.2f', Importe), "
                                          "StockArticulo, PrecioMedio, CodigoAlmacen FROM MOVIMTO")),
              QStringList{QStringLiteral("1|EC|100|600.00|100|6|")});
}
