// Adding a line of text under another text: how dictated text joins what a control holds.
#pragma once

#include <QString>

namespace qvn {

// Existente when Nuevo is empty, Nuevo when Existente is, else Existente +
// CR LF + Nuevo; one final CR LF then goes and the result is trimmed.
QString AgregarLinea(const QString &Nuevo, const QString &Existente);

} // namespace qvn
