// What the two component-tree windows share: the article (any of its codes,
// F2 or a double click searching it) with its description, the tree in a
// fixed-pitch font filling the window, "&Letra Pequeña", "&Imprimir" and
// "&Salir". Each builds its own tree (ArbolComponentes.h) and shows it here.
#pragma once

#include "ArbolComponentes.h"

#include <platform/ui/TForm.h>

namespace qvn {

class TEdit;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TTreeView;

class TFormArbol : public TForm
{
    QVN_PUBLISHED
public:
    TFormArbol(TComponent *AOwner, const QString &Nombre, const QString &Titulo);

    TPanel *PanelArticulo = nullptr;
    TEdit *EditCodigoArticulo = nullptr, *EditDescripcion = nullptr;
    TTreeView *Outline1 = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    TButton *pbSalir = nullptr;
    // The tree shown, item by item as Outline1 holds them.
    TArbolComponentes Arbol;

    // The article typed or searched, by its own code, and the tree built for it.
    void EditCodigoArticuloClick(TComponent *Sender);
    void BuscarDatosDBEdit(TComponent *Sender);
    void LetraPequenaClick(TComponent *Sender);
    void Imprimir1Click(TComponent *Sender);
    // The position of the selected item in Arbol; -1 when none.
    int Seleccionado() const;
    void Seleccionar(int Indice);

protected:
    // What a new article brings before its tree is built (the explosion's default route).
    virtual void ArticuloElegido() {}
    virtual void Construir() = 0;
    // Outline1 takes the items of Arbol, fully expanded.
    void Mostrar();
    TMenuItem *ItemMenu(const char *Nombre, const char *Titulo, std::function<void(TComponent *)> Click);
};

} // namespace qvn
