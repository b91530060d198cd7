// Stock figures: current totals through the warehouse's database functions,
// figures at a date or of one dimension from the running balances of the last
// matching ledger row, the combined stock of several dimensions, and the dates
// and attributes of a batch. Nothing here writes.
#include "MDAlmacen.h"

#include "FuncionesAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// Answers how much of an article is in stock, in total or by warehouse, batch, version or
// location, and also finds a batch's reservation, expiry date and version. Current figures mostly
// go through FuncionStock to a database function, while figures at a date go through SaldoFecha,
// which also hands back a movement number. Single-balance lookups at a date first pass
// FechaConsulta, which cuts the time of day and turns an invalid date into BaseDate(). Apart from
// one StockLote overload, which throws, a database error comes back as zero, false or an empty
// value, so callers cannot tell it from a true absence.
QDateTime FechaConsulta(const QDateTime &Fecha)
{
    return QDateTime(Fecha.isValid() ? Fecha.date() : BaseDate(), QTime(0, 0));
}

} // namespace

// Funcion is joined into the statement text, so it must be a fixed name from the code; the
// arguments are bound. A result that gives no number counts as zero, and so does a database error.
Decimal TMDAlmacen::FuncionStock(const QString &Funcion, const QVariantList &Argumentos) const
{
    try {
        // One question mark per argument: two arguments give "SELECT dbo.fnZembro_StockAlmacen(?,
        // ?)". The list order must therefore be the parameter order of the database function.
        QStringList marcas(Argumentos.size(), QStringLiteral("?"));
        return Decimal::FromVariant(
                   bd::Valor(QStringLiteral("SELECT dbo.") + Funcion + u'(' + marcas.join(QStringLiteral(", ")) + u')',
                             Argumentos, *Enlace()))
            .value_or(Decimal());
    } catch (const sql::SqlError &) {
        return {};
    }
}

// Shared path of the dated figures and of StockUbicacion. ColumnaSaldo picks the running balance
// to read, and ColumnaFiltro with Valor narrows the rows; StockArticuloFecha leaves both empty for
// the whole article. NumeroMovimiento is 0 whenever the article is empty, keeps no stock or the
// query fails.
Decimal TMDAlmacen::SaldoFecha(const QString &ColumnaSaldo, const QString &CodigoArticulo, const QString &ColumnaFiltro,
                               const QString &Valor, const QDateTime &Fecha, int &NumeroMovimiento)
{
    NumeroMovimiento = 0;
    if (CodigoArticulo.isEmpty())
        return {};
    try {
        // Articles that keep no stock answer zero before the ledger is read. The check sits inside
        // the try so that an SqlError raised by it also ends as zero.
        if (Comportamiento(CodigoArticulo) == u"Sin Stock")
            return {};
        return SaldoUltimaFila(*Enlace(), ColumnaSaldo, CodigoArticulo, ColumnaFiltro, Valor, Fecha, NumeroMovimiento);
    } catch (const sql::SqlError &) {
        // SaldoUltimaFila receives the number by reference, so it is cleared again here: a zero
        // from a failed query must not carry a movement number.
        NumeroMovimiento = 0;
        return {};
    }
}

Decimal TMDAlmacen::StockArticulo(const QString &CodigoArticulo)
{
    return FuncionStock(QStringLiteral("fnZembro_StockArticulo"), {CodigoArticulo});
}

Decimal TMDAlmacen::StockArticulo(const QString &CodigoArticulo, const QString &CodigoAlmacen, const QString &Version,
                                  const QString &NumeroLote, const QString &Ubicacion)
{
    // The empty date means no date was asked for. It reaches StockCombinado as it is, without
    // becoming BaseDate().
    return StockArticuloFecha(CodigoArticulo, CodigoAlmacen, Version, NumeroLote, Ubicacion, {});
}

Decimal TMDAlmacen::StockArticuloFecha(const QString &CodigoArticulo, const QDateTime &Fecha)
{
    int numero = 0;
    return SaldoFecha(QStringLiteral("StockArticulo"), CodigoArticulo, {}, {}, FechaConsulta(Fecha), numero);
}

// Unlike the overload for the whole article, this one hands Fecha on unchanged, with its time of
// day, and an invalid date stays invalid.
Decimal TMDAlmacen::StockArticuloFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                       const QString &Version, const QString &NumeroLote, const QString &Ubicacion,
                                       const QDateTime &Fecha)
{
    try {
        return StockCombinado(*Enlace(), CodigoArticulo, CodigoAlmacen, Version, NumeroLote, Ubicacion, Fecha);
    } catch (const sql::SqlError &) {
        return {};
    }
}

Decimal TMDAlmacen::StockAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen)
{
    return FuncionStock(QStringLiteral("fnZembro_StockAlmacen"), {CodigoArticulo, CodigoAlmacen});
}

