// Rectifying invoices: the notes of a definitive invoice copied under new
// numbers of their series, their lines copied (negated with their goods
// returned to stock, or as a substitution without articles), and the invoice
// header copied as a provisional invoice linked to the new lines; all of it
// one unit of work.
#include "MDFacturacion.h"

#include "SentenciasVentas.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DatabaseError.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace ventas;

namespace {

// A number taken meanwhile is retried with the next at most this many times.
constexpr int MaxReintentosNumero = 100;

// A failure of the rectifying invoice, its text already made.
struct TFalloRectificativa
{
    // Complete but for the line end, which the catch block adds. Throwing it from any depth
    // abandons the whole rectification.
    QString Texto;
};

// The row without its row GUID, as a copy is written.
QVariantMap SinGuid(QVariantMap Fila)
{
    // The loop header has no increment because erase already returns the next entry. The name is
    // compared without regard to case, so the column is found however the table spells it.
    for (auto it = Fila.begin(); it != Fila.end();)
        it = it.key().compare(u"rowguid", Qt::CaseInsensitive) == 0 ? Fila.erase(it) : std::next(it);
    return Fila;
}

// Changes a column the table has; a column it lacks is not written.
void Cambiar(QVariantMap &Fila, const QString &Columna, const QVariant &Valor)
{
    if (Fila.contains(Columna))
        Fila.insert(Columna, Valor);
}

// Changes the sign of the named columns: 12.5 becomes -12.5 and -3 becomes 3. A null stays null
// instead of turning into 0, and a column that the row lacks is skipped.
void Negar(QVariantMap &Fila, std::initializer_list<const char *> Columnas)
{
    for (const char *nombre : Columnas) {
        const QString columna = QString::fromLatin1(nombre);
        if (!Fila.value(columna).isNull())
            Cambiar(Fila, columna, (-Importe(Fila.value(columna))).ToVariant());
    }
}

// Writes the row under Numero(), trying the next number only when the one
// given was taken meanwhile; the number written.
qint64 InsertarNumerada(const QString &Tabla, QVariantMap Fila, const QString &Clave,
                        const std::function<qint64()> &Numero)
{
    // The loop has no end condition: it is left by the return after a good insert or by the
    // exception thrown on.
    for (int intento = 1;; ++intento) {
        // Asked anew in each attempt, because the row that took the number has meanwhile raised
        // the highest one in use.
        const qint64 numero = Numero();
        Fila.insert(Clave, numero);
        try {
            InsertarFila(Tabla, Fila);
            return numero;
        } catch (const sql::SqlError &error) {
            // Only a clash on the primary key is worth another number. Any other database error
            // would come back each time, so it goes up at once, as does the clash of the hundredth
            // attempt.
            if (ClaveViolada(error) != TClaveViolada::Primaria || intento >= MaxReintentosNumero)
                throw;
        }
    }
}

// The work order of the last line of a reference text that names one ("OT:" number); 0 when none.
int OrdenTrabajoDeReferencias(const QString &Referencias)
{
    int orden = 0;
    // A later line with "OT:" replaces the result of an earlier one. From "OT: 125/3" the text
    // after the mark is cut at the slash and gives 125.
    for (const QString &linea : LineasDeTexto(Referencias))
        if (const qsizetype ot = linea.indexOf(QLatin1String("OT:")); ot >= 0)
            orden = linea.mid(ot + 3).section(QLatin1Char('/'), 0, 0).trimmed().toInt();
    return orden;
}

// The note line joins the work order's list of served note lines, once.
void VincularAlbaranOrdenTrabajo(const QString &Referencias, qint64 NumeroAlbaran, int Linea)
{
    const int orden = OrdenTrabajoDeReferencias(Referencias);
    if (orden == 0)
        return;
    const QVariantMap fila =
        bd::Fila(QStringLiteral("SELECT NumeroAlbaran FROM ORDENF WHERE NumeroOrden = ?"), {orden}, bd::SiHayTabla());
    // An order that is not found is passed over without error, so an old reference does not stop
    // the rectification.
    if (fila.isEmpty())
        return;
    QStringList lineas = LineasDeTexto(fila.value(QStringLiteral("NumeroAlbaran")).toString());
    // Entries have the form note/line, such as "5012/2". The same form is used to find out whether
    // the line is already listed.
    const QString clave = QString::number(NumeroAlbaran) + QLatin1Char('/') + QString::number(Linea);
    if (lineas.contains(clave))
        return;
    lineas << clave;
    // The list lives in one text column, so it is read, extended and written back as a whole.
    bd::Ejecutar(QStringLiteral("UPDATE ORDENF SET NumeroAlbaran = ? WHERE NumeroOrden = ?"),
                 {TextoDeLineas(lineas), orden});
}

// The return of the rectified line's goods: an "EDV" of its movement's
// article, warehouse, quantity and price on the new note; 0 when the line moved nothing.
int MovimientoDevolucion(int NumeroMovimiento, qint64 NumeroAlbaran, const QDateTime &Fecha, const QDateTime &Hora)
{
    // Lines without a stored movement, such as plain text or services, have no goods to return.
    if (NumeroMovimiento == 0)
        return 0;
    const QVariantMap m = bd::Fila(QStringLiteral("SELECT * FROM MOVIMTO WHERE Numero = ?"), {NumeroMovimiento});
    if (m.isEmpty())
        return 0;
    // Checked only once a movement to return has been found, so an invoice that moved no stock can
    // be rectified without the warehouse module.
    if (!MDAlmacen)
        throw TFalloRectificativa{
            QStringLiteral("Error: Movimiento no registrado. Motivo: el módulo de almacén no está activo")};
    TDatosMovimiento datos;
    datos.CodigoArticulo = m.value(QStringLiteral("CodigoArticulo")).toString();
    datos.Fecha = Fecha;
    datos.Hora = Hora;
    // The type alone makes this a return. The quantity is copied with the sign it has in the
    // original movement, while the negative sign goes on the note line.
    datos.TipoMovimiento = QStringLiteral("EDV");
    datos.CodigoCuenta = m.value(QStringLiteral("CodigoCuenta")).toInt();
    datos.CodigoAlmacen = m.value(QStringLiteral("CodigoAlmacen")).toString();
    datos.Cantidad = Importe(m.value(QStringLiteral("Cantidad")));
    datos.Precio = Importe(m.value(QStringLiteral("Precio")));
    datos.Importe = Importe(m.value(QStringLiteral("Importe")));
    // The return belongs to the new note, but keeps the original line number, which is right
    // because copied lines keep theirs.
    datos.NumeroDocumento = int(NumeroAlbaran);
    datos.LineaDocumento = m.value(QStringLiteral("LineaDocumento")).toInt();
    // Lot, expiry date, version and location are taken over, so the goods go back to the very
    // stock they left.
    datos.NumeroLote = m.value(QStringLiteral("NumeroLote")).toString();
    datos.FechaCaducidad = m.value(QStringLiteral("FechaCaducidad")).toDateTime();
    datos.Version = m.value(QStringLiteral("Version")).toString();
    datos.Observaciones = m.value(QStringLiteral("Observaciones")).toString();
    datos.Ubicacion = m.value(QStringLiteral("Ubicacion")).toString();
    int numero = 0;
    // The return is part of the rectification: without it the stock would be wrong.
    if (!MDAlmacen->InsertarMovimiento(datos, {}, numero) || numero == 0)
        throw TFalloRectificativa{QStringLiteral("Error: Movimiento no registrado. Motivo: la devolución del "
                                                 "movimiento ") +
                                  QString::number(NumeroMovimiento) + QStringLiteral(" no se ha podido grabar")};
    return numero;
}

} // namespace

