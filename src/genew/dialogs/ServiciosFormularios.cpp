#include "ServiciosFormularios.h"

namespace qvn {

namespace {
IServiciosFormularios porDefecto;
IServiciosFormularios *registrado = &porDefecto;
} // namespace

IServiciosFormularios &IServiciosFormularios::Registrado()
{
    return *registrado;
}

void IServiciosFormularios::Registrar(IServiciosFormularios *Servicios)
{
    registrado = Servicios ? Servicios : &porDefecto;
}

} // namespace qvn
