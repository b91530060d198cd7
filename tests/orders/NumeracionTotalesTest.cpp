// Order numbers (the highest + 1, or the next of a series' block, -1 for an
// unknown series or a full block) and the order totals through the database
// function: the main road's order, discounts, freight, rates, currencies,
// VAT-inclusive series, cancelled lines, exact read-back, and agreement with
// the tax-base calculation every sales document uses, and many orders' totals
// read at once.
#include "PedidosFixture.h"

#include <documentos/BasesImponibles.h>
#include <orders/AccesoEmpresa.h>
#include <orders/TotalesPedido.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Adds nothing to PedidosFixture and only gives the numbering tests a suite of their own. Each
// test starts with no orders and with PARAPEDI.Series at 'NO', so a test by series has to switch
// it on first.
class NumeracionPedidos : public PedidosFixture
{
};

TEST_F(NumeracionPedidos, WithoutSeries)
{
    // With no orders yet the highest number counts as 0, so the first one given is 1.
    EXPECT_EQ(pedidos->NuevoNumeroRegistro(0), 1);
    Pedido(41);
    Pedido(7);
    // Order 7 was written after 41, yet the answer is 41 + 1: the highest number decides, not the
    // last one inserted.
    EXPECT_EQ(pedidos->NuevoNumeroRegistro(0), 42);
}

TEST_F(NumeracionPedidos, BySeries)
{
    // The switch goes on before the first question by series, because the fixture leaves it at
    // 'NO'.
    Empresa("UPDATE PARAPEDI SET Series = 'SI'");
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (7, 4), (12, 6), (12345, 4), (70, 0), (71, 3), "
            "(72, 12), (13, 6)");
    // The last number of series 12's block: 12 at 6 digits runs from 120000 to 129999. One more
    // would be 130000, which lies in series 13's block, so the answer for 12 must be -1 while 13
    // still starts at 130001.
    Pedido(129999);
    struct Caso
    {
        // The rows run in order and share one table: Existente is inserted before the question and
        // stays for later rows. Series 7 of 4 digits gives 7001 while its block is empty, then
        // 7043 once 7042 exists. Code 12345 is longer than its 4 digits and gives 1234 + 1 = 1235.
        // Digit counts of 0, 3 and 12 all give nine-digit numbers, such as 710000001 for series
        // 71.
        int Serie, Existente, Esperado;
    } Casos[] = {
        {7, 0, 7001},       {7, 7042, 7043},    {12, 0, -1}, // 12 of 6 digits: its block is full
        {13, 0, 130001},    {12345, 0, 1235},   {70, 0, 700000001},
        {71, 0, 710000001}, {72, 0, 720000001}, {99, 0, -1}, // unknown series
    };
    for (const Caso &C : Casos) {
        // An Existente of 0 inserts nothing, so the question is asked of the orders already there.
        if (C.Existente)
            Pedido(C.Existente);
        // Asking for a number reserves nothing: the answer is compared but no order is written
        // with it, so the next row starts from the same table.
        EXPECT_EQ(pedidos->NuevoNumeroRegistro(C.Serie), C.Esperado) << C.Serie;
    }
}

class TotalesPedido_ : public PedidosFixture
{
protected:
    // Params is a list of options separated by semicolons, such as "EnMonedaBase;ExcluirAnulados";
    // empty asks for the plain totals. T is new at each call, so no figure of an earlier order can
    // pass for this one's, and an order that does not exist is seen as zeros.
    TTotalesPedido Totales(int Numero, const QString &Params = {})
    {
        TTotalesPedido T;
        pedidos->CalculaTotalesPedido(Numero, Params, T);
        return T;
    }
    // Brings a figure to two decimals so that the scale it was read with does not matter: 5 and
    // 5.00 both give "5.00". Differences below a cent can disappear here, so the tests of exact
    // amounts call ToString or compare the Decimals themselves.
    static QString Dos(const Decimal &Valor) { return Valor.Rescaled(2).ToString(); }
};

