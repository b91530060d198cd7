/*
 * Registers purchasing's modules first, then the purchase order form, whose class is looked up by
 * form name and registered again by class name.
 */
#include "RegistroPedidosCompra.h"

#include "Ccompedi.h"

#include <genew/forms/Lanzador.h>
#include <purchasing/RegistroCompras.h>

namespace qvn {

void RegistrarModulosYFormsCompras()
{
    RegistrarModulosCompras();
    RegistrarMaestro<TfCCOMPEDI>(DeclaracionPedidosCompra);
    RegistrarClaseForm(QStringLiteral("TfCCOMPEDI"), ClaseFormRegistrada(QStringLiteral("fCCOMPEDI")));
}

} // namespace qvn
