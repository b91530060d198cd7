#include "ShortDecimal.h"

#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace qvn::sql {

namespace {

constexpr qint64 kLimit = 1000000000000000000; // 10^18: one past the largest magnitude
constexpr qint64 kPowers[] = {1,
                              10,
                              100,
                              1000,
                              10000,
                              100000,
                              1000000,
                              10000000,
                              100000000,
                              1000000000,
                              10000000000,
                              100000000000,
                              1000000000000,
                              10000000000000,
                              100000000000000,
                              1000000000000000,
                              10000000000000000,
                              100000000000000000,
                              1000000000000000000};

constexpr double kDoublePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

qint64 Magnitude(qint64 units)
{
    return units < 0 ? -units : units;
}

bool InRange(qint64 units)
{
    return units < kLimit && units > -kLimit;
}

int DigitsOf(quint64 magnitude)
{
    if (magnitude == 0)
        return 0;
    // 1233 / 4096 is just above log10(2): the digits of a magnitude of these bits, or one fewer
    const int fewer = (64 - __builtin_clzll(magnitude)) * 1233 >> 12;
    return fewer + (magnitude >= static_cast<quint64>(kPowers[fewer]));
}

bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// units * 10^n, std::nullopt past 18 digits.
std::optional<qint64> Scaled(qint64 units, int n)
{
    if (n < 0 || n > ShortDecimal::MaxDigits)
        return std::nullopt;
    qint64 r;
    if (__builtin_mul_overflow(units, kPowers[n], &r) || !InRange(r))
        return std::nullopt;
    return r;
}

} // namespace

std::optional<ShortDecimal> ShortDecimal::Parse(const char *text, int length)
{
    const char *p = text, *const end = text + length;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    const char *const integerStart = p;
    while (p < end && *p == '0') // no significant digit
        ++p;
    // Unsigned: a text too long wraps around harmlessly before its digits are counted.
    quint64 units = 0;
    const char *const significant = p;
    for (; p < end && IsDigit(*p); ++p)
        units = units * 10 + static_cast<unsigned>(*p - '0');
    const auto digits = static_cast<int>(p - significant);
    const bool integerPart = p != integerStart;
    int decimals = 0;
    if (p < end && *p == '.') {
        const char *const decimalStart = ++p;
        for (; p < end && IsDigit(*p); ++p)
            units = units * 10 + static_cast<unsigned>(*p - '0');
        decimals = static_cast<int>(p - decimalStart);
    }
    // Past a significant integer digit every decimal is a digit; without one, 18 decimals hold fewer than 19 digits.
    if (p != end || (!integerPart && decimals == 0) || decimals > MaxDigits ||
        (digits > 0 && digits + decimals > MaxDigits))
        return std::nullopt;
    const auto value = static_cast<qint64>(units);
    return ShortDecimal{negative ? -value : value, decimals};
}

// A double through its 15 significant digits: the decimal of at most 15 digits whose nearest double it is.
// Such a decimal is the one "%.15g" writes (fifteen digits survive the trip to a double and back), and
// there is at most one; the search declines what needs more digits or decimals.
std::optional<ShortDecimal> ShortDecimal::FromDouble(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    if (d == 0)
        return ShortDecimal{};
    for (int k = 0; k <= DoubleDigits; ++k) {
        const double shifted = d * kDoublePowers[k];
        if (std::fabs(shifted) >= kDoublePowers[DoubleDigits])
            return std::nullopt;
        const qint64 units = std::llround(shifted);
        if (Magnitude(units) < kPowers[DoubleDigits] && static_cast<double>(units) / kDoublePowers[k] == d)
            return ShortDecimal{units, k}.Normalized();
    }
    return std::nullopt;
}

std::optional<ShortDecimal> ShortDecimal::FromDecimal(const Decimal &value)
{
    if (value.Scale() > MaxDigits)
        return std::nullopt;
    try {
        const qint64 units = value.Units();
        if (!InRange(units))
            return std::nullopt;
        return ShortDecimal{units, value.Scale()}.Normalized();
    } catch (const EBcdOverflowException &) { // past 64 bits: rare, and the general path's
        return std::nullopt;
    }
}

std::optional<ShortDecimal> ShortDecimal::Of(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(value);
        if (!InRange(i))
            return std::nullopt;
        return ShortDecimal{i, 0};
    }
    case SQLITE_FLOAT:
        return FromDouble(sqlite3_value_double(value));
    case SQLITE_TEXT:
        if (auto d = Parse(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value)))
            return d->Normalized();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

ShortDecimal ShortDecimal::Normalized() const
{
    ShortDecimal r = *this;
    while (r.scale > 0 && r.units % 10 == 0) {
        r.units /= 10;
        --r.scale;
    }
    return r;
}

ShortDecimal ShortDecimal::Rounded(int decimals, bool truncate) const
{
    if (decimals >= scale || decimals < 0)
        return *this;
    const qint64 divisor = kPowers[scale - decimals];
    qint64 q = units / divisor;
    const qint64 rest = Magnitude(units % divisor);
    if (!truncate && rest * 2 >= divisor)
        q += units < 0 ? -1 : 1;
    return ShortDecimal{q, decimals};
}

