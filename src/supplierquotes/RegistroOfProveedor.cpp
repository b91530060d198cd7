/*
 * Registers the supplier quotation data module, the offer master and the other quotation forms
 * under the names they are opened by.
 */
#include "RegistroOfProveedor.h"

#include "MDOfProveedor.h"
#include "Oprodofe.h"
#include "Oproldof.h"
#include "Oproofer.h"

#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>

namespace qvn {

void RegistrarModulosOfProveedor()
{
    RegistrarModuloDatos(QStringLiteral("TMDOfProveedor"),
                         [](TComponent *AOwner) { return new TMDOfProveedor(AOwner); });
    RegistrarMaestro<TfOPROOFER>(DeclaracionOfertasProveedor);
    // Follows the master's registration because it looks up the class under fOPROOFER and gives it
    // a second name.
    RegistrarClaseForm(QStringLiteral("TfOPROOFER"), ClaseFormRegistrada(QStringLiteral("fOPROOFER")));
    RegistrarClaseForm(QStringLiteral("fOPROLDOF"), ClaseForm<TfOPROLDOF>());
    RegistrarClaseForm(QStringLiteral("fOPROLDSO"), ClaseForm<TfOPROLDSO>());
    RegistrarClaseForm(QStringLiteral("fOPRODOFE"), ClaseForm<TfOPRODOFE>());
}

} // namespace qvn
