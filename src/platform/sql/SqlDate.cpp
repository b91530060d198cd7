/*
 * Turns dates between text, day numbers, QDateTime and a calendar date with milliseconds since
 * midnight. Parse takes free text through the stored form, the ISO forms and then the connection's
 * day and month order, handing what follows the date to ParseTime; text that cannot be read comes
 * back as std::nullopt. The stored-form checks and readers share one pass over raw bytes,
 * StoredFields, and ToStored writes that same layout. The only state kept between calls is a cache
 * in ToDateTime, one per thread.
 */
#include "SqlDate.h"

#include <QHash>
#include <cmath>

namespace qvn::sql {

namespace {

// Day number 0 for both FromDayNumber and DayNumber; they undo each other only while they share
// it. 1899-12-30 is day -2.
const QDate kBaseDate(1900, 1, 1);

// Only ever clears ok and never sets it, so several calls can share one flag tested once at the
// end. Running past the end of the text counts as a failure too.
int Digits(const QString &s, int from, int count, bool *ok)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        if (i >= s.size() || !s[i].isDigit()) {
            *ok = false;
            return 0;
        }
        value = value * 10 + s[i].digitValue();
    }
    return value;
}

// Reads "hh:mm[:ss[.mmm]]" (also ":mmm" as the server accepts) after a date; empty text is midnight.
std::optional<int> ParseTime(QString t)
{
    t = t.trimmed();
    if (t.isEmpty())
        return 0;
    if (t.startsWith(QLatin1Char('T')))
        t.remove(0, 1);
    bool pm = false, am = false;
    // The suffix has to go before the split, or the last part would not convert to a number.
    if (t.endsWith(QLatin1String("PM"), Qt::CaseInsensitive) || t.endsWith(QLatin1String("AM"), Qt::CaseInsensitive)) {
        pm = t.endsWith(QLatin1String("PM"), Qt::CaseInsensitive);
        am = !pm;
        t.chop(2);
        t = t.trimmed();
    }
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 4)
        return std::nullopt;
    bool ok = true;
    int h = parts[0].toInt(&ok);
    if (!ok)
        return std::nullopt;
    const int m = parts[1].toInt(&ok);
    if (!ok)
        return std::nullopt;
    int s = 0, ms = 0;
    if (parts.size() >= 3) {
        const QStringList sec = parts[2].split(QLatin1Char('.'));
        s = sec[0].toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (sec.size() == 2) {
            // Padding and cutting to three digits makes this a true fraction: ".5" gives 500 ms,
            // and ".1234567" gives 123, truncated.
            const QString frac = (sec[1] + QStringLiteral("000")).left(3);
            ms = frac.toInt(&ok);
            if (!ok)
                return std::nullopt;
        }
    }
    // After a colon the number is a plain count of milliseconds: "10:20:30:5" is 5 ms, where
    // "10:20:30.5" is 500.
    if (parts.size() == 4) {
        ms = parts[3].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Twelve is the exception on both sides: 12 PM stays 12, 1 PM becomes 13, and 12 AM becomes 0.
    if (pm && h < 12)
        h += 12;
    if (am && h == 12)
        h = 0;
    if (h > 23 || m > 59 || s > 59 || ms > 999)
        return std::nullopt;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

} // namespace

bool LooksStored(const char *p, int n)
{
    if (n != 23)
        return false;
    // Tests the separators and just the first and last digit, so a match does not prove the fields
    // are numbers.
    return p[4] == '-' && p[7] == '-' && p[10] == ' ' && p[13] == ':' && p[16] == ':' && p[19] == '.' && p[0] >= '0' &&
           p[0] <= '9' && p[22] >= '0' && p[22] <= '9';
}

bool LooksStored(const QString &t)
{
    if (t.size() != 23)
        return false;
    const QByteArray latin = t.toLatin1();
    return LooksStored(latin.constData(), latin.size());
}

