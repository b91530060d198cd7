// Unit costs of an order operation, planned and actual, and the re-pricing
// of the order's production entries at the actual cost.
#include "FuncionesProduccion.h"
#include "MDProduccion.h"
#include "MDProduccionExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <platform/rtl/DateTime.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace produccion;

namespace {

// The match is exact and case-sensitive, so a blank or NULL type counts as ordinary material, not
// as waste.
bool TipoDesperdicio(const QVariant &Tipo)
{
    return Tipo.toString() == u"Desperdicio";
}

// Without the warehouse module the price is zero: planned materials then add nothing to the cost
// and the calculation still gives a result.
Decimal PrecioMedioArticulo(const QString &CodigoArticulo)
{
    return MDAlmacen ? MDAlmacen->PrecioMedio(CodigoArticulo) : Decimal();
}

} // namespace

// Runs the breakdown version on a local breakdown and drops it, so the two methods can't give
// different figures.
Decimal TMDProduccion::CalculaPrecioCosteUnitarioTeorico(int NumeroOrden, int NumeroSecuencia)
{
    TDesgloseCoste desglose;
    return CalculaPrecioCosteUnitarioDesglosadoTeorico(NumeroOrden, NumeroSecuencia, desglose);
}

// Adds up the planned cost of one unit over the component's operations, from the first to the one
// asked for. Work is costed for the whole quantity and divided by it, while materials are already
// per unit. With a quantity of 100, tariff 30, run time 0.1 and preparation 1, an internal
// operation costs 30 * (0.1 * 100 + 1) = 330, or 3.3 a unit. An unknown operation or order 0 gives
// zero.
Decimal TMDProduccion::CalculaPrecioCosteUnitarioDesglosadoTeorico(int NumeroOrden, int NumeroSecuencia,
                                                                   TDesgloseCoste &Desglose)
{
    // Cleared before the early returns, so a caller that reuses its breakdown doesn't keep figures
    // from an earlier call.
    Desglose = {};
    if (NumeroOrden == 0)
        return {};
    // An extension that implements the method replaces the whole calculation, and its result and
    // breakdown go back unchanged.
    if (MetodoExtImplementado(QStringLiteral("CalculaPrecioCosteUnitarioDesglosadoTeorico")))
        return MDProduccionExt->CalculaPrecioCosteUnitarioDesglosadoTeorico(NumeroOrden, NumeroSecuencia, Desglose);
    const QVariantMap operacion =
        bd::Fila(QStringLiteral("SELECT CodigoComponente, NumeroOperacion, Cantidad FROM OORDEN WHERE NumeroOrden = ? "
                                "AND NumeroSecuencia = ?"),
                 {NumeroOrden, NumeroSecuencia});
    if (operacion.isEmpty())
        return {};
    const QString componente = operacion.value(QStringLiteral("CodigoComponente")).toString();
    // The quantity of the operation asked for serves for the earlier operations too; their own
    // quantities are not read.
    const Decimal Q = Cifra(operacion.value(QStringLiteral("Cantidad")));
    const bool desperdicioEnCoste = Parametro(QStringLiteral("IncluirDesperdicioEnCoste")) == u"SI";
    // The condition <= on the operation number takes in the earlier operations and the one asked
    // for, which makes the result cumulative.
    const QList<QVariantMap> operaciones = bd::Filas(
        QStringLiteral("SELECT NumeroOperacion, TipoOperacion, UnidadTiempo, TiempoEjecucionPrev, "
                       "TiempoPreparacionPrev, Tarifa, FactorConversionCompra FROM OORDEN WHERE NumeroOrden = ? AND "
                       "CodigoComponente = ? AND NumeroOperacion <= ? ORDER BY NumeroOrden, NumeroSecuencia"),
        {NumeroOrden, componente, operacion.value(QStringLiteral("NumeroOperacion"))});
    for (const QVariantMap &op : operaciones) {
        const Decimal tarifa = Cifra(op.value(QStringLiteral("Tarifa")));
        const Decimal ejecucion = Cifra(op.value(QStringLiteral("TiempoEjecucionPrev")));
        const Decimal preparacion = Cifra(op.value(QStringLiteral("TiempoPreparacionPrev")));
        Decimal interno, externo;
        if (op.value(QStringLiteral("TipoOperacion")).toString() != u"Externa") {
            // With unit "P/Hora" the run figure is a rate and divides the quantity; with other
            // units it is a time per piece and multiplies it. For 100 pieces, a rate of 50 gives
            // 100 / 50 = 2, to which the preparation is added. A zero rate can't be divided by, so
            // that operation adds no internal cost, not even its preparation.
            if (op.value(QStringLiteral("UnidadTiempo")).toString() != u"P/Hora")
                interno = tarifa * (ejecucion * Q + preparacion);
            else if (!ejecucion.IsZero())
                interno = tarifa * (Cociente(Q, ejecucion) + preparacion);
        } else {
            Decimal factor = Cifra(op.value(QStringLiteral("FactorConversionCompra")));
            // A zero or negative conversion factor becomes 1; otherwise the external work would
            // drop out of the cost or be subtracted from it.
            if (factor.Sign() <= 0)
                factor = 1;
            externo = tarifa * Q * factor;
        }
        // Without a quantity there is nothing to divide by. Since Q is the same on every turn, the
        // materials are skipped as well and the result is zero.
        if (Q.IsZero())
            continue;
        Desglose.TrabajosInternos += Cociente(interno, Q);
        Desglose.TrabajosExternos += Cociente(externo, Q);
        Decimal materiales;
        // The component's planned materials for this operation. Cantidad is what one unit takes,
        // so the sum goes into the breakdown without being divided by Q.
        bd::Recorrer(QStringLiteral("SELECT CodigoComponente, Cantidad, Tipo FROM CORDEN WHERE NumeroOrden = ? AND "
                                    "CodigoArticulo = ? AND NumeroOperacion = ? ORDER BY NumeroOrden, CodigoArticulo, "
                                    "NumeroSecuencia"),
                     {NumeroOrden, componente, op.value(QStringLiteral("NumeroOperacion"))},
                     [&](const sql::Statement &C) {
                         const Decimal valor = Cifra(C.Value(1)) * PrecioMedioArticulo(C.Value(0).toString());
                         // Waste lowers the material cost when IncluirDesperdicioEnCoste is "SI";
                         // otherwise it is left out altogether. With materials worth 10 and waste
                         // worth 2, the cost is 8 or 10.
                         if (!TipoDesperdicio(C.Value(2)))
                             materiales += valor;
                         else if (desperdicioEnCoste)
                             materiales -= valor;
                     });
        Desglose.Materiales += materiales;
    }
    return Desglose.Total().Normalized();
}

