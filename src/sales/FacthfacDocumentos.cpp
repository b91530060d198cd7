// The current invoice turned into documents and messages: its PDF by e-mail
// and its electronic invoice (each marked as mailed only once sent), its EDI
// message, the PDF and signature kept when it was mailed, opened with the
// desktop's program, the sending to the GAIA NET platform, its attached Word
// document, and the customer's EDI mailbox.
#include "Facthfac.h"

#include "DocumentoFactura.h"
#include "DocumentoWordAdjunto.h"
#include "DocumentosAlbaran.h"
#include "GanchosPlataforma.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <accounting/MDContabilidad.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ParametrosEDI.h>
#include <genew/servicios/RevisionDocumentoWord.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

using namespace ventas;

// Must run before ActivarBotonesDocumentos, which uses these buttons without checking that they
// exist.
void TfFACTHFAC::CrearBotonesDocumentos()
{
    // Builds one button from its texts, bounds and click method, so that the calls below differ in
    // their data alone. The texts are read as UTF-8 because the hints carry accents.
    const auto boton = [this](QWidget *Padre, const char *Nombre, const char *Texto, const char *Ayuda, TBounds Limites,
                              void (TfFACTHFAC::*Manejador)(TComponent *)) {
        return Add<TButton>(Padre, QString::fromLatin1(Nombre), Limites, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            // The method pointer is captured by value: it is a parameter of the helper and would
            // be gone by the time the button is clicked.
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbMailing_EnviarEMail =
        boton(Panel3, "pbMailing_EnviarEMail", "E-Mail", "Enviar el documento en formato PDF por Correo Electrónico",
              {466, 4, 80, 25}, &TfFACTHFAC::pbMailing_EnviarEMailClick);
    pbEnviar_GAIANET = boton(Panel3, "pbEnviar_GAIANET", "GAIA NET", "Enviar la Factura a la plataforma GAIA NET",
                             {550, 4, 90, 25}, &TfFACTHFAC::pbEnviar_GAIANETClick);
    // The Word document, the electronic invoice and EDI on a second row, so that no button is cut.
    Panel3->SetHeight(62);
    pbWord_Documento = boton(Panel3, "pbWord_Documento", "Word", "Crear/Revisar documento Word adjunto",
                             {4, 33, 80, 25}, &TfFACTHFAC::pbWord_DocumentoClick);
    pbBorrar_DocumentoWord =
        boton(Panel3, "pbBorrar_DocumentoWord", "Eliminar Word", "Eliminar el documento Word adjunto",
              {88, 33, 110, 25}, &TfFACTHFAC::pbBorrar_DocumentoWordClick);
    pbFacturaE = boton(Panel3, "pbFacturaE", "Factura-e", "Generar la Factura-e", {202, 33, 90, 25},
                       &TfFACTHFAC::pbFacturaEClick);
    pbExportar_EDI = boton(Panel3, "pbExportar_EDI", "EDI", "Generar Mensaje EDI de factura en formato INVOIC",
                           {296, 33, 60, 25}, &TfFACTHFAC::pbExportar_EDIClick);
    pb_FTP = boton(Panel3, "pb_FTP", "ftp", "Consulta del Buzón FTP para envío de facturas EDI", {360, 33, 60, 25},
                   &TfFACTHFAC::pb_FTPClick);
    TTabSheet *general = Pagina(QStringLiteral("PaginaGeneral"));
    // The row starts 36 below the end of what the page already holds: an end of 400 puts both
    // buttons at 436. Controls added to the page later have to allow for this row.
    const int y = FinPagina(QStringLiteral("PaginaGeneral")) + 36;
    pb_VerPDF = boton(general, "pb_VerPDF", "Ver PDF", "Ver el documento PDF enviado por e-mail", {8, y, 100, 25},
                      &TfFACTHFAC::pb_VerPDFClick);
    pb_VerFirma = boton(general, "pb_VerFirma", "Ver Firma", "Ver el documento de firma del PDF enviado por e-mail",
                        {112, y, 100, 25}, &TfFACTHFAC::pb_VerFirmaClick);
}

// While the invoice is being edited the buttons set here are disabled. The Word buttons also serve
// provisional invoices, the others do not. The mailbox button pb_FTP is not touched, as it works
// without a current invoice.
void TfFACTHFAC::ActivarBotonesDocumentos(bool EnEdicion)
{
    const bool hay = !EnEdicion && Table1->Active() && !Table1->IsEmpty();
    pbMailing_EnviarEMail->SetEnabled(hay && !provisional_);
    pbEnviar_GAIANET->SetEnabled(hay && !provisional_);
    pbBorrar_DocumentoWord->SetEnabled(hay);
    pbWord_Documento->SetEnabled(hay);
    pbFacturaE->SetEnabled(hay && !provisional_);
    pbExportar_EDI->SetEnabled(hay && !provisional_);
    // Only a PDF kept when it was mailed can be looked at.
    const bool guardado = hay && !provisional_ && MDFacturacion &&
                          MDFacturacion->Parametro(QStringLiteral("GuardarFraPDFEmailBD")) == u"SI" &&
                          Valor("EnviadaEMail") == u"SI";
    // The PDF and its signature share one condition: the parameter that keeps mailed PDFs is "SI"
    // and this invoice is marked as mailed. The row's field is read last, once an invoice is known
    // to be there.
    pb_VerPDF->SetEnabled(guardado);
    pb_VerFirma->SetEnabled(guardado);
}

// Callers must have checked that MDFacturacion exists and that the invoice is not provisional,
// since the mark is written to FACTURA. An empty ArchivoFacturae sends the mail without an
// electronic invoice. The result speaks of the mail, not of the mark.
bool TfFACTHFAC::EnviarFacturaPorCorreo(int NumeroFactura, const QString &ArchivoFacturae)
{
    // TipoListadoFactura is shared by the program, so it is emptied on every way out, an exception
    // included; a value left behind would reach the next listing.
    const auto limpiar = OnScopeExit([] { TipoListadoFactura.clear(); });
    // An invoice is marked as mailed only once it was sent.
    if (!MDFacturacion->EnviarFacturaPorEMail(NumeroFactura, QStringLiteral("TipoDocumento=Factura E-Mail"),
                                              ArchivoFacturae))
        return false;
    try {
        // Written straight to the table instead of through Table1, so the record is not put in
        // edit just for the mark. The refresh below is what brings the new value to the window.
        bd::Ejecutar(QStringLiteral("UPDATE FACTURA SET EnviadaEMail = 'SI' WHERE NumeroFactura = ?"), {NumeroFactura});
    } catch (const sql::SqlError &error) {
        // The mail has already gone out, so a failed mark is only told and the method still
        // returns true.
        MensajeAviso(QStringLiteral("Error: ") + error.text());
    }
    Table1->Refresh();
    return true;
}

// The empty second argument means no electronic invoice goes along. The result is not needed here,
// whereas pbFacturaEClick uses it to confirm the sending.
void TfFACTHFAC::pbMailing_EnviarEMailClick(TComponent *)
{
    if (Table1->Active() && !Table1->IsEmpty() && !provisional_ && MDFacturacion)
        EnviarFacturaPorCorreo(Valor("NumeroFactura").toInt(), {});
}

// Generates the XML, then offers two independent steps: opening it and mailing it. Declining or
// failing to open the file does not prevent the mailing.
void TfFACTHFAC::pbFacturaEClick(TComponent *)
{
    if (!Table1->Active() || Table1->IsEmpty() || provisional_ || !ModuloDatos || !MDFacturacion)
        return;
    // When the accounting module has not been created, a temporary one is made just to read the
    // parameter.
    const QString regimen =
        MDContabilidad ? MDContabilidad->ParametrosRegimenIva() : TMDContabilidad().ParametrosRegimenIva();
    // Checked before the progress message goes up, so this exit has nothing to take down.
    if (regimen.trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debes rellenar el Parámetro de Contabilidad: Régimen IVA.!. "));
        return;
    }
    const int numero = Valor("NumeroFactura").toInt();
    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Generando Factura-e"),
                                 QStringLiteral("Generando Factura-e...") + QString::number(numero));
    // Declared right after the message is switched on, so that each return below, and an exception
    // too, switches it off again. It runs when the method ends, after the questions.
    const auto fin = OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
    const auto &generar = GanchosPlataforma().FacturaeFactura;
    // The generator is a hook that may not be set. That case gives an empty name and ends in the
    // same warning as a generation that produced no file.
    const QString xml = generar ? generar(numero, Valor("CodigoCliente").toInt()) : QString();
    if (xml.isEmpty()) {
        MensajeAviso(QStringLiteral("¡No se ha generado el archivo XML de la factura!"));
        return;
    }
    if (Confirmado(QStringLiteral("¿Desea abrir el archivo XML y visualizar su contenido?"))) {
        // The opener is also a hook: a missing one and one that reports failure give the same
        // warning.
        const auto &abrir = TModuloDatos::DialogosArchivo().AbrirConAplicacion;
        if (!abrir || !abrir(xml))
            MensajeAviso(QStringLiteral("¡No se puede abrir el archivo!. Verifique que existe y que tiene instalado "
                                        "Internet Explorer"));
    }
    // This question closes the method: a "no" leaves the XML generated and nothing mailed.
    if (!Confirmado(QStringLiteral("¿Desea enviar la Factura-e por correo electrónico?")))
        return;
    // Told sent only when the mail went out.
    if (EnviarFacturaPorCorreo(numero, xml))
        MensajeInformacion(QStringLiteral("¡La factura se ha enviado correctamente por correo electrónico!"));
}

// The selection is handed over through shared variables, so they must be set before the export
// window is opened.
void TfFACTHFAC::pbExportar_EDIClick(TComponent *)
{
    if (!Table1->Active() || Table1->IsEmpty() || provisional_)
        return;
    ClienteEDIFactura = Valor("CodigoCliente").toInt();
    // The same number at both ends narrows the range to the current invoice: number 1250 gives
    // 1250 to 1250, and the date below is doubled in the same way.
    NumeroFacturaEDIDesde = NumeroFacturaEDIHasta = Valor("NumeroFactura").toInt();
    FechaFacturaEDIDesde = FechaFacturaEDIHasta = Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    AbrirProgramaAutorizado(QStringLiteral("Exportación de Mensajes EDI de Facturas"), QStringLiteral("fODETEINV"),
                            QStringLiteral("Create"));
}

void TfFACTHFAC::pb_FTPClick(TComponent *)
{
    // Code 0 is passed when there is no current invoice, so the mailbox can be opened from an
    // empty window as well.
    AbrirBuzonFTPCliente(Table1->Active() && !Table1->IsEmpty() ? Valor("CodigoCliente").toInt() : 0,
                         QStringLiteral("PagINVOIC"));
}

// There is no test for a provisional invoice, in line with ActivarBotonesDocumentos, which leaves
// this button enabled for them.
void TfFACTHFAC::pbWord_DocumentoClick(TComponent *)
{
    if (Table1->Active() && !Table1->IsEmpty() && ModuloDatos)
        CreacionRevisionDocumentoWord(*ModuloDatos, Table1, nullptr);
}

void TfFACTHFAC::pbEnviar_GAIANETClick(TComponent *)
{
    // The question comes last in the condition, so it is asked only when there is an invoice that
    // can be sent.
    if (!Table1->Active() || Table1->IsEmpty() || provisional_ ||
        !Confirmado(QStringLiteral("¿Está seguro de enviar la factura actual a la plataforma GAIA NET?")))
        return;
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Envío de Documentos a Plataforma Gaia Net"),
                                     QStringLiteral("Enviando documento..."));
    // ModuloDatos is optional in this method: without it the sending goes ahead with no progress
    // message, hence the same test here as when switching it on.
    const auto fin = OnScopeExit([] {
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    });
    const auto &enviar = GanchosAlbaran().EnviarDocumentoGaiaNet;
    // Without the EDI module nothing is sent, and the user is told so.
    const QString respuesta = enviar ? enviar(QStringLiteral("Factura"), Valor("NumeroFactura").toInt(), 0, {})
                                     : QStringLiteral("La plataforma GAIA NET no está disponible.");
    // An empty reply shows nothing; any text, the notice of a missing hook included, is shown as a
    // warning.
    if (!respuesta.isEmpty())
        MensajeAviso(respuesta);
}

