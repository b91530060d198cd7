#include "RegistroContabilidad.h"

#include "MDContabilidad.h"
#include "ObjetosBDContabilidad.h"

#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarModulosContabilidad()
{
    RegistrarObjetosBDContabilidad();
    RegistrarModuloDatos(QStringLiteral("TMDContabilidad"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDContabilidad(AOwner); });
    TGanchosContabilidad &ganchos = GanchosContabilidad();
    ganchos.GetEjercicio = [](const QDate &Fecha) { return TMDContabilidad::GetEjercicio(Fecha); };
}

} // namespace qvn
