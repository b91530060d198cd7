// The desktop side of the data module's document services: its save and open
// dialogs for exported and imported files, its printer and font dialogs, the opening of a written file with
// the desktop's program for it, and the company's certificate store for the
// PDF signer. RegistrarGanchosPrograma installs them.
#pragma once

#include <QString>

namespace qvn {

void RegistrarDialogosDocumentos();

} // namespace qvn
