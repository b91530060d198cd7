/*
 * Registers the payables form with its declaration function, passed uncalled.
 */
#include "RegistroFacturasCompra.h"

#include "Ccomvenc.h"

namespace qvn {

void RegistrarFormsFacturasCompra()
{
    RegistrarMaestro<TfCCOMVENC>(DeclaracionVencimientosCalculados);
}

} // namespace qvn
