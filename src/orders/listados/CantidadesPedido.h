// The figures of an order line that the follow-up forms and listings print,
// as the stock ledger answers them: the quantity still to ship as an SQL
// expression inside a statement (its database function), and an article's
// stock now.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>

namespace qvn {

// The pending quantity of the LPEDIDO row of that alias inside a SELECT.
QString ExpresionCantidadPendiente(const QString &Alias);
Decimal StockArticuloActual(const QString &CodigoArticulo);

} // namespace qvn
