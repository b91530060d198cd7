// The platform's date-time value: days since 30/12/1899 with the time of day
// as the fraction; 0 is the empty date. Callers do arithmetic on it as a
// number (a day is 1, an hour 1/24), as the system's rules are written. In a
// QVariant it travels with QVariant::fromValue, so that it stays a date (a
// plain assignment would store the number).
#pragma once

#include <QDateTime>
#include <QMetaType>

namespace qvn {

class TDateTime
{
public:
    constexpr TDateTime() = default;
    constexpr TDateTime(double value) : value_(value) {}
    constexpr operator double() const { return value_; }
    constexpr double Value() const { return value_; }
    constexpr bool IsEmpty() const { return value_ == 0; }

    TDateTime &operator+=(double days)
    {
        value_ += days;
        return *this;
    }
    TDateTime &operator-=(double days)
    {
        value_ -= days;
        return *this;
    }

    // 0 for an invalid QDateTime/QDate; the time zone is ignored (local wall time).
    static TDateTime FromQDateTime(const QDateTime &dateTime);
    static TDateTime FromQDate(const QDate &date);
    static TDateTime FromQTime(const QTime &time);

    QDateTime ToQDateTime() const;
    QDate ToQDate() const;
    QTime ToQTime() const;

private:
    double value_ = 0;
};

// The first day of the scale, which the value 0 stands for.
inline QDate BaseDate()
{
    return QDate(1899, 12, 30);
}

// Current date and time from the program clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Throw EConvertError for parts out of range.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);

// The date part (time 00:00) and the time part of a value.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

} // namespace qvn

Q_DECLARE_METATYPE(qvn::TDateTime)