int ShortDecimal::Digits() const
{
    return DigitsOf(Magnitude(units));
}

std::optional<ShortDecimal> ShortDecimal::Plus(ShortDecimal other) const
{
    const int s = std::max(scale, other.scale);
    const auto a = Scaled(units, s - scale), b = Scaled(other.units, s - other.scale);
    qint64 sum;
    if (!a || !b || __builtin_add_overflow(*a, *b, &sum) || !InRange(sum))
        return std::nullopt;
    return ShortDecimal{sum, s};
}

std::optional<ShortDecimal> ShortDecimal::Times(ShortDecimal other) const
{
    qint64 product;
    if (scale + other.scale > MaxDigits || __builtin_mul_overflow(units, other.units, &product) || !InRange(product))
        return std::nullopt;
    return ShortDecimal{product, scale + other.scale};
}

std::optional<ShortDecimal> ShortDecimal::Divided(ShortDecimal other, int decimals) const
{
    // units / other.units * 10^(decimals + other.scale - scale), truncated
    const int exponent = decimals + other.scale - scale;
    if (other.units == 0 || decimals < 0 || decimals > MaxDigits || exponent > MaxDigits || exponent < -MaxDigits)
        return std::nullopt;
    __int128 numerator = units, denominator = other.units;
    if (exponent >= 0)
        numerator *= kPowers[exponent];
    else
        denominator *= kPowers[-exponent];
    const __int128 quotient = numerator / denominator;
    if (quotient >= kLimit || quotient <= -kLimit)
        return std::nullopt;
    return ShortDecimal{static_cast<qint64>(quotient), decimals};
}

int ShortDecimal::Compare(ShortDecimal other) const
{
    const int s = std::max(scale, other.scale);
    const __int128 a = static_cast<__int128>(units) * kPowers[s - scale];
    const __int128 b = static_cast<__int128>(other.units) * kPowers[s - other.scale];
    return a < b ? -1 : a > b ? 1 : 0;
}

int ShortDecimal::Write(char (&text)[TextSize]) const
{
    // Backwards from the last digit: the scale's decimals, the point, the integer part (at least "0"), the sign.
    quint64 magnitude = static_cast<quint64>(Magnitude(units));
    const int integerDigits = std::max(DigitsOf(magnitude) - scale, 1);
    const int length = (units < 0) + integerDigits + (scale > 0 ? 1 + scale : 0);
    char *at = text + length;
    for (int i = 0; i < scale; ++i, magnitude /= 10)
        *--at = static_cast<char>('0' + magnitude % 10);
    if (scale > 0)
        *--at = '.';
    for (int i = 0; i < integerDigits; ++i, magnitude /= 10)
        *--at = static_cast<char>('0' + magnitude % 10);
    if (units < 0)
        *--at = '-';
    return length;
}

double ShortDecimal::ToDouble() const
{
    // both exact below 2^53 and 10^22: the one rounding of the quotient is the nearest double
    return static_cast<double>(units) / kDoublePowers[scale];
}

std::optional<ShortDecimal> ShapedForColumn(ShortDecimal value, int precision, int scale)
{
    // Widening to more decimals than 38 digits hold fails in the general path: it words that (18 digits
    // widen by 20 decimals at least before they do).
    const int widening = scale - value.scale;
    if (scale < 0 || scale > Decimal::MaxDigits || precision < scale ||
        (widening > Decimal::MaxDigits - ShortDecimal::MaxDigits && value.Digits() + widening > Decimal::MaxDigits))
        return std::nullopt;
    const ShortDecimal rounded = value.Rounded(scale);
    // more than precision - scale integer digits: units of at least 10^(precision - scale + its scale)
    const int held = precision - scale + rounded.scale;
    if (held <= ShortDecimal::MaxDigits && Magnitude(rounded.units) >= kPowers[held])
        return std::nullopt;
    return rounded.Normalized();
}

bool InColumnShape(const char *text, int length, int precision, int scale)
{
    if (scale < 0 || precision > Decimal::MaxDigits)
        return false;
    const char *p = text, *const end = text + length;
    const bool negative = p < end && *p == '-';
    p += negative;
    const char *const integerStart = p;
    while (p < end && IsDigit(*p))
        ++p;
    const auto integerDigits = static_cast<int>(p - integerStart);
    if (integerDigits == 0 || (integerDigits > 1 && *integerStart == '0'))
        return false; // no integer part, or leading zeros
    const bool zeroInteger = integerDigits == 1 && *integerStart == '0';
    const int significant = zeroInteger ? 0 : integerDigits;
    if (significant > precision - scale)
        return false;
    // "-0" is written "0"; the general path decides what passes 18 digits
    if (p == end)
        return !(zeroInteger && negative) && significant <= ShortDecimal::MaxDigits;
    if (*p++ != '.')
        return false;
    const char *const decimalStart = p;
    while (p < end && IsDigit(*p))
        ++p;
    const auto decimals = static_cast<int>(p - decimalStart);
    return p == end && decimals > 0 && decimals <= scale && p[-1] != '0' &&
           significant + decimals <= ShortDecimal::MaxDigits;
}

} // namespace qvn::sql
