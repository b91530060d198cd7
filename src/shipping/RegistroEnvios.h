// The carriers' data module registers here with the company's data modules,
// the packing and shipping forms by their form names.
#pragma once

namespace qvn {

void RegistrarModulosEnvios();
void RegistrarFormsEnvios();

} // namespace qvn
