// An amount rounded to the base currency: exactly, and its double edge on the
// value as written.
#include <genew/servicios/RutinasServicio.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/rtl/ScopeGuard.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(RedondearImporte, HalfCentsGoAwayFromZeroOnTheValueAsWritten)
{
    const int antes = SesionAplicacion.DecimalesMonedaBase;
    const auto restaurar = OnScopeExit([antes] { SesionAplicacion.DecimalesMonedaBase = antes; });
    SesionAplicacion.DecimalesMonedaBase = 2;
    for (const auto &[importe, esperado] : {std::pair{"1.005", "1.01"},
                                            {"2.675", "2.68"},
                                            {"30.015", "30.02"},
                                            {"-30.015", "-30.02"},
                                            {"1.0049999", "1.00"}})
        EXPECT_EQ(RedondearImporte(Decimal::FromString(QString::fromUtf8(importe))).ToString(),
                  QString::fromUtf8(esperado))
            << importe;
    EXPECT_DOUBLE_EQ(RedondearImporte(2.675), 2.68);
    EXPECT_DOUBLE_EQ(RedondearImporte(1.0049999), 1.0);
    SesionAplicacion.DecimalesMonedaBase = 0;
    EXPECT_EQ(RedondearImporte(Decimal::FromString(u"-0.5")).ToString(), "-1");
}
