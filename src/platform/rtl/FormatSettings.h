// The user's number and date conventions that every text the system shows or
// reads follows. They start with the Spanish conventions the system was made
// for and never come from the machine's locale; the shell may change them.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace qvn {

struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QStringList ShortMonthNames{"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};
    QStringList LongMonthNames{"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                               "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    // Sunday first, as the platform counts them.
    QStringList ShortDayNames{"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
    QStringList LongDayNames{"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    // Two-digit years fall within this many years before the current one.
    int TwoDigitYearCenturyWindow = 50;
};

// The process-wide settings; assign to change them (tests restore the default
// with FormatSettings() = TFormatSettings()).
TFormatSettings &FormatSettings();

} // namespace qvn
