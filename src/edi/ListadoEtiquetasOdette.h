// The presets of the Odette label listing ("fODETLETI"): the first and last
// label code it lists and its date choice. Callers set them before opening it
// by name; the listing reads them while it is created.
#pragma once

#include <QString>

namespace qvn {

extern QString EtiquetaOdetteDesde;
extern QString EtiquetaOdetteHasta;
extern QString FechaEnvioEtiquetasOdette;

} // namespace qvn
