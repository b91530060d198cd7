// The electronic documentation form (fGENEDOCE, "Documentación Electrónica"),
// one MDI child reused for every record: the record's linked documents and
// its attached files on two pages, adding, describing, deleting and
// transferring them, saving an attachment to disk, the walk through the
// other documented records of the table, the preview of a linked document
// (pictures, PDF with its page toolbar and printing, anything else in the
// web view), opening with the desktop's program and mailing the documents
// gathered in the two selection lists. It reloads at every activation, so a
// company change never leaves the old company's rows on screen.
#pragma once

#include <genew/documentacion/DatosDocumentacion.h>
#include <platform/ui/TForm.h>

#include <functional>

class QPdfDocument;
class QPdfView;
class QScrollArea;
class QTreeWidgetItem;

namespace qvn {

class TEdit;
class TImage;
class TLabel;
class TListView;
class TMemo;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TSpinEdit;
class TTabSheet;
class TWebBrowser;

// What the form uses of subsystems not built here; tests replace them.
struct TGanchosDocumentacion
{
    // The audio recorder and player: Opciones "Opciones=PlayOnly,FileName:" +
    // file plays it; empty options record and answer the file recorded
    // ("Error:" + reason on failure). The stand-in records and plays nothing.
    std::function<QString(const QString &Opciones)> AbrirGrabadoraAudio;
    // The modal web browser on a stored picture; until it exists the picture
    // opens with the desktop's program.
    std::function<void(const QString &Path)> ShowWebBrowser;
};
TGanchosDocumentacion &GanchosDocumentacion();

class TfGENEDOCE : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEDOCE(TComponent *AOwner);
    ~TfGENEDOCE() override;

    QString NombreTabla() const { return nombreTabla_; }
    void SetNombreTabla(const QString &Value) { nombreTabla_ = Value; }
    QString ClaveTabla() const { return claveTabla_; }
    void SetClaveTabla(const QString &Value) { claveTabla_ = Value; }

    // Reloads both lists for NombreTabla and ClaveTabla; the selection lists are emptied.
    void MostrarListaDocumentos();
    void ActualizarBotonesPagina();
    // Adds the file to the active page (a link, or an attachment); false when nothing was added.
    bool RegistrarDocumento(const QString &PathArchivo);
    bool AgregarDocumentoAdjunto(const QString &TipoObjeto, const QString &Titulo, const QString &PathArchivo);
    void VisualizarDocumento();
    void EnviarDocumentosPorCorreo();

    // The selected row of each list, or null.
    QTreeWidgetItem *DocumentoSeleccionado() const;
    QTreeWidgetItem *AdjuntoSeleccionado() const;
    bool EnPaginaVinculados() const;

    void FormActivate(TComponent *Sender);
    void PageControl1Change(TComponent *Sender);
    void pbAgregarClick(TComponent *Sender);
    void pbWebClick(TComponent *Sender);
    void pbAgregar2_CarpetaClick(TComponent *Sender);
    void pbRecord_AudioClick(TComponent *Sender);
    void pbEliminarClick(TComponent *Sender);
    void pbEditar_DescripcionClick(TComponent *Sender);
    void pbEditar_Descripcion2Click(TComponent *Sender);
    void ListView1SelectItem(TComponent *Sender);
    void ListView2SelectItem(TComponent *Sender);
    void pbDownloadClick(TComponent *Sender);
    void raspasarDocumentacinElectrnicaaDocumentacinAdjunta1Click(TComponent *Sender);
    void pbPrimeroClick(TComponent *Sender);
    void pbAnteriorClick(TComponent *Sender);
    void pbSiguienteClick(TComponent *Sender);
    void pbUltimoClick(TComponent *Sender);

