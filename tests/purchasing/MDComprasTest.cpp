// The purchasing data module: order numbers by counter and by series, the
// order totals through the database function (discounts, rate groups,
// cancelled lines, the answer read back), the header state its lines give,
// receipts' invoicing situation, an order line's state after a receipt, the
// freight rates of a supplier, accounting destinations and the parameters
// without a row.
#include "ComprasFixture.h"

#include <genew/db/QVNTable.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Adds nothing to ComprasFixture. The separate name gives the numbering and parameter tests a
// suite of their own.
class NumeracionCompras : public ComprasFixture
{
};

TEST_F(NumeracionCompras, ByCounterAndBySeries)
{
    // Series 0 asks for the plain counter. It starts at 1 with no orders stored and gives 42 once
    // order 41 exists.
    EXPECT_EQ(compras->NuevoNumeroPedido(0), 1);
    Pedido(41);
    EXPECT_EQ(compras->NuevoNumeroPedido(0), 42);
    Empresa("DELETE FROM PEDIDOC");
    // Numbering by series has to be switched on here, because SeriesPedidosC reads as NO while
    // PARACCOM has no row.
    Empresa("INSERT INTO PARACCOM (IdRegistro, SeriesPedidosC) VALUES (1, 'SI')");
    // The digits count the whole number, series code included: series 7 with 4 digits starts at
    // 7001. Lengths of 12 and of 3 both end up as nine digits, 800000001 and 900000001.
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (7, 4), (8, 12), (9, 3), (12, 9)");
    struct Caso
    {
        // Esperado is the first number of a series without orders, or -1 for a series that SERIE
        // does not hold, such as 99.
        int Serie, Esperado;
    } casos[] = {{7, 7001}, {8, 800000001}, {9, 900000001}, {12, 120000001}, {99, -1}};
    for (const Caso &c : casos)
        EXPECT_EQ(compras->NuevoNumeroPedido(c.Serie), c.Esperado) << c.Serie;
    // Once a series has orders, the next number follows the stored one: 7041 gives 7042.
    Pedido(7041);
    EXPECT_EQ(compras->NuevoNumeroPedido(7), 7042);
}

// No PARACCOM row is inserted here, so the values come from the module's defaults and not from the
// table.
TEST_F(NumeracionCompras, ParametersWithoutRow)
{
    EXPECT_EQ(compras->Parametro(QStringLiteral("SituacionPedido")), QStringLiteral("Pendiente"));
    EXPECT_EQ(compras->Parametro(QStringLiteral("TipoPedido")), QStringLiteral("Normal"));
    EXPECT_EQ(compras->Parametro(QStringLiteral("SeriesPedidosC")), QStringLiteral("NO"));
}

class TotalesCompras : public ComprasFixture
{
protected:
    // Wraps the output parameter so a test can read a field straight from the call. Params is a
    // comma-separated list of options, and an empty one asks for the plain totals.
    TTotalesPedidoC Totales(int Numero, const QString &Params = {})
    {
        TTotalesPedidoC t;
        compras->CalculaTotalesPedido(Numero, Params, t);
        return t;
    }
};

TEST_F(TotalesCompras, MainRoadOrderAndNoOrder)
{
    Pedido(1);
    // The last argument is the amount of the line, not a unit price: the base stays 250.00 with a
    // quantity of 50. No rate is passed, and the line is taxed at 21 %, which gives 52.50.
    Linea(1, 1, "50", "250");
    const TTotalesPedidoC t = Totales(1);
    EXPECT_EQ(Dos(t.BaseImponible), "250.00");
    EXPECT_EQ(Dos(t.Impuestos), "52.50");
    EXPECT_EQ(Dos(t.TotalPedido), "302.50");
    EXPECT_EQ(Dos(t.PorcentajeIVA[0]), "21.00");
    // Order number 0 stands for no order and must give zeros, not fail.
    const TTotalesPedidoC cero = Totales(0);
    EXPECT_TRUE(cero.TotalPedido.IsZero() && cero.BaseImponibleIVA[0].IsZero());
}

