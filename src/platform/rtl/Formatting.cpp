/*
 * Turns numbers, dates and single values into text by a format, with separators and names from the
 * settings passed in. A double or a Decimal first becomes a string of significant digits with a
 * decimal exponent, so rounding and mask filling share one form and work on decimal digits. The
 * mask's sections for positive, negative and zero are kept parsed per thread; one is chosen by
 * sign, the digits are rounded to its decimals, and its tokens are filled in order. Dates take
 * another path: one pass over the format, which calls itself for the formats held in the settings.
 */
#include "Formatting.h"

#include "Decimal.h"
#include "Exceptions.h"

#include <QHash>

#include <functional>

#include <cmath>

namespace qvn {

namespace {

// A non-negative number as significant decimal digits: 0.d1d2d3... x 10^exponent.
struct Digits
{
    // Neither leading nor trailing zeros: 1500 is "15" with exponent 4, and 0.05 is "5" with
    // exponent -1. The helpers below put the missing zeros back from the exponent.
    QString digits; // no trailing zeros; empty for zero
    int exponent = 0;
};

// Expects a magnitude that is finite and not negative; the callers take care of the sign, NaN and
// infinity first.
Digits ToDigits(double magnitude)
{
    Digits result;
    if (magnitude == 0)
        return result;
    // A whole number of up to fifteen digits is exact in them: its digits are the integer's, as most quantities are.
    if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
        result.digits = QString::number(static_cast<qint64>(magnitude));
        result.exponent = int(result.digits.size());
        // Cannot run past the start: the number is not zero here, so its first digit stops the
        // loop.
        qsizetype end = result.digits.size();
        while (result.digits[end - 1] == QLatin1Char('0'))
            --end;
        result.digits.truncate(end);
        return result;
    }
    // One digit before the point and fourteen after it make the fifteen significant digits: 12.5
    // gives "1.25000000000000e+01".
    const QString text = QString::number(magnitude, 'e', 14); // d.dddddddddddddde+XX
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // Trailing zeros are cut back to the point at most, so "1." can remain; removing the character
    // at 1 then leaves "1".
    qsizetype end = e;
    while (end > 2 && text[end - 1] == QLatin1Char('0'))
        --end;
    result.digits = text.left(end);
    result.digits.remove(1, 1);
    // The text has one digit before its point and this form has none, so the exponent grows by
    // one: 12.5 is 0.125 x 10^2.
    result.exponent = QStringView(text).sliced(e + 1).toInt() + 1;
    return result;
}

Digits ToDigits(const Decimal &magnitude)
{
    // Goes through the exact text, not through a double, so all 38 digits of a Decimal survive.
    const QString text = magnitude.Abs().Normalized().ToString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    Digits result;
    result.digits = point < 0 ? text : text.left(point) + text.mid(point + 1);
    result.exponent = int(point < 0 ? text.size() : point);
    // Each leading zero dropped lowers the exponent: "0.05" starts as "005" with exponent 1 and
    // ends as "5" with exponent -1.
    while (result.digits.startsWith(QLatin1Char('0'))) {
        result.digits.remove(0, 1);
        --result.exponent;
    }
    while (result.digits.endsWith(QLatin1Char('0')))
        result.digits.chop(1);
    // Zero loses its only digit above; returning a fresh value also sets its exponent back to 0.
    if (result.digits.isEmpty())
        return {};
    return result;
}

// Rounds, halves away from zero, to the given number of digits after the point.
Digits RoundDecimal(Digits value, int fractionDigits)
{
    // Number of digits that stay, counted from the first significant one: 12.345 has exponent 2,
    // so two decimals keep 4 digits.
    const int keep = value.exponent + fractionDigits;
    // Below zero, even the first digit lies past the one that decides the rounding: 0.05 at no
    // decimals gives -1, hence zero. At exactly 0 the first digit still decides, so 0.5 goes on
    // and becomes 1.
    if (keep < 0 || value.digits.isEmpty())
        return {};
    if (value.digits.size() <= keep)
        return value;
    // The first dropped digit is enough to decide, as halves go away from zero and the sign is not
    // here. The size check above keeps this index in range.
    const bool up = value.digits[keep] >= QLatin1Char('5');
    QString digits = value.digits.left(keep);
    if (up) {
        int i = digits.size() - 1;
        while (i >= 0 && digits[i] == QLatin1Char('9'))
            digits[i--] = QLatin1Char('0');
        if (i >= 0)
            digits[i] = QChar(digits[i].unicode() + 1);
        else {
            // The carry ran through every kept digit, or none was kept: 9.996 at two decimals goes
            // from "999" to "000", then "1000" with exponent 2, which is 10.
            digits.prepend(QLatin1Char('1'));
            ++value.exponent;
        }
    }
    // Restores the rule that digits carry no trailing zeros, which the carry may have broken.
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.isEmpty())
        return {};
    value.digits = digits;
    return value;
}

