#include "RegistroEnvios.h"

#include "Factempa.h"
#include "Factexpt.h"
#include "MDServiciosWeb.h"

#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarModulosEnvios()
{
    RegistrarModuloDatos(QStringLiteral("TMDServiciosWeb"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDServiciosWeb(AOwner); });
}

void RegistrarFormsEnvios()
{
    RegistrarMaestro<TfFACTEMPA>(DeclaracionListaEmpaque);
    RegistrarClaseForm(QStringLiteral("fFACTEXPT"), ClaseForm<TfFACTEXPT>());
}

} // namespace qvn
