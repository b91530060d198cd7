// Checks and calculations on an order or an article as a whole: the PERT
// conditions of an operation, discontinued routes down a structure, whether
// an article is used in or made from a structure, taking the orders'
// sub-assemblies from stock, and the value of the pieces in process.
#include "FuncionesProduccion.h"
#include "MDProduccion.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/DateTime.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/Outline.h>
#include <warehouse/VisoresAlmacen.h>

namespace qvn {

using namespace produccion;

namespace {

// The separator U+001F keeps apart pairs whose plain joining would give the same text: article
// "A1" with route "2" and article "A" with route "12" would both be "A12". The sets in
// DiscontinuidadBajo depend on these keys being distinct.
QString ClaveRuta(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    return CodigoArticulo + u'\x1f' + CodigoRuta;
}

// An article with no matching RUTA row comes back as "No tiene", which DiscontinuidadBajo uses to
// avoid going further down. ISNULL makes a route stored as NULL match the empty code.
QString SituacionRuta(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    const QVariant situacion =
        bd::Valor(QStringLiteral("SELECT Situacion FROM RUTA WHERE CodigoArticulo = ? AND ISNULL(CodigoRuta, '') = ?"),
                  {CodigoArticulo, CodigoRuta});
    return situacion.isValid() ? situacion.toString() : QStringLiteral("No tiene");
}

// The order numbers of a list written by the program ("12,15"): each item an
// integer, the others told and left out, so nothing of the text reaches a statement.
QList<int> NumerosOrden(const QString &Lista)
{
    QList<int> numeros;
    // Empty items are skipped without a message, so "12,,15" gives 12 and 15. An item of blanks
    // alone is not empty at this point and is told as a wrong number.
    for (const QString &item : Lista.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        // The whole item must be a number that fits an int: "12a" fails, and so does one that
        // overflows.
        const int numero = item.trimmed().toInt(&ok);
        if (ok)
            numeros << numero;
        else
            MensajeAviso(QStringLiteral("¡") + item.trimmed() + QStringLiteral(" no es un número de OF!"));
    }
    return numeros;
}

// Gives the inside of an IN list, {12, 15} becoming "12, 15". No numbers give an empty text, and
// IN () is not valid SQL, so callers check for an empty list first.
QString ListaSQL(const QList<int> &Numeros)
{
    QStringList textos;
    for (int numero : Numeros)
        textos << QString::number(numero);
    return textos.join(QStringLiteral(", "));
}

} // namespace

// Checks the conditions held in OperacionPERT, a comma list of "K:R" items where K picks an
// operation and R is the lowest progress grade it must have reached. "Ant:3,20:1" asks for grade 3
// in the previous operation and grade 1 in operation 20 of the same component. An unmet condition
// is told and the loop goes on, so one call can show several messages; a missing row or an
// operation that can't be found ends it at once with false.
bool TMDProduccion::ValidacionPERTOK(int NumeroOrden, int NumeroSecuencia, const QString &Opciones)
{
    const QString P =
        Opciones.contains(QLatin1String("InformarOFSecuencia"))
            ? QString::number(NumeroOrden) + u'/' + QString::number(NumeroSecuencia) + QStringLiteral(": ")
            : QString();
    const QVariantMap operacion = bd::Fila(QStringLiteral("SELECT OperacionPERT, CodigoComponente FROM OORDEN WHERE "
                                                          "NumeroOrden = ? AND NumeroSecuencia = ?"),
                                           {NumeroOrden, NumeroSecuencia});
    if (operacion.isEmpty()) {
        MensajeAviso(P + QStringLiteral("¡No existe la OF/Secuencia!"));
        return false;
    }
    const QString pert = operacion.value(QStringLiteral("OperacionPERT")).toString();
    // Without a colon the field holds no condition, so the operation passes.
    if (!pert.contains(u':'))
        return true;
    bool resultado = true;
    for (const QString &condicion : pert.split(u',')) {
        // A blank item ends the reading: in "10:3,,20:1" the condition on operation 20 is not
        // looked at.
        if (condicion.trimmed().isEmpty())
            break;
        const QString K = condicion.section(u':', 0, 0).trimmed();
        const QString R = condicion.section(u':', 1).trimmed();
        // "Sig" items have no effect on this check, whatever grade they carry.
        if (K == u"Sig")
            continue;
        QString N, G;
        if (K == u"Ant") {
            N = QStringLiteral("Anterior");
            // The grade is the first value of the returned list. QVariant and QList give an empty
            // value when there is no such list or item, so G ends up empty instead of failing.
            G = SituacionOperacionAnteriorVar(NumeroOrden, NumeroSecuencia, QStringLiteral("GradoAvance"))
                    .toList()
                    .value(0)
                    .toString();
            // The first operation has nothing before it, so an empty or zero grade there counts as
            // met. EsPrimeraOperacion is asked only when the grade is empty or "0".
            if ((G.isEmpty() || G == u"0") && EsPrimeraOperacion(NumeroOrden, NumeroSecuencia))
                continue;
        } else {
            N = K;
            bool numero = false;
            const int operacionPERT = K.toInt(&numero);
            // K is an operation number, while progress is asked by sequence, so it is translated
            // within the same order and component. A K that isn't a number skips the query and
            // leaves an invalid value, which the next test treats like an operation not found.
            const QVariant secuencia =
                numero ? bd::Valor(QStringLiteral("SELECT NumeroSecuencia FROM OORDEN WHERE NumeroOrden = ? AND "
                                                  "CodigoComponente = ? AND NumeroOperacion = ?"),
                                   {NumeroOrden, operacion.value(QStringLiteral("CodigoComponente")), operacionPERT})
                       : QVariant();
            if (!secuencia.isValid() || secuencia.isNull()) {
                MensajeAviso(P + QStringLiteral("¡La operación PERT no está correctamente definida"));
                return false;
            }
            G = GradoAvanceOperacion(NumeroOrden, secuencia.toInt());
        }
        // This is a comparison of texts, which agrees with numeric order while grades are single
        // digits. With R "3" and G "2" the condition fails; with R "1" and G "2" it holds. An
        // empty G fails against any R that isn't empty.
        if (R <= G)
            continue;
        resultado = false;
        if (R == u"1")
            MensajeAviso(P + QStringLiteral("¡La operación ") + N +
                         QStringLiteral(" debe estar previamente iniciada!"));
        else if (R == u"2")
            MensajeAviso(P + QStringLiteral("¡La operación ") + N +
                         QStringLiteral(" debe estar previamente adelantada!"));
        else if (R == u"3")
            MensajeAviso(P + QStringLiteral("¡La operación ") + N +
                         QStringLiteral(" debe estar previamente terminada!"));
        else
            MensajeAviso(P + QStringLiteral("¡La operación PERT ") + N +
                         QStringLiteral(" no está correctamente definida"));
    }
    return resultado;
}

// The article's own route is tested here because DiscontinuidadBajo looks only at what hangs below
// it. That method also returns true when it meets a cycle, just to stop the walk, so Ciclo is
// needed to tell the two cases apart: a cycle yields false here, after its message.
bool TMDProduccion::ExistenDiscontinuidadesEnRuta(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    if (SituacionRuta(CodigoArticulo, CodigoRuta) == u"Discontinuada")
        return true;
    QSet<QString> enCamino, vistas;
    bool ciclo = false;
    const bool discontinuada = DiscontinuidadBajo(CodigoArticulo, CodigoRuta, enCamino, vistas, ciclo);
    return discontinuada && !ciclo;
}

// Depth-first walk over the sub-assemblies. EnCamino holds the routes between the start and the
// current one, Vistas the routes entered so far, and both are shared by the whole recursion. A
// sub-assembly D used by both B and C is walked once and is no cycle, since D has left EnCamino by
// the time C is reached.
bool TMDProduccion::DiscontinuidadBajo(const QString &CodigoArticulo, const QString &CodigoRuta,
                                       QSet<QString> &EnCamino, QSet<QString> &Vistas, bool &Ciclo)
{
    const QString clave = ClaveRuta(CodigoArticulo, CodigoRuta);
    // Entered before the children are read, so that a route listing itself as a component is found
    // as a cycle instead of recursing without end.
    EnCamino.insert(clave);
    Vistas.insert(clave);
    const QList<QVariantMap> conjuntos = bd::Filas(
        QStringLiteral("SELECT CodigoComponente, CodigoRutaComponente FROM COMPONEN WHERE CodigoArticulo = ? AND "
                       "ISNULL(CodigoRuta, '') = ? AND Tipo = 'Conjunto' ORDER BY CodigoArticulo, CodigoRuta, "
                       "NumeroSecuencia"),
        {CodigoArticulo, CodigoRuta});
    for (const QVariantMap &c : conjuntos) {
        const QString componente = c.value(QStringLiteral("CodigoComponente")).toString();
        const QString ruta = c.value(QStringLiteral("CodigoRutaComponente")).toString();
        const QString hijo = ClaveRuta(componente, ruta);
        // This test must come before the one on Vistas: a route on the current path is in both
        // sets, and the other order would skip it as already seen and miss the cycle.
        if (EnCamino.contains(hijo)) {
            MensajeAviso(QStringLiteral("¡La estructura del artículo ") + componente +
                         QStringLiteral(" se contiene a sí misma!"));
            Ciclo = true;
            return true;
        }
        if (Vistas.contains(hijo))
            continue;
        const QString situacion = SituacionRuta(componente, ruta);
        if (situacion == u"Discontinuada")
            return true;
        // A component without a route is not walked further. A true from below is passed straight
        // up, so the first finding ends the whole walk.
        if (situacion != u"No tiene" && DiscontinuidadBajo(componente, ruta, EnCamino, Vistas, Ciclo))
            return true;
    }
    // Only this exit takes the key off the path. The exits with true leave it there, which does no
    // harm because the callers stop as well and the sets are not used again.
    EnCamino.remove(clave);
    return false;
}

// Existence test on the component side of COMPONEN: one row is enough, and an empty map means that
// there was none.
bool TMDProduccion::TieneImplosion(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    return bd::Fila(QStringLiteral("SELECT TOP 1 CodigoComponente FROM COMPONEN WHERE CodigoComponente = ? AND "
                                   "ISNULL(CodigoRuta, '') = ?"),
                    {CodigoArticulo, CodigoRuta})
               .size() > 0;
}

// The counterpart of TieneImplosion, with the code looked up on the parent side, so it tells
// whether the article has components of its own.
bool TMDProduccion::TieneExplosion(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    return bd::Fila(QStringLiteral("SELECT TOP 1 CodigoComponente FROM COMPONEN WHERE CodigoArticulo = ? AND "
                                   "ISNULL(CodigoRuta, '') = ?"),
                    {CodigoArticulo, CodigoRuta})
               .size() > 0;
}

// Availability is worked out once per component and then used up by the orders in the sequence
// given, so an earlier order is served before a later one. For each order the structure is loaded,
// gross quantities are computed from the top down, and then each level takes what it can from
// stock and lowers the needs of the level beneath before that one is handled.
void TMDProduccion::OptimizarComponentesOF(const QString &ListaOrdenes, const QString &ComposicionDisponible,
                                           bool MostrarMensajeProgreso)
{
    if (!MDAlmacen)
        return;
    const QString composicion =
        ComposicionDisponible.isEmpty() ? QStringLiteral("Stock + Pte.Fabricar - Res.Fabricar") : ComposicionDisponible;
    QList<int> ordenes;
    for (const QString &item : ListaOrdenes.split(u',')) {
        bool ok = false;
        const int numero = item.trimmed().toInt(&ok);
        // The first item that is not a number, or is zero, ends the list without a message:
        // "12,x,15" leaves only order 12. An empty list stops here too.
        if (!ok || numero == 0)
            break;
        ordenes << numero;
    }
    // Besides saving work, this keeps an empty IN list out of the query below. No progress message
    // has been shown yet, so there is none to close.
    if (ordenes.isEmpty())
        return;
    const auto progreso = [&](const QString &Texto) {
        if (MostrarMensajeProgreso && ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Optimización de Componentes"), Texto);
    };
    QMap<QString, Decimal> disponible;
    for (const QVariantMap &c : bd::Filas(QStringLiteral("SELECT DISTINCT CodigoComponente FROM CORDEN WHERE "
                                                         "NumeroOrden IN (") +
                                          ListaSQL(ordenes) + QStringLiteral(") ORDER BY CodigoComponente"))) {
        const QString componente = c.value(QStringLiteral("CodigoComponente")).toString();
        progreso(QStringLiteral("Calculando Disponible...") + componente);
        // At the scale of the module's quantities: the products below stay within the exact range.
        disponible.insert(componente, MDAlmacen->Disponible(componente, composicion).Rescaled(10).Normalized());
    }
    for (int orden : ordenes) {
        progreso(QStringLiteral("Optimizando Componentes de la OF: ") + QString::number(orden));
        TOutline arbol;
        CreaOutlineArticuloOF(orden, arbol);
        const int N = arbol.Count();
        if (N == 0)
            continue;
        // Both lists share the outline's node indexes: bruta is the quantity needed before using
        // stock, reduccion the part that no longer has to be made.
        QList<Decimal> bruta(N), reduccion(N);
        // The article code is the node's text up to the first semicolon.
        const auto articulo = [&arbol](int Indice) { return arbol.Nodo(Indice).Texto.section(u';', 0, 0); };
        bruta[0] = Cifra(bd::Valor(QStringLiteral("SELECT Cantidad FROM ORDEN WHERE Numero = ?"), {orden}));
        // Node 0 carries the order's quantity, and each later node multiplies its parent's, so a
        // parent must have a lower index than its children. With 10 ordered, 2 units per article
        // and 3 of a part per unit, the gross quantities are 10, 20 and 60.
        for (int i = 1; i < N; ++i) {
            const int padre = arbol.Padre(i);
            const Decimal porUnidad = Cifra(bd::Valor(QStringLiteral("SELECT TOP 1 Cantidad FROM CORDEN WHERE "
                                                                     "NumeroOrden = ? AND CodigoArticulo = ? AND "
                                                                     "CodigoComponente = ? ORDER BY NumeroSecuencia"),
                                                      {orden, articulo(padre), articulo(i)}));
            bruta[i] = bruta[padre] * porUnidad;
        }
        // Levels are taken from the top down because a node's net need depends on what its parent
        // already took off. The loop ends at the first level with no parent nodes, as nothing can
        // hang deeper than that.
        for (int nivel = 2;; ++nivel) {
            bool hay = false;
            for (int p = 0; p < N; ++p) {
                // Nodes without children take nothing from stock here; they only receive the
                // reduction of their parent.
                if (arbol.Nodo(p).Nivel != nivel || !arbol.TieneHijos(p))
                    continue;
                hay = true;
                const QString codigo = articulo(p);
                const Decimal neta = bruta[p] - reduccion[p];
                const Decimal libre = std::max(disponible.value(codigo), Decimal());
                // The outer max keeps the quantity used from going negative when the net need is
                // below zero, and negative availability was already counted as zero above.
                const Decimal usada = std::max(std::min(neta, libre), Decimal());
                reduccion[p] += usada;
                // Children fall in proportion to the whole reduction of the parent, inherited part
                // included. If 20 are needed, 5 come from stock and a child needs 60, the child's
                // need falls by 5 * 60 / 20 = 15, to 45.
                for (int r : arbol.Hijos(p))
                    reduccion[r] += Cociente(reduccion[p] * bruta[r], bruta[p]);
                // The rows are read again for each node, so when a component appears twice in the
                // structure the second pass starts from the quantities left by the first.
                for (const QVariantMap &o : bd::Filas(QStringLiteral("SELECT NumeroSecuencia, Cantidad, "
                                                                     "CantidadReservada FROM OORDEN WHERE NumeroOrden "
                                                                     "= ? AND CodigoComponente = ?"),
                                                      {orden, codigo})) {
                    const Decimal cantidad = Cifra(o.value(QStringLiteral("Cantidad")));
                    try {
                        // Cantidad falls by the whole reduction and stops at zero, but
                        // CantidadReservada grows only by what this node took from stock: the
                        // inherited part was covered by stock of a component higher up.
                        bd::Ejecutar(
                            QStringLiteral("UPDATE OORDEN SET Cantidad = ?, CantidadReservada = ? WHERE "
                                           "NumeroOrden = ? AND NumeroSecuencia = ?"),
                            {std::max(cantidad - reduccion[p], Decimal()).Normalized().ToVariant(),
                             (Cifra(o.value(QStringLiteral("CantidadReservada"))) + usada).Normalized().ToVariant(),
                             orden, o.value(QStringLiteral("NumeroSecuencia"))});
                    } catch (const std::exception &) {
                        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro de Operaciones de la "
                                                    "Orden!"));
                    }
                }
                // Lowered at once, so that another node with the same code, or a later order,
                // finds only what is left. The check keeps the map from gaining an entry for an
                // unknown code.
                if (disponible.contains(codigo))
                    disponible[codigo] -= usada;
            }
            if (!hay)
                break;
        }
    }
    if (MostrarMensajeProgreso && ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), QStringLiteral("Optimización de Componentes"), {});
}

