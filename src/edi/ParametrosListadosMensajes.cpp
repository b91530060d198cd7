/*
 * Holds the shared preset variables, empty until a caller fills them.
 */
#include "ParametrosListadosMensajes.h"

namespace qvn {

QString DesdeNumeroMensajeListado, HastaNumeroMensajeListado;
QString DesdeNumeroMensajeComparativo, HastaNumeroMensajeComparativo;
QDateTime FechaMensajeComparativo;

} // namespace qvn
