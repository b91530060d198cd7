// The main window of user ADMIN on company 1 with the order, stock and sales
// modules and the order entry forms registered by name: what the tests of
// the order forms start from.
#pragma once

#include <support/ImprimirQString.h>
#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <orders/entrada/RegistroEntradaPedidos.h>

namespace qvn::test {

class EntradaPedidosFixture : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosComerciales();
        RegistrarFormsPedidos();
    }
};

} // namespace qvn::test
