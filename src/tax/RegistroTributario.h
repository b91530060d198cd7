// The tax modules register here with the company's data modules (they are
// created at each company activation, in the registry's order).
#pragma once

namespace qvn {

void RegistrarModulosTributarios();

} // namespace qvn
