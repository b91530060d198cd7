#include "RegistroResponsabilidad.h"

#include "Generesp.h"

#include <genew/forms/Lanzador.h>

namespace qvn {

void RegistrarResponsabilidadDocumental()
{
    RegistrarClaseForm(QStringLiteral("fGENERESP"), ClaseForm<TfGENERESP>());
}

} // namespace qvn
