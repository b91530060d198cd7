/*
 * Launches production orders from an article and route, writing the order header (ORDEN), its
 * components (CORDEN), its operations (OORDEN) and their alternatives (OORDALT). LanzamientoOrden
 * prepares the data and runs Lanzar inside EnUnidad; Lanzar asks about articles without
 * operations, then calls EscribirOrden for one order, or for a family of linked orders.
 * EscribirOrden inserts the header before it builds the structure tree, because the component and
 * operation rows need the number obtained there. One TLanzamiento travels through these calls,
 * holding the launch data, the next number to try, cached lookups and the keys already written.
 * Write failures leave as EAbortProduccion; a declined question returns false.
 */
#include "Prodlanz.h"

#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNComponents.h>
#include <genew/modulo/ModuloDatos.h>
#include <production/FuncionesProduccion.h>
#include <production/MDProduccion.h>
#include <quality/MDCalidad.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/Outline.h>
#include <warehouse/VisoresAlmacen.h>

#include <QHash>
#include <QSet>

namespace qvn {

using namespace produccion;

// Points to the most recently constructed module; the destructor clears it only if it still points
// to the instance being destroyed.
TfPRODLANZ *fPRODLANZ = nullptr;

// A structure tree and the quantity of each item per unit of the launched article.
struct TfPRODLANZ::TArbol
{
    // Node texts are fields split by semicolons: article, route, sequence in the parent's route,
    // and quantity per parent. Field numbers passed to Campo follow that order from 0.
    TOutline Outline;
    // Indexed like the nodes of Outline, so it is sized only once the tree has its final shape.
    QList<Decimal> Cantidades;
    // A field missing from the text comes back as an empty string, since value() tolerates an
    // index past the end.
    QString Campo(int Item, int Numero) const { return Outline.Nodo(Item).Texto.split(u';').value(Numero); }
    // The items whose components and operations an order writes.
    QList<int> Conjuntos(bool SoloRaiz) const
    {
        // The root is listed even without children, because a simple article can still have
        // operations to write.
        QList<int> items{0};
        // Leaves are left out: they are written as components of their parent and bring no rows of
        // their own to the order.
        for (int i = 1; !SoloRaiz && i < Outline.Count(); ++i)
            if (Outline.TieneHijos(i))
                items << i;
        return items;
    }
};

namespace {

// The progress window of a launch, closed on every way out.
class TProgresoLanzamiento
{
public:
    // Without a data module there is nowhere to show the window, so the flag goes false and the
    // other methods do nothing.
    explicit TProgresoLanzamiento(bool Mostrar) : mostrar_(Mostrar && ModuloDatos)
    {
        if (mostrar_)
            ModuloDatos->MensajeProgreso(QStringLiteral("ON"), Titulo(), QStringLiteral("Lanzando..."));
    }
    ~TProgresoLanzamiento()
    {
        if (mostrar_)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), Titulo(), {});
    }
    void Texto(const QString &Texto)
    {
        if (mostrar_)
            ModuloDatos->MensajeProgreso(QStringLiteral("ON"), Titulo(), Texto);
    }

private:
    static QString Titulo() { return QStringLiteral("Lanzamiento de orden de fabricación"); }
    bool mostrar_;
};

// A date to store: Null for none.
QVariant FechaLanzamiento(const QDateTime &Fecha)
{
    // An invalid QDateTime becomes an invalid QVariant instead of a date value.
    return Fecha.isValid() ? QVariant(Fecha) : QVariant();
}

