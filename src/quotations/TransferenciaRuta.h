// An auxiliary route reaching production, without a window: written as a
// work-order template (ORDENFP and its units) or as the article's production
// route (RUTA, OPERCION, OPERALT, COMPONEN), components missing from the
// article master created on the way; and, once its line is launched, changed
// operation times and components carried into that production route and into
// the line's manufacturing orders, with their work reports posted again. The
// writes that replace a template or a route are one unit of work: the old one
// stays when the new one cannot be written whole. A company without the
// order tables has no orders: nothing is carried and nothing is told.
#pragma once

#include "RutasAuxiliares.h"

#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace qvn {

// True when a component of the route is no article and the signed-in user's
// access to "Maestro de Artículos" is not "Total".
bool ComponentesNoCreables(const TClaveRuta &Ruta);
// Hours a unit of an internal operation in a template: set-up + run, or
// 1 ÷ pieces an hour for "P/Hora" (0 without a run time).
Decimal TiempoPlantilla(const QString &UnidadTiempo, const Decimal &Preparacion, const Decimal &Ejecucion);

// The route written as a template for the article and the quotation's
// customer, after the questions (an existing template replaced, or a new code
// asked). Missing components are created and listed. False when the user
// stopped or the template could not be written whole ("No ha sido posible
// crear la plantilla de OT": the old one stays). Codigo receives the template's code.
bool GenerarPlantillaOT(const TClaveRuta &Ruta, const QString &Descripcion, int CodigoCliente, QString &Codigo);
// The route becomes the article's production route of the same code (empty:
// the standard route), replacing the old one; internal operations at price 0.
// False with "¡No ha sido posible copiar la Ruta Auxiliar!" and the old route
// kept when it cannot be written whole.
bool GenerarRutaProduccion(const TClaveRuta &Ruta, QString &CodigoRuta);

// The manufacturing orders made from the quotation line, the first one first.
QList<int> OrdenesLineaOferta(int NumeroOferta, int Linea);
// The changed times of an operation into the production route of the same
// article and code and into the line's orders; each value is bound.
void PropagarTiemposOperacion(const TClaveRuta &Ruta, int NumeroOperacion, const QVariantMap &Tiempos, int NumeroOferta,
                              int Linea);

// Component changes after launch: the user's answer is asked once (default
// "NO") and kept for the life of the form.
class TPropagacionComponentes
{
public:
    QString Respuesta; // "SI", "NO" or not yet asked
    // The line's order when the changes go on into production (asking first); 0 when they do not.
    int OrdenSiPropagar(int NumeroOferta, int Linea);
    // A posted component row (Anterior: its values before the edit; empty
    // for an inserted row) into the production route and the order. False
    // when the rest of the after-post handling stops (quantity 0, a failure).
    bool ComponenteGrabado(const QVariantMap &Fila, const QVariantMap &Anterior, int Orden);
    // A deleted component row out of the production route and the order.
    void ComponenteEliminado(const QVariantMap &Fila, int Orden);
};

// Appends the component to the order's components with the next sequence;
// false (no message) for quantity 0, false with the message when it fails.
bool ActualizarComponenteOrden(int Orden, const QVariantMap &Fila);
// Posts again the work reports of the operation in the order; each failure is told.
void ActualizarPartesOperacionOrden(int Orden, int NumeroOperacion);

} // namespace qvn
