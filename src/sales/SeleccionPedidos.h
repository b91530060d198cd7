// The rules of the order selection for a delivery note ("Seleccionar los
// Pedidos a Incorporar", TfFACTIPED), without a window: the state an order
// line takes for the quantity delivered now, an article's quantity spread
// over the customer's pending lines by delivery date, the order lines a
// work order names, the lots' total, whether a selection leaves part of its
// order, and the pending lines read with every value bound. Pending and
// shipped quantities and lot proposals are the warehouse module's figures,
// reached through Ganchos() (tests replace them).
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace qvn::seleccionpedidos {

// "Terminado" when the pending quantity is at most Cantidad + 0.00001, else "Pendiente".
QString EstadoLinea(const Decimal &Pendiente, const Decimal &Cantidad);

// One quantity taken from a candidate line (its index among the candidates).
struct TToma
{
    int Indice = 0;
    Decimal Cantidad;
};
// Cantidad spread over the candidates' pending quantities in their order:
// each takes what it has pending up to what is left; nothing is taken from
// a candidate with nothing pending or once everything is placed.
QList<TToma> RepartirCantidad(const QList<Decimal> &Pendientes, Decimal Cantidad);

// The items of a work order's order lines ("15/1, 15/3,17/2"): blanks
// removed, empty items left out; each "order/line".
QStringList LineasOrdenTrabajo(const QString &NumeroPedido);
// The order number of such an item ("15/3" -> "15").
QString PedidoDeLinea(const QString &Item);

// The total of a lot list: the second ";" field of every line (CR LF
// separated); a field that is no number counts 0.
Decimal CantidadLotes(const QString &DatosLotes);
// A number typed in the workstation's format ("1.234,5" or "1234.5"); 0 when none.
Decimal NumeroTecleado(const QString &Texto);

// A selected line: its order, line and quantity now.
struct TLineaElegida
{
    int NumeroRegistro = 0;
    int Linea = 0;
    Decimal Cantidad;
};
// Whether the chosen lines leave part of their order: they span more than
// one order, or do not take every pending line of their order with its
// whole pending quantity. False for no lines.
bool EsPedidoParcial(const QList<TLineaElegida> &Lineas);

// The pending lines of an order ("Pendiente"), in line order.
QList<QVariantMap> LineasPendientesPedido(int NumeroRegistro);
// The pending lines of the customer's pending orders, in order and line
// order, each with its quantity still to ship ("CantidadPendiente", the
// warehouse's figure; 0 without the warehouse module), read at once.
QList<QVariantMap> LineasPendientesCliente(int CodigoCliente);
// The customer's pending lines of an article and version, earliest delivery first.
QList<QVariantMap> LineasPendientesArticulo(const QString &CodigoArticulo, const QString &Version, int CodigoCliente);

struct TGanchosSeleccionPedidos
{
    std::function<Decimal(int NumeroRegistro, int Linea)> CantidadPteEnviarPedido;
    std::function<Decimal(int NumeroRegistro, int Linea)> CantidadEnviadaPedido;
    // The customer's pending quantity of an article over all its pending order lines.
    std::function<Decimal(const QString &CodigoArticulo, int CodigoCliente)> CantidadPteEnviar;
    // Lots proposed for a quantity (TMDAlmacen.ListaNumerosLote's format, CR LF separated lines).
    std::function<QString(const QString &CodigoAlmacen, const QString &CodigoArticulo, const QString &LotesDefecto,
                          const Decimal &Cantidad, const QString &TipoUnidad, const QString &Version)>
        ListaNumerosLote;
    // The lots a work order produced.
    std::function<QString(int NumeroOrden)> ListaNumerosLoteOF;
};
TGanchosSeleccionPedidos &Ganchos();

} // namespace qvn::seleccionpedidos