QString VersionRuta(const QString &Articulo, const QString &Ruta)
{
    return bd::Valor(QStringLiteral("SELECT Version FROM RUTA WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                     {Articulo, Ruta})
        .toString();
}

// Only the existence of a row matters: a valid value means that the route has at least one
// operation.
bool TieneOperaciones(const QString &Articulo, const QString &Ruta)
{
    return bd::Valor(QStringLiteral("SELECT TOP 1 CodigoArticulo FROM OPERCION WHERE CodigoArticulo = ? AND "
                                    "CodigoRuta = ?"),
                     {Articulo, Ruta})
        .isValid();
}

QString DescripcionArticulo(const QString &Articulo)
{
    return bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {Articulo}).toString();
}

// The variable structure of the customer order line for a component under its parent.
QVariantMap EstructuraVariable(int Registro, int Linea, const QString &Articulo, const QString &Ruta,
                               const QString &Componente, const QString &RutaComponente, bool PorNuevo = false)
{
    // By default the search goes by the component being replaced; with PorNuevo it goes by the
    // replacement, for a tree whose nodes have already been changed. If several rows match, the
    // lowest Linea wins, and an empty map means that the customer order line does not alter this
    // component.
    return bd::Fila(QStringLiteral("SELECT TOP 1 * FROM COMPOPED WHERE NumeroRegistro = ? AND LineaRegistro = ? AND "
                                   "CodigoArticulo = ? AND CodigoRuta = ? AND ") +
                        (PorNuevo ? QStringLiteral("NuevoComponente = ? AND CodigoRutaNuevoComponente = ?")
                                  : QStringLiteral("CodigoComponente = ? AND CodigoRutaComponente = ?")) +
                        QStringLiteral(" ORDER BY Linea"),
                    {Registro, Linea, Articulo, Ruta, Componente, RutaComponente});
}

// What an operation (or an alternative) of the route is worth in the order.
struct TValoracionOperacion
{
    QVariant Descripcion, DescripcionAmpliada;
    Decimal Preparacion, Ejecucion, Tarifa, Factor;
};

// Gives the texts, times, rate and factor to store for an operation, or for an alternative when
// Linea is its line number; the operation itself passes 0. Operations other than "Externa" are
// charged at the centre's rate plus the operator's, while external ones start from the route's
// price and take the supplier's terms where there are any.
TValoracionOperacion ValorarOperacion(const QVariantMap &Operacion, const QString &Ruta, int Linea,
                                      const QDateTime &FechaOrden, const Decimal &Cantidad,
                                      QHash<QString, Decimal> &Tarifas)
{
    TValoracionOperacion v;
    v.Descripcion = Operacion.value(QStringLiteral("Descripcion"));
    v.DescripcionAmpliada = Operacion.value(QStringLiteral("DescripcionAmpliada"));
    v.Preparacion = Cifra(Operacion.value(QStringLiteral("TiempoPreparacionPrev")));
    v.Ejecucion = Cifra(Operacion.value(QStringLiteral("TiempoEjecucionPrev")));
    v.Factor = Cifra(Operacion.value(QStringLiteral("FactorConversionCompra")));
    // A missing factor counts as 1, so that multiplying the price by it below leaves the price as
    // it was instead of making it zero.
    if (v.Factor.IsZero())
        v.Factor = Decimal(1);
    const QString proceso = Operacion.value(QStringLiteral("CodigoProceso")).toString();
    if (Operacion.value(QStringLiteral("TipoOperacion")).toString() != u"Externa") {
        const int operario = Operacion.value(QStringLiteral("CodigoOperario")).toInt();
        // The separator keeps different pairs apart: centre "1" with operator 23 and centre "12"
        // with operator 3 would otherwise share the key "123".
        const QString clave = proceso + u'\x1f' + QString::number(operario);
        auto it = Tarifas.constFind(clave);
        // Both rates are read once per pair and launch. With a centre rate of 30 and an operator
        // rate of 12, the cached rate is 42.
        if (it == Tarifas.cend())
            it = Tarifas.insert(
                clave, Cifra(bd::Valor(QStringLiteral("SELECT TarifaCTS FROM PROCESO WHERE Codigo = ?"), {proceso})) +
                           Cifra(bd::Valor(QStringLiteral("SELECT TarifaHoraria FROM OPERARIO WHERE Codigo = ?"),
                                           {operario})));
        v.Tarifa = *it;
        return v;
    }
    // The subcontractor's terms over the route's price and times.
    v.Tarifa = Cifra(Operacion.value(QStringLiteral("Precio")));
    // Without the warehouse module the route's own price and times stand.
    if (!MDAlmacen)
        return v;
    // In an external operation the process code is the supplier's number; text that is not a
    // number becomes 0.
    const int proveedor = proceso.trimmed().toInt();
    const QString articulo = Operacion.value(QStringLiteral("CodigoArticulo")).toString();
    const int numero = Operacion.value(QStringLiteral("NumeroOperacion")).toInt();
    const QVariantList especificacion =
        MDAlmacen
            ->MirarEspecificacionOperacion(proveedor, articulo, Ruta, numero, 0, 0,
                                           QStringLiteral("Descripcion;DescripcionAmpliada;TiempoPreparacionPrev;"
                                                          "TiempoEjecucionPrev"),
                                           Linea)
            .toList();
    // Fewer than four values are taken as no specification, and the route's texts and times are
    // kept.
    if (especificacion.size() >= 4) {
        v.Descripcion = especificacion.value(0);
        v.DescripcionAmpliada = especificacion.value(1);
        v.Preparacion = Cifra(especificacion.value(2));
        v.Ejecucion = Cifra(especificacion.value(3));
    }
    // These terms depend on the order date and the quantity, and are applied last, so their times
    // prevail over those of the specification above.
    const QVariantList rango = MDAlmacen
                                   ->MirarEspecificacionRangoOperacion(proveedor, articulo, Ruta, numero, 0, 0,
                                                                       FechaOrden, Cantidad, Decimal(1), Linea)
                                   .toList();
    if (rango.size() >= 4) {
        v.Tarifa = Cifra(rango.value(0));
        // The second value tells whether the price has to be converted: with "SI", a price of 2
        // and a factor of 3 give a rate of 6.
        if (rango.value(1).toString() == u"SI")
            v.Tarifa = v.Tarifa * v.Factor;
        v.Preparacion = Cifra(rango.value(2));
        v.Ejecucion = Cifra(rango.value(3));
    }
    return v;
}

// The columns of an operation or an alternative copied from the route as they are.
const QStringList &ColumnasOperacionRuta()
{
    // Descriptions, times, rate and factor are absent on purpose: FilaOperacion takes them from
    // the valuation, which may differ from the route. A column added here is read from both
    // OPERCION and OPERALT and written to both OORDEN and OORDALT.
    static const QStringList columnas{QStringLiteral("CodigoOperacion"),
                                      QStringLiteral("CodigoProceso"),
                                      QStringLiteral("CantidadLote"),
                                      QStringLiteral("TipoOperacion"),
                                      QStringLiteral("CodigoOperario"),
                                      QStringLiteral("UnidadTiempo"),
                                      QStringLiteral("PorcentajeDefectuosas"),
                                      QStringLiteral("OperacionCronometrada"),
                                      QStringLiteral("CodigoGama"),
                                      QStringLiteral("CodigoUtillaje"),
                                      QStringLiteral("OperacionPERT"),
                                      QStringLiteral("NivelSolapamiento"),
                                      QStringLiteral("TextoAviso")};
    return columnas;
}

// Builds the part common to OORDEN and OORDALT rows; the caller still has to add the order number,
// the sequence and the other keys of its table.
QVariantMap FilaOperacion(const QVariantMap &Ruta, const TValoracionOperacion &Valor)
{
    QVariantMap fila;
    for (const QString &columna : ColumnasOperacionRuta())
        fila.insert(columna, Ruta.value(columna));
    fila.insert(QStringLiteral("Descripcion"), Valor.Descripcion);
    fila.insert(QStringLiteral("DescripcionAmpliada"), Valor.DescripcionAmpliada);
    fila.insert(QStringLiteral("TiempoPreparacionPrev"), Valor.Preparacion.ToVariant());
    fila.insert(QStringLiteral("TiempoEjecucionPrev"), Valor.Ejecucion.ToVariant());
    fila.insert(QStringLiteral("Tarifa"), Valor.Tarifa.ToVariant());
    fila.insert(QStringLiteral("FactorConversionCompra"), Valor.Factor.ToVariant());
    return fila;
}

} // namespace

