// Ctrl+Delete in a grid of lines, as every master and document window takes
// it: the browsed line deleted once the user confirms.
#pragma once

#include <platform/ui/VirtualKeys.h>

#include <QString>
#include <functional>

namespace qvn {

class TDataSet;

// The key consumed, also while a line is edited or inserted (then nothing is
// deleted), and the line deleted after "¿ Está seguro de querer eliminar la
// linea ?" is answered "SI". A failure reaches Fallo with its text, or as an
// abort (the deletion refused, its reason already told); by default every
// failure gives the warning "¡No ha sido posible eliminar la línea!".
void EliminarLineaConTeclado(TDataSet *Tabla, Word &Key, TShiftState Shift,
                             const std::function<void(const QString &Motivo, bool Abortado)> &Fallo = {});

} // namespace qvn
