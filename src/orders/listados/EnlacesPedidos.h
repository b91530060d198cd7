// The way from the order follow-up forms back to order entry: the user's
// right is checked on the title the links name and on the title the order
// form carries in the menu, so that a program set to "Ninguno" in the menu
// is never reached by a link of another name.
#pragma once

#include <QString>

namespace qvn {

// Whether the signed-in user may open every one of the titles (each refusal warns by itself).
bool AccesoProgramasAutorizado(const QStringList &Titulos);
// Opens order entry ("fPEDIPEDI") on the order; closes it again when the order is not found.
void AccederAPedidoCliente(int NumeroRegistro);

} // namespace qvn
