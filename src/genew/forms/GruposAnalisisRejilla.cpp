#include "GruposAnalisisRejilla.h"

#include "ItemsFiltroValor.h"

#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/Menus.h>
#include <platform/ui/TForm.h>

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

TPopupMenu *CrearMenuGA(TForm &Form, TQVNTable *Tabla, TQVNDBGrid *ElGrid, const QString &Registros,
                        const std::function<void()> &Despues)
{
    auto *menu = Form.Add<TPopupMenu>(QStringLiteral("MenuGA"));
    TMenuItem *seleccion = AgregarItemMenu(Form, *menu, QStringLiteral("SeleccionMultipleDeGA"),
                                           QStringLiteral("&Selección Múltiple de GA (Desactivada)"));
    AgregarItemMenu(Form, *menu, QStringLiteral("SeparadorMenuGA"), QStringLiteral("-"));
    TMenuItem *copiar = AgregarItemMenu(Form, *menu, QStringLiteral("CopiarGAsAOtrosRegistros"),
                                        QStringLiteral("Copiar GAs a otros ") + Registros, [=](TComponent *) {
                                            CopiarGAEnTabla(Tabla, ElGrid);
                                            if (Despues)
                                                Despues();
                                        });
    TMenuItem *eliminar = AgregarItemMenu(Form, *menu, QStringLiteral("EliminarGAsEnRegistros"),
                                          QStringLiteral("Eliminar GAs en ") + Registros, [=](TComponent *) {
                                              EliminarGADeTabla(Tabla, ElGrid);
                                              if (Despues)
                                                  Despues();
                                          });
    copiar->SetEnabled(false);
    eliminar->SetEnabled(false);
    seleccion->SetOnClick([=](TComponent *) {
        const bool activa = !seleccion->Checked();
        seleccion->SetChecked(activa);
        seleccion->SetCaption(activa ? QStringLiteral("Selección Múltiple de GA (Activada)")
                                     : QStringLiteral("Selección Múltiple de GA (Desactivada)"));
        copiar->SetEnabled(activa);
        eliminar->SetEnabled(activa);
        const TDBGridOptions opciones = ElGrid->Options();
        ElGrid->SetOptions(activa ? (opciones | dgRowSelect | dgMultiSelect) & ~TDBGridOptions(dgEditing)
                                  : (opciones | dgEditing) & ~TDBGridOptions(dgRowSelect | dgMultiSelect));
        ElGrid->SetReadOnly(activa);
    });
    ElGrid->SetPopupMenu(menu);
    return menu;
}

} // namespace qvn