Decimal TMDProduccion::CalculaPrecioCosteUnitario(int NumeroOrden, int NumeroSecuencia, const QDateTime &Fecha)
{
    TDesgloseCoste desglose;
    return CalculaPrecioCosteUnitarioDesglosado(NumeroOrden, NumeroSecuencia, desglose, Fecha);
}

// Gives the actual cost of a unit from the work reports and material lines booked up to the
// operation asked for. Each operation's cost is divided by the pieces counted at that operation,
// and the quotients are added. If operation 10 cost 200 for 100 pieces and operation 20 cost 90
// for 90 pieces, a unit costs 2 + 1 = 3.
Decimal TMDProduccion::CalculaPrecioCosteUnitarioDesglosado(int NumeroOrden, int NumeroSecuencia,
                                                            TDesgloseCoste &Desglose, const QDateTime &Fecha)
{
    Desglose = {};
    if (NumeroOrden == 0)
        return {};
    if (MetodoExtImplementado(QStringLiteral("CalculaPrecioCosteUnitarioDesglosado")))
        return MDProduccionExt->CalculaPrecioCosteUnitarioDesglosado(NumeroOrden, NumeroSecuencia, Desglose, Fecha);
    const QVariantMap operacion =
        bd::Fila(QStringLiteral("SELECT CodigoComponente, NumeroOperacion FROM OORDEN WHERE NumeroOrden = ? AND "
                                "NumeroSecuencia = ?"),
                 {NumeroOrden, NumeroSecuencia});
    const QString componente = operacion.value(QStringLiteral("CodigoComponente")).toString();
    // Catches both an operation that doesn't exist, whose row comes back empty, and one that has
    // no component.
    if (componente.isEmpty())
        return {};
    // An invalid date, or one not later than BaseDate, means no date limit. The flag steers both
    // the filter text and the extra bound value, and these must stay in step or the placeholders
    // and values no longer match.
    const bool limite = Fecha.isValid() && Fecha.date() > BaseDate();
    const QString filtroFecha = limite ? QStringLiteral(" AND Fecha <= ?") : QString();
    const bool desperdicioEnCoste = Parametro(QStringLiteral("IncluirDesperdicioEnCoste")) == u"SI";
    const bool standard = PrecioStandard();
    // The type the order gives each material of the component (its first row's), read once for every line.
    QHash<QString, QString> tipos;
    bd::Recorrer(
        QStringLiteral("SELECT CodigoComponente, Tipo FROM CORDEN WHERE NumeroOrden = ? AND CodigoArticulo = ? "
                       "ORDER BY NumeroOrden, CodigoArticulo, NumeroSecuencia"),
        {NumeroOrden, componente}, [&tipos](const sql::Statement &C) {
            // Codes are upper-cased here and again at the lookup, so two spellings that differ in
            // case alone share one type.
            const QString material = C.Value(0).toString().toUpper();
            if (!tipos.contains(material))
                tipos.insert(material, C.Value(1).toString());
        });
    // N lives outside the loop because the global calculation needs, after it, the piece count of
    // the last operation.
    Decimal totalInterno, totalExterno, totalMateriales, N;
    // DISTINCT matters: reports and material lines are read by operation number, so a number
    // shared by two rows of the order would have its costs added twice.
    const QList<QVariantMap> numeros =
        bd::Filas(QStringLiteral("SELECT DISTINCT NumeroOperacion FROM OORDEN WHERE NumeroOrden = ? AND "
                                 "CodigoComponente = ? AND NumeroOperacion <= ? ORDER BY NumeroOperacion"),
                  {NumeroOrden, componente, operacion.value(QStringLiteral("NumeroOperacion"))});
    for (const QVariantMap &numero : numeros) {
        // The same values serve the report query and the material query. The date goes last
        // because its condition is appended at the end of both.
        QVariantList valores{NumeroOrden, componente, numero.value(QStringLiteral("NumeroOperacion"))};
        if (limite)
            valores << Dia(Fecha);
        Decimal E, I;
        // Started again for each operation, since every operation is divided by its own pieces.
        N = {};
        bd::Recorrer(
            QStringLiteral("SELECT CodigoOperario, Tarifa, TiempoPreparacion, TiempoEjecucion, TiempoOperario, "
                           "TarifaOperario, Importe, NumeroInformeInspeccion, CantidadTerminada, "
                           "CantidadDefectuosas, PiezasContables FROM PARTE WHERE NumeroOrden = ? AND "
                           "CodigoComponente = ? AND NumeroOperacion = ?") +
                filtroFecha,
            valores, [&](const sql::Statement &P) {
                const Decimal importe = Cifra(P.Value(6));
                const Decimal operario = Cifra(P.Value(4)) * Cifra(P.Value(5));
                // Operator 0 marks external work, which costs just its amount. A positive operator
                // is internal: machine time at the tariff, operator time at the operator's tariff,
                // and the amount. A report with an inspection number leaves out the machine time
                // but keeps the other two. A negative operator adds no cost, though its pieces may
                // still count below.
                if (P.Value(0).toInt() == 0)
                    E += importe;
                else if (P.Value(0).toInt() > 0)
                    I += (P.Value(7).toInt() == 0 ? Cifra(P.Value(1)) * (Cifra(P.Value(2)) + Cifra(P.Value(3)))
                                                  : Decimal()) +
                         operario + importe;
                // Reports marked "SI" supply the divisor, and defective pieces count in it along
                // with the finished ones. With 95 finished and 5 defective, the cost is spread
                // over 100.
                if (P.Value(10).toString() == u"SI")
                    N += Cifra(P.Value(8)) + Cifra(P.Value(9));
            });
        Decimal M;
        // The test for a movement number other than 0 stands in the join, not in the WHERE, so
        // lines without a movement are kept with a NULL movement amount. The first four columns
        // match those of the material query in CalculaCostesOF, which passes its rows to the same
        // ValorLineaMaterial; change both together.
        bd::Recorrer(
            QStringLiteral("SELECT L.Cantidad, L.Importe, M.Importe AS ImporteMovimiento, A.PrecioStandard, "
                           "L.CodigoMaterial FROM PARTMAT L LEFT JOIN MOVIMTO M ON M.Numero = L.NumeroMovimiento AND "
                           "L.NumeroMovimiento <> 0 LEFT JOIN ARTICULO A ON A.Codigo = L.CodigoMaterial WHERE "
                           "L.NumeroOrden = ? AND L.CodigoComponente = ? AND L.NumeroOperacion = ?") +
                (limite ? QStringLiteral(" AND L.Fecha <= ?") : QString()),
            valores, [&](const sql::Statement &L) {
                const Decimal valor = ValorLineaMaterial(L, standard);
                // A material the order doesn't list has an empty type here and so counts as
                // ordinary material.
                if (tipos.value(L.Value(4).toString().toUpper()) != u"Desperdicio")
                    M += valor;
                else if (desperdicioEnCoste)
                    M -= valor;
            });
        // An operation with no counted pieces can't be spread over units and stays out of the
        // breakdown. Its cost still goes into the totals below, so the global calculation does
        // include it.
        if (!N.IsZero()) {
            Desglose.TrabajosInternos += Cociente(I, N);
            Desglose.TrabajosExternos += Cociente(E, N);
            Desglose.Materiales += Cociente(M, N);
        }
        totalInterno += I;
        totalExterno += E;
        totalMateriales += M;
    }
    // The global calculation divides the cost of the whole run of operations by the pieces of the
    // last one. In the example above that is 290 / 90, about 3.22, instead of 3. If the last
    // operation has no counted pieces, the undivided total is returned. The breakdown keeps its
    // per-operation figures, so its sum may differ from the value returned.
    if (Parametro(QStringLiteral("CalculoCosteUnGlobal")) == u"SI") {
        const Decimal total = totalInterno + totalExterno + totalMateriales;
        return (N.IsZero() ? total : Cociente(total, N)).Normalized();
    }
    return Desglose.Total().Normalized();
}

