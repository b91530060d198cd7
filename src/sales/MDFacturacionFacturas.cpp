// Provisional invoices made definitive under the invoicing lock, in one
// unit of work with their lines and receivables; definitive invoices deleted
// with what hangs on them; the series of automatic invoicing and the texts
// of SQL IN clauses of note lines.
#include "MDFacturacion.h"

#include "Factfac3Interno.h"
#include "GanchosTributarios.h"
#include "ReglasHistoricoFacturas.h"
#include "SentenciasVentas.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNComponents.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DatabaseError.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <optional>

namespace qvn {

using namespace ventas;

// Returns the definitive invoice number, or 0 when nothing was kept. Msg alone doesn't tell
// success from failure: a zero number, a missing provisional invoice or a failed first read return
// 0 without touching it, while a successful run may fill it with the tax service's reply. The row
// of FACTURA2 is not deleted here.
int TMDFacturacion::ActualizarFactura(int NumeroFacturaProvisional, QString &Msg)
{
    if (NumeroFacturaProvisional == 0)
        return 0;
    QVariantMap provisional;
    try {
        provisional =
            bd::Fila(QStringLiteral("SELECT * FROM FACTURA2 WHERE NumeroFactura = ?"), {NumeroFacturaProvisional});
    } catch (const sql::SqlError &) {
        return 0;
    }
    if (provisional.isEmpty())
        return 0;
    // Each invoice has one predecessor link and goes through one channel, so a company with both
    // regimes on is refused before the lock is taken or anything is written.
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    if (regimenes.TieneTicketBAI == u"SI" && regimenes.TieneSDH == u"SI") {
        Msg = QStringLiteral("Error: La empresa tiene activados a la vez TicketBAI y SDH; la factura no se ha "
                             "actualizado.");
        return 0;
    }
    const bool ticketBAI = TieneFirmaTicketBAI();
    const bool sdh = TieneRegistroSDH();
    int numero = 0;
    // Optional so that it can be released before the method ends. It is declared before the
    // transaction, so on an early return the transaction object is destroyed first, with the lock
    // still held.
    std::optional<facturacion::TBloqueoFacturacion> bloqueo;
    try {
        bloqueo.emplace();
    } catch (const std::exception &error) {
        Msg = QStringLiteral("Error: ") + TextoExcepcion(error);
        return 0;
    }
    TTransaccion transaccion;
    try {
        const int serie = int(ModuloDatos->GetSerie(NumeroFacturaProvisional, QStringLiteral("Facturas")));
        // Chained series of a company under TicketBAI are signed inside this
        // unit of work; under the invoice-record service the service checks
        // the invoice there and gets its record after it. Without the
        // channel's module the invoice is refused.
        const QString funcion = ModuloDatos->GetFuncionSerie(serie);
        // The service's check and its later call both hang on this flag, so invoices of series
        // outside the chain skip them even when the channel is available.
        const bool registroSDH = sdh && EsSerieEncadenada(serie);
        if (!ticketBAI && !sdh && (regimenes.TieneTicketBAI == u"SI" || regimenes.TieneSDH == u"SI") &&
            funcion != u"Facturas de Terceros" && funcion != u"Facturas Proforma" &&
            funcion != u"Facturas sin Encadenamiento") {
            Msg = QStringLiteral("Error: La serie ") + QString::number(serie) +
                  QStringLiteral(" se encadena para TicketBAI o SDH y su registro no está disponible en esta "
                                 "instalación.");
            transaccion.Deshacer();
            return 0;
        }
        // NumeroFactura has to be absent from this list: the INSERT below names it separately, and
        // a column named twice would make the statement fail. The same list also picks the values
        // handed to the tax insertion.
        const QString columnas = ModuloDatos->GetCommonFields(QStringLiteral("FACTURA"), QStringLiteral("FACTURA2"),
                                                              QStringLiteral("NumeroFactura,rowguid"));
        // A chained series under a tax channel is numbered, dated and linked
        // to its chain as the channel asks.
        if ((ticketBAI || sdh) && EsSerieEncadenada(serie)) {
            // The map carries no number because InsertarFacturaTributaria takes the next one of a
            // chained series itself. It also replaces Fecha and Hora with the server's, except for
            // invoices on others' behalf and, under TicketBAI, those of article 17, so the
            // provisional date is normally lost here.
            QVariantMap fila;
            for (const QString &columna : columnas.split(u',', Qt::SkipEmptyParts))
                fila.insert(columna, provisional.value(columna));
            const QString generada =
                InsertarFacturaTributaria(ticketBAI ? TCanalTributario::TicketBAI : TCanalTributario::SDH, serie, fila);
            if (generada.startsWith(QLatin1String("Error:"))) {
                Msg = generada;
                transaccion.Deshacer();
                return 0;
            }
            numero = generada.toInt();
        }
        // Skipped when the tax insertion has already given a number. Otherwise each turn asks for
        // the next number again, so one taken by someone else is passed over. With a limit of 3,
        // clashes at intento 0 and 1 are retried and the one at intento 2 is rethrown to the outer
        // catch, which rolls back and returns 0.
        for (int intento = 0; numero == 0; ++intento) {
            const int propuesto = SiguienteFacturaDisponible(serie);
            if (propuesto <= 0) {
                Msg = QStringLiteral("Error: No se ha podido determinar un número de factura para la serie ") +
                      QString::number(serie) + QStringLiteral(".");
                transaccion.Deshacer();
                return 0;
            }
            try {
                bd::Ejecutar(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, ") + columnas +
                                 QStringLiteral(") SELECT ?, ") + columnas +
                                 QStringLiteral(" FROM FACTURA2 WHERE NumeroFactura = ?"),
                             {propuesto, NumeroFacturaProvisional});
                numero = propuesto;
            } catch (const sql::SqlError &error) {
                // Only a number taken meanwhile is worth another try.
                if (ClaveViolada(error) != TClaveViolada::Primaria || intento + 1 >= MaxReintentosNumero)
                    throw;
            }
        }
        // Moves the note lines from the provisional invoice to the definitive one. Clearing the
        // provisional number also stops a second run from finding them: if provisional 900 became
        // invoice 4512, running 900 again updates no line, and the check below undoes the new
        // invoice.
        bd::Ejecutar(QStringLiteral("UPDATE LALBARAN SET NumeroFactura = ?, NumeroFacturaProvisional = 0 WHERE "
                                    "NumeroFacturaProvisional = ?"),
                     {numero, NumeroFacturaProvisional});
        if (bd::Fila(QStringLiteral("SELECT TOP 1 Linea FROM LALBARAN WHERE NumeroFactura = ?"), {numero}).isEmpty()) {
            Msg = QStringLiteral("Error: Factura sin líneas de albarán asociadas");
            transaccion.Deshacer();
            return 0;
        }
        // An empty text means success here and in the Intrastat step; any text becomes the
        // caller's message and undoes the invoice together with its line links.
        const QString vencimientos = CalcularVencimientosFactura(numero);
        if (!vencimientos.isEmpty()) {
            Msg = vencimientos;
            transaccion.Deshacer();
            return 0;
        }
        if (ModuloDatos->CampoParamGenerales(QStringLiteral("IntrastatActivado")) == u"SI" &&
            EsOrigenIntrastat(provisional.value(QStringLiteral("Origen")).toString())) {
            const QString intrastat = ActualizaDatosIntrastat(numero);
            if (!intrastat.isEmpty()) {
                Msg = intrastat;
                transaccion.Deshacer();
                return 0;
            }
        }
        // Signing follows the insertion because the link to the preceding invoice, written there,
        // must already be in place. It also follows the lines and receivables, so a failure in
        // those steps ends the run before anything is signed.
        if (ticketBAI) {
            const QString firma = FirmarFacturaTicketBAI(numero);
            if (firma.startsWith(QLatin1String("Error"))) {
                Msg = firma;
                transaccion.Deshacer();
                return 0;
            }
        }
        if (registroSDH) {
            // Any text returned counts as a refusal here, whether or not it begins with an error
            // mark.
            const QString validacion = ValidarFacturaSDH(numero, QString());
            if (!validacion.isEmpty()) {
                Msg = validacion;
                transaccion.Deshacer();
                return 0;
            }
        }
        // A half invoice is never kept: a failed commit leaves none of it.
        if (!transaccion.Finalizar()) {
            Msg = QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
            return 0;
        }
        // The service is called outside the invoicing lock: one that hangs
        // keeps no other workstation's run waiting. Its reply goes back to
        // the caller, who shows it and keeps a rejected invoice's provisional
        // copy for review.
        bloqueo.reset();
        // The invoice is already committed, so a reply reporting a rejection doesn't undo it and
        // its number is still returned. The prefix lets the caller tell the service's reply from
        // an "Error: " text of this method.
        const QString envio = ticketBAI     ? EnviarFacturaTicketBAI(numero)
                              : registroSDH ? EnviarFacturaSDH(numero)
                                            : QString();
        if (!envio.isEmpty())
            Msg = QStringLiteral("$MSGSERVICIO$") + envio;
        return numero;
    } catch (const sql::SqlError &error) {
        Msg = QStringLiteral("Error: ") + error.text();
        transaccion.Deshacer();
        return 0;
    }
}

// Returns the errors gathered, one per line, or an empty text when the invoice and its dependants
// were deleted. A failed statement doesn't stop the following ones, so the caller sees every
// problem at once, but a single error rolls everything back.
QString TMDFacturacion::EliminarFactura(int NumeroFactura, const QString &Opciones)
{
    Q_UNUSED(Opciones);
    QString errores;
    const auto ejecutar = [&errores](const QString &Sentencia, const QVariantList &Valores) {
        // The works and bills tables belong to modules the company may not have.
        try {
            bd::Ejecutar(Sentencia, Valores, bd::SiHayTabla());
        } catch (const sql::SqlError &error) {
            errores += error.text() + CRLF;
        }
    };
    TTransaccion transaccion;
    ejecutar(QStringLiteral("UPDATE LALBARAN SET NumeroFactura = NULL WHERE NumeroFactura = ?"), {NumeroFactura});
    ejecutar(QStringLiteral("UPDATE FACTROB SET Estado = 'Pendiente' WHERE NumeroFactura = ?"), {NumeroFactura});
    QVariantMap factura;
    // The total must be read while the invoice row still exists, since it helps to decide which
    // table holds the receivables. A failed read leaves the map empty and the steps go on, but the
    // recorded error makes the end roll them back.
    try {
        factura = bd::Fila(QStringLiteral("SELECT TotalFactura FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura});
    } catch (const sql::SqlError &error) {
        errores += QStringLiteral("Error: ") + error.text() + CRLF;
    }
    const bool pago = TablaEfectosFactura(Importe(factura.value(QStringLiteral("TotalFactura"))),
                                          GanchosContabilidad().GestionEfectosNegativos()) == u"PAGO";
    // In PAGO only orders from 100 up are deleted: for NumeroEfecto 4512 with orders 1 and 100,
    // order 1 stays. In COBRO all rows of that number go.
    ejecutar(QStringLiteral("DELETE FROM ") + (pago ? QStringLiteral("PAGO") : QStringLiteral("COBRO")) +
                 QStringLiteral(" WHERE NumeroEfecto = ?") +
                 (pago ? QStringLiteral(" AND NumeroOrden >= 100") : QString()),
             {NumeroFactura});
    // This hook reports failure by returning false, so a text is added here; without it the final
    // test would commit a partial deletion.
    if (!GanchosContabilidad().EliminarPartidasIntrastat(QStringLiteral("Expedicion"), QString::number(NumeroFactura),
                                                         0))
        errores += QStringLiteral("Error: Se ha producido un error eliminando las partidas de Intrastat asociadas a la "
                                  "factura: ") +
                   QString::number(NumeroFactura) + CRLF;
    ejecutar(QStringLiteral("DELETE FROM BLOBTAB WHERE NombreTabla = 'FACTURA' AND ClaveTabla = ?"),
             {QString::number(NumeroFactura)});
    ejecutar(QStringLiteral("DELETE FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura});
    if (errores.isEmpty())
        transaccion.Finalizar();
    else
        transaccion.Deshacer();
    return errores;
}

// Returns the series in which a delivery note is to be invoiced automatically, or -1 when the note
// or the series can't be read, the note doesn't exist, or a special series is needed and SERIE is
// empty.
int TMDFacturacion::SerieFacturacionAutomatica(int NumeroAlbaran)
{
    QVariantMap nota;
    QList<QVariantMap> series;
    try {
        nota = bd::Fila(QStringLiteral("SELECT EsFacturaTerceros, NumeroFacturaRectificada FROM ALBARAN WHERE "
                                       "NumeroAlbaran = ?"),
                        {NumeroAlbaran});
        series = bd::Filas(QStringLiteral("SELECT Codigo, Funcion FROM SERIE ORDER BY Codigo"));
    } catch (const sql::SqlError &) {
        return -1;
    }
    if (nota.isEmpty())
        return -1;
    const bool terceros = nota.value(QStringLiteral("EsFacturaTerceros")).toString() == u"SI";
    // Third-party notes come first: one that also rectifies an invoice gets the third-party
    // series. NULL and empty text both mean that nothing is rectified.
    if (terceros || !nota.value(QStringLiteral("NumeroFacturaRectificada")).toString().isEmpty()) {
        if (series.isEmpty())
            return -1;
        const QString funcion =
            terceros ? QStringLiteral("Facturas de Terceros") : QStringLiteral("Facturas Rectificativas");
        // The rows come ordered by Codigo, so the lowest matching code wins. With series 3 for
        // ordinary invoices and 5 and 8 for rectifying ones, a rectifying note gets 5; with
        // neither of those it falls back to 3, the first series whatever its function.
        for (const QVariantMap &serie : std::as_const(series))
            if (serie.value(QStringLiteral("Funcion")).toString() == funcion)
                return serie.value(QStringLiteral("Codigo")).toInt();
        return series.first().value(QStringLiteral("Codigo")).toInt();
    }
    // A fixed automatic series applies only if it converts to a non-zero number; an empty or
    // non-numeric parameter gives 0 and falls through to the note's own series, as does forcing
    // invoice numbers to follow the notes.
    if (Parametro(QStringLiteral("ForzarNFacturaANAlbaran")) != u"SI") {
        const int automatica = Parametro(QStringLiteral("SerieFacturacionAuto")).toInt();
        if (automatica != 0)
            return automatica;
    }
    return SerieAlbaran(NumeroAlbaran);
}

// Builds the comma-separated list without its parentheses, which the caller must supply. Lines are
// trimmed and blank ones dropped, so three lines of which one is blank give two keys; duplicates
// are kept, which doesn't change what IN matches.
QString TMDFacturacion::GetClausulaINLineasAlbaran(const QString &LineasAlbaran)
{
    QStringList claves;
    for (const QString &linea : LineasDeTexto(LineasAlbaran))
        if (!linea.trimmed().isEmpty())
            claves << Entrecomillar(linea.trimmed());
    // With no keys an empty literal is returned, because IN () is not valid SQL.
    return claves.isEmpty() ? QStringLiteral("''") : claves.join(u',');
}

} // namespace qvn
