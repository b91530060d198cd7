// The option chooser the form services ask through until the generic
// selection dialog exists: a plain modal list titled by the parameters'
// "Titulo=" line, the option marked with a leading "*" chosen at first. Tests
// replace it; the answer is the chosen option (without its "*"), empty when
// the user cancels.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

extern std::function<QString(const QString &Parametros, const QStringList &Opciones)> SeleccionOpciones;

} // namespace qvn
