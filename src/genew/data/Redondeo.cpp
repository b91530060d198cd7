#include "Redondeo.h"

namespace qvn {

Decimal RedondearAMultiplo(const Decimal &valor, const Decimal &multiplo)
{
    if (multiplo.IsZero())
        return valor;
    return valor.Divided(multiplo, 0, Rounding::HalfAwayFromZero) * multiplo;
}

bool EsCero(const Decimal &valor)
{
    return valor.Abs() <= Decimal::FromUnits(1, 5);
}

} // namespace qvn
