// The carriers' data module registers here with the company's data modules.
#pragma once

namespace qvn {

void RegistrarModulosEnvios();

} // namespace qvn
