// Fills the form framework's hooks (MarcoFormularios.h, ConfigurarForm) and
// the grid's assistant entry with the form services that exist: grid sizing,
// default columns, multi-selection and font (Ctrl+G, H, S, L), translated list items,
// hidden fields, the assistant by access level, the edits' lookup, internal
// messaging, the activity stamp of mouse moves, the deletion of a row's
// attached rows, Shift+F5, the allowed values of pick-list checks, the side
// menu and the menu-option search (MenuLateral.h); it installs the application's
// message hook and, on the service form, the idle timer. Start-up calls it
// once; hooks of services not built yet stay empty.
#pragma once

#include <QFont>
#include <functional>

namespace qvn {

void InstalarServiciosFormularios();

} // namespace qvn
