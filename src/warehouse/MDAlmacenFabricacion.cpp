// What open manufacturing will still produce of an article and what it will
// still consume of it, from production orders (OORDEN, CORDEN, PARTE) and work
// orders (ORDENF, UDADINT, UDADCOM, PARTEF), with the detail lists the viewers
// read; and which kind of order a number is. A table not installed gives
// nothing.
#include "MDAlmacen.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// A value that cannot be read as a number counts as zero. The queries below rely on it: SUM over
// no movements is NULL, so an order with nothing booked yet keeps its full quantity.
Decimal Cifra(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// Rounds to six decimals for the list text only; the totals are added up from the unrounded
// Decimals.
QString Texto(const Decimal &Cantidad)
{
    return FloatToStr(RedondearDecimales(6, Cantidad).ToDouble());
}

} // namespace

// Runs the list version and drops the list, so the plain figure and the detail shown beside it
// come from the same queries.
Decimal TMDAlmacen::PendienteFabricacion(const QString &CodigoArticulo)
{
    QString lista;
    return PendienteFabricacionYLista(CodigoArticulo, lista);
}

// The list is emptied before the code is tested, so an empty article code gives zero and an empty
// list, without a query.
Decimal TMDAlmacen::PendienteFabricacionYLista(const QString &CodigoArticulo, QString &Lista)
{
    Lista.clear();
    return CodigoArticulo.isEmpty() ? Decimal() : PendienteFabricacionYListaSQL(CodigoArticulo, Lista);
}

// Adds two sources into one total and one list. Production orders give lines "number;quantity" and
// work orders "number;quantity;OT". In the first query the subselect U picks the highest sequence
// of each open order that produces the article, so an order producing it in several operations
// counts once. The article code is bound twice because the parameters go by position.
Decimal TMDAlmacen::PendienteFabricacionYListaSQL(const QString &CodigoArticulo, QString &Lista)
{
    Lista.clear();
    Decimal total;
    // Each open order's last operation producing the article, unless reported finished.
    bd::Recorrer(
        QStringLiteral(
            "SELECT O.NumeroOrden, O.Cantidad, (SELECT SUM(M.Cantidad) FROM MOVIMTO M WHERE M.NumeroDocumento = "
            "O.NumeroOrden AND M.LineaDocumento = O.NumeroSecuencia AND M.CodigoArticulo = ? AND M.TipoMovimiento = "
            "'EOF') FROM OORDEN O JOIN (SELECT NumeroOrden, MAX(NumeroSecuencia) AS Ultima FROM OORDEN WHERE "
            "CodigoComponente = ? AND SituacionOrden = 'Abierta' GROUP BY NumeroOrden) U ON U.NumeroOrden = "
            "O.NumeroOrden AND U.Ultima = O.NumeroSecuencia WHERE ISNULL((SELECT MAX(P.GradoAvance) FROM PARTE P "
            "WHERE P.NumeroOrden = O.NumeroOrden AND P.NumeroSecuencia = O.NumeroSecuencia), '') <> '3' "
            "ORDER BY O.NumeroOrden"),
        {CodigoArticulo, CodigoArticulo},
        [&](const sql::Statement &Fila) {
            // Ordered quantity less the 'EOF' movements booked on that operation: 100 ordered and
            // 40 booked leave 60. An order booked beyond its quantity is skipped, so its negative
            // rest does not reduce what other orders will produce; a rest of exactly zero is still
            // listed.
            const Decimal resto = Cifra(Fila.Value(1)) - Cifra(Fila.Value(2));
            if (resto.Sign() < 0)
                return;
            total += resto;
            Lista += Fila.Value(0).toString() + u';' + Texto(resto) + CRLF;
        },
        bd::SiHayTabla());
    // Each open work order of the article with a unit not finished, or with none.
    bd::Recorrer(
        QStringLiteral("SELECT DISTINCT NumeroOrden, Cantidad FROM (SELECT OT.NumeroOrden, OT.Cantidad, "
                       "UI.Unidad, MAX(ISNULL(P.GradoAvance, '')) AS GA FROM ORDENF OT LEFT OUTER JOIN "
                       "UDADINT UI ON OT.NumeroOrden = UI.NumeroOrden LEFT OUTER JOIN PARTEF P ON "
                       "P.NumeroOrden = OT.NumeroOrden AND P.Unidad = UI.Unidad WHERE OT.Situacion = "
                       "'Abierta' AND OT.CodigoArticulo = ? GROUP BY OT.NumeroOrden, OT.Cantidad, UI.Unidad) "
                       "O WHERE GA <> '3' ORDER BY NumeroOrden"),
        {CodigoArticulo},
        [&](const sql::Statement &Fila) {
            // The whole order quantity counts, with no movements deducted. DISTINCT folds the
            // units into one row per order, so an order for 5 with two units finished and three
            // open adds 5 once.
            const Decimal cantidad = Cifra(Fila.Value(1));
            total += cantidad;
            Lista += Fila.Value(0).toString() + u';' + Texto(cantidad) + QStringLiteral(";OT") + CRLF;
        },
        bd::SiHayTabla());
    return total;
}

// Uses the same calculation as the detail lists and discards both of them.
Decimal TMDAlmacen::ReservadoFabricacion(const QString &CodigoArticulo)
{
    QString ordenes, secuencias;
    return ListaReservadoFabricacion(CodigoArticulo, ordenes, secuencias);
}

Decimal TMDAlmacen::ListaReservadoFabricacion(const QString &CodigoArticulo, QString &ListaOrdenes,
                                              QString &ListaSecuencias)
{
    ListaOrdenes.clear();
    ListaSecuencias.clear();
    return CodigoArticulo.isEmpty() ? Decimal()
                                    : ListaReservadoFabricacionSQL(CodigoArticulo, ListaOrdenes, ListaSecuencias);
}

