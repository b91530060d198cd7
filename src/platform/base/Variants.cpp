/*
 * Turns variants into integers, floating point numbers or booleans according to the type they
 * hold. Texts are trimmed and go through the platform's parsers; most other types use Qt's
 * conversion, whose failure flag becomes EConvertError. VarToBool hands numbers to VarToInt64, so
 * it shares its rounding and errors.
 */
#include "Variants.h"

#include <platform/rtl/Conversions.h>
#include <platform/rtl/Exceptions.h>

namespace qvn {

namespace {

// The program's decimal separator, or a point (values written by code).
double TextToFloat(const QString &text)
{
    double value = 0;
    if (TryStrToFloat(text, value))
        return value;
    // Changed in a copy, so the program's own separator stays as set.
    TFormatSettings point = FormatSettings();
    point.DecimalSeparator = QLatin1Char('.');
    if (TryStrToFloat(text, value, point))
        return value;
    return StrToFloat(text); // raises the platform's text
}

} // namespace

qint64 VarToInt64(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return StrToInt64(value.toString().trimmed());
    case QMetaType::Double:
    case QMetaType::Float:
        // Rounds to the nearest integer instead of cutting off: 2.5 gives 3.
        return qRound64(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        break;
    }
    bool ok = false;
    const qint64 result = value.toLongLong(&ok);
    // An invalid QVariant also ends here, not as 0.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    return result;
}

double VarToFloat(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return TextToFloat(value.toString().trimmed());
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
    return result;
}

bool VarToBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        // Other texts must be whole numbers: "2" is true, "0" false.
        return StrToInt64(text) != 0;
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Fractions are rounded first, so 0.4 is false and 0.5 true.
    return VarToInt64(value) != 0;
}

} // namespace qvn
