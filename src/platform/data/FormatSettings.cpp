/*
 * Converts numbers, dates and times to display text and reads dates back from text. The formatting
 * functions take their separators and patterns from one shared settings object, while parsing
 * accepts fixed layouts regardless of it. FormatFloat picks a section of the format by the value's
 * sign and passes on a non-negative value, so the sign is handled there and not in the section
 * code.
 */
#include "FormatSettings.h"

#include <QRegularExpression>
#include <cmath>

namespace qvn {

// Built on the first call and shared from then on; callers get a read-only reference that stays
// valid.
const TFormatSettings &FormatSettings()
{
    static const TFormatSettings settings;
    return settings;
}

namespace {

// Expects bare digits without sign or fraction. A separator goes in where the count of remaining
// digits is a multiple of three: 1234567 breaks before 2 and before 5.
QString GroupThousands(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += FormatSettings().ThousandSeparator;
        out += digits[i];
    }
    return out;
}

// One section, for a non-negative value.
QString FormatSection(const QString &section, double value)
{
    // Literal text before the first placeholder becomes the prefix, text after it the suffix.
    // Quotes are dropped, and only the same kind of quote closes a quoted run.
    QString prefix, suffix, pattern;
    bool inQuote = false;
    bool seenPlace = false;
    QChar quote;
    for (QChar c : section) {
        if (inQuote) {
            if (c == quote)
                inQuote = false;
            else
                (seenPlace ? suffix : prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            inQuote = true;
            quote = c;
        } else if (c == u'0' || c == u'#' || c == u',' || c == u'.') {
            if (!suffix.isEmpty()) // placeholders after a suffix text join the suffix
                suffix += c;
            else {
                pattern += c;
                seenPlace = true;
            }
        } else {
            (seenPlace ? suffix : prefix) += c;
        }
    }
    const int point = int(pattern.indexOf(u'.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = intPart.contains(u',');
    // Zeros set the least number of digits, and # in the fraction adds optional ones: "0.0#" turns
    // 2.5 into "2.50", then trims it to "2.5".
    const int minInt = int(intPart.count(u'0'));
    const int minFrac = int(fracPart.count(u'0'));
    const int maxFrac = int(fracPart.count(u'0') + fracPart.count(u'#'));

    QString fixed = QString::number(value, 'f', maxFrac);
    QString whole = fixed.section(u'.', 0, 0);
    QString frac = fixed.section(u'.', 1, 1);
    while (frac.size() > minFrac && frac.endsWith(u'0'))
        frac.chop(1);
    // Without a 0 before the point a lone zero is dropped, so "#.##" shows 0.5 with no leading
    // digit. It also lets a section of pure text show a zero value as that text alone.
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(u'0');
    // Grouping follows the padding, so "0,000" turns 7 into 0007 and then groups it.
    QString text = grouping ? GroupThousands(whole) : whole;
    if (!frac.isEmpty())
        text += FormatSettings().DecimalSeparator + frac;
    return prefix + text + suffix;
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    if (format.isEmpty())
        return FloatToStr(value);
    const QStringList sections = format.split(u';');
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return FormatSection(sections[2], 0);
    // The negative section gets the absolute value and must supply its own sign: "0.00;(0.00)"
    // shows -5 as 5.00 in parentheses. An empty section falls back to the first.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return FormatSection(sections[1], -value);
    const QString text = FormatSection(sections[0], std::fabs(value));
    // A negative value that rounds to zero shows no sign.
    const bool allZero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return value < 0 && !allZero ? u'-' + text : text;
}

QString FloatToStr(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e')) {
        // Fourteen decimals plus the leading digit keep the same 15 significant digits. 1e20
        // passes through 1.00000000000000E+20 and ends as 1E20, as toInt drops the plus sign and
        // leading zeros of the exponent.
        text = QString::number(value, 'E', 14);
        // mantissa without trailing zeros, as the platform writes it
        QString mantissa = text.section(u'E', 0, 0);
        if (mantissa.contains(u'.'))
            while (mantissa.endsWith(u'0'))
                mantissa.chop(1);
        if (mantissa.endsWith(u'.'))
            mantissa.chop(1);
        text = mantissa + u'E' + QString::number(text.section(u'E', 1).toInt());
    }
    // Comes last because the mantissa steps above look for a point.
    text.replace(u'.', FormatSettings().DecimalSeparator);
    return text;
}

QString DateToStr(const QDate &date)
{
    return date.toString(FormatSettings().ShortDateFormat);
}

QString TimeToStr(const QTime &time)
{
    return time.toString(FormatSettings().LongTimeFormat);
}

QString DateTimeToStr(const QDateTime &value)
{
    // Midnight counts as a date without a time, so it is left out.
    if (value.time() == QTime(0, 0))
        return DateToStr(value.date());
    return DateToStr(value.date()) + u' ' + TimeToStr(value.time());
}

// Reads day, month, year with an optional time, then tries ISO. Text that fits neither gives an
// invalid QDateTime.
QDateTime StrToDateTimeDef(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,2})[/\-.](\d{1,2})[/\-.](\d{2,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (m.hasMatch()) {
        int year = m.captured(3).toInt();
        // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
        if (m.captured(3).size() <= 2)
            year += year < 50 ? 2000 : 1900;
        const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
        // Groups that did not take part capture empty text, which toInt reads as 0, so a date
        // alone means midnight.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
        // Text in the right layout with impossible values, such as 31.02.2024, ends here and is
        // not tried as ISO.
        return {};
    }
    const QDateTime iso = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return iso;
}

} // namespace qvn
