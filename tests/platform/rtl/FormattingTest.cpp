/*
 * Pins down the texts that numbers, dates and placeholders turn into. FormatFloat applies a mask,
 * DisplayFloat does the same for the screen with a zero before bare decimals, and FloatToStr
 * writes a number with no mask. FormatDateTime reads its mask letter by letter, and Format fills
 * one placeholder. Masks are written the same way whatever the settings, which decide the
 * separators in the result; with none passed, the comma marks the decimals and the point the
 * thousands. Numbers are tested both as doubles, taken at 15 significant digits, and as exact
 * Decimals.
 */
#include <platform/rtl/Decimal.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Formatting.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace qvn;

TEST(FormatFloat, MasksWithTheSpanishSeparators)
{
    struct Case
    {
        const char *mask;
        double value;
        const char *expected;
    };
    // In a mask "0" is a digit that is written even when it is zero and "#" one that is left out,
    // so 0 under "#,###.##" gives an empty text. Semicolons part the positive, negative and zero
    // sections, and an empty negative section falls back on the first. "#.###,##", with the
    // separators the other way round, gives the same text as "#,###.##". In "#,##0.00##" two
    // decimals are fixed and two optional: 2.1 gives "2,10" and 2.12345 gives "2,1235".
    const Case cases[] = {Case{"#,##0.00", 1234.5, "1.234,50"}, Case{"#,###.##", 1234.5, "1.234,5"},
                          Case{"#,###.##", 0, ""}, Case{"#,##0.00", 0, "0,00"}, Case{"0.000000", 2.5, "2,500000"},
                          Case{"#,##0.00", -1234.567, "-1.234,57"}, Case{"#,##0.00", 1234567.891, "1.234.567,89"},
                          // Decimal rounding on 15 significant digits, halves away from zero.
                          Case{"0.00", 2.345, "2,35"}, Case{"0.00", 1.005, "1,01"}, Case{"0", 0.5, "1"},
                          Case{"0", -0.5, "-1"}, Case{"#,##0", 999999.5, "1.000.000"}, Case{"000", 7, "007"},
                          Case{"#", 0, ""}, Case{"0.##", 1.5, "1,5"}, Case{"0.##", 1, "1"}, Case{"0.00 €", 3, "3,00 €"},
                          Case{"#,##0.00;(#,##0.00)", -5, "(5,00)"}, Case{"0.00;-0.00;'cero'", 0, "cero"},
                          // A value that rounds to zero takes the zero section, and never shows "-0".
                          Case{"0.00;;Nada", 0.001, "Nada"}, Case{"0.00", -0.001, "0,00"},
                          Case{"0.0", 123456789012.25, "123456789012,3"},
                          // Masks of the system's grids.
                          Case{"#.###,##", 1234.5, "1.234,5"}, Case{"#,###.##;-#,###.##;##", 0, ""},
                          Case{"#,###.##;-#,###.##;##", -1234.5, "-1.234,5"}, Case{"#,##0.00##", 2.12345, "2,1235"},
                          Case{"#,##0.00##", 2.1, "2,10"}, Case{"00000.000", 12.5, "00012,500"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
            << c.mask << " " << c.value;
}

// On screen a value below one keeps its zero before the decimals, whatever the mask; zero stays as the mask
// has it, and files keep FormatFloat's text.
TEST(DisplayFloat, AValueBelowOneShowsItsZero)
{
    struct Case
    {
        const char *mask;
        double value;
        const char *shown;
        const char *formatted;
    };
    // The third column is the screen's text, the fourth FormatFloat's. They differ just where the
    // mask has no "0" before the point and the rounded value lies between -1 and 1 without being
    // zero. 0.001 rounds to zero at two decimals, so it stays empty in both.
    const Case cases[] = {{"#,###.##", 0.85, "0,85", ",85"},
                          {"#,###.##", -0.85, "-0,85", "-,85"},
                          {"#.##", 0.5, "0,5", ",5"},
                          {".##", 0.25, "0,25", ",25"},
                          {"#,###.##", 1234.5, "1.234,5", "1.234,5"},
                          {"#,###.##", 0, "", ""},
                          {"#,###.##", 0.001, "", ""},
                          {"#,###.##;-#,###.##;##", -0.5, "-0,5", "-,5"},
                          {"#,###.## ;;0 ", 0.75, "0,75 ", ",75 "},
                          {"#,###.## ;;0 ", 0, "0 ", "0 "},
                          {"#,##0.00", 0.85, "0,85", "0,85"}};
    for (const Case &c : cases) {
        const QString mask = QString::fromUtf8(c.mask);
        EXPECT_EQ(DisplayFloat(mask, c.value), QString::fromUtf8(c.shown)) << c.mask << " " << c.value;
        // The Decimal overload must show the same. Three decimals lose nothing, since no value in
        // the table has more.
        EXPECT_EQ(DisplayFloat(mask, Decimal::FromDouble(c.value, 3)), QString::fromUtf8(c.shown))
            << c.mask << " " << c.value;
        EXPECT_EQ(FormatFloat(mask, c.value), QString::fromUtf8(c.formatted)) << c.mask << " " << c.value;
    }
}

// A whole number keeps every digit and its zeros, up to fifteen digits and beyond.
TEST(FormatFloat, WholeNumbersKeepTheirDigits)
{
    struct Case
    {
        const char *mask;
        double value;
        const char *expected;
    };
    // Dropping optional zeros must stop at the decimal point: 120 under "0.##" is "120", not "12".
    // Beyond 15 significant digits the rest are written as zeros, so 1234567890123456789 ends in
    // "460.000" after rounding.
    const Case cases[] = {{"#,##0.00", 100, "100,00"},
                          {"#,##0", 1000000, "1.000.000"},
                          {"0.##", 120, "120"},
                          {"#,###.##", -10, "-10"},
                          {"0", 999999999999999, "999999999999999"},
                          {"0", 100000000000001, "100000000000001"},
                          {"#,##0", 1e15, "1.000.000.000.000.000"},
                          {"#,##0", 1234567890123456789.0, "1.234.567.890.123.460.000"},
                          {"0.0;-0.0;'cero'", 7, "7,0"},
                          {"000000", 4005, "004005"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
            << c.mask << " " << c.value;
}

TEST(FormatFloat, AnExactValueIsRoundedOnEveryDigitItHas)
{
    struct Case
    {
        const char *mask, *value, *expected;
    };
    // 12345678901234.565 has 17 significant digits. As a double cut to 15 it would be
    // 12345678901234.6 and show ",60"; the exact value rounds its half up to ",57". A negative
    // value that rounds to zero loses its sign, and an empty mask writes the number without
    // trailing zeros.
    const Case cases[] = {{"#,##0.00", "12345678901234.565", "12.345.678.901.234,57"},
                          {"#,##0.00", "-0.005", "-0,01"},
                          {"#,##0.00", "-0.004", "0,00"},
                          {"0.00;;Nada", "0.004", "Nada"},
                          {"#,##0.00;(#,##0.00)", "-1.005", "(1,01)"},
                          {"0.##", "2.50", "2,5"},
                          {"", "-3.1400", "-3,14"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), Decimal::FromString(QString::fromUtf8(c.value))),
                  QString::fromUtf8(c.expected))
            << c.mask << " " << c.value;
}

// Each mask formats as its own, whichever masks came before it and however many: masks of one length, of one
// first section, and a mask met again after hundreds of others.
TEST(FormatFloat, EachMaskFormatsAsItsOwnWhateverCameBefore)
{
    struct Case
    {
        const char *mask;
        double value;
        const char *expected;
    };
    // Neighbouring rows are chosen to be confused if a parsed mask were kept and looked up by too
    // little: "0.00" and "#.##" have one length, and "0.00;(0.00)" shares its first section with
    // the plain "0.00" that follows, which must still give "-2,00".
    const Case cases[] = {{"0.00", 0, "0,00"},
                          {"#.##", 0, ""},
                          {"0.00;;Nada", 0, "Nada"},
                          {"0.00;(0.00)", -2, "(2,00)"},
                          {"0.00", -2, "-2,00"},
                          {"#,##0", 1234.5, "1.235"},
                          {"#,##0.0", 1234.5, "1.234,5"},
                          {"0.00;;Nada", 0.001, "Nada"},
                          {"0.00", 0.001, "0,00"}};
    // The second round meets the same masks again after 300 different ones, so anything remembered
    // from the first round may have been replaced by then.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        for (const Case &c : cases)
            EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
                << c.mask << " " << c.value << " round " << vuelta;
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(FormatFloat(QStringLiteral("0.00 'n%1'").arg(i), 1.5), QStringLiteral("1,50 n%1").arg(i));
    }
}

TEST(FormatFloat, FollowsChangedSettings)
{
    TFormatSettings english;
    english.DecimalSeparator = QLatin1Char('.');
    english.ThousandSeparator = QLatin1Char(',');
    // The mask is the one used with the Spanish separators: its comma and point mark places, and
    // the settings say which characters are written there.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, english), "1,234.50");
}

TEST(FloatToStr, ShortestTextOfFifteenDigits)
{
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(FloatToStr(100), "100");
    // The sum is stored as 0.30000000000000004; at 15 digits the tail disappears.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(FloatToStr(-1234.5), "-1234,5");
    EXPECT_EQ(FloatToStr(0), "0");
    // The exponent is written with a capital E, no plus sign and no padding zeros.
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(1.5e-7), "1,5E-7");
    EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
}

// Whole numbers are written as their digits up to fifteen of them, then in
// the exponent form.
TEST(FloatToStr, WholeNumbersUpToFifteenDigits)
{
    // The change of form lies between 999999999999999, with 15 digits, and 1e15, with 16. The last
    // row also rounds: of its 18 digits 15 remain, and ...345678 becomes ...346. Negative zero
    // loses its sign.
    const std::pair<double, const char *> casos[] = {{21, "21"},
                                                     {-21, "-21"},
                                                     {-0.0, "0"},
                                                     {1e14, "100000000000000"},
                                                     {999999999999999, "999999999999999"},
                                                     {-999999999999999, "-999999999999999"},
                                                     {1e15, "1E15"},
                                                     {-1e15, "-1E15"},
                                                     {123456789012345678.0, "1,23456789012346E17"}};
    for (const auto &[valor, texto] : casos)
        EXPECT_EQ(FloatToStr(valor), QString::fromLatin1(texto)) << texto;
}

// An exact value is written as its double would be, on both sides of the
// figures written straight from it.
TEST(FloatToStr, AnExactValueAsItsDouble)
{
    // The rows mix trailing zeros, small fractions and large amounts so that both ways of writing
    // are used. Trailing zeros must go, as a double has none: "1.50" gives "1,5".
    for (const char *texto : {"1.50", "100.00", "0", "-1234.5", "-0.0001", "0.00001", "99999999999.9999",
                              "100000000000", "123456789012.25", "0.1234567"}) {
        SCOPED_TRACE(texto);
        // The optional is read unchecked, so a text added to this list must be one that Parse
        // accepts.
        const Decimal valor = *Decimal::Parse(QString::fromLatin1(texto));
        EXPECT_EQ(FloatToStr(valor), FloatToStr(valor.ToDouble()));
    }
}

TEST(FormatDateTime, MaskLetters)
{
    // A date is whole days and a time a fraction of one, so adding them gives the moment.
    const TDateTime value = EncodeDate(2026, 3, 5) + EncodeTime(7, 8, 9, 45);
    // "mm" is the month unless it follows the hours: "hh:mm" gives the minutes, "07:08", while in
    // "yyyymmddhhnnss" it follows the year and stays the month. "nn" means minutes anywhere.
    // Quoted text is copied as it stands, and "c" writes the date and the time together.
    const std::pair<const char *, const char *> cases[] = {
        {"dd/mm/yyyy", "05/03/2026"},
        {"d/m/yy", "5/3/26"},
        {"hh:nn:ss", "07:08:09"},
        {"hh:mm", "07:08"},
        {"zzz", "045"},
        {"yyyy", "2026"},
        {"mm", "03"},
        {"nn", "08"},
        {"dddd", "jueves"},
        {"mmmm", "marzo"},
        {"c", "05/03/2026 07:08:09"},
        {"'Fecha:' dd", "Fecha: 05"},
        {"yyyymmddhhnnss", "20260305070809"},
    };
    for (const auto &[mask, expected] : cases)
        EXPECT_EQ(FormatDateTime(mask, value), QString::fromUtf8(expected)) << mask;
    // The am/pm mark switches the hour to the 12-hour clock, so 19 is written as 7, and the suffix
    // comes out in capitals although the mask has it in small letters.
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(19, 5, 0, 0)), "7:05 PM");
    // At midnight the time is left out and the date stands alone.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5)), "05/03/2026");
}

