/*
 * Shows a report in a modal window while it is being generated, then prints the result, exports it
 * or sends it to the assistant. Previsualizar attaches the caller's report and opens the window;
 * showing it starts Generar, whose Prepare call sends pages and progress back through callbacks.
 * The page and zoom boxes steer the page view, and buttons and wheel work through them or copy the
 * new zoom back into them. Closing, printing and cancelling are held together by
 * SituacionImpresion and the shared flags ListadoCancelado, ListadoNoCancelable and
 * ListadoDesdePrevisualizacion.
 */
#include <genew/listados/Geneprev.h>

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/RutinasServicio.h>
#include <genew/servicios/ServiciosPresentacion.h>
#include <platform/os/TempFolders.h>

#include <QFile>

namespace qvn {

namespace {

// Values of SituacionImpresion, compared as text. While it equals EnProgreso, both FormClose and
// pbImprimirClick turn the user away, so each path that sets it must also set Finalizada.
const QString EnProgreso = QStringLiteral("En Progreso");
const QString Finalizada = QStringLiteral("Finalizada");

} // namespace

// Pairs handler names as text with their methods and chains to the table of TForm. It is built on
// the first call and kept for the rest of the run. The page and zoom handlers are not registered
// here, so they are connected only by the constructor.
const TMetaClass &TfGENEPREV::StaticMetaClass()
{
    static const TMetaClass Meta =
        TMetaClass(QStringLiteral("TfGENEPREV"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("pbImprimirClick"), &TfGENEPREV::pbImprimirClick)
            .Method(QStringLiteral("pbExportarClick"), &TfGENEPREV::pbExportarClick)
            .Method(QStringLiteral("pbExcel_ExportarClick"), &TfGENEPREV::pbExcel_ExportarClick)
            .Method(QStringLiteral("pbPDF_ExportarClick"), &TfGENEPREV::pbPDF_ExportarClick)
            .Method(QStringLiteral("pbIAGClick"), &TfGENEPREV::pbIAGClick)
            .Method(QStringLiteral("CancelarelListado1Click"), &TfGENEPREV::CancelarelListado1Click)
            .Method(QStringLiteral("pbSalirClick"), &TfGENEPREV::pbSalirClick);
    return Meta;
}

// The form starts with an empty report of its own, so QuickReport can be used before a caller's
// report replaces it. Dialogs, exports and the assistant are reached through function members
// filled in here; the handlers test that each is set before calling it.
TfGENEPREV::TfGENEPREV(TComponent *AOwner)
    : TForm(AOwner, QStringLiteral("fGENEPREV")), FPropio(std::make_unique<TQuickRep>())
{
    SetCaption(QStringLiteral("Previsualización de Informes"));
    SetClientSize(900, 640);
    move(0, 0);
    // The form sees keys before the focused control does, which the Esc handler at the end of this
    // constructor depends on.
    SetKeyPreview(true);
    // Holds "Pagina Completa", "Ancho Ajustado" or a zoom percentage as text. Other text, "Normal"
    // included, ends up as 100 % when the first page arrives.
    FmtVisualizacionPrevia =
        ParametroGeneralListados(QStringLiteral("FmtVisualizacionPrevia"), QStringLiteral("Normal"));
    // Only the exact text "NO" prints without the printer dialog.
    SolicitarDialogoImpresora =
        ParametroGeneralListados(QStringLiteral("SolicitarDialogoImpresora"), QStringLiteral("SI"));
    QuickReport = FPropio.get();
    QuickReport->SetAfterPrint([this](TQuickRep *R) { QuickReportAfterPrint(R); });
    PedirImpresora = [](TQRPrinterSettings &Ajustes) { return DialogoImpresoraQR(Ajustes, nullptr); };
    PedirArchivo = PedirArchivoGuardar;
    ExportarRegistrosAExcel = [](const QString &NombreArchivo, TDataSet *Cabecera, TDataSet *Lineas) {
        if (ModuloDatos)
            ModuloDatos->ExportarRegistrosAExcel(Cabecera, Lineas, NombreArchivo, {});
    };
    // Without the data module both pointers are null, and the Excel export falls back on the
    // report's own datasets.
    TablasExportacion = []() -> std::pair<TDataSet *, TDataSet *> {
        if (!ModuloDatos)
            return {};
        return {ModuloDatos->QR_Export_Table, ModuloDatos->QR_Export_LTable};
    };
    // The qualification is needed: inside this class the plain name means the function member
    // being assigned, not the free function.
    ConsultarIA = [](const QString &Archivo, const QString &Opciones) { return qvn::ConsultarIA(Archivo, Opciones); };
    // The cast gives null for a null dataset or one of another class, so those count as not
    // temporary.
    EsTablaTemporalDataSet = [](TDataSet *D) {
        auto *T = dynamic_cast<TQVNTable *>(D);
        return T && EsTablaTemporal(T->TableName());
    };

    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alTop, [](TPanel &P) { P.SetHeight(41); });
    auto Boton = [this](const QString &Nombre, int X, const QString &Pista, const QString &Texto) {
        return Add<TSpeedButton>(Panel1, Nombre, {X, 8, Texto.size() > 3 ? 60 : 28, 25}, [&](TSpeedButton &B) {
            B.setToolTip(Pista);
            B.setText(Texto);
        });
    };
    Add<TLabel>(Panel1, QStringLiteral("LBPagina"), {6, 13, 40, 15},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Página")); });
    SpinEditPagina = Add<TSpinEdit>(Panel1, QStringLiteral("SpinEditPagina"), {48, 9, 70, 23});
    pbPrimero_Pagina =
        Boton(QStringLiteral("pbPrimero_Pagina"), 120, QStringLiteral("Ir a la primera página"), QStringLiteral("|<"));
    pbUltimo_Pagina =
        Boton(QStringLiteral("pbUltimo_Pagina"), 150, QStringLiteral("Ir a la última página"), QStringLiteral(">|"));
    Add<TLabel>(Panel1, QStringLiteral("LBZoom"), {190, 13, 34, 15},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Zoom")); });
    // The box takes its limits from the preview, so the two accept the same range.
    SpinEditZoom = Add<TSpinEdit>(Panel1, QStringLiteral("SpinEditZoom"), {226, 9, 60, 23}, [](TSpinEdit &S) {
        S.SetMinValue(TQRPreview::MinZoom);
        S.SetMaxValue(TQRPreview::MaxZoom);
        S.SetIncrement(10);
        S.SetValue(100);
    });
    pbAjustar_ZoomToFit = Boton(QStringLiteral("pbAjustar_ZoomToFit"), 288,
                                QStringLiteral("Ajustar el área visual a la página completa"), QStringLiteral("[ ]"));
    pb_ZoomTo100 =
        Boton(QStringLiteral("pb_ZoomTo100"), 318, QStringLiteral("Visualizar con Zoom=100%"), QStringLiteral("100"));
    pbAjustar2_ZoomToWidth =
        Boton(QStringLiteral("pbAjustar2_ZoomToWidth"), 348,
              QStringLiteral("Ajustar el área visual al ancho de página completo"), QStringLiteral("<->"));
    Add<TLabel>(Panel1, QStringLiteral("LBImprimir"), {386, 13, 50, 15},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Imprimir")); });
    pbImprimir =
        Boton(QStringLiteral("pbImprimir"), 436, QStringLiteral("Imprimir el documento"), QStringLiteral("Todo"));
    pbImprimir2_Pagina = Boton(QStringLiteral("pbImprimir2_Pagina"), 498,
                               QStringLiteral("Imprimir solo la página actual"), QStringLiteral("Pág."));
    Add<TLabel>(Panel1, QStringLiteral("LBExportar"), {566, 13, 50, 15},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Exportar")); });
    pbExportar = Boton(QStringLiteral("pbExportar"), 618, QStringLiteral("Exportar el informe a formato ASCII"),
                       QStringLiteral("TXT"));
    pbExcel_Exportar = Boton(QStringLiteral("pbExcel_Exportar"), 648,
                             QStringLiteral("Exportar los datos de la tabla principal del informe a formato Excel"),
                             QStringLiteral("XLS"));
    pbPDF_Exportar = Boton(QStringLiteral("pbPDF_Exportar"), 678,
                           QStringLiteral("Exportar los datos del informe a formato PDF"), QStringLiteral("PDF"));
    pbAyuda = Boton(QStringLiteral("pbAyuda"), 716, QStringLiteral("Acceso a la ayuda"), QStringLiteral("?"));
    pbIAG = Boton(QStringLiteral("pbIAG"), 746, QStringLiteral("Preguntar a la IA sobre este informe"),
                  QStringLiteral("IA"));
    pbSalir = Add<TButton>(Panel1, QStringLiteral("pbSalir"), {800, 8, 80, 25}, [](TButton &B) {
        B.SetCaption(QStringLiteral("&Salir"));
        B.SetCancel(true);
    });
    ProgressBar1 = Add<TProgressBar>(this, QStringLiteral("ProgressBar1"), TAlign::alBottom, [](TProgressBar &P) {
        P.SetHeight(12);
        P.SetMax(100);
    });
    QRPreview1 = Add<TQRPreview>(this, QStringLiteral("QRPreview1"), TAlign::alClient);
    MenuPrevisualizacion = Add<TPopupMenu>(QStringLiteral("MenuPrevisualizacion"));
    CancelarelListado1 = new TMenuItem(this);
    CancelarelListado1->SetName(QStringLiteral("CancelarelListado1"));
    CancelarelListado1->SetCaption(QStringLiteral("&Cancelar el Listado"));
    CancelarelListado1->SetShortCut(QKeySequence(Qt::Key_Escape));
    MenuPrevisualizacion->Add(CancelarelListado1);

    // Handlers are connected once all the controls exist. The page and zoom handlers use
    // QRPreview1, which is created after both boxes, so connecting them earlier would let the
    // initial zoom value reach a control that is not there yet.
    SpinEditPagina->SetOnChange([this](TComponent *S) { SpinEditPaginaChange(S); });
    SpinEditZoom->SetOnChange([this](TComponent *S) { SpinEditZoomChange(S); });
    pbPrimero_Pagina->SetOnClick([this](TComponent *S) { pbPrimero_PaginaClick(S); });
    pbUltimo_Pagina->SetOnClick([this](TComponent *S) { pbUltimo_PaginaClick(S); });
    pbAjustar_ZoomToFit->SetOnClick([this](TComponent *S) { pbAjustar_ZoomToFitClick(S); });
    pb_ZoomTo100->SetOnClick([this](TComponent *S) { pb_ZoomTo100Click(S); });
    pbAjustar2_ZoomToWidth->SetOnClick([this](TComponent *S) { pbAjustar2_ZoomToWidthClick(S); });
    pbImprimir->SetOnClick([this](TComponent *S) { pbImprimirClick(S); });
    // Both print buttons share one handler, which tells them apart by Sender.
    pbImprimir2_Pagina->SetOnClick([this](TComponent *S) { pbImprimirClick(S); });
    pbExportar->SetOnClick([this](TComponent *S) { pbExportarClick(S); });
    pbExcel_Exportar->SetOnClick([this](TComponent *S) { pbExcel_ExportarClick(S); });
    pbPDF_Exportar->SetOnClick([this](TComponent *S) { pbPDF_ExportarClick(S); });
    pbIAG->SetOnClick([this](TComponent *S) { pbIAGClick(S); });
    pbSalir->SetOnClick([this](TComponent *S) { pbSalirClick(S); });
    CancelarelListado1->SetOnClick([this](TComponent *S) { CancelarelListado1Click(S); });
    QRPreview1->SetOnMouseWheelUp([this](TComponent *, Qt::KeyboardModifiers M, bool &Handled) {
        QRPreview1MouseWheel(true, M);
        Handled = true;
    });
    QRPreview1->SetOnMouseWheelDown([this](TComponent *, Qt::KeyboardModifiers M, bool &Handled) {
        QRPreview1MouseWheel(false, M);
        Handled = true;
    });
    // Esc is the cancel item's, before the exit button's.
    SetOnKeyDown([this](TComponent *S, Word &Key, TShiftState) {
        if (Key == vk::VK_ESCAPE) {
            Key = 0;
            CancelarelListado1Click(S);
        }
    });
    SetOnShow([this](TComponent *S) { FormShow(S); });
    SetOnClose([this](TComponent *S, TCloseAction &A) { FormClose(S, A); });
}

// A caller's report can outlive this window, and its callbacks hold a pointer to the form, so they
// are removed here. The report must therefore still exist when the form is destroyed. CancelCheck
// can stay, as it captures nothing of the form.
TfGENEPREV::~TfGENEPREV()
{
    if (QuickReport && QuickReport != FPropio.get()) {
        QuickReport->SetOnPageAvailable({});
        QuickReport->SetOnProgress({});
        QuickReport->SetAfterPrint({});
    }
}

// Blocks until the window is closed. The report remains the caller's, must not be null, and loses
// any AfterPrint, OnPageAvailable and OnProgress handlers it had.
void TfGENEPREV::Previsualizar(TQuickRep *Report)
{
    std::unique_ptr<TfGENEPREV> F(TForm::Create<TfGENEPREV>(nullptr));
    F->QuickReport = Report;
    // The constructor connected this only to the form's own report, so the new one needs it too.
    Report->SetAfterPrint([Form = F.get()](TQuickRep *R) { Form->QuickReportAfterPrint(R); });
    F->QRPreview1->SetQRPrinter(Report);
    // FormShow has to run before Generar: it sets EsPrimeraVez, which the first page callback
    // needs to choose the starting page and zoom.
    F->SetOnShow([Form = F.get()](TComponent *S) {
        Form->FormShow(S);
        Form->Generar();
    });
    F->ShowModal();
}

// Generates the pages with the window already open. The callbacks are connected before Prepare
// because they fire while it runs.
void TfGENEPREV::Generar()
{
    QuickReport->SetOnPageAvailable([this](TQuickRep *R, int Pagina) { QRPreview1PageAvailable(R, Pagina); });
    QuickReport->SetOnProgress([this](TQuickRep *R, int Progreso) { QRPreview1ProgressUpdate(R, Progreso); });
    QuickReport->CancelCheck = [] { return ListadoCancelado; };
    // Cleared before Prepare, since CancelCheck reads this shared flag and an earlier cancellation
    // would stop the new report.
    ListadoCancelado = false;
    ProgressBar1->SetVisible(true);
    {
        // Lives only as long as Prepare; the braces end it before the window is updated.
        TSentenciaCancelable Cancelable;
        QuickReport->Prepare();
    }
    ProgressBar1->SetVisible(false);
    QRPreview1->UpdatePage();
    // The window closes here, after Prepare has returned, because FormClose refuses while the
    // report is still generating.
    if (QuickReport->Cancelled())
        Close();
}

void TfGENEPREV::FormShow(TComponent *)
{
    SpinEditPagina->SetMinValue(1);
    // The number of pages is not known yet, so the box gets a wide limit and SpinEditPaginaChange
    // holds the value to the pages that exist.
    SpinEditPagina->SetMaxValue(999999);
    SpinEditPagina->SetValue(1);
    EsPrimeraVez = true;
}

// The window must stay while the report is generating or printing, as the report's callbacks still
// point to it; caNone keeps it open.
void TfGENEPREV::FormClose(TComponent *, TCloseAction &Action)
{
    if ((QuickReport && QuickReport->Generating()) || SituacionImpresion == EnProgreso) {
        MensajeAviso(QStringLiteral("¡Debe esperar a que finalice el informe para cerrar la previsualización!"));
        Action = TCloseAction::caNone;
        return;
    }
    Action = TCloseAction::caFree;
}

// Runs for each page as it becomes available, so UltimaPagina grows during generation and the
// reader can already move among the finished pages.
void TfGENEPREV::QRPreview1PageAvailable(TQuickRep *, int PageNum)
{
    unsetCursor();
    UltimaPagina = PageNum;
    // Later pages only raise UltimaPagina; the page and zoom the reader has chosen meanwhile are
    // left alone.
    if (!EsPrimeraVez)
        return;
    EsPrimeraVez = false;
    QRPreview1->SetPageNumber(1);
    SpinEditPagina->SetValue(1);
    if (FmtVisualizacionPrevia == QStringLiteral("Pagina Completa"))
        QRPreview1->ZoomToFit();
    else if (FmtVisualizacionPrevia == QStringLiteral("Ancho Ajustado"))
        QRPreview1->ZoomToWidth();
    else {
        bool Numero = false;
        // "75" gives a zoom of 75. For text that is no number toInt returns 0, so the flag is what
        // selects 100 instead.
        const int Zoom = FmtVisualizacionPrevia.trimmed().toInt(&Numero);
        QRPreview1->SetZoom(Numero ? Zoom : 100);
    }
    // Read back from the preview because the two fit modes work out their own zoom.
    SpinEditZoom->SetValue(QRPreview1->Zoom());
}

void TfGENEPREV::QRPreview1ProgressUpdate(TQuickRep *, int Progress)
{
    // Once progress passes 0, CancelarelListado1Click answers with a notice instead of offering to
    // cancel.
    if (Progress > 0)
        ListadoNoCancelable = true;
    ProgressBar1->SetPosition(Progress);
    if (Progress >= ProgressBar1->Max())
        ProgressBar1->SetVisible(false);
}

void TfGENEPREV::SpinEditPaginaChange(TComponent *)
{
    // The inner max keeps the range valid while there are no pages, since clamp needs an upper
    // limit no lower than 1.
    const int Pagina = std::clamp(SpinEditPagina->Value(), 1, std::max(1, UltimaPagina));
    // With 7 pages, typing 12 writes 7 back to the box and returns; the change event of the
    // corrected value then shows page 7.
    if (Pagina != SpinEditPagina->Value()) {
        SpinEditPagina->SetValue(Pagina);
        return;
    }
    QRPreview1->SetPageNumber(Pagina);
}

void TfGENEPREV::SpinEditZoomChange(TComponent *)
{
    QRPreview1->SetZoom(SpinEditZoom->Value());
}

void TfGENEPREV::pbAjustar_ZoomToFitClick(TComponent *)
{
    QRPreview1->ZoomToFit();
    // The preview calculates the zoom, so the box is filled in afterwards to show the result.
    SpinEditZoom->SetValue(QRPreview1->Zoom());
}

void TfGENEPREV::pbAjustar2_ZoomToWidthClick(TComponent *)
{
    QRPreview1->ZoomToWidth();
    SpinEditZoom->SetValue(QRPreview1->Zoom());
}

void TfGENEPREV::pb_ZoomTo100Click(TComponent *)
{
    QRPreview1->SetZoom(100);
    SpinEditZoom->SetValue(100);
}

void TfGENEPREV::pbPrimero_PaginaClick(TComponent *)
{
    // Set through the box, whose change handler moves the preview, so the number and the page
    // shown stay together.
    SpinEditPagina->SetValue(1);
}

void TfGENEPREV::pbUltimo_PaginaClick(TComponent *)
{
    SpinEditPagina->SetValue(std::max(1, UltimaPagina));
}

void TfGENEPREV::pbSalirClick(TComponent *)
{
    Close();
}

// Ctrl alone changes the zoom by the box's increment: from 100, one step up gives 110. Any other
// combination, such as Ctrl with Shift, turns pages, where up goes forward: from 3 to 4. Both
// results are held to their limits.
void TfGENEPREV::QRPreview1MouseWheel(bool Arriba, Qt::KeyboardModifiers Shift)
{
    if (Shift == Qt::ControlModifier) {
        const int Paso = SpinEditZoom->Increment();
        SpinEditZoom->SetValue(
            std::clamp(SpinEditZoom->Value() + (Arriba ? Paso : -Paso), TQRPreview::MinZoom, TQRPreview::MaxZoom));
        return;
    }
    SpinEditPagina->SetValue(std::clamp(SpinEditPagina->Value() + (Arriba ? 1 : -1), 1, std::max(1, UltimaPagina)));
}

// Ends the printing state, which lets FormClose and pbImprimirClick go ahead again.
void TfGENEPREV::QuickReportAfterPrint(TQuickRep *)
{
    SituacionImpresion = Finalizada;
}

// Prints the whole report or just the page on view, depending on the button. Without the dialog it
// sends the pages already prepared; with it, the report's Print runs using the settings chosen.
void TfGENEPREV::pbImprimirClick(TComponent *Sender)
{
    if (QuickReport->Generating() || SituacionImpresion == EnProgreso) {
        MensajeAviso(QStringLiteral("¡Debe esperar a que finalice el informe en curso!"));
        return;
    }
    const bool SoloActual = Sender == pbImprimir2_Pagina;
    ListadoNoCancelable = false;
    // Lets CancelarelListado1Click stop the report and close the window itself.
    ListadoDesdePrevisualizacion = true;
    CabeceraListado.ImprimirRestriccionesListado = true;
    const int Actual = QRPreview1->PageNumber();
    // A reference to the report's own settings, so what the dialog and the page range below change
    // applies directly to Print.
    TQRPrinterSettings &Ajustes = QuickReport->PrinterSettings();
    TPrintResult Resultado;
    if (SolicitarDialogoImpresora == QStringLiteral("NO")) {
        // The pages already generated; the current page alone with its button.
        SituacionImpresion = EnProgreso;
        Resultado = SoloActual ? QuickReport->PrintPages(Actual, Actual) : QuickReport->PrintPages();
        SituacionImpresion = Finalizada;
    } else {
        // Leaving here when the dialog is refused comes before EnProgreso is set, so the window is
        // not left locked.
        if (!PedirImpresora || !PedirImpresora(Ajustes))
            return;
        // Set after the dialog so that it overrides a range chosen there: on page 4, both ends
        // become 4.
        if (SoloActual)
            Ajustes.FirstPage = Ajustes.LastPage = Actual;
        SituacionImpresion = EnProgreso;
        Resultado = QuickReport->Print();
        SituacionImpresion = Finalizada;
        QRPreview1->UpdatePage();
    }
    // A failure that brings no error text ends without a message.
    if (!Resultado && !Resultado.Error.isEmpty())
        MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: ") + Resultado.Error);
}

// Writes the pages already generated, without running the report again. Entrada returns the filter
// chosen, counted from 1, so the cases must follow the order of the filter list; the first entry,
// text, is the default.
void TfGENEPREV::pbExportarClick(TComponent *)
{
    int Entrada = 1;
    const QString Nombre = PedirArchivo ? PedirArchivo(QStringLiteral("INFORME"),
                                                       QStringLiteral("Archivos de Texto (*.TXT)|*.TXT|Formato CSV "
                                                                      "(*.CSV)|*.CSV|Documento HTML (*.HTM)|*.HTM|"
                                                                      "Documento XLS (*.XLS)|*.XLS"),
                                                       Entrada)
                                        : QString();
    if (Nombre.isEmpty())
        return;
    TQRExportFormat Formato = TQRExportFormat::Text;
    QString Extension = QStringLiteral(".TXT");
    switch (Entrada) {
    case 2:
        Formato = TQRExportFormat::CSV;
        Extension = QStringLiteral(".CSV");
        break;
    case 3:
        Formato = TQRExportFormat::HTML;
        Extension = QStringLiteral(".HTM");
        CabeceraListado.ImprimirRestriccionesListado = true;
        break;
    case 4:
        // The spreadsheet entry writes a workbook of today's format: ".xlsx", so
        // the spreadsheet program opens it as what it is.
        Formato = TQRExportFormat::XLSX;
        Extension = QStringLiteral(".xlsx");
        break;
    default:
        break;
    }
    QString Error;
    if (!ExportQRPages(QuickReport->Pages(), Formato, Nombre + Extension, Error, QuickReport->ReportTitle()))
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el informe!"));
}

// Suggests a file name from the title, or from the owner's name if there is no title; with neither
// it is empty. Slashes, colons and dots are replaced because they have a meaning in paths and
// extensions: "Stock 1/2.A" becomes "Stock 1-2 A".
QString TfGENEPREV::NombreArchivoExportacion() const
{
    QString Nombre = QuickReport->ReportTitle();
    if (Nombre.isEmpty() && QuickReport->Owner())
        Nombre = QuickReport->Owner()->Name();
    Nombre.replace(QLatin1Char('/'), QLatin1Char('-'));
    Nombre.replace(QLatin1Char(':'), QLatin1Char(' '));
    Nombre.replace(QLatin1Char('.'), QLatin1Char(' '));
    return Nombre;
}

// Exports dataset records, not the pages on view. An active lines table from TablasExportacion
// goes out with its header; failing that, an active header goes alone; failing both, the report's
// own dataset is used with that of a detail band.
void TfGENEPREV::pbExcel_ExportarClick(TComponent *)
{
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("No se garantiza que la exportación a hoja Excel desde la previsualización "
                                       "muestre todos los datos que espera. ¿Desea continuar en cualquier caso?"),
                        QStringLiteral("NO"), Respuesta);
    if (Respuesta == QStringLiteral("NO") || !ExportarRegistrosAExcel)
        return;
    const auto [CabeceraExportacion, LineasExportacion] =
        TablasExportacion ? TablasExportacion() : std::pair<TDataSet *, TDataSet *>{};
    TDataSet *Cabecera = QuickReport->DataSet();
    TDataSet *Lineas = nullptr;
    if (LineasExportacion && LineasExportacion->Active()) {
        Cabecera = CabeceraExportacion;
        Lineas = LineasExportacion;
    } else if (CabeceraExportacion && CabeceraExportacion->Active()) {
        Cabecera = CabeceraExportacion;
    } else {
        // The first subdetail band with a dataset supplies the lines; any further ones are not
        // exported.
        for (TQRCustomBand *B : QuickReport->Bands())
            if (auto *S = dynamic_cast<TQRSubDetail *>(B); S && S->DataSet()) {
                Lineas = S->DataSet();
                break;
            }
    }
    ExportarRegistrosAExcel(NombreArchivoExportacion(), Cabecera, Lineas);
}

void TfGENEPREV::pbPDF_ExportarClick(TComponent *)
{
    int Entrada = 1;
    const QString Nombre =
        PedirArchivo ? PedirArchivo(NombreArchivoExportacion(), QStringLiteral("Archivos PDF (*.PDF)|*.PDF"), Entrada)
                     : QString();
    if (Nombre.isEmpty())
        return;
    // The extension is checked without regard to case: "Informe.PDF" is kept, while "Informe"
    // becomes "Informe.pdf".
    const bool ConExtension = Nombre.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    ExportarQR(*QuickReport, ConExtension ? Nombre : Nombre + QStringLiteral(".pdf"));
}

void TfGENEPREV::pbIAGClick(TComponent *)
{
    // The report goes to the assistant from a folder of this job alone.
    TTempJobFolder Carpeta(QStringLiteral("ConsultaIA"));
    if (!Carpeta.IsValid())
        return;
    const QString Archivo = Carpeta.File(QStringLiteral("fGENEPREV_IA.pdf"));
    // The assistant is asked only if the PDF was written. The file is deleted right after the
    // call, so ConsultarIA must have finished with it when it returns.
    if (ExportarQR(*QuickReport, Archivo) && ConsultarIA)
        ConsultarIA(Archivo, QStringLiteral("Origen:TfGENEPREV"));
    QFile::remove(Archivo);
}

void TfGENEPREV::CancelarelListado1Click(TComponent *)
{
    TDataSet *D = QuickReport->DataSet();
    // Esc is silently ignored for a TQVNTable that is not temporary, as long as the listing can
    // still be cancelled. A null dataset or one of another class passes the test.
    // ListadoNoCancelable comes first so that its notice is shown for any dataset.
    const bool Aplicable =
        ListadoNoCancelable || !dynamic_cast<TQVNTable *>(D) || (EsTablaTemporalDataSet && EsTablaTemporalDataSet(D));
    if (!Aplicable)
        return;
    if (ListadoNoCancelable) {
        MensajeAviso(QStringLiteral("¡No es posible cancelar el listado en este momento!"));
        return;
    }
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("El listado será cancelado a continuación. ¿Desea continuar con el listado?"),
                        QStringLiteral("NO"), Respuesta);
    // The question is whether to continue, so anything but "SI" cancels. During Generar the flag
    // is enough: CancelCheck sees it, Prepare stops and Generar closes the window.
    ListadoCancelado = Respuesta != QStringLiteral("SI");
    if (ListadoCancelado && ListadoDesdePrevisualizacion) {
        // Set before Close, because FormClose refuses while the state is EnProgreso.
        SituacionImpresion = Finalizada;
        QuickReport->Cancel();
        Close();
    }
}

} // namespace qvn
