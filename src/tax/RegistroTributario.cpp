#include "RegistroTributario.h"

#include "MDCFactura.h"
#include "MDTicketBAI.h"

#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarModulosTributarios()
{
    RegistrarModuloDatos(QStringLiteral("TMDCFactura"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDCFactura(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDTicketBAI"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDTicketBAI(AOwner); });
}

} // namespace qvn
