// Joins the personal configuration ("fGENECUSR") and the installation
// diagnostics ("fGENEDIAG") to the program at start-up; the diagnostics fill
// the start-up's hook.
#pragma once

namespace qvn {

void RegistrarConfiguracion();

} // namespace qvn