// Values the pieces that one operation has finished and the next has not yet taken, adding over
// the orders where the article is made. With 100 pieces finished, 60 finished by the next
// operation and a unit cost of 2.5, that operation adds 40 * 2.5 = 100.
Decimal TMDProduccion::GetInventarioPCArticulo(const QString &CodigoArticulo, const QDateTime &FechaInventario,
                                               const QString &Opciones)
{
    const QString situacion = ValorParametro(QStringLiteral("Situacion"), Opciones);
    const bool defectuosas = ValorParametro(QStringLiteral("IncluirDefectuosas"), Opciones) == u"SI";
    const bool real = ValorParametro(QStringLiteral("TipoValoracion"), Opciones) == u"CosteReal";
    QString filtro;
    // A situation that names both words takes both kinds of order, and one that names neither adds
    // no filter.
    QStringList situaciones;
    if (situacion.contains(QLatin1String("Abierta")))
        situaciones << QStringLiteral("'Abierta'");
    if (situacion.contains(QLatin1String("Cerrada")))
        situaciones << QStringLiteral("'Cerrada'");
    if (!situaciones.isEmpty())
        filtro += QStringLiteral(" AND (T1.SituacionOrden IN (") + situaciones.join(QStringLiteral(", ")) +
                  QStringLiteral("))");
    const QList<int> numeros = NumerosOrden(ValorParametro(QStringLiteral("NumerosOF"), Opciones));
    // With no usable number the filter is left out, and orders of any number are taken.
    if (!numeros.isEmpty())
        filtro += QStringLiteral(" AND (T1.NumeroOrden IN (") + ListaSQL(numeros) + QStringLiteral("))");
    // This value bounds the work reports and the situations asked below, while the real cost
    // further down is asked with FechaInventario as received.
    const QDateTime dia = Dia(FechaInventario);
    // The order matters: position 1 is read below as the finished quantity and position 2 as the
    // defective one.
    const QString figuras = QStringLiteral("GradoAvance;CantidadTerminada;CantidadDefectuosas");
    Decimal valor;
    for (const QVariantMap &o : bd::Filas(QStringLiteral("SELECT T1.NumeroOrden, T1.NumeroSecuencia FROM OORDEN T1 "
                                                         "JOIN ORDEN T2 ON T1.NumeroOrden = T2.Numero WHERE "
                                                         "T1.CodigoComponente = ?") +
                                              filtro +
                                              QStringLiteral(" ORDER BY T1.CodigoComponente, T1.SituacionOrden, "
                                                             "T1.NumeroOrden, T1.NumeroSecuencia"),
                                          {CodigoArticulo})) {
        const int orden = o.value(QStringLiteral("NumeroOrden")).toInt();
        const int secuencia = o.value(QStringLiteral("NumeroSecuencia")).toInt();
        // The last operation has no later one to take its pieces, so it adds nothing to the value.
        if (EsUltimaOperacion(orden, secuencia))
            continue;
        const QVariantList propia = Situacion(orden, secuencia, figuras, dia).toList();
        // Ordered by quantity, largest first, and by sequence on ties, so the operation that
        // follows in this list is the one with the next lower output, not necessarily the next
        // sequence number. SQL comparisons with NULL are not true, so reports with NULL in
        // GradoAvance or PiezasContables are left out as well.
        const QList<QVariantMap> hechas = bd::Filas(
            QStringLiteral("SELECT NumeroSecuencia, SUM(CantidadTerminada)") +
                (defectuosas ? QStringLiteral(" + SUM(CantidadDefectuosas)") : QString()) +
                QStringLiteral(" AS Cantidad FROM PARTE WHERE NumeroOrden = ? AND CodigoComponente = ? AND Fecha <= "
                               "? AND GradoAvance <> '0' AND PiezasContables <> 'NO' GROUP BY NumeroSecuencia ORDER "
                               "BY 2 DESC, NumeroSecuencia"),
            {orden, CodigoArticulo, dia});
        QVariantList siguiente;
        // The bound leaves out the last row, which has no follower. For that one, and for an
        // operation with no counted reports, siguiente stays empty.
        for (qsizetype i = 0; i + 1 < hechas.size(); ++i)
            if (hechas[i].value(QStringLiteral("NumeroSecuencia")).toInt() == secuencia) {
                siguiente =
                    Situacion(orden, hechas[i + 1].value(QStringLiteral("NumeroSecuencia")).toInt(), figuras, dia)
                        .toList();
                break;
            }
        const Decimal hecho = Cifra(propia.value(1));
        Decimal tomado = Cifra(siguiente.value(1));
        // Pieces the next operation spoiled were also taken from this one: with 60 good and 5
        // defective, 65 of 100 are gone and 35 remain.
        if (defectuosas)
            tomado += Cifra(siguiente.value(2));
        // When the next operation shows as many pieces or more, nothing is added, so the
        // difference can't lower the value of the others.
        if (hecho > tomado)
            valor += (hecho - tomado) * (real ? CalculaPrecioCosteUnitario(orden, secuencia, FechaInventario)
                                              : CalculaPrecioCosteUnitarioTeorico(orden, secuencia));
    }
    return valor.Normalized();
}

} // namespace qvn
