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
#include <optional>

struct sqlite3_value;

namespace qvn::sql {

struct ShortDecimal
{
    static constexpr int MaxDigits = 18;
    static constexpr int TextSize = 24;     // "-0." and 18 digits, with room to spare
    static constexpr int DoubleDigits = 15; // significant digits every double holds exactly

    qint64 units = 0; // of 10^-scale, fewer than MaxDigits + 1 digits
    int scale = 0;    // 0..MaxDigits

    // "-12.50", "+7", ".5", "5.": sign, digits and a point; no blanks, no exponent.
    static std::optional<ShortDecimal> Parse(const char *text, int length);
    // The decimal of at most 15 significant digits a double stands for (what "%.15g" writes), normalized.
    static std::optional<ShortDecimal> FromDouble(double value);
    // A Decimal of at most 18 digits and 18 decimals, normalized.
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
};

// Whether a text is already what ShapedForColumn writes for it: the shaping trigger's test of a shaped row
// without reading the value.
bool InColumnShape(const char *text, int length, int precision, int scale);

// The value a DECIMAL(precision, scale) column keeps: rounded to scale decimals, trailing zeros dropped;
// std::nullopt when it has too many integer digits for the column (the general path words that).
std::optional<ShortDecimal> ShapedForColumn(ShortDecimal value, int precision, int scale);

} // namespace qvn::sql
