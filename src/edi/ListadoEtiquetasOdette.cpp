#include "ListadoEtiquetasOdette.h"

namespace qvn {

QString EtiquetaOdetteDesde;
QString EtiquetaOdetteHasta;
QString FechaEnvioEtiquetasOdette;

} // namespace qvn
