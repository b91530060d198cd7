// The tax bases of a sales document: the discounts plain and in cascade,
// freight before, after or left out, slots in order of first appearance,
// ecological-tax lines, the financing surcharge with and without VAT (and its
// placement in a base without VAT), VAT-inclusive amounts, and every slot of a
// document with more than three combinations in its total; and the discount
// cascade every document's totals share, at each of its rounding points.
#include <documentos/BasesImponibles.h>
#include <documentos/DescuentosCascada.h>
#include <support/ImportePrueba.h>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Builds one document line from text. Without rates given it is taxed at 21 % with no surcharge,
// so lines written with only a number and an amount share one slot, which the expected sums in
// most cases count on.
TLineaBase Linea(int N, const char *Importe, const char *IVA = "21", const char *Rgo = "0")
{
    return {N, D(Importe), D(IVA), D(Rgo)};
}

// The tax rates of the freight are fixed here at 21 and 0, so what it adds joins the slot of the
// plain 21 % lines. A case that needs freight at another rate cannot be built with this helper.
TPortesBase Portes(const char *Tipo, const char *Importe, const char *Embalaje = "0", const char *Seguros = "0",
                   const char *Fletes = "0")
{
    return {QString::fromLatin1(Tipo), D(Importe), D(Embalaje), D(Seguros), D(Fletes), D("21"), D("0")};
}

// Brings amounts and percentages to two decimals before they are compared as text, so a rate given
// as 21 reads "21.00" and one given as 5.2 reads "5.20". Anything finer than a cent does not show
// in these comparisons.
QString Texto(const Decimal &Valor)
{
    return Valor.Rescaled(2).ToString();
}

// The plain sum with default parameters: 10 % of 100.00 leaves 90.00, VAT is taken on that
// remainder (18.90) and not on the gross amount, and the total is 90.00 + 18.90 = 108.90.
TEST(BasesImponibles, MainRoadOrder)
{
    TDocumentoBases Doc;
    Doc.DtoComercial = D("10");
    Doc.Lineas = {Linea(1, "100.00")};
    const TBasesImponibles B = CalcularBasesImponibles(Doc, {});
    EXPECT_EQ(Texto(B.ImporteBruto), "100.00");
    EXPECT_EQ(Texto(B.ImporteDtoComercial), "10.00");
    EXPECT_EQ(Texto(B.BaseImponible[0]), "90.00");
    EXPECT_EQ(Texto(B.ImporteIVA[0]), "18.90");
    EXPECT_EQ(Texto(B.TotalFactura), "108.90");
    EXPECT_EQ(B.Slots.size(), 1);
}

TEST(BasesImponibles, DiscountsPlainOrInCascade)
{
    // With "NO" both percentages are taken on 100: 10.00 and 5.00, leaving 85.00. In cascade the 5
    // % is taken on the 90.00 left, giving 4.50 and 85.50. The row with an empty parameter fixes
    // the default: it must behave as "SI".
    struct Caso
    {
        const char *Cascada, *Comercial, *Especial, *Base;
    } Casos[] = {{"NO", "10.00", "5.00", "85.00"}, {"SI", "10.00", "4.50", "85.50"}, {"", "10.00", "4.50", "85.50"}};
    for (const Caso &C : Casos) {
        TDocumentoBases Doc;
        Doc.DtoComercial = D("10");
        Doc.DtoEspecial = D("5");
        // VAT is 0 % here so that the case depends on the discounts alone.
        Doc.Lineas = {Linea(1, "100", "0")};
        TParametrosBases P;
        P.DtosCascadaVenta = QString::fromLatin1(C.Cascada);
        const TBasesImponibles B = CalcularBasesImponibles(Doc, P);
        EXPECT_EQ(Texto(B.ImporteDtoComercial), C.Comercial) << C.Cascada;
        EXPECT_EQ(Texto(B.ImporteDtoEspecial), C.Especial) << C.Cascada;
        EXPECT_EQ(Texto(B.BaseImponible[0]), C.Base) << C.Cascada;
    }
}

