// Exact decimal numbers for amounts, prices, quantities and rates: DECIMAL
// and money values from the engine to the fields and the data modules. A
// value is an integer count of units of 10^-Scale (Scale 0..38, at most 38
// digits, as the server's DECIMAL(38, s)). Addition, subtraction and
// multiplication are exact (the result's scale is the larger scale, or the sum
// of the scales for a product); division and every change to fewer decimals
// name their scale and rounding method. Doubles are met only at the edges
// (FromDouble, ToDouble), read through their 15 significant digits. Results
// past 38 digits raise EBcdOverflowException. In a QVariant it converts to
// double, text and integers, and compares with other numbers.
#pragma once

#include <platform/rtl/Exceptions.h>

#include <QMetaType>
#include <QString>
#include <compare>
#include <optional>

namespace qvn {

class EBcdOverflowException : public Exception
{
public:
    using Exception::Exception;
};

enum class Rounding
{
    HalfAwayFromZero, // 2.5 -> 3, -2.5 -> -3: the system's rounding of amounts
    HalfEven,         // 2.5 -> 2, 3.5 -> 4
    TowardZero,       // truncation
    AwayFromZero,
    Floor,
    Ceiling
};

class Decimal
{
public:
    static constexpr int MaxScale = 38;
    static constexpr int MaxDigits = 38;

    constexpr Decimal() = default;
    // Integers are exact; a double must go through FromDouble with its scale.
    Decimal(int value) : Decimal(Int(value), 0) {}
    Decimal(qint64 value) : Decimal(Int(value), 0) {}
    Decimal(double) = delete;

    // Units of 10^-scale; raises when scale is outside 0..38 or the value has more than 38 digits.
    static Decimal FromUnits(qint64 units, int scale);
    // "-1234.5600", "+7", ".5", "1e-3"; the decimal separator is "."; std::nullopt for anything else
    // or for more than 38 digits. The scale is the count of decimals written (after the exponent).
    static std::optional<Decimal> Parse(QStringView text);
    // Raises EConvertError with the platform's text when Parse fails.
    static Decimal FromString(QStringView text);
    // The double's decimal value at 15 significant digits, rounded to scale decimals.
    static Decimal FromDouble(double value, int scale, Rounding rounding = Rounding::HalfAwayFromZero);
    // A number held by a variant: a Decimal, an integer, a double (at 15 significant digits, trailing
    // zeros dropped) or a text Parse reads; std::nullopt for Null and anything else.
    static std::optional<Decimal> FromVariant(const QVariant &value);

    int Scale() const { return scale_; }
    // The digits as an integer of 10^-Scale; raises when they do not fit 64 bits.
    qint64 Units() const;
    int Sign() const { return high_ < 0 ? -1 : IsZero() ? 0 : 1; }
    bool IsZero() const { return (low_ | quint64(high_)) == 0; }

    // The value at exactly decimals decimals: rounded when fewer, padded with zeros when more.
    Decimal Rescaled(int decimals, Rounding rounding = Rounding::HalfAwayFromZero) const;
    // The same value with trailing decimal zeros dropped.
    Decimal Normalized() const;
    Decimal Abs() const;
    Decimal Divided(const Decimal &divisor, int scale, Rounding rounding = Rounding::HalfAwayFromZero) const;

    Decimal operator-() const;
    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal operator*(const Decimal &other) const;
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
    Decimal &operator-=(const Decimal &other) { return *this = *this - other; }
    Decimal &operator*=(const Decimal &other) { return *this = *this * other; }
    // Equal values compare equal whatever their scales (1.50 == 1.5).
    bool operator==(const Decimal &other) const { return Compare(other) == 0; }
    std::strong_ordering operator<=>(const Decimal &other) const { return Compare(other) <=> 0; }

    // Edges only: the nearest double, and the integer part (truncated).
    double ToDouble() const;
    qint64 ToInt64() const;
    // Every decimal of the scale, "." as separator, "-" for negatives: "-1234.50", "0.00".
    QString ToString() const;
    QVariant ToVariant() const;

private:
    using Int = __int128;
    Decimal(Int units, int scale) : low_(quint64(units)), high_(qint64(units >> 64)), scale_(scale) {}
    static Decimal Checked(Int units, int scale);
    int Compare(const Decimal &other) const;
    Int Units128() const { return Int(high_) << 64 | low_; }

    // The units in two halves aligned as a double: a QVariant then holds a Decimal in place, without
    // allocating (every DECIMAL value read is one).
    quint64 low_ = 0;
    qint64 high_ = 0;
    int scale_ = 0;
    // Fills what would be padding, kept zero: equal values are then equal byte for byte, which lets a row's
    // update pass over an unchanged amount without comparing it.
    int zero_ = 0;
};

// Registers the variant conversions; done once by every unit that includes this header.
int RegisterDecimalMetaType();
inline const int DecimalMetaTypeId = RegisterDecimalMetaType();

// One hundred: the base of every percentage.
inline const Decimal Cien(100);

} // namespace qvn

Q_DECLARE_METATYPE(qvn::Decimal)
