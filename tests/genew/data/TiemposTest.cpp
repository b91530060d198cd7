/*
 * Checks that hours written as hours.minutes convert into decimal hours.
 */
#include <genew/data/Tiempos.h>

#include <gtest/gtest.h>

namespace qvn {
namespace {

TEST(Tiempos, HoursAndMinutesReadAsDecimalHoursExactly)
{
    // The decimals are minutes out of 60: 10.06 is 10 + 6/60, or 10.1. A result that does not end,
    // like that of 1.20, keeps ten decimals.
    const struct
    {
        const char *Horas;
        const char *Decimales;
    } casos[] = {{"1.30", "1.5"},   {"0.45", "0.75"},         {"2", "2"},       {"0", "0"},
                 {"-1.30", "-1.5"}, {"1.20", "1.3333333333"}, {"10.06", "10.1"}};
    for (const auto &caso : casos)
        EXPECT_EQ(HorasSexagesimalesADecimales(Decimal::FromString(QString::fromLatin1(caso.Horas))),
                  Decimal::FromString(QString::fromLatin1(caso.Decimales)))
            << caso.Horas;
    EXPECT_EQ(HorasSexagesimalesADecimales(Decimal::FromString(u"1.30")).ToString(), QStringLiteral("1.5"));
}

} // namespace
} // namespace qvn
