#include "RegistroDashboard.h"

#include "Genedash.h"
#include "Genewcrm.h"
#include "Genewebb.h"

#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>

namespace qvn {

void RegistrarDashboard()
{
    RegistrarClaseForm(QStringLiteral("fGENEDASH"), ClaseForm<TfGENEDASH>());
    RegistrarClaseForm(QStringLiteral("fGENEWEBB"), ClaseForm<TfGENEWEBB>());
    RegistrarClaseForm(QStringLiteral("fGENEWCRM"), ClaseForm<TfGENEWCRM>());
    GanchosFormularios().insert(QStringLiteral("AbrirMiDashboard"),
                                [](TForm *Principal, TComponent *) { AbrirMiDashboard(Principal); });
}

} // namespace qvn
