/*
 * Turns user text into integers, floats, Decimals and date-times. Each conversion rests on a bool
 * parser that writes its output only once the whole text has been accepted; the throwing and
 * default forms call that parser and decide what a refusal means. Floats and Decimals are scanned
 * against the user's separators, then handed on with "." as the point, to QString or
 * Decimal::Parse. Dates and times are split at their separators, read as plain digits and left to
 * TryEncodeDate and TryEncodeTime for the ranges. Nothing is kept between calls, but a date
 * without a full year depends on the clock.
 */
#include "Conversions.h"

#include "Decimal.h"
#include "Exceptions.h"
#include <platform/os/Clock.h>

#include <cmath>
#include <limits>

namespace qvn {

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Collects an unsigned magnitude and applies the sign at the end. min and max must each lie at
// least 15 away from zero on their own side, since limit - digit is unsigned and would wrap.
bool ParseInteger(const QString &text, qint64 min, qint64 max, qint64 &value)
{
    int i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0') && text[i + 1].toLower() == QLatin1Char('x')) {
        base = 16;
        i += 2;
    }
    // Catches empty text, a lone sign and a bare "$" or "0x".
    if (i >= text.size())
        return false;
    quint64 magnitude = 0;
    // The lowest value has no positive counterpart in its type, so 1 is added before negating and
    // given back as unsigned: -2147483648 gives 2147483648. Hexadecimal digits obey the same
    // limit, so "$FFFFFFFF" is refused for an int, not read as -1.
    const quint64 limit = negative ? static_cast<quint64>(-(min + 1)) + 1 : static_cast<quint64>(max);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].toLower().unicode();
        quint64 digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            return false;
        // Tested before multiplying, so magnitude cannot wrap. With the limit 2147483647 and
        // 214748364 read so far, a 7 passes (2147483640 / 10 = 214748364) and an 8 fails
        // (2147483639 / 10 = 214748363).
        if (magnitude > (limit - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    // Negated while unsigned, because 2^63 would not fit a qint64 before the sign is applied.
    value = negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
    return true;
}

} // namespace

bool TryStrToInt64(const QString &text, qint64 &value)
{
    return ParseInteger(text, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), value);
}

