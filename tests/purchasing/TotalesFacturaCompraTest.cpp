// The totals of a purchase invoice from the receipt lines marked with it, as
// a table of cases: bases in order of appearance, discounts side by side or
// in cascade, packing and freight, origins, the equivalence surcharge and
// the financing surcharge in each of its forms.
#include "FacturasCompraFixture.h"

#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Takes receipts, their lines and the settings from the fixture's helpers; the cases below supply
// the values.
class TotalesFacturaCompra : public FacturasCompraFixture
{
};

TEST_F(TotalesFacturaCompra, PorTipoDeIVA)
{
    struct Caso
    {
        // Shown with a failed comparison, as all the cases share one loop and the line number
        // would not tell them apart.
        const char *Nombre;
        QString Cabecera;          // SET list of the receipt
        QList<QStringList> Lineas; // amount, VAT, surcharge
        // In cascade the 5 % applies to what the 10 % left, 4.50 and a base of 85.50; side by side
        // it gives 5.00 and 85.00. With IVARgo at SI the financing surcharge joins the taxed base,
        // 102.00; otherwise it goes to a base at 0 %.
        QString Cascada, IVARgo;   // DtosCascadaCompra, IVARgoFinanciacionCompra
        // With SI the 2 % is worked out on 121.00 and gives 2.42; with NO it is worked out on
        // 100.00 and gives 2.00.
        QString SobreBaseMasIVA;   // the supplier's RgoFinancSBaseMasIVA
        // For Intracomunitario the 21.00 of VAT is still reported but stays out of the total,
        // which remains 100.00.
        QString Origen;
        QString Esperado; // bases|VAT %|VAT|total|discounts and surcharge
    };
    // Each base is built before its VAT is rounded: 85.50 at 21 % is 17.955, stored as 17.96.
    // Packing is added without discount, 100 - 10 + 5 = 95.00. An exempt base already in use takes
    // the untaxed surcharge: 2 % of 190 is 3.80, and 40 becomes 43.80.
    const QList<Caso> casos{
        {"dos tipos en orden de aparicion",
         {},
         {{"100", "21", "0"}, {"50", "10", "0"}, {"30", "21", "0"}},
         "SI",
         "NO",
         "NO",
         "Nacional",
         "130.00,50.00,0.00|21,10,0|27.30,5.00,0.00|212.30|0.00,0.00,0.00,0.00"},
        {"descuentos sobre la base",
         "DtoComercial = 10, DtoEspecial = 5",
         {{"100", "21", "0"}},
         "NO",
         "NO",
         "NO",
         "Nacional",
         "85.00,0.00,0.00|21,0,0|17.85,0.00,0.00|102.85|10.00,5.00,0.00,0.00"},
        {"descuentos en cascada",
         "DtoComercial = 10, DtoEspecial = 5",
         {{"100", "21", "0"}},
         "SI",
         "NO",
         "NO",
         "Nacional",
         "85.50,0.00,0.00|21,0,0|17.96,0.00,0.00|103.46|10.00,4.50,0.00,0.00"},
        {"portes pagados fuera, embalaje dentro, sin descuento",
         "DtoComercial = 10, TipoPortes = 'Pagados', ImportePortes = 20, ImporteEmbalaje = 5",
         {{"100", "21", "0"}},
         "SI",
         "NO",
         "NO",
         "Nacional",
         "95.00,0.00,0.00|21,0,0|19.95,0.00,0.00|114.95|10.00,0.00,0.00,0.00"},
        {"portes en factura a otro tipo",
         "TipoPortes = 'En Factura', ImportePortes = 20, PorcentajeIVAPortes = 10",
         {{"100", "21", "0"}},
         "SI",
         "NO",
         "NO",
         "Nacional",
         "100.00,20.00,0.00|21,10,0|21.00,2.00,0.00|143.00|0.00,0.00,0.00,0.00"},
        {"intracomunitario sin IVA",
         {},
         {{"100", "21", "0"}},
         "SI",
         "NO",
         "NO",
         "Intracomunitario",
         "100.00,0.00,0.00|21,0,0|21.00,0.00,0.00|100.00|0.00,0.00,0.00,0.00"},
        {"inversion del sujeto pasivo",
         {},
         {{"100", "21", "0"}, {"50", "10", "0"}},
         "SI",
         "NO",
         "NO",
         "Inversion SP",
         "100.00,50.00,0.00|21,10,0|21.00,5.00,0.00|155.00|0.00,0.00,0.00,0.00"},
        {"recargo de equivalencia fuera del total",
         {},
         {{"100", "21", "5.2"}},
         "SI",
         "NO",
         "NO",
         "Nacional",
         "100.00,0.00,0.00|21,0,0|21.00,0.00,0.00|121.00|0.00,0.00,0.00,0.00"},
        {"financiacion con IVA",
         "RgoFinanciacion = 2",
         {{"100", "21", "0"}},
         "SI",
         "SI",
         "NO",
         "Nacional",
         "102.00,0.00,0.00|21,0,0|21.42,0.00,0.00|123.42|0.00,0.00,0.00,2.00"},
        {"financiacion sin IVA en otra base",
         "RgoFinanciacion = 2",
         {{"100", "21", "0"}},
         "SI",
         "NO",
         "NO",
         "Nacional",
         "100.00,2.00,0.00|21,0,0|21.00,0.00,0.00|123.00|0.00,0.00,0.00,2.00"},
        {"financiacion sobre base mas IVA, con IVA",
         "RgoFinanciacion = 2",
         {{"100", "21", "0"}},
         "SI",
         "SI",
         "SI",
         "Nacional",
         "102.42,0.00,0.00|21,0,0|21.51,0.00,0.00|123.93|0.00,0.00,0.00,2.42"},
        {"financiacion sobre base mas IVA, sin IVA",
         "RgoFinanciacion = 2",
         {{"100", "21", "0"}},
         "SI",
         "NO",
         "SI",
         "Nacional",
         "100.00,2.42,0.00|21,0,0|21.00,0.00,0.00|123.42|0.00,0.00,0.00,2.42"},
        {"financiacion sumada a una tercera base exenta",
         "RgoFinanciacion = 2",
         {{"100", "21", "0"}, {"50", "10", "0"}, {"40", "0", "0"}},
         "SI",
         "NO",
         "NO",
         "Nacional",
         "100.00,50.00,43.80|21,10,0|21.00,5.00,0.00|219.80|0.00,0.00,0.00,3.80"},
    };
    // Every case gets a receipt and an invoice number of its own, T-1, T-2 and so on. The rows of
    // earlier cases stay in the tables, and a shared number would mix them in.
    int registro = 0;
    for (const Caso &c : casos) {
        ++registro;
        Entrada(registro, c.Cabecera);
        int linea = 0;
        for (const QStringList &l : c.Lineas)
            LineaEntrada(registro, ++linea, qPrintable(l[0]), qPrintable(l[1]), qPrintable(l[2]));
        // The lines are marked after they are inserted, because the totals are taken from the
        // receipt lines that carry the invoice number.
        Empresa("UPDATE LENTRADA SET NumeroFactura = ? WHERE NumeroRegistro = ?",
                {QStringLiteral("T-") + QString::number(registro), registro});
        // All the settings are written for each case, even when unchanged, so that none is
        // inherited from the case before.
        Empresa("UPDATE PARAGENE SET DtosCascadaCompra = ?, IVARgoFinanciacionCompra = ?", {c.Cascada, c.IVARgo});
        Empresa("UPDATE PROVEEDR SET RgoFinancSBaseMasIVA = ?", {c.SobreBaseMasIVA});
        const TTotalesFacturaC t =
            TotalesFacturaC({}, {registro}, QStringLiteral("T-") + QString::number(registro), c.Origen);
        // Rates are normalized so that 21.00 and 21 print alike; amounts keep two decimals. All
        // three positions are printed, so an unused group must be zero.
        const auto lista = [](const std::array<Decimal, 3> &v, bool Porcentaje) {
            QStringList l;
            for (const Decimal &d : v)
                l << (Porcentaje ? d.Normalized().ToString() : Dos(d));
            return l.join(u',');
        };
        // One joined text lets a failure show the whole result beside the expected one, not just
        // the first field that differs.
        const QString obtenido = lista(t.BaseImponible, false) + u'|' + lista(t.PorcentajeIVA, true) + u'|' +
                                 lista(t.ImporteIVA, false) + u'|' + Dos(t.TotalFactura) + u'|' +
                                 QStringList{Dos(t.ImporteDtoComercial), Dos(t.ImporteDtoEspecial),
                                             Dos(t.ImporteDtoPPago), Dos(t.ImporteRgoFinanciacion)}
                                     .join(u',');
        EXPECT_EQ(obtenido, c.Esperado) << c.Nombre;
        // None of these cases may leave a warning, so a right total with an unexpected notice
        // still fails.
        EXPECT_TRUE(t.Aviso.isEmpty()) << c.Nombre;
    }
}

} // namespace