TEST(BasesImponibles, TwoLinesCommercialAndPromptPaymentInCascade)
{
    // The 2 % is worked on what the 10 % left: 150.00 - 15.00 = 135.00, then 2.70, leaving 132.30.
    // VAT is 27.783, kept as 27.78, and the total is 160.08. The 25 of freight is "Pagados", so it
    // must not reach the base; if it did, the base would no longer be 132.30.
    TDocumentoBases Doc;
    Doc.DtoComercial = D("10");
    Doc.DtoPPago = D("2");
    Doc.Lineas = {Linea(1, "100"), Linea(2, "50")};
    Doc.Portes = {Portes("Pagados", "25")};
    const TBasesImponibles B = CalcularBasesImponibles(Doc, {});
    EXPECT_EQ(Texto(B.ImporteDtoComercial), "15.00");
    EXPECT_EQ(Texto(B.ImporteDtoPPago), "2.70");
    EXPECT_EQ(Texto(B.BaseImponible[0]), "132.30");
    EXPECT_EQ(Texto(B.ImporteIVA[0]), "27.78");
    EXPECT_EQ(Texto(B.TotalFactura), "160.08");
}

TEST(BasesImponibles, FreightBeforeAfterOrLeftOut)
{
    // Freight discounted with the lines gives (100 + 10) less 10 % = 99.00; added afterwards it
    // gives 90 + 10 = 100.00. In the "Debidos" row the 10 stays out but the packing is added
    // whole, 90 + 5 = 95.00. With "XX" even the packing is dropped, so an unknown value is not
    // treated like an empty one, which acts as "NO".
    struct Caso
    {
        const char *Incluir, *Tipo, *Embalaje, *Base;
    } Casos[] = {
        {"SI", "En Factura", "0", "99.00"},                                   // discounted with the lines
        {"NO", "En Factura", "0", "100.00"},                                  // added after the discounts
        {"", "En Factura", "0", "100.00"},   {"SI", "Pagados", "0", "90.00"}, // its amount stays out
        {"NO", "Debidos", "5", "95.00"},                                      // packing still counts
        {"XX", "En Factura", "5", "90.00"},                                   // no freight block at all
    };
    for (const Caso &C : Casos) {
        TDocumentoBases Doc;
        Doc.DtoComercial = D("10");
        Doc.Lineas = {Linea(1, "100")};
        Doc.Portes = {Portes(C.Tipo, "10", C.Embalaje)};
        TParametrosBases P;
        P.IncluirPortesEnDtosVenta = QString::fromLatin1(C.Incluir);
        EXPECT_EQ(Texto(CalcularBasesImponibles(Doc, P).BaseImponible[0]), C.Base) << C.Incluir << " " << C.Tipo;
    }
}

TEST(BasesImponibles, SlotsInOrderOfFirstAppearance)
{
    TDocumentoBases Doc;
    Doc.Lineas = {Linea(1, "100", "21"), Linea(2, "0", "4"),          Linea(3, "50", "10"),
                  Linea(4, "10", "0"),   Linea(5, "10", "21", "5.2"), Linea(6, "20", "21.00")};
    Doc.Portes = {Portes("En Factura", "30")};
    const TBasesImponibles B = CalcularBasesImponibles(Doc, {});
    ASSERT_EQ(B.Slots.size(), 4); // a line of amount 0 makes no slot
    EXPECT_EQ(Texto(B.Slots[0].Base), "150.00");
    EXPECT_EQ(Texto(B.PorcentajeIVA[1]), "10.00");
    EXPECT_EQ(Texto(B.PorcentajeIVA[2]), "0.00");
    EXPECT_EQ(Texto(B.Slots[3].PorcentajeRgo), "5.20");
    EXPECT_EQ(Texto(B.Slots[3].ImporteRgo), "0.52");
    // The fourth combination is in no stored base but in the sums and the total.
    EXPECT_EQ(Texto(B.SumaBases), "220.00");
    EXPECT_EQ(Texto(B.SumaImpuestos), "39.12"); // 31.50 + 5.00 + 2.10 + 0.52
    EXPECT_EQ(Texto(B.TotalFactura), "259.12");
}

TEST(BasesImponibles, EcologicalTaxLinesOnlyWhenTheCompanyHasIt)
{
    TDocumentoBases Doc;
    Doc.DtoComercial = D("10");
    // Apart from its amount, only the number 9000 sets the second line apart. While the company
    // parameter is unset the line is left out entirely: the base is 90.00, not the 91.80 that a
    // discounted 102 would give.
    Doc.Lineas = {Linea(1, "100"), Linea(9000, "2")};
    TParametrosBases P;
    EXPECT_EQ(Texto(CalcularBasesImponibles(Doc, P).BaseImponible[0]), "90.00");
    P.TieneImpuestoEcologico = QStringLiteral("SI");
    const TBasesImponibles B = CalcularBasesImponibles(Doc, P);
    EXPECT_EQ(Texto(B.BaseImponible[0]), "92.00"); // no discount on it
    // The ecological line counts in the base, 90.00 + 2.00, but not in the gross amount, which
    // stays at the 100.00 of the ordinary line.
    EXPECT_EQ(Texto(B.ImporteBruto), "100.00");
}

