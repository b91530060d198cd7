/*
 * Ties the name "fGENECSQL" to the form type TfGENECSQL through the launcher's registration call.
 */
#include <genew/consultas/RegistroConsultas.h>

#include <genew/consultas/Genecsql.h>
#include <genew/forms/Lanzador.h>

namespace qvn {

void RegistrarConsultasSQL()
{
    RegistrarClaseForm(QStringLiteral("fGENECSQL"), ClaseForm<TfGENECSQL>());
}

} // namespace qvn
