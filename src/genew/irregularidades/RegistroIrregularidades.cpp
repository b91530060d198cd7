/*
 * Ties the form name "fGENEBIRR" to TfGENEBIRR in the registry of form classes.
 */
#include <genew/irregularidades/RegistroIrregularidades.h>

#include <genew/forms/Lanzador.h>
#include <genew/irregularidades/Genebirr.h>

namespace qvn {

void RegistrarIrregularidadesGlobales()
{
    RegistrarClaseForm(QStringLiteral("fGENEBIRR"), ClaseForm<TfGENEBIRR>());
}

} // namespace qvn
