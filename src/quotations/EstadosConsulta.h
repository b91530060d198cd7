// What the quotation queries do with a state: the box that shows it and the
// colour of its rows (a quotation's global state or a line's).
#pragma once

#include <QColor>
#include <QString>
#include <utility>
#include <vector>

namespace qvn {

class TFormConsultaVentas;

// Each box's name and the state it shows.
using TCajasEstado = std::vector<std::pair<const char *, QString>>;

// Whether the box of Estado is checked; a state no box shows is never shown.
bool EstadoMarcado(const TFormConsultaVentas &Form, const TCajasEstado &Cajas, const QString &Estado);

// "Solicitada" green, "Resuelta" and "Aceptada" red, "Sustituida" purple,
// "Denegada" grey; any other invalid (the grid's own colour).
QColor ColorEstadoOferta(const QString &Estado);

} // namespace qvn
