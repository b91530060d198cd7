// The goods receipt form registered by name ("fCCOMRECE", for the launcher
// and the receipt query) and by its class name (for the drill-down).
#pragma once

namespace qvn {

void RegistrarEntradas();

} // namespace qvn
