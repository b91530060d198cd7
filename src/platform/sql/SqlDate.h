// Date and time values in the engine.
//
// Storage decision: a DATETIME value is stored as ISO text of fixed width,
// "yyyy-MM-dd HH:mm:ss.zzz" (23 characters, local time, no zone), so that text
// order is time order, indexes on dates seek, and a value reads the same in any
// tool. The server's empty date 12/30/1899 is stored as "1899-12-30
// 00:00:00.000" and is an ordinary value. Arithmetic converts to the server's
// day number (days since 1900-01-01, the time as a fraction), so "Fecha + 1" is
// the next day and the difference of two dates is a number of days. Literals
// written by the program are read in the connection's date format ("mm/dd/yyyy"
// or "dd/mm/yyyy") or in ISO (yyyy-mm-dd[Thh:mm:ss[.mmm]] and yyyymmdd) and
// turned into the stored form wherever they meet a date.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qvn::sql {

struct SqlDate
{
    QDate date;
    int msecs = 0; // milliseconds since midnight

    static std::optional<SqlDate> FromStored(const QString &text);          // exactly the stored form
    static std::optional<SqlDate> FromStored(const char *text, int length); // the same, of its UTF-8 bytes
    static std::optional<SqlDate> Parse(const QString &text, const QString &dateFormat);
    static SqlDate FromDayNumber(double days);
    static SqlDate FromDateTime(const QDateTime &value);

    QString ToStored() const;
    double DayNumber() const;
    QDateTime ToDateTime() const;
};

// True when the text has exactly the stored form's shape (cheap test, no parse).
bool LooksStored(const char *text, int length);
bool LooksStored(const QString &text);
// True when the text is a valid date and time exactly as ToStored writes it.
bool IsStoredForm(const char *text, int length);

} // namespace qvn::sql