TEST_F(TotalesCompras, TwoRatesWithDiscountAndCancelledLine)
{
    // The 10 % is taken off every rate group before its VAT: 100 becomes 90.00 with 18.90 of VAT,
    // and 50 becomes 45.00 with 4.50. Together that is 135.00 + 23.40 = 158.40, and the discount
    // adds up to 15.00.
    Pedido(2, QStringLiteral("DtoComercial = 10"));
    Linea(2, 1, "1", "100", "21");
    Linea(2, 2, "1", "50", "10");
    Linea(2, 3, "1", "1000", "21", QStringLiteral("Anulado"));
    const TTotalesPedidoC t = Totales(2, QStringLiteral("ExcluirAnulados"));
    EXPECT_EQ(Dos(t.BaseImponibleIVA[0]), "90.00");
    EXPECT_EQ(Dos(t.BaseImponibleIVA[1]), "45.00");
    EXPECT_EQ(Dos(t.ImporteIVA[0]), "18.90");
    EXPECT_EQ(Dos(t.ImporteIVA[1]), "4.50");
    EXPECT_EQ(Dos(t.ImporteDtoComercial), "15.00");
    EXPECT_EQ(Dos(t.TotalPedido), "158.40");
    // Without the option the cancelled line counts.
    EXPECT_EQ(Dos(Totales(2).Subtotal), "1150.00");
    // In the base currency at the order's rate.
    Empresa("UPDATE PEDIDOC SET CodigoMoneda = 2, Cambio = 2 WHERE NumeroPedido = 2");
    // The rate multiplies the order's amount: 158.40 x 2 = 316.80. The two options combine, so the
    // cancelled line stays out here as well.
    EXPECT_EQ(Dos(Totales(2, QStringLiteral("ExcluirAnulados,EnMonedaBase")).TotalPedido), "316.80");
}

TEST_F(TotalesCompras, SideBySideDiscountsAndManyRates)
{
    // With the cascade off, both discounts are taken from the same 100, leaving 85.00 per line. In
    // cascade the 5 % would apply to 90 and give 4.50 per line, 49.50 in all instead of 55.00.
    Empresa("UPDATE PARAGENE SET DtosCascadaCompra = 'NO'");
    Pedido(3, QStringLiteral("DtoComercial = 10, DtoEspecial = 5"));
    // Each line has a rate of its own, from 1 to 11 %, so every line opens a new VAT group.
    for (int i = 1; i <= 11; ++i)
        Linea(3, i, "1", "100", QByteArray::number(i).constData());
    const TTotalesPedidoC t = Totales(3);
    EXPECT_EQ(Dos(t.ImporteDtoEspecial), "55.00"); // 5 % of each 100, not of what the 10 % left
    EXPECT_EQ(t.GruposIVA, 11);
    // Index 9 is the tenth group. The indexes start at 0, while GruposIVA is a count.
    EXPECT_EQ(Dos(t.BaseImponibleIVA[9]), "85.00");
    EXPECT_EQ(Dos(t.BaseImponible), "935.00"); // the eleventh group counts in the sums
    // The calculation still finishes with eleven groups, but it must show exactly one message of
    // kind A.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 1);
}

TEST(LecturaTotalesCompra, MissingNamesAndPointDecimals)
{
    // The answer is text with one Name=Value per CRLF line. Numbers in the names start at 1, so
    // ImporteRgo6 lands in ImporteRgo[5]. A missing name and a value that is not a number both
    // leave zero.
    const TTotalesPedidoC t =
        LeerTotalesPedidoC(QStringLiteral("TotalPedido=1234.5\r\nImporteRgo6=7\r\nSubtotal=x\r\n"));
    EXPECT_EQ(t.TotalPedido.ToString(), "1234.5");
    EXPECT_EQ(t.ImporteRgo[5].ToString(), "7");
    EXPECT_TRUE(t.ImporteRgo[6].IsZero());
    EXPECT_TRUE(t.Subtotal.IsZero());
}

