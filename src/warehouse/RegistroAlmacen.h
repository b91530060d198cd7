// The warehouse module registers its data modules with company activation and
// its database-side functions with the engine.
#pragma once

namespace qvn {

void RegistrarModulosAlmacen();

} // namespace qvn
