// The document print form: what a calling form sets (the caller globals, the
// form's two temporary tables, ImpresoraIncondicional) before it calls
// ImprimirDocumento, and the preview window the run shows when previewing:
// page selector, zoom, the ruler combined with the page by AND, printing
// everything or only the document of the current page, the spreadsheet export
// of the tables and the PDF export. Composition and print control live in the
// widget-free job (TTrabajoImpreso); this form only chooses the device, reads
// the company's formats, connected tables and dialogs, and shows pages.
#pragma once

#include <genew/impresos/ConexionesImpreso.h>
#include <genew/printing/TrabajoImpreso.h>

#include <platform/ui/TForm.h>

#include <QSpinBox>

#include <functional>

class QScrollArea;

namespace qvn {

class TDataSet;
class TQVNDataSource;
class TQVNTable;

// The caller's globals, cleared again when the form is destroyed.
extern bool VisualizacionPreviaImpreso;
extern QString FormatoImpreso;
extern bool ImpresionDirectaImpreso;
extern QString FormularioSimulacionImpreso;
extern QString MarcaAguaImpreso;

// A general parameter of the company as text (PARAGENE through the data
// module; empty without one). The form reads its zoom, ruler and PDF
// resolution here when it is created.
extern std::function<QString(const QString &Columna)> ParametroGeneralImpreso;

// A number selector of the window (page and zoom).
class TSpinEditImpreso : public TWidgetControl<QSpinBox>
{
public:
    TSpinEditImpreso(TComponent *AOwner, QWidget *AParent);
};

class TfGENELIMP : public TForm
{
public:
    explicit TfGENELIMP(TComponent *AOwner);
    ~TfGENELIMP() override;

    // The job: its composer holds the header and lines tables and the services.
    TTrabajoImpreso Trabajo;
    // The header and lines temporary tables: the caller creates them
    // (CreacionTablaOK) and fills them; ImprimirDocumento reads every row into
    // the composer (the lines' MasterFields name the document key, the
    // header's key the pages' documents). The form drops both when destroyed.
    TQVNTable *Temporal;
    TQVNTable *LTemporal;
    TQVNDataSource *DataSource1;
    // The format's connected tables, opened once per run on the company database.
    TConexionesImpreso Conexiones;
    // Empty: the format's default printer; a printer name; "PDF:" + a file path.
    QString ImpresoraIncondicional;
    // General parameters the window reads.
    QString FmtVisualizacionPrevia;
    bool PrevisualizacionSinRegla = false;
    // The printer dialog (the data module's PrintDialog1): true to print, with the chosen printer.
    std::function<bool(QString &Impresora)> PedirImpresora;
    // The save dialog of the PDF export (the data module's SaveDialog1): the chosen file without
    // extension, empty when cancelled.
    std::function<QString(const QString &Propuesto)> PedirArchivoPDF;

    void ImprimirDocumento();

    // The window.
    void FormShow();
    void MostrarPagina(int Pagina);
    void SpinEditPaginaChange();
    void SpinEditZoomChange();
    void pbAjustar_ZoomToFitClick();
    void pbAjustar2_ZoomToWidthClick();
    void pbImprimirClick();
    void pbImprimir2_PaginaClick();
    void pbPDF_ExportarClick();
    void pbExcel_ExportarClick();
    // The wheel over the page: Ctrl alone zooms, anything else turns pages.
    void RuedaRaton(bool Arriba, Qt::KeyboardModifiers Teclas);
    // The PDF export's proposed file name, made of the format's description.
    QString NombreArchivoPropuesto() const;

    int ContadorPaginas() const { return int(BitMap.size()); }
    std::vector<QImage> BitMap;
    QImage Fondo;
    QStringList ListaClavesTemporal;

    TPanel *Panel1;
    TSpinEditImpreso *SpinEditPagina;
    TSpinEditImpreso *SpinEditZoom;
    TSpeedButton *pbPrimero_Pagina;
    TSpeedButton *pbUltimo_Pagina;
    TSpeedButton *pbAjustar_ZoomToFit;
    TSpeedButton *pb_ZoomTo100;
    TSpeedButton *pbAjustar2_ZoomToWidth;
    TSpeedButton *pbImprimir;
    TSpeedButton *pbImprimir2_Pagina;
    TSpeedButton *pbExcel_Exportar;
    TSpeedButton *pbPDF_Exportar;
    TButton *pbSalir;
    QScrollArea *ScrollBox1;
    TImage *Image1;

protected:
    bool eventFilter(QObject *Objeto, QEvent *Evento) override;

private:
    int AnchoVisible() const;
    int AltoVisible() const;
    bool Imprimir(bool ImprimirDocumentoDePaginaActual);
    void DibujarRegla();
    bool FImprimiendo = false;
};

} // namespace qvn
