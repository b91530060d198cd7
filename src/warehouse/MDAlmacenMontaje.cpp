// Assembly movements of kits: a kit sale first assembles the kit in the ledger
// (an entry of the kit at its assembly cost and exits of its components, 8.64
// seconds before the sale), a return disassembles it 8.64 seconds after, and a
// kit's production entry takes its components out.
#include "MDAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <platform/sql/SqlEngine.h>

#include <QSet>

namespace qvn {

namespace {

constexpr qint64 MsDia = 86400000;
constexpr qint64 MsDesfase = 8640;         // 0.0001 of a day
// 86382720 ms, that is 23:59:42.720. A return up to this time can be moved 8.64 seconds on and
// stay within the day.
constexpr qint64 MsFinDia = MsDia - 17280; // 0.9998 of a day

struct TComponente
{
    QString CodigoArticulo;
    QString CodigoRuta;
    Decimal Cantidad;
    QString Tipo;
};

// The date and time of the assembly movements of a kit movement at (Fecha, Hora).
void PuntoMontaje(bool Devolucion, const QDateTime &Fecha, const QDateTime &Hora, QDateTime &FechaMontaje,
                  QDateTime &HoraMontaje)
{
    // Only the time of Hora and the date of Fecha count, as the ledger keeps the two in separate
    // columns.
    const qint64 t = Hora.time().msecsSinceStartOfDay();
    QDate dia = Fecha.date();
    qint64 nueva;
    if (Devolucion) {
        // A return at 10:00:00 is disassembled at 10:00:08.640, so the kit is back in stock before
        // it is taken apart.
        nueva = t + MsDesfase;
        // Past 23:59:42.720 the disassembly goes to 00:00:08.640 of the next day.
        if (t > MsFinDia) {
            dia = dia.addDays(1);
            nueva = MsDesfase;
        }
    } else {
        nueva = t - MsDesfase;
        // A sale at 00:00:05 would give a negative time, so its assembly is dated the day before
        // at 23:59:42.720. A sale at 10:00:00 gets 09:59:51.360.
        if (t < MsDesfase) {
            dia = dia.addDays(-1);
            nueva = MsFinDia;
        }
    }
    // Fecha carries midnight and Hora carries BaseDate. EliminarMontaje compares both for equality
    // to find the rows again, so their form has to stay the same.
    FechaMontaje = QDateTime(dia, QTime(0, 0));
    HoraMontaje = QDateTime(BaseDate(), QTime::fromMSecsSinceStartOfDay(int(nueva)));
}

} // namespace

// The general parameter and the article both have to allow it. "SI" and "AUTO" count alike here;
// they differ only in that InsertarMontaje asks the user under "SI".
bool TMDAlmacen::TieneMontajeAutomatico(const QString &CodigoArticulo)
{
    const QString montaje = Parametro(QStringLiteral("MontajeAutomatico"));
    if (montaje != u"SI" && montaje != u"AUTO")
        return false;
    return bd::Valor(QStringLiteral("SELECT MontajeAutomatico FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo},
                     *Enlace())
               .toString()
               .trimmed() == u"SI";
}

namespace {

// The components a kit moves (sub-assemblies left out); none while the
// company has no structures.
QList<TComponente> Componentes(sql::Connection &Enlace, const QString &Kit)
{
    QList<TComponente> lista;
    try {
        std::unique_ptr<sql::Statement> consulta = Enlace.Prepare(
            QStringLiteral(
                "SELECT CodigoArticulo, CodigoRuta, Cantidad, Tipo FROM fnZembro_ExplosionComponentes(?, '') "
                "WHERE Tipo <> 'Conjunto'"),
            {.oneStatement = true});
        consulta->Bind(0, Kit);
        consulta->Execute();
        while (consulta->Next())
            lista.append({consulta->Value(0).toString(), consulta->Value(1).toString(),
                          Decimal::FromVariant(consulta->Value(2)).value_or(Decimal()),
                          consulta->Value(3).toString().trimmed()});
    } catch (const sql::SqlError &error) {
        // Only a missing object is taken for a company without structures. Other errors are passed
        // on, since an empty list would make the callers leave the components untouched without
        // notice.
        if (error.kind() != sql::SqlError::Kind::MissingObject)
            throw;
    }
    return lista;
}

bool MontajeActivo(const QString &Parametro)
{
    return Parametro == u"SI" || Parametro == u"AUTO";
}

} // namespace

// An extension that implements the method replaces this one completely. Otherwise the work runs
// within EnTransaccion, because one kit movement books several rows that belong together.
bool TMDAlmacen::InsertarMovimientosMontaje(int NumeroMovimiento)
{
    if (MetodoExtImplementado(QStringLiteral("InsertarMovimientosMontaje")) && MDAlmacenExt)
        return MDAlmacenExt->InsertarMovimientosMontaje(NumeroMovimiento);
    return EnTransaccion([&] { return InsertarMontaje(NumeroMovimiento); });
}

// Returns true also when there is nothing to assemble: the option is off, the article is no
// automatic kit, it has no components or the user declines. False means that the movement does not
// exist or that a booking failed.
bool TMDAlmacen::InsertarMontaje(int NumeroMovimiento)
{
    const QString montaje = Parametro(QStringLiteral("MontajeAutomatico"));
    if (!MontajeActivo(montaje) || NumeroMovimiento == 0)
        return true;
    std::unique_ptr<sql::Statement> fila = Enlace()->Prepare(
        QStringLiteral("SELECT CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, CodigoAlmacen, Cantidad, "
                       "NumeroDocumento, LineaDocumento, NumeroLote, FechaCaducidad, Version, Observaciones, "
                       "PrecioMedio FROM MOVIMTO WHERE Numero = ?"),
        {.oneStatement = true});
    fila->Bind(0, NumeroMovimiento);
    fila->Execute();
    if (!fila->Next())
        return false;
    TDatosMovimiento kit;
    kit.CodigoArticulo = fila->Value(0).toString();
    kit.Fecha = fila->Value(1).toDateTime();
    kit.Hora = fila->Value(2).toDateTime();
    kit.TipoMovimiento = fila->Value(3).toString().trimmed();
    kit.CodigoCuenta = fila->Value(4).toInt();
    kit.CodigoAlmacen = fila->Value(5).toString();
    kit.Cantidad = Decimal::FromVariant(fila->Value(6)).value_or(Decimal());
    kit.NumeroDocumento = fila->Value(7).toInt();
    kit.LineaDocumento = fila->Value(8).toInt();
    kit.NumeroLote = fila->Value(9).toString();
    kit.FechaCaducidad = fila->Value(10).toDateTime();
    kit.Version = fila->Value(11).toString();
    kit.Observaciones = fila->Value(12).toString();
    // The kit's average price on its own movement, needed below to value the disassembly of a
    // return.
    const Decimal precioMedioKit = Decimal::FromVariant(fila->Value(13)).value_or(Decimal());
    // Frees the statement before the queries and bookings that follow.
    fila.reset();
    if (!TieneMontajeAutomatico(kit.CodigoArticulo))
        return true;
    const QList<TComponente> componentes = Componentes(*Enlace(), kit.CodigoArticulo);
    if (componentes.isEmpty())
        return true;
    const bool venta = kit.TipoMovimiento == u"SV";
    const bool devolucion = kit.TipoMovimiento == u"EDV";
    // Only sales and returns under "SI" ask; "AUTO" and the other movement types go straight on.
    // The answer starts as "NO", so without a reply nothing is booked.
    if (montaje == u"SI" && (venta || devolucion)) {
        QString respuesta = QStringLiteral("NO");
        MensajeConfirmacion(venta ? QStringLiteral("¿Desea incluir los movimientos de montaje ahora?")
                                  : QStringLiteral("¿Desea realizar los movimientos de desmontaje ahora?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta == u"NO")
            return true;
    }
    // The copy keeps the document, line, account and warehouse of the kit's movement.
    // EliminarMontaje finds the rows by that document and line.
    TDatosMovimiento movimiento = kit;
    // Anything but a return gets the earlier point, a production entry included, so the components
    // leave before the kit comes in.
    PuntoMontaje(devolucion, kit.Fecha, kit.Hora, movimiento.Fecha, movimiento.Hora);
    movimiento.Ubicacion.clear();
    int numero = 0;
    // A sale first brings the kit in, a return takes it out. For any other movement the ledger
    // already holds the kit's own row, and only the components are booked.
    if (venta || devolucion) {
        movimiento.TipoMovimiento = venta ? QStringLiteral("EOF") : QStringLiteral("SOF");
        const auto &coste = Ganchos().PrecioCosteMontaje;
        // A sale's assembly is valued by the PrecioCosteMontaje hook, or by a default Decimal when
        // none is set; a return's disassembly uses the average price read from the movement.
        movimiento.Precio = venta ? (coste ? coste(kit.CodigoArticulo, {}) : Decimal()) : precioMedioKit;
        movimiento.Importe = movimiento.Cantidad * movimiento.Precio;
        if (!Contabilizar(movimiento, {}, numero))
            return false;
    }
    // The batch is the kit's and not the components'. It is cleared only now because the kit's own
    // row above needs it.
    movimiento.NumeroLote.clear();
    for (const TComponente &componente : componentes) {
        movimiento.CodigoArticulo = componente.CodigoArticulo;
        movimiento.Version = componente.CodigoRuta;
        // The structure's quantities are per kit: 2 of a component for 3 kits move 6.
        movimiento.Cantidad = componente.Cantidad * kit.Cantidad;
        if (devolucion) {
            // On a return the components come back into stock, each at its average price. Waste is
            // not told apart here, as it is below.
            movimiento.TipoMovimiento = QStringLiteral("EOF");
            movimiento.Precio = PrecioMedio(componente.CodigoArticulo);
        } else {
            // Waste is produced by the assembly, so it enters as EDE while the other components go
            // out as SOF.
            movimiento.TipoMovimiento =
                componente.Tipo == u"Desperdicio" ? QStringLiteral("EDE") : QStringLiteral("SOF");
            movimiento.Precio = Decimal();
        }
        movimiento.Importe = movimiento.Cantidad * movimiento.Precio;
        // A failed booking stops the loop, and the false goes up through EnTransaccion.
        if (!Contabilizar(movimiento, {}, numero))
            return false;
    }
    return true;
}

// The counterpart of InsertarMovimientosMontaje, with the same precedence for an extension.
bool TMDAlmacen::EliminarMovimientosMontaje(int NumeroMovimiento)
{
    if (MetodoExtImplementado(QStringLiteral("EliminarMovimientosMontaje")) && MDAlmacenExt)
        return MDAlmacenExt->EliminarMovimientosMontaje(NumeroMovimiento);
    return EnTransaccion([&] { return EliminarMontaje(NumeroMovimiento); });
}

// The kit's movement must still be in the ledger when this runs: its type, document, date and time
// are what the assembly rows are found by.
bool TMDAlmacen::EliminarMontaje(int NumeroMovimiento)
{
    if (!MontajeActivo(Parametro(QStringLiteral("MontajeAutomatico"))) || NumeroMovimiento == 0)
        return true;
    std::unique_ptr<sql::Statement> fila = Enlace()->Prepare(
        QStringLiteral("SELECT CodigoArticulo, TipoMovimiento, NumeroDocumento, LineaDocumento, Fecha, Hora "
                       "FROM MOVIMTO WHERE Numero = ?"),
        {.oneStatement = true});
    fila->Bind(0, NumeroMovimiento);
    fila->Execute();
    if (!fila->Next())
        return false;
    const QString kit = fila->Value(0).toString();
    const QString tipo = fila->Value(1).toString().trimmed();
    const int documento = fila->Value(2).toInt();
    const int linea = fila->Value(3).toInt();
    const QDateTime fecha = fila->Value(4).toDateTime();
    const QDateTime hora = fila->Value(5).toDateTime();
    fila.reset();
    if (!TieneMontajeAutomatico(kit))
        return true;
    const bool sinDocumento = documento == 0 && linea == 0;
    // A production entry without document and line removes no component rows.
    if (tipo == u"EOF" && sinDocumento)
        return true;
    // The kit itself is in the set because a sale or a return also booked a row of the kit. Codes
    // are put in upper case here and in the loop below, so a difference in case does not hide a
    // row.
    QSet<QString> articulos{kit.toUpper()};
    for (const TComponente &componente : Componentes(*Enlace(), kit))
        articulos.insert(componente.CodigoArticulo.toUpper());

    // A kit sale's assembly rows, waste entries included (they belong to the
    // same sale); for other kit movements the rows from the day before on, as
    // a production entry early in the day dates its components the day before.
    // Without document and line the rows are told by the assembly's own date and time.
    QString sentencia = QStringLiteral("SELECT Numero, TipoMovimiento, CodigoArticulo FROM MOVIMTO "
                                       "WHERE NumeroDocumento = ? AND LineaDocumento = ? AND Numero <> ?");
    // The values follow the order of the question marks, so each condition added to the statement
    // has to append its value at the same step. The third one keeps the kit's own movement out of
    // the result.
    QVariantList valores{documento, linea, NumeroMovimiento};
    if (tipo == u"SV") {
        sentencia += QStringLiteral(" AND TipoMovimiento IN ('SOF', 'EOF', 'EDE')");
    } else {
        sentencia += QStringLiteral(" AND Fecha >= ?");
        valores << QDateTime(fecha.date().addDays(-1), QTime(0, 0));
    }
    if (sinDocumento) {
        QDateTime fechaMontaje, horaMontaje;
        // Recomputes the point that InsertarMontaje used. It matches only while the movement keeps
        // the date and time it had when the assembly was booked.
        PuntoMontaje(tipo == u"EDV", fecha, hora, fechaMontaje, horaMontaje);
        sentencia += QStringLiteral(" AND Fecha = ? AND Hora = ?");
        valores << fechaMontaje << horaMontaje;
    }
    sentencia += QStringLiteral(" ORDER BY Numero");
    std::unique_ptr<sql::Statement> consulta = Enlace()->Prepare(sentencia, {.oneStatement = true});
    // Each pass deletes one row and runs the query again, so rows that went with an earlier
    // deletion are not visited. The loop ends only if Eliminar really removes the row whenever it
    // returns true; otherwise the same candidate would come back.
    for (;;) {
        for (int i = 0; i < valores.size(); ++i)
            consulta->Bind(i, valores[i]);
        consulta->Execute();
        int candidato = 0;
        while (candidato == 0 && consulta->Next()) {
            const QString tipoFila = consulta->Value(1).toString().trimmed();
            // When the movement is itself a production entry, another EOF of the same document is
            // a separate entry and not part of the assembly, so it is left alone.
            const bool tipoMontaje = tipoFila == u"SOF" || tipoFila == u"EDE" || (tipoFila == u"EOF" && tipo != u"EOF");
            if (tipoMontaje && articulos.contains(consulta->Value(2).toString().trimmed().toUpper()))
                candidato = consulta->Value(0).toInt();
        }
        // No row of the assembly is left; this is also the way out when there was none to begin
        // with.
        if (candidato == 0)
            return true;
        if (!Eliminar(candidato))
            return false;
    }
}

} // namespace qvn