// The digits before the point, filled with zeros up to the exponent: "15" with exponent 4 gives
// "1500". Empty for a number below 1, so the caller decides whether a zero is shown.
QString IntegerDigits(const Digits &value)
{
    if (value.exponent <= 0)
        return {};
    return value.digits.left(value.exponent).leftJustified(value.exponent, QLatin1Char('0'));
}

// Exactly count digits after the point, without rounding. Positions before the first significant
// digit or after the last read as zero: "5" with exponent -1 and a count of 2 gives "05".
QString FractionDigits(const Digits &value, int count)
{
    QString result;
    for (int k = 0; k < count; ++k) {
        const int i = value.exponent + k;
        result += i >= 0 && i < value.digits.size() ? value.digits[i] : QLatin1Char('0');
    }
    return result;
}

// Cuts the format at each semicolon outside quotes. The quotes stay in the text because ParseMask
// reads them again, and there is at least one section, even for an empty format.
QStringList SplitSections(const QString &format)
{
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

// One piece of a mask in the order written. The placeholder matters for a Digit and the text for a
// Literal.
struct Token
{
    enum Kind
    {
        Digit,
        Point,
        Literal
    } kind;
    QChar placeholder; // '0' or '#'
    QString text;
};

// A section ready to fill. The minimum integer digits run from the first "0" to the point, and the
// minimum decimals from the point to the last "0": "#,##0.0#" has 4 integer places with 1
// required, and 2 decimals with 1 required.
struct Mask
{
    std::vector<Token> tokens;
    int integerPlaceholders = 0;
    int minIntegerDigits = 0;
    int maxFraction = 0;
    int minFraction = 0;
    bool thousands = false;
};

Mask ParseMask(const QString &section)
{
    Mask mask;
    bool afterPoint = false;
    int firstIntegerZero = -1;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quoted text is one literal without its quotes; with no closing quote it takes the
            // rest of the section.
            const int end = section.indexOf(c, i + 1);
            const int stop = end < 0 ? section.size() : end;
            mask.tokens.push_back({Token::Literal, {}, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            mask.tokens.push_back({Token::Digit, c, {}});
            if (afterPoint) {
                ++mask.maxFraction;
                // Each "0" raises the minimum to its own position, so an earlier "#" becomes
                // required too: ".#0" needs two decimals.
                if (c == QLatin1Char('0'))
                    mask.minFraction = mask.maxFraction;
            } else {
                if (c == QLatin1Char('0') && firstIntegerZero < 0)
                    firstIntegerZero = mask.integerPlaceholders;
                ++mask.integerPlaceholders;
            }
        } else if (c == QLatin1Char('.')) {
            if (!afterPoint)
                mask.tokens.push_back({Token::Point, {}, {}});
            // A second point adds no token, and the digits after it still count as decimals.
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            mask.thousands = true; // wherever it stands, as the platform reads masks
        } else {
            mask.tokens.push_back({Token::Literal, {}, QString(c)});
        }
    }
    if (firstIntegerZero >= 0)
        mask.minIntegerDigits = mask.integerPlaceholders - firstIntegerZero;
    return mask;
}

// Expects digits already rounded to this mask's maxFraction, since anything past that count is cut
// here and not rounded.
QString ApplyMask(const Mask &mask, const Digits &rounded, const TFormatSettings &settings, bool leadingZero)
{
    QString integer = IntegerDigits(rounded);
    if (integer.size() < mask.minIntegerDigits)
        integer = integer.rightJustified(mask.minIntegerDigits, QLatin1Char('0'));
    QString fraction = FractionDigits(rounded, mask.maxFraction);
    // Only the optional decimals lose their zeros: 2.50 under "0.0#" ends as "2,5", while 2 keeps
    // the required zero and ends as "2,0".
    while (fraction.size() > mask.minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // 0.5 under "#.00" has no integer digit to show: it gives "0,50" with leadingZero and ",50"
    // without.
    if (leadingZero && integer.isEmpty() && !fraction.isEmpty())
        integer = QStringLiteral("0");

    QString out;
    auto emitDigit = [&](int j) {
        out += integer[j];
        // Counts the digits still to come, so groups are formed from the right: in 1234567
        // separators follow the 1 and the 4. Zeros added as padding are grouped as well.
        const int left = integer.size() - 1 - j;
        if (mask.thousands && left > 0 && left % 3 == 0)
            out += settings.ThousandSeparator;
    };
    // Digits beyond the places the mask has for them, or a negative number when there are fewer
    // digits than places.
    const int extra = integer.size() - mask.integerPlaceholders;
    int integerIndex = 0, fractionIndex = 0;
    bool integerWritten = false;
    for (const Token &token : mask.tokens) {
        switch (token.kind) {
        case Token::Literal:
            out += token.text;
            break;
        case Token::Point:
            // Reached with the integer still unwritten when the mask has no place before the
            // point, as in ".00"; all its digits go out here.
            if (!integerWritten)
                for (int j = 0; j < integer.size(); ++j)
                    emitDigit(j);
            integerWritten = true;
            // No separator without decimals: 5 under "0.##" is "5".
            if (!fraction.isEmpty())
                out += settings.DecimalSeparator;
            break;
        case Token::Digit:
            if (!integerWritten) {
                // The digits in excess go out before the first place, so none is lost: 1234567
                // under "#,##0" has 4 places, writes 123 here and then one digit per place.
                if (integerIndex == 0)
                    for (int j = 0; j < extra; ++j)
                        emitDigit(j);
                // Negative while the number has fewer digits than places; those places stay empty,
                // so 5 under "##0" writes only at the third.
                const int j = integerIndex + extra;
                if (j >= 0)
                    emitDigit(j);
                if (++integerIndex == mask.integerPlaceholders)
                    integerWritten = true;
            } else if (fractionIndex < fraction.size()) {
                out += fraction[fractionIndex++];
            } else {
                ++fractionIndex;
            }
            break;
        }
    }
    return out;
}

} // namespace

// Shows up to fifteen significant digits, with no thousand separators.
QString FloatToStr(double value, const TFormatSettings &settings)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // A whole number of up to fifteen digits is its digits: most amounts and quantities are.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    const Digits d = ToDigits(std::fabs(value));
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QString out = value < 0 ? QStringLiteral("-") : QString();
    // Very large and very small numbers take the exponent form: 1.5e20 gives "1,5E20" and 0.000001
    // gives "1E-6", while 0.00001 is still written in full.
    if (d.exponent > 15 || d.exponent < -4) {
        out += d.digits.left(1);
        if (d.digits.size() > 1)
            out += settings.DecimalSeparator + d.digits.mid(1);
        // One less, because a digit now stands before the separator.
        return out + QLatin1Char('E') + QString::number(d.exponent - 1);
    }
    const QString integer = IntegerDigits(d);
    out += integer.isEmpty() ? QStringLiteral("0") : integer;
    // The digits left after the integer part; a negative exponent adds the zeros after the point:
    // "5" with exponent -1 needs 2, for "0,05".
    const int fractionCount = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
    if (fractionCount > 0)
        out += settings.DecimalSeparator + FractionDigits(d, fractionCount);
    return out;
}

