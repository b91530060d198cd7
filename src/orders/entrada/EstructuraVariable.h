// The variable structure of one customer order line (COMPOPED), without a
// window: the article's routes, the route a line starts on, the standard
// structure of a route read into rows the user may change, the rows stored
// for the line, and storing or removing them. Each row keeps the route of
// the article that contains it (the line's article or a sub-assembly), so
// that manufacturing finds the row of a sub-assembly by its own route.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>

namespace qvn::estructuravariable {

struct TRuta
{
    QString CodigoRuta;
    QString Descripcion;
    QString Version;
};

// One component of the structure as the order line is to use it.
struct TComponente
{
    QString CodigoArticulo; // the article that contains it
    QString CodigoRuta;     // that article's route
    QString CodigoComponente;
    QString CodigoRutaComponente;
    QString NuevoComponente;
    QString CodigoRutaNuevoComponente;
    Decimal NuevaCantidad; // 0 drops the component
    QString NuevoTipo;
    int NuevaOperacion = 0;
    QString ComponenteVariable;
    QString DescuentoManual;
};

// The article's routes by code.
QList<TRuta> RutasArticulo(const QString &CodigoArticulo);
// The route a line without stored rows starts on: the one with an empty
// code, else the first; -1 when the article has none.
int RutaPorDefecto(const QList<TRuta> &Rutas);

// The route's structure at every level: one row per (parent, parent's route,
// component, component's route), repeats and case aside, in that order;
// each as the route defines it, unchanged.
QList<TComponente> EstructuraArticulo(const QString &CodigoArticulo, const QString &CodigoRuta);

// The rows stored for the order line, in their order.
QList<TComponente> ComponentesPedido(int NumeroRegistro, int LineaRegistro);

// The order line's rows replaced by Componentes, numbered from 1 in their
// order, in one unit of work joining the caller's: "" when stored, else the
// reason, nothing changed.
QString GrabarComponentes(int NumeroRegistro, int LineaRegistro, const QList<TComponente> &Componentes);
// The order line's rows removed: "" when done, else the reason.
QString EliminarComponentes(int NumeroRegistro, int LineaRegistro);

} // namespace qvn::estructuravariable
