#include "RegistroProduccion.h"

#include "MDProduccion.h"
#include "MDProduccionExt.h"

#include <genew/forms/RegistroModulos.h>
#include <quality/GanchosInspeccion.h>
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
    // The quality forms post, undo, state and fill in reports through these
    // (the quality module does not link this one).
    TGanchosInspeccion &inspeccion = GanchosInspeccion();
    inspeccion.GenerarInformeInspeccion = [](const QString &NumeroDocumento, const QString &Modo) {
        return MDProduccion ? MDProduccion->GenerarInformeInspeccion(NumeroDocumento, Modo) : 0;
    };
    inspeccion.ActualizaInspeccion = [](int NumeroInforme) {
        if (MDProduccion)
            MDProduccion->ActualizaInspeccion(NumeroInforme);
    };
    inspeccion.DesactualizaInspeccion = [](int NumeroInforme, const QString &DatosAnteriores) {
        if (MDProduccion)
            MDProduccion->DesactualizaInspeccion(NumeroInforme, DatosAnteriores);
    };
    inspeccion.GenerarInformeNoConformidad = [](const QString &NumeroDocumento) {
        if (MDProduccion)
            MDProduccion->GenerarInformeNoConformidad(NumeroDocumento);
    };
    inspeccion.EliminaTraspasosMaterialInspeccionado = [](int NumeroInforme, const QString &CodigoArticulo) {
        if (MDProduccion)
            MDProduccion->EliminaTraspasosMaterialInspeccionado(NumeroInforme, CodigoArticulo);
    };
}

} // namespace qvn
