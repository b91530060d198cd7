#include <sales/RegistroVentas.h>

#include <genew/forms/Lanzador.h>
#include <sales/Factbirr.h>

namespace qvn {

void RegistrarFormsVentas()
{
    RegistrarClaseForm(QStringLiteral("fFACTBIRR"), ClaseForm<TfFACTBIRR>());
}

} // namespace qvn