TEST(FormatDateTime, NumbersTakeZerosUpToTheirWidth)
{
    // A one-digit year and a time of seven milliseconds past midnight show the padding at its
    // widest: "yyyy" gives "0005" and "zzz" gives "007", while "z" gives a bare "7". Midnight is
    // hour 0, but 12 once the mask has an AM/PM mark; an "a" in quotes is plain text and leaves it
    // at 0.
    const TDateTime early = EncodeDate(5, 1, 2), midnight = EncodeDate(2026, 1, 2) + EncodeTime(0, 0, 0, 7);
    const struct
    {
        const char *mask;
        TDateTime value;
        const char *expected;
    } cases[] = {
        {"yyyy", early, "0005"},
        {"yy", early, "05"},
        {"y", early, "05"},
        {"d/m", early, "2/1"},
        {"dd/mm", early, "02/01"},
        {"dd--mm", early, "02--01"},
        {"xx", early, "xx"},
        {"hh:nn:ss", midnight, "00:00:00"},
        {"h:n:s", midnight, "0:0:0"},
        {"z", midnight, "7"},
        {"zzz", midnight, "007"},
        {"h AM/PM", midnight, "12 AM"},
        {"h a/p", midnight, "12 a"},
        {"h AmPm", midnight, "12 AM"},
        {"h 'a'", midnight, "0 a"},
        {"yyyy", EncodeDate(9999, 12, 31), "9999"},
        {"hh:nn:ss.zzz", EncodeTime(23, 59, 59, 999), "23:59:59.999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(c.mask, c.value), QString::fromUtf8(c.expected)) << c.mask;
}

TEST(FormatDateTime, SeparatorsComeFromTheSettings)
{
    TFormatSettings settings;
    settings.DateSeparator = QLatin1Char('-');
    settings.TimeSeparator = QLatin1Char('.');
    const TDateTime value = EncodeDate(2026, 3, 5) + EncodeTime(7, 8, 9, 0);
    // "/" and ":" in a mask stand for the separators of the settings and are not copied literally.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", value, settings), "05-03-2026 07.08");
}

TEST(Format, OnePlaceholderPaddedCutOrPadded)
{
    EXPECT_EQ(Format(QStringLiteral("%d"), 42), QStringLiteral("42"));
    // The width pads with blanks on the left, or on the right after a minus, and does not cut a
    // longer text.
    EXPECT_EQ(Format(QStringLiteral("%6d"), 42), QStringLiteral("    42"));
    EXPECT_EQ(Format(QStringLiteral("%-6d|"), 42), QStringLiteral("42    |"));
    EXPECT_EQ(Format(QStringLiteral("%.6d"), 42), QStringLiteral("000042"));
    // For a number the precision is a least count of digits, the sign not included: -42 gets four
    // zeros after its minus.
    EXPECT_EQ(Format(QStringLiteral("%.6d"), -42), QStringLiteral("-000042"));
    EXPECT_EQ(Format(QStringLiteral("%x"), 255), QStringLiteral("FF"));
    EXPECT_EQ(Format(QStringLiteral("N.%d %%"), 7), QStringLiteral("N.7 %"));
    EXPECT_EQ(Format(QStringLiteral("%s"), QStringLiteral("Ñu")), QStringLiteral("Ñu"));
    EXPECT_EQ(Format(QStringLiteral("%-5s|"), QStringLiteral("ab")), QStringLiteral("ab   |"));
    EXPECT_EQ(Format(QStringLiteral("%5s"), QStringLiteral("ab")), QStringLiteral("   ab"));
    // A null string counts as an empty one and still fills the width.
    EXPECT_EQ(Format(QStringLiteral("%5s"), QString()), QStringLiteral("     "));
    // For a string the precision is a maximum, so it cuts.
    EXPECT_EQ(Format(QStringLiteral("%.3s"), QStringLiteral("abcdef")), QStringLiteral("abc"));
    // With no placeholder the argument is ignored and nothing is raised.
    EXPECT_EQ(Format(QStringLiteral("sin marcador"), QStringLiteral("x")), QStringLiteral("sin marcador"));
}

TEST(Format, APlaceholderOfTheOtherKindRaises)
{
    // The argument is not converted to suit the placeholder: a text for %d and a number for %s
    // both raise, as do a lone "%" and an unknown letter.
    EXPECT_THROW(Format(QStringLiteral("%5d"), QStringLiteral("texto")), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s"), 5), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%"), 5), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%q"), 5), EConvertError);
}
