// Posting a work report: the row completed from its order operation, its
// run time derived where the centre asks for it, the operator's bonus line,
// the components consumed, the output and the defective pieces taken into
// stock at their unit cost, the order's entries re-priced, and the next
// operation reported by itself when the operation is marked "Sig:3".
#include "FuncionesProduccion.h"
#include "MDProduccion.h"
#include "MDProduccionExt.h"
#include "OperacionParte.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DatabaseError.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace produccion;

namespace {

// A chained report's key is moved on this many times while another report holds it.
constexpr int MaxReintentosEncadenado = 100;

// Tells the two kinds of answer of DoInsertarRegistro apart: a text that reads whole as an
// integer, such as "1520", is the number of the inserted row; other text is taken by the caller as
// the reason of the failure and raised as it stands.
bool EsNumeroInsertado(const QString &Resultado)
{
    bool ok = false;
    Resultado.toLongLong(&ok);
    return ok;
}

} // namespace

// Wraps Actualizar in a unit of work and turns its exceptions into a message and a false answer.
// Actualizar itself neither commits nor undoes, which lets it call itself through
// EncadenarSiguiente for a whole chain of reports under this one transaction.
bool TMDProduccion::ActualizarParte(int CodigoOperario, const QDateTime &Fecha, const QDateTime &Hora, int NumeroParte)
{
    const TClaveParte clave{CodigoOperario, Fecha, Hora, NumeroParte};
    // The extension replaces the whole posting: it is called before a transaction is opened here,
    // and its answer goes back unchanged.
    if (MetodoExtImplementado(QStringLiteral("ActualizarParte")))
        return MDProduccionExt->ActualizarParte(clave);
    TTransaccion transaccion(ConexionServicio(ConexionDatabase));
    if (!transaccion.Iniciada())
        return false;
    // Holds the reason of a failure until the try block is left. The warehouse's document object
    // lives inside that block, so it is destroyed before the transaction is finished or undone.
    QString fallo;
    try {
        TMDAlmacen::TContabilizacionDocumento documento(*MDAlmacen);
        Actualizar(clave);
    } catch (const EAbortProduccion &error) {
        fallo = error.Texto();
    } catch (const std::exception &error) {
        fallo = TextoExcepcion(error);
    }
    // A posting that stopped leaves no cost for a later re-pricing.
    costesRecientes_.clear();
    if (!fallo.isEmpty()) {
        transaccion.Deshacer();
        MensajeAviso(fallo);
        return false;
    }
    return transaccion.Finalizar();
}

