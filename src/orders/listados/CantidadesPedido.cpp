/*
 * Writes the SQL call for an order line's pending quantity and asks MDAlmacen for an article's
 * stock, a default Decimal without it.
 */
#include "CantidadesPedido.h"

#include <warehouse/MDAlmacen.h>

namespace qvn {

QString ExpresionCantidadPendiente(const QString &Alias)
{
    return QStringLiteral("dbo.fnZembro_CantidadPteEnviarPedido(") + Alias + QStringLiteral(".NumeroRegistro, ") +
           Alias + QStringLiteral(".Linea)");
}

Decimal StockArticuloActual(const QString &CodigoArticulo)
{
    return MDAlmacen ? MDAlmacen->StockArticulo(CodigoArticulo) : Decimal();
}

} // namespace qvn