// The state of one launch.
struct TfPRODLANZ::TLanzamiento
{
    // A working copy of the caller's data: LanzamientoOrden fills in its defaults, and Lanzar
    // leaves the main order's number in NumeroOrden.
    TDatosLanzamiento D;
    QString Articulo, Ruta; // the structure launched (a generic route's article and route)
    // The requested delivery date less the safety days, or invalid when no date was given.
    QDateTime FechaEntrega;
    // Pairs of register and line number, in the order in which the customer order text lists them.
    QList<QPair<int, int>> Lineas;
    // True only when Lineas has at least one element, which is what lets the writers call
    // Lineas.first() without checking.
    bool ConVariables = false;
    // Step between consecutive sequence numbers of components and operations.
    int Intervalo = 10;
    int Siguiente = 0; // the number the next order tries first
    bool Progreso = false;
    // What this launch has read or written, so that a structure's repeated
    // articles, centres and assemblies are not asked for again.
    QHash<QString, QString> Descripciones, Versiones;
    QHash<QString, Decimal> Tarifas; // centre and operator
    // The keys begin with the order number, so an assembly already written in one order of a
    // family is still written in another.
    QSet<QString> ComponentesEscritos, OperacionesEscritas;
    // True the first time a key is met.
    static bool Primera(QSet<QString> &Vistas, const QString &Clave)
    {
        if (Vistas.contains(Clave))
            return false;
        Vistas.insert(Clave);
        return true;
    }
    // The parameter hides the member of the same name: the lookup is for the article passed in,
    // not for the one launched.
    QString Descripcion(const QString &Articulo)
    {
        auto it = Descripciones.constFind(Articulo);
        if (it == Descripciones.cend())
            it = Descripciones.insert(Articulo, DescripcionArticulo(Articulo));
        return *it;
    }
    QString Version(const QString &Articulo, const QString &Ruta)
    {
        const QString clave = Articulo + u'\x1f' + Ruta;
        auto it = Versiones.constFind(clave);
        // An empty version is cached too, so an article without a route row is looked up only
        // once.
        if (it == Versiones.cend())
            it = Versiones.insert(clave, VersionRuta(Articulo, Ruta));
        return *it;
    }
};

const TMetaClass &TfPRODLANZ::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPRODLANZ"), &TDataModule::StaticMetaClass());
    return meta;
}

TfPRODLANZ::TfPRODLANZ(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("fPRODLANZ"));
    fPRODLANZ = this;
}

TfPRODLANZ::~TfPRODLANZ()
{
    // A newer instance may have taken over the pointer, and destroying the older one must not
    // clear it.
    if (fPRODLANZ == this)
        fPRODLANZ = nullptr;
}

// Turns text such as "120/1,120/2" into the pairs (120, 1) and (120, 2). It returns false at the
// first item that is not two whole numbers around one slash, leaving that item in Incorrecta and
// the pairs read before it in Lineas.
bool TfPRODLANZ::LineasPedido(const QString &NumeroPedido, QList<QPair<int, int>> &Lineas, QString &Incorrecta)
{
    Lineas.clear();
    for (const QString &item : NumeroPedido.split(u',')) {
        // A blank item ends the list without an error, so empty text gives no lines and a trailing
        // comma is accepted; items after a blank one are not read.
        if (item.trimmed().isEmpty())
            break;
        const QStringList partes = item.split(u'/');
        bool okRegistro = false, okLinea = false;
        const int registro = partes.value(0).trimmed().toInt(&okRegistro);
        const int linea = partes.value(1).trimmed().toInt(&okLinea);
        if (partes.size() != 2 || !okRegistro || !okLinea) {
            Incorrecta = item;
            return false;
        }
        Lineas.append({registro, linea});
    }
    return true;
}

