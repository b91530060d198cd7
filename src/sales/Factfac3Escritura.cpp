// Writing the prepared invoices: each one, with its line marks, receivables
// and Intrastat entries, is one unit of work; a failure leaves none of it.
#include "Factfac3.h"
#include "GanchosTributarios.h"

#include "Factfac3Interno.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <optional>
#include <utility>

namespace qvn {

using namespace ventas;
using namespace facturacion;

namespace {

// These names are compared exactly, case included, with the modality asked for and with the
// parameter's value.
const QString Automatica = QStringLiteral("Automatica");
const QString Normal = QStringLiteral("Normal");
const QString Provisional = QStringLiteral("Provisional");

// The prepared row's columns that the invoice table has too, the number aside.
QStringList ColumnasComunes(const TQVNTable &Preparada, const QString &Tabla)
{
    // Only columns present in both places are inserted, so working columns of the prepared row
    // stay out of the statement. The number is left out because EscribirFactura binds it
    // separately.
    const QStringList columnasTabla = ModuloDatos->NombreCamposTabla(Tabla).split(u';', Qt::SkipEmptyParts);
    QStringList comunes;
    for (const TField *campo : Preparada.FieldList())
        if (campo->FieldName() != u"NumeroFactura" && columnasTabla.contains(campo->FieldName(), Qt::CaseInsensitive))
            comunes << campo->FieldName();
    return comunes;
}

} // namespace

void TfFACTFAC3::AnadirMensajeResultado(const QString &Texto)
{
    if (Texto.isEmpty())
        return;
    // Two line ends leave a blank line between messages; the first message gets none before it.
    if (!resultado_.isEmpty())
        resultado_ += CRLF + CRLF;
    resultado_ += Texto;
}

// Writes on the current TMPFactura row, so it must still be the invoice just written.
// RefrescaDescripcionTemporal later reads this column to show the final number.
void TfFACTFAC3::AsignarNumeroFacturaReal(int Numero)
{
    TEscrituraEnBloque bloque;
    TMPFactura->Edit();
    TMPFactura->FieldByName(QStringLiteral("NumeroFacturaReal"))->SetAsInteger(Numero);
    TMPFactura->Post();
}

// Inserts only the invoice's header row and relies on the caller's open transaction. Numero comes
// in as the planned number and leaves as the one really used, which may differ. An empty answer
// means success; the database errors it does not handle go up to the caller, which rolls back.
QString TfFACTFAC3::EscribirFactura(const QString &Modalidad, int CodigoSerie, int &Numero)
{
    const bool provisional = Modalidad == Provisional;
    const QString tabla = provisional ? QStringLiteral("FACTURA2") : QStringLiteral("FACTURA");
    const QStringList columnas = ColumnasComunes(*TMPFactura, tabla);
    // The leading 0 holds the place of NumeroFactura and is replaced at each attempt, so the value
    // of columnas[i] is valores[i + 1].
    QVariantList valores{0};
    for (const QString &columna : columnas)
        valores << TMPFactura->FieldByName(columna)->StoredValue();
    // One marker for the number and one per common column: two columns give VALUES (?, ?, ?).
    const QString sentencia = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (NumeroFactura, ") +
                              columnas.join(u',') + QStringLiteral(") VALUES (?") +
                              QStringLiteral(", ?").repeated(columnas.size()) + u')';
    // A chained series under a tax channel is numbered, dated and linked to
    // its chain as the channel asks.
    if (!provisional && (TieneFirmaTicketBAI() || TieneRegistroSDH()) && EsSerieEncadenada(CodigoSerie)) {
        // The number is not put in the map, since this path receives it from
        // InsertarFacturaTributaria. TicketBAI takes precedence when both channels are present.
        QVariantMap fila;
        for (qsizetype i = 0; i < columnas.size(); ++i)
            fila.insert(columnas[i], valores[i + 1]);
        const QString generada = MDFacturacion->InsertarFacturaTributaria(
            TieneFirmaTicketBAI() ? TMDFacturacion::TCanalTributario::TicketBAI : TMDFacturacion::TCanalTributario::SDH,
            CodigoSerie, fila);
        // The reply is either an "Error:" text or the assigned number as text.
        if (generada.startsWith(QLatin1String("Error:")))
            return generada;
        Numero = generada.toInt();
        return {};
    }
    const bool forzado = MDFacturacion->Parametro(QStringLiteral("ForzarNFacturaANAlbaran")) == u"SI";
    // A provisional invoice ignores the planned number and asks for a fresh one; a definitive one
    // tries the planned number first.
    int numero = provisional ? MDFacturacion->SiguienteFacturaDisponible(CodigoSerie, Provisional) : Numero;
    // The loop has no condition of its own: it ends with a successful insert, an error text or an
    // exception.
    for (int intento = 0;; ++intento) {
        if (numero <= 0)
            return provisional
                       ? QStringLiteral("Error: No se ha podido determinar un número de factura.")
                       : QStringLiteral("Error: No se ha podido determinar un número de factura para la serie ") +
                             QString::number(CodigoSerie) + QStringLiteral(".");
        valores[0] = numero;
        try {
            bd::Ejecutar(sentencia, valores);
            break;
        } catch (const sql::SqlError &error) {
            // Only a clash on the primary key means that the number is taken and another may work.
            // Other database errors would fail again with a new number, so they go up.
            if (ClaveViolada(error) != TClaveViolada::Primaria)
                throw;
            // The note's own number cannot move.
            if (forzado && !provisional)
                return QStringLiteral("Error: La factura ") + QString::number(numero) +
                       QStringLiteral(" ya existe y el número de factura se toma del albarán.");
            // MaxReintentosNumero counts inserts, the first included. With a value of 3, the third
            // clash has intento = 2, and 2 + 1 >= 3 lets the exception out.
            if (intento + 1 >= MaxReintentosNumero)
                throw;
            numero = MDFacturacion->SiguienteFacturaDisponible(CodigoSerie, provisional ? Provisional : QString());
        }
    }
    // Set only once the insert has succeeded, so on an error the caller's number is unchanged.
    Numero = numero;
    return {};
}

// Goes through the prepared invoices one by one, each in its own transaction, so a failed invoice
// does not undo those written before it. Failures are gathered as messages and not thrown out of
// the invoice's block.
QString TfFACTFAC3::ActualizarFacturas(const QString &ModalidadPedida)
{
    resultado_.clear();
    const QString modalidadParametro = MDFacturacion->Parametro(QStringLiteral("ModalidadFacturacion"));
    QString modalidad = ModalidadPedida;
    // An explicit request wins over the parameter, and the parameter over Normal. A name outside
    // the three accepted ones ends the call with an empty result, before the lock is taken.
    if (modalidad.isEmpty())
        modalidad = modalidadParametro.isEmpty() ? Normal : modalidadParametro;
    if (modalidad != Automatica && modalidad != Normal && modalidad != Provisional)
        return {};
    // The line copies carry the planned number where the grouping put it.
    const QString columnaCopia = modalidad == Provisional || (modalidad == Automatica &&
                                                              modalidadParametro.contains(QLatin1String("Provisional")))
                                     ? QStringLiteral("NumeroFacturaProvisional")
                                     : QStringLiteral("NumeroFactura");

    // Held in an optional so that it can be released before the end of the method, ahead of the
    // calls to the tax services.
    std::optional<TBloqueoFacturacion> bloqueo(std::in_place);
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    const bool ticketBAI = TieneFirmaTicketBAI();
    const bool sdh = TieneRegistroSDH();
    // The numbers are collected first because the loop below edits rows of this same table; each
    // invoice is then found again by its key instead of by cursor movement.
    QList<int> planificadas;
    for (TMPFactura->First(); !TMPFactura->Eof(); TMPFactura->Next())
        planificadas << TMPFactura->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger();

    QString error;
    for (int planificada : std::as_const(planificadas)) {
        // The question concerns the previous invoice's failure and is asked only if another
        // invoice follows. The default NO goes on with the rest; SI leaves the remaining ones
        // unwritten.
        if (!error.isEmpty()) {
            QString respuesta = QStringLiteral("NO");
            MensajeConfirmacion(QStringLiteral("¡El proceso ha detectado errores en una factura! ¿Desea detenerlo en "
                                               "este punto y solventar el problema ahora? (Podrá ver el informe del "
                                               "resumen a continuación)"),
                                QStringLiteral("NO"), respuesta);
            if (respuesta == u"SI")
                break;
            error.clear();
        }
        // Besides checking that the row exists, this makes it current. EscribirFactura, the Origen
        // check and AsignarNumeroFacturaReal all depend on that position.
        if (!TMPFactura->FindKey({planificada}))
            continue;
        const int serie = int(ModuloDatos->GetSerie(planificada, QStringLiteral("Facturas")));
        // Chained series of a company under a tax channel go through that
        // channel: TicketBAI signs inside the invoice's unit of work; the
        // invoice-record service checks the invoice there and gets its record
        // after it. Without the channel's module the invoice is not written.
        const bool registroSDH = sdh && modalidad != Provisional && EsSerieEncadenada(serie);
        // Applies to every definitive invoice of such a company, whether its series is chained or
        // not; provisional ones go on.
        if (modalidad != Provisional && !ticketBAI && !sdh &&
            (regimenes.TieneTicketBAI == u"SI" || regimenes.TieneSDH == u"SI")) {
            error = QStringLiteral("Error: La factura ") + QString::number(planificada) +
                    QStringLiteral(" se registra por TicketBAI o SDH, que no están disponibles en esta instalación.");
            AnadirMensajeResultado(error);
            continue;
        }
        int numero = planificada;
        QString fallo;
        {
            // The block ends the transaction object's life before the messages are added and the
            // real number is noted.
            TTransaccion transaccion;
            try {
                fallo = EscribirFactura(modalidad, serie, numero);
                if (fallo.isEmpty()) {
                    // The column written in LALBARAN follows what is being written now, while
                    // columnaCopia follows where the grouping put the planned number. With
                    // Automatica and a parameter of Provisional, the copies are found by
                    // NumeroFacturaProvisional and the note lines are marked in NumeroFactura. The
                    // search uses the planned number and the mark uses the final one.
                    const QString marca = modalidad == Provisional ? QStringLiteral("NumeroFacturaProvisional")
                                                                   : QStringLiteral("NumeroFactura");
                    for (const QVariantMap &linea :
                         bd::Filas(QStringLiteral("SELECT NumeroAlbaran, Linea FROM ") + TMPLAlbaran->TableName() +
                                       QStringLiteral(" WHERE ") + columnaCopia + QStringLiteral(" = ?"),
                                   {planificada}, ConexionDatabaseGeneral))
                        bd::Ejecutar(QStringLiteral("UPDATE LALBARAN SET ") + marca +
                                         QStringLiteral(" = ? WHERE NumeroAlbaran = ? AND Linea = ?"),
                                     {numero, linea.value(QStringLiteral("NumeroAlbaran")),
                                      linea.value(QStringLiteral("Linea"))});
                }
                // A provisional invoice ends with its line marks. For the others each step runs
                // only if the previous ones returned no text, so the first failure skips the rest,
                // the commit included.
                if (fallo.isEmpty() && modalidad != Provisional) {
                    fallo = MDFacturacion->CalcularVencimientosFactura(numero);
                    if (fallo.isEmpty() &&
                        ModuloDatos->CampoParamGenerales(QStringLiteral("IntrastatActivado")) == u"SI" &&
                        TMDFacturacion::EsOrigenIntrastat(
                            TMPFactura->FieldByName(QStringLiteral("Origen"))->AsString()))
                        fallo = MDFacturacion->ActualizaDatosIntrastat(numero);
                    if (fallo.isEmpty() && ticketBAI)
                        fallo = FirmarFacturaTicketBAI(numero);
                    if (fallo.isEmpty() && registroSDH)
                        fallo = ValidarFacturaSDH(numero, modalidad);
                }
                // The commit comes last, once everything has succeeded; a commit that does not
                // complete is treated like any other failure.
                if (fallo.isEmpty() && !transaccion.Finalizar())
                    fallo = QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
            } catch (const std::exception &excepcion) {
                fallo = QStringLiteral("Error: ") + TextoExcepcion(excepcion);
            }
            // Exceptions and returned error texts meet here, so both undo the header, marks and
            // receivables together.
            if (!fallo.isEmpty())
                transaccion.Deshacer();
        }
        if (!fallo.isEmpty()) {
            // Callers recognise a failure by this prefix, so a step's text that lacks it is given
            // one.
            if (!fallo.startsWith(QLatin1String("Error:")))
                fallo = QStringLiteral("Error: ") + fallo;
            error = fallo;
            AnadirMensajeResultado(fallo);
            continue;
        }
        // Done after the commit, so a row whose invoice was rolled back never receives a real
        // number here.
        AsignarNumeroFacturaReal(numero);
        // Under TicketBAI every definitive invoice is queued, whereas the SDH record is queued
        // only for chained series. The flag tells EnviarFacturasPendientes which service to call.
        if (ticketBAI && modalidad != Provisional)
            enviosPendientes_.append({numero, false});
        if (registroSDH)
            enviosPendientes_.append({numero, true});
    }
    // The run's own lock must go before Tomado is asked, or it would count as held. If it is still
    // taken afterwards, an outer scope owns it and the queue waits for that owner.
    bloqueo.reset();
    if (!TBloqueoFacturacion::Tomado())
        EnviarFacturasPendientes();
    // Runs after the loop because it needs the real numbers noted there.
    RefrescaDescripcionTemporal();
    return resultado_;
}

void TfFACTFAC3::EnviarFacturasPendientes()
{
    // The queue is emptied before the first send, so a later call does not send the same invoices
    // again, even if one of the sends throws.
    for (const TEnvioPendiente &envio : std::exchange(enviosPendientes_, {}))
        AnadirMensajeResultado(envio.RegistroSDH ? EnviarFacturaSDH(envio.Numero)
                                                 : EnviarFacturaTicketBAI(envio.Numero));
}

// Replaces the planned number in the selection's "Factura:" descriptions with the outcome of the
// run, for the user to see.
void TfFACTFAC3::RefrescaDescripcionTemporal()
{
    const QString prefijo = QStringLiteral("Factura: ");
    for (const QVariantMap &factura :
         bd::Filas(QStringLiteral("SELECT NumeroFactura, NumeroFacturaReal FROM ") + TMPFactura->TableName(), {},
                   ConexionDatabaseGeneral)) {
        const int planificada = factura.value(QStringLiteral("NumeroFactura")).toInt();
        const int real = factura.value(QStringLiteral("NumeroFacturaReal")).toInt();
        // A real number of -1 is shown as not processed, and 0, meaning none assigned, falls back
        // to the planned number.
        const QString numero = real == -1  ? QStringLiteral("NO PROCESADA")
                               : real == 0 ? QString::number(planificada)
                                           : QString::number(real);
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral(
                           "SELECT ControlDeshacer, CodigoCliente, SuPedido, NumeroAlbaran, Linea, Descripcion FROM ") +
                           Temporal->TableName() +
                           QStringLiteral(" WHERE NumeroFactura = ? AND Descripcion LIKE 'Factura:%'"),
                       {planificada}, ConexionDatabaseGeneral)) {
            const QString descripcion = fila.value(QStringLiteral("Descripcion")).toString();
            // The second word is the number shown so far. With a final number of 125, "Factura:
            // 120 Norte" gives "120", and the replacement turns it into "Factura: 125 Norte".
            const QString segunda = descripcion.section(u' ', 1, 1);
            QString nueva = descripcion;
            nueva.replace(prefijo + segunda + u' ', prefijo + numero + u' ');
            // Several rows can share an invoice number, so the remaining columns are needed to
            // update just the row that was read.
            bd::Ejecutar(QStringLiteral("UPDATE ") + Temporal->TableName() +
                             QStringLiteral(" SET Descripcion = ? WHERE ControlDeshacer = ? AND NumeroFactura = ? AND "
                                            "CodigoCliente = ? AND SuPedido = ? AND NumeroAlbaran = ? AND Linea = ?"),
                         {nueva, fila.value(QStringLiteral("ControlDeshacer")), planificada,
                          fila.value(QStringLiteral("CodigoCliente")), fila.value(QStringLiteral("SuPedido")),
                          fila.value(QStringLiteral("NumeroAlbaran")), fila.value(QStringLiteral("Linea"))},
                         ConexionDatabaseGeneral);
        }
    }
    // The updates went by SQL and not through the table object, which must reread its rows to show
    // them.
    Temporal->Refresh();
    Temporal->First();
}

} // namespace qvn
