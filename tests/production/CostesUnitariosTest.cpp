// Planned and actual unit costs of order 500's operations, and the
// re-pricing of its entries.
#include "ProduccionFixture.h"

namespace qvn::test {
namespace {

class CostesUnitarios : public ProduccionFixture
{
};

TEST_F(CostesUnitarios, PlannedCostAddsTheOperationsUpToThisOneAtAveragePrices)
{
    TDesgloseCoste desglose;
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitarioDesglosadoTeorico(500, 10, desglose), D("17.4"));
    EXPECT_EQ(desglose.TrabajosInternos, D("7.5"));
    EXPECT_EQ(desglose.Materiales, D("9.9"));
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitarioDesglosadoTeorico(500, 20, desglose), D("21.4"));
    EXPECT_EQ(desglose.TrabajosExternos, D("4"));
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitarioTeorico(0, 10), D("0"));
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitarioTeorico(500, 99), D("0"));
    // Waste counts only when its value is credited.
    Produccion(QStringLiteral("IncluirDesperdicioEnCoste = 'NO'"));
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitarioTeorico(500, 10), D("17.5"));
    // Pieces an hour at a rate of 0 add no internal cost.
    Empresa(QStringLiteral("UPDATE OORDEN SET UnidadTiempo = 'P/Hora', TiempoEjecucionPrev = 0"));
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitarioDesglosadoTeorico(500, 10, desglose), D("10"));
    EXPECT_EQ(desglose.TrabajosInternos, D("0"));
}

TEST_F(CostesUnitarios, ActualCostComesFromTheReportsAndMaterialLines)
{
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitario(500, 10), D("0"));
    GrabarR1();
    ASSERT_TRUE(Actualizar(R1()));
    TDesgloseCoste desglose;
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitarioDesglosado(500, 10, desglose), D("18.65"));
    EXPECT_EQ(desglose.TrabajosInternos, D("8.75"));
    EXPECT_EQ(desglose.Materiales, D("9.9"));
    // Up to the day before nothing was reported.
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitario(500, 10, DiaMarzo(4)), D("0"));
    // Global: without counted pieces at the operation asked for, the whole cost.
    Produccion(QStringLiteral("CalculoCosteUnGlobal = 'SI'"));
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitario(500, 20), D("186.5"));
    // A line's own amount takes the place of its movement's; at standard pricing the standard price does.
    Produccion(QStringLiteral("CalculoCosteUnGlobal = 'NO'"));
    Empresa(QStringLiteral("UPDATE PARTMAT SET Importe = 120 WHERE CodigoMaterial = 'M1'"));
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitario(500, 10), D("20.65"));
    Produccion(QStringLiteral("TipoCalculoCostes = 'A Precio Standard'"));
    Empresa(QStringLiteral("UPDATE ARTICULO SET PrecioStandard = 3 WHERE Codigo = 'M1'"));
    Empresa(QStringLiteral("UPDATE ARTICULO SET PrecioStandard = 2 WHERE Codigo = 'W1'"));
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitario(500, 10), D("14.55"));
}

TEST_F(CostesUnitarios, RepricingRewritesTheOperationsEntriesButNotADirectCost)
{
    EXPECT_TRUE(produccion->RecalculaEntradas(500, QStringLiteral("A")));
    GrabarR1();
    GrabarR2();
    Produccion(QStringLiteral("RecalculoCosteAutomatico = 'NO'"));
    ASSERT_TRUE(Actualizar(R2()));
    // Priced before R1 was posted: only the external work.
    EXPECT_EQ(Movimientos().value(2), QStringLiteral("3|EOF|A|8|4|32"));
    // A direct cost booked on line 0 with no quantity.
    TDatosMovimiento directo;
    directo.CodigoArticulo = QStringLiteral("A");
    directo.Fecha = DiaMarzo(6);
    directo.Hora = HoraDia(9, 0, 1);
    directo.TipoMovimiento = QStringLiteral("EOF");
    directo.Importe = D("15");
    directo.NumeroDocumento = 500;
    int numero = 0;
    ASSERT_TRUE(almacen->InsertarMovimiento(directo, {}, numero));
    ASSERT_TRUE(Actualizar(R1()));
    ASSERT_TRUE(produccion->RecalculaEntradas(500, QStringLiteral("A")));
    const QStringList ledger = Movimientos();
    EXPECT_TRUE(ledger.contains(QStringLiteral("3|EOF|A|8|22.65|181.2"))) << ledger.join(u'\n');
    EXPECT_TRUE(ledger.contains(QString::number(numero) + QStringLiteral("|EOF|A|0|0|15"))) << ledger.join(u'\n');
}

} // namespace
} // namespace qvn::test
