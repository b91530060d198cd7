// Closing an order (its unfinished operations finished by default reports,
// the order, operations and components "Cerrada", its direct costs booked
// on request), reopening it, re-pricing it component by component and
// changing its launched quantity. Each joins the caller's transaction and
// ends false, with its reason shown, at the first failure.
#include "FuncionesProduccion.h"
#include "MDProduccion.h"
#include "MDProduccionExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNComponents.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/rtl/DateTime.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/Outline.h>
#include <warehouse/VisoresAlmacen.h>

namespace qvn {

using namespace produccion;

namespace {

// The progress window of one of these services, closed on every way out.
class TProgresoCierre
{
public:
    TProgresoCierre(const QString &Titulo, const QString &Texto) : titulo_(Titulo)
    {
        // The test for ModuloDatos is repeated in each method, so without a data module the object
        // does nothing and the service runs on without a window.
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("ON"), titulo_, Texto);
    }
    ~TProgresoCierre()
    {
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), titulo_, {});
    }
    void Texto(const QString &Texto)
    {
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("ON"), titulo_, Texto);
    }

private:
    // Kept because "OFF" must carry the same title as the "ON" messages before it; Texto changes
    // the text and leaves the title alone.
    QString titulo_;
};

// A statement of a service in course: its failure ends the service with the text and the database's reason.
void EjecutarOFallar(const QString &Sentencia, const QVariantList &Valores, const QString &Fallo)
{
    try {
        bd::Ejecutar(Sentencia, Valores);
    } catch (const std::exception &error) {
        // Turning the database error into EAbortProduccion puts a readable text in front of the
        // technical reason, and the statements after the failed one are not run.
        throw EAbortProduccion(Fallo + QStringLiteral(" Motivo: ") + TextoExcepcion(error));
    }
}

Decimal CostesDirectos(const QVariantMap &Orden)
{
    // The sum is left unrounded; CerrarOrden rounds it once when it books the amount.
    Decimal suma;
    for (int i = 1; i <= 7; ++i)
        suma += Cifra(Orden.value(QStringLiteral("CostoDirecto") + QString::number(i)));
    return suma;
}

bool HayCosteDirecto(const QVariantMap &Orden)
{
    // Each cost is tested by itself and not through CostesDirectos: costs of 50 and -50 add up to
    // 0, yet the order does have direct costs.
    for (int i = 1; i <= 7; ++i)
        if (!Cifra(Orden.value(QStringLiteral("CostoDirecto") + QString::number(i))).IsZero())
            return true;
    return false;
}

QVariantMap LeerOrden(int NumeroOrden)
{
    // An unknown number gives an empty map. CerrarOrden treats that as a failure, while
    // ReabrirOrden sees an order that is not "Cerrada" and has nothing to do.
    return bd::Fila(QStringLiteral("SELECT Numero, Situacion, CodigoArticulo, Version, CodigoCliente, CodigoAlmacen, "
                                   "CostoDirecto1, CostoDirecto2, CostoDirecto3, CostoDirecto4, CostoDirecto5, "
                                   "CostoDirecto6, CostoDirecto7 FROM ORDEN WHERE Numero = ?"),
                    {NumeroOrden});
}

} // namespace

// Lists the operations of the order's structure from the deepest level up, each with its
// component, so that a part comes before the assembly it goes into. CerrarOperaciones and
// RecalcularCosteOrden rely on this order. A component found at several nodes has its operations
// listed once for each of them.
QList<QPair<int, QString>> TMDProduccion::OperacionesEstructura(int NumeroOrden, bool SoloFabricados)
{
    TOutline arbol;
    CreaOutlineArticuloOF(NumeroOrden, arbol);
    QList<QPair<int, QString>> lista;
    // One pass over the whole tree for each level. The walk ends at the first level without nodes,
    // so an empty tree gives an empty list.
    for (int nivel = 1;; ++nivel) {
        bool hay = false;
        for (int i = 0; i < arbol.Count(); ++i) {
            if (arbol.Nodo(i).Nivel != nivel)
                continue;
            hay = true;
            // A node without children is left out here, but it has already set "hay", so a level
            // made up of such nodes does not end the walk early.
            if (SoloFabricados && !arbol.TieneHijos(i))
                continue;
            // The node's text holds several fields parted by ";", and the component code is the
            // first: "EJE20;x;y" gives "EJE20".
            const QString componente = arbol.Nodo(i).Texto.section(u';', 0, 0);
            for (const QVariantMap &o : bd::Filas(QStringLiteral("SELECT NumeroSecuencia FROM OORDEN WHERE NumeroOrden "
                                                                 "= ? AND CodigoComponente = ? ORDER BY "
                                                                 "NumeroSecuencia DESC"),
                                                  {NumeroOrden, componente}))
                lista.append({o.value(QStringLiteral("NumeroSecuencia")).toInt(), componente});
        }
        if (!hay)
            break;
    }
    // The levels were added from the top down and the sequences from high to low, so one reversal
    // puts both right. With sequences 30 and 40 at level 1 and 10 and 20 at level 2, the list 40,
    // 30, 20, 10 becomes 10, 20, 30, 40.
    std::reverse(lista.begin(), lista.end());
    return lista;
}

