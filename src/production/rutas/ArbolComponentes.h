// The component trees of an article, without a window. The explosion: the
// article by one of its routes, its components by their own routes and so on
// (optionally its operations before its components), level by level, with
// the quantity of each per unit of the article; past 100 items the caller is
// asked once whether to stop, past 10,000 the building stops; up to 1,000
// items the texts are decorated with quantity, unit, route version and
// description. The implosion: the routes that take an article as a component.
// Items are in display (pre-order) order with their level and parent.
//
// A link of the tree travels through the clipboard as "DatosRuta=" + parent
// article + "|" + parent route + "|" + component + "|" + component route; a
// paste and a deletion are each one unit of work, and a paste that would
// make an article part of its own structure is refused.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <functional>

namespace qvn {

struct TElementoArbol
{
    QString Articulo, Ruta;
    int Secuencia = 0; // of the component's link under its parent
    bool Operacion = false;
    QString Texto; // as shown
    int Nivel = 1; // 1 for the root
    int Padre = -1;
    Decimal Cantidad; // per unit of the root's article
};

struct TOpcionesExplosion
{
    bool SoloConjuntos = false; // only sub-assemblies are exploded
    bool VerCantidad = true, VerDescripcion = false, VerOperaciones = false, VerVersion = false;
};

enum class TFinArbol
{
    Completo,
    Abortado, // the user stopped it past 100 items
    Excesivo  // past 10,000 items
};

struct TArbolComponentes
{
    QList<TElementoArbol> Elementos;
    TFinArbol Fin = TFinArbol::Completo;
    // Decorated: 1,000 items or fewer; else the items keep their building texts.
    bool Decorado = true;
};

// AbortarArbolGrande: asked once, past 100 items, whether to stop.
TArbolComponentes ExplosionComponentes(const QString &Articulo, const QString &Ruta, const TOpcionesExplosion &Opciones,
                                       const std::function<bool()> &AbortarArbolGrande);
TArbolComponentes ImplosionComponente(const QString &Articulo, const QString &Ruta);

// The clipboard text of the link of the item at Indice (its parent's and its own article and route).
QString TextoCopiaEnlace(const TArbolComponentes &Arbol, int Indice);
// The link of the clipboard text pasted under the target route with the next
// sequence (highest + Intervalo, 5 when Intervalo is 0); false, with its
// warning when refused, when nothing was written.
bool PegarEnlace(const QString &Portapapeles, const QString &Articulo, const QString &Ruta, int Intervalo);
// Every link of the component by that route under the parent route; false when it failed.
bool EliminarEnlace(const QString &ArticuloPadre, const QString &RutaPadre, const QString &Articulo,
                    const QString &Ruta);

} // namespace qvn
