/*
 * Pins down which typed texts become integers, floats, exact decimals and dates, and which are
 * refused. Accepted texts run through tables that pair them with their results, refused ones
 * through lists; the Try forms answer with a bool, while the plain forms raise EConvertError. With
 * no settings passed, the comma marks the decimals and dates read day first, and a TFormatSettings
 * argument replaces that. The date tests share a fixture that holds the program's clock still,
 * since a date typed without its year is completed from today.
 */
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Decimal.h>
#include <platform/rtl/Exceptions.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(StrToInt, PlatformSyntax)
{
    // Leading blanks pass but trailing ones do not, "$" and "0x" both mean hexadecimal, and a
    // leading zero does not mean octal. The lowest int is written as a subtraction because
    // 2147483648 alone does not fit an int.
    const std::pair<const char *, int> valid[] = {{"12", 12},
                                                  {" 12", 12},
                                                  {"-5", -5},
                                                  {"+7", 7},
                                                  {"$FF", 255},
                                                  {"0x10", 16},
                                                  {"007", 7},
                                                  {"2147483647", 2147483647},
                                                  {"-2147483648", -2147483647 - 1}};
    for (const auto &[text, expected] : valid) {
        int value = 0;
        EXPECT_TRUE(TryStrToInt(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    for (const char *text : {"", "12 ", "1.0", "1,5", "abc", "2147483648", "-", "$"}) {
        int value = 0;
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
    }
    EXPECT_THROW(StrToInt("x"), EConvertError);
    EXPECT_EQ(StrToIntDef("x", -1), -1);
}

TEST(StrToFloat, UserDecimalSeparatorOnly)
{
    // Blanks are accepted on both sides here, unlike in StrToInt.
    const std::pair<const char *, double> valid[] = {{"1234,5", 1234.5}, {" 3,5 ", 3.5}, {"-0,25", -0.25},
                                                     {",5", 0.5},        {"1e3", 1000},  {"7", 7}};
    for (const auto &[text, expected] : valid) {
        double value = 0;
        EXPECT_TRUE(TryStrToFloat(text, value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    // "1.234,5" is refused even with its groups in place: the thousands separator is accepted by
    // the Decimal parser, not by this one.
    for (const char *text : {"", "1.234,5", "1.5", "abc", "1,2,3", "1e", "--1"}) {
        double value = 0;
        EXPECT_FALSE(TryStrToFloat(text, value)) << text;
    }
    EXPECT_THROW(StrToFloat("x"), EConvertError);
}

// A typed amount is read straight into its exact value: the program's separators, the thousands one only
// between groups of three; anything else, and more digits than a Decimal holds, is refused, never 0 nor cut.
TEST(StrToDecimal, TheProgramsNumberFormatExactly)
{
    const std::pair<const char *, const char *> valid[] = {
        {"1.234,56", "1234.56"},
        {"0,85", "0.85"},
        {"-0,01", "-0.01"},
        {"1e3", "1000"},
        {" 1.234.567,8 ", "1234567.8"},
        {"1234567,8", "1234567.8"},
        {"+7", "7"},
        {",5", "0.5"},
        {"5,", "5"},
        {"2,5E-2", "0.025"},
        {"0,10", "0.10"},
        // Past a double's 15 digits, every digit kept.
        {"12345678901234567,89", "12345678901234567.89"},
        {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
    };
    for (const auto &[text, expected] : valid) {
        Decimal value;
        EXPECT_TRUE(TryStrToDecimal(QString::fromUtf8(text), value)) << text;
        // The text is compared, not the value, so the scale counts too: "0,10" must come back as
        // "0.10", which as a number would equal 0.1.
        EXPECT_EQ(value.ToString(), QString::fromUtf8(expected)) << text;
    }
    const char *const invalid[] = {
        "",
        " ",
        "abc",
        "1,5x",
        "-",
        ",",
        "1e",
        "1,2,3",
        "--1",
        // The thousands separator stands between groups of three, never as a decimal point.
        "1.5",
        "12.34",
        "1234.567",
        ".234",
        "1..234",
        "1.234.56",
        // "." is not the decimal separator here.
        "1,234.56",
        // 40 digits, and 39 significant decimals: more than a Decimal holds.
        "1234567890123456789012345678901234567890",
        "0,123456789012345678901234567890123456789",
        "1e-39",
        // Non-ASCII digits.
        "١٢",
    };
    for (const char *text : invalid) {
        // Starting from 42 shows that a refused text leaves the caller's value untouched.
        Decimal value = 42;
        EXPECT_FALSE(TryStrToDecimal(QString::fromUtf8(text), value)) << text;
        EXPECT_EQ(value, Decimal(42)) << text;
    }
    EXPECT_THROW(StrToDecimal(QStringLiteral("abc")), EConvertError);

    // Another program's settings: "." for the decimals and "," for thousands.
    TFormatSettings punto;
    punto.DecimalSeparator = QLatin1Char('.');
    punto.ThousandSeparator = QLatin1Char(',');
    EXPECT_EQ(StrToDecimal(QStringLiteral("1,234.56"), punto).ToString(), QStringLiteral("1234.56"));
    Decimal value;
    // Here the comma groups thousands, so in "1.234,56" it would come after the decimal point, and
    // the text is refused.
    EXPECT_FALSE(TryStrToDecimal(QStringLiteral("1.234,56"), value, punto));
}

// Holds the clock at noon on 15 June 2026 so the expected years do not depend on the day of the
// run. TearDown runs even after a failed ASSERT, so the next test gets the clock back.
class StrToDateTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::Set(QDateTime(QDate(2026, 6, 15), QTime(12, 0))); }
    void TearDown() override { Clock::Reset(); }
};

TEST_F(StrToDateTest, ShortDateFormatOrder)
{
    // "5/3" takes 2026 from the held clock, while of the two-digit years 26 becomes 2026 and 80
    // becomes 1980.
    const std::pair<const char *, QDate> valid[] = {{"05/03/2026", QDate(2026, 3, 5)},
                                                    {"5/3/26", QDate(2026, 3, 5)},
                                                    {"5/3/80", QDate(1980, 3, 5)},
                                                    {"5/3", QDate(2026, 3, 5)},
                                                    {" 29/02/2024 ", QDate(2024, 2, 29)}};
    for (const auto &[text, expected] : valid) {
        TDateTime value;
        EXPECT_TRUE(TryStrToDate(text, value)) << text;
        EXPECT_EQ(value.ToQDate(), expected) << text;
    }
    // "05/13/2026" fails because day-first order makes 13 the month; it is not retried the other
    // way round.
    for (const char *text : {"31/02/2024", "2024-01-01", "", "a/b/c", "1/2/3/4", "05/13/2026"}) {
        TDateTime value;
        EXPECT_FALSE(TryStrToDate(text, value)) << text;
    }
    EXPECT_THROW(StrToDate("x"), EConvertError);
}

TEST_F(StrToDateTest, DateWithTime)
{
    TDateTime value;
    ASSERT_TRUE(TryStrToDateTime("05/03/2026 07:08:09", value));
    EXPECT_EQ(value.ToQDateTime(), QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
    ASSERT_TRUE(TryStrToDateTime("05/03/2026 7:08", value));
    EXPECT_EQ(value.ToQTime(), QTime(7, 8));
    // A time may stand alone, and PM moves 7:05 to 19:05.
    ASSERT_TRUE(TryStrToDateTime("7:05 PM", value));
    EXPECT_EQ(value.ToQTime(), QTime(19, 5));
    // A valid date does not rescue a bad time: the whole text is refused.
    EXPECT_FALSE(TryStrToDateTime("05/03/2026 25:00", value));
    EXPECT_FALSE(TryStrToDateTime("05/03/2026 x", value));
}

TEST_F(StrToDateTest, FollowsTheSettingsOrder)
{
    TFormatSettings us;
    us.ShortDateFormat = "mm/dd/yyyy";
    // Month first gives 5 March; the default order would read the same text as 3 May.
    EXPECT_EQ(StrToDate("03/05/2026", us).ToQDate(), QDate(2026, 3, 5));
}
