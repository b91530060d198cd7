// The costing of a quotation line's auxiliary route, without a window: an
// operation's amount (set-up shared by the lot, run by hours or pieces an
// hour, margin), a component's amount and the price its source gives, the
// margin rows of a document (loaded from a margin model or the three
// "Simple" rows, evaluated over the route's cost figures) and the simulator's
// twelve figures. Amounts are exact; the numbers handed to the formula
// evaluation are written by Decimal, never by the machine's locale.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qvn {

// The columns of an operation (OPERAUX, OPALTAUX) its amount depends on.
struct TOperacionRuta
{
    QString TipoOperacion; // "Interna" or "Externa"
    QString UnidadTiempo;  // "Horas" or "P/Hora"
    Decimal TiempoPreparacionPrev;
    Decimal TiempoEjecucionPrev;
    Decimal Precio;
    Decimal PorcentajeMargen;
};

// The route's cost figures a unit (TMDAlmacen::PrecioCostoUnitario's parts).
struct TCostesRuta
{
    Decimal PrecioCosto;
    Decimal PrecioComponentes;
    Decimal PrecioOperacionesInt;
    Decimal PrecioOperacionesExt;
    Decimal PrecioOperaciones() const { return PrecioOperacionesInt + PrecioOperacionesExt; }
};

// The simulator's figures: a unit and for the quantity.
struct TSimulacionRuta
{
    Decimal OperacionesInt, OperacionesExt, Componentes, Subtotal, Margen, Total;
};

// Set-up time × price shared by the lot (whole when the lot is 0), plus the
// price a piece ("Externa"), the price over the pieces an hour ("P/Hora", run
// time not 0) or run hours × price ("Horas"); then the margin.
Decimal ImporteOperacion(const TOperacionRuta &Operacion, const Decimal &CantidadLote);
// Quantity × price × (1 + margin %), to 2 decimals.
Decimal ImporteComponente(const Decimal &Cantidad, const Decimal &Precio, const Decimal &PorcentajeMargen);
// The price of a component by the price type of the routes ("Ult.Compra",
// "Standard", "Tarifa": the customer stored on the article, "Proveedor": the
// article's supplier, any other: the average price); 0 when none is found.
Decimal PrecioComponente(const QString &CodigoComponente, const QString &TipoPrecio, const Decimal &Cantidad);

// The quotation's figures its own margin rows work on.
struct TTotalesMargenes
{
    Decimal Subtotal, BaseImponible, Impuestos, TotalOferta;
};

// The names and values a margin expression may use, one "Name=value" a line:
// a line's route costs, or the whole quotation's totals.
QStringList VariablesCoste(const Decimal &Variable, const TCostesRuta &Costes);
QStringList VariablesOferta(const Decimal &Variable, const TTotalesMargenes &Totales);
// The expression's value over the variables; 0 when it cannot be evaluated.
Decimal EvaluarMargen(const QString &Expresion, const QStringList &Variables);

// The route's unit cost and its parts (quantity 0: the line's own).
TCostesRuta CostesRuta(const QString &NumeroDocumento, const Decimal &Cantidad = Decimal());
// The sum of the document's margin results.
Decimal TotalMargenesRutaAuxiliar(const QString &NumeroDocumento);
// Replaces the document's margin rows by the model's (Modo a margin code,
// variables and results 0) or by the three "Simple" rows on the general
// parameters' percentages, in one unit of work joining the caller's; an
// empty Modo does nothing. False with "No ha sido posible actualizar los
// márgenes." when the rows cannot be replaced whole: the old ones stay.
bool GenerarMargenesAuxiliares(const QString &Modo, const QString &NumeroDocumento);
// Evaluates every margin row of the document again over the variables its
// own value gives, and stores the results, in one unit of work; false
// (results as before) when they cannot be stored.
bool CalcularMargenesDocumento(const QString &NumeroDocumento,
                               const std::function<QStringList(const Decimal &Variable)> &Variables);
// The same for a line's route, over its costs.
bool CalcularMargenesRutaAuxiliar(const QString &NumeroDocumento);
// The margins evaluated, then the route's parts a unit and for the quantity.
// The margin a unit is the sum of all margin rows, as the route's unit cost
// and "Total Márgenes:" count it. std::nullopt when the quantity is not a
// number (the warning shown): the boxes are emptied.
std::optional<TSimulacionRuta> SimularRuta(const QString &NumeroDocumento, const QString &TextoCantidad,
                                           TSimulacionRuta &PorUnidad);

} // namespace qvn
