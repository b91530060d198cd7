// The inspection-report routines of the production data module that the
// quality forms call: generating a document's report, posting a finished
// report to its document and undoing it, its state, its non-conformity
// reports, the removal of its material transfers and its automatic fill-in.
// Production installs them when it registers (it links this module, not the
// reverse). Until then posting, unposting, the non-conformity generation and
// the transfers do nothing, generation creates no report, and the state and
// the fill-in are this module's own (EstadoInspeccion.h).
#pragma once

#include <QString>
#include <functional>

namespace qvn {

struct TGanchosInspeccion
{
    std::function<int(const QString &NumeroDocumento, const QString &Modo)> GenerarInformeInspeccion;
    std::function<void(int NumeroInforme)> ActualizaInspeccion;
    std::function<void(int NumeroInforme, const QString &DatosAnteriores)> DesactualizaInspeccion;
    std::function<bool(int NumeroInforme)> AsignaEstadoInspeccion;
    std::function<void(int NumeroInforme, const QString &Estado)> CumplimentaInspeccion;
    std::function<void(const QString &NumeroDocumento)> GenerarInformeNoConformidad;
    std::function<void(int NumeroInforme, const QString &CodigoArticulo)> EliminaTraspasosMaterialInspeccionado;
};

TGanchosInspeccion &GanchosInspeccion();

} // namespace qvn
