/*
 * Turns a document kind, a print format and ranges of orders and sequences into printed papers.
 * The constructor builds the controls with their default ranges, and FormCreate, run by the
 * creation event, loads the formats and takes over a preset range. pbListarClick is the gate: it
 * checks the format and the four numbers before it calls Listado. Listado reads the controls into
 * an options structure, has the print engine's header and line tables filled from it, prints them
 * and then turns to the attached documents. Cancellation travels through the shared flag
 * ListadoCancelado.
 */
#include "Prodldof.h"

#include "DocumentosOF.h"
#include "LanzamientoOrdenes.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/base/MetaClass.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// Links handler names to methods on top of the parent form's table; a handler that is renamed must
// keep its string here in step. The static local is built once, on the first call.
const TMetaClass &TfPRODLDOF::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPRODLDOF"), &TFormListadoAlmacen::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfPRODLDOF::FormCreate)
            .Method(QStringLiteral("ImpresoDocumentoOfClick"), &TfPRODLDOF::ImpresoDocumentoOfClick)
            .Method(QStringLiteral("pbListarClick"), &TfPRODLDOF::pbListarClick);
    return meta;
}

TfPRODLDOF::TfPRODLDOF(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fPRODLDOF"), QStringLiteral("Orden Fabricacion"))
{
    SetCaption(QStringLiteral("Listado de Documentos de Orden de Fabricación"));
    SetClientSize(440, 330);
    // Both radio buttons share one click handler, which tells them apart by Sender.
    const auto radio = [this](const char *Nombre, const char *Texto, TBounds Limites) {
        return Add<TRadioButton>(PanelParametros, QString::fromLatin1(Nombre), Limites, [this, Texto](TRadioButton &r) {
            r.SetCaption(QString::fromUtf8(Texto));
            r.SetOnClick([this](TComponent *Sender) { ImpresoDocumentoOfClick(Sender); });
        });
    };
    ImpresoDocumentoOf = radio("ImpresoDocumentoOf", "Documento de OF", {140, 38, 140, 20});
    ImpresoEtiquetaAdjuntaOF = radio("ImpresoEtiquetaAdjuntaOF", "Etiquetas Adjuntas de OF", {284, 38, 150, 20});
    ImpresoDocumentoOf->SetChecked(true);
    EtiquetaParametro("LabelDesdeOrden", "Desde Orden", {8, 70, 130, 17});
    DesdeOrden = EditParametro("DesdeOrden", {140, 66, 100, 23}, 9, QStringLiteral("0"));
    EtiquetaParametro("LabelHastaOrden", "Hasta", {250, 70, 60, 17});
    HastaOrden = EditParametro("HastaOrden", {310, 66, 100, 23}, 9, QStringLiteral("999999999"));
    EtiquetaParametro("LabelDesdeSecuencia", "Desde Secuencia", {8, 98, 130, 17});
    DesdeSecuencia = EditParametro("DesdeSecuencia", {140, 94, 100, 23}, 9, QStringLiteral("0"));
    EtiquetaParametro("LabelHastaSecuencia", "Hasta", {250, 98, 60, 17});
    HastaSecuencia = EditParametro("HastaSecuencia", {310, 94, 100, 23}, 4, QStringLiteral("9999"));
    // The check boxes are stacked from here, 22 pixels apart: six of them take y from 126 to 258,
    // and that final value places the preview option below the last one. Another check box needs
    // no other position changed, but the client height of 330 has to hold it.
    int y = 126;
    const auto casilla = [&](const char *Nombre, const char *Texto) {
        auto *c =
            Add<TCheckBox>(PanelParametros, QString::fromLatin1(Nombre), TBounds{8, y, 300, 20}, [&](TCheckBox &b) {
                b.SetCaption(QString::fromUtf8(Texto));
                b.SetChecked(true);
            });
        y += 22;
        return c;
    };
    ListarOrdenesValoradas = casilla("ListarOrdenesValoradas", "Listar Ordenes Valoradas");
    ListarDescripcionProceso = casilla("ListarDescripcionProceso", "Listar Descripción Proceso");
    SepararPorComponentes = casilla("SepararPorComponentes", "Separar Ordenes por Componentes");
    ImprimirOperacionesExternas = casilla("ImprimirOperacionesExternas", "Imprimir Operaciones Externas");
    ListarMateriales = casilla("ListarMateriales", "Listar Materiales");
    ImprimirDocElectronica = casilla("ImprimirDocElectronica", "Imprimir Doc. Electrónica");
    ColocarVisualizacionPrevia(y);
    // Attached last, when the controls that FormCreate uses already exist.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfPRODLDOF::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // Called directly so that the document type and its formats are set on opening, without
    // waiting for a click.
    ImpresoDocumentoOfClick(ImpresoDocumentoOf);
    // With both numbers at 0 there is no preset and the constructor's range 0 to 999999999 stays.
    // A preset is cleared once taken, or the next opening would show it again.
    if (NumeroOrdenFabricacionDesde != 0 || NumeroOrdenFabricacionHasta != 0) {
        DesdeOrden->SetText(QString::number(NumeroOrdenFabricacionDesde));
        HastaOrden->SetText(QString::number(NumeroOrdenFabricacionHasta));
        NumeroOrdenFabricacionDesde = NumeroOrdenFabricacionHasta = 0;
    }
}

void TfPRODLDOF::ImpresoDocumentoOfClick(TComponent *Sender)
{
    // Any sender but the labels button counts as the order document. The type is set before the
    // formats are loaded again.
    SetTipoDocumento(Sender == ImpresoEtiquetaAdjuntaOF ? QStringLiteral("Etiqueta Adjunta OF")
                                                        : QStringLiteral("Orden Fabricacion"));
    CargarFormatos();
}

void TfPRODLDOF::pbListarClick(TComponent *)
{
    // A click that arrives while a listing is running is ignored, so the run in progress is not
    // started a second time.
    if (Listando())
        return;
    // The format is told about and the numbers still checked, the first bad one alone.
    const bool formato = !FormatoDefinido().isEmpty();
    for (const auto &[edit, titulo] :
         {std::pair{DesdeOrden, "Desde Orden"}, std::pair{HastaOrden, "Hasta Orden"},
          std::pair{DesdeSecuencia, "Desde Secuencia"}, std::pair{HastaSecuencia, "Hasta Secuencia"}})
        if (!EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            return;
    if (!formato)
        return;
    // Named so that it lives until Listado has returned; an unnamed temporary would end before the
    // listing began.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    Listado();
}

void TfPRODLDOF::Listado()
{
    const auto motor =
        MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraDocumentosOF(), EstructuraLineasDocumentosOF());
    if (!motor)
        return;
    // The lines are tied to their header row by order and component, so the index has to begin
    // with those two fields; Linea then keeps the order in which the lines were made.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroOrden;CodigoComponente;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroOrden;CodigoComponente"));
    TOpcionesListadoDocumentosOF opciones;
    // toInt gives 0 for text that is not a number, so these conversions rely on the checks made in
    // pbListarClick before the call.
    opciones.DesdeOrden = DesdeOrden->Text().trimmed().toInt();
    opciones.HastaOrden = HastaOrden->Text().trimmed().toInt();
    opciones.Etiquetas = ImpresoEtiquetaAdjuntaOF->Checked();
    opciones.SepararPorComponentes = SepararPorComponentes->Checked();
    opciones.Lineas.DesdeSecuencia = DesdeSecuencia->Text().trimmed().toInt();
    opciones.Lineas.HastaSecuencia = HastaSecuencia->Text().trimmed().toInt();
    opciones.Lineas.ImprimirOperacionesExternas = ImprimirOperacionesExternas->Checked();
    opciones.Lineas.ListarDescripcionProceso = ListarDescripcionProceso->Checked();
    opciones.Lineas.ListarOrdenesValoradas = ListarOrdenesValoradas->Checked();
    opciones.Lineas.ListarMateriales = ListarMateriales->Checked();
    // Reset before every run, since a flag left true by a cancelled listing would be read as a
    // cancellation of this one. The filler receives a function that reads the flag, so it sees a
    // change made while it works.
    ListadoCancelado = false;
    RellenarDocumentosOF(*motor->Temporal, *motor->LTemporal, opciones, [] { return ListadoCancelado; });
    motor->ImprimirDocumento();
    // Attached documents go by the order range alone: the sequence limits and the other options do
    // not narrow them. The message appears only when the returned list names something that was
    // not printed.
    if (ImprimirDocElectronica->Checked())
        if (const QStringList noImpresos = ImprimirDocumentacionOF(opciones.DesdeOrden, opciones.HastaOrden);
            !noImpresos.isEmpty())
            MensajeInformacion(QStringLiteral("Documentos no impresos:\r\n") + noImpresos.join(QStringLiteral("\r\n")));
}

} // namespace qvn
