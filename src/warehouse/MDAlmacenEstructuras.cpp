// Component structures: the bill of materials of an article by a route with
// a customer order line's variations, whether the materials for a quantity
// are available, the article trees of the selection forms and the colour of
// a progress grade.
#include "EstructurasAlmacen.h"

#include "MDAlmacen.h"
#include "VisoresAlmacen.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/forms/DibujoEstandar.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Canvas.h>

#include <QRegularExpression>
#include <QSet>

namespace qvn {

using namespace Qt::StringLiterals;

namespace {

// Null or non-numeric database values come back as zero, so the products below need no check of
// their own.
Decimal Numero(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// Item texts are fields joined by semicolons, counted from 0: in "A;R1;10;2;Pieza" position 0 is
// the component, 1 its route and 2 the sequence number. A position past the end gives an empty
// string.
QString Campo(const TOutline &Arbol, int Indice, int Posicion)
{
    return Arbol.Nodo(Indice).Texto.section(u';', Posicion, Posicion);
}

// A component item as the route's tree writes it.
QString TextoComponente(const QVariantMap &Fila)
{
    return QStringList{Fila.value(u"CodigoComponente"_s).toString(), Fila.value(u"CodigoRutaComponente"_s).toString(),
                       Fila.value(u"NumeroSecuencia"_s).toString(),
                       Numero(Fila.value(u"Cantidad"_s)).Normalized().ToString(), Fila.value(u"Tipo"_s).toString()}
        .join(u';');
}

// The three members run in parallel: index i in either list belongs to item i of the tree, so the
// tree must not change once the lists are filled.
struct TEstructura
{
    TOutline Arbol;
    QList<Decimal> Cantidades; // per unit of the article, item by item
    // Quantity, kind and operation number joined by "|", except the root's, which is just "1".
    QStringList Lineas;
};

// Works in two stages: first the order line's variations reshape the tree until a pass changes
// nothing, then one walk from the root multiplies the quantities down the levels. Without an order
// number, or with the flag off, the first stage is skipped and the route's own figures stand.
TEstructura Estructura(const QString &CodigoArticulo, const QString &CodigoRuta, const QString &NumeroPedido,
                       const QString &Modo, bool IncluirEstructurasVariables)
{
    TEstructura e;
    TOutline &arbol = e.Arbol;
    CreaOutlineArticulo(CodigoArticulo, CodigoRuta, Modo, arbol);
    const bool variaciones = IncluirEstructurasVariables && !NumeroPedido.trimmed().isEmpty();
    const int pedido = NumeroPedido.section(u'/', 0, 0).trimmed().toInt();
    const int linea = NumeroPedido.section(u'/', 1, 1).trimmed().toInt();
    // The order line's variation of an item under its parent, found by the
    // component it replaces or by the one it puts in.
    const auto variacion = [&](int Item, bool PorNuevo) {
        // The empty row makes the quantity walk fall back on COMPONEN without a query per item.
        if (!variaciones)
            return QVariantMap();
        // The lookup needs a parent, so both loops that call this start at item 1 and leave the
        // root out.
        const int padre = arbol.Padre(Item);
        return bd::Fila(u"SELECT * FROM COMPOPED WHERE NumeroRegistro = ? AND LineaRegistro = ? AND CodigoArticulo "
                        "= ? AND CodigoRuta = ? AND "_s +
                            (PorNuevo ? u"NuevoComponente = ? AND CodigoRutaNuevoComponente = ?"_s
                                      : u"CodigoComponente = ? AND CodigoRutaComponente = ?"_s),
                        {pedido, linea, Campo(arbol, padre, 0), Campo(arbol, padre, 1), Campo(arbol, Item, 0),
                         Campo(arbol, Item, 1)},
                        bd::SiHayTabla());
    };

    // Each variation applies once, so the passes end even when a
    // sub-assembly's new component has no components of its own.
    QSet<QString> aplicadas;
    for (bool cambio = variaciones; cambio;) {
        cambio = false;
        // The scan stops at the first replacement and starts again from the top, because removing
        // and adding children shifts the indexes after it. The restart also reaches the components
        // just inserted, so variations inside a new sub-assembly are applied too.
        for (int i = 1; i < arbol.Count() && !cambio; ++i) {
            const QVariantMap v = variacion(i, false);
            const int padre = arbol.Padre(i);
            // The key is taken before the item's text is rewritten, so it names the replaced
            // component under its parent, not the new one.
            const QString clave =
                QStringList{Campo(arbol, padre, 0), Campo(arbol, padre, 1), Campo(arbol, i, 0), Campo(arbol, i, 1)}
                    .join(u'\x1f');
            if (v.isEmpty() || aplicadas.contains(clave))
                continue;
            const QString nuevo = v.value(u"NuevoComponente"_s).toString();
            const QString ruta = v.value(u"CodigoRutaNuevoComponente"_s).toString();
            const QString tipo = v.value(u"NuevoTipo"_s).toString().trimmed();
            // The item already has the new code, route and shape, so rewriting it would only cause
            // another pass.
            if (nuevo == Campo(arbol, i, 0) && ruta == Campo(arbol, i, 1) &&
                arbol.TieneHijos(i) == (tipo == u"Conjunto"))
                continue;
            if (tipo == u"Pieza") {
                // A part has no components, so the old branch goes. Its text keeps the code alone:
                // route and sequence then read as empty, and the quantity walk looks the item up
                // by its new code.
                arbol.BorrarHijos(i);
                arbol.SetTexto(i, nuevo);
            } else if (tipo == u"Conjunto") {
                arbol.BorrarHijos(i);
                arbol.SetTexto(i, nuevo + u';' + ruta);
                // Its components as the route's tree writes them, so that
                // their quantities and kinds are found like any other's.
                for (const QVariantMap &fila :
                     bd::Filas(u"SELECT CodigoComponente, CodigoRutaComponente, NumeroSecuencia, Cantidad, Tipo FROM "
                               "COMPONEN WHERE CodigoArticulo = ? AND CodigoRuta = ?"_s,
                               {nuevo, ruta}, bd::SiHayTabla()))
                    arbol.AddChild(i, TextoComponente(fila));
            } else {
                // Any other kind leaves the item as it is, and the scan goes on to the next one.
                continue;
            }
            aplicadas.insert(clave);
            cambio = true;
        }
    }

    // Sized only now, when the tree has its final number of items.
    e.Cantidades.fill(Decimal(), arbol.Count());
    e.Lineas.fill(QString(), arbol.Count());
    if (arbol.Count() == 0)
        return e;
    e.Cantidades[0] = Decimal(1);
    e.Lineas[0] = u"1"_s;
    // Parents come before their children in the tree, so a parent's quantity is ready when its
    // child needs it. With 2 sub-assemblies per article and 3 parts in each, the part gets 1 * 2 *
    // 3 = 6.
    for (int i = 1; i < arbol.Count(); ++i) {
        const int padre = arbol.Padre(i);
        const QVariantMap componente =
            bd::Fila(u"SELECT Cantidad, Tipo, NumeroOperacion FROM COMPONEN WHERE CodigoArticulo = ? AND "
                     "CodigoRuta = ? AND NumeroSecuencia = ?"_s,
                     {Campo(arbol, padre, 0), Campo(arbol, padre, 1), Campo(arbol, i, 2).toInt()}, bd::SiHayTabla());
        // Searched by the new component, since the first stage has already put it in the tree.
        // When found, its quantity, kind and operation take precedence over the route's.
        const QVariantMap v = variacion(i, true);
        // An item that neither the variation nor the route gives a quantity counts 0.
        Decimal cantidad;
        if (!v.isEmpty())
            cantidad = e.Cantidades[padre] * Numero(v.value(u"NuevaCantidad"_s));
        else if (!componente.isEmpty())
            cantidad = e.Cantidades[padre] * Numero(componente.value(u"Cantidad"_s));
        // Without a route row the item counts as a part with operation 0, unless a variation says
        // otherwise.
        QString tipo = componente.isEmpty() ? u"Pieza"_s : componente.value(u"Tipo"_s).toString();
        int operacion = componente.value(u"NumeroOperacion"_s).toInt();
        if (!v.isEmpty()) {
            tipo = v.value(u"NuevoTipo"_s).toString();
            operacion = v.value(u"NuevaOperacion"_s).toInt();
        }
        e.Cantidades[i] = cantidad;
        e.Lineas[i] = FloatToStr(cantidad.ToDouble()) + u'|' + tipo + u'|' + QString::number(operacion);
    }
    return e;
}

// Accepts both Windows and Unix line ends and drops empty lines, but does not trim the codes.
QStringList Articulos(const QString &ListaArticulos)
{
    return ListaArticulos.split(QRegularExpression(u"\r?\n"_s), Qt::SkipEmptyParts);
}

// Guards the node tests below against -1 and indexes past the end, so they answer false instead of
// reading a node that does not exist.
bool Existe(const TOutline &Arbol, int Nodo)
{
    return Nodo >= 0 && Nodo < Arbol.Count();
}

} // namespace

// Replaces whatever both output parameters held; line i of ListaDatos describes item i of Outline.
void ConstruyeEstructuraComponentes(const QString &CodigoArticulo, const QString &CodigoRuta,
                                    const QString &NumeroPedido, const QString &Modo, bool IncluirEstructurasVariables,
                                    TOutline &Outline, QStringList &ListaDatos)
{
    TEstructura e = Estructura(CodigoArticulo, CodigoRuta, NumeroPedido, Modo, IncluirEstructurasVariables);
    Outline = e.Arbol;
    ListaDatos = e.Lineas;
}

// Checks only items without children, since a sub-assembly is covered by its own components. An
// article with no components is itself such an item and is checked against its own stock.
// Shortages are appended to ListaMateriales, which is not cleared here.
bool TMDAlmacen::HayMaterialesDisponibles(const QString &CodigoArticulo, const QString &CodigoRuta,
                                          const QString &CodigoAlmacen, const Decimal &Cantidad,
                                          QString &ListaMateriales)
{
    const TEstructura e = Estructura(CodigoArticulo, CodigoRuta, {}, u"Normal"_s, false);
    // The warehouse narrows only the stock figure; the pending and reserved amounts are asked for
    // by component alone.
    const bool porAlmacen = ControlAlmacenes() && !CodigoAlmacen.isEmpty();
    bool hay = true;
    for (int i = 0; i < e.Arbol.Count(); ++i) {
        if (e.Arbol.TieneHijos(i))
            continue;
        const QString componente = Campo(e.Arbol, i, 0);
        // Expected receipts and production count as available, reservations and pending deliveries
        // do not. Stock 10, 5 to receive, 2 reserved and 3 to send leave 10; making 2 articles
        // with 6 per unit needs 12, so the component is short.
        const Decimal disponible = (porAlmacen ? StockAlmacen(componente, CodigoAlmacen) : StockArticulo(componente)) +
                                   CantidadPteRecibir(componente) + PendienteFabricacion(componente) -
                                   ReservadoFabricacion(componente) - CantidadPteEnviar(componente);
        if (disponible < Cantidad * e.Cantidades[i]) {
            hay = false;
            ListaMateriales += (ListaMateriales.isEmpty() ? QString() : u"\r\n"_s) + e.Lineas[i];
        }
    }
    return hay;
}

// The tree is cleared before any check, so an empty list or one of more than 3000 articles leaves
// it empty.
void GetTreeViewArticulo(const QString &ListaArticulos, TOutline &Arbol, const QString &Opciones)
{
    Arbol.Clear();
    const QStringList articulos = Articulos(ListaArticulos);
    if (articulos.isEmpty())
        return;
    if (articulos.size() > 3000) {
        MensajeAviso(u"El número de registros es excesivo. Filtre los datos con la preselección por favor."_s);
        return;
    }
    for (const QString &articulo : articulos)
        Arbol.Add(articulo);
    // The article roots must already be in place, because FillTreeViewUd finds them by their text.
    if (Opciones.contains(u"ConVersiones"_s) || Opciones.contains(u"ConRutas"_s))
        FillTreeViewUd(ListaArticulos, Arbol, Opciones);
}

// Can be called again on a filled tree: each listed article's children are rebuilt, and articles
// without a root are skipped. Returns true if at least one route or version was added.
bool FillTreeViewUd(const QString &ListaArticulos, TOutline &Arbol, const QString &Opciones)
{
    bool anadido = false;
    for (const QString &articulo : Articulos(ListaArticulos)) {
        const int nodo = Arbol.BuscarRaiz(articulo);
        if (nodo < 0)
            continue;
        // An article's node holds only its route and version nodes.
        Arbol.BorrarHijos(nodo);
        if (Opciones.contains(u"ConRutas"_s))
            for (const QVariantMap &ruta :
                 bd::Filas(u"SELECT DISTINCT CodigoRuta FROM RUTA WHERE CodigoArticulo = ? ORDER BY CodigoRuta"_s,
                           {articulo}, bd::SiHayTabla())) {
                // EsNodoRuta recognises the node by this prefix, and EsNodoVersion does the same
                // with the version prefix below, so the texts must change together.
                Arbol.AddChild(nodo, u"Ruta: "_s + ruta.value(u"CodigoRuta"_s).toString().trimmed());
                anadido = true;
            }
        if (Opciones.contains(u"ConVersiones"_s) && MDAlmacen)
            for (const QString &version : Articulos(MDAlmacen->ListaVersiones(articulo))) {
                Arbol.AddChild(nodo, u"Versión: "_s + version);
                anadido = true;
            }
    }
    return anadido;
}

bool EsNodoRuta(const TOutline &Arbol, int Nodo)
{
    return Existe(Arbol, Nodo) && Arbol.Nodo(Nodo).Texto.startsWith(u"Ruta:"_s);
}

bool EsNodoVersion(const TOutline &Arbol, int Nodo)
{
    return Existe(Arbol, Nodo) && Arbol.Nodo(Nodo).Texto.startsWith(u"Versión:"_s);
}

bool EsNodoDeHijosDeArticulo(const TOutline &Arbol, int Nodo)
{
    return EsNodoRuta(Arbol, Nodo) || EsNodoVersion(Arbol, Nodo);
}

// Articles carry no prefix of their own: an existing node that is neither route nor version counts
// as one.
bool EsNodoArticulo(const TOutline &Arbol, int Nodo)
{
    return Existe(Arbol, Nodo) && !EsNodoDeHijosDeArticulo(Arbol, Nodo);
}

// The first child sits right after its parent, so Nodo + 1 is enough to tell the kind of children;
// TieneHijos is tested first so that this index is a child.
bool EsNodoArticuloConHijos(const TOutline &Arbol, int Nodo)
{
    return Existe(Arbol, Nodo) && Arbol.TieneHijos(Nodo) && EsNodoDeHijosDeArticulo(Arbol, Nodo + 1);
}

// Grades 1, 2 and 3 give blue, magenta and red; any other text, including an empty one, gives
// green. The base colour then passes through ColorMejorado, so callers should not compare the
// result with these RGB values.
TColor ColorGradoAvance(const QString &GradoAvance)
{
    TColor color = RGBToColor(0, 128, 0);
    if (GradoAvance == u"1")
        color = RGBToColor(0, 0, 255);
    else if (GradoAvance == u"2")
        color = RGBToColor(255, 0, 255);
    else if (GradoAvance == u"3")
        color = RGBToColor(255, 0, 0);
    return TColorDeQColor(ColorMejorado(QColorDeTColor(color)));
}

} // namespace qvn