TEST(BasesImponibles, FinancingSurchargeWithAndWithoutVAT)
{
    TDocumentoBases Doc;
    Doc.RgoFinanciacion = D("2");
    Doc.Lineas = {Linea(1, "100")};
    TParametrosBases P;
    // The 2 % surcharge of 2.00 enters the taxed base, so it bears VAT as well: 102.00 at 21 % is
    // 21.42, and the total is 123.42.
    P.IVARgoFinanciacionVenta = QStringLiteral("SI");
    TBasesImponibles B = CalcularBasesImponibles(Doc, P);
    EXPECT_EQ(Texto(B.BaseImponible[0]), "102.00");
    EXPECT_EQ(Texto(B.ImporteIVA[0]), "21.42");
    EXPECT_EQ(Texto(B.TotalFactura), "123.42");

    // The same document with only the parameter changed. The 2.00 now takes the next stored base
    // at 0 %, so VAT stays at 21.00 and the total drops to 100.00 + 21.00 + 2.00 = 123.00.
    P.IVARgoFinanciacionVenta = QStringLiteral("NO");
    B = CalcularBasesImponibles(Doc, P);
    EXPECT_EQ(Texto(B.BaseImponible[0]), "100.00");
    EXPECT_EQ(Texto(B.BaseImponible[1]), "2.00"); // an empty base, without VAT
    EXPECT_EQ(Texto(B.PorcentajeIVA[1]), "0.00");
    EXPECT_EQ(Texto(B.ImporteIVA[1]), "0.00");
    EXPECT_EQ(Texto(B.TotalFactura), "123.00");
    EXPECT_TRUE(B.Aviso.isEmpty());

    // Three rates fill the three stored bases, so the surcharge without VAT has no place left and
    // the notice is raised. The money is still charged: SumaBases stays at 300.00 without it,
    // while the total is 300.00 + 35.00 of VAT + 6.00 = 341.00.
    Doc.Lineas = {Linea(1, "100", "21"), Linea(2, "100", "10"), Linea(3, "100", "4")};
    B = CalcularBasesImponibles(Doc, P);
    EXPECT_EQ(B.Aviso, AvisoBasesInsuficientes);
    EXPECT_EQ(Texto(B.ImporteRgoFinanciacion), "6.00");
    EXPECT_EQ(Texto(B.SumaBases), "300.00");
    EXPECT_EQ(Texto(B.TotalFactura), "341.00");
}

TEST(BasesImponibles, VATIncludedAmounts)
{
    // The net amount is extracted first: 121.00 / 1.21 = 100.00, and 10.00 / 1.21 gives 8.26, with
    // 1.74 of VAT that brings it back to exactly 10.00. In the last row the 2 % surcharge is
    // worked on the net 100.00, not on 121.00, and then bears VAT.
    struct Caso
    {
        const char *Importe, *Rgo, *IVARgo, *Base, *IVA, *Total;
    } Casos[] = {
        {"121.00", "0", "", "100.00", "21.00", "121.00"},
        {"10.00", "0", "", "8.26", "1.74", "10.00"},
        {"121.00", "2", "SI", "102.00", "21.42", "123.42"},
    };
    for (const Caso &C : Casos) {
        TDocumentoBases Doc;
        Doc.RgoFinanciacion = D(C.Rgo);
        // The line carries a 5.2 surcharge rate on purpose: it must neither produce an amount nor
        // enter the division that extracts the net, or the first base would fall below 100.00.
        Doc.Lineas = {Linea(1, C.Importe, "21", "5.2")};
        TParametrosBases P;
        P.IVAIncluido = true;
        P.IVARgoFinanciacionVenta = QString::fromLatin1(C.IVARgo);
        const TBasesImponibles B = CalcularBasesImponibles(Doc, P);
        EXPECT_EQ(Texto(B.BaseImponible[0]), C.Base) << C.Importe;
        EXPECT_EQ(Texto(B.ImporteIVA[0]), C.IVA) << C.Importe;
        EXPECT_EQ(Texto(B.ImporteRgo[0]), "0.00") << C.Importe; // the surcharge percentage bears nothing
        EXPECT_EQ(Texto(B.TotalFactura), C.Total) << C.Importe;
    }
}

