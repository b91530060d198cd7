// The line checks of the note form: those of the grid's selected column as
// it is left, all of them before a post (LineaAlbaran.h); none while the
// header is edited or the user is cancelling.
#include "Factalba.h"

#include <genew/db/QVNTable.h>

namespace qvn {

bool TfFACTALBA::ValidacionLineaOK(bool Todas)
{
    if (Editando(Table1) || SaliendoPorCancelar())
        return true;
    return reglas_->ValidacionLinea(Todas ? QString() : CampoSeleccionado());
}

} // namespace qvn