TEST_F(TotalesPedido_, MainRoadOrder)
{
    // The discount is set on the order's own header. The fixture's customer has 10 % too, but
    // Pedido does not copy it, and an order created without assignments is totalled without
    // discount.
    Pedido(1, QStringLiteral("DtoComercial = 10"));
    // The amount is the whole line's: a quantity of 10 with 100.00 gives a subtotal of 100.00, not
    // 1000.00. Then 10 % off leaves 90.00, 21 % of that is 18.90, and the total is 108.90.
    Linea(1, 1, "10", "100.00");
    const TTotalesPedido T = Totales(1);
    EXPECT_EQ(Dos(T.Subtotal), "100.00");
    EXPECT_EQ(Dos(T.ImporteDtoComercial), "10.00");
    EXPECT_EQ(Dos(T.BaseImponible), "90.00");
    EXPECT_EQ(Dos(T.Impuestos), "18.90");
    EXPECT_EQ(Dos(T.TotalPedido), "108.90");
    // The arrays start at 0 and the function's text at 1: PorcentajeIVA[0] here is PorcentajeIVA1
    // in the text.
    EXPECT_EQ(Dos(T.BaseImponibleIVA[0]), "90.00");
    EXPECT_EQ(Dos(T.PorcentajeIVA[0]), "21.00");
    EXPECT_EQ(Dos(T.ImporteIVA[0]), "18.90");
    // The function's own text, as queries and listings read it.
    const QString Texto = this->Texto("SELECT dbo.fnZembro_CalculaTotalesPedido('1', '')");
    // The line end is part of the match, so 108.90 cannot be found as the beginning of a longer
    // figure.
    EXPECT_TRUE(Texto.contains(QStringLiteral("TotalPedido=108.90\r\n"))) << qPrintable(Texto);
    // The text writes the rate as 21, without the decimals that the amounts have.
    EXPECT_TRUE(Texto.contains(QStringLiteral("PorcentajeIVA1=21\r\n"))) << qPrintable(Texto);
}

TEST_F(TotalesPedido_, DiscountsFreightAndRates)
{
    // Two lines at 21/0, commercial 10 and prompt payment 2 in cascade; freight paid by us stays out.
    Pedido(2, QStringLiteral("DtoComercial = 10, DtoPPago = 2, TipoPortes = 'Pagados', ImportePortes = 25"));
    // The subtotal is 150: 10 % is 15.00, 2 % of the remaining 135 is 2.70, and the base is
    // 132.30. Its tax of 27.783 rounds to 27.78, which makes 160.08. The freight of 25 would show
    // in the base if it were counted.
    Linea(2, 1, "1", "100");
    Linea(2, 2, "1", "50");
    TTotalesPedido T = Totales(2);
    EXPECT_EQ(Dos(T.ImporteDtoComercial), "15.00");
    EXPECT_EQ(Dos(T.ImporteDtoPPago), "2.70");
    EXPECT_EQ(Dos(T.BaseImponible), "132.30");
    EXPECT_EQ(Dos(T.Impuestos), "27.78");
    EXPECT_EQ(Dos(T.TotalPedido), "160.08");

    // Lines at 21 and 10 and freight "En Factura" at 21 (after the discounts): bases 21 then 10.
    Pedido(3, QStringLiteral("TipoPortes = 'En Factura', ImportePortes = 10, PorcentajeIVAPortes = 21"));
    // The freight joins the 21 % base, 100 + 10 = 110, beside 50 at 10 %. The taxes are 23.10 and
    // 5.00, so the total is 160 + 28.10 = 188.10.
    Linea(3, 1, "1", "100", "21");
    Linea(3, 2, "1", "50", "10");
    Linea(3, 3, "1", "0", "4"); // no amount, no base
    T = Totales(3);
    EXPECT_EQ(Dos(T.BaseImponibleIVA[0]), "110.00");
    EXPECT_EQ(Dos(T.PorcentajeIVA[1]), "10.00");
    EXPECT_EQ(Dos(T.BaseImponibleIVA[1]), "50.00");
    EXPECT_EQ(Dos(T.BaseImponibleIVA[2]), "0.00");
    EXPECT_EQ(Dos(T.TotalPedido), "188.10");

    // An untaxed financing surcharge goes to the empty second base.
    Pedido(4, QStringLiteral("RgoFinanciacion = 2"));
    // The fixture's IVARgoFinanciacionVenta is 'NO', so the surcharge of 2 enters the base without
    // tax: 100 + 2 + 21 = 123.00.
    Linea(4, 1, "1", "100");
    T = Totales(4);
    EXPECT_EQ(Dos(T.BaseImponibleIVA[1]), "2.00");
    EXPECT_EQ(Dos(T.ImporteIVA[1]), "0.00");
    EXPECT_EQ(Dos(T.BaseImponible), "102.00");
    EXPECT_EQ(Dos(T.TotalPedido), "123.00");

    // An eco-tax line counts only when the company has the tax, and bears no discount.
    Pedido(10, QStringLiteral("DtoComercial = 10"));
    Linea(10, 1, "1", "100");
    // The line number 9000 is what makes this an eco-tax line; its other columns are those of an
    // ordinary one.
    Linea(10, 9000, "1", "2");
    // The fixture creates PARAFACT without a row, so the company does not have the tax yet and the
    // 2.00 stays out.
    EXPECT_EQ(Dos(Totales(10).BaseImponible), "90.00");
    Empresa("INSERT INTO PARAFACT (IdRegistro, TieneImpuestoEcologico) VALUES (1, 'SI')");
    // The 2.00 is added whole after the discount, 90 + 2; discounted it would give 91.80. The new
    // parameter row is seen at once, without opening the module again.
    EXPECT_EQ(Dos(Totales(10).BaseImponible), "92.00");
    // The eco-tax amount reaches the base but not the subtotal, which is still that of the
    // ordinary line.
    EXPECT_EQ(Dos(Totales(10).Subtotal), "100.00");
}

