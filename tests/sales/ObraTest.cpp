// A works invoice's amounts: its tax groups in order of appearance and as
// many as its lines bring, the discounts in cascade or on one base, the
// financing surcharge in the base only when the company says so, the works'
// increases, and the retention of the works invoice behind an ordinary
// invoice, which only the works program deducts.
#include <support/ImportePrueba.h>
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <sales/MDObra.h>
#include <sales/ReglasHistoricoFacturas.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Each row is an amount, a VAT rate and a surcharge rate as text. The other fields of the data
// keep their defaults, so a test sets just the terms it is about.
TDatosFacturaObra Lineas(std::initializer_list<std::array<const char *, 3>> Filas)
{
    TDatosFacturaObra d;
    for (const auto &[importe, iva, rgo] : Filas)
        d.Lineas << TDatosFacturaObra::TLinea{D(importe), D(iva), D(rgo)};
    return d;
}

} // namespace

TEST(ImportesObra, TaxGroupsFollowTheLinesInOrderAndAreNotLimited)
{
    // The first and third lines share the pair 21/0, so they join in group 1: 100 + 20 = 120,
    // taxed 25.20. The 10 % line keeps second place with 50 and 5.00. Taxes of 30.20 on a base of
    // 170 give 200.20, and the unused third group stays at zero.
    TImportesFacturaObra r = CalcularImportesObra(Lineas({{"100", "21", "0"}, {"50", "10", "0"}, {"20", "21", "0"}}));
    EXPECT_EQ(r.BaseImponible1, D("120"));
    EXPECT_EQ(r.PorcentajeIVA1, D("21"));
    EXPECT_EQ(r.ImporteIVA1, D("25.20"));
    EXPECT_EQ(r.BaseImponible2, D("50"));
    EXPECT_EQ(r.PorcentajeIVA2, D("10"));
    EXPECT_EQ(r.BaseImponible3, Decimal());
    EXPECT_EQ(r.PorcentajeIVA3, Decimal());
    EXPECT_EQ(r.ImporteImpuestos, D("30.20"));
    EXPECT_EQ(r.TotalFactura, D("200.20"));

    // Eleven rate pairs: every group counts in the base and the taxes, the first three fill the record.
    TDatosFacturaObra once;
    // Line i brings the pair i/0 with a base of 100, so its tax is exactly i. The third group is
    // therefore the one at 2 %, while the gross and the taxes still take in the eight groups that
    // have no field of their own.
    for (int i = 0; i < 11; ++i)
        once.Lineas << TDatosFacturaObra::TLinea{Decimal(100), Decimal(i), Decimal()};
    r = CalcularImportesObra(once);
    EXPECT_EQ(r.ImporteBruto, Decimal(1100));
    EXPECT_EQ(r.BaseImponible, Decimal(1100));
    EXPECT_EQ(r.ImporteImpuestos, Decimal(55)); // 0 + 1 + ... + 10
    EXPECT_EQ(r.PorcentajeIVA3, Decimal(2));
}

TEST(ImportesObra, DiscountsSurchargeAndRetentionsFollowTheCompanysParameters)
{
    struct Caso
    {
        // The first row of fields holds the company's SI/NO parameters; the second holds the
        // amounts expected from them.
        const char *Cascada, *IVARgo, *DtoRetencion;
        const char *Comercial, *Especial, *Financiacion, *Base, *Retencion, *IRPF, *Total;
    };
    // 100.00 at 21 %, discounts 10 % and 5 %, financing 2 %, retention 5 %, withholding 1 %.
    for (const Caso &c : {
             // In cascade the second discount works on what the first leaves: 5 % of 90 is 4.50,
             // base 85.50. VAT of 17.955 rounds to 17.96, total 103.46; the 1.71 of financing
             // enters neither the base nor this total.
             Caso{"SI", "NO", "NO", "10.00", "4.50", "1.71", "85.50", "4.28", "0.86", "103.46"},
             Caso{"NO", "NO", "NO", "10.00", "5.00", "1.70", "85.00", "4.25", "0.85", "102.85"},
             Caso{"SI", "SI", "NO", "10.00", "4.50", "1.71", "87.21", "4.36", "0.87", "105.52"},
             Caso{"SI", "NO", "SI", "10.00", "4.50", "1.71", "85.50", "4.28", "0.86", "98.32"},
         }) {
        TDatosFacturaObra d = Lineas({{"100", "21", "0"}});
        d.DtoComercial = Decimal(10);
        d.DtoEspecial = Decimal(5);
        d.RgoFinanciacion = Decimal(2);
        d.Retencion = Decimal(5);
        d.PorcentajeIRPF = Decimal(1);
        d.HayObra = true;
        d.DtosCascadaVenta = QLatin1String(c.Cascada);
        d.IVARgoFinanciacionVenta = QLatin1String(c.IVARgo);
        d.DtoRetencionFactura = QLatin1String(c.DtoRetencion);
        const TImportesFacturaObra r = CalcularImportesObra(d);
        // The three parameters run together, as in "SINONO", tell which row failed.
        const std::string caso = std::string(c.Cascada) + c.IVARgo + c.DtoRetencion;
        EXPECT_EQ(r.ImporteDtoComercial, D(c.Comercial)) << caso;
        EXPECT_EQ(r.ImporteDtoEspecial, D(c.Especial)) << caso;
        EXPECT_EQ(r.ImporteRgoFinanciacion, D(c.Financiacion)) << caso;
        EXPECT_EQ(r.BaseImponible, D(c.Base)) << caso;
        // Computed whether the total deducts them or not.
        EXPECT_EQ(r.ImporteRetencion, D(c.Retencion)) << caso;
        EXPECT_EQ(r.ImporteRetencionIRPF, D(c.IRPF)) << caso;
        EXPECT_EQ(r.TotalFactura, D(c.Total)) << caso;
        EXPECT_EQ(r.PorcentajeRetencion, Decimal(5)) << caso;
        EXPECT_EQ(r.PorcentajeRetencionIRPF, Decimal(1)) << caso;
    }
}