TEST(EstadoPedidoCompra, FromLineStates)
{
    // Cancelled lines are ignored unless every line is cancelled. Of the rest, all must be
    // Terminado for the order to be so; any other state, Previsto included, gives Pendiente. An
    // empty list gives an empty state.
    struct Caso
    {
        QStringList Lineas;
        const char *Estado;
    } casos[] = {
        {{}, ""},
        {{"Anulado", "Anulado"}, "Anulado"},
        {{"Terminado", "Anulado"}, "Terminado"},
        {{"Terminado", "Terminado"}, "Terminado"},
        {{"Terminado", "Pendiente"}, "Pendiente"},
        {{"Previsto", "Anulado"}, "Pendiente"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(EstadoPedidoCSegunLineas(c.Lineas), QString::fromUtf8(c.Estado)) << c.Lineas.join(u',').toStdString();
}

TEST_F(TotalesCompras, HeaderStateFollowsEveryLineChange)
{
    Pedido(4);
    // An order without lines reads Pendiente after the call, although the rule on line states
    // alone gives an empty text for it.
    EXPECT_TRUE(compras->AsignaEstadoPedido(4));
    EXPECT_EQ(Texto("SELECT Estado FROM PEDIDOC WHERE NumeroPedido = 4"), QStringLiteral("Pendiente"));
    // The header state is worked out again from all the lines at each call, so it can go back: the
    // Previsto line added last turns a Terminado order into Pendiente.
    Linea(4, 1, "1", "10", "21", QStringLiteral("Anulado"));
    compras->AsignaEstadoPedido(4);
    EXPECT_EQ(Texto("SELECT Estado FROM PEDIDOC WHERE NumeroPedido = 4"), QStringLiteral("Anulado"));
    Linea(4, 2, "1", "10", "21", QStringLiteral("Terminado"));
    compras->AsignaEstadoPedido(4);
    EXPECT_EQ(Texto("SELECT Estado FROM PEDIDOC WHERE NumeroPedido = 4"), QStringLiteral("Terminado"));
    Linea(4, 3, "1", "10", "21", QStringLiteral("Previsto"));
    compras->AsignaEstadoPedido(4);
    EXPECT_EQ(Texto("SELECT Estado FROM PEDIDOC WHERE NumeroPedido = 4"), QStringLiteral("Pendiente"));
}

class RecepcionesCompras : public ComprasFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only leaves that function. The macro stops this one
        // too, before it inserts into tables that may not exist.
        ASSERT_NO_FATAL_FAILURE(ComprasFixture::SetUp());
        TablasEntrada();
        // Receipt 15 carries both accounting destinations. Receipt 16 has none, and serves as the
        // receipt without lines in the invoicing test.
        Empresa("INSERT INTO ENTRADA (NumeroRegistro, Fecha, CodigoProveedor, DestinoContable, DestinoContable2) "
                "VALUES (15, '2026-03-01', 1, 'D1', 'D2'), (16, '2026-03-02', 1, '', '')");
    }
    // Adds a receipt line of supplier 1. Zeros for Pedido and LineaPedido leave it tied to no
    // order, and a null Factura means not yet invoiced.
    void Recibida(int Registro, int Linea, int Pedido, int LineaPedido, const char *Cantidad, const QString &Factura)
    {
        Empresa("INSERT INTO LENTRADA (NumeroRegistro, Linea, CodigoProveedor, Cantidad, NumeroPedido, LineaPedido, "
                "NumeroFactura) VALUES (?, ?, 1, ?, ?, ?, ?)",
                {Registro, Linea, QString::fromLatin1(Cantidad), Pedido, LineaPedido, Factura});
    }
};

TEST_F(RecepcionesCompras, InvoicingSituation)
{
    // A receipt without lines counts as invoiced, since no line lacks an invoice, yet its
    // situation is Pendiente. Callers cannot derive one answer from the other.
    EXPECT_TRUE(compras->EsEntradaFacturada(16));
    EXPECT_EQ(compras->SituacionRegistroEntrada(16), QStringLiteral("Pendiente"));
    Recibida(15, 1, 0, 0, "1", QStringLiteral("F-1"));
    EXPECT_EQ(compras->SituacionRegistroEntrada(15), QStringLiteral("Facturado"));
    Recibida(15, 2, 0, 0, "1", QString());
    EXPECT_FALSE(compras->EsEntradaFacturada(15));
    EXPECT_EQ(compras->SituacionRegistroEntrada(15), QStringLiteral("ParcialmenteFacturado"));
}

TEST_F(RecepcionesCompras, ReceiptTotalsAddFreightAfterTheDiscounts)
{
    // Freight and packing are added after the discount and bear VAT: 100 - 10 + 20 + 5 = 115.00,
    // plus 24.15 at 21 %, makes 139.15.
    Empresa("UPDATE ENTRADA SET CodigoMoneda = 1, Cambio = 1, DtoComercial = 10, TipoPortes = 'En Factura', "
            "ImportePortes = 20, ImporteEmbalaje = 5, PorcentajeIVAPortes = 21 WHERE NumeroRegistro = 15");
    Recibida(15, 1, 0, 0, "1", QString());
    Empresa("UPDATE LENTRADA SET Importe = 100, PorcentajeIVA = 21");
    TTotalesRegEntrada t;
    compras->CalculaTotalesRegEntrada(15, t, QString());
    EXPECT_EQ(Dos(t.ImporteDtoComercial), "10.00");
    EXPECT_EQ(Dos(t.BaseImponible), "115.00");
    EXPECT_EQ(Dos(t.TotalRegEntrada), "139.15");
    // The same t is passed again on purpose of the check: register 0 must overwrite the earlier
    // totals with zeros, not leave them standing.
    compras->CalculaTotalesRegEntrada(0, t, QString());
    EXPECT_TRUE(t.TotalRegEntrada.IsZero());
}

