// Dates and quantities as customers' EDI messages write them, read the same
// way by every message reader and never through the workstation's regional
// settings: dates of 8, 6 or 5 digits (hyphens and slashes dropped), the VDA
// bucket codes for weeks, months, backlog and immediate needs, and
// quantities with a point or a comma as the decimal separator.
#pragma once

#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QString>

namespace qvn {

// The day of an EDI date text: longer than 8 characters, its first 8; 8 is
// year, month, day; 6 is a two-digit year (below 50 in 20xx, else 19xx),
// month, day; 5 a one-digit year of 200x. Any other length warns "El formato
// de la fecha ... es incorrecto" and gives 0; digits that are no calendar
// day give 0 without a word.
TDateTime FechaDeTextoEDI(const QString &Texto);
// The date of a message: a text FechaDeTextoEDI cannot read stops the
// message being read (EConvertError).
TDateTime FechaMensajeDeTextoEDI(const QString &Texto);
// The date text without its "-" and "/".
QString TextoFechaEDI(const QString &Texto);
// A quantity or amount: blanks dropped, one "." or "," as the decimal
// separator; anything else (both separators, letters) is 0.
Decimal CantidadDeTextoEDI(const QString &Texto);

// What a VDA 4905 delivery date code means.
struct TFechaVDA
{
    TDateTime Fecha;
    QString TipoEntrega; // "3" backlog, "4" immediate need, else empty
};
// Year, "00", week: the Friday of that ISO week; year, month, "00": the
// month's last day; "333333" and "444444": the message date with delivery
// type "3" or "4"; anything else as FechaDeTextoEDI reads it.
TFechaVDA FechaDeTextoVDA(const QString &Texto, TDateTime FechaMensaje);

} // namespace qvn
