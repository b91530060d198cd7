#include "RegistroRutas.h"

#include "Prodeopa.h"
#include "Prodldhr.h"
#include "Prodruta.h"

namespace qvn {

void RegistrarFormsRutas()
{
    RegistrarMaestro<TfPRODRUTA>(DeclaracionRutas);
    RegistrarMaestro<TfPRODEOPA>(DeclaracionEspecificacionesOperacion);
    RegistrarClaseForm(QStringLiteral("fPRODLDHR"), ClaseForm<TfPRODLDHR>());
}

} // namespace qvn