// Fills two lists from the same rows: ListaSecuencias gets a line per operation, ListaOrdenes a
// line per order with the subtotal of its operations. Rests of 4 and 6 on operations 10 and 20 of
// order 7 give "7/10;4" and "7/20;6" in the first and "7;10" in the second.
Decimal TMDAlmacen::ListaReservadoFabricacionSQL(const QString &CodigoArticulo, QString &ListaOrdenes,
                                                 QString &ListaSecuencias)
{
    ListaOrdenes.clear();
    ListaSecuencias.clear();
    Decimal total;
    // Every operation of an open order that consumes the article and is not
    // reported finished: what it requires less what it consumed.
    QString anterior;
    Decimal subtotal;
    // Writes the line of the order just finished and restarts the subtotal. Before the first row
    // there is no previous order, so nothing is written.
    const auto cerrarOrden = [&] {
        if (!anterior.isEmpty())
            ListaOrdenes += anterior + u';' + Texto(subtotal) + CRLF;
        subtotal = Decimal();
    };
    // The ORDER BY on the order number is essential: the subtotals depend on an order's rows
    // arriving together, and without it one order could be split over several lines.
    bd::Recorrer(
        QStringLiteral("SELECT C.NumeroOrden, O.NumeroSecuencia, C.Cantidad * O.Cantidad, (SELECT SUM(M.Cantidad) "
                       "FROM MOVIMTO M WHERE M.NumeroDocumento = C.NumeroOrden AND M.LineaDocumento = "
                       "O.NumeroSecuencia AND M.CodigoArticulo = C.CodigoComponente AND M.TipoMovimiento = 'SOF') "
                       "FROM CORDEN C JOIN OORDEN O ON C.NumeroOrden = O.NumeroOrden AND C.CodigoArticulo = "
                       "O.CodigoComponente AND C.NumeroOperacion = O.NumeroOperacion WHERE C.CodigoComponente = ? AND "
                       "C.SituacionOrden = 'Abierta' AND NOT EXISTS (SELECT NumeroOrden FROM PARTE P WHERE "
                       "P.NumeroOrden = O.NumeroOrden AND P.NumeroSecuencia = O.NumeroSecuencia AND P.GradoAvance = "
                       "'3') ORDER BY C.NumeroOrden, O.NumeroSecuencia"),
        {CodigoArticulo},
        [&](const sql::Statement &Fila) {
            const QString orden = Fila.Value(0).toString();
            // The change of order is handled before the rest is tested, so an order whose
            // operations are all skipped still gets its line, with 0.
            if (orden != anterior) {
                cerrarOrden();
                anterior = orden;
            }
            // Required is the component quantity times the operation's quantity, less the 'SOF'
            // movements: 2 × 50 with 30 consumed leaves 70.
            const Decimal resto = Cifra(Fila.Value(2)) - Cifra(Fila.Value(3));
            if (resto.Sign() < 0)
                return;
            total += resto;
            subtotal += resto;
            ListaSecuencias += orden + u'/' + Fila.Value(1).toString() + u';' + Texto(resto) + CRLF;
        },
        bd::SiHayTabla());
    // No later row closes the last order, so it is closed here, before the work orders are
    // appended to the same list.
    cerrarOrden();
    bd::Recorrer(
        QStringLiteral("SELECT UC.NumeroOrden, SUM(UC.Cantidad), (SELECT SUM(M.Cantidad) FROM MOVIMTO M "
                       "WHERE M.NumeroDocumento = UC.NumeroOrden AND M.CodigoArticulo = ? AND "
                       "M.TipoMovimiento = 'SOF') FROM UDADCOM UC LEFT OUTER JOIN ORDENF OT ON "
                       "OT.NumeroOrden = UC.NumeroOrden WHERE OT.Situacion = 'Abierta' AND UC.CodigoArticulo "
                       "= ? GROUP BY UC.NumeroOrden ORDER BY UC.NumeroOrden"),
        {CodigoArticulo, CodigoArticulo},
        [&](const sql::Statement &Fila) {
            // The component lines of all units are summed per order before the order's consumption
            // is taken off, so consumption is deducted once.
            const Decimal resto = Cifra(Fila.Value(1)) - Cifra(Fila.Value(2));
            // A rest of zero is left out here, while the production orders above list it; the
            // total is the same either way.
            if (resto.Sign() <= 0)
                return;
            total += resto;
            // A work order has no operation line of its own here, so the same entry goes into both
            // lists, with ";OT" telling it from a production order.
            const QString entrada = Fila.Value(0).toString() + u';' + Texto(resto) + QStringLiteral(";OT") + CRLF;
            ListaOrdenes += entrada;
            ListaSecuencias += entrada;
        },
        bd::SiHayTabla());
    return total;
}

// The order of the tests decides: a number found in both tables is reported as "Produccion". An
// unknown number gives an empty text.
QString TMDAlmacen::OrigenOF(int NumeroOrden)
{
    // The callback runs only when a row arrives, so an empty result and a table that is not
    // installed both leave the answer at false.
    const auto existe = [&](const QString &Sentencia) {
        bool hay = false;
        bd::Recorrer(
            Sentencia, {NumeroOrden}, [&](const sql::Statement &) { hay = true; }, bd::SiHayTabla());
        return hay;
    };
    if (existe(QStringLiteral("SELECT TOP 1 Numero FROM ORDEN WHERE Numero = ?")))
        return QStringLiteral("Produccion");
    if (existe(QStringLiteral("SELECT TOP 1 NumeroOrden FROM ORDENF WHERE NumeroOrden = ?")))
        return QStringLiteral("Fabricacion");
    return {};
}

} // namespace qvn
