#include "RegistroEnvios.h"

#include "Factempa.h"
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
}

} // namespace qvn