namespace {

// The year, month, day, hours, minutes, seconds and milliseconds of a text of the stored form's shape, each
// all digits; false otherwise.
bool StoredFields(const char *p, int n, int (&campo)[7])
{
    // The shape test also fixes the length at 23, which keeps every offset below within the text.
    if (!LooksStored(p, n))
        return false;
    constexpr int inicio[] = {0, 5, 8, 11, 14, 17, 20};
    constexpr int ancho[] = {4, 2, 2, 2, 2, 2, 3};
    for (int k = 0; k < 7; ++k) {
        campo[k] = 0;
        for (int i = inicio[k]; i < inicio[k] + ancho[k]; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return false;
            campo[k] = campo[k] * 10 + (p[i] - '0');
        }
    }
    return true;
}

} // namespace

// The calendar is checked as well as the shape: 2023-02-29 has the right layout and is refused.
bool IsStoredForm(const char *p, int n)
{
    int campo[7];
    return StoredFields(p, n, campo) && QDate::isValid(campo[0], campo[1], campo[2]) && campo[4] < 60 && campo[5] < 60;
}

std::optional<SqlDate> SqlDate::FromStored(const char *p, int n)
{
    int campo[7];
    if (!StoredFields(p, n, campo))
        return std::nullopt;
    SqlDate d;
    d.date = QDate(campo[0], campo[1], campo[2]);
    d.msecs = ((campo[3] * 60 + campo[4]) * 60 + campo[5]) * 1000 + campo[6];
    if (!d.date.isValid())
        return std::nullopt;
    return d;
}

std::optional<SqlDate> SqlDate::FromStored(const QString &t)
{
    // Turns away other lengths before the conversion allocates.
    if (t.size() != 23)
        return std::nullopt;
    const QByteArray latin = t.toLatin1();
    return FromStored(latin.constData(), int(latin.size()));
}

std::optional<SqlDate> SqlDate::Parse(const QString &input, const QString &dateFormat)
{
    const QString t = input.trimmed();
    // The common case first. An ISO text with a T, such as "2024-01-05T10:20:30.000", fails here
    // and is read by the next branch.
    if (auto stored = FromStored(t))
        return stored;
    bool ok = true;
    SqlDate d;
    // ISO: yyyy-mm-dd[ |T]time, and the unseparated yyyymmdd[ time].
    if (t.size() >= 10 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-')) {
        d.date = QDate(Digits(t, 0, 4, &ok), Digits(t, 5, 2, &ok), Digits(t, 8, 2, &ok));
        const auto time = ParseTime(t.mid(10));
        if (!ok || !d.date.isValid() || !time)
            return std::nullopt;
        d.msecs = *time;
        return d;
    }
    // Eight characters may also be "12/30/99": its slashes make Digits fail, and the text goes on
    // to the connection's format instead of being refused.
    if (t.size() >= 8 && (t.size() == 8 || t[8] == QLatin1Char(' '))) {
        const int y = Digits(t, 0, 4, &ok), m = Digits(t, 4, 2, &ok), dd = Digits(t, 6, 2, &ok);
        if (ok) {
            d.date = QDate(y, m, dd);
            const auto time = ParseTime(t.mid(8));
            if (!d.date.isValid() || !time)
                return std::nullopt;
            d.msecs = *time;
            return d;
        }
        ok = true;
    }
    // The connection's format: day, month and year separated by '/', '-' or '.'.
    int sepPos[2] = {-1, -1};
    int found = 0;
    int end = 0;
    for (; end < t.size() && !t[end].isSpace() && t[end] != QLatin1Char('T'); ++end) {
        const QChar c = t[end];
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            if (found == 2)
                return std::nullopt;
            sepPos[found++] = end;
        } else if (!c.isDigit()) {
            return std::nullopt;
        }
    }
    if (found != 2)
        return std::nullopt;
    const int a = t.left(sepPos[0]).toInt(&ok);
    // Each toInt overwrites ok, so the conversion is skipped once an earlier one has failed;
    // otherwise that failure would be lost.
    const int b = ok ? t.mid(sepPos[0] + 1, sepPos[1] - sepPos[0] - 1).toInt(&ok) : 0;
    const QString yearText = t.mid(sepPos[1] + 1, end - sepPos[1] - 1);
    int year = ok ? yearText.toInt(&ok) : 0;
    if (!ok)
        return std::nullopt;
    if (yearText.size() <= 2)
        year += year < 50 ? 2000 : 1900;
    if (sepPos[0] == 4) { // yyyy/mm/dd
        d.date = QDate(a, b, year);
    } else {
        // Any format that does not begin with "dd" reads month first: "03/04/2024" is 3 April with
        // "dd/mm/yyyy" and 4 March otherwise.
        const bool dayFirst = dateFormat.startsWith(QLatin1String("dd"), Qt::CaseInsensitive);
        d.date = dayFirst ? QDate(year, b, a) : QDate(year, a, b);
    }
    const auto time = ParseTime(t.mid(end));
    if (!d.date.isValid() || !time)
        return std::nullopt;
    d.msecs = *time;
    return d;
}

