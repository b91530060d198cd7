// "Arbol de Componentes por Explosión" (fPRODOEXP): an article's structure by
// one of its routes as a tree (ArbolComponentes.h), every component or only
// the sub-assemblies, with quantities, descriptions, operations and route
// versions as chosen; a component link copied, pasted under another item or
// deleted, each honouring the user's right to the program. Selecting an item
// positions an open article master or routes master on it (an operation on
// its route).
#pragma once

#include "FormArbol.h"

namespace qvn {

class TCheckBox;
class TComboBox;
class TRadioButton;

class TfPRODOEXP : public TFormArbol
{
    QVN_PUBLISHED
public:
    explicit TfPRODOEXP(TComponent *AOwner);

    TComboBox *EditCodigoRuta = nullptr;
    TPanel *PanelOpciones = nullptr;
    TRadioButton *ExplosionTodaEstructura = nullptr, *PiezaConjunto = nullptr;
    TCheckBox *VerCantidad = nullptr, *VerDescripcion = nullptr, *VerOperaciones = nullptr, *VerVersionDeRuta = nullptr;

    void FormActivate(TComponent *Sender);
    void EditCodigoRutaClick(TComponent *Sender);
    void Outline1MouseUp(TComponent *Sender);
    void MostrarPanelOpcionesClick(TComponent *Sender);
    void CopiarClick(TComponent *Sender);
    void PegarClick(TComponent *Sender);
    void EliminarClick(TComponent *Sender);
    void PopupMenu1Popup(TComponent *Sender);
    // The open article and routes masters follow the selected item (or its parent).
    void SincronizarFormulariosMaestros();
    // The first item of that article and route; -1 when none.
    int IndiceNodo(const QString &Articulo, const QString &Ruta) const;

protected:
    void ArticuloElegido() override;
    void Construir() override;
};

} // namespace qvn
