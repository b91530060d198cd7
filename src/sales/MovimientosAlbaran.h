// The stock movements of a delivery-note line posted with their numbers at
// hand, so that a line about to be written carries them in its own write.
#pragma once

#include "MDFacturacion.h"

namespace qvn {

// A line's movement numbers: the sale's or the transfer's exit, and the transfer's entry (0 for none).
struct TNumerosMovimiento
{
    int Salida = 0, Entrada = 0;
};

// TMDFacturacion::InsertarMovimientoAlbaran's movements, their numbers in
// Numeros, written on the line only when EnLinea. "" or the reason.
QString RegistrarMovimientoAlbaran(const TMDFacturacion::TMovimientoLinea &Linea, const QString &Opciones,
                                   TNumerosMovimiento &Numeros, bool EnLinea = true);

} // namespace qvn
