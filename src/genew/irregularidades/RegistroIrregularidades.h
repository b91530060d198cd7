// The global irregularity search registers here by its form name, so that
// the main menu and the launcher open it.
#pragma once

namespace qvn {

void RegistrarIrregularidadesGlobales();

} // namespace qvn
