#include "RegistroMaestros.h"

#include "Factagru.h"
#include "Factmone.h"
#include "Factpago.h"
#include "Factseri.h"

#include <genew/forms/Lanzador.h>

namespace qvn {

void RegistrarFormsMaestros()
{
    RegistrarClaseForm(QStringLiteral("fFACTPAGO"), ClaseForm<TfFACTPAGO>());
    RegistrarClaseForm(QStringLiteral("fFACTMONE"), ClaseForm<TfFACTMONE>());
    RegistrarClaseForm(QStringLiteral("fFACTAGRU"), ClaseForm<TfFACTAGRU>());
    RegistrarClaseForm(QStringLiteral("fFACTSERI"), ClaseForm<TfFACTSERI>());
}

} // namespace qvn
