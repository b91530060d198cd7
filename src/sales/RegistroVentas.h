// The sales forms register here by their form names, so that the main menu
// and the launcher open them.
#pragma once

namespace qvn {

void RegistrarFormsVentas();

} // namespace qvn
