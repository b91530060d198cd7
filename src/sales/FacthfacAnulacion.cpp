// The cancellation of the current invoice from its history: refusals and
// questions first, then the invoice marked "Anulada" and its clean-up in one
// unit of work, then the tax service told.
#include "AnulacionFactura.h"
#include "Factfac3.h"
#include "Facthfac.h"
#include "GanchosTributarios.h"
#include "MDFacturacion.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>

namespace qvn {

namespace {

// The date the counter-entry takes; false when the user gave none or stopped.
bool FechaAnulacion(const TFacturaAnulada &Factura, QDate &Fecha)
{
    // This notice changes nothing in the flow: the date is still asked for and the cancellation
    // can go on.
    if (EmpresaContableSeparada(Factura.EmpresaContable))
        MensajeInformacion(QStringLiteral("La empresa contable es distinta a la de facturación. Deberá realizar el "
                                          "contraasiento correspondiente de forma manual."));
    // The text goes in as today's date, so accepting the box unchanged means today. What comes
    // back in the same variable is checked before it is converted.
    QString texto = Clock::Today().toString(QStringLiteral("dd/MM/yyyy"));
    MensajePedirTexto(QStringLiteral("Introduzca la Fecha de Anulación de la factura: "), texto);
    if (!EsFechaValida(texto, QStringLiteral("Fecha de Anulación")))
        return false;
    Fecha = TextoAFechaHora(texto).ToQDateTime().date();
    const TGanchosContabilidad &contabilidad = GanchosContabilidad();
    // Two dates in the same accounting year pass without a question. If the years follow the
    // calendar, an invoice of 20/12/2023 cancelled on 05/01/2024 brings up the question, and a
    // refusal returns false.
    return contabilidad.GetEjercicio(Fecha) == contabilidad.GetEjercicio(Factura.Fecha) ||
           Confirmado(QStringLiteral("La Fecha de Anulación no pertenece al mismo ejercicio de la factura.¿Desea "
                                     "continuar en cualquier caso?"));
}

} // namespace

// Everything that can refuse or ask comes before the unit of work is opened, so a "no" up to that
// point leaves nothing to undo.
void TfFACTHFAC::pbAnular_FacturaClick(TComponent *Sender)
{
    if (!CheckHayTransaccionActivaNOK() || !Table1->Active() || Table1->IsEmpty() || !ModuloDatos)
        return;
    // Any sender that is neither the TicketBAI nor the SDH button falls through to the plain
    // cancellation.
    const TServicioAnulacion servicio = Sender == pbAnular_FacturaTBAI  ? TServicioAnulacion::TicketBAI
                                        : Sender == pbAnular_FacturaSDH ? TServicioAnulacion::SDH
                                                                        : TServicioAnulacion::Ninguno;
    // The invoice is copied before it is edited, so the steps below judge it by the Situacion it
    // had before "Anulada" was written.
    TFacturaAnulada factura;
    factura.NumeroFactura = Valor("NumeroFactura").toInt();
    factura.Fecha = Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    factura.EmpresaContable = Valor("EmpresaContable").toInt();
    factura.Contabilizada = Valor("Contabilizada").trimmed();
    factura.Situacion = Valor("Situacion").trimmed();
    factura.SituacionTBAI = Valor("SituacionTBAI").trimmed();
    factura.SituacionSDH = Valor("SituacionSDH").trimmed();
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    if (const QString motivo = MotivoNoAnulable(factura, servicio, regimenes); !motivo.isEmpty()) {
        MensajeAviso(motivo);
        return;
    }
    // With BATUZ the question speaks of cancelling only; otherwise it also announces the sending
    // to TicketBAI.
    if (servicio == TServicioAnulacion::TicketBAI &&
        !Confirmado(regimenes.TieneBATUZ == u"SI"
                        ? QStringLiteral("¿Está seguro de que desea anular la factura actual?")
                        : QStringLiteral("¿Está seguro de que desea anular y enviar la factura actual al servicio de "
                                         "TicketBAI?")))
        return;
    if (servicio == TServicioAnulacion::SDH &&
        !Confirmado(QStringLiteral("¿Está seguro de que desea anular y enviar la factura actual al servicio de SDH?")))
        return;
    // Today stands unless a counter-entry is needed; only then is the user asked for a date, and
    // giving none stops the cancellation.
    QDate fecha = Clock::Today();
    if (AnulacionConContraasiento(factura, regimenes) && !FechaAnulacion(factura, fecha))
        return;
    if (MDFacturacion) {
        QString msg;
        if (!TfFACTFAC3::ValidacionAceptada(MDFacturacion->ValidacionPreviaFacturacionGeneral({}),
                                            QStringLiteral("Validación previa de Facturación General"), msg))
            return;
    }

    {
        // The invoice's mark and everything it releases or removes, in every file, or nothing.
        const TCursorGuard reloj;
        // Opened before the edit so that the post of "Anulada" falls inside it and is undone
        // together with the clean-up.
        TTransaccion transaccion;
        try {
            Table1->Edit();
            Table1->FieldByName(QStringLiteral("Situacion"))->SetAsString(QStringLiteral("Anulada"));
            Table1->Post();
        } catch (...) {
            // Cancel is called only if the failure left the record in edit; after that the unit is
            // undone and the row read again.
            if (Table1->State() != TDataSetState::dsBrowse)
                Table1->Cancel();
            transaccion.Deshacer();
            Table1->Refresh();
            return;
        }
        // A non-empty result means the clean-up failed. "Anulada" has already been posted by then,
        // so the unit is undone and the refresh brings the stored Situacion back to the screen.
        if (!AnularFacturaEnUnidad(factura, servicio, regimenes, fecha).isEmpty()) {
            transaccion.Deshacer();
            Table1->Refresh();
            return;
        }
        if (!transaccion.Finalizar()) {
            Table1->Refresh();
            return;
        }
    }
    // Sent after the unit has been finished, so the service is not told of a cancellation that was
    // undone; equally, its reply can no longer undo the cancellation.
    if (const QString respuesta = EnviarAnulacion(factura.NumeroFactura, servicio, regimenes); !respuesta.isEmpty()) {
        if (servicio == TServicioAnulacion::SDH)
            MostrarMsgEnviarSDH(respuesta);
        else
            MensajeInformacion(respuesta);
    }
    Table1->Refresh();
}

} // namespace qvn