// Returns the provisional invoice's number as text, or a text that begins with "Error:" and ends
// with a line break. Datos brings date, time and series; Opciones brings the mode. The original
// invoice and its notes are only read, and the copies are written in one transaction.
QString TMDFacturacion::GenerarFacturaProvisionalRectificativa(int NumeroFactura, const QString &Datos,
                                                               const QString &Opciones)
{
    const QStringList datos = LineasDeTexto(Datos);
    // The mode is a comma-separated list, and only the exact word "Negativa" in it chooses the
    // negated copy. Without it the invoice is a substitution.
    const bool negativa = ValorLista(QStringLiteral("Modalidad"), LineasDeTexto(Opciones))
                              .split(QLatin1Char(','))
                              .contains(QStringLiteral("Negativa"));
    // Keeps the day and sets the time to midnight; the time of day goes to its own column.
    const QDateTime fecha = QDateTime(FechaDeTexto(ValorLista(QStringLiteral("Fecha"), datos)).date(), QTime(0, 0));
    // The time of day on the empty date, as the Hora columns keep it.
    const QString textoHora = ValorLista(QStringLiteral("Hora"), datos).trimmed();
    // Read with seconds first, then without; a text that fits neither form becomes midnight.
    QTime horaDelDia = QTime::fromString(textoHora, QStringLiteral("HH:mm:ss"));
    if (!horaDelDia.isValid())
        horaDelDia = QTime::fromString(textoHora, QStringLiteral("HH:mm"));
    const QDateTime hora(QDate(1899, 12, 30), horaDelDia.isValid() ? horaDelDia : QTime(0, 0));
    const QString serieFactura = ValorLista(QStringLiteral("Serie"), datos).trimmed();

    // Opened before the first read, so that every copied note, line, return movement and invoice
    // is kept or undone together.
    TTransaccion transaccion;
    try {
        const QVariantMap factura =
            SinGuid(bd::Fila(QStringLiteral("SELECT * FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura}));
        if (factura.isEmpty())
            throw TFalloRectificativa{QStringLiteral("Error: La factura ") + QString::number(NumeroFactura) +
                                      QStringLiteral(" no existe.")};
        // The series of the original invoice decides the type key of the copied notes: "R5" for
        // simplified invoices, "R1" for the rest.
        const QString clave =
            ModuloDatos->GetFuncionSerie(ModuloDatos->GetSerie(NumeroFactura, QStringLiteral("Facturas"))) ==
                    u"Facturas Simplificadas"
                ? QStringLiteral("R5")
                : QStringLiteral("R1");
        const QString tipo = negativa ? QStringLiteral("Diferencias") : QStringLiteral("Sustitucion");

        // New note and line numbers, kept until the invoice has its own number, which is only
        // known at the end.
        QList<QPair<qint64, int>> nuevas;
        // Starts at -1, which is no note's number, so the first line always opens a new note.
        qint64 albaranOriginal = -1, albaranNuevo = 0;
        // The order by note is needed: a header is copied whenever the note number changes, so
        // scattered lines of one note would produce several copies of it.
        for (const QVariantMap &linea :
             bd::Filas(QStringLiteral("SELECT * FROM LALBARAN WHERE NumeroFactura = ? ORDER BY NumeroAlbaran, Linea"),
                       {NumeroFactura})) {
            const qint64 albaran = linea.value(QStringLiteral("NumeroAlbaran")).toLongLong();
            if (albaran != albaranOriginal) {
                albaranOriginal = albaran;
                QVariantMap cabecera =
                    SinGuid(bd::Fila(QStringLiteral("SELECT * FROM ALBARAN WHERE NumeroAlbaran = ?"), {albaran}));
                Cambiar(cabecera, QStringLiteral("Fecha"), fecha);
                Cambiar(cabecera, QStringLiteral("Hora"), hora);
                Cambiar(cabecera, QStringLiteral("NumeroFacturaRectificada"), QString::number(NumeroFactura));
                Cambiar(cabecera, QStringLiteral("ClaveTipoFactura"), clave);
                Cambiar(cabecera, QStringLiteral("TipoFacturaRectificativa"), tipo);
                // The header's charges change sign only in the negated copy; a substitution keeps
                // them as they were.
                if (negativa)
                    Negar(cabecera, {"ImporteEmbalaje", "ImportePortes", "ImporteAnticipo", "Seguros", "Fletes"});
                qint64 minimo = 0, maximo = 0;
                // The range comes from the original note's own series, so its copy is numbered in
                // the same one.
                ModuloDatos->GetRangoSerie(ModuloDatos->GetSerie(albaran, {}), minimo, maximo);
                albaranNuevo =
                    InsertarNumerada(QStringLiteral("ALBARAN"), cabecera, QStringLiteral("NumeroAlbaran"), [&] {
                        // One above the highest number in the range, or one above its lower end
                        // when it is empty. With a range starting at 1000, an empty series gives
                        // 1001 and a highest note of 1007 gives 1008.
                        const qint64 numero =
                            bd::Fila(QStringLiteral("SELECT ISNULL(MAX(NumeroAlbaran), ?) + 1 AS N FROM ALBARAN WHERE "
                                                    "NumeroAlbaran BETWEEN ? AND ?"),
                                     {minimo, minimo, maximo})
                                .value(QStringLiteral("N"))
                                .toLongLong();
                        // A number beyond the range would fall into another series, so the
                        // rectification stops instead.
                        if (numero > maximo)
                            throw TFalloRectificativa{
                                QStringLiteral("Error: La serie del albarán ha agotado su numeración")};
                        return numero;
                    });
            }
            QVariantMap copia = SinGuid(linea);
            const int numeroLinea = linea.value(QStringLiteral("Linea")).toInt();
            Cambiar(copia, QStringLiteral("NumeroAlbaran"), albaranNuevo);
            // The copy belongs to no definitive invoice yet. Keeping the old number would add
            // these lines to the invoice being rectified.
            Cambiar(copia, QStringLiteral("NumeroFactura"), 0);
            // The copy has at most one movement, the return, so the entry movement of a former
            // transfer must not be carried over.
            Cambiar(copia, QStringLiteral("NumeroMovimientoEntrada"), 0);
            if (negativa) {
                // Quantity and amount change sign together, so the unit price stays the same: 5
                // for 50 becomes -5 for -50.
                Negar(copia, {"Cantidad", "Cantidad2", "Importe"});
                // A commission of a fixed amount goes back with the goods; a percentage follows the amount.
                if (linea.value(QStringLiteral("TipoComision")).toString().contains(QLatin1String("Importe")))
                    Negar(copia, {"Comision"});
                // The return is recorded before the line is inserted, so the line is written with
                // its movement number at once.
                Cambiar(copia, QStringLiteral("NumeroMovimiento"),
                        MovimientoDevolucion(linea.value(QStringLiteral("NumeroMovimiento")).toInt(), albaranNuevo,
                                             fecha, hora));
            } else {
                // A substitution corrects amounts and not stock: without article and movement, the
                // copied line has no hold on any goods.
                Cambiar(copia, QStringLiteral("CodigoArticulo"), QString());
                Cambiar(copia, QStringLiteral("NumeroMovimiento"), 0);
            }
            InsertarFila(QStringLiteral("LALBARAN"), copia);
            // Linked after the line is inserted, so the work order lists only lines that were
            // written.
            const QString descripcion = linea.value(QStringLiteral("DescripcionAmpliada")).toString();
            if (descripcion.contains(QLatin1String("OT:")))
                VincularAlbaranOrdenTrabajo(descripcion, albaranNuevo, numeroLinea);
            nuevas.append({albaranNuevo, numeroLinea});
        }

        // Starts from the original header as first read, already without its row GUID.
        QVariantMap cabecera = factura;
        Cambiar(cabecera, QStringLiteral("NumeroFacturaRectificada"), QString::number(NumeroFactura));
        Cambiar(cabecera, QStringLiteral("ClaveTipoFactura"), QStringLiteral("R1"));
        Cambiar(cabecera, QStringLiteral("Fecha"), fecha);
        Cambiar(cabecera, QStringLiteral("Hora"), hora);
        // The new invoice has gone through none of these steps, so the original's marks must not
        // make it look sent, posted or validated.
        for (const char *columna : {"EnviadaEMail", "Contabilizada", "ContabilizadaComisiones", "Validada"})
            Cambiar(cabecera, QString::fromLatin1(columna), QStringLiteral("NO"));
        // Status and signature data belong to the original document and would be untrue on the
        // copy.
        for (const char *columna : {"Situacion", "NumeroFacturaAuxiliar", "SituacionTBAI", "FirmaFactura"})
            Cambiar(cabecera, QString::fromLatin1(columna), QString());
        Cambiar(cabecera, QStringLiteral("NumeroFacturaAnterior"), 0);
        // The period runs from the first of January to today by the machine's calendar, not by the
        // date given in Datos.
        const QDate hoy = QDate::currentDate();
        Cambiar(cabecera, QStringLiteral("FechaInicioPeriodo"), QDateTime(QDate(hoy.year(), 1, 1), QTime(0, 0)));
        Cambiar(cabecera, QStringLiteral("FechaFinalPeriodo"), QDateTime(hoy, QTime(0, 0)));
        Cambiar(cabecera, QStringLiteral("TipoFacturaRectificativa"), tipo);
        // Bases, taxes, surcharges and total change sign together, so the header still adds up.
        // Columns that are null or missing are left alone by Negar.
        if (negativa)
            Negar(cabecera, {"ImporteBruto",
                             "ImporteDtoPPago",
                             "ImporteRgoFinanciacion",
                             "ImporteDtoComercial",
                             "ImporteDtoEspecial",
                             "ImporteEmbalaje",
                             "ImportePortes",
                             "ImporteAnticipo",
                             "BaseImponible1",
                             "BaseImponible2",
                             "BaseImponible3",
                             "ImporteIVA1",
                             "ImporteIVA2",
                             "ImporteIVA3",
                             "ImporteRgo1",
                             "ImporteRgo2",
                             "ImporteRgo3",
                             "TotalFactura",
                             "Seguros",
                             "Fletes",
                             "ImporteRetencionIRPF"});
        // Written to FACTURA2, where the number comes from the requested series. InsertarNumerada
        // asks again if another session takes it first.
        const qint64 provisional =
            InsertarNumerada(QStringLiteral("FACTURA2"), cabecera, QStringLiteral("NumeroFactura"), [&] {
                const int numero = SiguienteFacturaDisponible(serieFactura.toInt(), QStringLiteral("Provisional"));
                // No usable number ends the work at once: this exception is not a database error,
                // so InsertarNumerada does not retry it.
                if (numero <= 0)
                    throw TFalloRectificativa{
                        QStringLiteral("Error: No se ha podido determinar un número de factura para la serie ") +
                        serieFactura + QStringLiteral(".")};
                return qint64(numero);
            });
        // Now that the number is known, each copied line is tied to the provisional invoice. A
        // note or line missing from the list would stay without one.
        for (const auto &[albaran, linea] : nuevas)
            bd::Ejecutar(QStringLiteral("UPDATE LALBARAN SET NumeroFacturaProvisional = ? WHERE NumeroAlbaran = ? AND "
                                        "Linea = ?"),
                         {provisional, albaran, linea});
        // The number is returned only after the transaction has closed; until then nothing is
        // final.
        if (!transaccion.Finalizar())
            return QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.") + CRLF;
        return QString::number(provisional);
    } catch (const TFalloRectificativa &fallo) {
        // Undoes whatever was written before the failure, return movements included, so no
        // half-made rectification remains.
        transaccion.Deshacer();
        return fallo.Texto + CRLF;
    } catch (const sql::SqlError &error) {
        transaccion.Deshacer();
        return QStringLiteral("Error: ") + error.text() + CRLF;
    }
}

} // namespace qvn
