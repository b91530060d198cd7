// Supplier quotations register their data module, created at each company
// activation, and their forms by name.
#pragma once

namespace qvn {

void RegistrarModulosOfProveedor();

} // namespace qvn