QString FloatToStr(const Decimal &value, const TFormatSettings &settings)
{
    // Eleven integer digits and four decimals make fifteen, all of which the double's text would
    // show too, so below this limit the exact digits are written directly. Larger or finer values
    // go through the double and its fifteen digits.
    static const Decimal limite(qint64(100000000000));
    const Decimal exacto = value.Normalized();
    if (exacto.Scale() <= 4 && exacto.Abs() < limite)
        return FormatFloat({}, exacto, settings);
    return FloatToStr(value.ToDouble(), settings);
}

namespace {

// A format's section, parsed; an empty one is not used.
struct Section
{
    // Parsed even when the section is empty, so positions in the list match those in the format.
    Mask mask;
    bool usable;
};

// A grid formats every cell of a column with the same mask: each mask is parsed once. The sections stay
// until the next call.
const std::vector<Section> &ParsedSections(const QString &format)
{
    // Formatting happens on any thread; each keeps its own.
    thread_local QHash<QString, std::vector<Section>> parsed;
    if (const auto found = parsed.constFind(format); found != parsed.cend())
        return *found;
    std::vector<Section> sections;
    for (const QString &section : SplitSections(format))
        sections.push_back({ParseMask(section), !section.isEmpty()});
    // Bounds the memory when formats are built while running: at 256 masks the thread's whole list
    // is dropped and fills again.
    if (parsed.size() >= 256)
        parsed.clear();
    return *parsed.insert(format, std::move(sections));
}

// A number's magnitude and sign through the mask's sections.
QString FormatMagnitude(const QString &format, int sign, const Digits &magnitude, const TFormatSettings &settings,
                        bool leadingZero)
{
    // The reference holds through this function because nothing called below parses another mask,
    // which could move or clear the list.
    const std::vector<Section> &sections = ParsedSections(format);
    auto usable = [&](size_t i) { return i < sections.size() && sections[i].usable; };

    // The first section serves whatever has no section of its own; the second is for negatives and
    // the third for zero.
    size_t section = 0;
    if (sign < 0 && usable(1))
        section = 1;
    else if (sign == 0 && usable(2))
        section = 2;
    Digits rounded = RoundDecimal(magnitude, sections[section].mask.maxFraction);
    // A number that rounds to zero is shown as zero: 0.004 under "0.00;;nil" gives the third
    // section's text, although its sign first chose another.
    if (rounded.digits.isEmpty() && section != 2 && usable(2))
        section = 2;
    // The negative section writes its own sign, as in "0.00;(0.00)", so the minus is added only
    // under the first. A value rounded to zero gets none: -0.004 under "0.00" is "0,00".
    const bool minus = sign < 0 && section == 0 && !rounded.digits.isEmpty();
    return (minus ? QStringLiteral("-") : QString()) +
           ApplyMask(sections[section].mask, rounded, settings, leadingZero);
}

// A number through the mask; leadingZero: a zero before decimals the mask leaves without integer digits.
QString FormatNumber(const QString &format, double value, const TFormatSettings &settings, bool leadingZero)
{
    // A mask has no way to show NaN or infinity, so these take the plain text, as an empty format
    // does.
    if (std::isnan(value) || std::isinf(value) || format.isEmpty())
        return FloatToStr(value, settings);
    const int sign = value < 0 ? -1 : value > 0 ? 1 : 0;
    return FormatMagnitude(format, sign, ToDigits(std::fabs(value)), settings, leadingZero);
}

QString FormatNumber(const QString &format, const Decimal &value, const TFormatSettings &settings, bool leadingZero)
{
    // Without a mask every decimal is kept except trailing zeros, and thousands are not grouped:
    // 1234.50 gives "1234,5".
    if (format.isEmpty())
        return value.Normalized().ToString().replace(QLatin1Char('.'), settings.DecimalSeparator);
    return FormatMagnitude(format, value.Sign(), ToDigits(value), settings, leadingZero);
}

} // namespace

