// The detail rows of a master numbered one after another (an agent's
// commissions, a central's member customers): a new row takes the master's
// key and the number after the master's highest row, so that a number left
// by a deleted row is never taken again while a higher one stands.
#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

namespace qvn {

class TFormMaestro;

// The form's detail grid, named NombreRejilla, with its columns (field,
// title), and the numbering of its new rows in CampoLinea.
void PrepararLineasDetalle(TFormMaestro &Form, const QString &NombreRejilla, const QString &CampoLinea,
                           std::initializer_list<std::pair<const char *, const char *>> Columnas);

} // namespace qvn
