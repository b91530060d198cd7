// The program's own conventions for the texts of numbers and dates shown in
// fields (decimal comma, thousands point, day/month/year), independent of the
// machine's locale, and the platform's format-pattern routine for numbers.
#pragma once

#include <QDateTime>
#include <QString>

namespace qvn {

struct TFormatSettings
{
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    QString ShortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt pattern
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");
};

const TFormatSettings &FormatSettings();

// Formats with a pattern of the platform: '0' and '#' digit places, ',' for
// thousands grouping, '.' for the decimal point, text in quotes kept, and up
// to three ';'-separated sections (positive;negative;zero).
QString FormatFloat(const QString &format, double value);
// The shortest text that reads back as the same number (15 significant digits).
QString FloatToStr(double value);
QString DateToStr(const QDate &date);
QString TimeToStr(const QTime &time);
// The date alone when the time is midnight.
QString DateTimeToStr(const QDateTime &value);
// Day/month/year texts with optional time; invalid QDateTime when not a date.
QDateTime StrToDateTimeDef(const QString &text);

} // namespace qvn
