// The presets of the message listings: the range of the message document
// listing ("fODETLDEL") and the range and message date of the comparison
// with the orders ("fODETLDCP"). Callers set them before opening the
// listing by name; the listing reads them while it is created.
#pragma once

#include <QDateTime>
#include <QString>

namespace qvn {

extern QString DesdeNumeroMensajeListado, HastaNumeroMensajeListado;
extern QString DesdeNumeroMensajeComparativo, HastaNumeroMensajeComparativo;
extern QDateTime FechaMensajeComparativo;

} // namespace qvn
