// A text wrapped in HTML by attributes (colour, bold), for the reports the
// program shows in its HTML viewer.
#pragma once

#include <QString>

namespace qvn {

// Each attribute of the comma list, in order, wraps the text: "Color=Rojo",
// "Azul", "Verde", "Amarillo", "Cyan", "Magenta", "Morado" in a font of that
// colour, "Negrita" in bold; other attributes are ignored.
QString FmtTextoHTML(const QString &Atributos, const QString &Texto);

} // namespace qvn
