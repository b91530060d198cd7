// The purchasing module registers its data module and hook module with
// company activation and its database functions and procedure with the engine.
#pragma once

namespace qvn {

void RegistrarModulosCompras();

} // namespace qvn
