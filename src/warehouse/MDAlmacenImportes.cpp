// Line amounts: quantity times price and the three discounts in cascade,
// each step rounded to the currency's decimals.
#include "MDAlmacen.h"

#include <genew/modulo/ModuloDatos.h>

namespace qvn {

Decimal TMDAlmacen::CalculaImporteLinea(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1,
                                        const Decimal &Dto2, const Decimal &Dto3, int CodigoMoneda)
{
    const int decimales = ModuloDatos ? ModuloDatos->DecimalesMoneda(CodigoMoneda) : 2;
    Decimal importe = (Cantidad * Precio).Rescaled(decimales);
    for (const Decimal *dto : {&Dto1, &Dto2, &Dto3})
        importe = (importe * (Decimal(1) - dto->Divided(Decimal(100), 10))).Rescaled(decimales);
    return importe;
}

} // namespace qvn
