// What a finished inspection report does to its document: posting (a work
// report for an order operation, a purchase-order report bound to its
// receipt line, counted quantities into the receipt, its stock movement and
// material report, the accepted goods out of the quality warehouse) and its
// undoing, the operation's reports switching between counting and not
// counting pieces, the deletion of a document's reports and the
// non-conformity reports of a report's quantities. Each joins the caller's
// transaction; a database failure fails it, a stop before anything is
// written (no receipt yet, no inspector given) leaves it as it was.
#include "FuncionesProduccion.h"
#include "MDProduccion.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <quality/EstadoInspeccion.h>
#include <quality/MDCalidad.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace produccion;

namespace {

// Empty when the report does not exist; the callers test for that before they use any field.
QVariantMap InformeInspeccion(int NumeroInforme)
{
    return bd::Fila(QStringLiteral("SELECT * FROM INSPECC WHERE NumeroInforme = ?"), {NumeroInforme});
}

// The inspector of a report without one, asked until an existing operator
// is given; 0 when the user gives none (or no one can be asked).
int InspectorPreguntado()
{
    for (;;) {
        // Declared inside the loop so that each question starts from an empty text and a rejected
        // code is not offered or taken again.
        QString respuesta;
        MensajePedirTexto(QStringLiteral("Introduzca el Código de Operario: "), respuesta);
        if (respuesta.trimmed().isEmpty())
            return 0;
        bool ok = false;
        const int codigo = respuesta.trimmed().toInt(&ok);
        // 0 is refused although it is a number, because it is this function's own answer for "no
        // inspector". A text that is not a number leads to the same notice and a new question as
        // an unknown code.
        if (ok && codigo != 0 &&
            bd::Valor(QStringLiteral("SELECT COUNT(*) FROM OPERARIO WHERE Codigo = ?"), {codigo}).toInt() > 0)
            return codigo;
        MensajeAviso(QStringLiteral("¡No existe el operario!"));
    }
}

// The receipt line of a "registro/línea" text, as integers.
struct TLineaEntrada
{
    int Registro = 0;
    int Linea = 0;
    // False when either part is missing or not a number; Registro and Linea are not to be used
    // then.
    bool Valida = false;
};

TLineaEntrada LineaEntradaDe(const QString &Referencia)
{
    TLineaEntrada linea;
    bool okRegistro = false, okLinea = false;
    linea.Registro = ParteReferenciaDocumento(QStringLiteral("Doc"), Referencia).trimmed().toInt(&okRegistro);
    linea.Linea = ParteReferenciaDocumento(QStringLiteral("Lin"), Referencia).trimmed().toInt(&okLinea);
    linea.Valida = okRegistro && okLinea;
    return linea;
}

// A stock movement set to a quantity and its balances regenerated from it
// (unless its article keeps none); raises Fallo when it cannot.
void CambiarCantidadMovimiento(int Numero, const Decimal &Cantidad)
{
    const QString fallo =
        QStringLiteral("¡Ha sido imposible editar el Movimiento ") + QString::number(Numero) + QStringLiteral("!");
    // The whole row is read because the article, warehouse, lot, version, location, date and hour
    // are all needed to regenerate the balances from this movement on.
    const QVariantMap movimiento = bd::Fila(QStringLiteral("SELECT * FROM MOVIMTO WHERE Numero = ?"), {Numero});
    // Checked before the update: without the warehouse module the quantity would change and the
    // balances would not.
    if (movimiento.isEmpty() || !MDAlmacen)
        throw EAbortProduccion(fallo);
    try {
        bd::Ejecutar(QStringLiteral("UPDATE MOVIMTO SET Cantidad = ? WHERE Numero = ?"),
                     {Cantidad.ToVariant(), Numero});
    } catch (const std::exception &) {
        throw EAbortProduccion(fallo);
    }
    const QString articulo = movimiento.value(QStringLiteral("CodigoArticulo")).toString();
    const QString comportamiento =
        bd::Valor(QStringLiteral("SELECT Comportamiento FROM ARTICULO WHERE Codigo = ?"), {articulo}).toString();
    // The movement keeps its new quantity; just the regeneration is left out, as these articles
    // have no balances to bring up to date.
    if (comportamiento == u"Sin Movimientos" || comportamiento == u"Sin Stock")
        return;
    if (!MDAlmacen->RegeneraMovimientos(articulo, movimiento.value(QStringLiteral("CodigoAlmacen")).toString(),
                                        movimiento.value(QStringLiteral("NumeroLote")).toString(),
                                        movimiento.value(QStringLiteral("Version")).toString(),
                                        movimiento.value(QStringLiteral("Ubicacion")).toString(),
                                        movimiento.value(QStringLiteral("Fecha")).toDateTime(),
                                        movimiento.value(QStringLiteral("Hora")).toDateTime(), Numero, {}))
        throw EAbortProduccion(fallo);
}

// Name=Value lines.
QString ValorDatosAnteriores(const QString &Datos, const QString &Nombre)
{
    // The name must match exactly and the first match wins. Trimming drops the "\r" of Windows
    // line ends, and taking everything after the first "=" keeps later ones: "Nombre=a=b" gives
    // "a=b". A missing name gives an empty text, which callers read as 0 after toInt.
    for (const QString &linea : Datos.split(u'\n'))
        if (linea.trimmed().section(u'=', 0, 0) == Nombre)
            return linea.trimmed().section(u'=', 1);
    return {};
}

} // namespace

