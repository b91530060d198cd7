// The bank entities and their branches (ENTIDAD): a grid keyed by the pair of
// codes, which the user types and can never change afterwards.
// The form is TfEFECENTI, declared here rather than as a class of its own.
#include "RegistroMaestros.h"

namespace qvn {

TDeclaracionMaestro DeclaracionEntidades()
{
    return TMaestro("fEFECENTI", "ENTIDAD", "Maestro de Entidades Bancarias y Sucursales")
        .Rejilla()
        .DimensionEstandar()
        .Clave("CodigoEntidad", "CodigoSucursal")
        .ConsultarClaveEnRejilla()
        .RefrescarTrasGrabar()
        .SinRefrescoTrasEliminacionMultiple()
        .AvisoModificacion(AvisoRegistroNoGrabable)
        .AvisoAlta("¡ El registro no ha sido grabado !")
        .Columna("CodigoEntidad", "C.Entidad")
        .Columna("CodigoSucursal", "C.Sucursal")
        .Columna("NombreEntidad", "Nombre Entidad")
        .Columna("NombreSucursal", "Nombre Sucursal")
        .Columna("Poblacion", "Población");
}

} // namespace qvn
