/*
 * Registers the receipt form from its declaration first, then aliases that registration by class
 * name.
 */
#include "RegistroEntradas.h"

#include "Ccomrece.h"

#include <genew/forms/Lanzador.h>

namespace qvn {

void RegistrarEntradas()
{
    RegistrarMaestro<TfCCOMRECE>(DeclaracionEntradas);
    RegistrarClaseForm(QStringLiteral("TfCCOMRECE"), ClaseFormRegistrada(QStringLiteral("fCCOMRECE")));
}

} // namespace qvn
