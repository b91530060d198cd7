// The warehouse module registers its data modules with company activation,
// its database-side functions with the engine and its forms by name.
#pragma once

namespace qvn {

void RegistrarModulosAlmacen();
void RegistrarFormsAlmacen();

} // namespace qvn
