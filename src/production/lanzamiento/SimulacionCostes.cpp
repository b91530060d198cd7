/*
 * Works out what a quantity of an article costs by exploding its structure and pricing what it
 * finds. Explosionar reads components and operations into a flat list of items in display order,
 * and Simular turns that list into rows, leaving operations to FilasOperacion. Totales then adds
 * up the rows on demand, counting for each operation the one version that OperacionVigente
 * accepts. The choices made with ElegirOperacion are kept apart from the rows, so they outlast a
 * new run and can change the totals without one.
 */
#include "SimulacionCostes.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <platform/os/Clock.h>
#include <production/FuncionesProduccion.h>
#include <production/MDProduccion.h>
#include <warehouse/MDAlmacen.h>

#include <QSet>

namespace qvn {

using namespace produccion;

// An item of the explosion: an article (the root or a component) or an operation of its parent.
struct TSimulacionCostes::TItem
{
    // For an operation these are the article and route of the assembly it belongs to.
    QString Articulo, Ruta;
    // An index into the item list, -1 for the root. A pointer would be left dangling when the list
    // grows during the explosion.
    int Padre = -1;
    int Nivel = 1;
    bool Operacion = false;
    int NumeroOperacion = 0;
    int Secuencia = 0;
    // Taken from the component line, and blank for the root and operations. "Conjunto" lets a
    // partial explosion go further down; "Desperdicio" marks scrap.
    QString Tipo;
    Decimal Entrada; // quantity per unit of the simulated article
    // Set when components were actually read below the item. An assembly left unopened keeps false
    // and is therefore priced as a piece.
    bool TieneHijos = false;
};

namespace {

// Items after which the user is asked whether to go on, and after which the explosion stops.
constexpr int kItemsAviso = 100;
constexpr int kItemsMaximos = 10000;

// A rate of 5 gives 1.05, the pieces to start for each good one. A zero or negative rate, or the
// option switched off, gives 1.
Decimal FactorDefectuosas(const QVariant &Porcentaje, bool Incluir)
{
    const Decimal p = Cifra(Porcentaje);
    return Incluir && p > Decimal() ? Decimal(1) + Cociente(p, Decimal(100)) : Decimal(1);
}

// Whole batches of LoteS pieces that hold Cantidad (an exact multiple not rounded up).
Decimal Lotes(const Decimal &Cantidad, const Decimal &Lote)
{
    // The division is cut to a whole number and then checked: 25 in lots of 10 gives 2, which
    // holds 20, so 3 is returned, while 20 gives exactly 2. The result counts lots, not pieces,
    // and Lote must be above zero.
    const Decimal enteros = Cantidad.Divided(Lote, 0, Rounding::TowardZero);
    return enteros * Lote < Cantidad ? enteros + Decimal(1) : enteros;
}

} // namespace

// Walks the structure depth first, placing each opened assembly, then its operations, then each
// component followed by its own branch. That order becomes the order of the rows. False means the
// walk was given up, because of a loop, the size limit or the user's answer, and Items is then
// incomplete.
bool TSimulacionCostes::Explosionar(const QString &Articulo, const QString &Ruta, const TOpcionesSimulacion &Opciones,
                                    QList<TItem> &Items)
{
    bool preguntado = false;
    // Holds the assemblies between the root and the current item. An article used in two separate
    // branches is fine; one found beneath itself is a loop.
    QSet<QString> camino;
    const std::function<bool(int)> expandir = [&](int Indice) -> bool {
        // A copy, because the appends further down may move the list's storage and leave a
        // reference dangling.
        const TItem item = Items[Indice];
        // The separator keeps article AB with route C apart from article A with route BC.
        const QString clave = item.Articulo + u'\x1f' + item.Ruta;
        if (camino.contains(clave)) {
            MensajeAviso(QStringLiteral("¡La estructura del artículo ") + item.Articulo +
                         QStringLiteral(" se contiene a sí misma!"));
            return false;
        }
        // The root is always opened. Below it, a partial explosion goes into components of type
        // "Conjunto" and leaves the others as bought or finished pieces, even if they have a
        // structure of their own.
        if (Indice > 0 && !Opciones.ExplosionTodaEstructura && item.Tipo != u"Conjunto")
            return true;
        const QList<QVariantMap> componentes =
            bd::Filas(QStringLiteral("SELECT CodigoComponente, CodigoRutaComponente, NumeroSecuencia, Cantidad, Tipo "
                                     "FROM COMPONEN WHERE CodigoArticulo = ? AND CodigoRuta = ? ORDER BY "
                                     "NumeroSecuencia"),
                      {item.Articulo, item.Ruta});
        // An item without components ends here, before its operations are read, so it adds no
        // operation rows.
        if (componentes.isEmpty())
            return true;
        Items[Indice].TieneHijos = true;
        camino.insert(clave);
        for (const QVariantMap &operacion : bd::Filas(
                 QStringLiteral("SELECT NumeroOperacion FROM OPERCION WHERE CodigoArticulo = ? AND CodigoRuta = ? "
                                "ORDER BY NumeroOperacion"),
                 {item.Articulo, item.Ruta})) {
            TItem op;
            op.Articulo = item.Articulo;
            op.Ruta = item.Ruta;
            op.Padre = Indice;
            op.Nivel = item.Nivel + 1;
            op.Operacion = true;
            op.NumeroOperacion = operacion.value(QStringLiteral("NumeroOperacion")).toInt();
            // The operation works on as many pieces as its assembly needs, defectives of the
            // assembly included.
            op.Entrada = Items[Indice].Entrada;
            Items.append(op);
        }
        for (const QVariantMap &c : componentes) {
            // Checked before each component. The operations of an assembly are added without a
            // check, so the list can pass the limit by a few items.
            if (Items.size() > kItemsMaximos) {
                MensajeAviso(QStringLiteral("¡El árbol de ésta referencia tiene un desarrollo excesivo!"));
                return false;
            }
            if (Items.size() > kItemsAviso && !preguntado) {
                preguntado = true;
                // The question is whether to abort, so a yes stops the explosion. It is put once
                // in a run, whatever the size reached later.
                if (Confirmado(QStringLiteral("El árbol de ésta referencia podría tener un desarrollo infinito. "
                                              "¿Desea abortar la construcción del mismo?")))
                    return false;
            }
            TItem hijo;
            hijo.Articulo = c.value(QStringLiteral("CodigoComponente")).toString();
            hijo.Ruta = c.value(QStringLiteral("CodigoRutaComponente")).toString();
            hijo.Padre = Indice;
            hijo.Nivel = item.Nivel + 1;
            hijo.Secuencia = c.value(QStringLiteral("NumeroSecuencia")).toInt();
            hijo.Tipo = c.value(QStringLiteral("Tipo")).toString();
            // Quantities multiply down the tree, and so do the defect rates: 3 per parent, with 2
            // parents needed and 5 % defective, gives 3 * 2 * 1.05 = 6.3. The parent's own rate is
            // already inside its Entrada.
            hijo.Entrada = Cifra(c.value(QStringLiteral("Cantidad"))) * Items[Indice].Entrada *
                           FactorDefectuosas(
                               bd::Valor(QStringLiteral("SELECT PorcentajeDefectuosas FROM ARTICULO WHERE Codigo = ?"),
                                         {hijo.Articulo}),
                               Opciones.IncluirDefectuosas);
            Items.append(hijo);
            if (!expandir(int(Items.size()) - 1))
                return false;
        }
        // Taken off on the way up, so that a sister branch may use the same assembly.
        camino.remove(clave);
        return true;
    };
    TItem raiz;
    raiz.Articulo = Articulo;
    raiz.Ruta = Ruta;
    // One unit of the root, enlarged by its own defect rate, is what the rest of the tree is
    // multiplied by.
    raiz.Entrada = FactorDefectuosas(
        bd::Valor(QStringLiteral("SELECT PorcentajeDefectuosas FROM ARTICULO WHERE Codigo = ?"), {Articulo}),
        Opciones.IncluirDefectuosas);
    Items = {raiz};
    return expandir(0);
}

// Replaces the rows and remembers quantity, activity and options for FilasOperacion and Totales.
// The rows are emptied first, so a failed explosion leaves none from the run before. The choices
// in elegidas_ are not touched.
bool TSimulacionCostes::Simular(const QString &CodigoArticulo, const QString &CodigoRuta, const Decimal &Unidades,
                                const Decimal &Actividad, const TOpcionesSimulacion &Opciones)
{
    filas_.clear();
    unidades_ = Unidades;
    actividad_ = Actividad;
    opciones_ = Opciones;
    QList<TItem> items;
    if (!Explosionar(CodigoArticulo, CodigoRuta, Opciones, items))
        return false;
    // The root alone means there is no structure to cost: the run succeeds with no rows.
    if (items.size() <= 1)
        return true;
    for (const TItem &item : items) {
        const TItem *padre = item.Padre < 0 ? nullptr : &items[item.Padre];
        if (item.Operacion) {
            // The route's own operation comes first, marked by a blank line number, followed by
            // its alternatives. Operations are created under an assembly, so padre is not null
            // here.
            FilasOperacion(item, *padre, {});
            for (const QVariantMap &alternativa :
                 bd::Filas(QStringLiteral("SELECT Linea FROM OPERALT WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                          "NumeroOperacion = ? ORDER BY Linea"),
                           {item.Articulo, item.Ruta, item.NumeroOperacion}))
                FilasOperacion(item, *padre, QString::number(alternativa.value(QStringLiteral("Linea")).toInt()));
            continue;
        }
        TFilaSimulacion fila;
        fila.Codigo = item.Articulo;
        // One dot for each level above: level 1 reads "1" and level 3 reads "..3". The text is
        // never blank, which is how the grid and Totales tell structure rows from operations.
        fila.Nivel = QString(item.Nivel - 1, u'.') + QString::number(item.Nivel);
        if (padre) {
            // The row is keyed by the assembly that contains the component, not by the component's
            // own article.
            fila.CodigoArticulo = padre->Articulo;
            fila.CodigoRuta = padre->Ruta;
            fila.NumeroSecuencia = item.Secuencia;
        }
        const QVariantMap articulo = bd::Fila(
            QStringLiteral("SELECT Descripcion, PrecioStandard FROM ARTICULO WHERE Codigo = ?"), {item.Articulo});
        // A component whose article does not exist still gets its row, with no quantity or price,
        // so it adds nothing to the cost.
        if (!articulo.isEmpty()) {
            fila.Descripcion = articulo.value(QStringLiteral("Descripcion")).toString();
            fila.Cantidad = item.Entrada * Unidades;
            if (Opciones.TarifaMateriales == u"Precio Standard")
                fila.Precio = Cifra(articulo.value(QStringLiteral("PrecioStandard")));
            else if (MDAlmacen)
                fila.Precio = Opciones.TarifaMateriales == u"Ultimo Precio Compra"
                                  ? MDAlmacen->UltimoPrecioCompra(item.Articulo)
                                  : MDAlmacen->PrecioMedio(item.Articulo);
        }
        fila.Observacion = item.TieneHijos ? QStringLiteral("Componente") : QStringLiteral("Pieza");
        // An opened assembly carries no price of its own: its components and operations have
        // theirs, and adding both would count the cost twice. The root is never priced as
        // material.
        if (item.TieneHijos || !padre)
            fila.Precio = Decimal();
        if (!padre)
            fila.Observacion = QStringLiteral("Conjunto");
        else if (item.Tipo == u"Desperdicio") {
            fila.Observacion = QStringLiteral("Desperdicio");
            fila.EsDesperdicio = true;
        }
        fila.Importe = fila.Cantidad * fila.Precio;
        fila.Linea = int(filas_.size()) + 1;
        filas_.append(fila);
    }
    return true;
}

// Adds the row of one operation, or of its alternative when Linea is given, and a second row if it
// has a description. In-house work is costed by time; for an external operation the quantity,
// price and amount are then replaced by those of the purchase.
void TSimulacionCostes::FilasOperacion(const TItem &Item, const TItem &Padre, const QString &Linea)
{
    TFilaSimulacion fila;
    fila.CodigoArticulo = Padre.Articulo;
    fila.CodigoRuta = Padre.Ruta;
    fila.NumeroOperacion = QString::number(Item.NumeroOperacion);
    fila.OpAlternativa = Linea;
    const QVariantMap operacion =
        Linea.isEmpty()
            ? bd::Fila(QStringLiteral("SELECT * FROM OPERCION WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                      "NumeroOperacion = ?"),
                       {Item.Articulo, Item.Ruta, Item.NumeroOperacion})
            : bd::Fila(QStringLiteral("SELECT * FROM OPERALT WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                      "NumeroOperacion = ? AND Linea = ?"),
                       {Item.Articulo, Item.Ruta, Item.NumeroOperacion, Linea.toInt()});
    const auto agregar = [this](TFilaSimulacion &Fila) {
        Fila.Linea = int(filas_.size()) + 1;
        filas_.append(Fila);
    };
    // The row is kept without code or figures when the record can no longer be found.
    if (operacion.isEmpty()) {
        agregar(fila);
        return;
    }
    const QString n = fila.NumeroOperacion;
    const Decimal U = Item.Entrada;
    // The operation's own defect rate comes on top of the one already inside Item.Entrada.
    const Decimal d =
        FactorDefectuosas(operacion.value(QStringLiteral("PorcentajeDefectuosas")), opciones_.IncluirDefectuosas);
    const QString proceso = operacion.value(QStringLiteral("CodigoProceso")).toString();
    QString descripcionOperacion;
    const QVariantMap centro = bd::Fila(QStringLiteral("SELECT * FROM PROCESO WHERE Codigo = ?"), {proceso});
    if (!centro.isEmpty()) {
        fila.Codigo = QStringLiteral("     ") + n +
                      (Linea.isEmpty() ? QString() : QStringLiteral(" (Alt ") + Linea + u')') + QStringLiteral(" / ") +
                      centro.value(QStringLiteral("Abreviatura")).toString();
        fila.Descripcion = centro.value(QStringLiteral("Descripcion")).toString();
        descripcionOperacion = operacion.value(QStringLiteral("Descripcion")).toString();
        fila.Precio =
            Cifra(centro.value(opciones_.TarifaCTS ? QStringLiteral("TarifaCTS") : QStringLiteral("TarifaCVS")));
    }
    // The operator's hourly rate is added to the work centre's, so Precio is the cost of one hour
    // of both.
    fila.Precio += Cifra(bd::Valor(QStringLiteral("SELECT TarifaHoraria FROM OPERARIO WHERE Codigo = ?"),
                                   {operacion.value(QStringLiteral("CodigoOperario")).toInt()}));
    // The costing activity, capped by the operation code's highest.
    Decimal a = actividad_;
    const QString codigoOperacion = operacion.value(QStringLiteral("CodigoOperacion")).toString();
    if (MDProduccion &&
        bd::Valor(QStringLiteral("SELECT COUNT(*) FROM CODIGOOP WHERE Codigo = ?"), {codigoOperacion}).toInt() > 0) {
        const Decimal m = MDProduccion->ActividadMaximaCosto(codigoOperacion);
        // A maximum of zero means no cap.
        if (m > Decimal() && m < a)
            a = m;
    }
    // Converts times at standard activity to the activity asked for: a standard of 100 worked at
    // 125 gives 0.8, so a higher activity shortens the time.
    const Decimal k =
        Cociente(Cifra(MDProduccion ? MDProduccion->Parametro(QStringLiteral("ActividadStandard")) : QString()), a);
    const Decimal R = Cifra(operacion.value(QStringLiteral("TiempoEjecucionPrev")));
    // With "P/Hora" R is a rate and divides: 100 pieces at 50 an hour take 2 hours. Otherwise R is
    // a time per piece and multiplies: 100 pieces at 0.02 also take 2.
    fila.Cantidad = operacion.value(QStringLiteral("UnidadTiempo")).toString() == u"P/Hora"
                        ? k * Cociente(unidades_ * U * d, R)
                        : k * R * unidades_ * U * d;
    fila.Observacion = QStringLiteral("Ejecucion");
    // Preparation depends on the activity but not on the quantity, so larger runs spread it
    // thinner.
    fila.TiempoPreparacion = k * Cifra(operacion.value(QStringLiteral("TiempoPreparacionPrev")));
    fila.Importe = fila.Precio * (fila.Cantidad + fila.TiempoPreparacion);
    if (operacion.value(QStringLiteral("TipoOperacion")).toString() == u"Externa") {
        // Bought work is counted in pieces, so the activity factor has no part in it.
        fila.Cantidad = unidades_ * U * d;
        fila.Codigo = QStringLiteral("    ") + n + QStringLiteral(" / EXT");
        Decimal factor = Cifra(operacion.value(QStringLiteral("FactorConversionCompra")));
        if (factor <= Decimal())
            factor = Decimal(1);
        bool entero = false;
        // For an external operation CodigoProceso is read as the supplier's number.
        const int proveedor = proceso.trimmed().toInt(&entero);
        if (!entero) {
            // A supplier code that is not a number names no supplier's terms: the route's price stays.
            MensajeAviso(QStringLiteral("¡El proveedor ") + proceso + QStringLiteral(" de la operación ") + n +
                         QStringLiteral(" no es un código numérico!"));
        } else if (MDAlmacen) {
            // The rate stays at 1 unless the supplier's currency differs from the base one and has
            // a rate above zero.
            Decimal cambio(1);
            const QVariantMap suministrador =
                bd::Fila(QStringLiteral(
                             "SELECT P.CodigoMoneda, ISNULL(M.Cambio, 0) AS Cambio FROM PROVEEDR P LEFT JOIN MONEDA M "
                             "ON P.CodigoMoneda = M.Codigo WHERE P.Codigo = ?"),
                         {proveedor}, bd::SiHayTabla());
            const QVariant base =
                bd::Valor(QStringLiteral("SELECT CodigoMonedaBase FROM PARAGENE"), {}, bd::SiHayTabla());
            if (!suministrador.isEmpty() &&
                suministrador.value(QStringLiteral("CodigoMoneda")).toInt() != base.toInt() &&
                Cifra(suministrador.value(QStringLiteral("Cambio"))) > Decimal())
                cambio = Cifra(suministrador.value(QStringLiteral("Cambio")));
            // The range is looked up with the number of pieces, so this must come before the
            // quantity is turned into lots below. The first value of the list is the price.
            const QVariantList rango =
                MDAlmacen
                    ->MirarEspecificacionRangoOperacion(proveedor, Item.Articulo, Item.Ruta, Item.NumeroOperacion, 0, 0,
                                                        Clock::Now(), fila.Cantidad, cambio, 0)
                    .toList();
            if (!rango.isEmpty())
                fila.Precio = Cifra(rango.value(0));
            const QVariant nombre = bd::Valor(QStringLiteral("SELECT Nombre FROM PROVEEDR WHERE Codigo = ?"),
                                              {proveedor}, bd::SiHayTabla());
            if (nombre.isValid())
                fila.Descripcion = nombre.toString();
        }
        // The operation's own price is the fallback when nothing before it has given one.
        if (fila.Precio.IsZero())
            fila.Precio = Cifra(operacion.value(QStringLiteral("Precio")));
        fila.EsExterior = true;
        fila.Observacion = QStringLiteral("Exterior");
        const Decimal lote = Cifra(operacion.value(QStringLiteral("CantidadLote")));
        // From here Cantidad counts lots and Precio is charged per lot: 25 pieces in lots of 10,
        // at a price of 4 and a factor of 1, cost 3 * 4 = 12.
        if (lote > Decimal())
            fila.Cantidad = Lotes(fila.Cantidad, lote);
        fila.Importe = fila.Precio * fila.Cantidad * factor;
    }
    agregar(fila);
    // The description gets a row without figures, so it adds nothing to the totals, but it carries
    // the operation's keys. Under an alternative it also repeats the "(Alt " mark, which lets the
    // grid hide it together with its operation.
    if (!descripcionOperacion.isEmpty()) {
        TFilaSimulacion descripcion;
        descripcion.CodigoArticulo = fila.CodigoArticulo;
        descripcion.CodigoRuta = fila.CodigoRuta;
        descripcion.Descripcion = descripcionOperacion;
        descripcion.NumeroOperacion = n;
        if (!Linea.isEmpty()) {
            descripcion.Codigo = QStringLiteral("        (Alt ") + Linea + u')';
            descripcion.OpAlternativa = Linea;
        }
        agregar(descripcion);
    }
}

void TSimulacionCostes::ElegirOperacion(const QString &CodigoArticulo, const QString &CodigoRuta,
                                        const QString &NumeroOperacion, const QString &OpAlternativa)
{
    // Newest first: an earlier choice for the same operation stays in the list but is no longer
    // reached.
    elegidas_.prepend(CodigoArticulo + u'|' + CodigoRuta + u'|' + NumeroOperacion + u'|' + OpAlternativa);
}

bool TSimulacionCostes::OperacionVigente(const TFilaSimulacion &Fila) const
{
    // The closing bar keeps operation 1 from matching a choice made for operation 10.
    const QString prefijo = Fila.CodigoArticulo + u'|' + Fila.CodigoRuta + u'|' + Fila.NumeroOperacion + u'|';
    for (const QString &eleccion : elegidas_)
        if (eleccion.startsWith(prefijo))
            return eleccion.mid(prefijo.size()) == Fila.OpAlternativa;
    return Fila.OpAlternativa.isEmpty();
}

TTotalesSimulacion TSimulacionCostes::Totales() const
{
    TTotalesSimulacion t;
    // Scrap lowers the cost when the parameter is exactly "SI"; otherwise scrap rows count neither
    // way.
    const bool desperdicio =
        MDProduccion && MDProduccion->Parametro(QStringLiteral("IncluirDesperdicioEnCoste")) == u"SI";
    for (const TFilaSimulacion &fila : filas_) {
        if (!fila.Nivel.isEmpty()) {
            if (!fila.EsDesperdicio) {
                t.CostoMaterial += fila.Importe;
                t.CostoTotal += fila.Importe;
            } else if (desperdicio) {
                t.CostoMaterial -= fila.Importe;
                t.CostoTotal -= fila.Importe;
            }
            continue;
        }
        if (!OperacionVigente(fila))
            continue;
        t.TiempoPreparacion += fila.TiempoPreparacion;
        t.CostoPreparacion += fila.Precio * fila.TiempoPreparacion;
        if (fila.EsExterior) {
            // No execution time is added, because Cantidad holds pieces or lots here.
            t.CostoExterior += fila.Importe;
        } else {
            t.TiempoEjecucion += fila.Cantidad;
            // Priced apart from preparation, but the two add up to Importe: at 20 an hour, 0.5 of
            // preparation and 2 of execution give 10 + 40 = 50.
            t.CostoEjecucion += fila.Precio * fila.Cantidad;
        }
        t.CostoTotal += fila.Importe;
    }
    // Over no quantity there is no unit cost.
    t.CostoUnitario = Cociente(t.CostoTotal, unidades_);
    return t;
}

} // namespace qvn