// Revision, then the bracket coefficient, then the overheads of the works' kind, each on the base before it.
TEST(ImportesObra, TheWorksIncreasesApplyOnlyWithTheWorksRow)
{
    TDatosFacturaObra d = Lineas({{"100", "21", "0"}});
    d.CoeficienteRevision = D("1.1");
    d.GastosGenerales = Decimal(13);
    d.SoloGastosGenerales = Decimal(10);
    d.SoloBeneficioIndustrial = Decimal(6);
    d.LlevaCoeficienteRevision = d.LlevaCoeficiente = QStringLiteral("SI");
    d.LlevaGG = QStringLiteral("G.G. y B.I. Separados");
    // Answers 1.05 for a gross of exactly 100 and zero for anything else. The bracket must
    // therefore be looked up with the gross before revision; asking with the revised 110 would
    // lose the coefficient.
    d.Coeficiente = [](const Decimal &Bruto) { return Bruto == Decimal(100) ? D("1.05") : Decimal(); };
    // Every increase is already set at this point, yet without the works row the base stays at the
    // bare 100.
    EXPECT_EQ(CalcularImportesObra(d).BaseImponible, Decimal(100));
    d.HayObra = true;
    const TImportesFacturaObra r = CalcularImportesObra(d);
    // Revision adds 10 % of 100, giving 110; the coefficient adds 5 % of that, giving 115.50.
    // Overheads at 10 % and profit at 6 % are both taken on 115.50, not one on the other: 115.50 +
    // 11.55 + 6.93 = 133.98.
    EXPECT_EQ(r.ImporteRevision, D("10.00"));
    EXPECT_EQ(r.ImporteCoeficiente, D("5.50"));
    EXPECT_EQ(r.ImporteSoloGastosGenerales, D("11.55"));
    EXPECT_EQ(r.ImporteBeneficioIndustrial, D("6.93"));
    // With overheads and profit kept separate, the joint rate of 13 set above must not be used.
    EXPECT_EQ(r.ImporteGastosGeneralesBI, Decimal());
    EXPECT_EQ(r.BaseImponible, D("133.98"));
    EXPECT_EQ(r.PorcentajeRetencion, Decimal()); // no retention, no rate
}

namespace {

class Obra : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("FACTROB"), QStringLiteral("LFACTROB"), QStringLiteral("OBRA"),
                                      QStringLiteral("PARAOBRA"), QStringLiteral("COEFICOB"), QStringLiteral("MONEDA"),
                                      QStringLiteral("PARAGENE")}));
        Modulo();
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2)");
        // Only the bracket coefficient is switched on for these works, so it alone raises the
        // invoice's gross.
        Empresa("INSERT INTO OBRA (Codigo, LlevaCoeficiente, LlevaCoeficienteRevision, LlevaGG) VALUES ('OB1', 'SI', "
                "'NO', 'NO')");
        Empresa("INSERT INTO COEFICOB (DesdeBase, HastaBase, Coeficiente) VALUES (0, 1000, 1.1)");
        // The invoice has two numbers: 5 links it to its lines, and 12 is the one the retention is
        // asked by.
        Empresa("INSERT INTO FACTROB (NumeroFactura, NumeroFacturaReal, CodigoMoneda, CodigoObra, Retencion) VALUES "
                "(5, 12, 1, 'OB1', 5)");
        Empresa("INSERT INTO LFACTROB (NumeroFactura, Linea, Importe, PorcentajeIVA, PorcentajeRgo) VALUES (5, 1, 100, "
                "21, 0), (5, 2, 20, 21, 0)");
        obra = std::make_unique<TMDObra>();
    }
    void TearDown() override
    {
        // The forced program setting outlives a test object, so it is cleared here to keep it from
        // reaching the next test. The module goes before the base fixture it was built on.
        ProgramaObrasForzado.reset();
        obra.reset();
        ModuloFixture::TearDown();
    }
    std::unique_ptr<TMDObra> obra;
};

} // namespace

TEST_F(Obra, TheRetentionBehindAnInvoiceCountsOnlyInTheWorksProgram)
{
    // Constructing the module must also have set the global pointer to it.
    EXPECT_EQ(MDObra, obra.get());
    EXPECT_EQ(obra->ImporteRetencionFactura(12), Decimal());
    ProgramaObrasForzado = true;
    // 120.00 raised by the bracket's 1.1 to 132.00; 5 % of it.
    EXPECT_EQ(obra->ImporteRetencionFactura(12), D("6.60"));
    EXPECT_EQ(obra->ImporteRetencionFactura(13), Decimal());
    // The bracket's upper bound is inclusive: 1000 still gets 1.1, and one cent more falls outside
    // every bracket and gets zero.
    EXPECT_EQ(obra->CoeficienteImporteObra(Decimal(1000)), D("1.1"));
    EXPECT_EQ(obra->CoeficienteImporteObra(D("1000.01")), Decimal());
    TImportesFacturaObra importes;
    // A marker value: for invoice 6, which does not exist, the calculation must return false and
    // leave the caller's amounts untouched.
    importes.TotalFactura = Decimal(7);
    EXPECT_FALSE(obra->CalcularImportesFacturaObra(6, false, importes));
    EXPECT_EQ(importes.TotalFactura, Decimal(7));
}
