// Texts to numbers and dates with the platform's rules and the user's format
// settings: the Try forms answer false, the plain forms throw EConvertError,
// the Def forms give the default.
//
// Integers: optional blanks before, a sign, decimal digits or "$"/"0x" and
// hexadecimal digits; nothing after. Floats: optional blanks around, a sign,
// digits with the decimal separator, an optional exponent; no thousands
// separators. Exact numbers (Decimal) take a float's syntax and the thousands
// separator between groups of three integer digits ("1.234,56"); a number of
// more digits than a Decimal holds is refused, never cut. Dates follow the
// order of ShortDateFormat with the date separator; a missing year is the
// current one, a two-digit year falls within the century window. A time is
// h:n[:s[.z]] with an optional AM/PM.
#pragma once

#include "DateTime.h"
#include "FormatSettings.h"

namespace qvn {
class Decimal;
}

namespace qvn {

bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, qint64 &value);
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
int StrToIntDef(const QString &text, int defaultValue);

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings = FormatSettings());
double StrToFloat(const QString &text, const TFormatSettings &settings = FormatSettings());
double StrToFloatDef(const QString &text, double defaultValue, const TFormatSettings &settings = FormatSettings());

bool TryStrToDecimal(const QString &text, Decimal &value, const TFormatSettings &settings = FormatSettings());
Decimal StrToDecimal(const QString &text, const TFormatSettings &settings = FormatSettings());

bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings = FormatSettings());
bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &settings = FormatSettings());
bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &settings = FormatSettings());
TDateTime StrToDate(const QString &text, const TFormatSettings &settings = FormatSettings());
TDateTime StrToTime(const QString &text, const TFormatSettings &settings = FormatSettings());
TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings = FormatSettings());

} // namespace qvn
