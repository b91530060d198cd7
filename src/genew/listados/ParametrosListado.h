// The listing parameters every listing form shares: a document form sets them
// just before it opens a listing form, which reads them when it is created
// and clears them when it closes.
#pragma once

#include <QString>

namespace qvn {

// Print at once, without dialogs, and close.
extern bool ImpresionDirectaListado;
// Open the listing form minimised (1).
extern int ListadoMinimizado;
// A preset print-format code and number of copies.
extern QString FormatoImpresoListado;
extern int NumeroCopiasListado;

void InicializaParametrosListado();

} // namespace qvn
