// Supplier quotations register their data module, created at each company
// activation.
#pragma once

namespace qvn {

void RegistrarModulosOfProveedor();

} // namespace qvn
