// The grouping types of delivery notes into invoices (AGRPCION): a grid
// master keyed by a typed code of two characters.
// The form is TfFACTAGRU, declared here rather than as a class of its own.
#include "RegistroMaestros.h"

namespace qvn {

TDeclaracionMaestro DeclaracionTiposAgrupacion()
{
    return TMaestro("fFACTAGRU", "AGRPCION", "Maestro de Tipos de Agrupación")
        .Rejilla()
        .Tamano(680, 320)
        .ComprobarSoloColumnaSeleccionada()
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .Columna("Codigo", "Código")
        .Columna("Descripcion", "Descripción")
        .Columna("AgruparAlbaranes", "Agr.Albarán", SoloSiNo("SI"))
        .Columna("AgruparDirecciones", "Agr.Dirección", SoloSiNo("NO"))
        .Columna("AgruparAgentes", "Agr.Agentes", SoloSiNo("NO"))
        .Columna("AgruparFormasPago", "Agr.Forma Pago", SoloSiNo("NO"))
        .Columna("AgruparSuPedido", "Agr.Su Pedido", SoloSiNo("SI"));
}

} // namespace qvn
