#include "Variants.h"

#include "Exception.h"

namespace qvn {

namespace {

// Text to number, raising "'x' is not a valid integer value" /
// "'x' is not a valid floating point value".
qint64 TextToInt64(const QString &text)
{
    bool ok = false;
    const qint64 result = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return result;
}

double TextToFloat(const QString &text)
{
    QString normal = text.trimmed();
    // A single comma is the decimal separator of the program's texts.
    if (normal.count(QLatin1Char(',')) == 1 && !normal.contains(QLatin1Char('.')))
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double result = normal.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return result;
}

} // namespace

qint64 VarToInt64(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return TextToInt64(value.toString());
    case QMetaType::Double:
    case QMetaType::Float:
        return qRound64(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        break;
    }
    bool ok = false;
    const qint64 result = value.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    return result;
}

double VarToFloat(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return TextToFloat(value.toString());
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
        return TextToInt64(text) != 0;
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return VarToInt64(value) != 0;
}

} // namespace qvn