// Returns true and the main order's number on success. On a malformed customer order line or a
// declined launch it returns false and NuevoNumeroOrden stays at 0.
bool TfPRODLANZ::LanzamientoOrden(const TDatosLanzamiento &Datos, int &NuevoNumeroOrden)
{
    NuevoNumeroOrden = 0;
    TLanzamiento L;
    L.D = Datos;
    QString incorrecta;
    if (!LineasPedido(Datos.NumeroPedido, L.Lineas, incorrecta)) {
        MensajeInformacion(QStringLiteral("¡No existe la línea de pedido ") + incorrecta + QStringLiteral("!"));
        return false;
    }
    TProgresoLanzamiento progreso(!LanzamientoOrdenSinMensajeProgreso);
    // The production warehouse is filled in only when warehouses are controlled and the caller
    // named none.
    if (MDAlmacen && MDAlmacen->ControlAlmacenes() && L.D.CodigoAlmacen.isEmpty())
        L.D.CodigoAlmacen = MDAlmacen->Parametro(QStringLiteral("AlmacenProduccion"));
    if (L.D.Descripcion.isEmpty())
        L.D.Descripcion = DescripcionArticulo(L.D.CodigoArticulo);
    // With 3 safety days, a delivery date of the 20th becomes the 17th in the order. These are
    // calendar days, and without the production module nothing is subtracted.
    const int diasSeguridad =
        MDProduccion ? MDProduccion->Parametro(QStringLiteral("DiasSeguridadFEntregaOF")).toInt() : 0;
    L.FechaEntrega = L.D.FechaEntrega.isValid() ? L.D.FechaEntrega.addDays(-diasSeguridad) : QDateTime();
    // "Generica:ART;R1" launches the structure of article ART with route R1. L.D.CodigoArticulo
    // keeps the article really ordered, which Lanzar puts into the rows at the end.
    if (L.D.CodigoRuta.contains(u"Generica:")) {
        const QString generica = L.D.CodigoRuta.section(u':', 1, 1);
        L.Articulo = generica.section(u';', 0, 0);
        L.Ruta = generica.section(u';', 1, 1);
    } else {
        L.Articulo = L.D.CodigoArticulo;
        L.Ruta = L.D.CodigoRuta;
    }
    L.Intervalo = MDProduccion ? MDProduccion->IntervaloSecuencia() : 10;
    L.ConVariables = L.D.IncluirEstructurasVariables && !L.Lineas.isEmpty();
    // A number given by the caller goes first; otherwise the counter proposes one. Either is only
    // a first attempt, since EscribirOrden may end up with a higher one.
    L.Siguiente = L.D.NumeroOrden != 0 ? L.D.NumeroOrden
                                       : (ModuloDatos ? ModuloDatos->ContadorLinea(QStringLiteral("ORDEN")) : 1);
    L.Progreso = !LanzamientoOrdenSinMensajeProgreso;
    progreso.Texto(QStringLiteral("Numero Orden Fabricación...") + QString::number(L.Siguiente));
    int numero = 0;
    const bool correcto = EnUnidad([&] {
        // The reserved order goes before the new one is written, so the launch can take the same
        // number again. Its detail rows are deleted before the header, and alternatives before
        // operations.
        if (L.D.OrdenReservada != 0)
            for (const char *tabla : {"OORDALT", "OORDEN", "CORDEN"})
                bd::Ejecutar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla) +
                                 QStringLiteral(" WHERE NumeroOrden = ?"),
                             {L.D.OrdenReservada});
        if (L.D.OrdenReservada != 0)
            bd::Ejecutar(QStringLiteral("DELETE FROM ORDEN WHERE Numero = ?"), {L.D.OrdenReservada});
        if (!Lanzar(L))
            return false;
        // Kept in a local first: the caller's variable changes only after EnUnidad has reported
        // success.
        numero = L.D.NumeroOrden;
        return true;
    });
    if (!correcto)
        return false;
    NuevoNumeroOrden = numero;
    return true;
}

