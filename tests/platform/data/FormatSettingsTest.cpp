/*
 * Pins the texts that numbers and dates turn into, and the dates read back from typed text, under
 * settings with a decimal comma, a thousands point and day/month/year order.
 */
#include "FormatSettings.h"

#include <gtest/gtest.h>

using namespace qvn;

TEST(FormatSettings, FormatFloatPatterns)
{
    struct Case
    {
        QString format;
        double value;
        QString text;
    };
    // -0.001 rounds to zero and loses its sign, while the halves in 1234567.125 and 2.25 round up
    // to ,13 and 2,3. A pattern's sections serve positive, negative and zero values in that order.
    const Case cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", -0.001, "0,00"},
        {"0.000", 0.5, "0,500"},
        {"#,##0.##", 1234, "1.234"},
        {"#,##0.##", 1234567.125, "1.234.567,13"},
        {"#.##", 0.5, ",5"},
        {"000", 7, "007"},
        {"#,##0.00 €", 3, "3,00 €"},
        {"'Total: '0.0", 2.25, "Total: 2,3"},
        {"#,##0.00;(#,##0.00);Cero", -5, "(5,00)"},
        {"#,##0.00;(#,##0.00);Cero", 0, "Cero"},
        {"", 0.1 + 0.2, "0,3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value), c.text) << c.format.toStdString() << " " << c.value;
}

TEST(FormatSettings, PlainTextsOfNumbersAndDates)
{
    EXPECT_EQ(FloatToStr(12.5), "12,5");
    EXPECT_EQ(FloatToStr(-3), "-3");
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(1.5e-7), "1,5E-7");
    // Midnight prints as a bare date; any other time is added to it, as on the next line.
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "05/03/2024");
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(1899, 12, 30), QTime(9, 5, 7))), "30/12/1899 09:05:07");
    EXPECT_EQ(StrToDateTimeDef("5/3/24"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(StrToDateTimeDef("05-03-1999 7:08"), QDateTime(QDate(1999, 3, 5), QTime(7, 8)));
    EXPECT_EQ(StrToDateTimeDef("2024-03-05T10:00:00"), QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    // Text that is no date yields an invalid QDateTime.
    EXPECT_FALSE(StrToDateTimeDef("32/01/2024").isValid());
    EXPECT_FALSE(StrToDateTimeDef("mañana").isValid());
}
