#include "RegistroRutas.h"

#include "Prodeopa.h"
#include "Prodruta.h"

namespace qvn {

void RegistrarFormsRutas()
{
    RegistrarMaestro<TfPRODRUTA>(DeclaracionRutas);
    RegistrarMaestro<TfPRODEOPA>(DeclaracionEspecificacionesOperacion);
}

} // namespace qvn
