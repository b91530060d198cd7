// The figures of an order line that the follow-up forms and listings print:
// the quantity sent (the order-state service) and the quantity still to ship.
// The stock ledger is to answer the pending quantity line by line; until it
// does, it is computed here from the line and what was sent, in this one place.
#pragma once

#include <platform/rtl/Decimal.h>

namespace qvn {

Decimal CantidadEnviadaLinea(int NumeroRegistro, int Linea);
// A "Pendiente" or "Previsto" line's quantity less what was sent, never below
// 0; 0 for a finished or cancelled line and for one that does not exist.
Decimal CantidadPteEnviarLinea(int NumeroRegistro, int Linea);

} // namespace qvn
