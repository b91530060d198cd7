// The value a table writes for a column left empty when it posts a row.
#pragma once

#include <platform/data/NullVariant.h>
#include <platform/rtl/FieldTypes.h>

#include <QVariant>
#include <cmath>

namespace qvn {

// An empty text, 0 or the empty date by the column's type; other types stay
// without a value (a null QVariant).
QVariant VacioTipado(TFieldType Tipo);
// Whether a column holding Valor takes its type's empty value when the row is
// written: it has none, or a float column holds an infinite number. Inline: a
// post asks it of every column.
inline bool VacioAlGrabar(TFieldType Tipo, const QVariant &Valor)
{
    if (IsNullVariant(Valor))
        return true;
    // Only a number kept as a double can be infinite; an exact amount never is.
    return Tipo == TFieldType::ftFloat && Valor.typeId() == QMetaType::Double &&
           std::isinf(*static_cast<const double *>(Valor.constData()));
}

} // namespace qvn