// Posts one report in a fixed order: row completed, bonus line, consumption, entries, re-pricing,
// chain. Later steps use what earlier ones wrote or computed, so they can't be swapped freely. The
// report must already be stored, because its figures come from the PARTE row and the caller passes
// only the key.
void TMDProduccion::Actualizar(const TClaveParte &Clave)
{
    if (!MDAlmacen)
        throw EAbortProduccion(QStringLiteral("Error abriendo la tabla MOVIMTO"));
    const QVariantMap parte =
        bd::Fila(QStringLiteral("SELECT * FROM PARTE WHERE ") + CondicionClave(), ValoresClave(Clave));
    if (parte.isEmpty())
        throw EAbortProduccion(QStringLiteral("Registro no encontrado en la tabla PARTE"));
    // Costs kept from an earlier report would be wrong for this one, so each posting, a chained
    // one included, starts with none.
    costesRecientes_.clear();
    TOperacionParte operacion = TOperacionParte::Leer(parte);
    const QString almacen = CodigoAlmacenOF(operacion.NumeroOrden);
    // Good, defective and recoverable pieces all took working time: 90 + 6 + 4 gives 100 pieces
    // for the derived run time and for the bonus quantity. Only the finished ones go into the
    // "EOF" entry later.
    const Decimal piezas = operacion.Terminada + operacion.Defectuosas + operacion.Recuperable;

    // The row completed from its operation.
    if (operacion.Encontrada) {
        // The time entered in the report stands unless the process derives it below. It also
        // stands for a "P/Hora" operation whose planned rate is 0, since there is nothing to
        // divide by.
        Decimal ejecucion = Cifra(parte.value(QStringLiteral("TiempoEjecucion")));
        // A report that comes from an inspection keeps its stored time, whatever the work mode of
        // the process.
        const bool deInspeccion = parte.value(QStringLiteral("NumeroInformeInspeccion")).toInt() != 0;
        if (!deInspeccion &&
            bd::Valor(QStringLiteral("SELECT ModoTrabajo FROM PROCESO WHERE Codigo = ?"), {operacion.CodigoProceso})
                    .toString() == u"VO-VOF-Prv") {
            // The planned figure is a time per piece, except with "P/Hora", where it is pieces per
            // hour. For 100 pieces, 0.02 per piece gives 2, while 40 pieces per hour gives 100 /
            // 40 = 2.5.
            if (operacion.UnidadTiempo != u"P/Hora")
                ejecucion = RedondearDecimales(2, piezas * operacion.TiempoEjecucionPrev);
            else if (!operacion.TiempoEjecucionPrev.IsZero())
                ejecucion = RedondearDecimales(2, Cociente(piezas, operacion.TiempoEjecucionPrev));
        }
        // The copy in memory takes the same time as the row, because the bonus line below reads it
        // from here and not from the table.
        operacion.TiempoEjecucion = ejecucion;
        bd::Ejecutar(QStringLiteral("UPDATE PARTE SET CodigoComponente = ?, NumeroOperacion = ?, TiempoEjecucion = ? "
                                    "WHERE ") +
                         CondicionClave(),
                     QVariantList{operacion.CodigoComponente, operacion.NumeroOperacion, ejecucion.ToVariant()} +
                         ValoresClave(Clave));
    }

    // The operator's bonus line.
    const bool soloInicio = parte.value(QStringLiteral("GradoAvance")).toString() == u"1" &&
                            operacion.TiempoPreparacion.IsZero() && operacion.TiempoEjecucion.IsZero() &&
                            operacion.Terminada.IsZero();
    // No bonus line for a report without operator, nor for one that only marks the start: grade
    // "1" with no times and no finished pieces. The test uses the run time as derived above, not
    // as entered.
    if (Clave.CodigoOperario != 0 && !soloInicio) {
        const QVariantMap primas = bd::Fila(QStringLiteral(
            "SELECT TOP 1 ActANoControl, ActParadaImputable, ActParadaNoImputable FROM PARAPRIM ORDER BY IdRegistro"));
        QVariant tiempoPrevisto, unidad, tiempo, actividad;
        QString tipo;
        if (operacion.Encontrada) {
            // A report with preparation time is booked as preparation, in hours and at the
            // no-control activity, and its run time does not reach the bonus line. Without it the
            // run time is booked: "A Prima" with no activity set for a timed operation, "A No
            // Control" with the parameter's activity for the others.
            if (operacion.TiempoPreparacion.IsZero()) {
                tiempoPrevisto = operacion.TiempoEjecucionPrev.ToVariant();
                unidad = operacion.UnidadTiempo;
                tiempo = operacion.TiempoEjecucion.ToVariant();
                tipo = operacion.Cronometrada ? QStringLiteral("A Prima") : QStringLiteral("A No Control");
                if (!operacion.Cronometrada)
                    actividad = primas.value(QStringLiteral("ActANoControl"));
            } else {
                tiempoPrevisto = operacion.TiempoPreparacionPrev.ToVariant();
                unidad = QStringLiteral("Horas");
                tiempo = operacion.TiempoPreparacion.ToVariant();
                tipo = QStringLiteral("A No Control");
                actividad = primas.value(QStringLiteral("ActANoControl"));
            }
        }
        // An incident overrides the type, activity and time chosen above, but the planned time and
        // unit stay as they were. It also applies when the operation was not found. A code that
        // yields no value in INCIDENC counts as imputable; a value other than "SI" does not.
        if (const int incidencia = parte.value(QStringLiteral("CodigoIncidencia")).toInt(); incidencia != 0) {
            const QVariant imputable =
                bd::Valor(QStringLiteral("SELECT Imputable FROM INCIDENC WHERE Codigo = ?"), {incidencia});
            const bool esImputable = !imputable.isValid() || imputable.toString() == u"SI";
            tipo = esImputable ? QStringLiteral("Parada Imputable") : QStringLiteral("Parada No Imputable");
            actividad = primas.value(esImputable ? QStringLiteral("ActParadaImputable")
                                                 : QStringLiteral("ActParadaNoImputable"));
            tiempo = operacion.TiempoEjecucion.ToVariant();
        }
        // The list below has twelve values for thirteen placeholders: the missing one is the
        // first, NumeroBono, which is handed over apart as this proposed number with position 0.
        // An empty table starts at 1.
        const qint64 siguiente = bd::Valor(QStringLiteral("SELECT MAX(NumeroBono) FROM BONO")).toLongLong() + 1;
        const QString insertado = ModuloDatos->DoInsertarRegistro(
            QStringLiteral("INSERT INTO BONO (NumeroBono, CodigoOperario, Fecha, Hora, NumeroParte, FechaFinal, "
                           "HoraFinal, TipoTrabajo, TiempoPrevisto, UnidadTiempo, Tiempo, Cantidad, Actividad) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Clave.CodigoOperario, parte.value(QStringLiteral("Fecha")), parte.value(QStringLiteral("Hora")),
             Clave.NumeroParte, parte.value(QStringLiteral("FechaFinal")), parte.value(QStringLiteral("HoraFinal")),
             tipo, tiempoPrevisto, unidad, tiempo, piezas.ToVariant(), actividad},
            0, siguiente);
        if (!EsNumeroInsertado(insertado))
            throw EAbortProduccion(insertado);
    }

    // Only an explicit "NO" keeps the report out of stock and re-pricing; an empty value counts.
    // The bonus line above is written either way, since the operator's time is real even if the
    // pieces are counted elsewhere.
    const bool cuenta = parte.value(QStringLiteral("PiezasContables")).toString() != u"NO";
    if (cuenta && operacion.Encontrada) {
        // Consumption goes before the entries because the entries are valued at the order's actual
        // unit cost, of which materials are a part.
        ConsumirComponentes(Clave, operacion, almacen);
        EntradasProduccion(Clave, operacion, almacen);
    }
    if (cuenta && Parametro(QStringLiteral("RecalculoCosteAutomatico")) == u"SI") {
        // The report's own component is priced first and then named to the second call, which
        // covers the entries from this report's date and time on. A failure in either raises, so
        // stock and bonus lines already written are undone too.
        if (!RecalculaEntradas(operacion.NumeroOrden, operacion.CodigoComponente))
            throw EAbortProduccion(QStringLiteral("¡Error en el recálculo de entradas"));
        if (!RecalculaEntradasPosteriores(operacion.NumeroOrden, Clave.Fecha, Clave.Hora, operacion.CodigoComponente))
            throw EAbortProduccion(QStringLiteral("¡Error en el recálculo de entradas posteriores"));
    }
    // The kept costs served the re-pricing just done. A chained report adds new work to the order,
    // so they must not reach it.
    costesRecientes_.clear();
    // The state is asked of the whole operation, not of this report, and compared as text: "1"
    // stops the chain, "2" and "3" let it go on.
    if (operacion.Encadenada &&
        GradoAvanceOperacion(operacion.NumeroOrden, operacion.NumeroSecuencia) >= QLatin1String("2"))
        EncadenarSiguiente(Clave, operacion);
}