// Follows one of three paths: a "Reservada" order gets a header only, "Ordenes Independientes"
// gives a family of linked orders, and any other type gives a single order. Returns false only
// when the user declines a question; write errors arrive as exceptions.
bool TfPRODLANZ::Lanzar(TLanzamiento &L)
{
    const bool reservada = L.D.Situacion == u"Reservada";
    const bool independientes = !reservada && L.D.TipoLanzamiento == u"Ordenes Independientes";
    int principal = 0;
    if (!independientes) {
        if (!reservada) {
            // A tree with just the root, so a single order asks about the launched article and not
            // about its assemblies.
            TArbol arbol;
            arbol.Outline.Add(L.Articulo + u';' + L.Ruta);
            if (!PreguntarSinOperaciones(L, arbol))
                return false;
        }
        principal = EscribirOrden(L, L.Articulo, L.Ruta, L.D.Cantidad, L.D.TipoLanzamiento, 0);
        // Runs after EscribirOrden because it works on an order whose components are already
        // stored.
        if (!reservada && L.D.OptimizarComponentes && MDProduccion)
            MDProduccion->OptimizarComponentesOF(QString::number(principal), QString(), L.Progreso);
    } else {
        // Every assembly, and every item with operations, is an order of its own under its parent's.
        TArbol arbol;
        CreaOutlineArticulo(L.Articulo, L.Ruta, QStringLiteral("Normal"), arbol.Outline);
        QList<int> lanzados;
        for (int i = 0; i < arbol.Outline.Count(); ++i)
            if (arbol.Outline.TieneHijos(i) || TieneOperaciones(arbol.Campo(i, 0), arbol.Campo(i, 1)))
                lanzados << i;
        if (!PreguntarSinOperaciones(L, arbol))
            return false;
        // Units of each node per unit of the launched article, and the order number given to each
        // node, with 0 for those without an order.
        QList<Decimal> cantidades(arbol.Outline.Count());
        QList<int> ordenes(arbol.Outline.Count(), 0);
        principal = L.Siguiente;
        // The loop relies on a parent having a lower index than its children: both its quantity
        // and its order number must be known by the time a child is reached.
        for (int i = 0; i < arbol.Outline.Count(); ++i) {
            const int padre = arbol.Outline.Padre(i);
            // For a launch of 10 units, an assembly used twice gets 2 and an order for 20; an item
            // used 3 times in that assembly gets 2 x 3 = 6 and an order for 60.
            cantidades[i] = padre < 0 ? Decimal(1) : cantidades[padre] * Cifra(arbol.Campo(i, 3));
            if (!lanzados.contains(i))
                continue;
            // "Nivel Inmediato" limits each order to its own components and operations, since the
            // levels below have their own orders. A parent has children and is therefore in
            // lanzados, so ordenes[padre] is already filled.
            ordenes[i] = EscribirOrden(L, arbol.Campo(i, 0), arbol.Campo(i, 1), cantidades[i] * L.D.Cantidad,
                                       QStringLiteral("Nivel Inmediato"), padre < 0 ? 0 : ordenes[padre]);
            if (i == 0)
                principal = ordenes[i];
        }
    }
    // LanzamientoOrden reads the resulting number from here.
    L.D.NumeroOrden = principal;
    // The generic article had to stay in the rows while its structure was being read; now the
    // ordered article replaces it. Only rows that carry the generic article itself change, so the
    // assemblies below keep their codes.
    if (L.D.CodigoRuta.contains(u"Generica:") && principal != 0 &&
        bd::Ejecutar(QStringLiteral("UPDATE ORDEN SET CodigoArticulo = ? WHERE Numero = ?"),
                     {L.D.CodigoArticulo, principal}) > 0) {
        bd::Ejecutar(QStringLiteral("UPDATE OORDEN SET CodigoComponente = ? WHERE NumeroOrden = ? AND "
                                    "CodigoComponente = ?"),
                     {L.D.CodigoArticulo, principal, L.Articulo});
        bd::Ejecutar(
            QStringLiteral("UPDATE CORDEN SET CodigoArticulo = ? WHERE NumeroOrden = ? AND CodigoArticulo = ?"),
            {L.D.CodigoArticulo, principal, L.Articulo});
    }
    // All the customer order lines named in the launch point to the main order, even when the
    // launch produced several.
    if (principal != 0)
        for (const auto &[registro, linea] : L.Lineas)
            bd::Ejecutar(QStringLiteral("UPDATE LPEDIDO SET NumeroOrden = ? WHERE NumeroRegistro = ? AND Linea = ?"),
                         {principal, registro, linea});
    // Walks the family of orders just written and passes each one with its parent; the main order,
    // having none, passes a parent key of just "|".
    if (independientes && principal != 0 && ModuloDatos) {
        TOutline familia;
        CreaOutlineOF(principal, familia);
        for (int i = 0; i < familia.Count(); ++i) {
            const int padre = familia.Padre(i);
            ModuloDatos->AsignaResponsabilidadDocumental(QStringLiteral("ORDEN"),
                                                         (padre < 0 ? QString() : familia.Nodo(padre).Texto) + u'|',
                                                         QStringLiteral("ORDEN"), familia.Nodo(i).Texto + u'|');
        }
    }
    return true;
}

// Goes through the root and the assemblies, asking about those whose route has no operations. The
// first refusal returns false. An assembly that appears at two nodes is asked about twice.
bool TfPRODLANZ::PreguntarSinOperaciones(TLanzamiento &L, const TArbol &Arbol)
{
    // Asked before anything is written: a "NO" leaves the launch without a trace.
    for (int i = 0; i < Arbol.Outline.Count(); ++i) {
        // Parts without a structure need no operations, so only the root is checked whether it has
        // children or not.
        if (i > 0 && !Arbol.Outline.TieneHijos(i))
            continue;
        const QString articulo = Arbol.Campo(i, 0);
        if (TieneOperaciones(articulo, Arbol.Campo(i, 1)))
            continue;
        if (i == 0 && L.D.TipoLanzamiento == u"Ordenes Independientes" && !Arbol.Outline.TieneHijos(0))
            continue; // nothing of it is launched
        if (!Confirmado(QStringLiteral("¡El Artículo ") + articulo +
                        QStringLiteral(" no tiene definidas operaciones!. ¿Desea lanzar la Orden?")))
            return false;
    }
    return true;
}

