// Joins the document responsibility form to the program at start-up: the
// record viewer creates it by its name "fGENERESP".
#pragma once

namespace qvn {

void RegistrarResponsabilidadDocumental();

} // namespace qvn
