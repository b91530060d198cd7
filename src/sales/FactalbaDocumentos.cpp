// The note handed to the programs that work on it outside the form: its
// listing printed at once or with the dialog, the e-mail, the GAIA NET
// platform, the carrier shipment, shipping labels, packing list, quality
// certificates and DeCA document; and the notes made from periodic receipts.
// Each program whose title carries a right is opened only with it, and gets
// the note through its parameters (DocumentosAlbaran.h).
#include "Factalba.h"

#include "DocumentoAlbaran.h"
#include "DocumentosAlbaran.h"
#include "Factgrec.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// Passes "NO" as the given answer and is true only when exactly "SI" comes back, so an empty or
// any other answer counts as a refusal.
bool TfFACTALBA::Confirmado(const QString &Pregunta)
{
    QString respuesta;
    MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
    return respuesta == u"SI";
}

// Leaves the note's number, customer and date in the listing's parameters and then opens the
// listing, which needs them in place beforehand. Directo goes through unchanged: true from the
// plain print button, false from the one with the dialog. A closed or empty table leaves the
// parameters as they were.
void TfFACTALBA::ListarAlbaran(bool Directo)
{
    if (!Table1->Active() || Table1->IsEmpty())
        return;
    // Both ends of each range get the same value, so the listing covers one note: number 1250 of
    // customer 40 gives 1250 to 1250 and 40 to 40.
    NumeroAlbaranDesde = NumeroAlbaranHasta = CampoClave()->AsInteger();
    ClienteAlbaranDesde = ClienteAlbaranHasta = Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
    // The date part alone is passed; a time stored in the field is dropped.
    FechaAlbaranDesde = FechaAlbaranHasta = Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    ImpresionDirectaListado = Directo;
    AbrirProgramaAutorizado(QStringLiteral("Listado de Albaranes"), QStringLiteral("fFACTLALB"),
                            QStringLiteral("Create"));
}

void TfFACTALBA::pbImprimir2Click(TComponent *)
{
    ListarAlbaran(true);
}

void TfFACTALBA::pbImprimir_ConDialogoClick(TComponent *)
{
    ListarAlbaran(false);
}

void TfFACTALBA::pbMailing_EnviarEMailClick(TComponent *)
{
    if (!Table1->IsEmpty() && MDFacturacion)
        MDFacturacion->EnviarAlbaranPorEMail(CampoClave()->AsInteger(), {});
}

void TfFACTALBA::pbEnviar_GNEClick(TComponent *)
{
    // The empty table is tested first, so the question is not asked when there is no note to send.
    if (Table1->IsEmpty() ||
        !Confirmado(QStringLiteral("¿Está seguro de enviar el albarán actual a la plataforma GAIA NET?")))
        return;
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Envío de Documentos a Plataforma Gaia Net"),
                                     QStringLiteral("Enviando documento..."));
    // Takes the progress message down on each way out from here, an exception in the sending
    // included. Without it, a failed sending would leave the message on the screen.
    const auto fin = OnScopeExit([] {
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    });
    // An empty answer means there is nothing to tell; whatever other text comes back is shown to
    // the user as it stands.
    const auto &enviar = GanchosAlbaran().EnviarDocumentoGaiaNet;
    // Without the EDI module nothing is sent, and the user is told so.
    const QString respuesta = enviar ? enviar(QStringLiteral("Albaran"), CampoClave()->AsInteger(), 0, {})
                                     : QStringLiteral("La plataforma GAIA NET no está disponible.");
    if (!respuesta.isEmpty())
        MensajeAviso(respuesta);
}

void TfFACTALBA::pbTransportar_GenerarExpedicionTransporteClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    // The hook may be unset, so it is tested before the call; the user is then told and the tables
    // are not read again.
    const auto &expedicion = GanchosAlbaran().ExpedicionTransporte;
    if (!expedicion) {
        MensajeInformacion(
            QStringLiteral("¡El programa Generación de Etiquetas de Expedición no está disponible en esta versión!"));
        return;
    }
    expedicion(CampoClave()->AsInteger());
    // The carrier's shipment number, labels and state are the header's now.
    ReleerTablas();
}

void TfFACTALBA::pbImprimir4_EtiquetasEnvioClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    // Must be set before the labels program is opened, as that program takes the note from this
    // parameter.
    NumeroAlbaranEtiquetasEnvio = CampoClave()->AsInteger();
    AbrirProgramaAutorizado(QStringLiteral("Etiquetas de Envío"), QStringLiteral("fFACTEENV"),
                            QStringLiteral("Create"));
}

void TfFACTALBA::pbAccederA_ListaEmpaqueClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    NumeroAlbaranListaEmpaque = CampoClave()->AsInteger();
    AbrirProgramaAutorizado(QStringLiteral("Introducción de Lista de Empaque"), QStringLiteral("fFACTEMPA"));
}

