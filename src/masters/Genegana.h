// The analysis groups (fGENEGANA, GRANALIS): a grid of the groups of the
// category chosen in the box above it. A new group takes that category; a
// code is unique over every category; "..." edits the extended description.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TComboBox;

class TfGENEGANA : public TFormMaestro
{
public:
    TfGENEGANA(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    TPanel *PanelCategoria = nullptr;
    TComboBox *EditCategoriaGrupo = nullptr;

    // The categories that have groups, in order.
    void EditCategoriaGrupoDropDown(TComponent *Sender);
    void EditCategoriaGrupoChange(TComponent *Sender);
    void DBGrid1EditButtonClick(TComponent *Sender);
};

// The table's condition for the groups of a category; the empty category
// holds the groups that never had one.
QString FiltroCategoriaGrupo(const QString &Categoria);

} // namespace qvn
