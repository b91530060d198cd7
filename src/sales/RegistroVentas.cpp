#include <sales/RegistroVentas.h>

#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <sales/Factbirr.h>
#include <sales/MDFacturacionExt.h>

namespace qvn {

void RegistrarFormsVentas()
{
    RegistrarClaseForm(QStringLiteral("fFACTBIRR"), ClaseForm<TfFACTBIRR>());
}

void RegistrarModulosVentas()
{
    RegistrarModuloDatos(QStringLiteral("TMDFacturacion"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDFacturacion(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDFacturacionExt"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDFacturacionExt(AOwner); });
}

} // namespace qvn
