#include "RegistroOfProveedor.h"

#include "MDOfProveedor.h"

#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarModulosOfProveedor()
{
    RegistrarModuloDatos(QStringLiteral("TMDOfProveedor"),
                         [](TComponent *AOwner) { return new TMDOfProveedor(AOwner); });
}

} // namespace qvn
