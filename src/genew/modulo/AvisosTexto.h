// The notices kept in a record's notice text: sections that each begin with a
// header line such as "Aviso de Pedido:" and run to the next line holding
// "Aviso de" or "Observaciones de".
#pragma once

#include <QString>

namespace qvn {

// The section under the header line Tipo (the text from its start when no
// line is Tipo), trimmed; empty for a blank text.
QString ExtraerAviso(const QString &Tipo, const QString &TextoAviso);
// A non-empty section in the detail viewer, titled Tipo without its final ":".
void MostrarAviso(const QString &Tipo, const QString &TextoAviso);

} // namespace qvn
