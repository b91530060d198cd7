// A figure as the warehouse's tables hold it, for the warehouse's own units:
// a column left NULL reads as zero.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QVariant>

namespace qvn {

inline Decimal Cifra(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

} // namespace qvn
