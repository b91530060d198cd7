// How the record services write a field's value as text: a time field (a
// time, or a date-time whose name holds "Hora") as a time in the user's
// format, any other field as its text.
#pragma once

#include <platform/rtl/FieldTypes.h>

#include <QString>
#include <QVariant>

namespace qvn {
class TField;
}

namespace qvn {

bool EsCampoFechaHora(const TField *Campo);
bool EsCampoHoraRegistro(const TField *Campo);

// A field's value as the record services write it, kept as the field stored
// it: its text (the dear part) is only made when asked for.
struct TValorCampoRegistro
{
    QString Nombre;
    TFieldType Tipo = TFieldType::ftUnknown;
    QVariant Valor;

    QString Texto() const;
};
TValorCampoRegistro ValorCampoRegistro(const TField *Campo);
QString TextoCampoRegistro(const TField *Campo);
// Assigns a text to a field, a time field's text read as a time.
void AsignarTextoCampoRegistro(TField *Campo, const QString &Texto);

} // namespace qvn
