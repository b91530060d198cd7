// The currencies (MONEDA): a grid-layout master; rounding is "SI" or "NO".
#include "RegistroMaestros.h"

namespace qvn {

TDeclaracionMaestro DeclaracionMonedas()
{
    return TMaestro("fFACTMONE", "MONEDA", "Maestro de Monedas")
        .Rejilla()
        .Tamano(620, 320)
        .Columna("Codigo", "Código")
        .Columna("Descripcion", "Descripción")
        .Columna("Abreviatura", "Abrev")
        .Columna("Cambio", "Cambio", {.Formato = "#,###.##"})
        .Columna("Redondeo", "Redondeo", SoloSiNo("SI"))
        .Columna("Decimales", "Decimales", {.Valores = {"0", "1", "2", "3", "4", "5"}})
        .Columna("AbreviaturaInternacional", "Internacional");
}

} // namespace qvn