TEST_F(TotalesPedido_, AnOrderWithoutLinesHasItsHeadersFiguresAndAMissingOneNone)
{
    // Order 40 and its line stand beside the empty order 41, so lines taken from the wrong order
    // would show in 41's figures.
    Pedido(40, QStringLiteral("DtoComercial = 10"));
    Linea(40, 1, "1", "100");
    // There are no lines, but the header's freight still counts: 10.00 at 21 % makes 12.10.
    Pedido(41, QStringLiteral("TipoPortes = 'En Factura', ImportePortes = 10, PorcentajeIVAPortes = 21"));
    const struct
    {
        int Pedido;
        // Texto is a piece that the function's answer must contain; an empty one means that the
        // answer itself must be empty.
        const char *Base, *Total, *Texto;
    } Casos[] = {
        {41, "10.00", "12.10", "TotalPedido=12.10\r\n"},
        {40, "90.00", "108.90", "TotalPedido=108.90\r\n"},
        {42, "0.00", "0.00", ""}, // no such order: no answer
    };
    for (const auto &C : Casos) {
        const TTotalesPedido T = Totales(C.Pedido);
        EXPECT_EQ(Dos(T.BaseImponible), C.Base) << C.Pedido;
        EXPECT_EQ(Dos(T.TotalPedido), C.Total) << C.Pedido;
        const QString Texto =
            this->Texto(QStringLiteral("SELECT dbo.fnZembro_CalculaTotalesPedido('%1', '')").arg(C.Pedido));
        // This check carries the missing order's row, because the search below finds an empty
        // piece in any text.
        EXPECT_EQ(Texto.isEmpty(), !*C.Texto) << C.Pedido;
        EXPECT_TRUE(Texto.contains(QString::fromUtf8(C.Texto))) << qPrintable(Texto);
    }
}

