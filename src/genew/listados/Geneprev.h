// The preview window every banded report shares: it generates the report
// while shown, pages arriving one by one, with page and zoom navigation,
// printing all pages or the current one, the exports (text, CSV, HTML,
// spreadsheet, PDF, the data to a spreadsheet), the AI question about the
// report, and cancelling a listing with Esc. Closing and a second print are
// refused while a report or a print started here is running.
#pragma once

#include <platform/report/QRPreview.h>
#include <platform/ui/Spin.h>
#include <platform/ui/TForm.h>

#include <functional>
#include <utility>

namespace qvn {

class TfGENEPREV : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEPREV(TComponent *AOwner);
    ~TfGENEPREV() override;

    // The opening every report's preview event makes: a window over the
    // report, the report generated into it once shown; returns when the
    // window is closed (the caller may then free the report).
    static void Previsualizar(TQuickRep *Report);

    // The report shown (the window starts with an empty one of its own).
    TQuickRep *QuickReport = nullptr;
    bool EsPrimeraVez = false;
    int UltimaPagina = 0;
    // "En Progreso" while a print started here runs, "Finalizada" after it.
    QString SituacionImpresion;
    bool ListadoDesdePrevisualizacion = false;
    bool ListadoNoCancelable = false;

    // General parameters the window reads (PARAGENE when the data module has them).
    QString FmtVisualizacionPrevia = QStringLiteral("Normal");
    QString SolicitarDialogoImpresora = QStringLiteral("SI");

    // The data module's dialogs. The print dialog fills the printer settings
    // (printer, copies, pages, duplex) and answers whether to print; the save
    // dialog answers the chosen file without extension (empty: cancelled)
    // and the filter entry chosen, from 1.
    std::function<bool(TQRPrinterSettings &Ajustes)> PedirImpresora;
    std::function<QString(const QString &Propuesto, const QString &Filtro, int &Entrada)> PedirArchivo;
    // The data module's export of a header dataset and its lines to a spreadsheet.
    std::function<void(const QString &NombreArchivo, TDataSet *Cabecera, TDataSet *Lineas)> ExportarRegistrosAExcel;
    // The data module's export tables (header, lines) a listing may have
    // filled: while open they are exported instead of the report's data.
    std::function<std::pair<TDataSet *, TDataSet *>()> TablasExportacion;
    // The assistant entry (ConsultarIA).
    std::function<QString(const QString &Archivo, const QString &Opciones)> ConsultarIA;
    // Whether a dataset is the caller's temporary table (Esc cancels it).
    std::function<bool(TDataSet *DataSet)> EsTablaTemporalDataSet;

    // Components.
    TPanel *Panel1 = nullptr;
    TSpinEdit *SpinEditPagina = nullptr;
    TSpeedButton *pbPrimero_Pagina = nullptr;
    TSpeedButton *pbUltimo_Pagina = nullptr;
    TSpinEdit *SpinEditZoom = nullptr;
    TSpeedButton *pbAjustar_ZoomToFit = nullptr;
    TSpeedButton *pb_ZoomTo100 = nullptr;
    TSpeedButton *pbAjustar2_ZoomToWidth = nullptr;
    TSpeedButton *pbImprimir = nullptr;
    TSpeedButton *pbImprimir2_Pagina = nullptr;
    TSpeedButton *pbExportar = nullptr;
    TSpeedButton *pbExcel_Exportar = nullptr;
    TSpeedButton *pbPDF_Exportar = nullptr;
    TSpeedButton *pbAyuda = nullptr;
    TSpeedButton *pbIAG = nullptr;
    TButton *pbSalir = nullptr;
    TQRPreview *QRPreview1 = nullptr;
    TProgressBar *ProgressBar1 = nullptr;
    TPopupMenu *MenuPrevisualizacion = nullptr;
    TMenuItem *CancelarelListado1 = nullptr;

    // Handlers.
    void FormShow(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void SpinEditPaginaChange(TComponent *Sender);
    void SpinEditZoomChange(TComponent *Sender);
    void pbAjustar_ZoomToFitClick(TComponent *Sender);
    void pbAjustar2_ZoomToWidthClick(TComponent *Sender);
    void pb_ZoomTo100Click(TComponent *Sender);
    void pbPrimero_PaginaClick(TComponent *Sender);
    void pbUltimo_PaginaClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void QRPreview1PageAvailable(TQuickRep *Sender, int PageNum);
    void QRPreview1ProgressUpdate(TQuickRep *Sender, int Progress);
    void QRPreview1MouseWheel(bool Arriba, Qt::KeyboardModifiers Shift);
    void QuickReportAfterPrint(TQuickRep *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbExportarClick(TComponent *Sender);
    void pbExcel_ExportarClick(TComponent *Sender);
    void pbPDF_ExportarClick(TComponent *Sender);
    void pbIAGClick(TComponent *Sender);
    void CancelarelListado1Click(TComponent *Sender);

    // Generates the report into the window (done once shown).
    void Generar();
    // The name the spreadsheet and PDF exports propose: the report's title
    // (else its form's name) with "/" as "-" and ":" and "." as blanks.
    QString NombreArchivoExportacion() const;

private:
    std::unique_ptr<TQuickRep> FPropio;
};

} // namespace qvn
