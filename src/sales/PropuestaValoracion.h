// The valuation proposal of a work order billed on a delivery note, without a
// window: a line for the order itself ("OT:" + number above its extended
// description), then, as the options say, its material parts, its labour
// (with its expenses) and the outside work received for it. An order with a
// sale price of its own is valued: the other lines carry quantities only.
// Otherwise each line is costed (the article's average price, the hours'
// average cost or PARAFABR.PrecioHoraMO, the outside work's unit amount) and
// priced by the company's default margins, or by the customer's range terms
// for materials when sale prices are asked for.
//
// The margin rules are those of the proposal's grid: a margin sets the price
// from a cost, a price sets the margin; the amount follows, discounts apply
// only when the amount is recomputed. Tables of the work-order modules that
// the company lacks give no lines.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>

namespace qvn::propuestavaloracion {

struct TLineaPropuesta
{
    QString CodigoArticulo, Descripcion, DescripcionAmpliada;
    Decimal Cantidad, PrecioCoste, PorcentajeMargen, PrecioVenta, Dto1, Dto2, Dto3, Importe;
};

struct TOpciones
{
    bool IncluirMateriales = true;
    bool IncluirManoObra = true;
    bool IncluirTrabajosExternos = true;
    bool UtilizarPrecioVenta = false;
};

// The delivery note the order is billed on.
struct TDestino
{
    int CodigoCliente = 0;
    QDateTime Fecha;
    int CodigoMoneda = 0;
    Decimal CambioMoneda;
};

// The amount of the line at its price and discounts, in the note's currency.
Decimal ImporteLinea(const TLineaPropuesta &Linea, int CodigoMoneda);
// A margin typed or proposed: with a cost, the price and amount follow.
void AsignarMargen(TLineaPropuesta &Linea, const Decimal &Margen, int CodigoMoneda);
// A price typed or proposed: with a cost, the margin follows; the amount always.
void AsignarPrecioVenta(TLineaPropuesta &Linea, const Decimal &Precio, int CodigoMoneda);

// The proposal's lines in order; none when the order does not exist.
QList<TLineaPropuesta> CalcularPropuesta(int NumeroOrden, const TOpciones &Opciones, const TDestino &Destino);

} // namespace qvn::propuestavaloracion
