// Number and date texts in the platform's mask language, with the user's
// format settings (never the machine's locale).
//
// FormatFloat masks: "0" a digit always shown, "#" a digit shown when
// significant, the first "." the decimal separator, "," anywhere turns
// thousands grouping on, text in quotes and other characters as they
// stand; up to three sections "positive;negative;zero". Rounding is decimal,
// halves away from zero, on the value's 15 significant digits.
//
// FormatDateTime masks: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes
// right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p,
// "/" the date separator, ":" the time separator, quoted text as it stands.
#pragma once

#include "DateTime.h"
#include "FormatSettings.h"

namespace qvn {
class Decimal;
}

namespace qvn {

QString FormatFloat(const QString &format, double value, const TFormatSettings &settings = FormatSettings());
// The same masks on an exact value: rounded on every digit it has, never on 15.
QString FormatFloat(const QString &format, const Decimal &value, const TFormatSettings &settings = FormatSettings());
// A number as the screen shows it under a mask: FormatFloat's text, but a
// value the mask leaves without integer digits shows a zero before its
// decimals ("#,###.##": 0,85, not ,85); zero itself stays as the mask has it.
// Files and printed formats keep FormatFloat's text.
QString DisplayFloat(const QString &format, double value, const TFormatSettings &settings = FormatSettings());
QString DisplayFloat(const QString &format, const Decimal &value, const TFormatSettings &settings = FormatSettings());
// A mask with one placeholder "%" ["-"] [width] ["." precision] type, the
// rest copied ("%%" is "%"): d and x (decimal, hexadecimal; the precision
// pads with zeros) take a whole number, s (the precision cuts) a text; the
// width pads with blanks, on the left unless "-". A placeholder of the other
// kind, or an unknown one, raises EConvertError.
QString Format(const QString &format, qint64 value);
QString Format(const QString &format, const QString &value);
// The shortest text of up to 15 significant digits (scientific outside 1E-5..1E15).
QString FloatToStr(double value, const TFormatSettings &settings = FormatSettings());
// The same text for an exact value's double; the usual figures (at most 4
// decimals and 15 digits) written straight from the value, without the trip
// through a double that costs a long list most of its time.
QString FloatToStr(const Decimal &value, const TFormatSettings &settings = FormatSettings());

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings = FormatSettings());
QString DateToStr(TDateTime value, const TFormatSettings &settings = FormatSettings());
QString TimeToStr(TDateTime value, const TFormatSettings &settings = FormatSettings());
// The short date, followed by the long time when the value has a time.
QString DateTimeToStr(TDateTime value, const TFormatSettings &settings = FormatSettings());

} // namespace qvn
