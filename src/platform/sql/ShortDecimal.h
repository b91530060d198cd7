// The per-row path of exact decimals: values of at most 18 digits held in a
// 64-bit integer, read straight from SQLite's bytes, compared, shaped, added,
// subtracted, multiplied and divided, and written into a buffer on the stack, with no
// 128-bit Decimal and no allocation. Each operation either gives exactly what
// the general path (qvn::Decimal) gives or declines with std::nullopt — on
// anything longer, any written form but the plain one, and any failure — and
// the caller then takes the general path, which also words the errors.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QtGlobal>
#include <algorithm>
#include <optional>

struct sqlite3_value;

namespace qvn::sql {

struct ShortDecimal
{
    static constexpr int MaxDigits = 18;
    static constexpr int TextSize = 24;     // "-0." and 18 digits, with room to spare
    static constexpr int DoubleDigits = 15; // significant digits every double holds exactly

    static constexpr qint64 Powers[MaxDigits + 1] = {1,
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
    static constexpr qint64 Limit = Powers[MaxDigits]; // one past the largest magnitude

    qint64 units = 0; // of 10^-scale, fewer than MaxDigits + 1 digits
    int scale = 0;    // 0..MaxDigits

    // "-12.50", "+7", ".5", "5.": sign, digits and a point; no blanks, no exponent.
    static std::optional<ShortDecimal> Parse(const char *text, int length);
    // The decimal of at most 15 significant digits a double stands for (what "%.15g" writes), normalized.
    static std::optional<ShortDecimal> FromDouble(double value);
    // A Decimal of at most 18 digits and 18 decimals (a long scale's trailing zeros not counted), normalized.
    static std::optional<ShortDecimal> FromDecimal(const Decimal &value);
    // An INTEGER, a plain TEXT (normalized), or a REAL through FromDouble; std::nullopt for NULL and the rest.
    static std::optional<ShortDecimal> Of(sqlite3_value *value);

    // Trailing decimal zeros dropped.
    ShortDecimal Normalized() const;
    // Fewer decimals, rounded half away from zero (the column's rounding) or toward zero.
    ShortDecimal Rounded(int decimals, bool truncate = false) const;
    // Digits of units, leading zeros left out (0 for zero).
    int Digits() const;

    std::optional<ShortDecimal> Plus(ShortDecimal other) const;
    std::optional<ShortDecimal> Times(ShortDecimal other) const;
    // Quotient at scale decimals, truncated; std::nullopt for a zero divisor too.
    std::optional<ShortDecimal> Divided(ShortDecimal other, int scale) const;

    // -1, 0 or 1 as the values compare, whatever their scales.
    int Compare(ShortDecimal other) const;

    // The value as the stored form writes it (every decimal of the scale); returns its length.
    int Write(char (&text)[TextSize]) const;
    // The nearest double (exact through 15 significant digits).
    double ToDouble() const;

    static qint64 Magnitude(qint64 units) { return units < 0 ? -units : units; }
    static bool InRange(qint64 units) { return units < Limit && units > -Limit; }
    // Digits of a magnitude, leading zeros left out (0 for zero).
    static int DigitsOf(quint64 magnitude);
    // units * 10^n, std::nullopt past 18 digits.
    static std::optional<qint64> Scaled(qint64 units, int n);
};

// Whether a text is already what ShapedForColumn writes for it, told without reading the value: the first
// test of qvn_decimal, of a DECIMAL column's check (its shape collation) and of the binder.
bool InColumnShape(const char *text, int length, int precision, int scale);

// The value a DECIMAL(precision, scale) column keeps: rounded to scale decimals, trailing zeros dropped;
// std::nullopt when it has too many integer digits for the column (the general path words that).
std::optional<ShortDecimal> ShapedForColumn(ShortDecimal value, int precision, int scale);

// The per-row operations, inline so that a row's whole operation compiles into its caller.

inline int ShortDecimal::DigitsOf(quint64 magnitude)
{
    if (magnitude == 0)
        return 0;
    // 1233 / 4096 is just above log10(2): the digits of a magnitude of these bits, or one fewer
    const int fewer = std::min((64 - __builtin_clzll(magnitude)) * 1233 >> 12, MaxDigits);
    return fewer + (magnitude >= static_cast<quint64>(Powers[fewer]));
}

inline std::optional<qint64> ShortDecimal::Scaled(qint64 units, int n)
{
    if (n < 0 || n > MaxDigits)
        return std::nullopt;
    qint64 r;
    if (__builtin_mul_overflow(units, Powers[n], &r) || !InRange(r))
        return std::nullopt;
    return r;
}

inline ShortDecimal ShortDecimal::Normalized() const
{
    ShortDecimal r = *this;
    while (r.scale > 0 && r.units % 10 == 0) {
        r.units /= 10;
        --r.scale;
    }
    return r;
}

inline ShortDecimal ShortDecimal::Rounded(int decimals, bool truncate) const
{
    if (decimals >= scale || decimals < 0)
        return *this;
    const qint64 divisor = Powers[scale - decimals];
    qint64 q = units / divisor;
    const qint64 rest = Magnitude(units % divisor);
    if (!truncate && rest * 2 >= divisor)
        q += units < 0 ? -1 : 1;
    return ShortDecimal{q, decimals};
}

inline int ShortDecimal::Digits() const
{
    return DigitsOf(static_cast<quint64>(Magnitude(units)));
}

inline std::optional<ShortDecimal> ShortDecimal::Plus(ShortDecimal other) const
{
    const int s = std::max(scale, other.scale);
    const auto a = Scaled(units, s - scale), b = Scaled(other.units, s - other.scale);
    qint64 sum;
    if (!a || !b || __builtin_add_overflow(*a, *b, &sum) || !InRange(sum))
        return std::nullopt;
    return ShortDecimal{sum, s};
}

inline std::optional<ShortDecimal> ShapedForColumn(ShortDecimal value, int precision, int scale)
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
    if (held <= ShortDecimal::MaxDigits && ShortDecimal::Magnitude(rounded.units) >= ShortDecimal::Powers[held])
        return std::nullopt;
    return rounded.Normalized();
}

} // namespace qvn::sql