// Public entry that wraps Inspeccionar in a unit of work. Inspeccionar opens none itself, since
// the generation of reports calls it inside its own.
bool TMDProduccion::ActualizaInspeccion(int NumeroInforme)
{
    bool hecha = false;
    const bool correcto = EnUnidad([&] {
        // Kept apart from the unit's result: when Inspeccionar declines, the unit still ends
        // normally and the caller learns it from hecha.
        hecha = Inspeccionar(NumeroInforme);
        return true;
    });
    return correcto && hecha;
}

// Returns false when it declines to post, for lack of an inspector, a receipt or an operation, and
// raises when a write fails, so that the unit around it is undone. The document's reference
// decides the path: a "PP:" reference is first turned into a receipt line, an "OF:" one becomes a
// work report, and a receipt line corrects or moves stock if the report counts pieces.
bool TMDProduccion::Inspeccionar(int NumeroInforme)
{
    QVariantMap informe = InformeInspeccion(NumeroInforme);
    if (informe.isEmpty())
        return false;
    int inspector = informe.value(QStringLiteral("CodigoOperario")).toInt();
    // In a silent process, or when the user gives no code, nothing is posted.
    if (inspector == 0 && (inspector = InspectorPreguntado()) == 0)
        return false;
    QString grado = informe.value(QStringLiteral("GradoAvance")).toString();
    QString referencia = informe.value(QStringLiteral("NumeroDocumento")).toString();
    const bool dePedido = EsReferenciaPP(referencia);
    if (dePedido) {
        // An order line can be received in several parts; the ordering makes the lowest receipt
        // and line the one proposed.
        const QVariantMap recibida = bd::Fila(
            QStringLiteral("SELECT NumeroRegistro, Linea FROM LENTRADA WHERE NumeroPedido = ? AND LineaPedido = ? "
                           "ORDER BY NumeroRegistro, Linea"),
            {ParteReferenciaDocumento(QStringLiteral("PP"), referencia).trimmed().toInt(),
             ParteReferenciaDocumento(QStringLiteral("Lin"), referencia).trimmed().toInt()},
            bd::SiHayTabla());
        if (recibida.isEmpty()) {
            MensajeAviso(QStringLiteral("¡Debe realizar la recepción del pedido previamente!"));
            return false;
        }
        QString linea = recibida.value(QStringLiteral("NumeroRegistro")).toString() + QLatin1Char('/') +
                        recibida.value(QStringLiteral("Linea")).toString();
        if (Confirmado(QStringLiteral("El Documento de Registro de Entrada asociado es el ") + linea +
                       QStringLiteral(". ") + QStringLiteral("¿Desea escoger otro en su lugar?"))) {
            // The receipt lines of the same purchase order.
            QStringList opciones;
            for (const QVariantMap &fila : bd::Filas(
                     QStringLiteral("SELECT NumeroRegistro, Linea FROM LENTRADA WHERE NumeroPedido = ? ORDER BY "
                                    "NumeroRegistro, Linea"),
                     {ParteReferenciaDocumento(QStringLiteral("PP"), referencia).trimmed().toInt()}, bd::SiHayTabla()))
                opciones << fila.value(QStringLiteral("NumeroRegistro")).toString() + QLatin1Char('/') +
                                fila.value(QStringLiteral("Linea")).toString();
            const auto &elegir = TModuloDatos::Ganchos().SeleccionOpciones;
            const QString elegida =
                elegir ? elegir(QStringLiteral("Titulo=Líneas de Entrada"), opciones).trimmed() : QString();
            // Only a text from the offered list is taken, because it is stored as the report's
            // document and split into receipt and line later. Declining leaves the report bound to
            // the purchase order, so posting can be tried again.
            if (elegida.isEmpty() || elegida.startsWith(u"Cancelar") || !opciones.contains(elegida))
                return false;
            linea = elegida;
        }
        try {
            // From here the report belongs to the receipt line and no longer to the purchase
            // order. dePedido keeps its value and still holds back the warehouse transfer at the
            // end of this posting.
            bd::Ejecutar(QStringLiteral("UPDATE INSPECC SET NumeroDocumento = ? WHERE NumeroInforme = ?"),
                         {linea, NumeroInforme});
        } catch (const std::exception &) {
            throw EAbortProduccion(QStringLiteral("¡Error grabando la cabecera de la Inspección!"));
        }
        referencia = linea;
    }
    if (EsReferenciaOF(referencia)) {
        const int orden = ParteReferenciaDocumento(QStringLiteral("OF"), referencia).trimmed().toInt();
        const int secuencia = ParteReferenciaDocumento(QStringLiteral("SEC"), referencia).trimmed().toInt();
        const QVariantMap operacion = bd::Fila(
            QStringLiteral("SELECT CodigoComponente, NumeroOperacion, TipoOperacion, CodigoProceso FROM OORDEN "
                           "WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
            {orden, secuencia});
        if (operacion.isEmpty())
            return false;
        // The grade stored in the report wins; the user is asked only when there is none. "3"
        // stands for a finished operation and "2" for one still open.
        if (grado.isEmpty())
            grado = Confirmado(QStringLiteral("¿Desea que la operación queda terminada?")) ? QStringLiteral("3")
                                                                                           : QStringLiteral("2");
        const bool externa = operacion.value(QStringLiteral("TipoOperacion")).toString() == u"Externa";
        // An external operation's work report is filed under operator 0. DesactualizarInspeccion
        // searches by the same rule, so a change here has to be made there as well.
        const int operario = externa ? 0 : inspector;
        // The day is the report's and the hour is the current one. DesactualizarInspeccion finds
        // the work report again by this day and the inspection number, and reads the hour from the
        // row.
        const QDateTime fecha = Dia(informe.value(QStringLiteral("Fecha")).toDateTime());
        const QDateTime hora = HoraDelDia(Clock::Now());
        const Decimal cantidad = Cifra(informe.value(QStringLiteral("Cantidad")));
        const Decimal defectuosas = Cifra(informe.value(QStringLiteral("CantidadDefectuosas")));
        const Decimal recuperables = Cifra(informe.value(QStringLiteral("CantidadRecuperable")));
        // The next number over the whole table: 41 gives 42, and an empty table, whose maximum is
        // NULL, gives 1.
        const int numero = bd::Valor(QStringLiteral("SELECT MAX(NumeroParte) FROM PARTE")).toInt() + 1;
        // With 20 pieces inspected, 3 defective and 2 recoverable, 15 count as finished; with 5, 4
        // and 2 the result would be -1 and is held at 0. NumeroInformeInspeccion ties the row to
        // this report: the undoing searches by it, and AjustarPiezasContables passes over rows
        // that carry it.
        QVariantMap parte{
            {QStringLiteral("CodigoOperario"), operario},
            {QStringLiteral("Fecha"), fecha},
            {QStringLiteral("Hora"), hora},
            {QStringLiteral("NumeroParte"), numero},
            {QStringLiteral("FechaFinal"), fecha},
            {QStringLiteral("HoraFinal"), hora},
            {QStringLiteral("NumeroOrden"), orden},
            {QStringLiteral("NumeroSecuencia"), secuencia},
            {QStringLiteral("CodigoProceso"), operacion.value(QStringLiteral("CodigoProceso"))},
            {QStringLiteral("CodigoComponente"), operacion.value(QStringLiteral("CodigoComponente"))},
            {QStringLiteral("NumeroOperacion"), operacion.value(QStringLiteral("NumeroOperacion"))},
            // The good pieces: those inspected that are neither defective nor recoverable.
            {QStringLiteral("CantidadTerminada"),
             std::max(cantidad - defectuosas - recuperables, Decimal()).ToVariant()},
            {QStringLiteral("CantidadDefectuosas"), defectuosas.ToVariant()},
            {QStringLiteral("CantidadRecuperable"), recuperables.ToVariant()},
            {QStringLiteral("PiezasContables"), informe.value(QStringLiteral("PiezasContables"))},
            {QStringLiteral("NumeroInformeInspeccion"), NumeroInforme},
            {QStringLiteral("GradoAvance"), grado},
            {QStringLiteral("CodigoIncidencia"), 0},
            {QStringLiteral("NumeroMovimientoEntrada"), 0},
            {QStringLiteral("NumeroMovimientoDefect"), 0},
            {QStringLiteral("NumeroMovimientoSalida"), QString()},
        };
        // External work costs the amount stated in the report; own work costs the inspector's
        // hourly rate and the time spent.
        if (externa) {
            parte.insert(QStringLiteral("Importe"), Cifra(informe.value(QStringLiteral("Importe"))).ToVariant());
        } else {
            parte.insert(
                QStringLiteral("TarifaOperario"),
                Cifra(bd::Valor(QStringLiteral("SELECT TarifaHoraria FROM OPERARIO WHERE Codigo = ?"), {inspector}))
                    .ToVariant());
            parte.insert(QStringLiteral("TiempoOperario"), Cifra(informe.value(QStringLiteral("Tiempo"))).ToVariant());
        }
        InsertarFila(QStringLiteral("PARTE"), parte);
        // ActualizarParte is given just the four key values, so the row has to be stored before. A
        // refusal raises, which takes the stored row back as well.
        if (!ActualizarParte(operario, fecha, hora, numero))
            throw EAbortProduccion(QStringLiteral("¡Error actualizando el parte de trabajo!"));
        // Last, because this inspection may decide whether the operation's other work reports
        // still count pieces.
        AjustarPiezasContables(orden, secuencia);
    } else if (informe.value(QStringLiteral("PiezasContables")).toString() == u"SI") {
        const TLineaEntrada linea = LineaEntradaDe(referencia);
        if (!linea.Valida)
            return false;
        const QVariantMap entrada = bd::Fila(QStringLiteral("SELECT Fecha FROM ENTRADA WHERE NumeroRegistro = ?"),
                                             {linea.Registro}, bd::SiHayTabla());
        // Read before any update: the old quantity taken from this row is needed below to
        // recognise the material report.
        const QVariantMap recibida =
            bd::Fila(QStringLiteral("SELECT * FROM LENTRADA WHERE NumeroRegistro = ? AND Linea = ?"),
                     {linea.Registro, linea.Linea}, bd::SiHayTabla());
        if (entrada.isEmpty() || recibida.isEmpty())
            return false;
        const Decimal inspeccionada = Cifra(informe.value(QStringLiteral("Cantidad")));
        const Decimal anterior = Cifra(recibida.value(QStringLiteral("Cantidad")));
        const QString destino = recibida.value(QStringLiteral("Destino")).toString();
        const QString material = recibida.value(QStringLiteral("CodigoArticulo")).toString();
        // Goods received for an order operation are corrected in place, and just when the counted
        // quantity differs. Other goods skip this block and go to the transfer below.
        if (inspeccionada != anterior && EsReferenciaOF(destino)) {
            const int orden = ParteReferenciaDocumento(QStringLiteral("OF"), destino).trimmed().toInt();
            const int operacion =
                bd::Valor(QStringLiteral("SELECT NumeroOperacion FROM OORDEN WHERE NumeroOrden = ? AND "
                                         "NumeroSecuencia = ?"),
                          {orden, ParteReferenciaDocumento(QStringLiteral("SEC"), destino).trimmed().toInt()})
                    .toInt();
            try {
                bd::Ejecutar(QStringLiteral("UPDATE LENTRADA SET Cantidad = ? WHERE NumeroRegistro = ? AND Linea = ?"),
                             {inspeccionada.ToVariant(), linea.Registro, linea.Linea});
            } catch (const std::exception &) {
                throw EAbortProduccion(QStringLiteral("¡Ha sido imposible editar la Línea de Entrada ") +
                                       QString::number(linea.Registro) + QLatin1Char('/') +
                                       QString::number(linea.Linea) + QStringLiteral("!"));
            }
            const int movimiento = recibida.value(QStringLiteral("NumeroMovimiento")).toInt();
            // 0 means that the receipt line made no stock movement, so there is none to correct.
            if (movimiento != 0)
                CambiarCantidadMovimiento(movimiento, inspeccionada);
            // The material report has no link to the receipt line, so it is recognised by order,
            // material, operation, receipt date and the old quantity. If 100 were received and 95
            // counted, the search is for 100 and the row found is set to 95. The first match by
            // component and line is used, and finding none is not an error.
            const QVariantMap consumo =
                bd::Fila(QStringLiteral(
                             "SELECT CodigoComponente, Linea, NumeroMovimiento FROM PARTMAT WHERE NumeroOrden = ? AND "
                             "CodigoMaterial = ? AND NumeroOperacion = ? AND Fecha = ? AND Cantidad = ? ORDER BY "
                             "CodigoComponente, Linea"),
                         {orden, material, operacion, entrada.value(QStringLiteral("Fecha")), anterior.ToVariant()});
            if (!consumo.isEmpty()) {
                const QString componente = consumo.value(QStringLiteral("CodigoComponente")).toString();
                try {
                    bd::Ejecutar(
                        QStringLiteral("UPDATE PARTMAT SET Cantidad = ? WHERE NumeroOrden = ? AND "
                                       "CodigoComponente = ? AND Linea = ?"),
                        {inspeccionada.ToVariant(), orden, componente, consumo.value(QStringLiteral("Linea"))});
                } catch (const std::exception &) {
                    throw EAbortProduccion(QStringLiteral("¡Ha sido imposible editar el Parte de Materiales ") +
                                           QString::number(orden) + QLatin1Char('/') + componente + QLatin1Char('/') +
                                           consumo.value(QStringLiteral("Linea")).toString() + QStringLiteral("!"));
                }
                // The consumption has a stock movement of its own, apart from the receipt's, and
                // both must follow the counted quantity.
                if (const int propio = consumo.value(QStringLiteral("NumeroMovimiento")).toInt(); propio != 0)
                    CambiarCantidadMovimiento(propio, inspeccionada);
            }
        }
        // Goods bound for an order operation stay out of the transfer, and so do those whose
        // report was still bound to a purchase order when this posting began.
        if (!dePedido && !EsReferenciaOF(destino))
            Traspasar(NumeroInforme, referencia, inspeccionada);
    }
    // Writes back what was asked for during the posting. Both fields go in one update; one that
    // was already filled receives its own value again. The grade can still be empty for a receipt,
    // as only order operations ask for it.
    if (informe.value(QStringLiteral("CodigoOperario")).toInt() == 0 ||
        informe.value(QStringLiteral("GradoAvance")).toString().isEmpty()) {
        try {
            bd::Ejecutar(
                QStringLiteral("UPDATE INSPECC SET CodigoOperario = ?, GradoAvance = ? WHERE NumeroInforme = ?"),
                {inspector, grado, NumeroInforme});
        } catch (const std::exception &) {
            throw EAbortProduccion(QStringLiteral("¡Error grabando la cabecera de la Inspección!"));
        }
    }
    return true;
}

// Public entry that opens the unit. It answers true even when there was nothing to undo; only a
// failure gives false.
bool TMDProduccion::DesactualizaInspeccion(int NumeroInforme, const QString &DatosAnteriores)
{
    return EnUnidad([&] {
        DesactualizarInspeccion(NumeroInforme, DatosAnteriores);
        return true;
    });
}

// Reverses the work report of an order operation: it finds the row by operator, day and inspection
// number, undoes its effects, deletes it and lets the operation's other reports count again if
// need be. Reports on receipts return without any change. DatosAnteriores holds the report's
// values from before an edit, as the work report was filed under those.
void TMDProduccion::DesactualizarInspeccion(int NumeroInforme, const QString &DatosAnteriores)
{
    const QVariantMap informe = InformeInspeccion(NumeroInforme);
    const QString referencia = informe.value(QStringLiteral("NumeroDocumento")).toString();
    if (informe.isEmpty() || !EsReferenciaOF(referencia))
        return;
    const int orden = ParteReferenciaDocumento(QStringLiteral("OF"), referencia).trimmed().toInt();
    const int secuencia = ParteReferenciaDocumento(QStringLiteral("SEC"), referencia).trimmed().toInt();
    const QVariantMap operacion = bd::Fila(
        QStringLiteral("SELECT NumeroOrden, TipoOperacion FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
        {orden, secuencia});
    if (operacion.isEmpty())
        return;
    int operario = informe.value(QStringLiteral("CodigoOperario")).toInt();
    QDateTime fecha = informe.value(QStringLiteral("Fecha")).toDateTime();
    if (operacion.value(QStringLiteral("TipoOperacion")).toString() == u"Externa") {
        // The same 0 that Inspeccionar files external work under; the previous operator does not
        // matter here.
        operario = 0;
    } else if (const int anterior = ValorDatosAnteriores(DatosAnteriores, QStringLiteral("CodigoOperario")).toInt();
               anterior != 0) {
        operario = anterior;
        // Once the operator comes from the earlier values the date must too, as the two belong to
        // the same key. ISO text is tried first and then day/month/year; text in neither form
        // leaves the date invalid.
        fecha = QDateTime::fromString(ValorDatosAnteriores(DatosAnteriores, QStringLiteral("Fecha")), Qt::ISODate);
        if (!fecha.isValid())
            fecha = QDateTime(QDate::fromString(ValorDatosAnteriores(DatosAnteriores, QStringLiteral("Fecha")),
                                                QStringLiteral("dd/MM/yyyy")),
                              QTime(0, 0));
    }
    // The inspection number in the condition spares the operator's other work reports of that day.
    for (const QVariantMap &parte :
         bd::Filas(QStringLiteral("SELECT CodigoOperario, Fecha, Hora, NumeroParte FROM PARTE WHERE CodigoOperario = ? "
                                  "AND Fecha = ? AND NumeroInformeInspeccion = ?"),
                   {operario, Dia(fecha), NumeroInforme})) {
        const TClaveParte clave{operario, Dia(fecha), parte.value(QStringLiteral("Hora")).toDateTime(),
                                parte.value(QStringLiteral("NumeroParte")).toInt()};
        // The effects are undone while the row still exists, since the call gets nothing but its
        // key. Deleting first would leave nothing to undo them from.
        if (!DesactualizarParte(clave.CodigoOperario, clave.Fecha, clave.Hora, clave.NumeroParte))
            throw EAbortProduccion(QStringLiteral("¡Error desactualizando el Parte!"));
        try {
            bd::Ejecutar(QStringLiteral("DELETE FROM PARTE WHERE ") + CondicionClave(), ValoresClave(clave));
        } catch (const std::exception &) {
            throw EAbortProduccion(QStringLiteral("¡Error eliminando el Parte!"));
        }
    }
    // Runs after the deletion, and also when no work report was found, so that the pieces counted
    // by the operation match the inspections that remain.
    AjustarPiezasContables(orden, secuencia);
}

// Public entry; the posting and the undoing call the inner method directly because they already
// run in a unit.
bool TMDProduccion::AjustaPiezasContablesPartes(int NumeroOrden, int NumeroSecuencia)
{
    return EnUnidad([&] {
        AjustarPiezasContables(NumeroOrden, NumeroSecuencia);
        return true;
    });
}

// Pieces are to be counted once: by the operation's inspections if one of them counts pieces,
// otherwise by its ordinary work reports. Rows that come from an inspection are left alone, and
// rows already in the right state are not selected, so a second call finds nothing to change.
void TMDProduccion::AjustarPiezasContables(int NumeroOrden, int NumeroSecuencia)
{
    // The value to switch away from, not the one wanted. With a counting inspection the rows at
    // "SI" are read and become "NO"; without one, or without a quality module, those at "NO"
    // become "SI".
    const QString cuentan = MDCalidad && MDCalidad->HayInspeccionConPiezasContables(NumeroOrden, NumeroSecuencia)
                                ? QStringLiteral("SI")
                                : QStringLiteral("NO");
    const QString nuevo = cuentan == u"SI" ? QStringLiteral("NO") : QStringLiteral("SI");
    for (const QVariantMap &parte : bd::Filas(
             QStringLiteral("SELECT CodigoOperario, Fecha, Hora, NumeroParte FROM PARTE WHERE NumeroOrden = ? AND "
                            "NumeroSecuencia = ? AND (NumeroInformeInspeccion IS NULL OR "
                            "NumeroInformeInspeccion = 0) AND PiezasContables = ?"),
             {NumeroOrden, NumeroSecuencia, cuentan})) {
        const TClaveParte clave{
            parte.value(QStringLiteral("CodigoOperario")).toInt(), parte.value(QStringLiteral("Fecha")).toDateTime(),
            parte.value(QStringLiteral("Hora")).toDateTime(), parte.value(QStringLiteral("NumeroParte")).toInt()};
        const QString fallo = QStringLiteral("¡El parte no ha sido correctamente registrado!");
        // A row is undone under its old setting, then changed, then posted under the new one.
        // Changing it while posted would make the undoing work from a setting that the posting did
        // not use.
        if (!DesactualizarParte(clave.CodigoOperario, clave.Fecha, clave.Hora, clave.NumeroParte))
            throw EAbortProduccion(fallo);
        try {
            // The movement numbers are cleared as well, so that the new posting starts from a row
            // that refers to no movement. The new value comes first in the list because its
            // placeholder stands before those of the key.
            bd::Ejecutar(QStringLiteral("UPDATE PARTE SET PiezasContables = ?, NumeroMovimientoEntrada = 0, "
                                        "NumeroMovimientoDefect = 0, NumeroMovimientoSalida = '' WHERE ") +
                             CondicionClave(),
                         QVariantList{nuevo} + ValoresClave(clave));
        } catch (const std::exception &) {
            throw EAbortProduccion(fallo);
        }
        if (!ActualizarParte(clave.CodigoOperario, clave.Fecha, clave.Hora, clave.NumeroParte))
            throw EAbortProduccion(fallo);
    }
}

bool TMDProduccion::AsignaEstadoInspeccion(int NumeroInforme)
{
    // Number 0 stands for "no report" and succeeds without any work.
    return NumeroInforme == 0 || AsignaEstadoInspeccionLineas(NumeroInforme);
}

void TMDProduccion::CumplimentaInspeccion(int NumeroInforme, const QString &Estado)
{
    CumplimentaInspeccionLineas(NumeroInforme, Estado);
}

bool TMDProduccion::EliminarInformeInspeccion(const QString &NumeroDocumento)
{
    // The reference's own reports and those of its lines ("1200/1"; "12001" is another document).
    const QString condicion = QStringLiteral("NumeroDocumento = ? OR (NumeroDocumento >= ? AND NumeroDocumento <= ?)");
    // The bounds are compared as text: "1200/1" and "1200/25" lie between "1200/" and "1200/z",
    // because digits sort after "/" and before "z".
    const QVariantList valores{NumeroDocumento, NumeroDocumento + QLatin1Char('/'),
                               NumeroDocumento + QStringLiteral("/z")};
    return EnUnidad([&] {
        // The lines go first, since they are found through the INSPECC rows; with the headers gone
        // the subquery would select nothing and the lines would stay behind.
        bd::Ejecutar(QStringLiteral("DELETE FROM LINSPECC WHERE NumeroInforme IN (SELECT NumeroInforme FROM INSPECC "
                                    "WHERE ") +
                         condicion + QLatin1Char(')'),
                     valores);
        bd::Ejecutar(QStringLiteral("DELETE FROM INSPECC WHERE ") + condicion, valores);
        return true;
    });
}

// Accepts nothing but an "II:" reference to an existing inspection report. What all the new
// reports share is gathered once in comun, and one report is then written for each kind of
// rejected quantity.
bool TMDProduccion::GenerarInformeNoConformidad(const QString &NumeroDocumento)
{
    if (!EsReferenciaII(NumeroDocumento))
        return false;
    const QVariantMap informe =
        InformeInspeccion(ParteReferenciaDocumento(QStringLiteral("II"), NumeroDocumento).trimmed().toInt());
    if (informe.isEmpty())
        return false;
    const QString inspeccionado = informe.value(QStringLiteral("NumeroDocumento")).toString();
    // The new reports refer to the inspection report, not to the document it inspected; that
    // document just supplies the article and the account.
    QVariantMap comun{{QStringLiteral("NumeroDocumento"), NumeroDocumento},
                      {QStringLiteral("Situacion"), QStringLiteral("No Resuelto")}};
    if (EsReferenciaOF(inspeccionado)) {
        const int orden = ParteReferenciaDocumento(QStringLiteral("OF"), inspeccionado).trimmed().toInt();
        comun.insert(QStringLiteral("Origen"), QStringLiteral("Op.Interna"));
        comun.insert(
            QStringLiteral("CodigoArticulo"),
            bd::Valor(QStringLiteral("SELECT CodigoComponente FROM OORDEN WHERE NumeroOrden = ? AND "
                                     "NumeroSecuencia = ?"),
                      {orden, ParteReferenciaDocumento(QStringLiteral("SEC"), inspeccionado).trimmed().toInt()})
                .toString());
        comun.insert(QStringLiteral("CodigoCuenta"),
                     bd::Valor(QStringLiteral("SELECT CodigoCliente FROM ORDEN WHERE Numero = ?"), {orden})
                         .toString()
                         .trimmed()
                         .toInt());
    } else {
        // Whatever is not an order operation is read as a receipt, so the account is the receipt's
        // supplier. A receipt that is not found leaves the account at 0.
        const int registro = ParteReferenciaDocumento(QStringLiteral("Doc"), inspeccionado).trimmed().toInt();
        const QString textoLinea = ParteReferenciaDocumento(QStringLiteral("Lin"), inspeccionado);
        comun.insert(QStringLiteral("Origen"), QStringLiteral("Proveedor"));
        comun.insert(QStringLiteral("CodigoCuenta"),
                     bd::Valor(QStringLiteral("SELECT CodigoProveedor FROM ENTRADA WHERE NumeroRegistro = ?"),
                               {registro}, bd::SiHayTabla())
                         .toString()
                         .trimmed()
                         .toInt());
        QString articulo =
            bd::Valor(QStringLiteral("SELECT CodigoArticulo FROM LENTRADA WHERE NumeroRegistro = ? AND "
                                     "Linea = ?"),
                      {registro, textoLinea.isEmpty() ? 1 : textoLinea.trimmed().toInt()}, bd::SiHayTabla())
                .toString();
        // A line received for an order operation holds an "OF:" reference instead of an article
        // code; it is replaced by the component which that operation makes.
        if (EsReferenciaOF(articulo))
            articulo = bd::Valor(QStringLiteral("SELECT CodigoComponente FROM OORDEN WHERE NumeroOrden = ? AND "
                                                "NumeroSecuencia = ?"),
                                 {ParteReferenciaDocumento(QStringLiteral("OF"), articulo).trimmed().toInt(),
                                  ParteReferenciaDocumento(QStringLiteral("SEC"), articulo).trimmed().toInt()})
                           .toString();
        comun.insert(QStringLiteral("CodigoArticulo"), articulo);
    }
    const QDateTime hoy(Clock::Now().date(), QTime(0, 0));
    // One unit for up to three rows, so a failure on a later one takes the earlier ones back.
    return EnUnidad([&] {
        for (const auto &[campo, tipo] :
             {std::pair{QStringLiteral("CantidadDefectuosas"), QStringLiteral("Inutilidad")},
              std::pair{QStringLiteral("CantidadRetenida"), QStringLiteral("Retenida")},
              std::pair{QStringLiteral("CantidadRecuperable"), QStringLiteral("Recuperable")}}) {
            // With 3 defective, 0 retained and 2 recoverable pieces, two reports arise:
            // "Inutilidad" for 3 and "Recuperable" for 2. If all three are zero the method writes
            // nothing and still answers true.
            const Decimal cantidad = Cifra(informe.value(campo));
            if (cantidad.IsZero())
                continue;
            QVariantMap fila = comun;
            fila.insert(QStringLiteral("Fecha"), hoy);
            fila.insert(QStringLiteral("Cantidad"), cantidad.ToVariant());
            fila.insert(QStringLiteral("TipoNC"), tipo);
            if (InsertarNumerado(QStringLiteral("NOCONFM"), QStringLiteral("NumeroInforme"), fila) == 0)
                throw EAbortProduccion(QStringLiteral("¡No ha sido posible grabar el Informe de No Conformidad!"));
        }
        return true;
    });
}

// Public entry that opens the unit; Inspeccionar calls Traspasar directly within its own.
bool TMDProduccion::TraspasaMaterialInspeccionado(int NumeroInforme, const QString &NumeroDocumento,
                                                  const Decimal &Cantidad)
{
    return EnUnidad([&] {
        Traspasar(NumeroInforme, NumeroDocumento, Cantidad);
        return true;
    });
}

// Moves accepted goods from the quality warehouse to the output warehouse with a pair of movements
// copied from the receipt's. It can be repeated for the same report: the earlier pair is removed
// first, so the quantity replaces the old one and is not added to it.
void TMDProduccion::Traspasar(int NumeroInforme, const QString &NumeroDocumento, const Decimal &Cantidad)
{
    const TLineaEntrada linea = LineaEntradaDe(NumeroDocumento);
    // Without a line there is no single receipt movement to start from, and without the warehouse
    // module no movement can be written. Either way the call ends quietly.
    if (!linea.Valida || !MDAlmacen)
        return;
    const QVariantMap almacenes = bd::Fila(QStringLiteral("SELECT AlmacenCalidad, AlmacenSalida FROM PARAALMA"));
    const QString calidad = almacenes.value(QStringLiteral("AlmacenCalidad")).toString();
    const QVariantMap recepcion =
        bd::Fila(QStringLiteral("SELECT * FROM MOVIMTO WHERE NumeroDocumento = ? AND LineaDocumento = ? AND "
                                "TipoMovimiento = 'EC' AND CodigoAlmacen = ? ORDER BY Numero"),
                 {linea.Registro, linea.Linea, calidad});
    // No "EC" movement in the quality warehouse means that the goods were not received there, so
    // there is nothing to bring out.
    if (recepcion.isEmpty())
        return;
    const QString articulo = recepcion.value(QStringLiteral("CodigoArticulo")).toString();
    EliminarTraspasos(NumeroInforme, articulo);
    // Tested after the removal on purpose: a quantity of zero takes back an earlier transfer and
    // writes no new one.
    if (Cantidad.IsZero())
        return;
    // Price, lot, expiry date and version come from the receipt movement, so the goods keep their
    // identity in the other warehouse; day and hour are those of the transfer.
    TDatosMovimiento datos;
    datos.CodigoArticulo = articulo;
    datos.Fecha = QDateTime(Clock::Now().date(), QTime(0, 0));
    datos.Hora = HoraDelDia(Clock::Now());
    datos.Cantidad = Cantidad;
    datos.Precio = Cifra(recepcion.value(QStringLiteral("Precio")));
    datos.Importe = Cifra(recepcion.value(QStringLiteral("Importe")));
    datos.NumeroDocumento = NumeroInforme;
    datos.NumeroLote = recepcion.value(QStringLiteral("NumeroLote")).toString();
    datos.FechaCaducidad = recepcion.value(QStringLiteral("FechaCaducidad")).toDateTime();
    datos.Version = recepcion.value(QStringLiteral("Version")).toString();
    // Together with NumeroDocumento this is the mark by which EliminarTraspasos finds the pair;
    // the two texts must stay the same.
    datos.Observaciones = QStringLiteral("II:") + QString::number(NumeroInforme);
    // "ST" takes the quantity out of the quality warehouse and "ET" brings the same quantity into
    // the output warehouse. Both are needed for the total stock to stay equal, so a refusal of
    // either raises and undoes the pair.
    for (const auto &[tipo, almacen] :
         {std::pair{QStringLiteral("ST"), calidad},
          std::pair{QStringLiteral("ET"), almacenes.value(QStringLiteral("AlmacenSalida")).toString()}}) {
        datos.TipoMovimiento = tipo;
        datos.CodigoAlmacen = almacen;
        int numero = 0;
        if (!MDAlmacen->InsertarMovimiento(datos, {}, numero))
            throw EAbortProduccion(
                QStringLiteral("¡Ha sido imposible traspasar los artículos desde el almacén de calidad!"));
    }
}

// Public entry that opens the unit; Traspasar uses the inner method within the unit already open.
bool TMDProduccion::EliminaTraspasosMaterialInspeccionado(int NumeroInforme, const QString &CodigoArticulo)
{
    return EnUnidad([&] {
        EliminarTraspasos(NumeroInforme, CodigoArticulo);
        return true;
    });
}

// For report 57 it removes the "ST" and "ET" movements of the article whose document number is 57
// and whose remark is "II:57". Each one goes through the warehouse module and not through a plain
// DELETE, and the first refusal raises, so a pair is not left half removed. Finding none is not an
// error.
void TMDProduccion::EliminarTraspasos(int NumeroInforme, const QString &CodigoArticulo)
{
    if (!MDAlmacen)
        return;
    // Only this report's transfers: other documents' "ST"/"ET" may carry the same number.
    for (const QVariantMap &movimiento :
         bd::Filas(QStringLiteral(
                       "SELECT Numero FROM MOVIMTO WHERE CodigoArticulo = ? AND TipoMovimiento IN ('ST', 'ET') AND "
                       "NumeroDocumento = ? AND Observaciones = ? ORDER BY Numero"),
                   {CodigoArticulo, NumeroInforme, QStringLiteral("II:") + QString::number(NumeroInforme)}))
        if (!MDAlmacen->EliminarMovimiento(movimiento.value(QStringLiteral("Numero")).toInt()))
            throw EAbortProduccion(QStringLiteral("¡Movimiento ") +
                                   movimiento.value(QStringLiteral("Numero")).toString() +
                                   QStringLiteral(" no eliminado!"));
}

} // namespace qvn