// Follows the mask strictly: 0.5 under "#.00" is ",50".
QString FormatFloat(const QString &format, double value, const TFormatSettings &settings)
{
    return FormatNumber(format, value, settings, false);
}

QString FormatFloat(const QString &format, const Decimal &value, const TFormatSettings &settings)
{
    return FormatNumber(format, value, settings, false);
}

// Differs from FormatFloat in the zero put before bare decimals: 0.5 under "#.00" is "0,50".
QString DisplayFloat(const QString &format, double value, const TFormatSettings &settings)
{
    return FormatNumber(format, value, settings, true);
}

QString DisplayFloat(const QString &format, const Decimal &value, const TFormatSettings &settings)
{
    return FormatNumber(format, value, settings, true);
}

namespace {

// The number's digits after zeros up to width, written in place (a negative one as QString::number writes it).
void AppendPadded(QString &out, int value, int width)
{
    if (value < 0) {
        out += QString::number(value).rightJustified(width, QLatin1Char('0'));
        return;
    }
    // Ten places hold the largest int, 2147483647.
    char digits[10];
    int count = 0;
    // Runs at least once, so 0 still writes a digit; digits come out lowest first and are written
    // backwards below.
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = count; i < width; ++i)
        out += QLatin1Char('0');
    while (count > 0)
        out += QLatin1Char(digits[--count]);
}