TEST_F(RecepcionesCompras, OrderLineStateAfterReceipt)
{
    Pedido(1);
    Linea(1, 1, "10", "100");
    Recibida(15, 1, 1, 1, "10", QString());
    // The quantity received reaches the 10 ordered, so the line is finished, and the header state
    // is brought up to date in the same call.
    compras->ActualizarSituacionPedido(1, 1);
    EXPECT_EQ(Texto("SELECT Estado FROM LPEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("Terminado"));
    EXPECT_EQ(Texto("SELECT Estado FROM PEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("Terminado"));
    // Received below the order again: asked, and "NO" keeps the line as it is.
    Empresa("UPDATE LENTRADA SET Cantidad = 4");
    compras->ActualizarSituacionPedido(1, 1);
    // Exactly one question of kind C is expected so far: the first call, with the full quantity,
    // must not ask.
    ASSERT_EQ(mensajes.Textos(QStringLiteral("C")).size(), 1);
    EXPECT_EQ(Texto("SELECT Estado FROM LPEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("Terminado"));
    mensajes.Respuestas = {QStringLiteral("SI")};
    compras->ActualizarSituacionPedido(1, 1);
    EXPECT_EQ(Texto("SELECT Estado FROM LPEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("Pendiente"));
    EXPECT_EQ(Texto("SELECT Estado FROM PEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("Pendiente"));
}

TEST_F(RecepcionesCompras, DestinationsTakeTheHeadersWhereTheLineHasNone)
{
    // The key is register/line. Each destination is resolved by itself: the line has no first one
    // and takes D1 from the header, but keeps its own L2.
    Recibida(15, 3, 0, 0, "1", QString());
    Empresa("UPDATE LENTRADA SET DestinoContable2 = 'L2' WHERE Linea = 3");
    EXPECT_EQ(compras->GetDestinosContables(QStringLiteral("LENTRADA"), QStringLiteral("15/3")),
              QStringLiteral("D1,L2"));
    EXPECT_EQ(compras->GetDestinosContables(QStringLiteral("ENTRADA"), QStringLiteral("15")), QStringLiteral("D1,D2"));
    EXPECT_EQ(compras->GetDestinosContables(QStringLiteral("PEDIDOC"), QStringLiteral("15")), QString());
}

TEST_F(RecepcionesCompras, PlannedOrdersInstructionsAndLastOperation)
{
    // True for order 0 and for an order whose lines are all Previsto. One line in another state is
    // enough to make it false.
    EXPECT_TRUE(compras->EsPedidoPrevistoComputable(0, 0));
    Pedido(1);
    Linea(1, 1, "1", "10", "21", QStringLiteral("Previsto"));
    EXPECT_TRUE(compras->EsPedidoPrevistoComputable(1, 0));
    Linea(1, 2, "1", "10", "21", QStringLiteral("Pendiente"));
    EXPECT_FALSE(compras->EsPedidoPrevistoComputable(1, 0));
    // Instructions are Name=Value lines parted by CRLF, built with CHAR because the breaks must
    // reach the column. A name that is not there gives an empty text.
    Empresa("UPDATE PROVEEDR SET Instrucciones = 'PedidosValorados=SI' + CHAR(13) + CHAR(10) + 'Otra=X'");
    EXPECT_EQ(compras->GetValorInstruccionProveedor(1, QStringLiteral("PedidosValorados")), QStringLiteral("SI"));
    EXPECT_EQ(compras->GetValorInstruccionProveedor(1, QStringLiteral("Nada")), QString());
    // The apostrophe would end a quoted SQL literal early, so the search must pass the number as a
    // value or escape it. Of the two receipts, the later date wins.
    Recibida(15, 1, 0, 0, "1", QStringLiteral("F'1"));
    Recibida(16, 1, 0, 0, "1", QStringLiteral("F'1"));
    EXPECT_EQ(compras->FechaUltimaOperacion(1, QStringLiteral("F'1")).date(), QDate(2026, 3, 2));
    EXPECT_FALSE(compras->FechaUltimaOperacion(1, QStringLiteral("F-9")).isValid());
}

TEST_F(ComprasFixture, FreightRatesOfASupplier)
{
    // The surcharge is set for the same rate index as the VAT, yet it stays zero until the
    // supplier's ModalidadIVA includes it. An unknown supplier gives zero for both.
    modulo->PorcentajeIVA[1] = Decimal(21);
    modulo->PorcentajeRgo[1] = Decimal::FromDouble(5.2, 1);
    EXPECT_EQ(compras->PorcentajeIVAPortes(1).ToString(), "21");
    EXPECT_TRUE(compras->PorcentajeRgoPortes(1).IsZero());
    EXPECT_TRUE(compras->PorcentajeIVAPortes(99).IsZero());
    EXPECT_TRUE(compras->PorcentajeRgoPortes(99).IsZero());
    Empresa("UPDATE PROVEEDR SET ModalidadIVA = 'Normal+Rgo'");
    EXPECT_EQ(compras->PorcentajeRgoPortes(1).ToString(), "5.2");
}

} // namespace
