// Joins the copy to other companies to the program at start-up: creates
// fGENECOPI and puts it behind the copy hooks of the master forms and of the
// custom report designer.
#pragma once

namespace qvn {

void RegistrarCopiaRegistros();

} // namespace qvn
