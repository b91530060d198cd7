// The master-file forms register here by their form names, so that the
// main menu and the launcher open them.
#pragma once

namespace qvn {

void RegistrarFormsMaestros();

} // namespace qvn
