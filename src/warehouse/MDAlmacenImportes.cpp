// Line amounts: quantity times price and the three discounts in cascade,
// each step rounded to the currency's decimals.
#include "MDAlmacen.h"

#include "FuncionesAlmacen.h"

#include <genew/modulo/ModuloDatos.h>

namespace qvn {

Decimal TMDAlmacen::CalculaImporteLinea(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1,
                                        const Decimal &Dto2, const Decimal &Dto3, int CodigoMoneda)
{
    return ImporteDescontado(Cantidad, Precio, Dto1, Dto2, Dto3,
                             ModuloDatos ? ModuloDatos->DecimalesMoneda(CodigoMoneda) : 2);
}

} // namespace qvn
