/*
 * Converts between the day-count double of TDateTime and Qt's date and time classes, and builds or
 * takes apart such values. Join makes the double and Split reads it back to the nearest
 * millisecond; the From and To methods go through this pair, and the free functions go through
 * those methods. The sign rule for days before the base date therefore lives in these two helpers
 * and must stay the same in both.
 */
#include "DateTime.h"

#include "Exceptions.h"
#include <platform/os/Clock.h>

#include <cmath>

namespace qvn {

namespace {

constexpr qint64 kMSecsPerDay = 86400000;

// Splits a value into whole days and milliseconds of the day. Before the base
// date the days are negative while the time of day still counts forwards.
void Split(double value, qint64 &days, qint64 &msecs)
{
    double whole = std::trunc(value);
    msecs = std::llround(std::fabs(value - whole) * kMSecsPerDay);
    days = static_cast<qint64>(whole);
    if (msecs >= kMSecsPerDay) {
        msecs -= kMSecsPerDay;
        days += value < 0 ? -1 : 1;
    }
}

// Day -1 at 06:00 gives -1.25. Day 0 adds, so a time alone is a positive fraction: 06:00 is 0.25.
double Join(qint64 days, qint64 msecs)
{
    const double fraction = static_cast<double>(msecs) / kMSecsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

} // namespace

TDateTime TDateTime::FromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return Join(BaseDate().daysTo(dateTime.date()), dateTime.time().msecsSinceStartOfDay());
}

TDateTime TDateTime::FromQDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return Join(BaseDate().daysTo(date), 0);
}

// Midnight gives 0 as well, so the result cannot tell it from an invalid time.
TDateTime TDateTime::FromQTime(const QTime &time)
{
    if (!time.isValid())
        return {};
    return Join(0, time.msecsSinceStartOfDay());
}

QDateTime TDateTime::ToQDateTime() const
{
    return QDateTime(ToQDate(), ToQTime());
}

QDate TDateTime::ToQDate() const
{
    qint64 days = 0, msecs = 0;
    Split(value_, days, msecs);
    return BaseDate().addDays(days);
}

QTime TDateTime::ToQTime() const
{
    qint64 days = 0, msecs = 0;
    Split(value_, days, msecs);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
}

TDateTime Now()
{
    return TDateTime::FromQDateTime(Clock::Now());
}

// Reads the clock anew, as Time() does; take both parts from one Now() if they must belong
// together across midnight.
TDateTime Date()
{
    return DateOf(Now());
}

TDateTime Time()
{
    return TimeOf(Now());
}

// The year is bounded separately because QDate accepts years outside 1 to 9999. On failure result
// is left untouched.
bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    const QDate date(year, month, day);
    if (year < 1 || year > 9999 || !date.isValid())
        return false;
    result = TDateTime::FromQDate(date);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    // Checked first because FromQTime would turn an invalid time into 0, which reads as midnight.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    result = TDateTime::FromQTime(QTime(hour, minute, second, msec));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    value.ToQDate().getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    const QTime time = value.ToQTime();
    hour = time.hour();
    minute = time.minute();
    second = time.second();
    msec = time.msec();
}

TDateTime DateOf(TDateTime value)
{
    return TDateTime::FromQDate(value.ToQDate());
}

// Never negative: -1.25 gives 0.25 while DateOf gives -1, so adding the two restores only values
// from 0 up.
TDateTime TimeOf(TDateTime value)
{
    return TDateTime::FromQTime(value.ToQTime());
}

} // namespace qvn
