// The figures of an order line that the follow-up forms and listings print:
// the quantity sent (the order-state service's database function) and the
// quantity still to ship, and an article's stock now. The stock ledger is to
// answer the pending quantity and the stock itself; until it does, they are
// computed here, in this one place, as one SQL expression and its reading.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>

namespace qvn {

// The pending quantity of the LPEDIDO row of that alias inside a SELECT: a
// "Pendiente" or "Previsto" line's quantity less what was sent, never below
// 0; 0 for a finished or cancelled line.
QString ExpresionCantidadPendiente(const QString &Alias);
// The same for one line; 0 for one that does not exist.
Decimal CantidadPteEnviarLinea(int NumeroRegistro, int Linea);
Decimal StockArticuloActual(const QString &CodigoArticulo);

} // namespace qvn
