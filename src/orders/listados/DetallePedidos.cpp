/*
 * Builds and serves the query of customer order lines: it checks the typed ranges, turns them into
 * one SQL statement, completes and totals its rows, and finishes chosen lines.
 * RangosDetalleValidos belongs before SentenciaDetallePedidos, which converts the typed dates
 * without checking them. The pending figures come either from the statement or, when it is asked
 * for zeros, from the function CompletarCifrasPendientes returns, which must then run on each row
 * before TotalizarDetallePedidos adds them up. TerminarLineasPedido stands apart from the reading
 * and is the one routine here that writes to the database.
 */
#include "DetallePedidos.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <platform/data/DataSet.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/FuncionesAlmacen.h>

#include <algorithm>

namespace qvn {

namespace {

// The typed text is converted to a date and written again in SQL form, so what the user typed does
// not itself enter the statement.
QString FechaLiteral(const QString &Texto)
{
    return Entrecomillar(FechaSQL(TextoAFechaHora(Texto), false));
}

// The extended state: a pending line a purchase-order line was bought for
// ("PC:" + order + "/" + line in its Destino) reads "Cursado a Proveedor";
// without the purchase tables, the line's own state.
QString ExpresionEstadoExtendido()
{
    // A statement that names a missing table fails as a whole, so the purchase lines are mentioned
    // only when their table exists.
    if (!ExisteTabla(QStringLiteral("LPEDIDOC")))
        return QStringLiteral("L.Estado");
    return QStringLiteral("CASE WHEN L.Estado = 'Pendiente' AND EXISTS (SELECT 1 FROM LPEDIDOC PC WHERE PC.Destino "
                          "= 'PC:' + CAST(L.NumeroRegistro AS VARCHAR(12)) + '/' + CAST(L.Linea AS VARCHAR(12))) "
                          "THEN 'Cursado a Proveedor' ELSE L.Estado END");
}

} // namespace

// The conditions holding an OR are in parentheses because the caller joins the result to others
// with AND. With the default ranges, an empty start and an end in 9940, the second case applies
// and lines without a delivery date are included; typing a start as well leaves them out.
QString CondicionFechaEntrega(const QString &Desde, const QString &Hasta)
{
    const bool desde = !Desde.trimmed().isEmpty();
    const bool hasta = !Hasta.trimmed().isEmpty();
    if (!desde && !hasta)
        return QStringLiteral("L.FechaEntrega IS NULL ");
    if (!desde)
        return QStringLiteral("(L.FechaEntrega <= ") + FechaLiteral(Hasta) +
               QStringLiteral(" OR L.FechaEntrega IS NULL) ");
    if (!hasta)
        return QStringLiteral("(L.FechaEntrega >= ") + FechaLiteral(Desde) +
               QStringLiteral(" OR L.FechaEntrega IS NULL) ");
    return QStringLiteral("(L.FechaEntrega >= ") + FechaLiteral(Desde) + QStringLiteral(" AND L.FechaEntrega <= ") +
           FechaLiteral(Hasta) + QStringLiteral(") ");
}

// Puts the line conditions inside a derived table S, which yields the keys and the shipped
// quantity, and joins it back to LPEDIDO for the remaining columns. CondicionLineas goes inside,
// where only LPEDIDO is in reach, while the analysis groups go outside with the joined tables.
// Both are appended after an AND as they come, so one with an OR at its top level must bring its
// own parentheses.
QString SentenciaDetallePedidos(const TRangosDetallePedidos &R, const QString &CondicionLineas,
                                TCifrasPendientes Cifras)
{
    // Every typed value is written again from what it means (the shared range routine, the literal routine).
    const QString orden = R.PorOrden ? QStringLiteral("L.NumeroOrden >= ") + QString::number(R.DesdeOrden) +
                                           QStringLiteral(" AND L.NumeroOrden <= ") + QString::number(R.HastaOrden) +
                                           QStringLiteral(" AND ")
                                     : QString();
    // The production order condition disappears entirely when PorOrden is false. This differs from
    // a full range, because a line with a null NumeroOrden fails even "NumeroOrden >= 0".
    QString lineas = QStringLiteral("WHERE ") + orden +
                     CondicionRangoSQL(QStringLiteral("L.CodigoCliente"), R.DesdeCliente, R.HastaCliente,
                                       QStringLiteral("ftInteger")) +
                     QStringLiteral(" AND ") +
                     CondicionRangoSQL(QStringLiteral("L.NumeroRegistro"), R.DesdeRegistro, R.HastaRegistro,
                                       QStringLiteral("ftInteger")) +
                     QStringLiteral(" AND ") +
                     CondicionRangoSQL(QStringLiteral("L.CodigoArticulo"), R.DesdeArticulo, R.HastaArticulo,
                                       QStringLiteral("ftString")) +
                     QStringLiteral(" AND L.Fecha >= ") + FechaLiteral(R.DesdeFecha) +
                     QStringLiteral(" AND L.Fecha <= ") + FechaLiteral(R.HastaFecha) + QStringLiteral(" AND ") +
                     CondicionFechaEntrega(R.DesdeFEntrega, R.HastaFEntrega);
    if (!CondicionLineas.isEmpty())
        lineas += QStringLiteral(" AND ") + CondicionLineas;
    // CROSS JOIN takes no ON clause, so the keys that tie S to its line are matched here. Without
    // them each selected line would be paired with every line of LPEDIDO.
    QString donde = QStringLiteral(" WHERE L.NumeroRegistro = S.NumeroRegistro AND L.Linea = S.Linea");
    if (!R.WhereGruposAnalisis.trimmed().isEmpty())
        donde += QStringLiteral(" AND ") + R.WhereGruposAnalisis;
    // What each selected line shipped is read once, in a derived table run row by row ahead of the lines (the TOP
    // and the CROSS JOIN keep SQLite from merging it in, which would read it again for each figure); the three
    // figures of the line are computed from it.
    static const QString enviada = QStringLiteral("S.CantidadEnviada");
    // A typed zero keeps both pending columns in the result, as floats and in the same positions,
    // so that the loader has a place to write its figures.
    static const QString cero = QStringLiteral("CAST(0 AS FLOAT)");
    const bool enSentencia = Cifras == TCifrasPendientes::EnSentencia;
    // TOP carries the largest 32-bit integer, so it does not limit the rows in practice. The L
    // inside the derived table and the L outside are separate uses of LPEDIDO. The joins to
    // customer, order and currency are inner ones, so a line lacking any of the three does not
    // appear.
    return QStringLiteral("SELECT L.*, C.Nombre as NombreCliente, P.SuPedido, P.Cambio, P.Nombre,        "
                          "P.CodigoMoneda, M.Decimales, ") +
           (enSentencia ? ExpresionCantidadPteEnviarLinea(enviada) : cero) + QStringLiteral(" as CantidadPendiente, ") +
           ExpresionCantidadEnviadaLinea(enviada) + QStringLiteral(" as CantidadEnviada, ") +
           (enSentencia ? ExpresionImportePteEnviarLinea(enviada) : cero) + QStringLiteral(" as ImportePendiente, ") +
           ExpresionEstadoExtendido() +
           QStringLiteral(" as EstadoExtendido FROM (SELECT TOP 2147483647 "
                          "L.NumeroRegistro, L.Linea, ") +
           ColumnaCantidadEnviadaLinea() + QStringLiteral(" AS CantidadEnviada FROM LPEDIDO L ") + lineas +
           QStringLiteral(") S CROSS JOIN LPEDIDO L     JOIN CLIENTE C ON L.CodigoCliente=C.Codigo      "
                          "JOIN PEDIDO P ON L.NumeroRegistro=P.NumeroRegistro      JOIN MONEDA M ON "
                          "P.CodigoMoneda=M.Codigo ") +
           R.JoinGruposAnalisis + donde;
}

// Finds the column positions and the base currency once and returns a function that needs only
// those, so no name is searched and no query run per row. The rows given to it must have the
// column order of Columnas.
std::function<void(QVariantList &Fila)> CompletarCifrasPendientes(const std::vector<TFieldDef> &Columnas)
{
    // A column the statement always reads: missing, the figures cannot be told.
    const auto columna = [&](const char *Nombre) {
        const auto c = std::find_if(Columnas.begin(), Columnas.end(), [&](const TFieldDef &D) {
            return D.Name.compare(QLatin1String(Nombre), Qt::CaseInsensitive) == 0;
        });
        if (c == Columnas.end())
            DatabaseError(QStringLiteral("Field '%1' not found").arg(QLatin1String(Nombre)));
        return int(c - Columnas.begin());
    };
    // These two are the targets to overwrite. They are not among the inputs below, so neither
    // figure depends on the other having been written first.
    const int pendiente = columna("CantidadPendiente"), importe = columna("ImportePendiente");
    // The line's columns in the order of ColumnasImportePteEnviarLinea, then the base currency's two.
    std::vector<int> lineas;
    for (const char *nombre :
         {"Estado", "Cantidad", "CantidadEnviada", "Precio", "Dto1", "Dto2", "Dto3", "Cambio", "Decimales"})
        lineas.push_back(columna(nombre));
    const QVariantMap moneda = bd::Fila(SentenciaMonedaBase());
    const QVariant base[] = {moneda.value(QStringLiteral("TipoCambioInvertido")),
                             moneda.value(QStringLiteral("DecimalesMonedaBase"))};
    // Everything is captured by value, so the function stays usable after Columnas and the local
    // variables are gone. Indexes 0 to 8 read the row and the next two the base currency: 9 gives
    // base[0], TipoCambioInvertido, and 10 gives base[1], DecimalesMonedaBase. The order of names
    // above must therefore match the one ImportePteEnviarLinea expects.
    return [=](QVariantList &Fila) {
        const auto valor = [&](int i) { return i < int(lineas.size()) ? Fila.at(lineas[i]) : base[i - lineas.size()]; };
        // As the statement hands a figure over: a float.
        Fila[pendiente] = CantidadPteEnviarLinea(valor(0), valor(1), valor(2)).ToDouble();
        Fila[importe] = ImportePteEnviarLinea(valor).ToDouble();
    };
}

// A state other than these four is not shown, even with every situation checked.
bool TSituaciones::Muestra(const QString &Estado) const
{
    return (Estado == EstadoPrevisto && Previstos) || (Estado == EstadoPendiente && Pendientes) ||
           (Estado == EstadoTerminado && Terminados) || (Estado == EstadoAnulado && Anulados);
}

// The && chain stops at the first bad range, so that part gives a single warning. Blank delivery
// dates are accepted using the same trimmed test as CondicionFechaEntrega, which reads them as an
// open side. The article range is free text and the production orders are already integers, so
// neither is checked.
bool RangosDetalleValidos(const TRangosDetallePedidos &R, const TSituaciones &Situaciones)
{
    bool ok = (R.DesdeFEntrega.trimmed().isEmpty() ||
               EsFechaValida(R.DesdeFEntrega, QStringLiteral("Desde Fecha Entrega"))) &&
              (R.HastaFEntrega.trimmed().isEmpty() ||
               EsFechaValida(R.HastaFEntrega, QStringLiteral("Hasta Fecha Entrega"))) &&
              EsEnteroValido(R.DesdeCliente, QStringLiteral("Desde Cliente")) &&
              EsEnteroValido(R.HastaCliente, QStringLiteral("Hasta Cliente")) &&
              EsEnteroValido(R.DesdeRegistro, QStringLiteral("Desde Nº Registro")) &&
              EsEnteroValido(R.HastaRegistro, QStringLiteral("Hasta Nº Registro")) &&
              EsFechaValida(R.DesdeFecha, QStringLiteral("Desde Fecha")) &&
              EsFechaValida(R.HastaFecha, QStringLiteral("Hasta Fecha"));
    // Tested apart from the chain, so this warning also appears when a range has already failed.
    if (!Situaciones.Alguna()) {
        MensajeAviso(QStringLiteral("¡Debe seleccionar al menos una Situación!"));
        ok = false;
    }
    return ok;
}

// Walks the dataset itself, so its current row moves, and it is left on the first one at the end.
TTotalesDetallePedidos TotalizarDetallePedidos(TDataSet &Lineas, bool Previstos)
{
    TTotalesDetallePedidos t;
    const auto cifra = [&](const char *Campo) {
        return ventas::Importe(Lineas.FieldByName(QLatin1String(Campo))->Value());
    };
    for (Lineas.First(); !Lineas.Eof(); Lineas.Next()) {
        if (Previstos && Lineas.FieldByName(QStringLiteral("Estado"))->AsString() != EstadoPrevisto &&
            !bd::Fila(QStringLiteral("SELECT Linea FROM LPEDIDO  WHERE NumeroRegistro = ?    AND CodigoArticulo = "
                                     "?    AND Linea < ?    AND Estado = 'Previsto'"),
                      {Lineas.FieldByName(QStringLiteral("NumeroRegistro"))->Value(),
                       Lineas.FieldByName(QStringLiteral("CodigoArticulo"))->Value(),
                       Lineas.FieldByName(QStringLiteral("Linea"))->Value()})
                 .isEmpty())
            continue;
        t.Cantidad += cifra("Cantidad");
        t.CantidadEnviada += cifra("CantidadEnviada");
        t.CantidadPendiente += cifra("CantidadPendiente");
        t.ImportePendiente += cifra("ImportePendiente");
    }
    Lineas.First();
    return t;
}

// Works through the lines in order and stops at the first failure, whose text is returned out of
// the unit of work. An empty list succeeds without needing the orders module.
QString TerminarLineasPedido(const QList<TLineaATerminar> &Lineas)
{
    return ventas::EnUnidadDeTrabajo([&]() -> QString {
        for (const TLineaATerminar &l : Lineas) {
            // The state depends on the quantity the caller passed, which is not read again here;
            // only exactly zero gives EstadoAnulado. Any earlier remark on the line is replaced.
            bd::Ejecutar(QStringLiteral("UPDATE LPEDIDO SET Estado = ?, Observaciones = 'Anulación automática de "
                                        "pedido' WHERE NumeroRegistro = ?   AND Linea = ?"),
                         {l.CantidadEnviada.IsZero() ? EstadoAnulado : EstadoTerminado, l.NumeroRegistro, l.Linea});
            // Called after the UPDATE so that the order's state is worked out with the line
            // already changed. It runs once per line, so an order with three chosen lines is
            // recomputed three times, the last time with all of them finished.
            if (!MDPedidos || !MDPedidos->AsignaEstadoPedido(l.NumeroRegistro))
                return QStringLiteral("Error: ") + (MDCommonComercial ? MDCommonComercial->MsgCallBack()
                                                                      : QStringLiteral("El módulo de pedidos no "
                                                                                       "está activo."));
        }
        return {};
    });
}

} // namespace qvn
