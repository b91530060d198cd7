// The planned and actual costs of an order, or of one of its components, up
// to a date: preparation, run, external work, materials, defective pieces,
// waste, direct costs and operator time.
#include "FuncionesProduccion.h"
#include "MDProduccion.h"
#include "MDProduccionExt.h"

#include <genew/core/SentenciasBD.h>
#include <platform/rtl/DateTime.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace produccion;

// Fills the planned (Teorico) and actual (Real) sides with total amounts, not unit costs. An empty
// component means the whole order. Each block reads one source and adds to its own figures, so the
// blocks don't depend on each other's results. Defective pieces are taken from the amounts stored
// on their entries, the same ones RecalculaEntradas rewrites, so they are as current as the last
// re-pricing.
void TMDProduccion::CalculaCostesOF(int NumeroOrden, TCostesOF &Costes, const QString &CodigoComponente,
                                    const QDateTime &Fecha)
{
    // Cleared first, so an extension also starts from zero and an unknown order leaves zeros.
    Costes = {};
    if (MetodoExtImplementado(QStringLiteral("CalculaCostesOF"))) {
        MDProduccionExt->CalculaCostesOF(NumeroOrden, Costes, CodigoComponente, Fecha);
        return;
    }
    if (NumeroOrden == 0)
        return;
    const QVariantMap orden = bd::Fila(QStringLiteral("SELECT Numero, CodigoArticulo, Fecha, CostoDirecto1, "
                                                      "CostoDirecto2, CostoDirecto3, CostoDirecto4, CostoDirecto5, "
                                                      "CostoDirecto6, CostoDirecto7 FROM ORDEN WHERE Numero = ?"),
                                       {NumeroOrden});
    if (orden.isEmpty())
        return;
    const bool componente = !CodigoComponente.isEmpty();
    // With no usable date the limit is a far-off day, so the queries can keep their date condition
    // and their number of values.
    const QDateTime limite =
        Fecha.isValid() && Fecha.date() > BaseDate() ? Dia(Fecha) : QDateTime(QDate(9940, 12, 31), QTime());
    // Goes together with the helper below: this one adds the component's placeholder, the other
    // its value, both just when a component is given. The value is appended at the end, so this
    // condition must hold the last placeholder of its query.
    const auto filtro = [&](const QString &Columna) {
        return componente ? QStringLiteral(" AND ") + Columna + QStringLiteral(" = ?") : QString();
    };
    const auto valores = [&](QVariantList Lista) {
        if (componente)
            Lista << CodigoComponente;
        return Lista;
    };

    // Planned operations.
    bd::Recorrer(QStringLiteral("SELECT TipoOperacion, TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, "
                                "Tarifa, Cantidad, FactorConversionCompra FROM OORDEN WHERE NumeroOrden = ?") +
                     filtro(QStringLiteral("CodigoComponente")) +
                     QStringLiteral(" ORDER BY NumeroOrden, NumeroSecuencia"),
                 valores({NumeroOrden}), [&](const sql::Statement &O) {
                     const Decimal tarifa = Cifra(O.Value(4)), cantidad = Cifra(O.Value(5));
                     // Only "Interna" is costed by time; any other type takes the external branch.
                     // Each row uses its own quantity.
                     if (O.Value(0).toString() == u"Interna") {
                         // Preparation is charged once per operation and the run for the full
                         // quantity. With tariff 30, preparation 1, time 0.1 and 100 pieces, that
                         // is 30 and 300. With "P/Hora" and a rate of 50, the run is 100 / 50 * 30
                         // = 60. A zero rate adds no run cost, but the preparation still counts.
                         const Decimal ritmo = Cifra(O.Value(2));
                         Costes.Preparacion.Teorico += Cifra(O.Value(1)) * tarifa;
                         if (O.Value(3).toString() != u"P/Hora")
                             Costes.Ejecucion.Teorico += ritmo * cantidad * tarifa;
                         else if (!ritmo.IsZero())
                             Costes.Ejecucion.Teorico += Cociente(cantidad, ritmo) * tarifa;
                     } else {
                         Decimal factor = Cifra(O.Value(6));
                         // Keeps a zero or negative factor from cancelling the external cost or
                         // turning it negative.
                         if (factor.Sign() <= 0)
                             factor = 1;
                         Costes.Exterior.Teorico += tarifa * cantidad * factor;
                     }
                 });

    // Actual work.
    bd::Recorrer(QStringLiteral("SELECT CodigoOperario, TiempoPreparacion, TiempoEjecucion, Tarifa, Importe, "
                                "NumeroInformeInspeccion, TiempoOperario, TarifaOperario FROM PARTE WHERE NumeroOrden "
                                "= ? AND Fecha <= ?") +
                     filtro(QStringLiteral("CodigoComponente")) +
                     QStringLiteral(" ORDER BY NumeroOrden, NumeroSecuencia, GradoAvance"),
                 valores({NumeroOrden, limite}), [&](const sql::Statement &P) {
                     const Decimal importe = Cifra(P.Value(4)), tarifa = Cifra(P.Value(3));
                     // Operator 0 marks external work: its amount is the whole cost, and the
                     // return keeps its times out of the internal figures.
                     if (P.Value(0).toInt() == 0) {
                         Costes.Exterior.Real += importe;
                         return;
                     }
                     Costes.Preparacion.Real += Cifra(P.Value(1)) * tarifa;
                     // A report with an inspection number counts its amount without run time,
                     // though its preparation and operator time are still charged. With amount 5,
                     // run time 2 and tariff 30, the run is 65 without that number and 5 with it.
                     Costes.Ejecucion.Real += P.Value(5).toInt() != 0 ? importe : importe + Cifra(P.Value(2)) * tarifa;
                     Costes.Operario.Real += Cifra(P.Value(6)) * Cifra(P.Value(7));
                 });

    // Actual materials, by the type the order gives each material.
    const bool standard = PrecioStandard();
    // The type is looked up in the whole order, not just under the component of the line. A
    // material the order doesn't list gets a NULL type, read below as empty.
    bd::Recorrer(QStringLiteral("SELECT L.Cantidad, L.Importe, M.Importe AS ImporteMovimiento, A.PrecioStandard, "
                                "(SELECT TOP 1 C.Tipo FROM CORDEN C WHERE C.NumeroOrden = L.NumeroOrden AND "
                                "C.CodigoComponente = L.CodigoMaterial) AS Tipo FROM PARTMAT L LEFT JOIN MOVIMTO M ON "
                                "M.Numero = L.NumeroMovimiento AND L.NumeroMovimiento <> 0 LEFT JOIN ARTICULO A ON "
                                "A.Codigo = L.CodigoMaterial WHERE L.NumeroOrden = ? AND L.Fecha <= ?") +
                     filtro(QStringLiteral("L.CodigoComponente")) +
                     QStringLiteral(" ORDER BY L.NumeroOrden, L.CodigoComponente, L.Linea"),
                 valores({NumeroOrden, limite}), [&](const sql::Statement &L) {
                     const QString tipo = L.Value(4).toString();
                     const Decimal valor = ValorLineaMaterial(L, standard);
                     // Waste goes to its own figure with a positive sign and is not taken off the
                     // materials. A blank type counts as material. "Conjunto" counts when a single
                     // component is costed; for the whole order it is left out, as the work and
                     // materials of every component are already being added. Other types are
                     // ignored.
                     if (tipo == u"Desperdicio")
                         Costes.Desperdicio.Real += valor;
                     else if (tipo.isEmpty() || tipo == u"Pieza" || (tipo == u"Conjunto" && componente))
                         Costes.Materiales.Real += valor;
                 });

    // Actual defective pieces: the order's entries of its operations' defectives.
    bd::Recorrer(QStringLiteral("SELECT M.Importe FROM MOVIMTO M WHERE M.TipoMovimiento = 'EDF' AND "
                                "M.NumeroDocumento = ? AND M.Fecha <= ? AND EXISTS (SELECT O.NumeroSecuencia FROM "
                                "OORDEN O WHERE O.NumeroOrden = M.NumeroDocumento AND O.NumeroSecuencia = "
                                "M.LineaDocumento)") +
                     filtro(QStringLiteral("M.CodigoArticulo")),
                 valores({NumeroOrden, limite}),
                 [&](const sql::Statement &M) { Costes.Defectuosas.Real += Cifra(M.Value(0)); });

    // Planned materials at the order's date.
    const QDateTime fechaOrden = orden.value(QStringLiteral("Fecha")).toDateTime();
    // Cantidad is the need per unit and Lanzada the largest quantity among the operations of the
    // component that takes the material. With 2 a unit, 100 launched and a price of 1.5, the
    // planned cost is 300.
    for (const QVariantMap &c : bd::Filas(
             QStringLiteral("SELECT C.CodigoComponente, C.Cantidad, C.Precio, C.Tipo, A.PrecioStandard, (SELECT "
                            "MAX(O.Cantidad) FROM OORDEN O WHERE O.NumeroOrden = C.NumeroOrden AND O.CodigoComponente "
                            "= C.CodigoArticulo) AS Lanzada FROM CORDEN C LEFT JOIN ARTICULO A ON A.Codigo = "
                            "C.CodigoComponente WHERE C.NumeroOrden = ?") +
                 filtro(QStringLiteral("C.CodigoArticulo")) +
                 QStringLiteral(" ORDER BY C.NumeroOrden, C.CodigoArticulo, C.NumeroSecuencia"),
             valores({NumeroOrden}))) {
        const QString tipo = c.value(QStringLiteral("Tipo")).toString();
        // The same rule for "Conjunto" as on the actual side, but a row with a blank type is
        // skipped here.
        if (tipo != u"Pieza" && tipo != u"Desperdicio" && !(tipo == u"Conjunto" && componente))
            continue;
        const QString material = c.value(QStringLiteral("CodigoComponente")).toString();
        Decimal precio;
        // A row without a material code can be valued only at the price written on it. The others
        // take the standard price or, failing that setting, the average price at the order's date.
        // Without the warehouse module that last price stays at zero.
        if (material.isEmpty())
            precio = Cifra(c.value(QStringLiteral("Precio")));
        else if (standard)
            precio = Cifra(c.value(QStringLiteral("PrecioStandard")));
        else if (MDAlmacen)
            precio = MDAlmacen->PrecioMedioFecha(material, fechaOrden);
        const Decimal valor =
            Cifra(c.value(QStringLiteral("Cantidad"))) * Cifra(c.value(QStringLiteral("Lanzada"))) * precio;
        (tipo == u"Desperdicio" ? Costes.Desperdicio.Teorico : Costes.Materiales.Teorico) += valor;
    }

    // Direct costs belong to the order as a whole, so they are charged to the full order or to the
    // component that is its final article, and not to the other components. They have no planned
    // side and ignore the date limit. The loop builds the names CostoDirecto1 to CostoDirecto7,
    // which must all be in the query that reads the order.
    if (!componente || CodigoComponente == orden.value(QStringLiteral("CodigoArticulo")).toString())
        for (int i = 1; i <= 7; ++i)
            Costes.Directo.Real += Cifra(orden.value(QStringLiteral("CostoDirecto") + QString::number(i)));
}

} // namespace qvn
