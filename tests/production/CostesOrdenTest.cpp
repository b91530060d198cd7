// Order 500's planned and actual costs by kind.
#include "ProduccionFixture.h"

namespace qvn::test {
namespace {

class CostesOrden : public ProduccionFixture
{
protected:
    // "planned/actual" of each kind, in the order of TCostesOF.
    QStringList Costes(const QString &Componente = {}, const QDateTime &Fecha = {})
    {
        TCostesOF c;
        produccion->CalculaCostesOF(500, c, Componente, Fecha);
        QStringList texto;
        // The expected lists depend on this order: position 0 is Preparacion, 2 Exterior, 6
        // Directo and 7 Operario. Normalized drops trailing zeros, so the texts compare by value.
        for (const TCostesOF::TPar *par : {&c.Preparacion, &c.Ejecucion, &c.Exterior, &c.Materiales, &c.Defectuosas,
                                           &c.Desperdicio, &c.Directo, &c.Operario})
            texto << par->Teorico.Normalized().ToString() + u'/' + par->Real.Normalized().ToString();
        return texto;
    }
};

TEST_F(CostesOrden, PlannedAndActualCostsByKind)
{
    Empresa(QStringLiteral("UPDATE ORDEN SET CostoDirecto2 = 5"));
    // The direct cost of 5 counts as actual at once, while the other kinds wait for a posted
    // report.
    EXPECT_EQ(Costes(), (QStringList{"15/0", "60/0", "40/0", "100/0", "0/0", "1/0", "0/5", "0/0"}));
    GrabarR1();
    GrabarR2();
    ASSERT_TRUE(Actualizar(R1()));
    ASSERT_TRUE(Actualizar(R2()));
    // Actual external work is 32 against a plan of 40.
    EXPECT_EQ(Costes(), (QStringList{"15/15", "60/60", "40/32", "100/100", "0/37.3", "1/1", "0/5", "0/12.5"}));
    // Up to the day before: only the plan.
    EXPECT_EQ(Costes({}, DiaMarzo(4)), (QStringList{"15/0", "60/0", "40/0", "100/0", "0/0", "1/0", "0/5", "0/0"}));
    // A component that is not the ordered article has no direct costs.
    EXPECT_EQ(Costes(QStringLiteral("S")), (QStringList{"0/0", "0/0", "0/0", "0/0", "0/0", "0/0", "0/0", "0/0"}));
    // Naming the ordered article itself keeps the direct cost that "S" does not get.
    EXPECT_EQ(Costes(QStringLiteral("A")).value(6), QStringLiteral("0/5"));
    TCostesOF nada;
    produccion->CalculaCostesOF(999, nada);
    EXPECT_EQ(nada.Materiales.Teorico, D("0"));
}

TEST_F(CostesOrden, PiecesAnHourAtNoRateAndOperationsNotExactlyInternal)
{
    // Turning pieces an hour into time would divide by this 0, so the execution cost has to come
    // out as 0 while the preparation keeps its 15.
    Empresa(QStringLiteral("UPDATE OORDEN SET UnidadTiempo = 'P/Hora', TiempoEjecucionPrev = 0 WHERE NumeroSecuencia = "
                           "10"));
    // The type is compared exactly: lower case and a trailing blank are enough for the operation
    // to stay external, at 40.
    Empresa(QStringLiteral("UPDATE OORDEN SET TipoOperacion = 'interna ' WHERE NumeroSecuencia = 20"));
    const QStringList costes = Costes();
    EXPECT_EQ(costes.value(0), QStringLiteral("15/0"));
    EXPECT_EQ(costes.value(1), QStringLiteral("0/0"));
    EXPECT_EQ(costes.value(2), QStringLiteral("40/0"));
}

} // namespace
} // namespace qvn::test
