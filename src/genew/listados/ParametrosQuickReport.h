// The company's listing look applied to a report before it runs: the printer
// margin, the colour scheme of bands and labels, the compression of positions,
// widths and font sizes, and the listing font (general parameters).
#pragma once

#include <QString>

namespace qvn {

class TComponent;
class TQuickRep;

struct TParametrosQuickReport
{
    double MargenIzquierdoImpresora = 0;                       // 0: the report's own
    QString TipoCombinacionTramas;                             // "Standard", "Basica", "Blanco y Negro", ...
    double FCompresionListados = 0;                            // positions and widths
    double FCompresionTLetraListados = 0;                      // font sizes
    QString TipoLetraListados = QStringLiteral("Por Defecto"); // keeps each component's font
};

// The general parameters as they are now in the company database.
TParametrosQuickReport ParametrosQuickReportGenerales();

// Sender is the listing form owning the report's bands and controls. Never
// raises: an error stops the remaining adjustments silently.
void AplicarParametrosQuickReport(TComponent *Sender, TQuickRep *QuickReport, const TParametrosQuickReport &P);
void AplicarParametrosQuickReport(TComponent *Sender, TQuickRep *QuickReport);

} // namespace qvn