Decimal TMDAlmacen::StockAlmacenFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                      const QDateTime &Fecha)
{
    int numero = 0;
    // An empty warehouse gives zero here and does not widen the figure to the whole article;
    // GetInventarioArticulo switches to StockArticuloFecha for that case.
    if (CodigoAlmacen.isEmpty())
        return {};
    return SaldoFecha(QStringLiteral("StockAlmacen"), CodigoArticulo, QStringLiteral("CodigoAlmacen"), CodigoAlmacen,
                      FechaConsulta(Fecha), numero);
}

Decimal TMDAlmacen::StockLote(const QString &CodigoArticulo, const QString &NumeroLote)
{
    return FuncionStock(QStringLiteral("fnZembro_StockLote"), {CodigoArticulo, NumeroLote});
}

// Current balance of a batch with its movement number, read from the ledger and not from the
// database function the shorter overload uses. This is the variant that reports a database error
// by throwing EAbortStock, so a caller does not mistake a failure for an empty batch.
Decimal TMDAlmacen::StockLote(const QString &CodigoArticulo, const QString &NumeroLote, int &NumeroMovimiento)
{
    NumeroMovimiento = 0;
    if (CodigoArticulo.isEmpty())
        return {};
    Decimal stock;
    try {
        if (Comportamiento(CodigoArticulo) == u"Sin Stock")
            return {};
        stock = SaldoUltimaFila(*Enlace(), QStringLiteral("StockLote"), CodigoArticulo, QStringLiteral("NumeroLote"),
                                NumeroLote, {}, NumeroMovimiento);
    } catch (const sql::SqlError &) {
        NumeroMovimiento = 0;
        throw EAbortStock(QStringLiteral("Error localizando el stock del artículo ") + CodigoArticulo);
    }
    // A balance that LoteACero takes as zero is returned as exactly zero with movement number 0,
    // so a caller does not go on with the number of a used-up batch.
    if (ElLoteEstaACero(stock)) {
        NumeroMovimiento = 0;
        return {};
    }
    return stock;
}

Decimal TMDAlmacen::StockLoteFecha(const QString &CodigoArticulo, const QString &NumeroLote, const QDateTime &Fecha)
{
    int numero = 0;
    return StockLoteFecha(CodigoArticulo, NumeroLote, Fecha, numero);
}

// Same zero rule as the StockLote overload with a movement number, but a database error has
// already become zero in SaldoFecha and does not throw.
Decimal TMDAlmacen::StockLoteFecha(const QString &CodigoArticulo, const QString &NumeroLote, const QDateTime &Fecha,
                                   int &NumeroMovimiento)
{
    const Decimal stock = SaldoFecha(QStringLiteral("StockLote"), CodigoArticulo, QStringLiteral("NumeroLote"),
                                     NumeroLote, FechaConsulta(Fecha), NumeroMovimiento);
    if (!ElLoteEstaACero(stock))
        return stock;
    NumeroMovimiento = 0;
    return {};
}

Decimal TMDAlmacen::StockVersion(const QString &CodigoArticulo, const QString &Version)
{
    return FuncionStock(QStringLiteral("fnZembro_StockVersion"), {CodigoArticulo, Version});
}

Decimal TMDAlmacen::StockVersionFecha(const QString &CodigoArticulo, const QString &Version, const QDateTime &Fecha)
{
    int numero = 0;
    return StockVersionFecha(CodigoArticulo, Version, Fecha, numero);
}

Decimal TMDAlmacen::StockVersionFecha(const QString &CodigoArticulo, const QString &Version, const QDateTime &Fecha,
                                      int &NumeroMovimiento)
{
    return SaldoFecha(QStringLiteral("StockVersion"), CodigoArticulo, QStringLiteral("Version"), Version,
                      FechaConsulta(Fecha), NumeroMovimiento);
}

// Reads the ledger balance with an empty date, where the other current figures by one dimension
// have a database function. The date skips FechaConsulta on purpose of the call: BaseDate() would
// be a real limit, the empty value is not a date at all.
Decimal TMDAlmacen::StockUbicacion(const QString &CodigoArticulo, const QString &Ubicacion)
{
    int numero = 0;
    return SaldoFecha(QStringLiteral("StockUbicacion"), CodigoArticulo, QStringLiteral("Ubicacion"), Ubicacion, {},
                      numero);
}

Decimal TMDAlmacen::StockUbicacionFecha(const QString &CodigoArticulo, const QString &Ubicacion, const QDateTime &Fecha)
{
    int numero = 0;
    return StockUbicacionFecha(CodigoArticulo, Ubicacion, Fecha, numero);
}

