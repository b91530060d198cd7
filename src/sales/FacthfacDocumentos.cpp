// The current invoice turned into documents and messages: its PDF by e-mail
// (marked as mailed only once sent), the PDF and signature kept when it was
// mailed, opened with the desktop's program, the sending to the GAIA NET
// platform and the removal of its attached Word document.
#include "Facthfac.h"

#include "DocumentoFactura.h"
#include "DocumentoWordAdjunto.h"
#include "DocumentosAlbaran.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

using namespace ventas;

namespace {

bool Confirmado(const QString &Pregunta)
{
    QString respuesta;
    MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
    return respuesta == u"SI";
}

} // namespace

void TfFACTHFAC::CrearBotonesDocumentos()
{
    const auto boton = [this](QWidget *Padre, const char *Nombre, const char *Texto, const char *Ayuda, TBounds Limites,
                              void (TfFACTHFAC::*Manejador)(TComponent *)) {
        return Add<TButton>(Padre, QString::fromLatin1(Nombre), Limites, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbMailing_EnviarEMail =
        boton(Panel3, "pbMailing_EnviarEMail", "E-Mail", "Enviar el documento en formato PDF por Correo Electrónico",
              {466, 4, 80, 25}, &TfFACTHFAC::pbMailing_EnviarEMailClick);
    pbEnviar_GAIANET = boton(Panel3, "pbEnviar_GAIANET", "GAIA NET", "Enviar la Factura a la plataforma GAIA NET",
                             {550, 4, 90, 25}, &TfFACTHFAC::pbEnviar_GAIANETClick);
    pbBorrar_DocumentoWord =
        boton(Panel3, "pbBorrar_DocumentoWord", "Eliminar Word", "Eliminar el documento Word adjunto",
              {644, 4, 110, 25}, &TfFACTHFAC::pbBorrar_DocumentoWordClick);
    TTabSheet *general = Pagina(QStringLiteral("PaginaGeneral"));
    const int y = FinPagina(QStringLiteral("PaginaGeneral")) + 36;
    pb_VerPDF = boton(general, "pb_VerPDF", "Ver PDF", "Ver el documento PDF enviado por e-mail", {8, y, 100, 25},
                      &TfFACTHFAC::pb_VerPDFClick);
    pb_VerFirma = boton(general, "pb_VerFirma", "Ver Firma", "Ver el documento de firma del PDF enviado por e-mail",
                        {112, y, 100, 25}, &TfFACTHFAC::pb_VerFirmaClick);
}

void TfFACTHFAC::ActivarBotonesDocumentos(bool EnEdicion)
{
    const bool hay = !EnEdicion && Table1->Active() && !Table1->IsEmpty();
    pbMailing_EnviarEMail->SetEnabled(hay && !provisional_);
    pbEnviar_GAIANET->SetEnabled(hay && !provisional_);
    pbBorrar_DocumentoWord->SetEnabled(hay);
    // Only a PDF kept when it was mailed can be looked at.
    const bool guardado = hay && !provisional_ && MDFacturacion &&
                          MDFacturacion->Parametro(QStringLiteral("GuardarFraPDFEmailBD")) == u"SI" &&
                          Valor("EnviadaEMail") == u"SI";
    pb_VerPDF->SetEnabled(guardado);
    pb_VerFirma->SetEnabled(guardado);
}

void TfFACTHFAC::pbMailing_EnviarEMailClick(TComponent *)
{
    if (!Table1->Active() || Table1->IsEmpty() || provisional_ || !MDFacturacion)
        return;
    const int numero = Valor("NumeroFactura").toInt();
    const auto limpiar = OnScopeExit([] { TipoListadoFactura.clear(); });
    // An invoice is marked as mailed only once it was sent.
    if (!MDFacturacion->EnviarFacturaPorEMail(numero, QStringLiteral("TipoDocumento=Factura E-Mail")))
        return;
    try {
        Ejecutar(QStringLiteral("UPDATE FACTURA SET EnviadaEMail = 'SI' WHERE NumeroFactura = ?"), {numero});
    } catch (const sql::SqlError &error) {
        MensajeAviso(QStringLiteral("Error: ") + error.text());
    }
    Table1->Refresh();
}

void TfFACTHFAC::pbEnviar_GAIANETClick(TComponent *)
{
    if (!Table1->Active() || Table1->IsEmpty() || provisional_ ||
        !Confirmado(QStringLiteral("¿Está seguro de enviar la factura actual a la plataforma GAIA NET?")))
        return;
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Envío de Documentos a Plataforma Gaia Net"),
                                     QStringLiteral("Enviando documento..."));
    const auto fin = OnScopeExit([] {
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    });
    const auto &enviar = GanchosAlbaran().EnviarDocumentoGaiaNet;
    // Without the EDI module nothing is sent, and the user is told so.
    const QString respuesta = enviar ? enviar(QStringLiteral("Factura"), Valor("NumeroFactura").toInt(), 0, {})
                                     : QStringLiteral("La plataforma GAIA NET no está disponible.");
    if (!respuesta.isEmpty())
        MensajeAviso(respuesta);
}

void TfFACTHFAC::AbrirArchivoGuardado(const QString &IdObjeto)
{
    if (!Table1->Active() || Table1->IsEmpty() || !ModuloDatos)
        return;
    const QString archivo =
        ModuloDatos->GetArchivoEnBLOBTAB(Table1->TableName(), Valor("NumeroFactura"), IdObjeto, QString());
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

void TfFACTHFAC::pbBorrar_DocumentoWordClick(TComponent *)
{
    if (Table1->Active() && !Table1->IsEmpty())
        EliminarDocumentoWordAdjunto(Table1->TableName(), Valor("NumeroFactura"));
}

} // namespace qvn