TEST_F(TotalesPedido_, CurrenciesCancelledLinesAndExactAmounts)
{
    // Amounts are held in the order's own currency, and Cambio is used only when EnMonedaBase is
    // asked for.
    Pedido(5, QStringLiteral("CodigoMoneda = 2, Cambio = 1.1"));
    Linea(5, 1, "1", "110.00", "0");
    // A cancelled line still counts in the plain totals, 110 + 40 = 150.00, until ExcluirAnulados
    // takes it out.
    Linea(5, 2, "1", "40.00", "0", "0", QStringLiteral("Anulado"));
    EXPECT_EQ(Dos(Totales(5).TotalPedido), "150.00");
    EXPECT_EQ(Dos(Totales(5, QStringLiteral("ExcluirAnulados")).TotalPedido), "110.00");
    // The rate multiplies: 110 x 1.1 = 121.00.
    EXPECT_EQ(Dos(Totales(5, QStringLiteral("EnMonedaBase;ExcluirAnulados")).TotalPedido), "121.00");
    Empresa("UPDATE PARAGENE SET TipoCambioInvertido = 'SI'");
    // With the rate inverted the same amount is divided: 110 / 1.1 = 100.00. The function reads
    // the switch at each call, so changing the row is enough.
    EXPECT_EQ(Dos(Totales(5, QStringLiteral("EnMonedaBase;ExcluirAnulados")).TotalPedido), "100.00");
    Empresa("UPDATE PEDIDO SET Cambio = 0 WHERE NumeroRegistro = 5");
    // The rate is now 0 while the inverted switch is still on. The amount stays at 110.00, neither
    // divided by zero nor turned into 0.
    EXPECT_EQ(Dos(Totales(5, QStringLiteral("EnMonedaBase;ExcluirAnulados")).TotalPedido), "110.00");

    Pedido(6);
    Linea(6, 1, "1", "1234567.89", "0");
    // Compared as text without Dos, so that a digit lost or added on the way from the database
    // shows.
    EXPECT_EQ(Totales(6).TotalPedido.ToString(), "1234567.89");
    const TTotalesPedido Cero = Totales(0);
    EXPECT_TRUE(Cero.TotalPedido.IsZero() && Cero.BaseImponible.IsZero());

    // The short form: the first nine figures only.
    TTotalesPedido Corto;
    // Set to 5 beforehand, so the zero expected below can come only from the call clearing the
    // figures by rate, not from a new struct.
    Corto.ImporteIVA[0] = Decimal(5);
    pedidos->CalculaTotalesPedido(6, false, Corto);
    EXPECT_EQ(Corto.TotalPedido.ToString(), "1234567.89");
    EXPECT_TRUE(Corto.BaseImponibleIVA[0].IsZero() && Corto.ImporteIVA[0].IsZero());
}

TEST_F(TotalesPedido_, NetWeightAndVATIncludedSeries)
{
    Empresa("INSERT INTO ARTICULO (Codigo, MasaNeta) VALUES ('A-001', 1.25)");
    Empresa("UPDATE PARAPEDI SET Series = 'SI'");
    // The order row names no series. Number 8001 falls in the block of series 8 at 4 digits, and
    // that is how the order gets the series' VAT mode.
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos, ModalidadIVA) VALUES (8, 4, 'IVA Incluido')");
    Pedido(8001);
    Linea(8001, 1, "4", "121.00", "21", "0", QStringLiteral("Pendiente"), QStringLiteral("A-001"));
    const TTotalesPedido T = Totales(8001);
    // The line's 121.00 already holds the 21 %: 121 / 1.21 = 100.00, and the total is the line's
    // amount again.
    EXPECT_EQ(Dos(T.BaseImponible), "100.00");
    EXPECT_EQ(Dos(T.Impuestos), "21.00");
    EXPECT_EQ(Dos(T.TotalPedido), "121.00");
    // The weight does use the quantity: 4 x 1.25 = 5.00.
    EXPECT_EQ(Dos(T.PesoNeto), "5.00");
}

