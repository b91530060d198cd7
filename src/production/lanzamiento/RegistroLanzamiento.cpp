#include "RegistroLanzamiento.h"

#include "Prodlanz.h"

#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarLanzamientoProduccion()
{
    RegistrarModuloDatos(QStringLiteral("TfPRODLANZ"), [](TComponent *AOwner) { return new TfPRODLANZ(AOwner); });
}

} // namespace qvn
