#include "Decimal.h"

#include <QVariant>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

namespace qvn {

namespace {

using Int = __int128;

// 10^0 .. 10^38, built by the compiler: a table filled at run time costs a guard at every look-up.
constexpr std::array<Int, Decimal::MaxDigits + 1> Powers = [] {
    std::array<Int, Decimal::MaxDigits + 1> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

Int Pow10(int n)
{
    return Powers[size_t(n)];
}

// 10^38: one past the largest magnitude.
Int Limit()
{
    return Pow10(Decimal::MaxDigits);
}

[[noreturn]] void Overflow()
{
    throw EBcdOverflowException(QStringLiteral("BCD overflow"));
}

Int Multiply(Int a, Int b)
{
    Int r;
    if (__builtin_mul_overflow(a, b, &r) || r >= Limit() || r <= -Limit())
        Overflow();
    return r;
}

// quotient of n / d (d > 0) rounded as asked.
Int DivideRounded(Int n, Int d, Rounding rounding)
{
    Int q = n / d;
    const Int r = n % d; // same sign as n
    if (r == 0)
        return q;
    const int sign = n < 0 ? -1 : 1;
    // 2|r| against d, told as |r| against d - |r|: twice a remainder of up to 10^38 passes 2^127
    const Int remainder = r < 0 ? -r : r;
    const Int rest = d - remainder;
    bool away = false;
    switch (rounding) {
    case Rounding::HalfAwayFromZero:
        away = remainder >= rest;
        break;
    case Rounding::HalfEven:
        away = remainder > rest || (remainder == rest && q % 2 != 0);
        break;
    case Rounding::TowardZero:
        break;
    case Rounding::AwayFromZero:
        away = true;
        break;
    case Rounding::Floor:
        away = sign < 0;
        break;
    case Rounding::Ceiling:
        away = sign > 0;
        break;
    }
    return away ? q + sign : q;
}

} // namespace

Decimal Decimal::Checked(Int units, int scale)
{
    if (scale < 0 || scale > MaxScale)
        Overflow();
    if (units >= Limit() || units <= -Limit())
        Overflow();
    return Decimal(units, scale);
}

Decimal Decimal::FromUnits(qint64 units, int scale)
{
    return Checked(units, scale);
}

std::optional<Decimal> Decimal::Parse(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    Int units = 0;
    int digits = 0, decimals = 0;
    bool seenPoint = false, any = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > 127)
            break;
        any = true;
        if (units != 0 || c != u'0')
            ++digits;
        if (digits > MaxDigits)
            return std::nullopt;
        units = units * 10 + (c.unicode() - '0');
        if (seenPoint)
            ++decimals;
    }
    if (!any)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        bool ok = false;
        const int exponent = text.mid(i + 1).toInt(&ok);
        if (!ok || exponent < -2 * MaxDigits || exponent > 2 * MaxDigits)
            return std::nullopt;
        decimals -= exponent;
        while (decimals < 0) {
            if (units != 0 && ++digits > MaxDigits)
                return std::nullopt;
            units *= 10;
            ++decimals;
        }
    }
    // More decimals than the scale can hold: only trailing zeros may go.
    while (decimals > MaxScale) {
        if (units % 10 != 0)
            return std::nullopt;
        units /= 10;
        --decimals;
    }
    return Decimal(negative ? -units : units, decimals);
}