// Takes the output into stock. The last operation enters finished pieces ("EOF") and defective
// ones ("EDF"); an earlier operation enters only its defective ones, and without them nothing is
// done. Movements the report already has are updated instead of added again.
void TMDProduccion::EntradasProduccion(const TClaveParte &Clave, const TOperacionParte &Operacion,
                                       const QString &Almacen)
{
    const bool ultima = EsUltimaOperacion(Operacion.NumeroOrden, Operacion.NumeroSecuencia);
    if (!ultima && Operacion.Defectuosas.IsZero())
        return;
    const QVariantMap parte =
        bd::Fila(QStringLiteral("SELECT NumeroMovimientoEntrada, NumeroMovimientoDefect, Fecha, Hora FROM PARTE "
                                "WHERE ") +
                     CondicionClave(),
                 ValoresClave(Clave));
    int entrada = parte.value(QStringLiteral("NumeroMovimientoEntrada")).toInt();
    int defectuosas = parte.value(QStringLiteral("NumeroMovimientoDefect")).toInt();
    // A number in the report is not enough: if its movement is gone from MOVIMTO, the number is
    // treated as 0 and a new movement is made.
    const auto existente = [](int Numero) {
        return Numero != 0 &&
               bd::Fila(QStringLiteral("SELECT Numero FROM MOVIMTO WHERE Numero = ?"), {Numero}).size() > 0;
    };
    // An entry that is updated keeps the lot it already has. A new one gets "MANUAL" under lot
    // control and an empty lot otherwise; the defective entry shares the same lot.
    QString lote;
    if (existente(entrada))
        lote = bd::Valor(QStringLiteral("SELECT NumeroLote FROM MOVIMTO WHERE Numero = ?"), {entrada}).toString();
    else {
        entrada = 0;
        lote = MDAlmacen->ControlNumeroLote() ? QStringLiteral("MANUAL") : QString();
    }
    if (!existente(defectuosas))
        defectuosas = 0;
    const Decimal coste = PrecioStandard()
                              ? Cifra(bd::Valor(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"),
                                                {Operacion.CodigoComponente}))
                              : CalculaPrecioCosteUnitario(Operacion.NumeroOrden, Operacion.NumeroSecuencia);
    // Left for RecalculaEntradas, which runs right after in Actualizar and would otherwise compute
    // the same cost again.
    costesRecientes_.insert({Operacion.NumeroOrden, Operacion.NumeroSecuencia}, coste);
    TDatosMovimiento datos;
    datos.CodigoArticulo = Operacion.CodigoComponente;
    datos.Fecha = parte.value(QStringLiteral("Fecha")).toDateTime();
    datos.Hora = parte.value(QStringLiteral("Hora")).toDateTime();
    datos.CodigoCuenta = Operacion.CodigoCliente;
    datos.CodigoAlmacen = Almacen;
    datos.Precio = coste;
    datos.NumeroDocumento = Operacion.NumeroOrden;
    datos.LineaDocumento = Operacion.NumeroSecuencia;
    datos.NumeroLote = lote;
    datos.Version = VersionComponenteOF(Operacion.NumeroOrden, Operacion.CodigoComponente);
    datos.Ubicacion = MDAlmacen->UbicacionSalidaProceso(Operacion.ProcesoOperacion);
    // Both entries share the data filled in above; only type, quantity and amount change between
    // calls. Numero goes in as the movement to update, 0 for none, and comes out as the number to
    // store in the report. The amount is quantity by unit cost: 12 pieces at 3.5 give 42.
    const auto contabilizar = [&](const QString &Tipo, const Decimal &Cantidad, int &Numero) {
        datos.TipoMovimiento = Tipo;
        datos.Cantidad = Cantidad;
        datos.Importe = (Cantidad * coste).Normalized();
        int nuevo = 0;
        TMotivoAlmacen motivo;
        if (!MDAlmacen->ActualizarMovimiento(Numero, datos, nuevo))
            throw EAbortProduccion(QStringLiteral("¡Movimiento ") + Tipo +
                                   QStringLiteral(" no actualizado!. Motivo: ") + motivo.Motivo());
        Numero = nuevo;
    };
    // An existing entry is posted even when the finished quantity is now 0, so that the old
    // quantity does not stay in stock. The defective entry below follows the same rule, but on any
    // operation.
    if (ultima && (!Operacion.Terminada.IsZero() || entrada != 0)) {
        contabilizar(QStringLiteral("EOF"), Operacion.Terminada, entrada);
        bd::Ejecutar(QStringLiteral("UPDATE PARTE SET NumeroMovimientoEntrada = ? WHERE ") + CondicionClave(),
                     QVariantList{entrada} + ValoresClave(Clave));
    }
    if (!Operacion.Defectuosas.IsZero() || defectuosas != 0) {
        contabilizar(QStringLiteral("EDF"), Operacion.Defectuosas, defectuosas);
        bd::Ejecutar(QStringLiteral("UPDATE PARTE SET NumeroMovimientoDefect = ? WHERE ") + CondicionClave(),
                     QVariantList{defectuosas} + ValoresClave(Clave));
    }
}

