/*
 * Builds the explosion and the implosion of an article as flat lists, and copies, pastes and
 * deletes the links between routes. The explosion grows a node list level by level from COMPONEN;
 * EnOrden then flattens it and fills in parent and level, and a last pass writes the texts. The
 * implosion reads a single level of parents, so it fills its list directly. TextoCopiaEnlace turns
 * an item into text that PegarEnlace takes apart again, checking the component's structure before
 * it inserts a row. No state outlives a call: nodes, article cache and transaction are locals.
 */
#include "ArbolComponentes.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>

#include <QHash>
#include <QSet>

namespace qvn {

namespace {

// A node while the tree grows: its children in order.
struct TNodo
{
    // Its Padre and Nivel are placeholders until EnOrden sets them.
    TElementoArbol Elemento;
    // COMPONEN's Tipo of the link that brought the node; empty for the root and for operations.
    QString Tipo;
    // Indices into the node list, not pointers, so they stay good when the list reallocates as it
    // grows.
    QList<int> Hijos;
};

// Written by TextoCopiaEnlace and searched for by PegarEnlace, so both must keep using this one
// constant.
const QString TextoCabeceraPortapapeles = QStringLiteral("DatosRuta=");

// A quantity as its shortest exact number, so that the products down a deep structure keep few decimals.
Decimal Cifra(const QVariant &Valor)
{
    // A value that yields no figure becomes the default Decimal instead of an error.
    return Decimal::FromVariant(Valor).value_or(Decimal()).Normalized();
}

// A component's quantity per unit of the root, to 10 decimals. A structure
// that holds itself multiplies without end: past what a figure holds the
// quantity shows as 0 instead of failing the whole tree.
Decimal CantidadAcumulada(const Decimal &Cantidad, const Decimal &Padre)
{
    // Example: 2.5 per parent, with 4 of the parent per root, gives 10. Rescaling bounds the
    // decimals that would otherwise add up at each level.
    try {
        return (Cantidad * Padre).Rescaled(10).Normalized();
    } catch (...) {
        return Decimal();
    }
}

// The nodes in display order: each after its parent, before its next sibling.
QList<TElementoArbol> EnOrden(const QList<TNodo> &Nodos)
{
    // An explicit stack replaces recursion, so a very deep structure cannot exhaust the call
    // stack. Example: root 0 has children 1 and 2, and node 3 hangs from 1; the output order is 0,
    // 1, 3, 2, and node 3 gets display position 1 as its parent.
    QList<TElementoArbol> elementos;
    elementos.reserve(Nodos.size());
    QList<std::pair<int, int>> pila{{0, -1}}; // node, parent's display position
    while (!pila.isEmpty()) {
        const auto [nodo, padre] = pila.takeLast();
        TElementoArbol elemento = Nodos[nodo].Elemento;
        elemento.Padre = padre;
        // The parent was placed before its children were stacked, so its level is already known
        // here.
        elemento.Nivel = padre < 0 ? 1 : elementos[padre].Nivel + 1;
        const int posicion = int(elementos.size());
        elementos << elemento;
        // Pushed last to first, because the stack hands back the latest entry: the first child
        // comes out first, and its whole branch before the second child.
        const QList<int> &hijos = Nodos[nodo].Hijos;
        for (auto h = hijos.crbegin(); h != hijos.crend(); ++h)
            pila.append({*h, posicion});
    }
    return elementos;
}

// An article's description, unit and version, read once a build.
struct TDatosArticulo
{
    QString Descripcion, Unidad, Version;
};

// Caches by code, since the same article often appears in many places of a tree. It lives for one
// build, so the next build reads the table afresh.
class TArticulos
{
public:
    // The reference points into the hash: use it before asking for another code, because an
    // insertion may move the entries. A code without data is cached too, with empty texts, and is
    // not queried again.
    const TDatosArticulo &Datos(const QString &Codigo)
    {
        auto it = datos_.find(Codigo);
        if (it == datos_.end()) {
            const QVariantMap fila = bd::Fila(
                QStringLiteral("SELECT Descripcion, Version, UnidadMedida FROM ARTICULO WHERE Codigo = ?"), {Codigo});
            it = datos_.insert(Codigo, {fila.value(QStringLiteral("Descripcion")).toString(),
                                        fila.value(QStringLiteral("UnidadMedida")).toString(),
                                        fila.value(QStringLiteral("Version")).toString()});
        }
        return *it;
    }

private:
    QHash<QString, TDatosArticulo> datos_;
};

QString TextoCantidad(const Decimal &Cantidad, const QString &Unidad)
{
    // The widths are minimums and cut nothing. Example: 12 with unit "KG" gives five spaces, " 12"
    // and "KG ", which lines up in a fixed-pitch font.
    return QString(5, u' ') + Cantidad.Normalized().ToString().rightJustified(3) + Unidad.leftJustified(3);
}

} // namespace

// Walks breadth first: each round reads the components of one level and leaves them as the
// frontier of the next. Stopping early still returns the levels built so far, ordered and with
// texts, and Fin tells why it stopped.
TArbolComponentes ExplosionComponentes(const QString &Articulo, const QString &Ruta, const TOpcionesExplosion &Opciones,
                                       const std::function<bool()> &AbortarArbolGrande)
{
    TArbolComponentes arbol;
    QList<TNodo> nodos;
    nodos.append(TNodo{{Articulo, Ruta, 0, false, Articulo + u';' + Ruta, 1, -1, Decimal(1)}, {}, {}});
    QList<int> frontera{0};
    bool preguntado = false;
    while (!frontera.isEmpty()) {
        // Both limits are tested between levels, so a wide level can overshoot them before it is
        // noticed. Operations count as items too. Without a callback nothing is asked and building
        // goes on.
        if (nodos.size() > 100 && !preguntado) {
            preguntado = true;
            if (AbortarArbolGrande && AbortarArbolGrande()) {
                arbol.Fin = TFinArbol::Abortado;
                break;
            }
        }
        // This also ends a structure that contains itself: every further round needs nodes added
        // by the previous one, so the count keeps rising until it passes the limit.
        if (nodos.size() > 10000) {
            MensajeAviso(QStringLiteral("¡ El árbol de ésta referencia tiene un desarrollo excesivo !"));
            arbol.Fin = TFinArbol::Excesivo;
            break;
        }
        QList<int> siguiente;
        for (int indice : frontera) {
            // The root came from no link and has no Tipo, hence its exemption. Components of other
            // types stay in the tree as leaves.
            if (Opciones.SoloConjuntos && indice != 0 && nodos[indice].Tipo != u"Conjunto")
                continue;
            // Copies, not references: the appends below can reallocate the node list while these
            // values are still in use.
            const QString articulo = nodos[indice].Elemento.Articulo, ruta = nodos[indice].Elemento.Ruta;
            const QList<QVariantMap> componentes =
                bd::Filas(QStringLiteral("SELECT CodigoComponente, CodigoRutaComponente, NumeroSecuencia, Cantidad, "
                                         "Tipo FROM COMPONEN WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                          {articulo, ruta});
            // A route without components ends here, before its operations are read, so it shows
            // none even with VerOperaciones.
            if (componentes.isEmpty())
                continue;
            // Operations are added before the components so that they come first among the
            // children. They never enter the next frontier, so nothing is exploded below them.
            if (Opciones.VerOperaciones)
                for (const QVariantMap &o :
                     bd::Filas(QStringLiteral("SELECT NumeroOperacion, TipoOperacion, CodigoProceso, Descripcion FROM "
                                              "OPERCION WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                               {articulo, ruta})) {
                    const QString proceso = o.value(QStringLiteral("CodigoProceso")).toString().trimmed();
                    bool entero = false;
                    const int proveedor = proceso.toInt(&entero);
                    const QVariant nombre =
                        o.value(QStringLiteral("TipoOperacion")).toString() == u"Interna"
                            ? bd::Valor(QStringLiteral("SELECT Descripcion FROM PROCESO WHERE Codigo = ?"), {proceso})
                        // A supplier's code is a number: any other text names none.
                        : entero
                            ? bd::Valor(QStringLiteral("SELECT Nombre FROM PROVEEDR WHERE Codigo = ?"), {proveedor})
                            : QVariant();
                    // This text is final, as the decorating pass skips operations. Level 0 and
                    // parent -1 are replaced by EnOrden.
                    TElementoArbol op{articulo,
                                      ruta,
                                      0,
                                      true,
                                      QStringLiteral("op: ") +
                                          o.value(QStringLiteral("NumeroOperacion")).toString().rightJustified(3) +
                                          QStringLiteral("  (") + o.value(QStringLiteral("Descripcion")).toString() +
                                          QStringLiteral(")  (") + nombre.toString() + u')',
                                      0,
                                      -1,
                                      Decimal()};
                    // The index the node is about to get, so it must be taken before the append.
                    nodos[indice].Hijos << int(nodos.size());
                    nodos.append(TNodo{op, {}, {}});
                }
            for (const QVariantMap &c : componentes) {
                const QString componente = c.value(QStringLiteral("CodigoComponente")).toString();
                const QString rutaComponente = c.value(QStringLiteral("CodigoRutaComponente")).toString();
                const int secuencia = c.value(QStringLiteral("NumeroSecuencia")).toInt();
                // The text with semicolons is the one that stays when the tree is too large to
                // decorate. The quantity multiplies the link's own by the parent's accumulated
                // one.
                TElementoArbol hijo{
                    componente,
                    rutaComponente,
                    secuencia,
                    false,
                    componente + u';' + rutaComponente + u';' + QString::number(secuencia),
                    0,
                    -1,
                    CantidadAcumulada(Cifra(c.value(QStringLiteral("Cantidad"))), nodos[indice].Elemento.Cantidad)};
                nodos[indice].Hijos << int(nodos.size());
                siguiente << int(nodos.size());
                nodos.append(TNodo{hijo, c.value(QStringLiteral("Tipo")).toString(), {}});
            }
        }
        frontera = siguiente;
    }
    arbol.Elementos = EnOrden(nodos);
    // Decorating can cost one query per distinct article and one more per item for the route
    // version, so large trees go without it.
    arbol.Decorado = arbol.Elementos.size() <= 1000;
    if (!arbol.Decorado)
        return arbol;
    TArticulos articulos;
    // With none of the three options the text is just article and route, and ARTICULO is not read.
    const bool decorar = Opciones.VerCantidad || Opciones.VerDescripcion || Opciones.VerVersion;
    for (TElementoArbol &e : arbol.Elementos) {
        if (e.Operacion)
            continue;
        e.Texto = e.Articulo + u' ' + e.Ruta;
        if (!decorar)
            continue;
        const TDatosArticulo &datos = articulos.Datos(e.Articulo);
        if (Opciones.VerCantidad)
            e.Texto += TextoCantidad(e.Cantidad, datos.Unidad);
        if (Opciones.VerVersion) {
            QString version = bd::Valor(QStringLiteral("SELECT Version FROM RUTA WHERE CodigoArticulo = ? AND "
                                                       "CodigoRuta = ?"),
                                        {e.Articulo, e.Ruta})
                                  .toString();
            // The route's own version wins, the article's stands in when it is empty, and with
            // neither the label is left out.
            if (version.isEmpty())
                version = datos.Version;
            if (!version.isEmpty())
                e.Texto += QStringLiteral("  Ver:") + version;
        }
        if (Opciones.VerDescripcion)
            e.Texto += QStringLiteral("  (") + datos.Descripcion + u')';
    }
    return arbol;
}

// Goes up one level only: the direct parents, not the parents of those. An empty Ruta accepts
// links to the component by any route. Each quantity is the link's own, not accumulated.
TArbolComponentes ImplosionComponente(const QString &Articulo, const QString &Ruta)
{
    TArbolComponentes arbol;
    arbol.Elementos << TElementoArbol{Articulo, Ruta, 0, false, {}, 1, -1, Decimal(1)};
    QString sentencia =
        QStringLiteral("SELECT CodigoArticulo, CodigoRuta, Cantidad, NumeroSecuencia FROM COMPONEN WHERE "
                       "CodigoComponente = ?");
    QVariantList valores{Articulo};
    if (!Ruta.isEmpty()) {
        sentencia += QStringLiteral(" AND CodigoRutaComponente = ?");
        valores << Ruta;
    }
    // Each link is its own item at level 2 under position 0. With two levels the list is already
    // in display order, so EnOrden is not needed.
    for (const QVariantMap &fila : bd::Filas(sentencia, valores))
        arbol.Elementos << TElementoArbol{fila.value(QStringLiteral("CodigoArticulo")).toString(),
                                          fila.value(QStringLiteral("CodigoRuta")).toString(),
                                          fila.value(QStringLiteral("NumeroSecuencia")).toInt(),
                                          false,
                                          {},
                                          2,
                                          0,
                                          Cifra(fila.value(QStringLiteral("Cantidad")))};
    TArticulos articulos;
    for (TElementoArbol &e : arbol.Elementos) {
        const TDatosArticulo &datos = articulos.Datos(e.Articulo);
        e.Texto = e.Articulo + u' ' + e.Ruta + TextoCantidad(e.Cantidad, datos.Unidad) + QString(3, u' ') + u'(' +
                  datos.Descripcion + u')';
    }
    return arbol;
}

// Indice must be a valid position, so a caller has to rule out -1 first. Example: component B by
// route 2 under A by route 1 gives "DatosRuta=A|1|B|2".
QString TextoCopiaEnlace(const TArbolComponentes &Arbol, int Indice)
{
    const TElementoArbol &elemento = Arbol.Elementos.at(Indice);
    // The root has no parent, so its two parent fields stay empty; PegarEnlace takes that as a
    // link with default values.
    const TElementoArbol padre = elemento.Padre < 0 ? TElementoArbol{} : Arbol.Elementos.at(elemento.Padre);
    return TextoCabeceraPortapapeles + padre.Articulo + u'|' + padre.Ruta + u'|' + elemento.Articulo + u'|' +
           elemento.Ruta;
}

namespace {

// Whether the route (Articulo, Ruta) is the component's or stands anywhere
// below it, following each link's own route; a walk of 10,000 links at most.
bool ParteDeLaEstructura(const QString &Componente, const QString &RutaComponente, const QString &Articulo,
                         const QString &Ruta)
{
    // The same article is refused whatever its route, whereas further down only the exact pair of
    // article and route counts.
    if (Componente == Articulo)
        return true;
    QList<std::pair<QString, QString>> pendientes{{Componente, RutaComponente}};
    QSet<QString> vistos;
    while (!pendientes.isEmpty() && vistos.size() < 10000) {
        const auto [articulo, ruta] = pendientes.takeLast();
        // A pair reached twice is read once, which keeps shared sub-assemblies cheap and stops
        // loops already in the data. The separator keeps "A1" with "2" apart from "A" with "12".
        if (vistos.contains(articulo + u'\x1f' + ruta))
            continue;
        vistos.insert(articulo + u'\x1f' + ruta);
        for (const QVariantMap &c :
             bd::Filas(QStringLiteral("SELECT CodigoComponente, CodigoRutaComponente FROM COMPONEN WHERE "
                                      "CodigoArticulo = ? AND CodigoRuta = ?"),
                       {articulo, ruta})) {
            const QString hijo = c.value(QStringLiteral("CodigoComponente")).toString();
            const QString rutaHijo = c.value(QStringLiteral("CodigoRutaComponente")).toString();
            if (hijo == Articulo && rutaHijo == Ruta)
                return true;
            pendientes.append({hijo, rutaHijo});
        }
    }
    return false;
}

} // namespace

// Text without the header returns false silently; a component whose structure holds the target
// route returns false with a warning. Both checks come before the transaction opens.
bool PegarEnlace(const QString &Portapapeles, const QString &Articulo, const QString &Ruta, int Intervalo)
{
    const int inicio = Portapapeles.indexOf(TextoCabeceraPortapapeles);
    if (inicio < 0)
        return false;
    QString datos = Portapapeles;
    datos.remove(inicio, TextoCabeceraPortapapeles.size());
    const QStringList partes = datos.split(u'|');
    // value() gives an empty text for a missing field, so a short clipboard text does not read out
    // of range.
    const QString padre = partes.value(0), rutaPadre = partes.value(1), componente = partes.value(2),
                  rutaComponente = partes.value(3);
    if (ParteDeLaEstructura(componente, rutaComponente, Articulo, Ruta)) {
        MensajeAviso(QStringLiteral("¡No puede introducir como componente el mismo artículo padre!"));
        return false;
    }
    // Used as they stand only when the copied item had no parent, and so no link to take values
    // from.
    QVariantMap enlace{{QStringLiteral("Cantidad"), 1},
                       {QStringLiteral("Tipo"), QStringLiteral("Conjunto")},
                       {QStringLiteral("ComponenteVariable"), QStringLiteral("NO")},
                       {QStringLiteral("NumeroOperacion"), 0},
                       {QStringLiteral("DescuentoManual"), QStringLiteral("NO")}};
    bool pegado = false;
    try {
        TTransaccion transaccion;
        if (!padre.isEmpty()) {
            // The link is read again now, so the copy takes its present quantity and type, not
            // those of the moment of copying. If it has since gone, nothing is inserted.
            enlace =
                bd::Fila(QStringLiteral("SELECT Cantidad, Tipo, ComponenteVariable, NumeroOperacion, "
                                        "DescuentoManual FROM COMPONEN WHERE CodigoArticulo = ? AND CodigoRuta = ? "
                                        "AND CodigoComponente = ? AND CodigoRutaComponente = ?"),
                         {padre, rutaPadre, componente, rutaComponente});
            if (enlace.isEmpty())
                return false;
        }
        // Example: with a highest sequence of 20, Intervalo 0 gives 25 and Intervalo 10 gives 30.
        // In a route with no components the maximum reads as 0, so the first gets 5.
        const int secuencia =
            bd::Valor(QStringLiteral("SELECT MAX(NumeroSecuencia) FROM COMPONEN WHERE CodigoArticulo = ? AND "
                                     "CodigoRuta = ?"),
                      {Articulo, Ruta})
                .toInt() +
            (Intervalo == 0 ? 5 : Intervalo);
        bd::Ejecutar(QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, "
                                    "CodigoComponente, CodigoRutaComponente, Cantidad, Tipo, ComponenteVariable, "
                                    "NumeroOperacion, DescuentoManual) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {Articulo, Ruta, secuencia, componente, rutaComponente, enlace.value(QStringLiteral("Cantidad")),
                      enlace.value(QStringLiteral("Tipo")), enlace.value(QStringLiteral("ComponenteVariable")),
                      enlace.value(QStringLiteral("NumeroOperacion")),
                      enlace.value(QStringLiteral("DescuentoManual"))});
        // Stays false unless this line is reached and reports success; a standard exception before
        // it ends in the same false.
        pegado = transaccion.Finalizar();
    } catch (const std::exception &) {
    }
    return pegado;
}

bool EliminarEnlace(const QString &ArticuloPadre, const QString &RutaPadre, const QString &Articulo,
                    const QString &Ruta)
{
    try {
        TTransaccion transaccion;
        bd::Ejecutar(QStringLiteral("DELETE FROM COMPONEN WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                    "CodigoComponente = ? AND CodigoRutaComponente = ?"),
                     {ArticuloPadre, RutaPadre, Articulo, Ruta});
        // The answer is whether the unit of work closed, not how many links were deleted.
        return transaccion.Finalizar();
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace qvn