// Writes the header, then the components and operations of its structure, and returns the number
// finally assigned. An OrdenPrincipal of 0 marks the main order, the only one that carries the lot
// numbers and announces a change of number.
int TfPRODLANZ::EscribirOrden(TLanzamiento &L, const QString &Articulo, const QString &Ruta, const Decimal &Cantidad,
                              const QString &TipoLanzamiento, int OrdenPrincipal)
{
    const bool principal = OrdenPrincipal == 0;
    // These 17 values must follow the order of the columns after Numero in the INSERT below; the
    // number is passed separately because it can change between attempts.
    const QVariantList valores{
        L.D.TipoOrden,
        L.D.Descripcion.left(40),
        L.D.Observaciones,
        Articulo,
        L.D.CodigoCliente,
        Cantidad.ToVariant(),
        L.D.NumeroPedido,
        FechaLanzamiento(L.D.FechaOrden),
        FechaLanzamiento(L.FechaEntrega),
        FechaLanzamiento(L.D.FechaInicioPrevista),
        L.D.Situacion,
        Ruta,
        OrdenPrincipal,
        L.D.CodigoAlmacen,
        L.Version(Articulo, Ruta),
        principal ? L.D.NumeroLote : QString(),
        principal ? L.D.NumerosLoteReservados : QString(),
    };
    // A number taken meanwhile moves the order on (only a key clash, a bounded number of times).
    const QString escrito = ModuloDatos->DoInsertarRegistro(
        QStringLiteral("INSERT INTO ORDEN (Numero, TipoOrden, Descripcion, Observaciones, CodigoArticulo, "
                       "CodigoCliente, Cantidad, NumeroPedido, Fecha, FechaEntrega, FechaInicioPrevista, Situacion, "
                       "CodigoRuta, OrdenPrincipal, CodigoAlmacen, Version, NumeroLote, NumerosLoteReservados) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        valores, 0, L.Siguiente, QStringLiteral("MaxIteraciones=100"));
    bool ok = false;
    const int numero = escrito.toInt(&ok);
    // The insert answers with the number as text; anything that does not read as a number is taken
    // as the error message and ends the launch.
    if (!ok)
        throw EAbortProduccion(escrito);
    if (numero != L.Siguiente && principal)
        MensajeInformacion(QStringLiteral("La orden será reasignada con el número: ") + QString::number(numero));
    // The next order of a family starts trying just after this one, so it does not clash with a
    // number used by this launch.
    L.Siguiente = numero + 1;
    // A reservation holds only the header: no components or operations are written.
    if (L.D.Situacion == u"Reservada")
        return numero;

    TArbol arbol;
    CreaOutlineArticulo(Articulo, Ruta, QStringLiteral("Normal"), arbol.Outline);
    // The variable structures are those of the first customer order line.
    const int registro = L.ConVariables ? L.Lineas.first().first : 0;
    const int lineaPedido = L.ConVariables ? L.Lineas.first().second : 0;
    if (L.ConVariables) {
        // Components the customer order line replaces, each item looked at once.
        for (int i = 1; i < arbol.Outline.Count(); ++i) {
            const int padre = arbol.Outline.Padre(i);
            const QVariantMap v = EstructuraVariable(registro, lineaPedido, arbol.Campo(padre, 0),
                                                     arbol.Campo(padre, 1), arbol.Campo(i, 0), arbol.Campo(i, 1));
            if (v.isEmpty())
                continue;
            const QString nuevo = v.value(QStringLiteral("NuevoComponente")).toString();
            const QString rutaNuevo = v.value(QStringLiteral("CodigoRutaNuevoComponente")).toString();
            const QString tipo = v.value(QStringLiteral("NuevoTipo")).toString();
            // The node already is what the customer order line asks for, in code, route and kind,
            // so its structure is kept. The same code with a different kind does go on: an
            // assembly turned into a "Pieza" loses its children.
            if (nuevo == arbol.Campo(i, 0) && rutaNuevo == arbol.Campo(i, 1) &&
                (tipo == u"Conjunto") == arbol.Outline.TieneHijos(i))
                continue;
            if (tipo == u"Pieza") {
                arbol.Outline.BorrarHijos(i);
                arbol.Outline.SetTexto(i, nuevo);
            } else if (tipo == u"Conjunto") {
                // The children of the old assembly go before the direct components of the new one
                // are read from its route and hung in their place.
                arbol.Outline.BorrarHijos(i);
                arbol.Outline.SetTexto(i, nuevo + u';' + rutaNuevo);
                for (const QVariantMap &c : bd::Filas(
                         QStringLiteral("SELECT CodigoComponente, CodigoRutaComponente, NumeroSecuencia FROM COMPONEN "
                                        "WHERE CodigoArticulo = ? AND CodigoRuta = ?  ORDER BY CodigoArticulo, "
                                        "CodigoRuta, NumeroSecuencia"),
                         {nuevo, rutaNuevo}))
                    arbol.Outline.AddChild(i, c.value(QStringLiteral("CodigoComponente")).toString() + u';' +
                                                  c.value(QStringLiteral("CodigoRutaComponente")).toString() + u';' +
                                                  c.value(QStringLiteral("NumeroSecuencia")).toString());
            }
        }
    }
    // Sized after the replacements, since these change the number of nodes and their indexes.
    arbol.Cantidades = QList<Decimal>(arbol.Outline.Count());
    for (int i = 0; i < arbol.Outline.Count(); ++i) {
        const int padre = arbol.Outline.Padre(i);
        if (padre < 0) {
            arbol.Cantidades[i] = Decimal(1);
            continue;
        }
        Decimal factor = Cifra(arbol.Campo(i, 3));
        // The tree now holds the replacements, hence the search by new component. Its quantity
        // takes the place of the one in the structure: under an assembly with 2 units, a
        // NuevaCantidad of 5 gives 10.
        if (L.ConVariables) {
            const QVariantMap v = EstructuraVariable(registro, lineaPedido, arbol.Campo(padre, 0),
                                                     arbol.Campo(padre, 1), arbol.Campo(i, 0), arbol.Campo(i, 1), true);
            if (!v.isEmpty())
                factor = Cifra(v.value(QStringLiteral("NuevaCantidad")));
        }
        arbol.Cantidades[i] = arbol.Cantidades[padre] * factor;
    }
    // Shared by all the assemblies of the order, so operation sequences never restart: with an
    // interval of 10, if the root uses 10 and 20, the next assembly begins at 30.
    int secuencia = 0;
    for (int item : arbol.Conjuntos(TipoLanzamiento == u"Nivel Inmediato")) {
        EscribirComponentes(L, numero, arbol, item, TipoLanzamiento);
        EscribirOperaciones(L, numero, arbol, item, Cantidad, secuencia);
    }
    return numero;
}

// Writes the direct children of one assembly to CORDEN. The component sequence starts again in
// each assembly, unlike that of the operations, so a row is told apart by order, assembly and
// sequence.
void TfPRODLANZ::EscribirComponentes(TLanzamiento &L, int NumeroOrden, const TArbol &Arbol, int Item,
                                     const QString &TipoLanzamiento)
{
    const QString conjunto = Arbol.Campo(Item, 0);
    const QString rutaConjunto = Arbol.Campo(Item, 1);
    // The assembly's route lines, read once, by their sequence.
    QHash<int, QVariantMap> lineasRuta;
    for (const QVariantMap &fila : bd::Filas(
             QStringLiteral("SELECT NumeroSecuencia, CodigoComponente, CodigoRutaComponente, Tipo, NumeroOperacion, "
                            "DescuentoManual FROM COMPONEN WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
             {conjunto, rutaConjunto}))
        lineasRuta.insert(fila.value(QStringLiteral("NumeroSecuencia")).toInt(), fila);
    int secuencia = 0;
    for (int hijo : Arbol.Outline.Hijos(Item)) {
        // Advanced before the check below, so that a repeated assembly produces the same keys as
        // the first time and is recognised by them.
        secuencia += L.Intervalo;
        // The same assembly met again in the structure has its components already.
        if (!TLanzamiento::Primera(L.ComponentesEscritos,
                                   QStringLiteral("%1|%2|%3").arg(NumeroOrden).arg(conjunto).arg(secuencia)))
            continue;
        const QString componente = Arbol.Campo(hijo, 0);
        const QString rutaComponente = Arbol.Campo(hijo, 1);
        QString version = L.Version(componente, rutaComponente);
        // The third field of the node leads to its line in the route. A node changed by a customer
        // order line may not match that line, and then nothing of it is used.
        QVariantMap linea = lineasRuta.value(Arbol.Campo(hijo, 2).trimmed().toInt());
        if (linea.value(QStringLiteral("CodigoComponente")).toString() != componente ||
            linea.value(QStringLiteral("CodigoRutaComponente")).toString() != rutaComponente)
            linea.clear();
        // Without a route line the component is a plain part, tied to operation 0 and with no
        // manual discount.
        QString tipo = linea.isEmpty() ? QStringLiteral("Pieza") : linea.value(QStringLiteral("Tipo")).toString();
        int operacion = linea.value(QStringLiteral("NumeroOperacion")).toInt();
        QVariant descuento = linea.value(QStringLiteral("DescuentoManual"));
        // For components that are not assemblies, the version stored is the route code of the line
        // and not the version read from RUTA.
        if (tipo != u"Conjunto" && !linea.isEmpty())
            version = linea.value(QStringLiteral("CodigoRutaComponente")).toString();
        // The customer order line prevails over the route for type, operation and manual discount,
        // and for the version too unless the component is an assembly.
        if (L.ConVariables) {
            const QVariantMap v = EstructuraVariable(L.Lineas.first().first, L.Lineas.first().second, conjunto,
                                                     rutaConjunto, componente, rutaComponente);
            if (!v.isEmpty()) {
                tipo = v.value(QStringLiteral("NuevoTipo")).toString();
                bool ok = false;
                const int nueva = v.value(QStringLiteral("NuevaOperacion")).toString().trimmed().toInt(&ok);
                // A NuevaOperacion that is blank or not a number leaves the operation of the route
                // in place.
                if (ok)
                    operacion = nueva;
                descuento = v.value(QStringLiteral("DescuentoManual"));
                if (tipo != u"Conjunto")
                    version = v.value(QStringLiteral("CodigoRutaNuevoComponente")).toString();
            }
        }
        // Cantidades counts units per launched article, while CORDEN stores units per assembly: a
        // child with 6 under an assembly with 2 is written as 3.
        const Decimal cantidad = Cociente(Arbol.Cantidades[hijo], Arbol.Cantidades[Item]);
        if (TipoLanzamiento != u"Todos los Niveles" && (tipo == u"Conjunto" || tipo == u"Pieza"))
            tipo = QStringLiteral("Pieza");
        try {
            bd::Ejecutar(QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroSecuencia, "
                                        "CodigoComponente, Descripcion, Version, NumeroOperacion, DescuentoManual, "
                                        "Cantidad, Tipo, SituacionOrden) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                        "'Abierta')"),
                         {NumeroOrden, conjunto, secuencia, componente, L.Descripcion(componente), version, operacion,
                          descuento, cantidad.ToVariant(), tipo});
        } catch (const std::exception &) {
            // Turns a database error into one that names the order, the assembly and the sequence,
            // and stops the launch.
            throw EAbortProduccion(QStringLiteral("¡ ERROR grabando la secuencia del componente ") +
                                   QString::number(NumeroOrden) + u'/' + Arbol.Outline.Nodo(Item).Texto + u'/' +
                                   QString::number(secuencia) + QStringLiteral("!"));
        }
    }
}

// Copies the operations of one assembly, with their alternatives, from the route to the order.
// Secuencia comes in with the last number used in the order and goes out advanced by the
// operations written here.
void TfPRODLANZ::EscribirOperaciones(TLanzamiento &L, int NumeroOrden, const TArbol &Arbol, int Item,
                                     const Decimal &Cantidad, int &Secuencia)
{
    const QString ruta = Arbol.Campo(Item, 1);
    // Units of this assembly for the whole order: 2 per article in an order for 10 make 20.
    const Decimal cantidad = Arbol.Cantidades[Item] * Cantidad;
    for (const QVariantMap &operacion :
         bd::Filas(QStringLiteral("SELECT * FROM OPERCION WHERE CodigoArticulo = ? AND CodigoRuta = ? ORDER BY "
                                  "NumeroOperacion"),
                   {Arbol.Campo(Item, 0), ruta})) {
        const QString articulo = operacion.value(QStringLiteral("CodigoArticulo")).toString();
        const int numeroOperacion = operacion.value(QStringLiteral("NumeroOperacion")).toInt();
        // An assembly met twice makes its operations once, for both quantities.
        if (!TLanzamiento::Primera(L.OperacionesEscritas,
                                   QStringLiteral("%1|%2|%3").arg(NumeroOrden).arg(articulo).arg(numeroOperacion))) {
            // If the first appearance needed 20 units and this one needs 30, the row ends with 50.
            // Skipping the rest also avoids a second set of alternatives and leaves the sequence
            // untouched.
            bd::Ejecutar(QStringLiteral("UPDATE OORDEN SET Cantidad = Cantidad + ? WHERE NumeroOrden = ? AND "
                                        "CodigoComponente = ? AND NumeroOperacion = ?"),
                         {cantidad.ToVariant(), NumeroOrden, articulo, numeroOperacion});
            continue;
        }
        Secuencia += L.Intervalo;
        QVariantMap fila =
            FilaOperacion(operacion, ValorarOperacion(operacion, ruta, 0, L.D.FechaOrden, cantidad, L.Tarifas));
        fila.insert(QStringLiteral("NumeroOrden"), NumeroOrden);
        fila.insert(QStringLiteral("NumeroSecuencia"), Secuencia);
        // Holds the assembly that owns the operation. Together with NumeroOperacion it lets the
        // UPDATE above find the row, and Lanzar uses it to replace a generic article.
        fila.insert(QStringLiteral("CodigoComponente"), articulo);
        fila.insert(QStringLiteral("NumeroOperacion"), numeroOperacion);
        fila.insert(QStringLiteral("Cantidad"), cantidad.ToVariant());
        fila.insert(QStringLiteral("SituacionOrden"), QStringLiteral("Abierta"));
        try {
            InsertarFila(QStringLiteral("OORDEN"), fila);
        } catch (const std::exception &error) {
            throw EAbortProduccion(QStringLiteral("¡No ha sido posible grabar la operacion de la orden ") +
                                   QString::number(NumeroOrden) + u'/' + QString::number(Secuencia) +
                                   QStringLiteral("!") + QStringLiteral(" Motivo: ") + TextoExcepcion(error));
        }
        // The alternatives take the sequence of their operation and are told apart by Linea. Each
        // is valued with its own centre or supplier, for the same quantity.
        for (const QVariantMap &alternativa : bd::Filas(
                 QStringLiteral("SELECT * FROM OPERALT WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                "NumeroOperacion = ? ORDER BY CodigoArticulo, CodigoRuta, NumeroOperacion, Linea"),
                 {articulo, ruta, numeroOperacion})) {
            const int linea = alternativa.value(QStringLiteral("Linea")).toInt();
            QVariantMap alt = FilaOperacion(
                alternativa, ValorarOperacion(alternativa, ruta, linea, L.D.FechaOrden, cantidad, L.Tarifas));
            alt.insert(QStringLiteral("NumeroOrden"), NumeroOrden);
            alt.insert(QStringLiteral("NumeroSecuencia"), Secuencia);
            alt.insert(QStringLiteral("Linea"), linea);
            try {
                InsertarFila(QStringLiteral("OORDALT"), alt);
            } catch (const std::exception &error) {
                throw EAbortProduccion(
                    QStringLiteral("¡No ha sido posible grabar la operacion alternativa de la orden ") +
                    QString::number(NumeroOrden) + u'/' + QString::number(Secuencia) + u'/' + QString::number(linea) +
                    QStringLiteral("!") + QStringLiteral(" Motivo: ") + TextoExcepcion(error));
            }
        }
        // Only internal operations get an inspection report, and only when the quality module is
        // set to generate them. The key combines order and sequence, such as "OF:1200/10", so the
        // operation is inserted first.
        if (operacion.value(QStringLiteral("TipoOperacion")).toString() == u"Interna" && MDCalidad &&
            MDCalidad->GenerarInfInspOF() == u"SI" && MDProduccion)
            MDProduccion->GenerarInformeInspeccion(QStringLiteral("OF:") + QString::number(NumeroOrden) + u'/' +
                                                       QString::number(Secuencia),
                                                   QStringLiteral("Generar"));
    }
}

} // namespace qvn
