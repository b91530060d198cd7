// The value a table writes for a column left empty when it posts a row.
#pragma once

#include <platform/rtl/FieldTypes.h>

#include <QVariant>

namespace qvn {

// An empty text, 0 or the empty date by the column's type; other types stay
// without a value (a null QVariant).
QVariant VacioTipado(TFieldType Tipo);
// Whether a column holding Valor takes its type's empty value when the row is
// written: it has none, or a float column holds an infinite number.
bool VacioAlGrabar(TFieldType Tipo, const QVariant &Valor);

} // namespace qvn
