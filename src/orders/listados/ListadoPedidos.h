// The customer orders listing's data ("Listado de Pedidos de Cliente"): the
// choices the range form hands the report, the title, the one statement of
// the ranges and the printed lines with their figures: sent and pending,
// valued in the order's or the base currency, and the totals' copies that
// leave out a firm line standing behind a forecast of its article.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace qvn {

// Written by the range form before each run; they keep their last values.
extern int ListadoPedidosRegistroDesde, ListadoPedidosRegistroHasta;
extern QDate ListadoPedidosFechaDesde, ListadoPedidosFechaHasta;
extern QDate ListadoPedidosEntregaDesde, ListadoPedidosEntregaHasta; // null: none
extern int ListadoPedidosClienteDesde, ListadoPedidosClienteHasta;
extern int ListadoPedidosAgenteDesde, ListadoPedidosAgenteHasta;
extern int ListadoPedidosResponsableDesde, ListadoPedidosResponsableHasta;
extern QString ListadoPedidosArticuloDesde, ListadoPedidosArticuloHasta;
extern bool ListadoPedidosPrevistos, ListadoPedidosPendientes, ListadoPedidosTerminados, ListadoPedidosAnulados;
extern bool ListadoPedidosSepararPaginas;
// "PorRegistro", "PorArticulo", "PorFechaEntrega", "PorAgente", "PorResponsableCuenta" or "PorCliente".
extern QString ListadoPedidosClasificacion;
// "SinValorar", "EnMonedaBase" or "EnMonedaOriginal".
extern QString ListadoPedidosValoracion;
extern QString ListadoPedidosGruposAnalisis;

// " AND " the delivery-date condition of both listings: without a "from"
// date, lines without one and those up to "to" (1/1/1900 when none); with
// it, from it and up to "to" when given.
QString CondicionEntregaListado(const QString &Columna, const QDate &Desde, const QDate &Hasta);

// The report title of the classification, with the delivery dates.
QString TituloListadoPedidos();
// The statement of the choices; the analysis groups' JOIN and condition come from AsignaCondicionesSQLGA.
QString SentenciaListadoPedidos(const QString &JoinGruposAnalisis, const QString &WhereGruposAnalisis);

// Price and amount in the base currency: both at the order's rate by the
// one conversion (the price unrounded), so that price × quantity and the
// amount agree whichever way rates are stored; none at a rate of 0.
struct TValorBase
{
    Decimal Precio, Importe;
};
std::optional<TValorBase> ValorEnMonedaBase(const Decimal &Precio, const Decimal &Importe, const Decimal &Cambio,
                                            bool CambioInvertido, int Decimales);

// The columns of a printed line, by name: the statement's, then
// CantidadEnviada, CantidadPendiente, ImportePendiente, PrecioLinea,
// DtoLinea, ImporteLinea (empty unvalued) and the totals' copies
// CantidadSum, ImporteLineaSum, CantidadEnviadaSum, CantidadPendienteSUm,
// ImportePendienteSum (empty for a line the totals leave out).
QList<QVariantMap> LineasListadoPedidos(const QString &Sentencia);

} // namespace qvn
