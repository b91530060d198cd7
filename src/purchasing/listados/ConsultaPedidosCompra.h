// The rules of the purchase order line query ("Consulta de Detalle de
// Pedidos a Proveedor") that need no window: the ranges' check, the one
// statement they give with every typed value bound (the received, pending and
// pending-amount figures and the shown article computed in it: the component
// of a production-order operation "OF:" + order + "/" + sequence), the
// article range applied to the shown article, the consent asked past 1000
// rows, and the totals of the loaded lines.
#pragma once

#include <platform/rtl/Decimal.h>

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

struct TSentenciaPedidosCompra
{
    QString Texto;
    QVariantList Valores;
};
// The statement of checked ranges, its values to bind.
TSentenciaPedidosCompra SentenciaPedidosCompra(const TRangosPedidosCompra &Rangos);

// The lines the ranges select, each with CodigoArticulo2 (the shown article)
// and NombreProveedor, those whose shown article is outside the article range
// left out (an operation that does not exist shows only while "Desde
// Artículo" is empty). Past 1000 lines the user is asked whether to go on;
// "NO" gives none.
QList<QVariantMap> CargarPedidosCompra(const TRangosPedidosCompra &Rangos);

struct TTotalesPedidosCompra
{
    Decimal Cantidad, CantidadRecibida, CantidadPendiente, ImportePendiente;
};
// The sums of the lines; a planned line counts only while PrevistoComputable
// (TMDCompras::EsPedidoPrevistoComputable) says its whole order is planned.
TTotalesPedidosCompra
TotalizarPedidosCompra(const QList<QVariantMap> &Lineas,
                       const std::function<bool(int NumeroPedido, int Linea)> &PrevistoComputable);

} // namespace qvn
