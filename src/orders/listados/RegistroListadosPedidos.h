// Registers the order follow-up and listing forms by their form names, for
// the menu, the drill-downs and the data modules that open them by name.
#pragma once

namespace qvn {

void RegistrarFormsListadosPedidos();

} // namespace qvn
