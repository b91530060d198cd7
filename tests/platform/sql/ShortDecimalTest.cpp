// The short path of exact decimals against the general one (qvn::Decimal)
// over many random values: whatever it answers is exactly what the general
// path gives, digit for digit and scale for scale, and it declines the shaping
// of a value only where the general path fails.
#include <platform/rtl/Decimal.h>
#include <platform/sql/ShortDecimal.h>

#include <algorithm>
#include <charconv>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace qvn::sql;
using qvn::Decimal;
using qvn::Rounding;

namespace {

// Write returns the length, and the string is built from that count, so the buffer needs no
// closing zero. Both overloads give text because the tests compare scale as well as value: "1.50"
// and "1.5" are equal numbers but not equal results.
std::string Written(ShortDecimal d)
{
    char text[ShortDecimal::TextSize];
    return std::string(text, d.Write(text));
}

std::string Written(const Decimal &d)
{
    return d.ToString().toStdString();
}

// Goes through the written text, so the general value keeps the scale of the short one. This
// relies on Write being right, which the first test checks against Decimal::Parse.
Decimal General(ShortDecimal d)
{
    return Decimal::FromString(QString::fromStdString(Written(d)));
}

// Random plain decimal texts: sign, up to 18 digits (leading and trailing zeros included), a point anywhere.
class Texts
{
public:
    std::string Next()
    {
        std::string digits;
        // At most 18 digits, so every text fits the short path and the tests may demand an answer
        // for it. The first digit is taken from 1 to 9 in three of four texts and may be zero in
        // the others.
        const int count = 1 + Pick(18);
        for (int i = 0; i < count; ++i)
            digits += static_cast<char>('0' + (i == 0 && Pick(4) ? 1 + Pick(9) : Pick(10)));
        // Three of four texts get a point with 0 to count digits behind it. For the digits 12 that
        // gives "12.", "1.2" or ".12".
        if (Pick(4) != 0)
            digits.insert(digits.size() - Pick(count + 1), 1, '.');
        // One text in six is negative, one in six has a plus sign, and the others have no sign.
        const int sign = Pick(6);
        return (sign == 0 ? "-" : sign == 1 ? "+" : "") + digits;
    }
    // Gives a number from 0 to n - 1, so n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

private:
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failure can be reproduced. One more Pick anywhere changes the texts that follow.
    std::mt19937_64 random_{20261214};
};

TEST(ShortDecimal, ReadsAndWritesPlainTextsAsTheGeneralPathDoes)
{
    Texts texts;
    // Length is judged on the digits as written, not on the value: the last text is worth 1, but
    // its trailing zeros make it too long to parse.
    const char *const refused[] = {"",
                                   "-",
                                   ".",
                                   "1.2.3",
                                   " 1",
                                   "1 ",
                                   "1e3",
                                   "0x10",
                                   "1234567890123456789",
                                   "١",
                                   "123456789012345678901234567890",
                                   "0.0000000000000000001",
                                   "1.000000000000000000"};
    for (const char *text : refused)
        EXPECT_FALSE(ShortDecimal::Parse(text, static_cast<int>(strlen(text)))) << text;
    for (int i = 0; i < 100000; ++i) {
        const std::string text = texts.Next();
        const auto fast = ShortDecimal::Parse(text.data(), static_cast<int>(text.size()));
        const auto general = Decimal::Parse(QString::fromStdString(text));
        ASSERT_TRUE(general) << text;
        ASSERT_TRUE(fast) << text;
        ASSERT_EQ(Written(*fast), Written(*general)) << text;
        ASSERT_EQ(Written(fast->Normalized()), Written(general->Normalized())) << text;
        // FromDecimal drops trailing zeros, so its result is compared with the normalized general
        // value and not with the text as read.
        const auto fromDecimal = ShortDecimal::FromDecimal(*general);
        ASSERT_TRUE(fromDecimal) << text;
        ASSERT_EQ(Written(*fromDecimal), Written(general->Normalized())) << text;
    }
    // The first and third have too many digits, and the second has a single digit but too many
    // decimals. Neither can be shortened without changing the value.
    for (const char16_t *longer : {u"1234567890123456789", u"-0.0000000000000000001", u"99999999999999999999.5"})
        EXPECT_FALSE(ShortDecimal::FromDecimal(Decimal::FromString(longer)));
    // Trailing zeros past 64 bits, as a product's decimals give them, are no digits.
    for (const char16_t *ancho : {u"12.100000000000000000", u"-0.50000000000000000000000000000000000",
                                  u"123456789012345678.00000000000000000000"}) {
        const Decimal general = Decimal::FromString(ancho);
        const auto corto = ShortDecimal::FromDecimal(general);
        ASSERT_TRUE(corto) << QString::fromUtf16(ancho).toStdString();
        EXPECT_EQ(Written(*corto), Written(general.Normalized())) << QString::fromUtf16(ancho).toStdString();
    }
}

TEST(ShortDecimal, CountsTheDigitsOfEveryMagnitudeAWholeNumberHolds)
{
    std::vector<qint64> magnitudes = {0, 1, 7, 8, 9, std::numeric_limits<qint64>::max()};
    // The count steps up at each power, as from 99 to 100, so both sides of the step are tried.
    // The largest, doubled, still fits in 64 bits.
    for (int n = 1; n <= ShortDecimal::MaxDigits; ++n) {
        const qint64 power = ShortDecimal::Powers[n];
        magnitudes.insert(magnitudes.end(), {power - 1, power, power + 1, power * 2 - 1});
    }
    // Powers of two and their neighbours are where the bit length changes, which matters to a
    // count derived from it. The loop stops at bit 62 because bit 63 is the sign.
    for (int bit = 0; bit < 63; ++bit)
        magnitudes.insert(magnitudes.end(), {qint64{1} << bit, (qint64{1} << bit) - 1});
    for (const qint64 magnitude : magnitudes)
        for (const qint64 units : {magnitude, -magnitude}) {
            const ShortDecimal value{units, 0};
            const auto digits = static_cast<int>(std::to_string(magnitude).size());
            // Zero counts as no digits, although its text "0" has one.
            EXPECT_EQ(value.Digits(), magnitude == 0 ? 0 : digits) << units;
        }
}

TEST(ShortDecimal, ReadsADoubleAsItsFifteenDigits)
{
    std::mt19937_64 random(7);
    // These must be answered. The large loop below skips whatever is declined, so without this
    // list a FromDouble that declined everything would pass.
    const double typical[] = {0.25, 4.25, 49.25, 0.1, 0.3, 1.5, 150001.5, 5.0, -2.675, 1e-7, 123456789012345.0, 0.0};
    for (const double d : typical)
        EXPECT_TRUE(ShortDecimal::FromDouble(d)) << d;
    std::vector<double> values(std::begin(typical), std::end(typical));
    for (int i = 0; i < 100000; ++i) {
        const int scale = static_cast<int>(random() % 10);
        const double units = static_cast<double>(static_cast<qint64>(random() % 100000000000) - 50000000000);
        values.push_back(units / std::pow(10.0, scale));
        // Doubles with up to 53 random bits, scaled down by up to 79, seldom end within fifteen
        // digits, so they test the rounding that the amounts above hardly need.
        values.push_back(std::ldexp(static_cast<double>(random() % (1ull << 53)), -static_cast<int>(random() % 80)));
    }
    values.insert(values.end(), {0.1 + 0.2, 1e15, 999999999999999.9, 1e300, 5e-324, -0.0});
    for (const double d : values) {
        const auto fast = ShortDecimal::FromDouble(d);
        if (!fast)
            continue;
        char digits[32];
        // This is the reference: the standard library's fifteen digits, which make 0.1 + 0.2 read
        // as 0.3. Small values come out with an exponent, such as 1e-07, and the general parser
        // has to read that too.
        const auto end = std::to_chars(digits, digits + sizeof digits, d, std::chars_format::general, 15).ptr;
        const auto general = Decimal::Parse(QString::fromLatin1(digits, static_cast<int>(end - digits)));
        ASSERT_TRUE(general) << digits;
        ASSERT_EQ(Written(*fast), Written(general->Normalized())) << digits;
    }
}

TEST(ShortDecimal, ArithmeticRoundingAndOrderAreTheGeneralPaths)
{
    Texts texts;
    for (int i = 0; i < 100000; ++i) {
        const std::string ta = texts.Next(), tb = texts.Next();
        SCOPED_TRACE(ta + " and " + tb);
        const ShortDecimal a = *ShortDecimal::Parse(ta.data(), static_cast<int>(ta.size()));
        const ShortDecimal b = *ShortDecimal::Parse(tb.data(), static_cast<int>(tb.size()));
        const Decimal ga = General(a), gb = General(b);
        // Plus, Times and Divided may decline, and then there is nothing to compare. Compare and
        // Rounded below have to answer for every pair.
        if (const auto sum = a.Plus(b)) {
            ASSERT_EQ(Written(*sum), Written(ga + gb));
        }
        if (const auto product = a.Times(b)) {
            ASSERT_EQ(Written(*product), Written(ga * gb));
        }
        const int scale = texts.Pick(19);
        // The quotient is cut and not rounded: 2 / 3 with two decimals is 0.66. The divisor may be
        // zero, and then the short path must decline, or the general division would be called with
        // it.
        if (const auto quotient = a.Divided(b, scale)) {
            ASSERT_EQ(Written(*quotient), Written(ga.Divided(gb, scale, Rounding::TowardZero)));
        }
        const int order = ga < gb ? -1 : ga == gb ? 0 : 1;
        ASSERT_EQ(a.Compare(b), order);
        // Only one side is normalized, so the two scales differ more often and the order must not
        // depend on them.
        ASSERT_EQ(a.Normalized().Compare(b), order);
        if (scale < a.scale) {
            ASSERT_EQ(Written(a.Rounded(scale)), Written(ga.Rescaled(scale)));
            ASSERT_EQ(Written(a.Rounded(scale, true)), Written(ga.Rescaled(scale, Rounding::TowardZero)));
        }
    }
    EXPECT_EQ((ShortDecimal{150, 2}.Compare(ShortDecimal{15, 1})), 0);
    // These are -0.5 and -0.49: the units alone, -5 and -49, would give the opposite order.
    EXPECT_EQ((ShortDecimal{-5, 1}.Compare(ShortDecimal{-49, 2})), -1);
    // Bringing both to one scale would take 36 digits, more than 64 bits hold, so the comparison
    // has to manage without that.
    EXPECT_EQ((ShortDecimal{999999999999999999, 0}.Compare(ShortDecimal{1, 18})), 1);
    // what passes 18 digits goes to the general path
    const ShortDecimal large{999999999999999999, 0}, one{1, 0};
    EXPECT_FALSE(large.Plus(one));
    EXPECT_FALSE(large.Times(ShortDecimal{2, 0}));
    EXPECT_FALSE(one.Divided(ShortDecimal{}, 2));
    // The scales add up: the product is a single unit, but it would need 20 decimals.
    EXPECT_FALSE((ShortDecimal{1, 10}.Times(ShortDecimal{1, 10})));
}

// Digits a stored text writes, the zero before the point of a value below 1 left out.
int Digits(const std::string &stored)
{
    // "0.05" has three digit characters and counts as two; the zero behind the point stays in the
    // count. A plain "0" counts as one.
    const int zero = stored.rfind("0.", 0) == 0 || stored.rfind("-0.", 0) == 0 ? 1 : 0;
    return static_cast<int>(std::count_if(stored.begin(), stored.end(), [](char c) { return c >= '0' && c <= '9'; })) -
           zero;
}

// The general path's shaping for a column: the stored text, or "error".
std::string GeneralShape(const Decimal &value, int precision, int scale)
{
    try {
        // Rounding comes before the check of the whole part, because it can add a digit: if 99.996
        // becomes 100.00, it no longer fits a column of precision 4 and scale 2.
        const Decimal rounded = value.Rescaled(scale);
        const Decimal integer = rounded.Abs().Rescaled(0, Rounding::TowardZero);
        const int digits = integer.IsZero() ? 0 : static_cast<int>(integer.ToString().size());
        // A whole part of zero counts as no digits, so 0.5 fits precision 3 and scale 3. With a
        // scale above the precision the limit is negative and even zero is refused.
        if (digits > precision - scale)
            return "error";
        return Written(rounded.Normalized());
    } catch (const qvn::EBcdOverflowException &) {
        return "error";
    }
}

TEST(ShortDecimal, ShapesForAColumnExactlyAndDeclinesOnlyWhatTheColumnRefuses)
{
    // Several of these are valid numbers, but not in the form a column stores: 1.50 is stored as
    // 1.5, and .5 needs its leading zero.
    const char *const unshaped[] = {"", "-", "-0", "00", "01", "1.", ".5", "1.50", "0.0", "+1", " 1", "1e2", "1.2.3"};
    for (const char *text : unshaped)
        EXPECT_FALSE(InColumnShape(text, static_cast<int>(strlen(text)), 28, 8)) << text;
    Texts texts;
    // Pairs of precision and scale. Some leave no room for a whole part, one has no decimals
    // beside the widest precision, and the last has more decimals than digits and so refuses every
    // value.
    const int shapes[][2] = {{28, 8}, {10, 2}, {19, 4}, {5, 1}, {38, 38}, {38, 0}, {18, 0}, {3, 3}, {38, 30}, {4, 6}};
    for (int i = 0; i < 100000; ++i) {
        const std::string text = texts.Next();
        const ShortDecimal value = *ShortDecimal::Parse(text.data(), static_cast<int>(text.size()));
        for (const auto &[precision, scale] : shapes) {
            const auto fast = ShapedForColumn(value.Normalized(), precision, scale);
            const std::string general = GeneralShape(General(value), precision, scale);
            // Both paths turn a refusal into "error", so this one comparison checks the value and
            // also that the short path declines exactly where the general one fails.
            ASSERT_EQ(fast ? Written(*fast) : "error", general) << text << " in (" << precision << "," << scale << ")";
            // the test of a shaped text: the texts the column keeps, and no other
            for (const std::string &candidate : {text, general, fast ? Written(fast->Normalized()) : text})
                ASSERT_EQ(InColumnShape(candidate.data(), static_cast<int>(candidate.size()), precision, scale),
                          candidate == general && general != "error" && Digits(general) <= ShortDecimal::MaxDigits)
                    << candidate << " in (" << precision << "," << scale << ")";
        }
    }
}

} // namespace
