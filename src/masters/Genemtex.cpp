// The standard texts (TEXTO) the documents insert: a text of type "Plantilla"
// is a form of labelled lines the user fills in when inserting it. The window
// never closes over a pending change.
// The form is TfGENEMTEX, declared here rather than as a class of its own.
#include "RegistroMaestros.h"

namespace qvn {

TDeclaracionMaestro DeclaracionTextos()
{
    return TMaestro("fGENEMTEX", "TEXTO", "Maestro de Textos")
        .Tamano(620, 420)
        .CierreSoloSinEdicion()
        .SinRefrescoTrasEliminacionMultiple()
        .Columna("Codigo", "Código")
        .Columna("Descripcion", "Descripción")
        .Columna("Tipo", "Tipo", {.Valores = {QStringLiteral("Plantilla")}})
        .Columna("Texto", "Texto", {.Alto = 240});
}

} // namespace qvn