Decimal Decimal::FromString(QStringView text)
{
    if (std::optional<Decimal> value = Parse(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid BCD value").arg(text));
}

namespace {

// A double's decimal at 15 significant digits, trailing zeros dropped. Most
// amounts are a decimal of at most 15 digits whose nearest double the value
// is; that decimal is found by scaling by powers of ten (a decimal of at most
// 15 digits is the only one of them its double stands for, so it is what
// printing 15 digits gives), and only other values are printed and read.
std::optional<Decimal> ShortestOf(double value)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    for (int scale = 0; scale < 16; ++scale) {
        const double scaled = value * powers[scale];
        if (!(std::fabs(scaled) < 1e15))
            break;
        const double units = std::nearbyint(scaled);
        if (units / powers[scale] == value)
            return Decimal::FromUnits(static_cast<qint64>(units), scale);
    }
    if (!std::isfinite(value))
        return std::nullopt;
    if (std::optional<Decimal> printed = Decimal::Parse(QString::number(value, 'g', 15)))
        return printed->Normalized();
    return std::nullopt;
}

} // namespace

Decimal Decimal::FromDouble(double value, int scale, Rounding rounding)
{
    std::optional<Decimal> exact = ShortestOf(value);
    if (!exact)
        Overflow();
    return exact->Rescaled(scale, rounding);
}

std::optional<Decimal> Decimal::FromVariant(const QVariant &value)
{
    // Most are a Decimal read from a DECIMAL column: taken in place, its Null flag read there.
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        if (value.data_ptr().is_null)
            return std::nullopt;
        return *static_cast<const Decimal *>(value.constData());
    }
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Bool:
        return Decimal(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return Parse(QString::number(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(value.toDouble()))
            return std::nullopt;
        return ShortestOf(value.toDouble()).value_or(Decimal());
    case QMetaType::QString:
        return Parse(value.toString());
    default:
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return value.value<Decimal>();
        return std::nullopt;
    }
}

qint64 Decimal::Units() const
{
    const Int units = Units128();
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        Overflow();
    return qint64(units);
}

Decimal Decimal::Rescaled(int decimals, Rounding rounding) const
{
    if (decimals < 0 || decimals > MaxScale)
        Overflow();
    if (decimals >= scale_)
        return Checked(Multiply(Units128(), Pow10(decimals - scale_)), decimals);
    return Decimal(DivideRounded(Units128(), Pow10(scale_ - decimals), rounding), decimals);
}

Decimal Decimal::Normalized() const
{
    Int units = Units128();
    int scale = scale_;
    // Most amounts fit 64 bits, where a division by ten is a multiplication rather than a call.
    if (units >= std::numeric_limits<qint64>::min() && units <= std::numeric_limits<qint64>::max()) {
        qint64 narrow = qint64(units);
        while (scale > 0 && narrow % 10 == 0) {
            narrow /= 10;
            --scale;
        }
        return Decimal(Int(narrow), scale);
    }
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return Decimal(units, scale);
}

Decimal Decimal::Abs() const
{
    return Sign() < 0 ? -*this : *this;
}

Decimal Decimal::Divided(const Decimal &divisor, int scale, Rounding rounding) const
{
    if (divisor.IsZero())
        throw EBcdOverflowException(QStringLiteral("Division by zero"));
    if (scale < 0 || scale > MaxScale)
        Overflow();
    // this / divisor * 10^scale = units * 10^(scale + divisor.scale - scale_) / divisor.units
    const int exponent = scale + divisor.scale_ - scale_;
    Int numerator = Units128(), denominator = divisor.Units128();
    if (exponent > MaxDigits)
        Overflow();
    if (exponent >= 0)
        numerator = Multiply(numerator, Pow10(exponent));
    else
        denominator = Multiply(denominator, Pow10(-exponent));
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return Checked(DivideRounded(numerator, denominator, rounding), scale);
}

Decimal Decimal::operator-() const
{
    return Decimal(-Units128(), scale_);
}

Decimal Decimal::operator+(const Decimal &other) const
{
    // Amounts summed mostly share a scale: only the narrower one of two is widened.
    const int scale = std::max(scale_, other.scale_);
    const Int a = scale_ == scale ? Units128() : Rescaled(scale).Units128();
    const Int b = other.scale_ == scale ? other.Units128() : other.Rescaled(scale).Units128();
    Int sum;
    if (__builtin_add_overflow(a, b, &sum))
        Overflow();
    return Checked(sum, scale);
}

Decimal Decimal::operator-(const Decimal &other) const
{
    return *this + -other;
}

Decimal Decimal::operator*(const Decimal &other) const
{
    const Int units = Multiply(Units128(), other.Units128());
    const int scale = scale_ + other.scale_;
    if (scale <= MaxScale)
        return Decimal(units, scale);
    return Decimal(DivideRounded(units, Pow10(scale - MaxScale), Rounding::HalfAwayFromZero), MaxScale);
}

int Decimal::Compare(const Decimal &other) const
{
    const auto order = [](Int x, Int y) { return x < y ? -1 : x > y ? 1 : 0; };
    const Int units = Units128(), otherUnits = other.Units128();
    // Values of one scale, or whose narrower one stays within 38 digits at the wider scale (the amounts a row
    // holds against those computed for it), compare by their units without dividing.
    if (scale_ == other.scale_)
        return order(units, otherUnits);
    const int shift = std::abs(scale_ - other.scale_);
    const Int &narrow = scale_ < other.scale_ ? units : otherUnits;
    if (const Int fits = Pow10(MaxDigits - shift); narrow < fits && narrow > -fits)
        return scale_ < other.scale_ ? order(units * Pow10(shift), otherUnits)
                                     : order(units, otherUnits * Pow10(shift));
    if (Sign() != other.Sign())
        return Sign() < other.Sign() ? -1 : 1;
    // Aligning scales would pass 38 digits: compare integer parts first, then the decimals.
    const Int a = units / Pow10(scale_), b = otherUnits / Pow10(other.scale_);
    if (a != b)
        return a < b ? -1 : 1;
    const int scale = std::max(scale_, other.scale_);
    const Int fa = (units % Pow10(scale_)) * Pow10(scale - scale_);
    const Int fb = (otherUnits % Pow10(other.scale_)) * Pow10(scale - other.scale_);
    return order(fa, fb);
}

double Decimal::ToDouble() const
{
    // Units and power both exact in a double: one correctly rounded division
    // gives the nearest double, as reading the text does, without the text.
    static constexpr double kPotencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr Int kExacto = Int(1) << 53;
    // A product carries the decimals of both factors (12.1 as 12.100000000000000000): its trailing zeros
    // hold no digit, and without them most such values are exact in a double too.
    Int units = Units128();
    int scale = scale_;
    while (scale > 0 && (units <= -kExacto || units >= kExacto) && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    if (scale <= 22 && units > -kExacto && units < kExacto)
        return double(qint64(units)) / kPotencias[scale];
    return ToString().toDouble();
}

qint64 Decimal::ToInt64() const
{
    const Int integer = Units128() / Pow10(scale_);
    if (integer > std::numeric_limits<qint64>::max() || integer < std::numeric_limits<qint64>::min())
        Overflow();
    return qint64(integer);
}

QString Decimal::ToString() const
{
    const Int units = Units128();
    Int magnitude = units < 0 ? -units : units;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (digits.size() <= scale_)
        digits.prepend(QString(scale_ - digits.size() + 1, u'0'));
    if (scale_ > 0)
        digits.insert(digits.size() - scale_, u'.');
    return units < 0 ? u'-' + digits : digits;
}

// Every DECIMAL value read is put into a variant: it must fit there without an allocation of its own, and
// equal values must be equal byte for byte (no padding left unset).
static_assert(QVariant::Private::CanUseInternalSpace<Decimal>);
static_assert(std::has_unique_object_representations_v<Decimal>);

QVariant Decimal::ToVariant() const
{
    // A copy of one variant of the type, written in place: building one looks the type up every time. The
    // copy holds its Decimal in its own bytes (above), never shared with the one copied.
    static const QVariant modelo = QVariant::fromValue(Decimal());
    QVariant valor = modelo;
    *static_cast<Decimal *>(valor.data()) = *this;
    return valor;
}

int RegisterDecimalMetaType()
{
    static const int id = [] {
        QMetaType::registerConverter<Decimal, double>(&Decimal::ToDouble);
        QMetaType::registerConverter<Decimal, QString>(&Decimal::ToString);
        QMetaType::registerConverter<Decimal, qlonglong>(&Decimal::ToInt64);
        QMetaType::registerConverter<Decimal, int>([](const Decimal &d) { return int(d.ToInt64()); });
        return QMetaType::fromType<Decimal>().id();
    }();
    return id;
}

} // namespace qvn