bool TryStrToInt(const QString &text, int &value)
{
    qint64 v = 0;
    // Parsed in 64 bits but against int's bounds, so the cast below loses nothing.
    if (!ParseInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
        return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const QString &text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

qint64 StrToInt64(const QString &text)
{
    qint64 value = 0;
    if (!TryStrToInt64(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// A number out of int's range gives the default too, not a clipped value.
int StrToIntDef(const QString &text, int defaultValue)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings)
{
    const QString t = text.trimmed();
    // Only the user's decimal separator counts as the point; the C conversion
    // below sees a '.', so a literal '.' in the text must not slip through.
    if (t.isEmpty() || (settings.DecimalSeparator != QLatin1Char('.') && t.contains(QLatin1Char('.'))))
        return false;
    QString c = t;
    // With a comma as separator "1,5" becomes "1.5", while "1,5,2" gets a second point, where the
    // scan stops short of the end and refuses.
    c.replace(settings.DecimalSeparator, QLatin1Char('.'));
    int i = 0;
    if (i < c.size() && (c[i] == QLatin1Char('-') || c[i] == QLatin1Char('+')))
        ++i;
    int digits = 0;
    while (i < c.size() && IsDigit(c[i])) {
        ++i;
        ++digits;
    }
    if (i < c.size() && c[i] == QLatin1Char('.')) {
        ++i;
        while (i < c.size() && IsDigit(c[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits on one side of the point are enough: "5," and ",5" pass, "," alone does not.
    if (digits == 0)
        return false;
    if (i < c.size() && c[i].toLower() == QLatin1Char('e')) {
        ++i;
        if (i < c.size() && (c[i] == QLatin1Char('-') || c[i] == QLatin1Char('+')))
            ++i;
        int exponentDigits = 0;
        while (i < c.size() && IsDigit(c[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    if (i != c.size())
        return false;
    bool ok = false;
    const double v = c.toDouble(&ok);
    // Well-formed text can still be too large for a double, as "1e999"; it is refused, not
    // returned as infinity.
    if (!ok || std::isinf(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString &text, const TFormatSettings &settings)
{
    double value = 0;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

double StrToFloatDef(const QString &text, double defaultValue, const TFormatSettings &settings)
{
    double value = 0;
    return TryStrToFloat(text, value, settings) ? value : defaultValue;
}

// The digits are copied as text and never pass through a double, so "0,1" stays exactly one tenth.
bool TryStrToDecimal(const QString &text, Decimal &value, const TFormatSettings &settings)
{
    const QString t = text.trimmed();
    // The number is rewritten in Decimal::Parse's syntax, "." for the decimals and no grouping.
    QString plain;
    plain.reserve(t.size());
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        plain += t[i++];
    int digits = 0, group = 0;
    bool grouped = false;
    // Integer part. With "." for thousands, "1.234,56" has group at 1 on reaching the point and at
    // 3 on reaching the comma, and plain ends as "1234.56". If both settings hold the same
    // character, it counts as the decimal separator.
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (IsDigit(c)) {
            plain += c;
            ++digits;
            ++group;
        } else if (c == settings.ThousandSeparator && c != settings.DecimalSeparator) {
            // "1.5" is not read as fifteen: a group after the first has three digits.
            if (group == 0 || group > 3 || (grouped && group != 3))
                return false;
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    // The last group has no separator after it to set off the test in the loop, so "1.23" and
    // "1.234.5" are refused here.
    if (grouped && group != 3)
        return false;
    if (i < t.size() && t[i] == settings.DecimalSeparator) {
        plain += QLatin1Char('.');
        for (++i; i < t.size() && IsDigit(t[i]); ++i) {
            plain += t[i];
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < t.size() && t[i].toLower() == QLatin1Char('e')) {
        plain += QLatin1Char('e');
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
            plain += t[i++];
        int exponentDigits = 0;
        for (; i < t.size() && IsDigit(t[i]); ++i, ++exponentDigits)
            plain += t[i];
        if (exponentDigits == 0)
            return false;
    }
    // Also refuses a thousands separator among the decimals, where the digit loop stops.
    if (i != t.size())
        return false;
    // Parse refuses more than 38 significant digits rather than rounding them away.
    const std::optional<Decimal> parsed = Decimal::Parse(plain);
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

Decimal StrToDecimal(const QString &text, const TFormatSettings &settings)
{
    Decimal value;
    if (!TryStrToDecimal(text, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text)); // as StrToFloat
    return value;
}

namespace {

// Reads up to three numbers separated by the date separator; the order comes
// from the first letters d, m, y of the short date format.
bool ParseDate(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    // Text without the separator gives a single part and is refused, which lets TryStrToDateTime
    // go on to try "10:30" as a time.
    const QStringList parts = text.trimmed().split(settings.DateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    QString order;
    for (QChar c : settings.ShortDateFormat.toLower())
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    // A format lacking one of the letters falls back to day, month, year, so order[i] below exists
    // for each part.
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    // Day and month keep their relative order: "ymd" becomes "md".
    if (parts.size() == 2)
        order.remove(QLatin1Char('y'));
    int day = 0, month = 0, year = Clock::Today().year();
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        bool ok = !part.isEmpty();
        for (QChar c : part)
            ok = ok && IsDigit(c);
        const int n = part.toInt();
        // The cap of four digits also keeps toInt from overflowing.
        if (!ok || part.size() > 4)
            return false;
        if (order[i] == QLatin1Char('d'))
            day = n;
        else if (order[i] == QLatin1Char('m'))
            month = n;
        else {
            year = n;
            if (part.size() <= 2) {
                const int current = Clock::Today().year();
                // Example: in 2024 with a window of 50 the pivot is 1974, so "30" starts as 1930,
                // lies before the pivot and becomes 2030, while "80" stays 1980. A window of 0
                // keeps the current century. Three or four digits are taken as written.
                const int pivot = current - settings.TwoDigitYearCenturyWindow;
                year += pivot / 100 * 100;
                if (settings.TwoDigitYearCenturyWindow > 0 && year < pivot)
                    year += 100;
            }
        }
    }
    return TryEncodeDate(year, month, day, value);
}

bool ParseTime(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    QString t = text.trimmed();
    int pmShift = -1; // -1: 24-hour clock
    const QString upper = t.toUpper();
    for (const QString &marker : {settings.TimeAMString.toUpper(), settings.TimePMString.toUpper()}) {
        // An empty marker must be skipped: every text ends with it, so every time would count as
        // having one.
        if (!marker.isEmpty() && upper.endsWith(marker)) {
            pmShift = marker == settings.TimePMString.toUpper() ? 12 : 0;
            t = t.left(t.size() - marker.size()).trimmed();
            break;
        }
    }
    QStringList parts = t.split(settings.TimeSeparator);
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    int msec = 0;
    const int dot = parts.last().indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // What follows the point is a number of milliseconds, not a decimal fraction: "10:20:30.5"
        // is 5 ms. It is accepted only after seconds.
        if (parts.size() != 3 || !TryStrToInt(parts.last().mid(dot + 1), msec))
            return false;
        parts.last() = parts.last().left(dot);
    }
    int hms[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (part.isEmpty() || part.size() > 2)
            return false;
        for (QChar c : part)
            if (!IsDigit(c))
                return false;
        hms[i] = part.toInt();
    }
    // A lone number is a time only with a marker: "8 PM" is 20:00, "8" is refused.
    if (parts.size() == 1 && pmShift < 0)
        return false;
    if (pmShift >= 0) {
        if (hms[0] < 1 || hms[0] > 12)
            return false;
        // The remainder turns 12 into 0 before the shift: 12 AM is 0, 12 PM is 12, 3 PM is 15.
        hms[0] = hms[0] % 12 + pmShift;
    }
    return TryEncodeTime(hms[0], hms[1], hms[2], msec, value);
}

} // namespace

bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    return ParseDate(text, value, settings);
}

bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    return ParseTime(text, value, settings);
}

bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    const QString t = text.trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    TDateTime date, time;
    if (blank < 0 && ParseDate(t, date, settings)) {
        value = date;
        return true;
    }
    // If what precedes the blank is no date, the whole text is tried as a time, which lets "10:30
    // PM" through.
    if (blank < 0 || !ParseDate(t.left(blank), date, settings)) {
        if (!ParseTime(t, time, settings))
            return false;
        value = time;
        return true;
    }
    if (!ParseTime(t.mid(blank + 1), time, settings))
        return false;
    // Before the base date the time is subtracted, as Split expects: day -1 at 06:00 is -1.25, not
    // -0.75.
    value = date < 0 ? date.Value() - time.Value() : date.Value() + time.Value();
    return true;
}

TDateTime StrToDate(const QString &text, const TFormatSettings &settings)
{
    TDateTime value;
    if (!TryStrToDate(text, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return value;
}

TDateTime StrToTime(const QString &text, const TFormatSettings &settings)
{
    TDateTime value;
    if (!TryStrToTime(text, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return value;
}

// A date alone gives its midnight, and a time alone gives a fraction on day 0.
TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings)
{
    TDateTime value;
    if (!TryStrToDateTime(text, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return value;
}

} // namespace qvn