TEST(BasesImponibles, VATIncludedDiscountsRecordTheWholeAmount)
{
    // The recorded discount is 10 % of the 121.00 the customer sees, while base and VAT each lose
    // their own tenth: 90.00 + 18.90 = 121.00 - 12.10. With a single discount there is nothing to
    // chain, so both modes must agree.
    TDocumentoBases Doc;
    Doc.DtoComercial = D("10");
    Doc.Lineas = {Linea(1, "121.00")};
    TParametrosBases P;
    P.IVAIncluido = true;
    for (const char *Cascada : {"SI", "NO"}) {
        P.DtosCascadaVenta = QString::fromLatin1(Cascada);
        const TBasesImponibles B = CalcularBasesImponibles(Doc, P);
        EXPECT_EQ(Texto(B.ImporteDtoComercial), "12.10") << Cascada;
        EXPECT_EQ(Texto(B.BaseImponible[0]), "90.00") << Cascada;
        EXPECT_EQ(Texto(B.ImporteIVA[0]), "18.90") << Cascada;
    }
}

TEST(BasesImponibles, ThreeDiscountsAndFreightAtTwoRates)
{
    // 200.00 and 50.00 at 21 %, 100.00 at 10 %; 10, 5 and 2 %; freight 30.00 "En Factura" at 21 %.
    struct Caso
    {
        // First row, 21 % slot: 250 - 25.00 - 11.25 = 213.75, then 2 % is 4.275, rounded to 4.28,
        // leaving 209.47, and 30.00 of freight makes 239.47. The 10 % slot ends at 83.79 with 1.71
        // for the last discount, so the document records 4.28 + 1.71 = 5.99. Dtos joins the three
        // document discounts in one text: commercial, special, prompt payment.
        const char *Incluir, *Cascada, *Base1, *IVA1, *Base2, *IVA2, *Dtos, *Total;
    } Casos[] = {
        {"", "", "239.47", "50.29", "83.79", "8.38", "35.00 15.75 5.99", "381.93"},
        {"SI", "", "234.61", "49.27", "83.79", "8.38", "38.00 17.10 6.50", "376.05"},
        {"", "NO", "237.50", "49.88", "83.00", "8.30", "35.00 17.50 7.00", "378.68"},
    };
    for (const Caso &C : Casos) {
        TDocumentoBases Doc;
        Doc.DtoComercial = D("10");
        Doc.DtoEspecial = D("5");
        Doc.DtoPPago = D("2");
        Doc.Lineas = {Linea(1, "200.00"), Linea(2, "50.00"), Linea(3, "100.00", "10")};
        Doc.Portes = {Portes("En Factura", "30.00")};
        TParametrosBases P;
        P.IncluirPortesEnDtosVenta = QString::fromLatin1(C.Incluir);
        P.DtosCascadaVenta = QString::fromLatin1(C.Cascada);
        const TBasesImponibles B = CalcularBasesImponibles(Doc, P);
        const QString caso = QString::fromLatin1(C.Incluir) + u'/' + QString::fromLatin1(C.Cascada);
        // The gross amount is the lines alone, 200 + 50 + 100, even in the row where freight is
        // discounted with them.
        EXPECT_EQ(Texto(B.ImporteBruto), "350.00") << caso.toStdString();
        EXPECT_EQ(Texto(B.BaseImponible[0]), C.Base1) << caso.toStdString();
        EXPECT_EQ(Texto(B.ImporteIVA[0]), C.IVA1) << caso.toStdString();
        EXPECT_EQ(Texto(B.BaseImponible[1]), C.Base2) << caso.toStdString();
        EXPECT_EQ(Texto(B.ImporteIVA[1]), C.IVA2) << caso.toStdString();
        EXPECT_EQ(Texto(B.ImporteDtoComercial) + u' ' + Texto(B.ImporteDtoEspecial) + u' ' + Texto(B.ImporteDtoPPago),
                  C.Dtos)
            << caso.toStdString();
        EXPECT_EQ(Texto(B.TotalFactura), C.Total) << caso.toStdString();
    }
}

