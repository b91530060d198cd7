#include "ShortDecimal.h"

#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace qvn::sql {

namespace {

constexpr double kDoublePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// The last count digits of magnitude written backwards before end, and taken off it; returns where they start.
char *WriteDigits(char *end, quint64 &magnitude, int count)
{
    for (; count > 0; --count, magnitude /= 10)
        *--end = static_cast<char>('0' + magnitude % 10);
    return end;
}

// Parse, inline in Of: the read of every stored decimal a row's operation takes.
inline std::optional<ShortDecimal> ReadPlain(const char *text, int length)
{
    constexpr int MaxDigits = ShortDecimal::MaxDigits;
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

} // namespace

std::optional<ShortDecimal> ShortDecimal::Parse(const char *text, int length)
{
    return ReadPlain(text, length);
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
        if (Magnitude(units) < Powers[DoubleDigits] && static_cast<double>(units) / kDoublePowers[k] == d)
            return ShortDecimal{units, k}.Normalized();
    }
    return std::nullopt;
}

std::optional<ShortDecimal> ShortDecimal::FromDecimal(const Decimal &value)
{
    // A product carries the decimals of both factors (12.1 as 12.100000000000000000): a long scale is
    // mostly trailing zeros, dropped before the digits are counted, so that no overflow is raised for them.
    const Decimal number = value.Scale() > MaxDigits / 2 ? value.Normalized() : value;
    if (number.Scale() > MaxDigits)
        return std::nullopt;
    try {
        const qint64 units = number.Units();
        if (!InRange(units))
            return std::nullopt;
        return ShortDecimal{units, number.Scale()}.Normalized();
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
        if (auto d = ReadPlain(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value)))
            return d->Normalized();
        return std::nullopt;
    default:
        return std::nullopt;
    }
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
        numerator *= Powers[exponent];
    else
        denominator *= Powers[-exponent];
    const __int128 quotient = numerator / denominator;
    if (quotient >= Limit || quotient <= -Limit)
        return std::nullopt;
    return ShortDecimal{static_cast<qint64>(quotient), decimals};
}

int ShortDecimal::Compare(ShortDecimal other) const
{
    const int s = std::max(scale, other.scale);
    const __int128 a = static_cast<__int128>(units) * Powers[s - scale];
    const __int128 b = static_cast<__int128>(other.units) * Powers[s - other.scale];
    return a < b ? -1 : a > b ? 1 : 0;
}

int ShortDecimal::Write(char (&text)[TextSize]) const
{
    // Backwards from the last digit: the scale's decimals, the point, the integer part (at least "0"), the sign.
    quint64 magnitude = static_cast<quint64>(Magnitude(units));
    const int integerDigits = std::max(DigitsOf(magnitude) - scale, 1);
    const int length = (units < 0) + integerDigits + (scale > 0 ? 1 + scale : 0);
    char *at = WriteDigits(text + length, magnitude, scale);
    if (scale > 0)
        *--at = '.';
    at = WriteDigits(at, magnitude, integerDigits);
    if (units < 0)
        *--at = '-';
    return length;
}

double ShortDecimal::ToDouble() const
{
    // both exact below 2^53 and 10^22: the one rounding of the quotient is the nearest double
    return static_cast<double>(units) / kDoublePowers[scale];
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
