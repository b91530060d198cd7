// The tax modules register here with the company's data modules (they are
// created at each company activation, in the registry's order), and fill
// the hooks the invoicing flows call (GanchosTributarios).
#pragma once

namespace qvn {

void RegistrarModulosTributarios();

} // namespace qvn
