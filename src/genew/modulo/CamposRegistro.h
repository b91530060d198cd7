// How the record services write a field's value as text: a time field (a
// time, or a date-time whose name holds "Hora") as a time in the user's
// format, any other field as its text.
#pragma once

#include <platform/rtl/DateTime.h>
#include <platform/rtl/FormatSettings.h>

#include <QString>

namespace qvn {
class TField;
}

namespace qvn {

bool EsCampoFechaHora(const TField *Campo);
bool EsCampoHoraRegistro(const TField *Campo);

// A field's value as the record services write it: the text of most fields,
// but the value and its format for a date or time field, whose text (the
// dear part) is only made when asked for. A Null date has plain empty text.
struct TValorCampoRegistro
{
    QString TextoFijo;
    QString (*Formato)(TDateTime, const TFormatSettings &) = nullptr;
    TDateTime Fecha;

    QString Texto() const { return Formato ? Formato(Fecha, FormatSettings()) : TextoFijo; }
};
TValorCampoRegistro ValorCampoRegistro(const TField *Campo);
QString TextoCampoRegistro(const TField *Campo);
// Assigns a text to a field, a time field's text read as a time.
void AsignarTextoCampoRegistro(TField *Campo, const QString &Texto);

} // namespace qvn
