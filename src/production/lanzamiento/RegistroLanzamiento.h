// Registers the launch service with the company's data modules.
#pragma once

namespace qvn {

void RegistrarLanzamientoProduccion();

} // namespace qvn
