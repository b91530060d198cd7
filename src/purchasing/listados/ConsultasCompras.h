// The rules of the purchasing queries that need no window: the purchase
// order line query ("Consulta de Detalle de Pedidos a Proveedor") and the
// receipt line query ("Consulta de Registros de Entrada"). Each checks its
// ranges, reads one statement with every typed value bound (the shown article
// computed in it: the component of a production-order operation "OF:" +
// order + "/" + sequence; and an order line's received, pending and pending
// amount figures, from what its receipts hold read once per line), applies
// the article range to the shown article, asks the user's consent past 1000
// rows, and totals the loaded lines.
#pragma once

#include <platform/rtl/Decimal.h>
#include <sales/ReglasConsultaVentas.h>

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace qvn {

// The ranges and boxes as typed; an empty delivery date is a side left open.
struct TRangosPedidosCompra
{
    QString DesdeFEntrega, HastaFEntrega = QStringLiteral("31/12/9940");
    QString DesdeProveedor = QStringLiteral("0"), HastaProveedor = QStringLiteral("999999999");
    QString DesdeFecha = QStringLiteral("01/01/1990"), HastaFecha = QStringLiteral("31/12/9940");
    QString DesdeArticulo, HastaArticulo = QString(30, u'z');
    bool Previstos = true, Pendientes = true, Terminados = false, Anulados = false;
    // The analysis groups' JOIN and WHERE (AsignaCondicionesSQLGA), empty without a selection.
    QString JoinGruposAnalisis, WhereGruposAnalisis;
};

// The check in the form's order, stopping at the first failure with the
// shared routines' warning: delivery dates when given, suppliers, order
// dates; then "¡Debe seleccionar al menos una Situación!" when no box is checked.
bool RangosPedidosCompraValidos(const TRangosPedidosCompra &Rangos);

// The statement of checked ranges, its values to bind by name (each name
// once, in the order the statement names them).
TSentenciaConsulta SentenciaPedidosCompra(const TRangosPedidosCompra &Rangos);

// The lines the ranges select, each with CodigoArticulo2 (the shown article)
// and NombreProveedor, those whose shown article is outside the article range
// left out (an operation that does not exist shows only while "Desde
// Artículo" is empty). Past 1000 lines the user is asked whether to go on;
// "NO" gives none.
QList<QVariantMap> CargarPedidosCompra(const TRangosPedidosCompra &Rangos);

// Whether a line's shown article (CodigoArticulo2) lies in the typed article
// range, compared in upper case; an operation that does not exist (no shown
// article) passes only while the range has no start.
bool ArticuloEnRangoCompra(const QString &CodigoArticulo, const QString &CodigoArticulo2, const QString &Desde,
                           const QString &Hasta);

struct TTotalesPedidosCompra
{
    Decimal Cantidad, CantidadRecibida, CantidadPendiente, ImportePendiente;
};
// The sums of the lines; a planned line counts only while PrevistoComputable
// (TMDCompras::EsPedidoPrevistoComputable) says its whole order is planned.
TTotalesPedidosCompra
TotalizarPedidosCompra(const QList<QVariantMap> &Lineas,
                       const std::function<bool(int NumeroPedido, int Linea)> &PrevistoComputable);

// ---- receipt lines ----

struct TRangosEntradasCompra
{
    QString DesdeProveedor = QStringLiteral("0"), HastaProveedor = QStringLiteral("999999999");
    QString DesdeFecha = QStringLiteral("01/01/1990"), HastaFecha = QStringLiteral("31/12/9940");
    QString DesdeArticulo, HastaArticulo = QString(30, u'z');
    // A "from" order of 0 also admits lines of no order.
    QString DesdePedido = QStringLiteral("0"), HastaPedido = QStringLiteral("999999999");
    QString JoinGruposAnalisis, WhereGruposAnalisis;
};

// The check in the form's order (suppliers, receipt dates, order numbers), stopping at the first warning.
bool RangosEntradasCompraValidos(const TRangosEntradasCompra &Rangos);
// Descuento and PedidoLinea come empty from the statement, for the loader to fill.
TSentenciaConsulta SentenciaEntradasCompra(const TRangosEntradasCompra &Rangos);
// The receipt lines the ranges select with their receipt's currency, rate,
// date and delivery note, the supplier's name, the currency's abbreviation,
// CodigoArticulo2, Descuento (each discount that is not 0 followed by a
// blank) and PedidoLinea ("order/line" when the line has an order); the
// article range and the consent as for order lines.
QList<QVariantMap> CargarEntradasCompra(const TRangosEntradasCompra &Rangos);
// A receipt line's discounts as shown: each that is not 0 followed by a blank.
QString DescuentoEntradaCompra(const QVariant &Dto1, const QVariant &Dto2, const QVariant &Dto3);
// "order/line" of a receipt line that has an order; empty without.
QString PedidoLineaEntradaCompra(const QVariant &NumeroPedido, const QVariant &LineaPedido);
// Whether the situation boxes show a line of that invoice number: not invoiced, invoiced, both or none.
bool EntradaEnSituacion(const QString &NumeroFactura, bool Pendientes, bool Facturados);
// The loaded lines the situation boxes show.
QList<QVariantMap> EntradasEnSituacion(const QList<QVariantMap> &Lineas, bool Pendientes, bool Facturados);

struct TTotalesEntradasCompra
{
    Decimal Cantidad, Importe; // the amount in the base currency, each line at its receipt's rate
};
TTotalesEntradasCompra TotalizarEntradasCompra(const QList<QVariantMap> &Lineas);

} // namespace qvn
