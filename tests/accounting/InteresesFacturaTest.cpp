// Interest of invoices paid by bills due more than a year after them:
// which bills are long-term, the legal rate in force, the effective annual
// rate, and each bill's interest split by fiscal year, implicit (discounted
// at the legal rate) or explicit (the invoice's financing charge).
#include "ContabilidadFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Feeds one issued invoice and its bills to the interest calculation and checks both the total and
// the text list that comes with it. Efecto adds bills with a fixed invoice date, so the due date
// alone decides whether a bill is long-term. Intereses returns the total and rewrites its argument
// with one line per fiscal year, made of date, amount and bill order. The rates and the financing
// charge are set by each test, which selects the implicit or the explicit calculation.
class InteresesFactura : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("COBRO"), QStringLiteral("PAGO"), QStringLiteral("INTERES")}));
        Empresa(QStringLiteral("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, BaseImponible1, ImporteIVA1) VALUES "
                               "(2024, 5, 1000, 40)"));
    }
    void Efecto(int Orden, const QDate &Vencimiento, const Decimal &Importe)
    {
        Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, FechaFactura, "
                               "FechaVencimiento, Importe) VALUES (2024, 5, ?, ?, ?, ?)"),
                {Orden, QDate(2024, 7, 1), Vencimiento, Importe.ToDouble()});
    }
    Decimal Intereses(QString &Lista)
    {
        return contabilidad->CalculaInteresesFactura(2024, 5, QStringLiteral("Emitida"), Lista);
    }
};

TEST_F(InteresesFactura, EfectosALargoPlazoYTipos)
{
    // The limit is strict: 365 days after 1 July 2024 is not long-term yet, and one day more is.
    Efecto(1, QDate(2025, 7, 1), Decimal(100));
    EXPECT_FALSE(contabilidad->HayContabilizacionIntereses(2024, 5, QStringLiteral("Emitida"))) << "365 days";
    Efecto(2, QDate(2025, 7, 2), Decimal(100));
    EXPECT_TRUE(contabilidad->HayContabilizacionIntereses(2024, 5, QStringLiteral("Emitida"))) << "366 days";
    EXPECT_FALSE(contabilidad->HayContabilizacionIntereses(2024, 5, QStringLiteral("Recibida")));

    EXPECT_EQ(contabilidad->GetInteresTabla(QDate(2024, 7, 1)), 0);
    Empresa(QStringLiteral("INSERT INTO INTERES (FechaInicioVigencia, PorcentajeInteres) VALUES (?, 3), (?, 4)"),
            {QDate(2023, 1, 1), QDate(2024, 1, 1)});
    // The rate in force is the one with the latest start date not after the day asked for.
    EXPECT_EQ(contabilidad->GetInteresTabla(QDate(2023, 12, 31)), 3);
    EXPECT_EQ(contabilidad->GetInteresTabla(QDate(2024, 7, 1)), 4);

    // Exactly 0.1 fits counting both end days, which makes the period a full 365 days.
    EXPECT_DOUBLE_EQ(TMDContabilidad::GetTIR(110, 100, QDate(2025, 1, 1), QDate(2025, 12, 31)), 0.1);
    EXPECT_DOUBLE_EQ(TMDContabilidad::GetTIR(110, 0, QDate(2025, 1, 1), QDate(2025, 12, 31)), -1)
        << "an infinite quotient counts as 0";
}

TEST_F(InteresesFactura, InteresImplicitoPorEjercicio)
{
    Efecto(1, QDate(2025, 7, 2), Decimal::FromUnits(104000, 2));
    QString lista;
    EXPECT_EQ(Intereses(lista), Decimal()) << "no legal rate in force";
    // A missing rate still produces the two yearly lines, with zero amounts.
    EXPECT_EQ(lista, u"31/12/2024|0|1\r\n02/07/2025|0|1\r\n");

    Empresa(QStringLiteral("INSERT INTO INTERES (FechaInicioVigencia, PorcentajeInteres) VALUES (?, 4)"),
            {QDate(2024, 1, 1)});
    // 1040 discounted at 4 percent over 367 days, both ends counted, is about 999.79, which leaves
    // 40.21. The yearly parts add up to it: 19.85 + 20.36.
    EXPECT_EQ(Intereses(lista), Decimal::FromUnits(4021, 2));
    EXPECT_EQ(lista, u"31/12/2024|19,85|1\r\n02/07/2025|20,36|1\r\n");
}

TEST_F(InteresesFactura, InteresExplicitoDeLaFinanciacion)
{
    // No legal rate is inserted here, since the explicit interest comes from the charge of 50
    // alone.
    Empresa(QStringLiteral("UPDATE EMITIDA SET ImporteRgoFinanciacion = 50, ImporteIVA1 = 199.5"));
    Efecto(1, QDate(2025, 7, 2), Decimal::FromUnits(124950, 2));
    QString lista;
    // F is 1249.50 × 1000 / 1199.50, and P is the same with 950, the base less the charge.
    EXPECT_EQ(Intereses(lista), Decimal::FromUnits(5208, 2)) << "F 1,041.68 less P 989.60";
    EXPECT_EQ(lista.count(QStringLiteral("\r\n")), 2);

    // Base and charge are now both 50, so nothing remains to share out and the list is emptied
    // too.
    Empresa(QStringLiteral("UPDATE EMITIDA SET ImporteIVA1 = 0, BaseImponible1 = 50"));
    EXPECT_EQ(Intereses(lista), Decimal()) << "all of the base is financing: no shares";
    EXPECT_EQ(lista, u"");
}

} // namespace
