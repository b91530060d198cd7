// The routes listing's data, without a window: the structure texts of the
// print engine's header and line tables and their filling for a range of
// articles and route codes (narrowed by analysis groups and situations): a
// header per route with its document responsibility, and as lines each
// operation with its alternatives and a separator, one more separator, the
// materials heading and the components, valued for one unit when asked.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>
#include <optional>

namespace qvn {

class TDataSet;

const QString &EstructuraCabeceraRutas();
const QString &EstructuraLineasRutas();

struct TSeleccionRutas
{
    QString DesdeArticulo, HastaArticulo = QString(30, u'z');
    QString DesdeRuta, HastaRuta = QString(10, u'z');
    QString GruposAnalisis; // the analysis-group selection ("": every article)
    bool Valorado = true;
    bool DescripcionProceso = true;
    bool EnVigor = true, Discontinuadas = true;
};

// An operation's run time both ways: hours a piece and pieces an hour.
// "P/Hora" holds a rate; any other unit hours a piece. A zero gives zero.
struct TTiempoOperacion
{
    Decimal HorasPieza, PiezasHora;
};
TTiempoOperacion TiempoOperacion(const QString &UnidadTiempo, const Decimal &TiempoEjecucion);

// The cost of one unit of an operation: the price of an external one; for an
// internal one set-up and run time at the work centre's rate, none when the
// centre is unknown (Tarifa empty).
std::optional<Decimal> ValoracionOperacion(const QString &TipoOperacion, const Decimal &Precio,
                                           const Decimal &Preparacion, const TTiempoOperacion &Tiempo,
                                           const std::optional<Decimal> &Tarifa);

// A component's operation and quantity as the sheet shows them: each right-
// aligned and cut (4 and 8 characters), four blanks between, then the unit.
QString OperacionCantidadComponente(int NumeroOperacion, const QString &Cantidad, const QString &Unidad);

// Empties both tables and fills them; answers the routes listed. A true
// Cancelado, asked between routes, stops the walk.
int RellenarListadoRutas(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionRutas &Seleccion,
                         const bool *Cancelado = nullptr);

} // namespace qvn