Decimal TMDAlmacen::StockUbicacionFecha(const QString &CodigoArticulo, const QString &Ubicacion, const QDateTime &Fecha,
                                        int &NumeroMovimiento)
{
    return SaldoFecha(QStringLiteral("StockUbicacion"), CodigoArticulo, QStringLiteral("Ubicacion"), Ubicacion,
                      FechaConsulta(Fecha), NumeroMovimiento);
}

Decimal TMDAlmacen::StockConsignacion(const QString &CodigoArticulo, const QString &Version)
{
    return FuncionStock(QStringLiteral("fnZembro_StockConsignacion"), {CodigoArticulo, Version});
}

bool TMDAlmacen::ElLoteEstaACero(const Decimal &Cantidad)
{
    return LoteACero(Cantidad);
}

bool TMDAlmacen::EsLoteReservado(const QString &CodigoArticulo, const QString &NumeroLote)
{
    // The extension answers in place of the code below when it both lists the method and is
    // loaded; its result is final.
    if (MetodoExtImplementado(QStringLiteral("EsLoteReservado")) && MDAlmacenExt)
        return MDAlmacenExt->EsLoteReservado(CodigoArticulo, NumeroLote);
    if (CodigoArticulo.isEmpty())
        return false;
    // The reservation is written article;batch inside a longer text: its
    // wildcard characters are taken literally.
    QString patron = CodigoArticulo + u';' + NumeroLote;
    // The opening bracket must be replaced first, because the other two replacements add brackets
    // of their own. Article A_1 with batch L5 becomes "A[_]1;L5"; with the bracket done last,
    // "[_]" would itself be rewritten and stop matching a plain underscore.
    patron.replace(u'[', QStringLiteral("[[]"))
        .replace(u'%', QStringLiteral("[%]"))
        .replace(u'_', QStringLiteral("[_]"));
    try {
        // The order number itself is not used; a valid value means that some order not in state
        // Cerrada holds the text. A NULL Situacion fails the <> test, so such an order does not
        // count.
        return bd::Valor(QStringLiteral("SELECT TOP 1 Numero FROM ORDEN WHERE Situacion <> 'Cerrada' AND "
                                        "NumerosLoteReservados LIKE ?"),
                         {u'%' + patron + u'%'}, *Enlace())
            .isValid();
    } catch (const sql::SqlError &) {
        return false;
    }
}

QDateTime TMDAlmacen::FechaUltimoMovimiento(const QString &CodigoArticulo)
{
    return FechaUltimoMovimientoAlmacen(CodigoArticulo, {});
}

QDateTime TMDAlmacen::FechaUltimoMovimientoAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen)
{
    if (CodigoArticulo.isEmpty())
        return {};
    try {
        QString sentencia = QStringLiteral(
            "SELECT TOP 1 Fecha FROM MOVIMTO WHERE CodigoArticulo = ? AND TipoMovimiento NOT IN ('I', 'R')");
        QVariantList valores{CodigoArticulo};
        if (!CodigoAlmacen.isEmpty()) {
            sentencia += QStringLiteral(" AND CodigoAlmacen = ?");
            // The value is added together with its condition, since values are matched to question
            // marks by position.
            valores << CodigoAlmacen;
        }
        return bd::Valor(sentencia + QStringLiteral(" ORDER BY Fecha DESC, Hora DESC, Numero DESC"), valores, *Enlace())
            .toDateTime();
    } catch (const sql::SqlError &) {
        return {};
    }
}

QDateTime TMDAlmacen::FechaCaducidadLote(const QString &CodigoArticulo, const QString &NumeroLote)
{
    if (CodigoArticulo.isEmpty() || NumeroLote.isEmpty())
        return {};
    try {
        // Takes the newest movement that carries an expiry date, so a later movement without one
        // does not hide it. Dates up to BaseDate() count as not filled in, just like NULL.
        return bd::Valor(QStringLiteral("SELECT TOP 1 FechaCaducidad FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                                        "NumeroLote = ? AND FechaCaducidad IS NOT NULL AND FechaCaducidad > ? "
                                        "ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
                         {CodigoArticulo, NumeroLote, QDateTime(BaseDate(), QTime(0, 0))}, *Enlace())
            .toDateTime();
    } catch (const sql::SqlError &) {
        return {};
    }
}

QString TMDAlmacen::VersionLote(const QString &CodigoArticulo, const QString &NumeroLote)
{
    if (CodigoArticulo.isEmpty() || NumeroLote.isEmpty())
        return {};
    try {
        // The order is by Version and not by date: a batch moved under versions A, B and then A
        // again answers B, the highest, not the latest.
        return bd::Valor(QStringLiteral("SELECT TOP 1 Version FROM MOVIMTO WHERE CodigoArticulo = ? AND NumeroLote = ? "
                                        "ORDER BY Version DESC"),
                         {CodigoArticulo, NumeroLote}, *Enlace())
            .toString();
    } catch (const sql::SqlError &) {
        return {};
    }
}

} // namespace qvn
