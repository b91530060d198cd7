#include "RegistroEnvios.h"

#include "MDServiciosWeb.h"

#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarModulosEnvios()
{
    RegistrarModuloDatos(QStringLiteral("TMDServiciosWeb"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDServiciosWeb(AOwner); });
}

} // namespace qvn
