/*
 * Converts hours typed as hours.minutes to decimal hours: 2.15 becomes 2 + 15/60 = 2.25.
 */
#include "Tiempos.h"

namespace qvn {

Decimal HorasSexagesimalesADecimales(const Decimal &Horas)
{
    const Decimal enteras(Horas.ToInt64());
    const Decimal minutos = (Horas - enteras) * Decimal(100);
    return (enteras + minutos.Divided(Decimal(60), 10)).Normalized();
}

} // namespace qvn
