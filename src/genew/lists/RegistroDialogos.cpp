#include "RegistroDialogos.h"

#include "Genedeta.h"

#include <genew/menu/ArranqueMenu.h>

namespace qvn {

void RegistrarDialogosListas()
{
    GanchosArranque().VisualizarDetalle = [](const QString &Titulo, const QString &Texto) {
        VisualizarDetalle(Texto, Titulo);
    };
}

} // namespace qvn
