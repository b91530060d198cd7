// The sales forms register here by their form names, so that the main menu
// and the launcher open them; the sales data modules register with the
// company's data modules, and their services with the hooks other modules call.
#pragma once

namespace qvn {

void RegistrarFormsVentas();
void RegistrarModulosVentas();

} // namespace qvn
