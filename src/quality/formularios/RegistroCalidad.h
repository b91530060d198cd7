// Registers the quality data module with the company's data modules and the
// quality forms by their names.
#pragma once

namespace qvn {

void RegistrarCalidad();

} // namespace qvn
