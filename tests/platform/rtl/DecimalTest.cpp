// Exact decimals: text round trips, exact sums and products, named rounding,
// the 38-digit limit and the conversions at the edges.
#include <platform/rtl/Decimal.h>
#include <support/ImportePrueba.h>

#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace qvn;
using namespace qvn::test;

TEST(Decimal, ReadsAndWritesItsTextWithEveryDecimalOfItsScale)
{
    // The scale is part of what is read: "12.340" keeps its last zero, and an exponent moves the
    // point, so "1e-3" has three decimals and "1.5E2" none. A plus sign is dropped and a missing
    // zero before the point is written.
    const std::pair<const char *, const char *> cases[] = {
        {"0", "0"},
        {"-0.50", "-0.50"},
        {"+7", "7"},
        {".5", "0.5"},
        {" 12.340 ", "12.340"},
        {"1e-3", "0.001"},
        {"1.5E2", "150"},
        {"-0.0001", "-0.0001"},
        {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"}};
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(D(text).ToString(), QString::fromLatin1(expected)) << text;
    // Parse takes the point as its decimal mark, so "1,5" fails. The last text is well formed and
    // fails on its size alone.
    for (const char *text : {"", "-", ".", "1,5", "1.2.3", "abc", "1e", "100000000000000000000000000000000000000"})
        EXPECT_FALSE(Decimal::Parse(QString::fromLatin1(text))) << text;
    EXPECT_THROW(D("x"), EConvertError);
    EXPECT_EQ(D("12.340").Scale(), 3);
}

TEST(Decimal, SumsAndProductsAreExact)
{
    // Ten additions of 0.1 in doubles end just below 1; here they must give exactly 1. Equality
    // ignores the scale, so the text is checked as well: the sum keeps one decimal and reads
    // "1.0".
    Decimal total;
    for (int i = 0; i < 10; ++i)
        total += D("0.1");
    EXPECT_EQ(total, Decimal(1));
    EXPECT_EQ(total.ToString(), QStringLiteral("1.0"));
    EXPECT_EQ((D("1.10") + D("2.205")).ToString(), QStringLiteral("3.305"));
    EXPECT_EQ((D("1.10") - D("2.205")).ToString(), QStringLiteral("-1.105"));
    EXPECT_EQ((D("19.99") * D("3")).ToString(), QStringLiteral("59.97"));
    // A product has the scales of its factors added: 2 + 2 gives the four decimals of 259.2576,
    // with nothing rounded.
    EXPECT_EQ((D("1234.56") * D("0.21")).ToString(), QStringLiteral("259.2576"));
    EXPECT_EQ(D("1.50"), D("1.5"));
    EXPECT_LT(D("-1.5"), D("-1.25"));
    EXPECT_GT(D("10"), D("9.99999"));
}

TEST(Decimal, SumsKeepTheWiderScaleOfTheirTerms)
{
    // The wider scale wins even when the decimals cancel out: 0.75 + 0.25 is "1.00", not "1". The
    // last row adds up to 38 nines, the largest value that still fits.
    const struct
    {
        const char *a, *b, *sum;
    } cases[] = {{"0.10", "0.20", "0.30"},
                 {"0.75", "0.25", "1.00"},
                 {"-1.50", "0.25", "-1.25"},
                 {"99.99", "0.01", "100.00"},
                 {"-0.01", "-99.99", "-100.00"},
                 {"12.5", "0.125", "12.625"},
                 {"0.125", "12.5", "12.625"},
                 {"7", "-0.001", "6.999"},
                 {"49999999999999999999999999999999999999", "50000000000000000000000000000000000000",
                  "99999999999999999999999999999999999999"}};
    // Both orders are tried so that the term with fewer decimals, the one to be widened, stands on
    // either side.
    for (const auto &c : cases) {
        EXPECT_EQ((D(c.a) + D(c.b)).ToString(), QString::fromLatin1(c.sum)) << c.a << " + " << c.b;
        EXPECT_EQ((D(c.b) + D(c.a)).ToString(), QString::fromLatin1(c.sum)) << c.b << " + " << c.a;
    }
}

TEST(Decimal, RoundingNamesItsMethod)
{
    struct Case
    {
        const char *value;
        Rounding rounding;
        int decimals;
        const char *expected;
    };
    // The negative rows tell apart methods that agree on positive values: Floor takes -2.341 down
    // to -2.35, as AwayFromZero does, though for 2.341 they would differ. HalfEven goes to the
    // even neighbour, so 2.345 falls to 2.34 while 2.355 rises to 2.36. Asking for more decimals
    // than the value has only adds zeros, as in "7.00".
    const Case cases[] = {
        {"2.345", Rounding::HalfAwayFromZero, 2, "2.35"}, {"-2.345", Rounding::HalfAwayFromZero, 2, "-2.35"},
        {"2.345", Rounding::HalfEven, 2, "2.34"},         {"2.355", Rounding::HalfEven, 2, "2.36"},
        {"2.349", Rounding::TowardZero, 2, "2.34"},       {"-2.341", Rounding::AwayFromZero, 2, "-2.35"},
        {"-2.341", Rounding::Floor, 2, "-2.35"},          {"2.341", Rounding::Ceiling, 2, "2.35"},
        {"2.5", Rounding::HalfAwayFromZero, 0, "3"},      {"7", Rounding::HalfAwayFromZero, 2, "7.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(D(c.value).Rescaled(c.decimals, c.rounding).ToString(), QString::fromLatin1(c.expected))
            << c.value << " " << c.decimals;
    EXPECT_EQ(D("10").Divided(D("3"), 2).ToString(), QStringLiteral("3.33"));
    // With no method named a quotient goes to the nearest: -6.666... becomes -6.67.
    EXPECT_EQ(D("-20").Divided(D("3"), 2).ToString(), QStringLiteral("-6.67"));
    // -1/8 is -0.125, exactly a half at two decimals, so HalfEven keeps the even 2 and gives
    // -0.12.
    EXPECT_EQ(D("1").Divided(D("-8"), 2, Rounding::HalfEven).ToString(), QStringLiteral("-0.12"));
    // Dividing by zero raises the same exception as a result that is too large.
    EXPECT_THROW(D("1").Divided(Decimal(), 2), EBcdOverflowException);
}

// With 38 decimals twice a remainder passes the range of the units: rounding still tells the half.
TEST(Decimal, RoundsValuesOfThirtyEightDecimals)
{
    // 0.94 with 38 decimals is 94 followed by 36 zeros in units. Twice that is 1.88e38, above
    // 2^127 (about 1.70e38), so a test for the half that doubles the remainder in a signed 128-bit
    // integer would overflow and round the wrong way.
    const struct
    {
        const char *digits; // of the first decimals, the others zeros but for a last 9 when `nines`
        bool nines;
        Rounding rounding;
        const char *expected;
    } cases[] = {
        {"0.94", false, Rounding::HalfAwayFromZero, "1"}, {"-0.94", false, Rounding::HalfAwayFromZero, "-1"},
        {"0.94", false, Rounding::HalfEven, "1"},         {"0.50", false, Rounding::HalfEven, "0"},
        {"0.50", false, Rounding::HalfAwayFromZero, "1"}, {"0.49", true, Rounding::HalfAwayFromZero, "0"},
    };
    for (const auto &c : cases) {
        // Two decimals from the table and 36 more make 38. With nines, 0.49 becomes the closest
        // value below a half and must round to 0; 0.50 with zeros is the exact half, where the two
        // methods part.
        const QString text = QString::fromLatin1(c.digits) + QString(36, c.nines ? u'9' : u'0');
        EXPECT_EQ(Decimal::FromString(text).Rescaled(0, c.rounding).ToString(), QString::fromLatin1(c.expected))
            << c.digits;
    }
}

// Values compare by what they are worth whatever their scales, up to 38 digits on either side.
TEST(Decimal, ComparesAcrossScalesUpToThirtyEightDigits)
{
    // Several rows cannot be compared by bringing both sides to one scale: 38 nines against 0.5
    // would need a 39th digit, and 1 against the smallest decimal would become 1 followed by 38
    // zeros. The rows with equal integer parts are decided by the decimals, with the sense turned
    // round for negatives: -2.5 is above -2.50000001.
    const struct
    {
        const char *a, *b;
        int order; // of a against b
    } cases[] = {
        {"1.50", "1.5", 0},
        {"0", "0.00000000", 0},
        {"-0.00", "0", 0},
        {"12.34", "12.340000000001", -1},
        {"-2.5", "-2.50000001", 1},
        {"10", "9.99999999", 1},
        {"-7", "3.25", -1},
        {"999999999999999999999999999999999999.99", "999999999999999999999999999999999999.9", 1},
        {"99999999999999999999999999999999999999", "0.5", 1},
        {"-99999999999999999999999999999999999999", "-0.1", -1},
        {"9999999999999999999999999999999999999", "9999999999999999999999999999999999999.0", 0},
        {"1", "0.00000000000000000000000000000000000001", 1},
        {"-1", "-0.99999999999999999999999999999999999999", -1},
    };
    // Only < and == are used, so a pair for which both are false counts as greater.
    const auto order = [](const Decimal &x, const Decimal &y) { return x < y ? -1 : x == y ? 0 : 1; };
    for (const auto &c : cases) {
        EXPECT_EQ(order(D(c.a), D(c.b)), c.order) << c.a << " " << c.b;
        // Swapping the sides must flip the sign of the result, which catches a comparison that
        // handles just one side having the wider scale.
        EXPECT_EQ(order(D(c.b), D(c.a)), -c.order) << c.b << " " << c.a;
    }
}

// Trailing decimal zeros go, whatever the size of the value; the integer part keeps its zeros.
TEST(Decimal, NormalizedDropsTrailingDecimalZerosOnly)
{
    // "100" has scale 0, so its zeros belong to the integer part and stay, while "100.00" loses
    // only its decimals. The long rows lie around the 64-bit limit: without its point,
    // -922337203685477.5808 is -2^63, the lowest signed 64-bit integer, and 92233720368547758.0800
    // is already beyond it.
    const std::pair<const char *, const char *> cases[] = {
        {"12.3400", "12.34"},
        {"-0.500", "-0.5"},
        {"0.000", "0"},
        {"100", "100"},
        {"100.00", "100"},
        {"-922337203685477.5808", "-922337203685477.5808"},
        {"922337203685477.5800", "922337203685477.58"},
        {"92233720368547758.0800", "92233720368547758.08"},
        {"-1234567890123456789012345678.9000000000", "-1234567890123456789012345678.9"},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(D(text).Normalized().ToString(), QString::fromLatin1(expected)) << text;
        // The text above proves that the zeros went; this proves that the value did not change
        // with them.
        EXPECT_EQ(D(text).Normalized(), D(text)) << text;
    }
}

TEST(Decimal, MoreThanThirtyEightDigitsIsAnOverflow)
{
    const Decimal mayor = D("99999999999999999999999999999999999999");
    // One more than 38 nines needs a 39th digit. It raises instead of wrapping round or dropping
    // digits.
    EXPECT_THROW(mayor + Decimal(1), EBcdOverflowException);
    // Of one scale, and far past the limit: the sum would not even fit the units' own width.
    for (const char *a : {"99999999999999999999999999999999999999", "9999999999999999999999999999999999999.9"}) {
        EXPECT_THROW(D(a) + D(a), EBcdOverflowException) << a;
        EXPECT_THROW(-D(a) + -D(a), EBcdOverflowException) << a;
        // The smallest step past the limit: one unit at the operand's own scale, which is 1 for
        // the first value and 0.1 for the second.
        EXPECT_THROW(-D(a) - Decimal::FromUnits(1, D(a).Scale()), EBcdOverflowException) << a;
    }
    EXPECT_THROW(mayor * Decimal(10), EBcdOverflowException);
    // 38 is also the largest scale, so even a single unit is refused with 39 decimals.
    EXPECT_THROW(Decimal::FromUnits(1, 39), EBcdOverflowException);
    // The value itself is valid; its 38 digits are just too many for what Units() can return.
    EXPECT_THROW(mayor.Units(), EBcdOverflowException);
}

// A double is read as the decimal its 15 significant digits print, whether
// it is the short decimal of an amount or any other double.
TEST(Decimal, ADoubleIsTheDecimalItsFifteenDigitsPrint)
{
    // Hand-picked edges: both zeros, sums and products with binary noise, halves such as 1.005,
    // values around 15 and 16 digits, and magnitudes such as 1e300 that no Decimal can hold.
    std::vector<double> valores = {0.0,
                                   -0.0,
                                   0.1 + 0.2,
                                   1.005,
                                   2.675,
                                   -30.015,
                                   19.99 * 100,
                                   1e-7,
                                   1.5e-6,
                                   1e15,
                                   1e15 - 1,
                                   1e16,
                                   1e300,
                                   -1e-300,
                                   999999999999999.9,
                                   123456789012345,
                                   12345678901234.5,
                                   0.30000000000000004,
                                   5e-324};
    // The constant seed repeats the same values on each run of a build, so a failure can be
    // reproduced.
    std::mt19937_64 azar(20261215);
    for (int i = 0; i < 50000; ++i) {
        const int decimales = int(azar() % 8);
        // An amount as users type them: up to 10^12 units on either side of zero, with 0 to 7
        // decimals.
        const double unidades = double(qint64(azar() % 2000000000000) - 1000000000000) / std::pow(10.0, decimales);
        valores.push_back(unidades);
        // Any other double: the shift by 11 leaves 53 bits, just what a double's mantissa holds,
        // and ldexp spreads them over exponents from -100 to 19.
        valores.push_back(std::ldexp(double(azar() >> 11), int(azar() % 120) - 100));
    }
    for (const double v : valores) {
        // The reference takes the long way, printing 15 digits and parsing them. It is empty when
        // the printed number does not fit a Decimal.
        const std::optional<Decimal> impreso = Decimal::Parse(QString::number(v, 'g', 15));
        const std::optional<Decimal> leido = Decimal::FromVariant(QVariant(v));
        ASSERT_EQ(leido.has_value(), true) << v;
        // When nothing could be parsed, as with 1e300, FromVariant still returns a value and that
        // value is 0, whereas FromDouble raises. The variant route also drops trailing zeros,
        // hence the Normalized on the reference.
        ASSERT_EQ(leido->ToString(), impreso ? impreso->Normalized().ToString() : Decimal().ToString()) << v;
        if (impreso)
            ASSERT_EQ(Decimal::FromDouble(v, 2).ToString(), impreso->Rescaled(2).ToString()) << v;
        else
            ASSERT_THROW(Decimal::FromDouble(v, 2), EBcdOverflowException) << v;
    }
}

// The double handed to float fields is the one the amount's text reads as, to
// the bit, whether the amount is small enough for the quick route or not.
TEST(Decimal, ADoubleIsTheNearestToTheAmount)
{
    const auto texto = [](const Decimal &d) { return d.ToString().toDouble(); };
    // 9007199254740993 is 2^53 + 1, which no double holds: it lies midway between ...992 and
    // ...994 and goes to the even one, ...992. The rows with long tails of zeros have short values
    // but large units, so a choice of route made on the units alone meets them too.
    for (const char *t :
         {"0.1", "0.3", "-0.07", "1234.5678", "-0", "0.0000000000000000000001", "9007199254740991", "9007199254740993",
          "-9007199254740993", "123456789.123456789", "1.000000000000000000000001",
          "99999999999999999999999999999999999999", "12.100000000000000000", "-0.50000000000000000000000000000000000",
          "9007199254740993.000000", "-1234567890.1234567890000000000"})
        EXPECT_EQ(D(t).ToDouble(), texto(D(t))) << t;
    std::mt19937_64 azar(20261216);
    for (int i = 0; i < 100000; ++i) {
        // The shift runs from 1 to 63, giving magnitudes of every bit length up to 63. The sign
        // bit is left free, so the multiplication by -1 cannot overflow.
        const qint64 unidades = qint64(azar() >> (1 + azar() % 63)) * (azar() % 2 ? 1 : -1);
        const Decimal d = Decimal::FromUnits(unidades, int(azar() % 26));
        ASSERT_EQ(d.ToDouble(), texto(d)) << d.ToString().toStdString();
        // the same value with trailing zeros, as a product's scale gives it
        const Decimal ancho = d.Rescaled(qMin(Decimal::MaxScale, d.Scale() + int(azar() % 19)));
        // Up to 18 zeros are added to units of at most 19 digits, which makes 37 at most, so
        // widening stays within the 38 allowed. The scale is capped at MaxScale because 25 + 18
        // would pass it.
        ASSERT_EQ(ancho.ToDouble(), texto(ancho)) << ancho.ToString().toStdString();
    }
}

TEST(Decimal, DoublesAndVariantsOnlyAtTheEdges)
{
    EXPECT_EQ(Decimal::FromDouble(0.1 + 0.2, 2).ToString(), QStringLiteral("0.30"));
    // The double nearest to 1.005 lies slightly below it, so rounding its binary value would give
    // 1.00; its 15 digits read 1.005 and round up.
    EXPECT_EQ(Decimal::FromDouble(1.005, 2).ToString(), QStringLiteral("1.01")); // the decimal the user typed
    EXPECT_EQ(Decimal::FromDouble(-2.5, 0).ToString(), QStringLiteral("-3"));
    EXPECT_DOUBLE_EQ(D("1234.5678").ToDouble(), 1234.5678);
    // The conversion to an integer drops the decimals and does not round: -7.9 gives -7, not -8.
    EXPECT_EQ(D("-7.9").ToInt64(), -7);

    // A variant made from a Decimal converts to double, text and integer, and its text keeps the
    // scale.
    const QVariant v = D("21.00").ToVariant();
    EXPECT_DOUBLE_EQ(v.toDouble(), 21.0);
    EXPECT_EQ(v.toString(), QStringLiteral("21.00"));
    EXPECT_EQ(v.toLongLong(), 21);
    EXPECT_EQ(Decimal::FromVariant(v), D("21"));
    EXPECT_EQ(Decimal::FromVariant(QVariant(0.1))->ToString(), QStringLiteral("0.1"));
    EXPECT_EQ(Decimal::FromVariant(QVariant(42)), Decimal(42));
    EXPECT_EQ(Decimal::FromVariant(QVariant(QStringLiteral("3.50"))), D("3.5"));
    // An empty variant and an unreadable text give no value rather than 0, so a caller can tell
    // them from a real zero.
    EXPECT_FALSE(Decimal::FromVariant(QVariant()));
    EXPECT_FALSE(Decimal::FromVariant(QVariant(QStringLiteral("n/a"))));
    // Variants compare by worth too, so a difference in scale alone does not make them differ.
    EXPECT_EQ(QVariant::compare(D("1.5").ToVariant(), D("1.50").ToVariant()), QPartialOrdering::Equivalent);
}

TEST(Decimal, AVariantGivesBackTheDecimalItHolds)
{
    // The extremes go through as well: 38 nines and the smallest value with 38 decimals, neither
    // of which would survive a trip through a double.
    for (const char *text : {"21.00", "0", "-0.005", "-1234.56789012", "99999999999999999999999999999999999999",
                             "0.00000000000000000000000000000000000001"}) {
        const std::optional<Decimal> leido = Decimal::FromVariant(D(text).ToVariant());
        ASSERT_TRUE(leido) << text;
        EXPECT_EQ(leido->ToString(), QString::fromLatin1(text)) << text; // with its scale
    }
    // A Null of the type (an empty DECIMAL field's) is no value.
    EXPECT_FALSE(Decimal::FromVariant(QVariant(QMetaType::fromType<Decimal>())));
}
