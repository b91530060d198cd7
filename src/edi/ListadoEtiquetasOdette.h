// The Odette label listing ("fODETLETI") without its window: the presets its
// openers set (the first and last label code it lists and its date choice,
// read while it is created), the structure text of its label table, and the
// filling of that table from the label rows of the packing step, one row per
// label printed, with the label serial numbers taken from the EDI
// parameters' counter.
#pragma once

#include <QString>

#include <optional>

namespace qvn {

class TDataSet;

extern QString EtiquetaOdetteDesde;
extern QString EtiquetaOdetteHasta;
extern QString FechaEnvioEtiquetasOdette;

// The date choice that prints each label row's own date.
inline const QString FechaEtiquetaOdette = QStringLiteral("Fecha Etiqueta");

const QString &EstructuraEtiquetasOdette();

struct TSeleccionEtiquetasOdette
{
    QString Desde, Hasta = QStringLiteral("zzzzzzzzzzzzzzzzzzzz");
    // A date text printed on every label, or FechaEtiquetaOdette.
    QString FechaEnvio = FechaEtiquetaOdette;
    int Etiquetas = 1, Copias = 1;
};

// N consecutive label serial numbers taken from PARAODET.ContadorEtiquetas
// in one statement, so that users listing at once never share one: the
// first, or none after the warning.
std::optional<qint64> ReservarContadorEtiquetasOdette(int N);

// Fills the (new) label table from the ODETTE rows of the range in code
// order; answers the label rows written. With the counter mode "Contador
// Etiquetas" each row gives Etiquetas labels numbered from the counter, which
// advances by as many; in the other modes a row keeps its own serial number
// and its Etiquetas labels are printed as copies of one label row.
int RellenarEtiquetasOdette(TDataSet &Temporal, const TSeleccionEtiquetasOdette &Seleccion);

} // namespace qvn
