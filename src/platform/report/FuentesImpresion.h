// The one table of font families for everything printed: the families the
// layouts and formats name are served by metric-compatible free fonts, so
// widths agree between the screen, the printer and PDF files.
#pragma once

#include <QString>

namespace qvn {

// The family installed for a family a layout names ("Arial", "Ariel",
// "Times New Roman", "Courier New" ...); unknown names stay as they are.
QString FamiliaInstalada(const QString &Nombre);

} // namespace qvn