TEST(BasesImponibles, VATIncludedAtTwoRatesWithADiscount)
{
    // Each rate is divided by its own factor: 121.00 gives 100.00 and 55.00 gives 50.00, before
    // the 10 %. The discount is 12.10 + 5.50 = 17.60, and 176.00 - 17.60 matches the total of
    // 158.40.
    TDocumentoBases Doc;
    Doc.DtoComercial = D("10");
    Doc.Lineas = {Linea(1, "121.00"), Linea(2, "55.00", "10")};
    TParametrosBases P;
    P.IVAIncluido = true;
    Doc.PorcentajeRetencionIRPF = D("15");
    const TBasesImponibles B = CalcularBasesImponibles(Doc, P);
    EXPECT_EQ(Texto(B.BaseImponible[0]), "90.00");
    EXPECT_EQ(Texto(B.BaseImponible[1]), "45.00");
    EXPECT_EQ(Texto(B.ImporteIVA[0]), "18.90");
    EXPECT_EQ(Texto(B.ImporteIVA[1]), "4.50");
    EXPECT_EQ(Texto(B.ImporteDtoComercial), "17.60");
    EXPECT_EQ(Texto(B.TotalFactura), "158.40");
    EXPECT_EQ(Texto(B.ImporteRetencionIRPF), "0.00"); // no withholding when VAT is included
}

// The discount cascade on its own, at each caller's rounding point: sales
// bases and web baskets round each discount, works invoices each line first.
TEST(DescuentosCascada, TablaDeCasos)
{
    constexpr auto Descuento = TRedondeoCascada::CadaDescuento;
    // Inside this test the name hides the Linea function above, so the amounts are built directly
    // as TImporteGrupo.
    constexpr auto Linea = TRedondeoCascada::CadaImporteYDescuento;
    // In "redondeo encadenado", 10 % of 0.15 is 0.015, rounded to 0.02; the next 10 % is taken on
    // 0.13 and gives 0.01, leaving 0.12. In "líneas al alza" each 0.005 becomes 0.01 before
    // adding, so half of 0.02 is 0.01. In the "obra" rows 99.995 and 0.004 become 100.00 and 0.00,
    // which gives the same results as a single line of 100.
    const struct
    {
        const char *caso;
        TRedondeoCascada redondeo;
        const char *cascada;
        std::initializer_list<const char *> lineas; // each at 21 % VAT
        const char *comercial, *especial, *ppago;
        const char *dc, *de, *dp, *base;
    } casos[] = {
        {"lado a lado", Descuento, "NO", {"100"}, "10", "5", "0", "10.00", "5.00", "0.00", "85.00"},
        {"en cascada", Descuento, "SI", {"100"}, "10", "5", "0", "10.00", "4.50", "0.00", "85.50"},
        {"en cascada sin valor", Descuento, "", {"100"}, "10", "5", "0", "10.00", "4.50", "0.00", "85.50"},
        {"tres en cascada", Descuento, "SI", {"200"}, "10", "10", "10", "20.00", "18.00", "16.20", "145.80"},
        {"tres lado a lado", Descuento, "NO", {"200"}, "10", "10", "10", "20.00", "20.00", "20.00", "140.00"},
        // 5 % of 10.10 is 0.505: half a cent goes up.
        {"medio céntimo", Descuento, "SI", {"10.10"}, "5", "0", "0", "0.51", "0.00", "0.00", "9.59"},
        // Each discount is rounded before the next is worked out.
        {"redondeo encadenado", Descuento, "SI", {"0.15"}, "10", "10", "0", "0.02", "0.01", "0.00", "0.12"},
        // Lines of a thousandth: grouped as they come, or each rounded first.
        {"líneas sin redondear",
         Descuento,
         "SI",
         {"0.004", "0.004", "0.004"},
         "0",
         "0",
         "0",
         "0.00",
         "0.00",
         "0.00",
         "0.01"},
        {"líneas redondeadas", Linea, "SI", {"0.004", "0.004", "0.004"}, "0", "0", "0", "0.00", "0.00", "0.00", "0.00"},
        {"líneas al alza", Linea, "SI", {"0.005", "0.005"}, "50", "0", "0", "0.01", "0.00", "0.00", "0.01"},
        {"obra en cascada", Linea, "SI", {"99.995", "0.004"}, "10", "5", "0", "10.00", "4.50", "0.00", "85.50"},
        {"obra lado a lado", Linea, "NO", {"99.995", "0.004"}, "10", "5", "0", "10.00", "5.00", "0.00", "85.00"},
    };
    for (const auto &c : casos) {
        QList<TImporteGrupo> importes;
        for (const char *l : c.lineas)
            importes.append({D(l), D("21"), D("0"), {}});
        // The percentages go in the order the cascade applies them: commercial, special, prompt
        // payment.
        const QList<TSlotBase> grupos = AgruparConDescuentos(importes, {D(c.comercial), D(c.especial), D(c.ppago)},
                                                             {QString::fromLatin1(c.cascada), 2, c.redondeo});
        // Every line has the same rates, so they must form a single group; the check stops the
        // test before grupos[0] is read from an empty list.
        ASSERT_EQ(grupos.size(), 1) << c.caso;
        const TSlotBase &g = grupos[0];
        EXPECT_EQ(Texto(g.DtoComercial), c.dc) << c.caso;
        EXPECT_EQ(Texto(g.DtoEspecial), c.de) << c.caso;
        EXPECT_EQ(Texto(g.DtoPPago), c.dp) << c.caso;
        EXPECT_EQ(Texto(g.Base), c.base) << c.caso;
        // Nothing is lost: what the discounts took and what is left make the grouped amount.
        EXPECT_EQ(g.Base + g.DtoComercial + g.DtoEspecial + g.DtoPPago, g.Importe) << c.caso;
    }
}