// Shared by the PDF and signature buttons, which differ only in IdObjeto. The stored file is found
// by table name, invoice number and that identifier, so the identifiers must match those used when
// the file was kept.
void TfFACTHFAC::AbrirArchivoGuardado(const QString &IdObjeto)
{
    if (!Table1->Active() || Table1->IsEmpty() || !ModuloDatos)
        return;
    const QString archivo =
        ModuloDatos->GetArchivoEnBLOBTAB(Table1->TableName(), Valor("NumeroFactura"), IdObjeto, QString());
    // Nothing kept under that identifier ends the click without a message; the warning below is
    // for a file that was obtained but could not be opened.
    if (archivo.isEmpty())
        return;
    const auto &abrir = TModuloDatos::DialogosArchivo().AbrirConAplicacion;
    if (!abrir || !abrir(archivo))
        MensajeAviso(QStringLiteral("¡No se puede abrir el archivo!"));
}

void TfFACTHFAC::pb_VerPDFClick(TComponent *)
{
    AbrirArchivoGuardado(QStringLiteral("PDFEMail"));
}

void TfFACTHFAC::pb_VerFirmaClick(TComponent *)
{
    AbrirArchivoGuardado(QStringLiteral("PDFEMailFirma"));
}

// The table name is part of the key, so an invoice and a provisional one with the same number keep
// separate documents.
void TfFACTHFAC::pbBorrar_DocumentoWordClick(TComponent *)
{
    if (Table1->Active() && !Table1->IsEmpty())
        EliminarDocumentoWordAdjunto(Table1->TableName(), Valor("NumeroFactura"));
}

} // namespace qvn
