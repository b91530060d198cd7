// Fills the form framework's hooks (MarcoFormularios.h, ConfigurarForm) and
// the grid's assistant entry with the form services that exist: grid sizing,
// hidden fields, the assistant by access level, the edits' lookup, internal
// messaging, the activity stamp of mouse moves; it installs the application's
// message hook and, on the service form, the idle timer. Start-up calls it
// once; hooks of services not built yet stay empty.
#pragma once

namespace genew {

void InstalarServiciosFormularios();

} // namespace genew
