// The rectifying invoice made from the current one: checks and questions
// first, then the provisional rectifying invoice (with the positive kind's
// receipts deleted in the same unit of work), then, in normal mode, made
// definitive and told to the tax service by the invoicing services.
#include "EliminacionFactura.h"
#include "Factfac3.h"
#include "Facthfac.h"
#include "GanchosTributarios.h"
#include "MDFacturacion.h"
#include "RectificacionFactura.h"
#include "SentenciasVentas.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>

namespace qvn {

namespace {

// The answer starts as "NO" and anything else counts as a yes, so a dialog that leaves it
// untouched confirms nothing.
bool Confirmado(const QString &Pregunta)
{
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
    return respuesta != u"NO";
}

// The history opened on the new invoice, in the mode it was made in.
void EditarRectificativa(const QString &Modo, int Numero)
{
    // Without permission for the history nothing is opened and nothing is said here; the invoice
    // has already been made by then.
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, QStringLiteral("Histórico de Facturas")))
        return;
    // The mode is a global, set just for the launch and put back to "Normal" afterwards, so that a
    // later opening does not start in provisional mode.
    ModoHistoricoFacturas = Modo;
    TForm *form = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("TfFACTHFAC")), form, QStringLiteral("fFACTHFAC"),
                   QStringLiteral("Create"));
    ModoHistoricoFacturas = QStringLiteral("Normal");
    // The cast also covers a launch that left no form: a null pointer gives null and the search is
    // skipped.
    if (auto *historico = dynamic_cast<TfFACTHFAC *>(form))
        historico->Table1->Locate(QStringLiteral("NumeroFactura"), Numero);
}

} // namespace

