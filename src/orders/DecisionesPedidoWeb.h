// The decisions the web order forms take on a basket, without a window:
// accepting (its customer order and the "Aceptado" event), rejecting (the
// "Rechazado" event), each in a transaction of its own in which the basket's
// state and order are read again, so that two workstations deciding one
// basket at once give one decision; the reply to the sender after the
// commit; and deleting a basket never validated with its lines and events.
#pragma once

#include <QString>

namespace qvn {

// The programs whose rights the forms' decisions follow: the list's bulk
// decisions the management program, the detail's those of "Modificación de
// Pedidos Web".
extern const QString ProgramaGestionPedidosWeb;
extern const QString ProgramaModificacionPedidosWeb;
// False, with the warning "¡Ud. no tiene autorización para realizar
// modificaciones!", when the user may only read Programa ("Solo Lectura").
bool DecisionPedidoWebAutorizada(const QString &Programa);

// The global states a basket can be accepted or rejected from.
bool PedidoWebDecidible(const QString &EstadoGlobal);

// "Introduzca la Serie:" when orders are numbered by series: false (and the
// warning "¡No existe la Serie!" for an unknown one) when there is none to
// use; 0 without series.
bool PedirSeriePedidoWeb(int &CodigoSerie);

enum class TDecisionPedidoWeb
{
    Hecha,   // committed, and the sender told
    Omitida, // nothing to decide, or no transaction could be started
    Fallida, // rolled back, with the information "Ha ocurrido un error ..."
};
TDecisionPedidoWeb AceptarPedidoWeb(int CodigoSerie, int NumeroRegistro);
TDecisionPedidoWeb RechazarPedidoWeb(int NumeroRegistro);

// Deletes lines, events and basket in one transaction, one warning per
// failed statement: true when all went.
bool EliminarPedidoWeb(int NumeroRegistro);

} // namespace qvn