TEST(DescuentosCascada, GruposPorTiposEnOrdenDeAparicion)
{
    const QList<TImporteGrupo> importes = {{D("100"), D("21"), D("0"), {}},
                                           {D("50"), D("10"), D("0"), {}},
                                           {D("20"), D("21.00"), D("0"), {}},
                                           {D("30"), D("21"), D("5.2"), {}},
                                           {D("0"), D("4"), D("0"), {}}};
    // Discounts left as {} take nothing, so each group loses only its 10 %: 100 + 20 make 120,
    // which leaves 108.00. The zero amount keeps its group here, whereas CalcularBasesImponibles
    // makes no slot for such a line.
    const QList<TSlotBase> grupos = AgruparConDescuentos(importes, {D("10"), {}, {}}, {});
    ASSERT_EQ(grupos.size(), 4); // 21 and 21.00 are one rate; an amount of 0 still has its group
    const char *esperado[][3] = {
        {"21.00", "0.00", "108.00"}, {"10.00", "0.00", "45.00"}, {"21.00", "5.20", "27.00"}, {"4.00", "0.00", "0.00"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Texto(grupos[i].PorcentajeIVA), esperado[i][0]) << i;
        EXPECT_EQ(Texto(grupos[i].PorcentajeRgo), esperado[i][1]) << i;
        EXPECT_EQ(Texto(grupos[i].Base), esperado[i][2]) << i;
    }
}

// Amounts that include VAT: each discount comes off the net amount and the VAT alike.
TEST(DescuentosCascada, ConIVAIncluido)
{
    // The fourth value is the VAT contained in the amount, so this is 121 in all: 100 net and 21
    // of VAT.
    const QList<TImporteGrupo> importes = {{D("100"), D("21"), D("0"), D("21")}};
    const struct
    {
        // In cascade the first discount takes 10.00 + 2.10 = 12.10, and the second 5 % of 90.00
        // and of 18.90: 4.50 + 0.95 = 5.45. The VAT is what remains, 18.90 - 0.95 = 17.95; working
        // it out again from the base would give 21 % of 85.50 = 17.955, a cent more once rounded.
        const char *cascada, *dc, *de, *base, *iva;
    } casos[] = {{"SI", "12.10", "5.45", "85.50", "17.95"}, {"NO", "12.10", "6.05", "85.00", "17.85"}};
    for (const auto &c : casos) {
        // value(0) returns a default slot if the list is empty, so a missing group shows as failed
        // comparisons and not as an access out of range.
        const TSlotBase g =
            AgruparConDescuentos(importes, {D("10"), D("5"), {}}, {QString::fromLatin1(c.cascada), 2, {}}).value(0);
        EXPECT_EQ(Texto(g.DtoComercial), c.dc) << c.cascada;
        EXPECT_EQ(Texto(g.DtoEspecial), c.de) << c.cascada;
        EXPECT_EQ(Texto(g.Base), c.base) << c.cascada;
        EXPECT_EQ(Texto(g.ImporteIVA), c.iva) << c.cascada;
    }
}

} // namespace
