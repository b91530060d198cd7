// Stock figures at a date, read from the running balances of the last
// matching ledger row; the amount of an order line still to ship.
#include "MDAlmacen.h"

#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

QDateTime FechaConsulta(const QDateTime &Fecha)
{
    return QDateTime(Fecha.isValid() ? Fecha.date() : BaseDate(), QTime(0, 0));
}

} // namespace

Decimal TMDAlmacen::StockArticuloFecha(const QString &CodigoArticulo, const QDateTime &Fecha)
{
    if (CodigoArticulo.isEmpty())
        return {};
    try {
        if (Comportamiento(CodigoArticulo) == u"Sin Stock")
            return {};
        return Decimal::FromVariant(Escalar(QStringLiteral("SELECT TOP 1 StockArticulo FROM MOVIMTO WHERE "
                                                           "CodigoArticulo = ? AND Fecha <= ? "
                                                           "ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                                            {CodigoArticulo, FechaConsulta(Fecha)}))
            .value_or(Decimal());
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDAlmacen::StockAlmacenFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                      const QDateTime &Fecha)
{
    if (CodigoArticulo.isEmpty() || CodigoAlmacen.isEmpty())
        return {};
    try {
        if (Comportamiento(CodigoArticulo) == u"Sin Stock")
            return {};
        return Decimal::FromVariant(Escalar(QStringLiteral("SELECT TOP 1 StockAlmacen FROM MOVIMTO WHERE "
                                                           "CodigoArticulo = ? AND CodigoAlmacen = ? AND Fecha <= ? "
                                                           "ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                                            {CodigoArticulo, CodigoAlmacen, FechaConsulta(Fecha)}))
            .value_or(Decimal());
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDAlmacen::StockVersion(const QString &CodigoArticulo, const QString &Version)
{
    if (CodigoArticulo.isEmpty())
        return {};
    try {
        return Decimal::FromVariant(Escalar(QStringLiteral("SELECT TOP 1 StockVersion FROM MOVIMTO WHERE "
                                                           "CodigoArticulo = ? AND Version = ? "
                                                           "ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                                            {CodigoArticulo, Version}))
            .value_or(Decimal());
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDAlmacen::ImportePteEnviarPedido(int NumeroRegistro, int Linea, const QString &TipoCalculo)
{
    if (NumeroRegistro == 0)
        return {};
    try {
        return Decimal::FromVariant(Escalar(QStringLiteral("SELECT dbo.fnZembro_ImportePteEnviarPedido(?, ?, ?)"),
                                            {NumeroRegistro, Linea, TipoCalculo}))
            .value_or(Decimal());
    } catch (const sql::SqlError &) {
        return {};
    }
}

} // namespace qvn
