/*
 * Reads purchase order lines and receipt lines by typed ranges and prepares them for display. Both
 * queries follow one path: check the ranges, build a statement with named values, then let
 * CargarFilasConsulta run it, ask for consent and filter by the article shown. The statement
 * builders convert the texts without checking them, so the matching range check has to come first.
 * Receipt lines also get two display texts after loading, and can be narrowed by invoicing
 * situation in memory. Both totals work on the rows they are handed, without reading the database.
 */
#include "ConsultasCompras.h"

#include <genew/consultas/ConsultaMemoria.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDCommonComercial.h>
#include <warehouse/FuncionesAlmacen.h>

#include <QDateTime>

namespace qvn {

namespace {

// Lines past which the user is asked before they are loaded.
constexpr int MaximoLineasSinPreguntar = 1000;

// Dropping the time of day gives both queries whole-day limits: the start day at midnight and,
// after adding a day, the first instant past the end day.
QDateTime FechaConsultaCompra(const QString &Texto)
{
    return QDateTime(TextoAFechaHora(Texto).ToQDate(), QTime(0, 0));
}

// Amounts, quantities, discounts and rates go through here, so a NULL or unreadable value acts as
// zero in the sums and as no discount.
Decimal CifraConsultaCompra(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// The shown article of the line alias A: an operation's component, else its own article.
QString ArticuloMostrado(const QString &A)
{
    // The alias is spliced into each column reference so that both statements share the
    // expression. In "OF:45/2" the slash is at position 6: SUBSTRING takes 6 - 4 = 2 characters
    // from position 4, "45", and RIGHT takes 7 - 6 = 1, "2". When no such operation exists the
    // subquery gives NULL, which ArticuloEnRangoCompra handles separately.
    return QStringLiteral("CASE WHEN LEFT(") + A +
           QStringLiteral(
               ".CodigoArticulo, 3) = 'OF:' THEN (SELECT CodigoComponente FROM OORDEN WHERE NumeroOrden = SUBSTRING(") +
           A + QStringLiteral(".CodigoArticulo, 4, CHARINDEX('/', ") + A +
           QStringLiteral(".CodigoArticulo) - 4) AND NumeroSecuencia = RIGHT(") + A +
           QStringLiteral(".CodigoArticulo, LEN(") + A + QStringLiteral(".CodigoArticulo) - CHARINDEX('/', ") + A +
           QStringLiteral(".CodigoArticulo))) ELSE ") + A + QStringLiteral(".CodigoArticulo END CodigoArticulo2");
}

// The rows of a statement past the user's consent when they are many, those
// whose shown article is outside the range left out.
QList<QVariantMap> CargarFilasConsulta(const TSentenciaConsulta &S, const QString &DesdeArticulo,
                                       const QString &HastaArticulo)
{
    // Each name stands once, in the order of the values: they bind by position.
    QVariantList valores;
    for (const auto &[nombre, valor] : S.Valores)
        valores << valor;
    QList<QVariantMap> filas = bd::Filas(S.Texto, valores);
    // All the rows have been read by now, and they are counted before the article filter. A
    // refusal returns an empty list, which the caller cannot tell from a search that found
    // nothing.
    if (filas.size() > MaximoLineasSinPreguntar && !Confirmado(PreguntaDemasiadosRegistros))
        return {};
    // The statements let every operation line through, so this step is what applies the article
    // range to operations. It also repeats the range test for ordinary articles, in upper case.
    filas.removeIf([&](const QVariantMap &Fila) {
        return !ArticuloEnRangoCompra(Fila.value(QStringLiteral("CodigoArticulo")).toString(),
                                      Fila.value(QStringLiteral("CodigoArticulo2")).toString(), DesdeArticulo,
                                      HastaArticulo);
    });
    return filas;
}

} // namespace

bool RangosPedidosCompraValidos(const TRangosPedidosCompra &R)
{
    // A blank delivery date is accepted without calling the date check, since it means an open
    // side. The other four texts must hold a value that passes.
    bool ok = (R.DesdeFEntrega.trimmed().isEmpty() ||
               EsFechaValida(R.DesdeFEntrega, QStringLiteral("Desde Fecha Entrega"))) &&
              (R.HastaFEntrega.trimmed().isEmpty() ||
               EsFechaValida(R.HastaFEntrega, QStringLiteral("Hasta Fecha Entrega"))) &&
              EsEnteroValido(R.DesdeProveedor, QStringLiteral("Desde Proveedor")) &&
              EsEnteroValido(R.HastaProveedor, QStringLiteral("Hasta Proveedor")) &&
              EsFechaValida(R.DesdeFecha, QStringLiteral("Desde Fecha")) &&
              EsFechaValida(R.HastaFecha, QStringLiteral("Hasta Fecha"));
    // Tested even after a failed range, so the user can get this warning in addition to the one
    // for the range.
    if (!R.Previstos && !R.Pendientes && !R.Terminados && !R.Anulados) {
        MensajeAviso(QStringLiteral("¡Debe seleccionar al menos una Situación!"));
        ok = false;
    }
    return ok;
}

// The names are only labels for the reader of the statement: the loader binds by position, so the
// list of values must keep the order in which the text mentions them. Conditions are therefore
// added to the text and to the list in step.
TSentenciaConsulta SentenciaPedidosCompra(const TRangosPedidosCompra &R)
{
    TSentenciaConsulta s;
    // An operation's line passes whatever the article range: the range applies to its component.
    QString donde = QStringLiteral(
        "WHERE (L.CodigoArticulo LIKE 'OF:%' OR (L.CodigoArticulo >= :DesdeArticulo AND L.CodigoArticulo <= "
        ":HastaArticulo)) AND L.CodigoProveedor >= :DesdeProveedor AND L.CodigoProveedor <= :HastaProveedor AND "
        "L.Fecha >= :DesdeFecha AND L.Fecha < :HastaFecha");
    // The article limits come first because the WHERE mentions them first. The end date is stored
    // a day later to pair with "<": 15/03/2024 becomes 16/03/2024 00:00, so a line dated 15/03 at
    // 18:30 is kept.
    s.Valores = {{QStringLiteral("DesdeArticulo"), R.DesdeArticulo},
                 {QStringLiteral("HastaArticulo"), R.HastaArticulo},
                 {QStringLiteral("DesdeProveedor"), R.DesdeProveedor.trimmed().toLongLong()},
                 {QStringLiteral("HastaProveedor"), R.HastaProveedor.trimmed().toLongLong()},
                 {QStringLiteral("DesdeFecha"), FechaConsultaCompra(R.DesdeFecha)},
                 {QStringLiteral("HastaFecha"), FechaConsultaCompra(R.HastaFecha).addDays(1)}};
    const bool desde = !R.DesdeFEntrega.trimmed().isEmpty(), hasta = !R.HastaFEntrega.trimmed().isEmpty();
    // Lines without a delivery date are the whole result when both sides are open, are added to
    // the dated ones when a single side is given, and are excluded when both are. A comparison
    // with NULL is not true, hence the explicit IS NULL in the one-sided cases.
    if (!desde && !hasta)
        donde += QStringLiteral(" AND L.FechaEntrega IS NULL");
    else if (!desde)
        donde += QStringLiteral(" AND (L.FechaEntrega < :HastaFEntrega OR L.FechaEntrega IS NULL)");
    else if (!hasta)
        donde += QStringLiteral(" AND (L.FechaEntrega >= :DesdeFEntrega OR L.FechaEntrega IS NULL)");
    else
        donde += QStringLiteral(" AND L.FechaEntrega >= :DesdeFEntrega AND L.FechaEntrega < :HastaFEntrega");
    // Start before end, as in the two-sided condition; with a single side only its own value is
    // added, matching the one name in the text.
    if (desde)
        s.Valores.append({QStringLiteral("DesdeFEntrega"), FechaConsultaCompra(R.DesdeFEntrega)});
    if (hasta)
        s.Valores.append({QStringLiteral("HastaFEntrega"), FechaConsultaCompra(R.HastaFEntrega).addDays(1)});
    QStringList marcas;
    for (const auto &[marcado, estado] :
         {std::pair{R.Previstos, EstadoPrevisto}, std::pair{R.Pendientes, EstadoPendiente},
          std::pair{R.Terminados, EstadoTerminado}, std::pair{R.Anulados, EstadoAnulado}})
        if (marcado) {
            // Numbered by the marks added so far, not by the box, so the names have no gaps: with
            // only the pending and cancelled boxes checked they are Estado0 and Estado1. At least
            // one box is needed, or the IN list would be empty.
            const QString nombre = QStringLiteral("Estado") + QString::number(marcas.size());
            marcas << u':' + nombre;
            s.Valores.append({nombre, estado});
        }
    donde += QStringLiteral(" AND L.Estado IN (") + marcas.join(u',') + QLatin1Char(')');
    if (!R.WhereGruposAnalisis.trimmed().isEmpty())
        donde += QStringLiteral(" AND ") + R.WhereGruposAnalisis;
    // What each selected line received is read once, in a derived table run row by row ahead of the lines (the
    // TOP and the CROSS JOIN keep SQLite from merging it in, which would read it again for each figure); the
    // line's three figures are computed from it. Until the receipts' table exists nothing was received.
    static const QString recibida = QStringLiteral("S.CantidadRecibida");
    // The ranges and the group conditions act inside the derived table S, where L is the line
    // being filtered. The outer L is a separate reading of the same table, matched back to S by
    // order and line number. Every value is named within S, so the outer part adds nothing to
    // bind. The TOP figure is the largest signed 32-bit integer, meant to cut no rows.
    s.Texto = QStringLiteral("SELECT L.*, ") + ArticuloMostrado(QStringLiteral("L")) +
              QStringLiteral(", PR.Nombre AS NombreProveedor, ") + ExpresionCantidadPteRecibirLinea(recibida) +
              QStringLiteral(" AS CantidadPendiente, ") + ExpresionCantidadRecibidaLinea(recibida) +
              QStringLiteral(" AS CantidadRecibida, ") + ExpresionImportePteRecibirLinea(recibida) +
              QStringLiteral(" AS ImportePendiente FROM (SELECT TOP 2147483647 L.NumeroPedido, L.Linea, ") +
              (ExisteTabla(QStringLiteral("LENTRADA")) ? ColumnaCantidadRecibidaLinea() : QStringLiteral("NULL")) +
              QStringLiteral(" AS CantidadRecibida FROM LPEDIDOC L ") + R.JoinGruposAnalisis + QLatin1Char(' ') +
              donde +
              QStringLiteral(") S CROSS JOIN LPEDIDOC L LEFT JOIN PEDIDOC P ON P.NumeroPedido = L.NumeroPedido LEFT "
                             "JOIN MONEDA M ON M.Codigo = P.CodigoMoneda LEFT JOIN PROVEEDR PR ON PR.Codigo = "
                             "L.CodigoProveedor WHERE L.NumeroPedido = S.NumeroPedido AND L.Linea = S.Linea");
    return s;
}

QList<QVariantMap> CargarPedidosCompra(const TRangosPedidosCompra &R)
{
    return CargarFilasConsulta(SentenciaPedidosCompra(R), R.DesdeArticulo, R.HastaArticulo);
}

bool ArticuloEnRangoCompra(const QString &CodigoArticulo, const QString &CodigoArticulo2, const QString &Desde,
                           const QString &Hasta)
{
    const QString mostrado = CodigoArticulo2.toUpper();
    // Without this case the rule for missing operations would rest on how an empty text compares.
    // For a range from "A" an operation with no component is left out; with an empty start it is
    // shown whatever the end of the range.
    if (mostrado.isEmpty() && CodigoArticulo.startsWith(u"OF:"))
        return Desde.isEmpty();
    // Both ends are inclusive and compared as text, not as numbers: "10" comes before "9", so a
    // range from "1" to "5" includes "10".
    return mostrado >= Desde.toUpper() && mostrado <= Hasta.toUpper();
}

// Figures are taken from the loaded rows, so the totals match the list passed in. A planned line
// the callback refuses is skipped whole, its received and pending figures included.
TTotalesPedidosCompra TotalizarPedidosCompra(const QList<QVariantMap> &Lineas,
                                             const std::function<bool(int, int)> &PrevistoComputable)
{
    TTotalesPedidosCompra t;
    for (const QVariantMap &l : Lineas) {
        // The status test comes first, so the callback is not called for pending, finished or
        // cancelled lines. The trim allows for a padded column.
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

bool RangosEntradasCompraValidos(const TRangosEntradasCompra &R)
{
    // The chain stops at the first check that fails, so at most one of these six checks warns. No
    // text is optional here: a blank one goes to its check like any other.
    return EsEnteroValido(R.DesdeProveedor, QStringLiteral("Desde Proveedor")) &&
           EsEnteroValido(R.HastaProveedor, QStringLiteral("Hasta Proveedor")) &&
           EsFechaValida(R.DesdeFecha, QStringLiteral("Desde Fecha")) &&
           EsFechaValida(R.HastaFecha, QStringLiteral("Hasta Fecha")) &&
           EsEnteroValido(R.DesdePedido, QStringLiteral("Desde N.Pedido")) &&
           EsEnteroValido(R.HastaPedido, QStringLiteral("Hasta N.Pedido"));
}

// Lines come from LENTRADA and their date and currency from the receipt header ENTRADA. The inner
// join leaves out a line without a header, while a missing supplier or currency record only leaves
// its columns NULL.
TSentenciaConsulta SentenciaEntradasCompra(const TRangosEntradasCompra &R)
{
    TSentenciaConsulta s;
    // Needed as a number before the text is built, because it decides whether lines with no order
    // are admitted. From 0 to 999999999 they are included; from 1 they are not, since NULL meets
    // neither comparison.
    const qint64 desdePedido = R.DesdePedido.trimmed().toLongLong();
    s.Texto = QStringLiteral("SELECT L.CodigoProveedor, L.CodigoArticulo, L.NumeroLote, L.Destino, L.Cantidad, "
                             "L.Precio, L.Dto1, L.Dto2, L.Dto3, L.Importe, L.NumeroRegistro, L.Linea, L.NumeroPedido, "
                             "L.LineaPedido, L.Descripcion, CAST(L.DescripcionAmpliada AS VARCHAR(100)) AS "
                             "DescripcionAmpliada, E.CodigoMoneda, E.Cambio, E.Fecha, E.NumeroAlbaran, "
                             "L.NumeroFactura, P.Nombre AS NombreProveedor, ") +
              ArticuloMostrado(QStringLiteral("L")) +
              QStringLiteral(", M.Abreviatura AS AbreviaturaMoneda, CAST('' AS VARCHAR(40)) AS Descuento, CAST('' AS "
                             "VARCHAR(20)) AS PedidoLinea FROM LENTRADA L INNER JOIN ENTRADA E ON L.NumeroRegistro = "
                             "E.NumeroRegistro LEFT OUTER JOIN PROVEEDR P ON E.CodigoProveedor = P.Codigo LEFT OUTER "
                             "JOIN MONEDA M ON M.Codigo = E.CodigoMoneda ") +
              R.JoinGruposAnalisis +
              QStringLiteral(" WHERE L.CodigoProveedor >= :DesdeProveedor AND L.CodigoProveedor <= :HastaProveedor "
                             "AND ((L.CodigoArticulo >= :DesdeArticulo AND L.CodigoArticulo <= :HastaArticulo) OR "
                             "L.CodigoArticulo LIKE 'OF:%') AND E.Fecha >= :DesdeFecha AND E.Fecha < :HastaFecha AND "
                             "((L.NumeroPedido >= :DesdePedido AND L.NumeroPedido <= :HastaPedido)") +
              (desdePedido == 0 ? QStringLiteral(" OR L.NumeroPedido IS NULL)") : QStringLiteral(")"));
    // Here the suppliers come before the articles, the reverse of the order line statement,
    // because this text names them that way. Binding by position makes the two orders not
    // interchangeable.
    s.Valores = {{QStringLiteral("DesdeProveedor"), R.DesdeProveedor.trimmed().toLongLong()},
                 {QStringLiteral("HastaProveedor"), R.HastaProveedor.trimmed().toLongLong()},
                 {QStringLiteral("DesdeArticulo"), R.DesdeArticulo},
                 {QStringLiteral("HastaArticulo"), R.HastaArticulo},
                 {QStringLiteral("DesdeFecha"), FechaConsultaCompra(R.DesdeFecha)},
                 {QStringLiteral("HastaFecha"), FechaConsultaCompra(R.HastaFecha).addDays(1)},
                 {QStringLiteral("DesdePedido"), desdePedido},
                 {QStringLiteral("HastaPedido"), R.HastaPedido.trimmed().toLongLong()}};
    // The order condition has closed its own parentheses, so this AND restricts the whole
    // selection and not just its "no order" alternative.
    if (!R.WhereGruposAnalisis.trimmed().isEmpty())
        s.Texto += QStringLiteral(" AND ") + R.WhereGruposAnalisis;
    return s;
}

QString DescuentoEntradaCompra(const QVariant &Dto1, const QVariant &Dto2, const QVariant &Dto3)
{
    QString descuento;
    // Discounts of 10, 0 and 5 give "10 5 ": the zero leaves no gap and the last blank stays.
    // Three zeros or NULLs give an empty text.
    for (const QVariant *dto : {&Dto1, &Dto2, &Dto3})
        if (const Decimal d = CifraConsultaCompra(*dto); !d.IsZero())
            descuento += d.Normalized().ToString() + u' ';
    return descuento;
}

QString PedidoLineaEntradaCompra(const QVariant &NumeroPedido, const QVariant &LineaPedido)
{
    const QString pedido = NumeroPedido.toString();
    return pedido.isEmpty() ? QString() : pedido + u'/' + LineaPedido.toString();
}

QList<QVariantMap> CargarEntradasCompra(const TRangosEntradasCompra &R)
{
    QList<QVariantMap> filas = CargarFilasConsulta(SentenciaEntradasCompra(R), R.DesdeArticulo, R.HastaArticulo);
    // Runs after the consent and the article filter, so only rows that stay are worked on.
    // Inserting under an existing key replaces the blank column brought by the statement.
    for (QVariantMap &f : filas) {
        f.insert(QStringLiteral("Descuento"),
                 DescuentoEntradaCompra(f.value(QStringLiteral("Dto1")), f.value(QStringLiteral("Dto2")),
                                        f.value(QStringLiteral("Dto3"))));
        f.insert(QStringLiteral("PedidoLinea"), PedidoLineaEntradaCompra(f.value(QStringLiteral("NumeroPedido")),
                                                                         f.value(QStringLiteral("LineaPedido"))));
    }
    return filas;
}

bool EntradaEnSituacion(const QString &NumeroFactura, bool Pendientes, bool Facturados)
{
    // An invoice number made only of blanks counts as not invoiced. Each line depends on one box
    // alone, so with both checked every line passes and with neither none does.
    return NumeroFactura.trimmed().isEmpty() ? Pendientes : Facturados;
}

// Builds a new list in the same order and leaves the loaded one whole, so the boxes can be changed
// and applied again without another read.
QList<QVariantMap> EntradasEnSituacion(const QList<QVariantMap> &Lineas, bool Pendientes, bool Facturados)
{
    QList<QVariantMap> vistas;
    for (const QVariantMap &l : Lineas)
        if (EntradaEnSituacion(l.value(QStringLiteral("NumeroFactura")).toString(), Pendientes, Facturados))
            vistas.append(l);
    return vistas;
}

// Adds up whatever list it is given: to total only the lines on view, pass the result of
// EntradasEnSituacion.
TTotalesEntradasCompra TotalizarEntradasCompra(const QList<QVariantMap> &Lineas)
{
    TTotalesEntradasCompra t;
    for (const QVariantMap &l : Lineas) {
        t.Cantidad += CifraConsultaCompra(l.value(QStringLiteral("Cantidad")));
        const Decimal importe = CifraConsultaCompra(l.value(QStringLiteral("Importe")));
        // Each amount is converted before it is added, because lines may come from receipts with
        // different rates and their raw amounts cannot be summed together. With no data module
        // present the amount is added unconverted, and a NULL rate is handed over as zero.
        t.Importe += ModuloDatos
                         ? ModuloDatos->ValorAlCambio(importe, CifraConsultaCompra(l.value(QStringLiteral("Cambio"))))
                         : importe;
    }
    return t;
}

} // namespace qvn
