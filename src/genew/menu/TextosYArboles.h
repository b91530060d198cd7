// Small presentation services of the service form: HTML formatting of a
// text, the HTML view of a list of errors and warnings, printing a web view,
// printing and searching a tree view, and the outline helpers (an outline is
// a tree view here).
#pragma once

#include <genew/forms/DetalleListaErrores.h>

#include <genew/data/TextoHTML.h>

#include <QString>
#include <functional>

class QPrinter;

namespace qvn {

class TTreeView;
class TWebBrowser;

// Prints the web view's document after the print dialog (nothing when
// cancelled). Opciones is not read.
void ImprimirWebBrowser(TWebBrowser *WebBrowser, const QString &Opciones);

// The tree as text: an empty line before each top-level node, then 5 blanks
// per level + " - " + the node's text ("|" as ", ").
QString TextoTreeView(TTreeView *TreeView);
// Asks whether to print only the visible area; after the print dialog, that
// area scaled onto one page, or the whole tree as text under the title of
// "Titulo=" in Parametros.
void ImprimirTreeView(TTreeView *TreeView, const QString &Parametros);
// Selects, shows and focuses the first node (in index order) whose text equals
// Texto, else begins with it, else contains it, ignoring ASCII case.
bool BuscarNodoTreeView(TTreeView *TW, const QString &Texto);

// The deepest level of the tree's items, the top level being 1; 0 when empty.
int MaxNivelOutline(TTreeView *Outline);
// Every item without children is captioned "hoja"; then, from the last item to
// the first, the items captioned "hoja" go with their sub-items. One pass:
// an item that becomes a leaf through it stays.
void EliminaHojasOutline(TTreeView *Outline);

// The print dialog of these services: true to print on the printer. Tests replace it.
std::function<bool(QPrinter &Impresora)> &DialogoImpresionServicios();

} // namespace qvn