// The company's switches as the order function reads them: discounts on one
// base or in cascade; freight "En Factura" discounted with the lines, added
// after the discounts, or (paid by us) left out while packing, insurance and
// carriage still count.
TEST_F(TotalesPedido_, DiscountModesAndFreight)
{
    Pedido(20, QStringLiteral("DtoComercial = 10, DtoEspecial = 5"));
    Linea(20, 1, "1", "100");
    struct Descuentos
    {
        // On one base both discounts are taken from 100: 10.00 and 5.00 leave 85.00. In cascade
        // the second is 5 % of the remaining 90, 4.50, and leaves 85.50.
        const char *Cascada, *Comercial, *Especial, *Base;
    } descuentos[] = {{"NO", "10.00", "5.00", "85.00"}, {"SI", "10.00", "4.50", "85.50"}};
    for (const Descuentos &d : descuentos) {
        Empresa("UPDATE PARAGENE SET DtosCascadaVenta = ?", {QString::fromLatin1(d.Cascada)});
        const TTotalesPedido T = Totales(20);
        EXPECT_EQ(Dos(T.ImporteDtoComercial), d.Comercial) << d.Cascada;
        EXPECT_EQ(Dos(T.ImporteDtoEspecial), d.Especial) << d.Cascada;
        EXPECT_EQ(Dos(T.BaseImponible), d.Base) << d.Cascada;
    }

    // With the freight inside the discounts the base is (100 + 10) x 0.9 = 99.00; added afterwards
    // it is 90 + 10 = 100.00.
    Pedido(21, QStringLiteral("DtoComercial = 10, TipoPortes = 'En Factura', ImportePortes = 10, "
                              "PorcentajeIVAPortes = 21"));
    Linea(21, 1, "1", "100");
    // The freight of 10 is paid by us and stays out, but packing 3, insurance 2 and carriage 1 are
    // added to the discounted 90, giving 96.00.
    Pedido(22, QStringLiteral("DtoComercial = 10, TipoPortes = 'Pagados', ImportePortes = 10, ImporteEmbalaje = 3, "
                              "Seguros = 2, Fletes = 1, PorcentajeIVAPortes = 21"));
    Linea(22, 1, "1", "100");
    struct Portes
    {
        int Pedido;
        const char *Incluir, *Base;
    } portes[] = {{21, "SI", "99.00"}, {21, "NO", "100.00"}, {22, "NO", "96.00"}};
    for (const Portes &p : portes) {
        Empresa("UPDATE PARAGENE SET IncluirPortesEnDtosVenta = ?", {QString::fromLatin1(p.Incluir)});
        EXPECT_EQ(Dos(Totales(p.Pedido).BaseImponible), p.Base) << p.Pedido << " " << p.Incluir;
    }
}

// Each VAT and surcharge pair is its own key (0/0 apart from 21/5.2); past
// three keys the first three are detailed and the totals keep every one.
TEST_F(TotalesPedido_, KeysOfRates)
{
    Pedido(30);
    Linea(30, 1, "1", "100", "0", "0");
    Linea(30, 2, "1", "100", "21", "5.2");
    TTotalesPedido T = Totales(30);
    // A base at 0 % takes a place like any other, and its amount is what tells it from an empty
    // place. Its line comes first and so does its place, so places follow the lines and not the
    // size of the rates.
    EXPECT_EQ(Dos(T.BaseImponibleIVA[0]) + u'|' + Dos(T.PorcentajeIVA[0]) + u'|' + Dos(T.PorcentajeRgo[0]),
              "100.00|0.00|0.00");
    EXPECT_EQ(Dos(T.BaseImponibleIVA[1]) + u'|' + Dos(T.PorcentajeIVA[1]) + u'|' + Dos(T.PorcentajeRgo[1]),
              "100.00|21.00|5.20");
    EXPECT_EQ(Dos(T.Impuestos), "26.20");

    Pedido(31);
    // Four lines of 100 make four keys for three places. The last key, at 0 %, has no place and
    // adds no tax, so the base of 400.00 is what shows that it was counted; the taxes are 21 + 10
    // + 4 = 35.00.
    int linea = 0;
    for (const char *iva : {"21", "10", "4", "0"})
        Linea(31, ++linea, "1", "100", iva);
    T = Totales(31);
    EXPECT_EQ(Dos(T.BaseImponibleIVA[2]), "100.00");
    EXPECT_EQ(Dos(T.BaseImponible), "400.00");
    EXPECT_EQ(Dos(T.Impuestos), "35.00");
    EXPECT_EQ(Dos(T.TotalPedido), "435.00");
}