void AppendRepeated(QString &out, QChar c, int n)
{
    for (int i = 0; i < n; ++i)
        out += c;
}

// Counts equal letters from i, whatever their case. The letter must come in lower case, since only
// the format's side is lowered.
int RunLength(const QString &format, int i, QChar letter)
{
    int n = 0;
    while (i + n < format.size() && format[i + n].toLower() == letter)
        ++n;
    return n;
}

// Looked for at each "a" only: a search of the whole format, case aside, costs more than the date written.
bool HasAmPm(const QString &format)
{
    for (qsizetype i = format.indexOf(u'a', 0, Qt::CaseInsensitive); i >= 0;
         i = format.indexOf(u'a', i + 1, Qt::CaseInsensitive)) {
        const QStringView rest = QStringView(format).sliced(i);
        if (rest.startsWith(u"am/pm", Qt::CaseInsensitive) || rest.startsWith(u"a/p", Qt::CaseInsensitive) ||
            rest.startsWith(u"ampm", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Writes the format to out from left to right. depth counts how many formats from the settings are
// open: these may name each other, and the limit of 2 stops the recursion.
void AppendFormatted(QString &out, const QString &format, TDateTime value, const TFormatSettings &settings, int depth)
{
    const QDate date = value.ToQDate();
    const QTime time = value.ToQTime();
    // Needed before the pass begins, because the hour usually stands before its mark: 15:05 under
    // "hh:nn am/pm" is "03:05 PM".
    const bool twelveHour = HasAmPm(format);
    // Tells minutes from months for "m": set by an hour and cleared by the next date or time
    // field, but not by separators, so "hh:mm" shows minutes and "dd/mm" the month.
    bool afterHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // An "a" that begins none of the three marks falls through and is written as text.
        if (lower == QLatin1Char('a')) {
            const QString rest = format.mid(i).toLower();
            const bool pm = time.hour() >= 12;
            if (rest.startsWith(QLatin1String("am/pm"))) {
                out += pm ? settings.TimePMString : settings.TimeAMString;
                i += 5;
                continue;
            }
            if (rest.startsWith(QLatin1String("a/p"))) {
                out += pm ? QStringLiteral("p") : QStringLiteral("a");
                i += 3;
                continue;
            }
            if (rest.startsWith(QLatin1String("ampm"))) {
                out += pm ? settings.TimePMString : settings.TimeAMString;
                i += 4;
                continue;
            }
        }
        // At least 1, as the character matches itself, so the loop moves forward on every pass.
        const int n = RunLength(format, i, lower);
        if (lower == QLatin1Char('d')) {
            // One or two letters give the number, three or four the name, five or more a date
            // format from the settings. Qt counts Monday as 1 and Sunday as 7; the remainder by 7
            // puts Sunday at 0, where the name lists start.
            if (n == 1 || n == 2)
                AppendPadded(out, date.day(), n);
            else if (n == 3)
                out += settings.ShortDayNames.value(date.dayOfWeek() % 7);
            else if (n == 4)
                out += settings.LongDayNames.value(date.dayOfWeek() % 7);
            else if (depth < 2)
                AppendFormatted(out, n == 5 ? settings.ShortDateFormat : settings.LongDateFormat, value, settings,
                                depth + 1);
            afterHour = false;
        } else if (lower == QLatin1Char('m')) {
            if (afterHour && n <= 2)
                AppendPadded(out, time.minute(), n);
            else if (n <= 2)
                AppendPadded(out, date.month(), n);
            else
                out += (n == 3 ? settings.ShortMonthNames : settings.LongMonthNames).value(date.month() - 1);
            afterHour = false;
        } else if (lower == QLatin1Char('y')) {
            // One or two letters give two digits and more give four: 2005 is "05" or "2005".
            AppendPadded(out, n <= 2 ? date.year() % 100 : date.year(), n <= 2 ? 2 : 4);
            afterHour = false;
        } else if (lower == QLatin1Char('h')) {
            int hour = time.hour();
            if (twelveHour) {
                // Midnight and noon both leave 0 here and are shown as 12; 13 becomes 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            AppendPadded(out, hour, std::min(n, 2));
            afterHour = true;
        } else if (lower == QLatin1Char('n')) {
            AppendPadded(out, time.minute(), std::min(n, 2));
            afterHour = false;
        } else if (lower == QLatin1Char('s')) {
            AppendPadded(out, time.second(), std::min(n, 2));
            afterHour = false;
        } else if (lower == QLatin1Char('z')) {
            // Milliseconds are padded only from three letters on: 7 is "7" under "z" and "007"
            // under "zzz".
            AppendPadded(out, time.msec(), n >= 3 ? 3 : 1);
            afterHour = false;
        } else if (lower == QLatin1Char('t') && depth < 2) {
            AppendFormatted(out, n == 1 ? settings.ShortTimeFormat : settings.LongTimeFormat, value, settings,
                            depth + 1);
        } else if (lower == QLatin1Char('c') && depth < 2) {
            AppendFormatted(out, settings.ShortDateFormat, value, settings, depth + 1);
            // Exactly midnight counts as a date without a time, so only the date is written.
            if (time.msecsSinceStartOfDay() != 0) {
                out += QLatin1Char(' ');
                AppendFormatted(out, settings.LongTimeFormat, value, settings, depth + 1);
            }
        } else if (c == QLatin1Char('/')) {
            // The slash and the colon stand for the configured separators; to show them as such
            // they must be quoted.
            AppendRepeated(out, settings.DateSeparator, n);
        } else if (c == QLatin1Char(':')) {
            AppendRepeated(out, settings.TimeSeparator, n);
        } else {
            AppendRepeated(out, c, n);
        }
        i += n;
    }
}

} // namespace

namespace {

// Does not return, so callers need no result after it.
[[noreturn]] void FormatIncompatible(const QString &format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

// The one placeholder of a Format mask, its text from Rellenar (given the
// type and the precision, -1 without one), padded here to the width.
QString FormatPlaceholder(const QString &format, const std::function<QString(QChar, int)> &Rellenar)
{
    // The same value fills each placeholder met; "%%" writes one percent sign.
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            out += format[i];
            continue;
        }
        qsizetype j = i + 1;
        if (j < format.size() && format[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        const bool izquierda = j < format.size() && format[j] == u'-';
        if (izquierda)
            ++j;
        int ancho = 0;
        while (j < format.size() && format[j].isDigit())
            ancho = ancho * 10 + format[j++].digitValue();
        int precision = -1;
        if (j < format.size() && format[j] == u'.') {
            // A point without digits means precision 0, which differs from the -1 of no point at
            // all.
            precision = 0;
            ++j;
            while (j < format.size() && format[j].isDigit())
                precision = precision * 10 + format[j++].digitValue();
        }
        if (j >= format.size())
            FormatIncompatible(format);
        const QString texto = Rellenar(format[j].toLower(), precision);
        // The width only pads with spaces; a longer text is not cut.
        out += izquierda ? texto.leftJustified(ancho) : texto.rightJustified(ancho);
        i = j;
    }
    return out;
}

} // namespace

// Takes "d" for decimal and "x" for hexadecimal in capitals, and raises EConvertError for another
// type.
QString Format(const QString &format, qint64 value)
{
    return FormatPlaceholder(format, [&](QChar tipo, int precision) {
        if (tipo != u'd' && tipo != u'x')
            FormatIncompatible(format);
        QString digitos = QString::number(value < 0 ? -value : value, tipo == u'x' ? 16 : 10).toUpper();
        // Precision is the least number of digits, sign not counted: -42 under "%.5d" is "-00042".
        // A zero before the width does not do this: "%05d" pads with spaces.
        if (precision > digitos.size())
            digitos = digitos.rightJustified(precision, u'0');
        return value < 0 ? u'-' + digitos : digitos;
    });
}

QString Format(const QString &format, const QString &value)
{
    return FormatPlaceholder(format, [&](QChar tipo, int precision) {
        if (tipo != u's')
            FormatIncompatible(format);
        // Precision is the greatest length here: "%.3s" keeps the first three characters.
        return precision >= 0 ? value.left(precision) : value;
    });
}

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings)
{
    QString out;
    out.reserve(32);
    // An empty format counts as "c": the short date, then the long time unless it is midnight.
    AppendFormatted(out, format.isEmpty() ? QStringLiteral("c") : format, value, settings, 0);
    return out;
}

QString DateToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(settings.ShortDateFormat, value, settings);
}

QString TimeToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(settings.LongTimeFormat, value, settings);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings &settings)
{
    // At midnight the text has no time part, so its length varies between values.
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

} // namespace qvn