// Writes the report of the next operation with the finished pieces of this one and posts it, which
// can in turn chain a further one. The sequence rises at each step, so the chain ends at the
// component's last operation at the latest.
void TMDProduccion::EncadenarSiguiente(const TClaveParte &Clave, const TOperacionParte &Operacion)
{
    // The next operation is the lowest higher sequence of the same component: after 10, with 20
    // belonging to another component and 30 to this one, it is 30.
    const QVariantMap siguiente = bd::Fila(
        QStringLiteral("SELECT TOP 1 NumeroSecuencia, CodigoProceso, CodigoComponente, NumeroOperacion, TipoOperacion, "
                       "Tarifa, TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, CantidadLote, "
                       "FactorConversionCompra FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia > ? AND "
                       "CodigoComponente = ? ORDER BY NumeroOrden, NumeroSecuencia"),
        {Operacion.NumeroOrden, Operacion.NumeroSecuencia, Operacion.CodigoComponente});
    if (siguiente.isEmpty())
        return;
    const bool externa = siguiente.value(QStringLiteral("TipoOperacion")).toString() == u"Externa";
    const Decimal terminada = Operacion.Terminada;
    const Decimal tarifa = Cifra(siguiente.value(QStringLiteral("Tarifa")));
    const Decimal ritmo = Cifra(siguiente.value(QStringLiteral("TiempoEjecucionPrev")));
    const QString unidad = siguiente.value(QStringLiteral("UnidadTiempo")).toString();
    QVariant preparacion, ejecucion, importe;
    // Preparation is charged only when this report carries grade "3"; otherwise the new report has
    // no preparation time.
    if (Operacion.GradoAvance == u"3")
        preparacion = siguiente.value(QStringLiteral("TiempoPreparacionPrev"));
    // For 100 pieces, a planned 0.05 in "Horas" gives 5 and a rate of 40 in "P/Hora" gives 2.5.
    // Another unit, or a zero rate, leaves the time without value.
    if (unidad == u"Horas")
        ejecucion = (terminada * ritmo).Normalized().ToVariant();
    else if (unidad == u"P/Hora" && !ritmo.IsZero())
        ejecucion = Cociente(terminada, ritmo).ToVariant();
    if (externa) {
        const Decimal lote = Cifra(siguiente.value(QStringLiteral("CantidadLote")));
        const Decimal factor = Cifra(siguiente.value(QStringLiteral("FactorConversionCompra")));
        Decimal valor;
        // External work priced by lots pays each started lot whole: 25 pieces in lots of 10 are 3
        // lots, 36 at a rate of 12. Without a lot size the rate applies to the pieces, multiplied
        // by the purchase conversion factor if there is one: with 0.5, 12 x 25 x 0.5 = 150.
        if (lote.Sign() > 0) {
            Decimal lotes = terminada.Divided(lote, 0, Rounding::Ceiling);
            valor = tarifa * lotes;
        } else if (!factor.IsZero())
            valor = tarifa * terminada * factor;
        else
            valor = tarifa * terminada;
        importe = valor.Normalized().ToVariant();
    }
    // External work has operator 0, so its posting writes no bonus line. Internal work goes to the
    // default operator of the parameters.
    TClaveParte nueva{externa ? 0 : Parametro(QStringLiteral("OperarioPorDefecto")).toInt(), Clave.Fecha, Clave.Hora,
                      0};
    // The new key follows the way this report is keyed: a numbered one takes the next number and
    // keeps the time, an unnumbered one keeps number 0 and moves one second on, 10:15:00 to
    // 10:15:01.
    const bool numerada = Clave.NumeroParte != 0;
    if (numerada)
        nueva.NumeroParte = bd::Valor(QStringLiteral("SELECT MAX(NumeroParte) FROM PARTE")).toInt() + 1;
    else
        nueva.Hora = HoraDelDia(Clave.Hora).addSecs(1);
    const QString insercion = QStringLiteral(
        "INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, NumeroOrden, NumeroSecuencia, CodigoProceso, "
        "CodigoComponente, NumeroOperacion, GradoAvance, CantidadTerminada, PiezasContables, Tarifa, "
        "TiempoPreparacion, TiempoEjecucion, Importe, CantidadDefectuosas, CantidadRecuperable, TiempoOperario, "
        "TarifaOperario, CodigoIncidencia, NumeroInformeInspeccion, NumeroMovimientoEntrada, NumeroMovimientoDefect, "
        "NumeroMovimientoSalida) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SI', ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, "
        "'')");
    // Tries the insert up to 100 times, moving the key by one number or one second after each
    // clash; the last clash is raised.
    for (int intento = 1;; ++intento) {
        try {
            bd::Ejecutar(insercion, {nueva.CodigoOperario, Dia(nueva.Fecha), HoraDelDia(nueva.Hora), nueva.NumeroParte,
                                     Operacion.NumeroOrden, siguiente.value(QStringLiteral("NumeroSecuencia")),
                                     siguiente.value(QStringLiteral("CodigoProceso")),
                                     siguiente.value(QStringLiteral("CodigoComponente")),
                                     siguiente.value(QStringLiteral("NumeroOperacion")), Operacion.GradoAvance,
                                     terminada.ToVariant(), tarifa.ToVariant(), preparacion, ejecucion, importe});
            break;
        } catch (const std::exception &error) {
            // Only a taken key moves the new report on; anything else is the posting's failure.
            if (ClaveViolada(error) != TClaveViolada::Primaria || intento >= MaxReintentosEncadenado)
                throw;
            if (numerada)
                ++nueva.NumeroParte;
            else
                nueva.Hora = nueva.Hora.addSecs(1);
        }
    }
    // Posts with the key that was finally inserted. A failure here raises through the posting that
    // started the chain, so no report of it is left half posted.
    Actualizar(nueva);
}

} // namespace qvn
