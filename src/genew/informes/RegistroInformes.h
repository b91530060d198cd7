// Joins the custom report and stored query forms to the program at start-up:
// the form classes by name ("fGENEUSQL", "fGENEUINF", "fGENECINF") for the
// user menu and the launcher.
#pragma once

namespace qvn {

void RegistrarInformesPersonalizados();

} // namespace qvn