    void pbMaximizar_StretchClick(TComponent *Sender);
    void pbEjecutarClick(TComponent *Sender);
    void pbAnterior_PaginaClick(TComponent *Sender);
    void pbSiguiente_PaginaClick(TComponent *Sender);
    void pbAjustar2_ZoomToWidthClick(TComponent *Sender);
    void pbAjustar_ZoomToFitClick(TComponent *Sender);
    void SpinEditPaginaChange(TComponent *Sender);
    void SpinEditZoomChange(TComponent *Sender);
    void pbImprimir_DocumentoClick(TComponent *Sender);
    void pbImprimir2_PaginaClick(TComponent *Sender);
    void Vaciarlalistadedocumentosseleccionados1Click(TComponent *Sender);
    void Agregaralalistadedocumentosseleccionados1Click(TComponent *Sender);
    void Verlalistadedocumentosseleccionados1Click(TComponent *Sender);
    void EnviarListaDocumentosPorCorreoElectronicoClick(TComponent *Sender);
    void EnviarDocumentoSeleccionadoPorCorreoElectronicoClick(TComponent *Sender);
    void pbMailing_EnviarEMailClick(TComponent *Sender);

    // The selection lists: sorted, without duplicates.
    QStringList ListaDocumentosSeleccionados;
    QStringList ListaDocumentosAdjuntosSeleccionados;
    QString TituloPaginaDocumentacionElectronica = QStringLiteral("Documentación Electrónica");
    QString TituloPaginaDocumentacionAdjunta = QStringLiteral("Documentación Adjunta");
    bool SelectItemON = true;
    int ContadorPaginas = 0;

    TPanel *Panel1;
    TSpeedButton *pbAgregar, *pbEliminar, *pbEjecutar, *pbWeb, *pbAgregar2_Carpeta, *pbMailing_EnviarEMail, *pbDownload,
        *pbRecord_Audio, *pbPrimero, *pbAnterior, *pbSiguiente, *pbUltimo;
    TPanel *pnClave;
    TPageControl *PageControl1;
    TTabSheet *PaginaDocumentacionElectronica, *PaginaDocumentacionAdjunta;
    TListView *ListView1, *ListView2;
    TMemo *MemoDescripcion, *MemoDescripcion2;
    TSpeedButton *pbEditar_Descripcion, *pbEditar_Descripcion2;
    TPanel *PanelBrowser, *PanelControlBrowser, *ToolbarPDF, *Panel5;
    TSpeedButton *pbMaximizar_Stretch, *pbAnterior_Pagina, *pbSiguiente_Pagina, *pbAjustar2_ZoomToWidth,
        *pbAjustar_ZoomToFit, *pbImprimir_Documento, *pbImprimir2_Pagina;
    TSpinEdit *SpinEditPagina, *SpinEditZoom;
    TLabel *LabelContadorPagina;
    QScrollArea *ScrollBoxImagen;
    TImage *Imagen;
    TWebBrowser *WebBrowser;
    QPdfView *FCtrl = nullptr;
    TPopupMenu *PopupMenu1, *PopupMenu2;

private:
    void CrearComponentes();
    TDocumentacionRegistro Documentacion() const;
    void ActualizarTitulosPaginas();
    void SeleccionarDocumento(QTreeWidgetItem *Item);
    void AgregarVinculado(const TDocumentoVinculado &Documento, const QString &Descripcion = {});
    QTreeWidgetItem *AgregarFilaAdjunto(const TDocumentoAdjunto &Adjunto);
    void Navegar(TMovimientoClave Movimiento);
    void LimpiarVistaPrevia();
    void MostrarPDF(const QString &Path);
    void ImprimirPDF(bool SoloPaginaActual);
    int PaginaActual() const;
    void IrAPagina(int Indice);
    void AbrirUbicacion(const QString &Ubicacion);
    // The selected document or attachment as an entry of its selection list; "" when none.
    QString EntradaSeleccionada(bool Vinculados) const;
    void EnviarDocumentoSeleccionado(bool Vinculados);
    void VerListaSeleccionados(bool Vinculados);
    QStringList &ListaSeleccion(bool Vinculados);
    void RellenarListas(bool VaciarSeleccion);

    QString nombreTabla_;
    QString claveTabla_;
    // The company whose rows the lists show.
    int empresaCargada_ = -1;
    QPdfDocument *documentoPDF_ = nullptr;
};

// Registers the form class by its name for the launcher, and the masters'
// Ctrl+D (DocumentacionElectronica) on the service form's
// TratamientoDocumentacionElectronica, which opens it by that name.
void RegistrarDocumentacionElectronica();

} // namespace qvn
