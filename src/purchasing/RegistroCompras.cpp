/*
 * Registers factories that build the two purchasing modules under their class names for a given
 * owner, then the module's database objects.
 */
#include "RegistroCompras.h"

#include "MDCompras.h"
#include "MDComprasExt.h"

#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarModulosCompras()
{
    RegistrarModuloDatos(QStringLiteral("TMDCompras"), [](TComponent *AOwner) { return new TMDCompras(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDComprasExt"), [](TComponent *AOwner) { return new TMDComprasExt(AOwner); });
    RegistrarObjetosCompras();
}

} // namespace qvn
