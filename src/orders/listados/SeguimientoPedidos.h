// The rules of the customer order follow-up ("Seguimiento de Pedidos de
// Cliente") that need no window: the order lines' statement for the ranges,
// situations and sort; the statements that follow the current line through
// its quotation and that quotation's route, the production and work orders
// made for it (a line belongs to an order when "," + the order's NumeroPedido
// + "," holds "," + order + "/" + line + ","), the other open orders of its
// article, the purchase lines bought for it and the delivery-note lines that
// served it; and the progress bars' steps of a production or work order,
// gathered once (labels and grades), for the form to paint.
#pragma once

#include "DetallePedidos.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>

namespace qvn {

enum class TOrdenSeguimiento
{
    PorCliente,
    PorFechaEntrega,
    PorOF,
    PorArticulo
};

// The lines of the ranges in the checked situations (the states statement
// run again on each change), in the sort asked for.
QString SentenciaSeguimientoPedidos(const TRangosDetallePedidos &Rangos, const TSituaciones &Situaciones,
                                    TOrdenSeguimiento Orden);

// The current order line; none is order -1, line -1, article "-1", which no document matches.
struct TLineaSeguida
{
    int NumeroRegistro = -1;
    int Linea = -1;
    QString CodigoArticulo = QStringLiteral("-1");
};

// A statement and the tables it reads: while one of them is missing in the
// company database (its module not installed) the list stays empty, silently.
struct TSentenciaSeguimiento
{
    QString Sentencia;
    QStringList Tablas;
};

struct TSentenciasLinea
{
    TSentenciaSeguimiento LOferta, Orden, OrdenA, OrdenF, OrdenFA, LPedidoC, LAlbaran;
};
TSentenciasLinea SentenciasLineaSeguida(const TLineaSeguida &Linea);

// The quotation line's auxiliary route (-1, -1 for none).
struct TSentenciasRuta
{
    TSentenciaSeguimiento OperAux, CompoAux, OpAltAux;
};
TSentenciasRuta SentenciasRutaAuxiliar(int NumeroOferta, int Linea);

// A production order's operations and a work order's internal units with
// what their work parts did (order -1 for none).
TSentenciaSeguimiento SentenciaOperacionesOrden(int NumeroOrden);
TSentenciaSeguimiento SentenciaUnidadesInternas(int NumeroOrden);

// The steps of a production order: the operations of its deepest
// sub-assemblies first and of its article last, each "component|sequence|
// operation", a sub-assembly's last one ending in "|FIN"; the article's own
// when it has no components. A tree of more than 10000 nodes warns once and
// gives the steps gathered so far.
QStringList ListaOperacionesOF(int NumeroOrden);
// The internal units of a work order, "unit|operation", the last ending in "|FIN".
QStringList ListaUnidadesOT(int NumeroOrden);

// One box of a progress bar.
struct TPasoAvance
{
    QString Etiqueta;
    // The highest grade of the step's work parts, "0" without any.
    QString Grado = QStringLiteral("0");
    // The last step of a sub-assembly or of the work order.
    bool Cierre = false;
};
// At most this many boxes are painted.
inline constexpr int MaximoPasosAvance = 41;
QList<TPasoAvance> PasosAvanceFabricacion(int NumeroOrden);
QList<TPasoAvance> PasosAvanceTrabajo(int NumeroOrden);

// The bar in the cell: the background, then box i from x = Ancho·i + 1 to
// Ancho·(i + 1) − 1, two pixels in from the top and bottom, in its grade's
// colour (the warehouse's ColorGradoAvance), labelled in white (yellow on a
// closing step).
void PintarBarraAvance(QPainter &Pintor, const QRect &Celda, const QList<TPasoAvance> &Pasos, int Ancho,
                       const QColor &Fondo);

} // namespace qvn