// Runs in three stages: the checks and questions, where a refusal ends the method; one transaction
// that makes the provisional invoice; and, unless the mode starts with "Provisional",
// ActualizarFactura to turn it into a definitive one. The last stage comes after the commit, so an
// invoice rejected there still exists as a provisional one.
void TfFACTHFAC::pbGenerar_FacturaRectificativaClick(TComponent *Sender)
{
    if (!CheckHayTransaccionActivaNOK() || !Table1->Active() || Table1->IsEmpty() || !ModuloDatos || !MDFacturacion)
        return;
    const int numero = Valor("NumeroFactura").toInt();
    // Zero means not yet rectified; another number is the invoice that did it and is named in the
    // message.
    if (const int rectificadora = FacturaRectificadora(numero)) {
        MensajeAviso(QStringLiteral("La factura actual ya ha sido rectificada en la factura N.") +
                     QString::number(rectificadora));
        return;
    }
    if (TieneLineasNegativas(numero)) {
        MensajeAviso(QStringLiteral("¡Esta factura tiene líneas negativas! Debe procesarla manualmente."));
        return;
    }
    // The positive kind is recognised by the name of the control that sent the click; another
    // sender, or none, gives the other kind.
    const bool positiva = Sender && Sender->Name() == u"GenerarFacturaRectificativaPositiva";
    const QString modo = ModoRectificativa(MDFacturacion->Parametro(QStringLiteral("ModalidadFacturacion")), positiva);
    // Decides the rest of the run: it skips the warning about irreversible numbering and ends the
    // method once the provisional invoice is there.
    const bool provisional = modo.startsWith(u"Provisional");
    {
        const TCursorGuard reloj;
        QString msg;
        if (!TfFACTFAC3::ValidacionAceptada(MDFacturacion->ValidacionPreviaFacturacionGeneral({}),
                                            QStringLiteral("Validación previa de Facturación General"), msg))
            return;
    }
    // The present time is proposed for the user to change, in the form "05/03/2024 10:30:00"; a
    // text that yields no valid date ends the run.
    QString texto = Clock::Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    MensajePedirTexto(QStringLiteral("Introduzca la Fecha y la Hora de la nueva Factura Rectificativa (") +
                          QString(modo).replace(u',', QStringLiteral(", ")) + u')',
                      texto);
    const QDateTime fechaHora = FechaHoraRectificativa(texto, modo);
    if (!fechaHora.isValid())
        return;
    if (!FechaRectificativaValida(fechaHora, Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime(),
                                  Table1->FieldByName(QStringLiteral("Hora"))->AsDateTime())) {
        MensajeAviso(QStringLiteral("La fecha de la factura rectificativa no puede ser anterior a la de la factura "
                                    "rectificada"));
        return;
    }
    if (bd::Fila(QStringLiteral("SELECT TOP 1 Codigo FROM SERIE WHERE Funcion = 'Facturas Rectificativas'"))
            .isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe existir al menos una serie con la Función de Facturas Rectificativas!"));
        return;
    }
    const QVariant elegida =
        BusquedaDatos() ? BusquedaDatos()->BuscarDatoFiltrado(
                              QStringLiteral("SERIE"), 0, QStringLiteral("(Funcion = 'Facturas Rectificativas')"),
                              QStringLiteral("Simplificada,Titulo=Seleccione la serie de facturas rectificativas"))
                        : QVariant();
    // The series code is the first column of the chosen row. A cancelled search, a missing search
    // service and a blank code all stop here.
    const QString serie = elegida.toStringList().value(0).trimmed();
    if (elegida.isNull() || serie.isEmpty())
        return;
    const QString fecha = fechaHora.toString(QStringLiteral("dd/MM/yyyy"));
    const QString hora = fechaHora.toString(QStringLiteral("HH:mm:ss"));
    if (!Confirmado(ResumenRectificativa(modo, numero, fecha + u' ' + hora, serie)))
        return;
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    const bool tributario = regimenes.TieneTicketBAI == u"SI" || regimenes.TieneSDH == u"SI";
    // Asked just when the number becomes definitive and a tax service is in use; TicketBAI or SDH
    // alone is enough.
    if (!provisional && tributario &&
        !Confirmado(QStringLiteral("Este proceso es irreversible. La numeración de las facturas será definitiva.¿Está "
                                   "seguro de querer continuar?")))
        return;
    bool eliminarEfectos = false;
    if (positiva && Efecto()) {
        eliminarEfectos = Confirmado(QStringLiteral("¿Desea eliminar los efectos de la factura rectificada como parte "
                                                    "del proceso?"));
        if (eliminarEfectos) {
            QList<QVariantMap> efectos;
            // Collects what EstadoEfectosFactura needs from the receipts; a table without a
            // Referencia field gives an empty text there, and FieldByName is not called for it.
            for (Efecto()->First(); !Efecto()->Eof(); Efecto()->Next())
                efectos << QVariantMap{
                    {QStringLiteral("Situacion"), Efecto()->FieldByName(QStringLiteral("Situacion"))->AsString()},
                    {QStringLiteral("Referencia"), Efecto()->FindField(QStringLiteral("Referencia"))
                                                       ? Efecto()->FieldByName(QStringLiteral("Referencia"))->AsString()
                                                       : QString()}};
            const QString estado =
                EstadoEfectosFactura(efectos, Efecto() == Pago ? QStringLiteral("PAGO") : QStringLiteral("COBRO"));
            const QString prefijo =
                QStringLiteral("¡No se pueden eliminar los efectos de la factura ") + QString::number(numero);
            // Tested first, so receipts both managed and grouped get this message. Both refusals
            // come before the transaction, with the receipts untouched.
            if (estado.contains(u"HayEfectosGestionados")) {
                MensajeAviso(prefijo + QStringLiteral(" porque hay efectos ya gestionados."));
                return;
            }
            if (estado.contains(u"HayEfectosAgrupados")) {
                MensajeAviso(prefijo + QStringLiteral(" porque tiene efectos agrupados."));
                return;
            }
        }
    }

    // The receipts deleted and the provisional invoice made together: a failed generation keeps the receipts.
    QString resultado;
    {
        const TCursorGuard reloj;
        TTransaccion transaccion;
        if (eliminarEfectos && !MDFacturacion->EliminarVencimientosFactura(
                                   numero, Efecto() == Pago ? QStringLiteral("PAGO") : QStringLiteral("COBRO"),
                                   Valor("EmpresaContable").toInt())) {
            transaccion.Deshacer();
            MensajeAviso(QStringLiteral("Se ha producido un error al generar la factura provisional. ") +
                         QStringLiteral("Error: no se han podido eliminar los efectos."));
            return;
        }
        // The date, time and series go as one "name=value" pair per line, such as
        // "Fecha=05/03/2024", "Hora=10:30:00" and "Serie=R1". On success the result is read
        // further down as the number of the new invoice; a failure is a text starting with
        // "Error".
        resultado = MDFacturacion->GenerarFacturaProvisionalRectificativa(numero,
                                                                          QStringLiteral("Fecha=") + fecha +
                                                                              QStringLiteral("\r\nHora=") + hora +
                                                                              QStringLiteral("\r\nSerie=") + serie,
                                                                          QStringLiteral("Modalidad=") + modo);
        // The error is tested first: the short circuit keeps Finalizar from committing the deleted
        // receipts when the generation failed.
        if (resultado.startsWith(u"Error") || !transaccion.Finalizar()) {
            transaccion.Deshacer();
            MensajeAviso(QStringLiteral("Se ha producido un error al generar la factura provisional. ") + resultado);
            // The receipts are read again after the undo too, so that the screen shows those that
            // are still there.
            if (TQVNTable *efecto = Efecto())
                TModuloDatos::RefrescarTabla(efecto);
            return;
        }
    }
    if (TQVNTable *efecto = Efecto())
        TModuloDatos::RefrescarTabla(efecto);
    const int provisionalNumero = resultado.trimmed().toInt();
    if (provisional) {
        if (Confirmado(QStringLiteral("Se ha generado la Factura Provisional Rectificativa N.") +
                       QString::number(provisionalNumero) + QStringLiteral(". ¿Desea editarla en este momento?")))
            EditarRectificativa(QStringLiteral("Provisional"), provisionalNumero);
        return;
    }
    QString msg;
    int definitiva = 0;
    {
        const TCursorGuard reloj;
        definitiva = MDFacturacion->ActualizarFactura(provisionalNumero, msg);
    }
    // With a tax service the text can be a plain reply and not an error, so it is shown and the
    // run may go on. Without one, a text here means errors and the provisional invoice is kept.
    if (!msg.isEmpty()) {
        if (!tributario) {
            MensajeAviso(QStringLiteral("Se han producido errores en el proceso. Motivo: ") + msg);
            return;
        }
        // Takes the marker out before the user sees the text: "$MSGSERVICIO$Rechazado" becomes
        // "Rechazado", the word the next line looks for.
        msg.remove(QStringLiteral("$MSGSERVICIO$"));
        const bool rechazada = msg.contains(u"Rechazado");
        if (rechazada)
            msg.prepend(QStringLiteral("La factura ha sido rechazada. Debe revisarla y repetir el proceso. Motivo: "
                                       "\r\n\r\n"));
        // TicketBAI goes first when both services are on.
        if (regimenes.TieneTicketBAI == u"SI")
            MensajeInformacion(msg);
        else
            MostrarMsgEnviarSDH(msg);
        // The rejected invoice stays provisional, to be reviewed there.
        if (rechazada || definitiva == 0)
            return;
    }
    // A rejected invoice has returned above, so its provisional row is not touched by this delete.
    bd::Ejecutar(QStringLiteral("DELETE FROM FACTURA2 WHERE NumeroFactura = ?"), {provisionalNumero});
    if (Confirmado(QStringLiteral("Se ha generado la Factura Rectificativa N.") + QString::number(definitiva) +
                   QStringLiteral(". ¿Desea editarla en este momento?")))
        EditarRectificativa(QStringLiteral("Normal"), definitiva);
}

} // namespace qvn
