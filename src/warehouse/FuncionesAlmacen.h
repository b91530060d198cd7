// The warehouse's database-side functions, registered once when the first
// TMDAlmacen is created, and the stock figures behind them, which the data
// module also reads on its own connection. Every function reads on the calling
// statement's connection and transaction, so it answers per row in a SELECT
// list or a WHERE. Decisions they take:
// - fnZembro_StockArticulo: the running balance of the article's last row in
//   ledger order (Fecha, Hora, Numero). fnZembro_StockAlmacen, _StockLote,
//   _StockVersion: the balance of the value's last row when that dimension's
//   switch (PARAALMA) is "SI" and the value is not empty (the regeneration
//   carries no balance for an empty value), else the walk over the value's
//   rows; '' matches '' or NULL, and a batch within +-0.0001 is 0.
// - The walk applies the regeneration's table: EDF, EEX and SEX move no stock;
//   an inventory row after any other row restarts the total and the inventory
//   rows of one date add up.
// - "Sin Stock" and "Sin Movimientos" articles have stock 0 in every figure.
// - fnZembro_StockConsignacion(article, version): the stock in the warehouses
//   that customers name as their consignment warehouse, each counted once;
//   version "Todas" (or '') takes every version.
// - fnZembro_Stock(article, warehouse, version, batch): the combined stock of
//   those dimensions at any location.
// - Order lines: shipped is fnZembro_CantidadEnviadaPedido (the order module's);
//   received the SUM of LENTRADA.Cantidad; pending 0 for a "Terminado" line (and
//   "Anulado" for customer lines), else the quantity less shipped or received,
//   never below 0. Amounts: pending x Precio, then the three discounts, each step
//   rounded to the order currency's decimals (2 when the currency is unknown);
//   without "MonedaOriginal" converted to the base currency at the order's rate
//   by ValorAlCambio's rule and rounded to its decimals.
// - fnZembro_ExplosionComponentes(article, route): the COMPONEN rows of the
//   article and route; a "Conjunto" row is emitted and expanded in turn with its
//   quantity multiplied in; a structure deeper than 100 levels (one that holds
//   itself) fails with an error naming the article.
// - A table that does not exist yet answers 0 (or no rows), never an error.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace qvn {

namespace sql {
class Connection;
class Statement;
} // namespace sql

void RegistrarFuncionesAlmacen();

// A batch quantity this close to 0 counts as 0.
bool LoteACero(const Decimal &Cantidad);

// Quantity times price, then each discount in cascade, rounded to Decimales
// after every step.
Decimal ImporteDescontado(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1, const Decimal &Dto2,
                          const Decimal &Dto3, int Decimales);

// For a statement that reads many customer order lines (alias L, their order
// P) at once: the columns from which ImportePteEnviarLinea computes the amount
// in the base currency the line has still to ship, as
// fnZembro_ImportePteEnviarPedido answers it, from the row's column Primera on.
const QString &ColumnasImportePteEnviarLinea();
Decimal ImportePteEnviarLinea(const sql::Statement &Fila, int Primera);
// The same from the values of those columns, Valor(i) the i-th; the last two,
// the same for every line, as SentenciaMonedaBase reads them once.
Decimal ImportePteEnviarLinea(const std::function<QVariant(int)> &Valor);
const QString &SentenciaMonedaBase();

// For a statement that reads many customer order lines (alias L) at once: the
// column of what the delivery notes shipped of each line, from which, with the
// line's state and quantity, CantidadPteEnviarLinea computes what it has still
// to ship, as fnZembro_CantidadPteEnviarPedido answers it.
const QString &ColumnaCantidadEnviadaLinea();
Decimal CantidadPteEnviarLinea(const QVariant &Estado, const QVariant &Cantidad, const QVariant &Enviada);
// The same from figures a caller holds already, without passing them through variants.
Decimal CantidadPteEnviarLinea(const QString &Estado, const Decimal &Cantidad, const Decimal &Enviada);
// For such a statement (alias L, its order P and P's currency M), what each
// line shipped, what it has still to ship and that amount in the base currency
// as expressions computed within it from the row's own columns and Enviada,
// what was shipped of it (ColumnaCantidadEnviadaLinea, or a column that
// statement read once per line), without a statement of their own per line,
// each typed as the functions of one line answer it.
QString ExpresionCantidadEnviadaLinea(const QString &Enviada);
QString ExpresionCantidadPteEnviarLinea(const QString &Enviada);
QString ExpresionImportePteEnviarLinea(const QString &Enviada);

// The same for a statement that reads many purchase order lines (alias L,
// their order P and P's currency M) at once: the column of what the receipts
// received of each line, and from it, Recibida (that column or one the
// statement read once per line), what each line received, has still to
// receive and that amount in the base currency, as
// fnZembro_CantidadRecibidaPedido, fnZembro_CantidadPteRecibirPedido and
// fnZembro_ImportePteRecibirPedido answer them.
const QString &ColumnaCantidadRecibidaLinea();
QString ExpresionCantidadRecibidaLinea(const QString &Recibida);
QString ExpresionCantidadPteRecibirLinea(const QString &Recibida);
QString ExpresionImportePteRecibirLinea(const QString &Recibida);

// The balance of the last ledger row of the article (up to the end of Fecha
// when it is valid), optionally restricted to one value of a dimension column;
// Numero receives that row's number (0 when none). Returns 0 when none.
Decimal SaldoUltimaFila(sql::Connection &Conexion, const QString &ColumnaSaldo, const QString &CodigoArticulo,
                        const QString &ColumnaFiltro, const QString &Valor, const QDateTime &Fecha, int &Numero);

// The dimensions of a combined stock figure; a value not given is not asked.
struct TDimensionesStock
{
    std::optional<QString> CodigoAlmacen;
    std::optional<QString> Version;
    std::optional<QString> NumeroLote; // "" the blank batch
    std::optional<QString> Ubicacion;
};

// The stock of the rows of the given dimensions walked in ledger order (from
// the article's last inventory on when batches are controlled), at the end of
// Fecha when it is valid.
Decimal RecorrerStock(sql::Connection &Conexion, const QString &CodigoArticulo, const TDimensionesStock &Dimensiones,
                      const QDateTime &Fecha);

// The combined stock of an article: batch "Todos" and location "Todas" stand
// for any, batch "En Blanco" for the blank batch, an empty value for none
// (when two or more are asked: for the empty value); dimensions whose switch is
// "NO" are dropped. One dimension reads its running balance, several walk.
Decimal StockCombinado(sql::Connection &Conexion, const QString &CodigoArticulo, QString CodigoAlmacen, QString Version,
                       QString NumeroLote, QString Ubicacion, const QDateTime &Fecha);

} // namespace qvn
