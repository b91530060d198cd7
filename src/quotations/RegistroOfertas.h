// Customer quotations register their data module (created at each company
// activation), their forms by name, and the quotation state that the
// commercial irregularity search asks for.
#pragma once

namespace qvn {

void RegistrarModulosOfertas();

} // namespace qvn
