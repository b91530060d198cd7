/*
 * Finds purchase order lines by typed ranges and adds up their figures. RangosPedidosCompraValidos
 * has to accept the ranges first, because the statement builder converts the texts without
 * checking them again. CargarPedidosCompra runs that statement and then narrows the rows by the
 * article shown, which for a production-order operation is known only once the row is read.
 * TotalizarPedidosCompra works on the loaded rows and asks its caller which planned lines count.
 */
#include "ConsultaPedidosCompra.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <orders/MDCommonComercial.h>

#include <QDateTime>

namespace qvn {

namespace {

// Lines past which the user is asked before they are loaded.
constexpr int MaximoLineasSinPreguntar = 1000;

// The time is set to midnight so that a day can be the inclusive start of a range or, one day
// later, its exclusive end.
QDateTime FechaConsultaCompra(const QString &Texto)
{
    return QDateTime(TextoAFechaHora(Texto).ToQDate(), QTime(0, 0));
}

// A value that cannot be read as a decimal, such as a NULL column, counts as zero instead of
// spoiling the sum.
Decimal CifraConsultaCompra(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

} // namespace

bool RangosPedidosCompraValidos(const TRangosPedidosCompra &R)
{
    bool ok = (R.DesdeFEntrega.trimmed().isEmpty() ||
               EsFechaValida(R.DesdeFEntrega, QStringLiteral("Desde Fecha Entrega"))) &&
              (R.HastaFEntrega.trimmed().isEmpty() ||
               EsFechaValida(R.HastaFEntrega, QStringLiteral("Hasta Fecha Entrega"))) &&
              EsEnteroValido(R.DesdeProveedor, QStringLiteral("Desde Proveedor")) &&
              EsEnteroValido(R.HastaProveedor, QStringLiteral("Hasta Proveedor")) &&
              EsFechaValida(R.DesdeFecha, QStringLiteral("Desde Fecha")) &&
              EsFechaValida(R.HastaFecha, QStringLiteral("Hasta Fecha"));
    // This test does not depend on the previous result, so a bad date and four unchecked boxes
    // give two warnings in one call.
    if (!R.Previstos && !R.Pendientes && !R.Terminados && !R.Anulados) {
        MensajeAviso(QStringLiteral("¡Debe seleccionar al menos una Situación!"));
        ok = false;
    }
    return ok;
}

// Placeholders are positional: each value must be appended in the order its question mark appears
// in the text. A new condition therefore needs its value added at the matching point.
TSentenciaPedidosCompra SentenciaPedidosCompra(const TRangosPedidosCompra &R)
{
    TSentenciaPedidosCompra s;
    // An operation's line passes whatever the article range: the range applies to its component.
    QString donde = QStringLiteral(
        "WHERE (LP.CodigoArticulo LIKE 'OF:%' OR (LP.CodigoArticulo >= ? AND LP.CodigoArticulo <= ?)) AND "
        "LP.CodigoProveedor >= ? AND LP.CodigoProveedor <= ? AND LP.Fecha >= ? AND LP.Fecha < ?");
    // The end date moves one day on and is compared with "<": for 31/12/2024 the limit is
    // 01/01/2025 00:00, which keeps lines dated at any hour of the 31st.
    s.Valores << R.DesdeArticulo << R.HastaArticulo << R.DesdeProveedor.trimmed().toLongLong()
              << R.HastaProveedor.trimmed().toLongLong() << FechaConsultaCompra(R.DesdeFecha)
              << FechaConsultaCompra(R.HastaFecha).addDays(1);
    const bool desde = !R.DesdeFEntrega.trimmed().isEmpty(), hasta = !R.HastaFEntrega.trimmed().isEmpty();
    // A missing delivery date is treated by case: with both sides open only lines without one are
    // selected, with one side given they are accepted beside the dated ones, and with both given
    // they drop out.
    if (!desde && !hasta)
        donde += QStringLiteral(" AND LP.FechaEntrega IS NULL");
    else if (!desde)
        donde += QStringLiteral(" AND (LP.FechaEntrega < ? OR LP.FechaEntrega IS NULL)");
    else if (!hasta)
        donde += QStringLiteral(" AND (LP.FechaEntrega >= ? OR LP.FechaEntrega IS NULL)");
    else
        donde += QStringLiteral(" AND LP.FechaEntrega >= ? AND LP.FechaEntrega < ?");
    if (desde)
        s.Valores << FechaConsultaCompra(R.DesdeFEntrega);
    if (hasta)
        s.Valores << FechaConsultaCompra(R.HastaFEntrega).addDays(1);
    // One mark is added per checked box, so the default boxes give "IN (?,?)". With none checked
    // the list would be empty and the SQL invalid, which is why the ranges are checked beforehand.
    QStringList marcas;
    for (const auto &[marcado, estado] :
         {std::pair{R.Previstos, EstadoPrevisto}, std::pair{R.Pendientes, EstadoPendiente},
          std::pair{R.Terminados, EstadoTerminado}, std::pair{R.Anulados, EstadoAnulado}})
        if (marcado) {
            marcas << QStringLiteral("?");
            s.Valores << estado;
        }
    donde += QStringLiteral(" AND LP.Estado IN (") + marcas.join(u',') + QLatin1Char(')');
    if (!R.WhereGruposAnalisis.trimmed().isEmpty())
        donde += QStringLiteral(" AND ") + R.WhereGruposAnalisis;
    // For "OF:123/10" the slash is at position 7, so the order is the 7 - 4 = 3 characters from
    // position 4, "123", and the sequence is the last 9 - 7 = 2, "10". The group JOIN has to come
    // before the WHERE, and a placeholder in it would shift the values bound after it.
    s.Texto = QStringLiteral(
                  "SELECT LP.*, CASE WHEN LEFT(LP.CodigoArticulo, 3) = 'OF:' THEN (SELECT CodigoComponente FROM "
                  "OORDEN WHERE NumeroOrden = SUBSTRING(LP.CodigoArticulo, 4, CHARINDEX('/', LP.CodigoArticulo) - 4) "
                  "AND NumeroSecuencia = RIGHT(LP.CodigoArticulo, LEN(LP.CodigoArticulo) - CHARINDEX('/', "
                  "LP.CodigoArticulo))) ELSE LP.CodigoArticulo END CodigoArticulo2, PR.Nombre AS NombreProveedor, "
                  "dbo.fnZembro_CantidadPteRecibirPedido(LP.NumeroPedido, LP.Linea) AS CantidadPendiente, "
                  "dbo.fnZembro_CantidadRecibidaPedido(LP.NumeroPedido, LP.Linea) AS CantidadRecibida, "
                  "dbo.fnZembro_ImportePteRecibirPedido(LP.NumeroPedido, LP.Linea) AS ImportePendiente FROM LPEDIDOC "
                  "LP LEFT JOIN PROVEEDR PR ON PR.Codigo = LP.CodigoProveedor ") +
              R.JoinGruposAnalisis + QLatin1Char(' ') + donde;
    return s;
}

QList<QVariantMap> CargarPedidosCompra(const TRangosPedidosCompra &R)
{
    const TSentenciaPedidosCompra s = SentenciaPedidosCompra(R);
    QList<QVariantMap> filas = bd::Filas(s.Texto, s.Valores);
    // The count is taken before the article filter, so the question may appear although fewer rows
    // would remain. Exactly 1000 rows load without asking.
    if (filas.size() > MaximoLineasSinPreguntar &&
        !Confirmado(QStringLiteral("¡El número de registros es demasiado grande!. Debería ajustar la selección a un "
                                   "rango menor. ¿Desea continuar en cualquier caso?")))
        return {};
    const QString desde = R.DesdeArticulo.toUpper(), hasta = R.HastaArticulo.toUpper();
    // Returning true drops the row. Operations passed the SQL whatever their article, so with a
    // range A to B one whose component is "C1" is removed here. Both sides are upper-cased, which
    // makes the comparison ignore case.
    filas.removeIf([&](const QVariantMap &Fila) {
        const QString mostrado = Fila.value(QStringLiteral("CodigoArticulo2")).toString().toUpper();
        if (mostrado.isEmpty() && Fila.value(QStringLiteral("CodigoArticulo")).toString().startsWith(u"OF:"))
            return !desde.isEmpty();
        return mostrado < desde || mostrado > hasta;
    });
    return filas;
}

TTotalesPedidosCompra TotalizarPedidosCompra(const QList<QVariantMap> &Lineas,
                                             const std::function<bool(int, int)> &PrevistoComputable)
{
    TTotalesPedidosCompra t;
    for (const QVariantMap &l : Lineas) {
        // The status is trimmed in case the column pads it. The callback is reached only for
        // planned lines, so it must be callable whenever one may be present; a line it refuses
        // adds to none of the four totals.
        if (l.value(QStringLiteral("Estado")).toString().trimmed() == EstadoPrevisto &&
            !PrevistoComputable(l.value(QStringLiteral("NumeroPedido")).toInt(),
                                l.value(QStringLiteral("Linea")).toInt()))
            continue;
        t.Cantidad += CifraConsultaCompra(l.value(QStringLiteral("Cantidad")));
        t.CantidadRecibida += CifraConsultaCompra(l.value(QStringLiteral("CantidadRecibida")));
        t.CantidadPendiente += CifraConsultaCompra(l.value(QStringLiteral("CantidadPendiente")));
        t.ImportePendiente += CifraConsultaCompra(l.value(QStringLiteral("ImportePendiente")));
    }
    return t;
}

} // namespace qvn