bool TMDProduccion::CerrarOrden(int NumeroOrden, int CodigoOperario, const QDateTime &FechaFinalizacion,
                                const QString &Modo)
{
    // An external implementation replaces the whole service: its result is returned as it is and
    // none of the steps below run.
    if (MetodoExtImplementado(QStringLiteral("CerrarOrden")))
        return MDProduccionExt->CerrarOrden(NumeroOrden, CodigoOperario, FechaFinalizacion, Modo);
    return EnUnidad([&] {
        // Read before anything is changed, since this row also supplies the costs, article,
        // customer and warehouse for the cost entry at the end.
        const QVariantMap orden = LeerOrden(NumeroOrden);
        if (orden.isEmpty())
            return false;
        // Closing twice does no harm: a closed order returns here, before the direct costs could
        // be booked a second time.
        if (orden.value(QStringLiteral("Situacion")).toString() == u"Cerrada")
            return true;
        const QList<QVariantMap> operaciones =
            bd::Filas(QStringLiteral("SELECT NumeroSecuencia FROM OORDEN WHERE NumeroOrden = ? ORDER BY "
                                     "CodigoComponente, NumeroOperacion"),
                      {NumeroOrden});
        // The question is put only when Modo lacks "Sin Preguntar" and the last operation in this
        // query's order has not reached grade "3", finished. Answering no returns true with
        // nothing changed, so true does not prove that the order is closed.
        if (!Modo.contains(QLatin1String("Sin Preguntar")) && !operaciones.isEmpty() &&
            GradoAvanceOperacion(NumeroOrden, operaciones.last().value(QStringLiteral("NumeroSecuencia")).toInt()) !=
                u"3" &&
            !Confirmado(QStringLiteral("¡La última operación no está terminada!. ¿Desea cerrar la Orden en cualquier "
                                       "caso?")))
            return true;
        QDateTime fecha = FechaFinalizacion;
        // A date that is invalid or not later than BaseDate counts as not given. The latest report
        // of the order then sets it; this is read before CerrarOperaciones adds reports of its
        // own, which take the date chosen here.
        if (!fecha.isValid() || fecha.date() <= BaseDate()) {
            fecha = bd::Valor(QStringLiteral("SELECT MAX(Fecha) FROM PARTE WHERE NumeroOrden = ?"), {NumeroOrden})
                        .toDateTime();
            // An order without reports, or whose latest one is dated before 1990, is closed with
            // today's date.
            if (!fecha.isValid() || fecha.date() < QDate(1990, 1, 1))
                fecha = QDateTime(Clock::Today(), QTime(0, 0));
        }
        if (!CerrarOperaciones(NumeroOrden, CodigoOperario, fecha, QStringLiteral("Finalizar Operacion")))
            return false;
        // Opened after CerrarOperaciones has returned, because that method shows and closes a
        // progress window of its own.
        TProgresoCierre progreso(QStringLiteral("Cierre de Orden de Fabricación"),
                                 QStringLiteral("Cerrando Orden ") + QString::number(NumeroOrden));
        EjecutarOFallar(QStringLiteral("UPDATE OORDEN SET SituacionOrden = 'Cerrada' WHERE NumeroOrden = ?"),
                        {NumeroOrden}, QStringLiteral("¡La operación de la OF no ha sido cerrada!"));
        EjecutarOFallar(QStringLiteral("UPDATE CORDEN SET SituacionOrden = 'Cerrada' WHERE NumeroOrden = ?"),
                        {NumeroOrden}, QStringLiteral("¡El componente de la OF no ha sido cerrado!"));
        EjecutarOFallar(QStringLiteral("UPDATE ORDEN SET Situacion = 'Cerrada', FechaFinal = ? WHERE Numero = ?"),
                        {Dia(fecha), NumeroOrden}, QStringLiteral("¡La OF no ha sido cerrada!"));
        // The order is already closed at this point; booking the costs is an extra step that needs
        // both the request in Modo and at least one direct cost other than zero.
        if (!Modo.contains(QLatin1String("Imputar Costes Directos")) || !HayCosteDirecto(orden))
            return true;
        const QVariantMap ultima =
            bd::Fila(QStringLiteral("SELECT TOP 1 Fecha, Hora FROM MOVIMTO WHERE NumeroDocumento "
                                    "= ? AND TipoMovimiento = 'EOF' ORDER BY Fecha DESC, Hora "
                                    "DESC"),
                     {NumeroOrden});
        const QDateTime fechaCoste =
            ultima.isEmpty() ? QDateTime(BaseDate(), QTime(0, 0)) : ultima.value(QStringLiteral("Fecha")).toDateTime();
        // The entry is placed one second after the order's latest "EOF" movement, so it sorts
        // behind it: a last entry at 10:15:00 puts the cost at 10:15:01 of the same date. Without
        // such a movement it takes BaseDate and 00:00:01.
        const QDateTime horaCoste = ultima.isEmpty()
                                        ? QDateTime(BaseDate(), QTime(0, 0, 1))
                                        : HoraDelDia(ultima.value(QStringLiteral("Hora")).toDateTime()).addSecs(1);
        // Rounding comes after adding up: with two decimals, 0.004 and 0.004 give 0.01, whereas
        // rounding each one first would give 0.
        const Decimal importe = RedondearDecimales(SesionAplicacion.DecimalesMonedaBase, CostesDirectos(orden));
        int numero = 0;
        TMotivoAlmacen motivo;
        if (!MDAlmacen->InsertarMovimiento(
                orden.value(QStringLiteral("CodigoArticulo")).toString(), fechaCoste, horaCoste, QStringLiteral("EOF"),
                orden.value(QStringLiteral("CodigoCliente")).toInt(),
                orden.value(QStringLiteral("CodigoAlmacen")).toString(), Decimal(), Decimal(), importe, NumeroOrden, 0,
                {}, {}, orden.value(QStringLiteral("Version")).toString(), {}, {}, numero))
            throw EAbortProduccion(QStringLiteral("¡Se ha producido un error asignando los costes directos! (OF: ") +
                                   QString::number(NumeroOrden) + QStringLiteral("). Motivo: ") + motivo.Motivo());
        return true;
    });
}