// One sale (two rates, freight, three discounts, surcharge) gives the same
// figures through the order function and through the bases unit.
TEST_F(TotalesPedido_, AgreesWithTheBasesOfEverySalesDocument)
{
    Pedido(9, QStringLiteral("DtoComercial = 5, DtoEspecial = 3, DtoPPago = 2, RgoFinanciacion = 1.5, TipoPortes = "
                             "'En Factura', ImportePortes = 12.35, ImporteEmbalaje = 3.10, PorcentajeIVAPortes = 21"));
    // The quantities have no counterpart in the document built below, because both calculations
    // start from the line's amount.
    Linea(9, 1, "3", "123.45", "21", "5.2");
    Linea(9, 2, "7", "77.77", "10", "1.4");
    Linea(9, 3, "1", "9.99", "21", "5.2");
    TDocumentoBases Doc;
    Doc.DtoComercial = Decimal(5);
    Doc.DtoEspecial = Decimal(3);
    Doc.DtoPPago = Decimal(2);
    Doc.RgoFinanciacion = Decimal::FromString(u"1.5");
    // The values go by position: line number, amount, VAT rate and surcharge rate. They must
    // repeat the order's lines above one for one.
    Doc.Lineas = {{1, Decimal::FromString(u"123.45"), Decimal(21), Decimal::FromString(u"5.2")},
                  {2, Decimal::FromString(u"77.77"), Decimal(10), Decimal::FromString(u"1.4")},
                  {3, Decimal::FromString(u"9.99"), Decimal(21), Decimal::FromString(u"5.2")}};
    Doc.Portes = {{QStringLiteral("En Factura"),
                   Decimal::FromString(u"12.35"),
                   Decimal::FromString(u"3.10"),
                   {},
                   {},
                   Decimal(21),
                   {}}};
    TParametrosBases P;
    // These settings repeat the PARAGENE row that PedidosFixture inserts, which the order function
    // reads. If that row changes, these must change with it or the two sides compute under
    // different rules.
    P.DtosCascadaVenta = QStringLiteral("SI");
    P.IncluirPortesEnDtosVenta = QStringLiteral("NO");
    P.IVARgoFinanciacionVenta = QStringLiteral("NO");
    const TBasesImponibles B = CalcularBasesImponibles(Doc, P);
    const TTotalesPedido T = Totales(9);
    // From here the Decimals are compared as they are, without Dos, so a difference smaller than a
    // cent fails too.
    EXPECT_EQ(T.Subtotal, B.ImporteBruto);
    EXPECT_EQ(T.ImporteDtoComercial, B.ImporteDtoComercial);
    EXPECT_EQ(T.ImporteDtoEspecial, B.ImporteDtoEspecial);
    EXPECT_EQ(T.ImporteDtoPPago, B.ImporteDtoPPago);
    EXPECT_EQ(T.ImporteRgoFinanciacion, B.ImporteRgoFinanciacion);
    EXPECT_EQ(T.BaseImponible, B.SumaBases);
    EXPECT_EQ(T.Impuestos, B.SumaImpuestos);
    EXPECT_EQ(T.TotalPedido, B.TotalFactura);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(T.BaseImponibleIVA[j], B.BaseImponible[j]) << j;
        EXPECT_EQ(T.ImporteIVA[j], B.ImporteIVA[j]) << j;
        EXPECT_EQ(T.ImporteRgo[j], B.ImporteRgo[j]) << j;
    }
    // Equal zeros would pass every comparison above; this shows that there was something to
    // compare.
    EXPECT_FALSE(T.TotalPedido.IsZero());
}

