// Customer order entry registers its forms by name and installs, in the
// order module, the warehouse members the order rules call.
#pragma once

namespace qvn {

void RegistrarFormsPedidos();

} // namespace qvn