// Brings the order's entries of one component to the current unit cost. It works out one price per
// order line, collects the entries whose price or amount differs, then rewrites them and has the
// warehouse regenerate the stock from each. This runs in one transaction, so a false result means
// its changes were undone. Order 0 has nothing to do and counts as success.
bool TMDProduccion::RecalculaEntradas(int NumeroOrden, const QString &CodigoComponente)
{
    if (NumeroOrden == 0)
        return true;
    if (MetodoExtImplementado(QStringLiteral("RecalculaEntradas")))
        return MDProduccionExt->RecalculaEntradas(NumeroOrden, CodigoComponente);
    // Tested before the transaction starts, so this exit has nothing to undo.
    if (!MDAlmacen)
        return false;
    TTransaccion transaccion(ConexionServicio(ConexionDatabase));
    if (!transaccion.Iniciada())
        return false;
    try {
        const bool standard = PrecioStandard();
        // With standard pricing one article price serves every line, and no cost is worked out
        // from the reports.
        const Decimal precioStandard =
            standard ? Cifra(bd::Valor(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"),
                                       {CodigoComponente}))
                     : Decimal();
        const QString comportamiento =
            bd::Valor(QStringLiteral("SELECT Comportamiento FROM ARTICULO WHERE Codigo = ?"), {CodigoComponente})
                .toString()
                .trimmed();
        // Articles with either of these behaviours still get the new price and amount on their
        // entries, but no stock is regenerated.
        const bool regenerar = comportamiento != u"Sin Movimientos" && comportamiento != u"Sin Stock";
        // Only the entries of the order's operations: a direct cost booked on
        // line 0, or another order kind's entry of the same number, keeps its amount.
        const QString entradas = QStringLiteral(
            " FROM MOVIMTO M WHERE M.TipoMovimiento IN ('EOF', 'EDF') AND M.NumeroDocumento = ? AND M.CodigoArticulo "
            "= ? AND EXISTS (SELECT O.NumeroSecuencia FROM OORDEN O WHERE O.NumeroOrden = M.NumeroDocumento AND "
            "O.NumeroSecuencia = M.LineaDocumento)");
        // Each operation's unit cost once; then only the entries off their price are rewritten (every posting
        // re-prices the order, so the walk over the entries reads them in place).
        QHash<int, Decimal> costes;
        for (const QVariantMap &l : bd::Filas(QStringLiteral("SELECT DISTINCT M.LineaDocumento") + entradas,
                                              {NumeroOrden, CodigoComponente})) {
            const int linea = l.value(QStringLiteral("LineaDocumento")).toInt();
            // A cost already held for this order and line is used in place of a new calculation,
            // unless standard pricing applies.
            const auto reciente = costesRecientes_.constFind({NumeroOrden, linea});
            costes.insert(linea, standard ? precioStandard
                                 : reciente != costesRecientes_.cend()
                                     ? *reciente
                                     : CalculaPrecioCosteUnitario(NumeroOrden, linea));
        }
        // Emptied for all orders once the prices are chosen, so a held cost serves a single pass
        // and can't price entries after later reports have changed it.
        costesRecientes_.clear();
        struct TCambio
        {
            int Numero;
            Decimal Precio, Importe;
            QString Articulo, Almacen, Lote, Version, Ubicacion;
            QDateTime Fecha, Hora;
        };
        QList<TCambio> cambios;
        // The walk just collects; the updates wait until it has ended, because they write to the
        // table being read. The order by date, hour and number makes the regeneration go from the
        // oldest entry to the newest.
        bd::Recorrer(QStringLiteral("SELECT M.Numero, M.Fecha, M.Hora, M.CodigoArticulo, M.CodigoAlmacen, "
                                    "M.NumeroLote, M.Version, M.Ubicacion, M.Cantidad, M.LineaDocumento, M.Precio, "
                                    "M.Importe") +
                         entradas + QStringLiteral(" ORDER BY M.Fecha, M.Hora, M.Numero"),
                     {NumeroOrden, CodigoComponente}, [&](const sql::Statement &E) {
                         const Decimal precio = costes.value(E.Value(9).toInt());
                         const Decimal importe = (Cifra(E.Value(8)) * precio).Normalized();
                         // Price and amount must both match for an entry to be left alone. For 10
                         // pieces at 3.2, an entry with price 3.2 and amount 32 is skipped, while
                         // one with amount 30 is rewritten.
                         if (Cifra(E.Value(10)) == precio && Cifra(E.Value(11)) == importe)
                             return;
                         cambios.append({E.Value(0).toInt(), precio, importe, E.Value(3).toString(),
                                         E.Value(4).toString(), E.Value(5).toString(), E.Value(6).toString(),
                                         E.Value(7).toString(), E.Value(1).toDateTime(), E.Value(2).toDateTime()});
                     });
        for (const TCambio &c : cambios) {
            bd::Ejecutar(QStringLiteral("UPDATE MOVIMTO SET Precio = ?, Importe = ? WHERE Numero = ?"),
                         {c.Precio.ToVariant(), c.Importe.ToVariant(), c.Numero});
            // The entry already carries its new price when the warehouse is called. One failure
            // undoes the entries rewritten before it too, so the order isn't left with mixed
            // prices.
            if (regenerar && !MDAlmacen->RegeneraMovimientos(c.Articulo, c.Almacen, c.Lote, c.Version, c.Ubicacion,
                                                             c.Fecha, c.Hora, c.Numero, {})) {
                transaccion.Deshacer();
                return false;
            }
        }
    } catch (const std::exception &) {
        transaccion.Deshacer();
        return false;
    }
    return transaccion.Finalizar();
}

