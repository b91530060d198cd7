#include "BusquedaDatos.h"

namespace qvn {

namespace {
IBusquedaDatos *registrada = nullptr;
}

IBusquedaDatos *BusquedaDatos()
{
    return registrada;
}

void RegistrarBusquedaDatos(IBusquedaDatos *Busqueda)
{
    registrada = Busqueda;
}

} // namespace qvn
