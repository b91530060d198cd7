// The tax services asked again from the history's "Ticket BAI" and "SDH"
// tabs: an invoice still pending sent, a correction through Zuzendu or
// "Subsanar", the state asked; each after the check for a transaction left
// open and the user's confirmation, the service's reply shown. The TicketBAI
// file of an invoice issued on others' behalf is kept with it.
#include "Facthfac.h"
#include "GanchosTributarios.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/Application.h>

namespace qvn {

namespace {

// Without a data module the answer is false, so the callers can test this before they touch the
// hooks, with no pointer check of their own.
bool TieneSDH()
{
    return ModuloDatos && ModuloDatos->RegimenesTributarios().TieneSDH == u"SI";
}

} // namespace

// The action follows the invoice's state: one marked "Anulada" is sent as "Anular", one in another
// state as "Enviar". pbEnviar_AltaClick has already turned the cancelled ones away, so from there
// it comes out as "Enviar". With no hook set nothing is sent and nothing is said.
void TfFACTHFAC::EnviarFacturaActualTicketBAI()
{
    if (!GanchosTributarios().EnviarTicketBAI)
        return;
    QString respuesta;
    {
        // The block closes before the reply is shown, so the guard is gone by the time the message
        // waits for the user.
        const TCursorGuard reloj;
        respuesta = EnviarFacturaTicketBAI(Valor("NumeroFactura").toInt(), Valor("Situacion").trimmed() == u"Anulada"
                                                                               ? QStringLiteral("Anular")
                                                                               : QStringLiteral("Enviar"));
    }
    if (!respuesta.isEmpty())
        MensajeInformacion(respuesta);
}

void TfFACTHFAC::EnviarFacturaActualSDH()
{
    if (!GanchosTributarios().EnviarSDH)
        return;
    QString respuesta;
    {
        const TCursorGuard reloj;
        respuesta = GanchosTributarios().EnviarSDH(
            Valor("NumeroFactura").toInt(),
            Valor("Situacion").trimmed() == u"Anulada" ? QStringLiteral("Anular") : QStringLiteral("Enviar"), {});
    }
    // The reply goes on even when it is empty; the TicketBAI twin above drops an empty one
    // instead.
    MostrarMsgEnviarSDH(respuesta);
}

void TfFACTHFAC::pbEnviar_AltaClick(TComponent *)
{
    if (!CheckHayTransaccionActivaNOK() || !Table1->Active() || Table1->IsEmpty())
        return;
    // Tested before the state, so an unsigned invoice gets this message even when it is cancelled
    // as well.
    if (Valor("FirmaFactura").isEmpty()) {
        MensajeAviso(QStringLiteral("La factura actual no está firmada para el servicio de Ticket BAI"));
        return;
    }
    if (Valor("Situacion").trimmed() == u"Anulada") {
        MensajeAviso(QStringLiteral("Esta factura está anulada"));
        return;
    }
    // Only "Pendiente" passes; the field is trimmed first, so spaces stored around the word do not
    // block the send.
    if (Valor("SituacionTBAI").trimmed() != u"Pendiente") {
        MensajeAviso(QStringLiteral("Esta factura ya ha sido enviada"));
        return;
    }
    if (Confirmado(QStringLiteral("¿Está seguro que desea enviar la factura actual al servicio de Ticket BAI?")))
        EnviarFacturaActualTicketBAI();
    Table1->Refresh();
}

void TfFACTHFAC::pbEnviar2_ZuzenduClick(TComponent *)
{
    if (!CheckHayTransaccionActivaNOK() || !Table1->Active() || Table1->IsEmpty() ||
        !GanchosTributarios().EnviarZUZENDU ||
        !Confirmado(QStringLiteral("¿Está seguro que desea enviar la factura actual al servicio de ZUZENDU?")))
        return;
    QString respuesta;
    {
        const TCursorGuard reloj;
        // No action is chosen here, unlike in the other sends: both states travel to the hook, the
        // TicketBAI one beside the invoice's own.
        respuesta = GanchosTributarios().EnviarZUZENDU(Valor("NumeroFactura").toInt(), Valor("Situacion").trimmed(),
                                                       Valor("SituacionTBAI").trimmed());
    }
    if (!respuesta.isEmpty())
        MensajeInformacion(respuesta);
    Table1->Refresh();
}

void TfFACTHFAC::pbEnviar_AltaSDHClick(TComponent *)
{
    if (!CheckHayTransaccionActivaNOK() || !Table1->Active() || Table1->IsEmpty())
        return;
    if (Valor("Situacion").trimmed() == u"Anulada") {
        MensajeAviso(QStringLiteral("Esta factura está anulada"));
        return;
    }
    if (Valor("SituacionSDH").trimmed() != u"Pendiente") {
        MensajeAviso(QStringLiteral("Esta factura ya ha sido enviada"));
        return;
    }
    if (!Confirmado(QStringLiteral("¿Está seguro que desea enviar la factura actual al servicio de SDH?")))
        return;
    EnviarFacturaActualSDH();
    Table1->Refresh();
}

void TfFACTHFAC::pbEnviar2_SubsanarClick(TComponent *)
{
    if (!CheckHayTransaccionActivaNOK() || !Table1->Active() || Table1->IsEmpty() ||
        !Confirmado(QStringLiteral("¿Está seguro que desea enviar la factura actual al servicio de Subsanación de "
                                   "Errores?")))
        return;
    // Both hooks are tested before EsSerieFacturaEncadenada is called with FuncionSerie; the chain
    // stops at the first failure, so an unset hook is not called.
    const TGanchosTributarios &ganchos = GanchosTributarios();
    if (!TieneSDH() || !ganchos.EnviarSDH || !ganchos.EsSerieFacturaEncadenada ||
        !ganchos.EsSerieFacturaEncadenada(FuncionSerie))
        return;
    QString respuesta;
    {
        const TCursorGuard reloj;
        respuesta = ganchos.EnviarSDH(Valor("NumeroFactura").toInt(), QStringLiteral("Subsanar"), {});
    }
    MostrarMsgEnviarSDH(respuesta);
    Table1->Refresh();
}

// Calls the same hook as the sends with another action word. It asks for no confirmation and drops
// the returned text; the table is read again whether or not the call was made.
void TfFACTHFAC::pbRefrescar2_EstadoSDHClick(TComponent *)
{
    if (!CheckHayTransaccionActivaNOK() || !Table1->Active() || Table1->IsEmpty())
        return;
    const TGanchosTributarios &ganchos = GanchosTributarios();
    // The service shows its own reply to the query.
    if (TieneSDH() && ganchos.EnviarSDH && ganchos.EsSerieFacturaEncadenada &&
        ganchos.EsSerieFacturaEncadenada(FuncionSerie))
        ganchos.EnviarSDH(Valor("NumeroFactura").toInt(), QStringLiteral("ConsultarConMsg"), {});
    Table1->Refresh();
}

void TfFACTHFAC::pbDocumentacionElectronica2_AdjuntarXMLClick(TComponent *)
{
    if (!Table1->Active() || Table1->IsEmpty() || !ModuloDatos)
        return;
    // A missing dialog hook and a cancelled dialog both end as an empty path, and the handler
    // stops without a word.
    const auto &abrir = TModuloDatos::DialogosArchivo().Abrir;
    const QString archivo =
        abrir ? abrir(QStringLiteral("Abrir Archivo"), QStringLiteral("XML|*.xml"), QString()) : QString();
    if (archivo.isEmpty())
        return;
    const QString numero = Valor("NumeroFactura");
    try {
        // For invoice 1234 the file is stored under FACTURA, 1234, TBAI and XML, with the name
        // "TBAI_1234". A failure that throws is shown below and goes no further.
        ModuloDatos->SetArchivoEnBLOBTAB(QStringLiteral("FACTURA"), numero, QStringLiteral("TBAI"),
                                         QStringLiteral("XML"), archivo, QStringLiteral("TBAI_") + numero);
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("Error: ") + TextoExcepcion(error));
    }
}

} // namespace qvn
