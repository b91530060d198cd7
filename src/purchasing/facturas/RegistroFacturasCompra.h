// Purchase invoicing registers its forms by name: "Vencimientos Calculados" (fCCOMVENC).
#pragma once

namespace qvn {

void RegistrarFormsFacturasCompra();

} // namespace qvn
