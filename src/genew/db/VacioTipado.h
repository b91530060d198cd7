// The value a table writes for a column left empty when it posts a row.
#pragma once

#include <platform/rtl/FieldTypes.h>

#include <QVariant>

namespace qvn {

// An empty text, 0 or the empty date by the column's type; other types stay
// without a value (a null QVariant).
QVariant VacioTipado(TFieldType Tipo);

} // namespace qvn