// Re-prices the components that have reports at or after a given moment with an entry of finished
// or defective pieces. Repreciado is the component to leave out. For a moment of 10:00, a report
// of the same day at 10:00 counts, one at 09:59 doesn't, and one of the next day counts at any
// hour.
bool TMDProduccion::RecalculaEntradasPosteriores(int NumeroOrden, const QDateTime &Fecha, const QDateTime &Hora,
                                                 const QString &Repreciado)
{
    QList<QVariantMap> componentes;
    try {
        componentes = bd::Filas(
            QStringLiteral("SELECT DISTINCT CodigoComponente FROM PARTE WHERE NumeroOrden = ? AND "
                           "(ISNULL(NumeroMovimientoEntrada, 0) <> 0 OR ISNULL(NumeroMovimientoDefect, 0) <> 0) AND "
                           "(Fecha > ? OR (Fecha = ? AND Hora >= ?))"),
            {NumeroOrden, Dia(Fecha), Dia(Fecha), HoraDelDia(Hora)});
    } catch (const std::exception &) {
        // No transaction is opened here, so a failed read is flagged through
        // MarcarErrorTransaccion as well as by the false result.
        MarcarErrorTransaccion();
        return false;
    }
    for (const QVariantMap &c : componentes) {
        const QString componente = c.value(QStringLiteral("CodigoComponente")).toString();
        // Stops at the first component that fails; the ones after it are not tried.
        if (componente != Repreciado && !RecalculaEntradas(NumeroOrden, componente))
            return false;
    }
    return true;
}

} // namespace qvn
