/*
 * Checks rounding to a multiple of a step, and the margin within which a decimal counts as zero.
 */
#include <genew/data/Redondeo.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(Redondeo, ToAMultipleAndZero)
{
    // Halves go away from zero: 12.325 / 0.05 is 246.5, which becomes 247 steps, or 12.35. A step
    // of zero leaves the value unchanged.
    const struct
    {
        const char *valor, *paso, *esperado;
    } casos[] = {
        {"12.33", "0.05", "12.35"},
        {"12.325", "0.05", "12.35"},
        {"-12.325", "0.05", "-12.35"},
        {"12.33", "0", "12.33"},
        {"7", "5", "5"},
        {"7.5", "5", "10"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(RedondearAMultiplo(Decimal::FromString(QString::fromLatin1(c.valor)),
                                     Decimal::FromString(QString::fromLatin1(c.paso)))
                      .Normalized()
                      .ToString(),
                  QString::fromLatin1(c.esperado))
            << c.valor << " / " << c.paso;
    // The margin includes 0.00001 itself, with either sign.
    EXPECT_TRUE(EsCero(Decimal::FromString(u"0.00001")));
    EXPECT_TRUE(EsCero(Decimal::FromString(u"-0.00001")));
    EXPECT_FALSE(EsCero(Decimal::FromString(u"0.000011")));
}
