// The bill of materials of an article made by a route, with a customer order
// line's own variations; the article trees of the selection forms, with
// their version and route nodes; and the colour of a progress grade. Trees
// are plain outlines (Outline.h) that a form's tree view shows.
#pragma once

#include "Outline.h"

#include <platform/rtl/Graphics.h>

#include <QString>
#include <QStringList>

namespace qvn {

// The article's structure by the route (Modo as CreaOutlineArticulo takes
// it) in Outline, and ListaDatos with one line per item: "1" for the article,
// "quantity per unit of the article|kind|operation" for a component (0 when
// neither the order's variation nor the route gives its quantity). With
// IncluirEstructurasVariables the variations of the order line NumeroPedido
// ("order/line") replace components, each once: a part by its new
// component, a sub-assembly by the new one with its components.
void ConstruyeEstructuraComponentes(const QString &CodigoArticulo, const QString &CodigoRuta,
                                    const QString &NumeroPedido, const QString &Modo, bool IncluirEstructurasVariables,
                                    TOutline &Outline, QStringList &ListaDatos);

// One root per article of the list (one per line), cleared first; past 3000
// articles only the warning. "ConVersiones", "ConRutas" in Opciones add their nodes.
void GetTreeViewArticulo(const QString &ListaArticulos, TOutline &Arbol, const QString &Opciones);
// Under each listed article's root, its route nodes ("Ruta: " code, the
// empty route first when it has one) and then its version nodes
// ("Versión: "), replacing the ones it had; true when any was added.
bool FillTreeViewUd(const QString &ListaArticulos, TOutline &Arbol, const QString &Opciones);
// The kinds of node; false for a position the tree does not have.
bool EsNodoArticulo(const TOutline &Arbol, int Nodo);
bool EsNodoRuta(const TOutline &Arbol, int Nodo);
bool EsNodoVersion(const TOutline &Arbol, int Nodo);
bool EsNodoDeHijosDeArticulo(const TOutline &Arbol, int Nodo);
bool EsNodoArticuloConHijos(const TOutline &Arbol, int Nodo);

// "0" green, "1" blue, "2" fuchsia, "3" red, anything else green, as the look shows them.
TColor ColorGradoAvance(const QString &GradoAvance);

} // namespace qvn
