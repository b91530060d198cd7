// The accounting module as the program registers it: its data module for
// each company activation, and its members in place of the stand-ins the
// sales documents call (GanchosContabilidad).
#pragma once

namespace qvn {

void RegistrarModulosContabilidad();

} // namespace qvn
