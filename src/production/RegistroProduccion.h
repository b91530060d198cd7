// The production module registers its data modules with company activation
// and installs the members the warehouse ledger calls for production entries.
#pragma once

namespace qvn {

void RegistrarModulosProduccion();

} // namespace qvn