bool TMDProduccion::CerrarOperaciones(int NumeroOrden, int CodigoOperario, const QDateTime &FechaParte,
                                      const QString &Modo)
{
    if (MetodoExtImplementado(QStringLiteral("CerrarOperaciones")))
        return MDProduccionExt->CerrarOperaciones(NumeroOrden, CodigoOperario, FechaParte, Modo);
    return EnUnidad([&] {
        const QString texto = QStringLiteral("Cerrando Operaciones de la Orden ") + QString::number(NumeroOrden);
        TProgresoCierre progreso(QStringLiteral("Cierre de Operaciones de Orden de Fabricación"), texto);
        // Working from the deepest level up means that the parts are reported as finished before
        // the operations that use them.
        for (const auto &[secuencia, componente] : OperacionesEstructura(NumeroOrden, false)) {
            progreso.Texto(texto + u'/' + QString::number(secuencia));
            // Finished operations get no second report. This also covers a component that stands
            // at several nodes, whose operations come up again later in the list.
            if (GradoAvanceOperacion(NumeroOrden, secuencia) == u"3")
                continue;
            // The same time serves as start and end, so the default report spans no time; the day
            // comes from FechaParte, not from the clock.
            const QDateTime ahora = HoraDelDia(Clock::Now());
            if (!GenerarPartePorDefecto(CodigoOperario, NumeroOrden, secuencia, FechaParte, ahora, FechaParte, ahora,
                                        Modo))
                return false;
        }
        return true;
    });
}

