#include <genew/forms/RejillasTexto.h>

#include <platform/ui/Grids.h>

namespace qvn {

void VaciarStringGrid(TStringGrid *StringGrid)
{
    if (!StringGrid)
        return;
    for (int fila = 0; fila < StringGrid->RowCount(); ++fila)
        for (int columna = 0; columna < StringGrid->ColCount(); ++columna)
            StringGrid->SetCells(columna, fila, {});
}

} // namespace qvn
