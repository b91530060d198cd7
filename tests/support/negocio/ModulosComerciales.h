// The commercial data modules as the program registers them for each company
// it activates: the stock and sales modules, the orders module and the
// commercial one on the connection "ON".
#pragma once

#include <genew/forms/RegistroModulos.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <sales/RegistroVentas.h>
#include <warehouse/RegistroAlmacen.h>

namespace qvn::test {

inline void RegistrarModulosComerciales()
{
    RegistrarModulosAlmacen();
    RegistrarModulosVentas();
    RegistrarModuloDatos(QStringLiteral("TMDPedidos"), [](TComponent *AOwner) { return new TMDPedidos(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDCommonComercial"), [](TComponent *AOwner) {
        auto *comercial = new TMDCommonComercial(AOwner);
        comercial->SetConnection(QStringLiteral("ON"), {});
        return comercial;
    });
}

} // namespace qvn::test
