#include "RegistroProduccion.h"

#include "MDProduccion.h"
#include "MDProduccionExt.h"

#include <genew/forms/RegistroModulos.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

void RegistrarModulosProduccion()
{
    RegistrarModuloDatos(QStringLiteral("TMDProduccion"), [](TComponent *AOwner) { return new TMDProduccion(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDProduccionExt"),
                         [](TComponent *AOwner) { return new TMDProduccionExt(AOwner); });
    // The ledger prices a production entry at the order's actual unit cost,
    // or at the standard price under standard costing.
    TMDAlmacen::TGanchosAlmacen &ganchos = TMDAlmacen::Ganchos();
    ganchos.CalculaPrecioCosteUnitario = [](int NumeroOrden, int Secuencia, const QDateTime &Fecha) {
        return MDProduccion ? MDProduccion->CalculaPrecioCosteUnitario(NumeroOrden, Secuencia, Fecha) : Decimal();
    };
    ganchos.ParametrosTipoCalculoCostes = [] {
        return MDProduccion ? MDProduccion->Parametro(QStringLiteral("TipoCalculoCostes")) : QString();
    };
}

} // namespace qvn
