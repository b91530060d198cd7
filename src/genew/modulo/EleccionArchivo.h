// A shared file dialog run for one choice, left as the other callers set it.
#pragma once

#include <genew/modulo/DialogosComunes.h>

namespace qvn {

// The dialog run with a title, a filter (its first kind chosen) and a
// proposed name, its previous title and filter put back after: the file
// chosen, "" when cancelled.
QString ElegirArchivo(TFileDialog &Dialogo, const QString &Titulo, const QString &Filtro, const QString &Propuesto);

} // namespace qvn
