// The report of a check's findings: its "$Error$" lines in red and its
// "$Warning$" lines in orange under a title, shown in the detail viewer that
// the main window registers (GanchosPrograma.h).
#pragma once

#include <QString>

namespace qvn {

// The HTML page of the "$Error$" and "$Warning$" lines of the list (others
// ignored, repeated lines once) under the title; "" when there is none.
QString TextoDetalleListaErrores(const QString &ListaErrores, const QString &Titulo);
// Shows that page in the detail viewer; nothing when there is no error or warning.
void VerDetalleListaErrores(const QString &ListaErrores, const QString &Titulo);

} // namespace qvn
