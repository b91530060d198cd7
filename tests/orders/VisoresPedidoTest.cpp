// The drill-downs of an order line: its delivery-note lines and the purchase
// lines bought for it in the detail-list viewer, with the viewer's columns and
// the total of the quantity; a query that cannot run opens nothing and says so.
#include "PedidosFixture.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/lists/Genevdet.h>
#include <genew/modulo/VisorConsulta.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>

#include <functional>

using namespace qvn;
using namespace qvn::test;

namespace {

class VisoresPedido : public PedidosFixture
{
protected:
    void SetUp() override
    {
        PedidosFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ALBARAN")}));
        anterior = VisorConsulta();
        VisorConsulta() = &VerDetalleConsulta;
    }
    void TearDown() override
    {
        VisorConsulta() = anterior;
        PedidosFixture::TearDown();
    }

    // What the viewer showed: caption, "title,field,width" columns, rows, totals.
    struct TVisto
    {
        QString Titulo;
        QStringList Columnas;
        QList<int> Anchos;
        int Filas = -1;
        QString Totales;
    };
    TModalScript::TAnswer Leer(TVisto &Visto)
    {
        return [&Visto](TForm &Form) {
            auto &Visor = dynamic_cast<TfGENEVDET &>(Form);
            Visto.Titulo = Visor.Caption();
            for (int i = 0; i < Visor.DBGrid1->Columns().Count(); ++i) {
                const TColumn *c = Visor.DBGrid1->Columns().Items(i);
                Visto.Columnas << c->Title().Caption() + u',' + c->FieldName();
                Visto.Anchos << c->Width();
            }
            Visto.Filas = Visor.QueryDetalle->RecordCount();
            Visto.Totales = Visor.PanelTotales->Caption();
            Visor.pbSalir->Click();
        };
    }

    // What the viewer Abrir opens showed; it must open once.
    TVisto Ver(const std::function<void()> &Abrir)
    {
        TVisto Visto;
        TModalScript Guion;
        Guion.Answer(Leer(Visto));
        Abrir();
        EXPECT_EQ(Guion.Pending(), 0);
        return Visto;
    }

    TVisorConsulta anterior;
};

TEST_F(VisoresPedido, DeliveredLinesOfAnOrderLine)
{
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente) VALUES (31, '2026-03-10', 1), "
            "(32, '2026-03-11', 1)");
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, Cantidad) VALUES "
            "(31, 1, 5, 1, 3), (32, 2, 5, 1, 4.5), (32, 3, 5, 2, 7), (32, 4, 6, 1, 9)");
    const TVisto Visto = Ver([this] { pedidos->VerDetalleCantidadEnviada(5, 1); });
    EXPECT_EQ(Visto.Titulo, "Detalle de Albaranes del Registro/Línea: 5/1");
    EXPECT_EQ(Visto.Columnas,
              (QStringList{"N.Albarán,NumeroAlbaran", "Línea,Linea", "Fecha,Fecha", "AL,CodigoAlmacenSalida",
                           "Cantidad,Cantidad", "Lote,NumeroLote", "N.Factura,NumeroFactura", "Versión,Version"}));
    EXPECT_EQ(Visto.Anchos.value(0), 53);
    EXPECT_EQ(Visto.Anchos.value(5), 77);
    EXPECT_EQ(Visto.Filas, 2);
    EXPECT_TRUE(Visto.Totales.startsWith(QStringLiteral("Total Cantidad: 7"))) << qPrintable(Visto.Totales);
}

TEST_F(VisoresPedido, PurchaseLinesBoughtForAnOrderLine)
{
    // The purchase tables as the structure file declares them.
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PEDIDOC"), QStringLiteral("LPEDIDOC"), QStringLiteral("PROVEEDR")}));
    Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (7, 'Suministros O''Hara')");
    Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, Fecha, CodigoProveedor, CodigoArticulo, Cantidad, Version, "
            "Destino, Estado) VALUES (40, 1, '2026-03-02', 7, 'A-001', 6, 'V1', 'PC:5/1', 'Pendiente'), "
            "(41, 3, '2026-03-04', 7, 'A-001', 2.5, '', 'PC:5/1', 'Terminado'), "
            "(41, 4, '2026-03-04', 7, 'A-001', 9, '', 'PC:5/10', 'Pendiente')");
    const TVisto Visto = Ver([this] { pedidos->VerDetalleCantidadPedidoProveedor(5, 1); });
    EXPECT_EQ(Visto.Titulo, "Detalle de Pedidos de Proveedor del Registro/Línea: 5/1");
    EXPECT_EQ(Visto.Columnas, (QStringList{"N.Pedido,NumeroPedido", "Línea,Linea", "Fecha,Fecha", "Cantidad,Cantidad",
                                           "Versión,Version", "C.Proveedor,CodigoProveedor", "Nombre,Nombre"}));
    EXPECT_EQ(Visto.Anchos.value(6), 200);
    // "PC:5/10" is another line's reference.
    EXPECT_EQ(Visto.Filas, 2);
    EXPECT_TRUE(Visto.Totales.startsWith(QStringLiteral("Total Cantidad: 8"))) << qPrintable(Visto.Totales);
}

TEST_F(VisoresPedido, AQueryThatCannotRunOpensNothing)
{
    // A company whose purchase lines were made before they named what they
    // were bought for: the viewer does not open.
    Empresa("CREATE TABLE LPEDIDOC (NumeroPedido INTEGER, Linea SMALLINT, Cantidad FLOAT)");
    TModalScript Guion;
    pedidos->VerDetalleCantidadPedidoProveedor(5, 1);
    EXPECT_TRUE(Guion.Shown().empty());
    EXPECT_EQ(mensajes.Textos().value(mensajes.Textos().size() - 1), "¡Imposible ejecutar la sentencia SQL!");
}

} // namespace
