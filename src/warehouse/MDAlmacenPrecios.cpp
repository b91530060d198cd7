// The article's average cost kept by the ledger, now and at a date.
#include "MDAlmacen.h"

#include <platform/sql/SqlEngine.h>

namespace qvn {

Decimal TMDAlmacen::PrecioMedio(const QString &CodigoArticulo)
{
    if (CodigoArticulo.isEmpty())
        return {};
    try {
        return Decimal::FromVariant(Escalar(QStringLiteral("SELECT TOP 1 PrecioMedio FROM MOVIMTO WHERE CodigoArticulo "
                                                           "= ? ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                                            {CodigoArticulo}))
            .value_or(Decimal());
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDAlmacen::PrecioMedioFecha(const QString &CodigoArticulo, const QDateTime &Fecha)
{
    Decimal precio;
    try {
        precio = Decimal::FromVariant(Escalar(QStringLiteral("SELECT TOP 1 PrecioMedio FROM MOVIMTO WHERE "
                                                             "CodigoArticulo = ? AND Fecha <= ? "
                                                             "ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                                              {CodigoArticulo, Fecha}))
                     .value_or(Decimal());
        if (precio.IsZero())
            precio =
                Decimal::FromVariant(
                    Escalar(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo}))
                    .value_or(Decimal());
    } catch (const sql::SqlError &) {
    }
    return precio;
}

} // namespace qvn