bool TMDProduccion::ReabrirOrden(int NumeroOrden)
{
    return EnUnidad([&] {
        const QVariantMap orden = LeerOrden(NumeroOrden);
        // Only a closed order is reopened; for any other the call succeeds without writing.
        if (orden.value(QStringLiteral("Situacion")).toString() != u"Cerrada")
            return true;
        TProgresoCierre progreso(QStringLiteral("Reapertura de Orden de Fabricación"),
                                 QStringLiteral("Reabriendo Orden ") + QString::number(NumeroOrden));
        const QString fallo = QStringLiteral("¡La OF no ha sido reabierta!");
        EjecutarOFallar(QStringLiteral("UPDATE OORDEN SET SituacionOrden = 'Abierta' WHERE NumeroOrden = ?"),
                        {NumeroOrden}, fallo);
        EjecutarOFallar(QStringLiteral("UPDATE CORDEN SET SituacionOrden = 'Abierta' WHERE NumeroOrden = ?"),
                        {NumeroOrden}, fallo);
        EjecutarOFallar(QStringLiteral("UPDATE ORDEN SET Situacion = 'Abierta' WHERE Numero = ?"), {NumeroOrden},
                        fallo);
        if (!HayCosteDirecto(orden))
            return true;
        // Only the order's own direct-cost entry: its article, line 0, no quantity (a work order's entry under
        // the same number is not this order's).
        for (const QVariantMap &m :
             bd::Filas(QStringLiteral("SELECT Numero, Cantidad FROM MOVIMTO WHERE NumeroDocumento = ? AND "
                                      "TipoMovimiento = 'EOF' AND LineaDocumento = 0 AND CodigoArticulo = ? ORDER BY "
                                      "Fecha DESC, Hora DESC"),
                       {NumeroOrden, orden.value(QStringLiteral("CodigoArticulo"))})) {
            // An "EOF" movement with a quantity is a real entry of goods and must stay; only the
            // cost entry made by CerrarOrden has none.
            if (!Cifra(m.value(QStringLiteral("Cantidad"))).IsZero())
                continue;
            const int numero = m.value(QStringLiteral("Numero")).toInt();
            if (!MDAlmacen->EliminarMovimiento(numero))
                throw EAbortProduccion(QStringLiteral("¡Movimiento ") + QString::number(numero) +
                                       QStringLiteral(" no eliminado!"));
        }
        return true;
    });
}

bool TMDProduccion::RecalcularCosteOrden(int NumeroOrden)
{
    return EnUnidad([&] {
        TProgresoCierre progreso(QStringLiteral("Recalculo de Coste de la Orden"),
                                 QStringLiteral("Recalculando Coste de la Orden ") + QString::number(NumeroOrden));
        // The list keeps a component's operations together, so comparing with the previous code is
        // enough to recalculate it once per run of operations. The flag is needed because an empty
        // code on the first element would equal the empty starting value and be skipped.
        QString anterior;
        bool primero = true;
        for (const auto &[secuencia, componente] : OperacionesEstructura(NumeroOrden, true)) {
            if (!primero && componente == anterior)
                continue;
            primero = false;
            anterior = componente;
            progreso.Texto(QStringLiteral("Recalculando costes de la OF: ") + QString::number(NumeroOrden) +
                           QStringLiteral(" - ") + QString::number(secuencia) + QStringLiteral(" - ") + componente);
            // Components come deepest first, so the entries of a part are recalculated before
            // those of the assembly that takes it in.
            if (!RecalculaEntradas(NumeroOrden, componente))
                throw EAbortProduccion(QStringLiteral("¡Error recalculando entradas de la OF ") +
                                       QString::number(NumeroOrden) + QStringLiteral("!"));
        }
        return true;
    });
}

bool TMDProduccion::ModificarCantidadLanzada(int NumeroOrden, const Decimal &Cantidad)
{
    // The old quantity has to be read before the UPDATE below overwrites it, as it is the divisor
    // for the operations.
    const Decimal anterior =
        Cifra(bd::Valor(QStringLiteral("SELECT Cantidad FROM ORDEN WHERE Numero = ?"), {NumeroOrden}));
    // Refusing an old quantity of zero or less also rules out a division by zero further down.
    if (Cantidad.Sign() <= 0 || anterior.Sign() <= 0)
        return false;
    return EnUnidad([&] {
        // An operation's new quantity is its old one times the new order quantity, divided by the
        // old: going from 100 to 150, an operation of 200 becomes 200 * 150 / 100 = 300.
        // Multiplying first avoids rounding a ratio such as 10 / 3. CORDEN is left alone, since
        // its quantities are per piece.
        bd::Ejecutar(QStringLiteral("UPDATE ORDEN SET Cantidad = ? WHERE Numero = ?"),
                     {Cantidad.Normalized().ToVariant(), NumeroOrden});
        // Each operation keeps its proportion, exactly.
        for (const QVariantMap &o : bd::Filas(QStringLiteral("SELECT NumeroSecuencia, Cantidad FROM OORDEN WHERE "
                                                             "NumeroOrden = ?"),
                                              {NumeroOrden}))
            bd::Ejecutar(QStringLiteral("UPDATE OORDEN SET Cantidad = ? WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
                         {Cociente(Cifra(o.value(QStringLiteral("Cantidad"))) * Cantidad, anterior).ToVariant(),
                          NumeroOrden, o.value(QStringLiteral("NumeroSecuencia"))});
        return true;
    });
}

} // namespace qvn