// Many orders read in one statement give each order's own totals, whatever the
// options: currencies, cancelled lines, a VAT-inclusive series, discounts and
// freight, and an order without lines.
TEST_F(TotalesPedido_, ManyOrdersAtOnceAsEachOnItsOwn)
{
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos, ModalidadIVA) VALUES (8, 4, 'IVA Incluido')");
    Empresa("UPDATE PARAPEDI SET Series = 'SI'");
    Pedido(5, QStringLiteral("CodigoMoneda = 2, Cambio = 1.1"));
    Linea(5, 1, "1", "110.00", "0");
    Linea(5, 2, "1", "40.00", "0", "0", QStringLiteral("Anulado"));
    // No lines are written for order 7, so a reading that started from the lines would lose it.
    Pedido(7);
    Pedido(9, QStringLiteral("DtoComercial = 5, DtoPPago = 2, TipoPortes = 'En Factura', ImportePortes = 12.35, "
                             "PorcentajeIVAPortes = 21"));
    Empresa("INSERT INTO ARTICULO (Codigo, MasaNeta) VALUES ('A-001', 1.25)");
    Linea(9, 1, "3", "123.45", "21", "5.2", QStringLiteral("Pendiente"), QStringLiteral("A-001"));
    Linea(9, 2, "7", "77.77", "10", "1.4");
    Pedido(8001);
    Linea(8001, 1, "4", "121.00", "21");
    // Joins the order's figures into one text, so one comparison covers them and a failure prints
    // them side by side. Nothing is rounded.
    const auto figuras = [](const TTotalesPedido &T) {
        QStringList f;
        for (const Decimal *d :
             {&T.ImporteDtoComercial, &T.ImporteDtoEspecial, &T.ImporteDtoPPago, &T.ImporteRgoFinanciacion, &T.Subtotal,
              &T.BaseImponible, &T.Impuestos, &T.TotalPedido, &T.PesoNeto})
            f << d->ToString();
        for (int j = 0; j < 3; ++j)
            f << T.BaseImponibleIVA[j].ToString() << T.PorcentajeIVA[j].ToString() << T.ImporteIVA[j].ToString()
              << T.PorcentajeRgo[j].ToString() << T.ImporteRgo[j].ToString();
        return f.join(u' ');
    };
    // Without the weight, every other figure as with it.
    for (const bool conPeso : {true, false})
        for (const QString &opciones :
             {QString(), QStringLiteral("ExcluirAnulados"), QStringLiteral("EnMonedaBase;ExcluirAnulados")}) {
            const QMap<qint64, TTotalesPedido> todos =
                TotalesPedidos(*ConexionEmpresa(), QStringLiteral("P.NumeroRegistro IN (?, ?, ?, ?)"), {5, 7, 9, 8001},
                               opciones, conPeso);
            // A QMap gives its keys in ascending order, so the list is fixed whatever the order of
            // the rows. The order without lines must have its entry too.
            EXPECT_EQ(todos.keys(), (QList<qint64>{5, 7, 9, 8001})) << opciones.toStdString();
            EXPECT_EQ(todos.value(9).PesoNeto.ToString(), conPeso ? "3.75" : "0");
            for (int numero : {5, 7, 9, 8001}) {
                TTotalesPedido esperado = Totales(numero, opciones);
                // The data module's figures are the function's answer, as SQL reads it.
                EXPECT_EQ(figuras(esperado), figuras(LeerTotalesPedido(Texto(
                                                 QStringLiteral("SELECT dbo.fnZembro_CalculaTotalesPedido('%1', '%2')")
                                                     .arg(numero)
                                                     .arg(opciones)))))
                    << numero << " " << opciones.toStdString();
                // Without the weight the reading leaves it at 0, so the expected weight is cleared
                // and the other figures are still compared.
                if (!conPeso)
                    esperado.PesoNeto = Decimal();
                EXPECT_EQ(figuras(todos.value(numero)), figuras(esperado))
                    << numero << " " << opciones.toStdString() << " " << conPeso;
            }
        }
}

} // namespace
