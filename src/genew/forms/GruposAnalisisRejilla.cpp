#include "GruposAnalisisRejilla.h"

#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>

namespace qvn {

QStringList GruposSeleccionadosRejilla(TQVNDBGrid *ElGrid)
{
    TDataSet *grupos = ElGrid ? ElGrid->DataSet() : nullptr;
    if (!grupos || !grupos->Active() || ElGrid->SelectedRows().isEmpty())
        return {};
    QStringList seleccionados;
    const int actual = grupos->RecNo();
    grupos->DisableControls();
    for (const int fila : ElGrid->SelectedRows()) {
        grupos->SetRecNo(fila + 1);
        seleccionados << grupos->FieldByName(QStringLiteral("GrupoAnalisis"))->AsString() + u'|' +
                             grupos->FieldByName(QStringLiteral("CategoriaGA"))->AsString();
    }
    grupos->SetRecNo(actual);
    grupos->EnableControls();
    return seleccionados;
}

void CopiarGAEnTabla(TQVNTable *Tabla, TQVNDBGrid *ElGrid)
{
    if (ModuloDatos)
        ModuloDatos->CopiarGAEnTabla(Tabla, GruposSeleccionadosRejilla(ElGrid));
}

void EliminarGADeTabla(TQVNTable *Tabla, TQVNDBGrid *ElGrid)
{
    if (ModuloDatos)
        ModuloDatos->EliminarGADeTabla(Tabla, GruposSeleccionadosRejilla(ElGrid));
}

} // namespace qvn
