// Purchasing registers its data modules with company activation and its
// forms by name (the purchase order form also by its class name, for the
// drill-down and the launcher).
#pragma once

namespace qvn {

void RegistrarModulosYFormsCompras();

} // namespace qvn