SqlDate SqlDate::FromDayNumber(double days)
{
    // Rounding down, not toward zero, keeps the time positive before 1900: -1.25 is day -2 plus
    // 0.75, so 1899-12-30 18:00.
    double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * 86400000.0);
    // A fraction just short of 1 can round up to a full day, which is carried into the date so
    // that msecs stays below 86400000.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += 1;
    }
    SqlDate d;
    d.date = kBaseDate.addDays(static_cast<qint64>(whole));
    d.msecs = static_cast<int>(ms);
    return d;
}

SqlDate SqlDate::FromDateTime(const QDateTime &value)
{
    SqlDate d;
    d.date = value.date();
    d.msecs = value.time().msecsSinceStartOfDay();
    return d;
}

QString SqlDate::ToStored() const
{
    char buffer[32];
    const int ms = msecs;
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // The fast path below has room for four year digits and two hour digits and no sign; anything
    // else, an invalid date included, is formatted here.
    if (!date.isValid() || year < 0 || year > 9999 || ms < 0 || ms >= 100 * 3600000) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year(), date.month(),
                      date.day(), ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
        return QString::fromLatin1(buffer);
    }
    // Digit by digit: every date bound or converted is written here.
    char *p = buffer;
    // Fills the field from its last digit back, so short values get leading zeros: 7 in width 2 is
    // "07". A zero Tras writes no separator.
    const auto escribir = [&p](int Valor, int Ancho, char Tras) {
        for (int i = Ancho - 1; i >= 0; --i, Valor /= 10)
            p[i] = char('0' + Valor % 10);
        p += Ancho;
        if (Tras)
            *p++ = Tras;
    };
    escribir(year, 4, '-');
    escribir(month, 2, '-');
    escribir(day, 2, ' ');
    escribir(ms / 3600000, 2, ':');
    escribir(ms / 60000 % 60, 2, ':');
    escribir(ms / 1000 % 60, 2, '.');
    escribir(ms % 1000, 3, 0);
    // The length is passed because the fast path writes no terminating zero.
    return QString::fromLatin1(buffer, p - buffer);
}

double SqlDate::DayNumber() const
{
    // Noon on 1900-01-02 gives 1.5; dates before the base count negative.
    return static_cast<double>(kBaseDate.daysTo(date)) + msecs / 86400000.0;
}

// Building a local QDateTime asks the C library for the zone, which checks the zone file on
// every call. Read dates repeat a great deal (a document's date on each of its lines, a day's
// orders), so each thread keeps the values it built last; a zone's rules do not change while
// the program runs.
QDateTime SqlDate::ToDateTime() const
{
    constexpr qsizetype kMaxKept = 8192;
    thread_local QHash<qint64, QDateTime> kept;
    // An invalid date has no usable Julian day to build a key from, so it bypasses the cache.
    if (!date.isValid())
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs));
    // Date and time as one count of milliseconds, distinct for each moment while msecs stays under
    // a day.
    const qint64 key = date.toJulianDay() * 86400000 + msecs;
    const auto it = kept.constFind(key);
    if (it != kept.constEnd())
        return *it;
    // Emptying the whole cache when full bounds its memory without tracking which entries are old.
    if (kept.size() >= kMaxKept)
        kept.clear();
    const QDateTime value(date, QTime::fromMSecsSinceStartOfDay(msecs));
    kept.insert(key, value);
    return value;
}

} // namespace qvn::sql
