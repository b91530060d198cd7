// Account budgets over relative months, by cost centre, and a group's
// budget rebuilt from its detail accounts only.
#include "ContabilidadFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks that a group's budget is the sum of the detail accounts below it, taken either from the
// account budgets in PRESPUES or from the cost centre budgets in PRESCOST. Each test inserts
// budget rows, rebuilds the group where needed, and reads amounts back by month range through
// PresupuestoCuenta. The chart made in SetUp has two detail accounts under 43 and one outside it,
// 44000001, whose amounts must stay out.
class PresupuestosCuentas : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PRESPUES"), QStringLiteral("PRESCOST")}));
        Cuentas({QStringLiteral("43"), QStringLiteral("430"), QStringLiteral("43000001"), QStringLiteral("43000002"),
                 QStringLiteral("44000001")});
    }
};

TEST_F(PresupuestosCuentas, ElGrupoSumaSoloSusCuentasDeDetalle)
{
    // Month 1 of group 43 is 100 + 50 = 150 and column 13 is 1 + 2 = 3. The 999 stored on subgroup
    // 430 would count its details twice, 44000001 is outside the group, and the 5 belongs to 2024.
    Empresa(QStringLiteral("INSERT INTO PRESPUES (CodigoCuenta, Ejercicio, Presupuesto1, Presupuesto13) VALUES "
                           "('43000001', 2025, 100, 1), ('43000002', 2025, 50, 2), ('430', 2025, 999, 0), ('44000001', "
                           "2025, 7, 0), ('43000001', 2024, 5, 0)"));
    ASSERT_TRUE(contabilidad->RegenerarPresupuestosGrupo(QStringLiteral("43"), 2025, {}));
    EXPECT_EQ(contabilidad->PresupuestoCuenta(QStringLiteral("43"), 2025, 1, 1), D("150"));
    EXPECT_EQ(contabilidad->PresupuestoCuenta(QStringLiteral("43"), 2025, 13, 13), D("3"));
    EXPECT_TRUE(contabilidad->PresupuestoCuenta(QStringLiteral("43"), 2025, 4, 3).IsZero());
    // A group without detail accounts gets zeros, its row made when missing.
    ASSERT_TRUE(contabilidad->RegenerarPresupuestosGrupo(QStringLiteral("45"), 2025, {}));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Presupuesto1 + Presupuesto13 FROM PRESPUES WHERE CodigoCuenta = "
                                            "'45'"))
                  .toDouble(),
              0.0);
}

TEST_F(PresupuestosCuentas, PorCentroDeCoste)
{
    Empresa(QStringLiteral("INSERT INTO PRESCOST (CodigoCentro, CodigoCuenta, Ejercicio, Presupuesto4, Presupuesto5, "
                           "Presupuesto6) VALUES ('C1', '43000001', 2025, 1, 2, 3), ('C3', '43000002', 2025, 10, 20, "
                           "30), ('C4', '43000001', 2025, 100, 0, 0), ('C2', '44000001', 2025, 1000, 0, 0)"));
    // Centres C1 to C3 under group 430 give (1 + 2 + 3) + (10 + 20 + 30) = 66. C4 is past the
    // range, and C2 is inside it but on an account of another group.
    EXPECT_EQ(
        contabilidad->PresupuestoCuenta(QStringLiteral("430"), QStringLiteral("C1"), QStringLiteral("C3"), 2025, 4, 6),
        D("66"));
    // With "CCoste" the group is rebuilt from the centre budgets, with no limit on the centre:
    // month 4 is 1 + 10 + 100 = 111.
    ASSERT_TRUE(contabilidad->RegenerarPresupuestosGrupo(QStringLiteral("43"), 2025, QStringLiteral("CCoste")));
    EXPECT_EQ(contabilidad->PresupuestoCuenta(QStringLiteral("43"), 2025, 4, 4), D("111"));
}

} // namespace