// Collects the note's lines, asks whether all certificates are wanted, and leaves customer, lines
// and the optional single line as the selection that the listing works from. The selection has to
// be made before the listing opens.
void TfFACTALBA::pbImprimir5_CertificadosCalidadClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    const int numero = CampoClave()->AsInteger();
    // Both sources, the query's rows and the fields of Table2, pass through this one conversion.
    // Article and lot are therefore trimmed alike, and the current line has the same form as its
    // entry in the list.
    const auto lineaCertificado = [](const QVariant &Albaran, const QVariant &Linea, const QVariant &Articulo,
                                     const QVariant &Lote) {
        return TLineaCertificado{Albaran.toInt(), Linea.toInt(), Articulo.toString().trimmed(),
                                 Lote.toString().trimmed()};
    };
    QList<TLineaCertificado> lineas;
    // Read with a query of its own and not by walking Table2, so the line the user stands on is
    // still the current one when it is read below.
    for (const QVariantMap &f :
         bd::Filas(QStringLiteral("SELECT NumeroAlbaran, Linea, CodigoArticulo, NumeroLote FROM LALBARAN WHERE "
                                  "NumeroAlbaran = ? ORDER BY Linea"),
                   {numero}))
        lineas << lineaCertificado(f.value(QStringLiteral("NumeroAlbaran")), f.value(QStringLiteral("Linea")),
                                   f.value(QStringLiteral("CodigoArticulo")), f.value(QStringLiteral("NumeroLote")));
    // A "NO" here does not cancel: it narrows the selection to the current line, and the listing
    // opens in both cases.
    const bool todas =
        Confirmado(QStringLiteral("¿Desea emitir todos los Certificados de Calidad del albarán actual?"));
    // Stays empty when all certificates are wanted or the note has no lines, and a null pointer is
    // passed then. Otherwise the pointer leads to this local, which ends with the method, so it
    // must not be kept beyond that.
    std::optional<TLineaCertificado> actual;
    if (!todas && !Table2->IsEmpty())
        actual = lineaCertificado(numero, Table2->FieldByName(QStringLiteral("Linea"))->AsInteger(),
                                  Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(),
                                  Table2->FieldByName(QStringLiteral("NumeroLote"))->AsString());
    SeleccionCertificadosAlbaran(Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), lineas,
                                 actual ? &*actual : nullptr);
    AbrirProgramaAutorizado(QStringLiteral("Listado de Certificados de Calidad"), QStringLiteral("fCALILCER"),
                            QStringLiteral("Create"));
}

void TfFACTALBA::pb_DeCAClick(TComponent *)
{
    // The right is checked before the document is looked up, so a user without it is not asked
    // about generating one.
    if (Table1->IsEmpty() || !MDFacturacion || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Introducción de documentos DeCA")))
        return;
    const int numero = CampoClave()->AsInteger();
    // A negative number means that the note has no document yet, and only then is the question
    // asked. Zero or more goes straight on to the form.
    const int documento = MDFacturacion->GetDeCA(QStringLiteral("Albaran"), numero);
    if (documento < 0 && !Confirmado(QStringLiteral("El documento DeCA aún no existe para este albarán. ¿Desea "
                                                    "generarlo ahora?")))
        return;
    TForm *deca =
        AbrirProgramaAutorizado(QStringLiteral("Introducción de documentos DeCA"), QStringLiteral("fFACTFDCA"));
    if (!deca)
        return;
    // Looked up by name: when the form has no such component, or it is not a widget, the cast
    // gives null and the step is skipped.
    if (auto *importar = dynamic_cast<QWidget *>(deca->FindComponent(QStringLiteral("pbImportar_DocumentoAux"))))
        importar->setVisible(false);
    // An existing document is located in the form's own Table1. Otherwise the hook adds a new one
    // for this note; with no hook set, the form is simply left open as it came up.
    if (documento >= 0) {
        if (auto *cabecera = dynamic_cast<TDataSet *>(deca->FindComponent(QStringLiteral("Table1"))))
            cabecera->Locate(QStringLiteral("NumeroDocumento"), documento);
    } else if (const auto &agregar = GanchosAlbaran().AgregarDocumentoAux)
        agregar(deca, numero, QStringLiteral("NuevoDeCA,Albaran"));
}

// Runs the receipts form as a modal dialog and, when it is accepted, moves to the last note it
// generated. It does not start while header or lines are being edited, since the refresh below
// rereads both tables.
void TfFACTALBA::pbGenerar_RecibosClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || !Modificable())
        return;
    auto *generacion = TForm::Create<TfFACTGREC>(this);
    // Frees the form on each return, the cancelled one too, but not before the method ends:
    // UltimoAlbaranGenerado is still read from it after ShowModal.
    const auto liberar = OnScopeExit([generacion] { generacion->Free(); });
    if (generacion->ShowModal() != mrOk)
        return;
    // The header table is reread before the search, so that the new note can be found in it. With
    // no note generated the number is not above 0 and no search is made. Lines and totals come
    // last, once the header has its final position.
    TModuloDatos::RefrescarTabla(Table1);
    if (generacion->UltimoAlbaranGenerado > 0)
        Table1->FindKey({generacion->UltimoAlbaranGenerado});
    Table2->Refresh();
    MostrarTotales();
}

// Does nothing until the button, the invoicing module and an open table are all there, so it can
// be called early in the form's life.
void TfFACTALBA::ColorDeCA()
{
    if (!pb_DeCA || !MDFacturacion || !Table1->Active())
        return;
    // Red while the note travels under a DeCA document.
    const bool enDeCA =
        !Table1->IsEmpty() && MDFacturacion->GetDeCA(QStringLiteral("Albaran"), CampoClave()->AsInteger()) != -1;
    // Starts from the button's own palette, so only the text colour changes. Black is set
    // explicitly, or the red of the previous note would remain.
    QPalette paleta = pb_DeCA->palette();
    paleta.setColor(QPalette::ButtonText, enDeCA ? QColor(Qt::red) : QColor(Qt::black));
    pb_DeCA->setPalette(paleta);
}

} // namespace qvn
