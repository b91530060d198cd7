// "Introducción de Ofertas a Clientes" (fOCLIOFER): one quotation header of
// OFERTA above its lines of LOFERTA in a grid, the footer's pages of header
// data and the totals. The header is a master record (numbering, navigator,
// "&Ficha" menu and standard keys of the document window); the lines are
// edited in the grid, checked and priced by the quotation rules
// (ReglasOferta.h) as each column is left and before each post. A new
// quotation is numbered past the web block or from the series typed into
// the key; its customer brings the header's defaults. With auxiliary routes
// on (PARAOCLI.RutasAuxiliaresActivadas "SI") the current line's route sits
// under the lines: its header, operations, components, alternatives, margins
// and a simulator, each rule in the route units (RutasAuxiliares.h,
// ValidacionRutaAuxiliar.h, CosteRutaAuxiliar.h, TransferenciaRuta.h).
#pragma once

#include "ReglasOferta.h"
#include "RutasAuxiliares.h"
#include "TotalesOferta.h"
#include "TransferenciaRuta.h"
#include "ValidacionRutaAuxiliar.h"

#include <genew/maestros/FormDocumento.h>

#include <array>
#include <memory>

namespace qvn {

class TDBEdit;
class TDBLookupComboBox;
class TEdit;
class THojaStocks;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
class TQVNQuery;
class TTransaccion;

class TfOCLIOFER : public TFormDocumento
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfOCLIOFER(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfOCLIOFER() override;

    TLabel *EditEstadoGlobal = nullptr;
    TSpeedButton *pbRechazar_DenegarLineas = nullptr;
    TPopupMenu *PopupMenuLineas = nullptr;
    TLabel *EditSubtotal = nullptr, *EditBaseImponible = nullptr, *EditImpuestos = nullptr, *EditTotalOferta = nullptr;
    TTotalesOferta TotalesOferta;

    TReglasOferta &Reglas() { return *reglas_; }

    // ---- the shipping address: one of the customer's, chosen from a list ----
    TQVNQuery *Direccion = nullptr;
    TQVNDataSource *DSDireccion = nullptr;
    TDBLookupComboBox *EditCodigoDireccion = nullptr;
    // The customer's shipping addresses read again (for another customer).
    void AbrirDireccionesEnvio();
    // The address of the code chosen copied into the header, put in edit
    // first ("¡El registro esta siendo utilizado por otro usuario!" when it cannot be).
    void AsignarDireccionEnvio(const QString &Codigo);

    // ---- the footer's own pages (OclioferPie.cpp) ----
    TLabel *EditImporteMargenes = nullptr;
    TSpeedButton *pbAccederA_Margenes = nullptr;
    void MostrarStocksLinea();
    void PageControl1Change(TComponent *Sender);
    // The sum of the quotation's own margin rows, with a margin code; else 0.
    Decimal ImporteMargenes() const;
    void pbAccederA_MargenesClick(TComponent *Sender);

    // ---- the auxiliary route of the current line ----
    TPanel *PanelRutaAuxiliar = nullptr;
    TQVNTable *Table11 = nullptr, *Table12 = nullptr, *Table13 = nullptr, *Table14 = nullptr, *Table15 = nullptr;
    TQVNDataSource *DataSource11 = nullptr, *DataSource12 = nullptr, *DataSource13 = nullptr, *DataSource14 = nullptr,
                   *DataSource15 = nullptr;
    TQVNDBGrid *DBGrid2 = nullptr, *DBGrid3 = nullptr, *DBGrid4 = nullptr, *DBGrid5 = nullptr, *QVNDBGrid1 = nullptr;
    TPageControl *PageControl3 = nullptr;
    TTabSheet *PagOperaciones = nullptr, *PagComponentes = nullptr, *PagAlternativas = nullptr,
              *PagMargenesRuta = nullptr, *PagMargenesSimple = nullptr, *PagSimulador = nullptr;
    TLabel *EditPrecioCosto = nullptr, *EditPrecioOperaciones = nullptr, *EditPrecioComponentes = nullptr,
           *EditTotalMargenes = nullptr;
    TEdit *editCantidadSimulador = nullptr;
    // Per unit, then totals: internal, external, components, subtotal, margin, total.
    std::array<TLabel *, 12> ResultadosSimulador{};
    TPopupMenu *PopupMenuAux1 = nullptr;
    // The route key "&Copiar" keeps for pasting.
    TClaveRuta Copia;
    bool ImportandoRutaAux = false;
    bool importandoOperaciones = false;
    bool convirtiendoTiempos = false;
    QString SexagesimalOCentesimal;
    // What goes with an order made from the lines ("SI"/"NO"), asked once for the form's life.
    QString CopiarDescAmpliadaArticulo, CopiarDocumentacionElectronicaAlPedido;
    TValidacionRuta ValidacionRuta;
    TPropagacionComponentes PropagacionComponentes;

    bool RutasActivadas() const;
    QString DocumentoLinea() const;
    TClaveRuta ClaveRutaActual() const;
    // The route tables follow the current line.
    void RangoRutaLinea();
    void pbNuevo_CrearRutaAuxiliarClick(TComponent *Sender);
    void CrearRutaAuxiliarLinea();
    void pbEliminar2_RutaAuxiliarClick(TComponent *Sender);
    void pbImprimir3Click(TComponent *Sender);
    void CopiarOperacionesyComponentes1Click(TComponent *Sender);
    void PegarOperaciones1Click(TComponent *Sender);
    void PegarComponentes1Click(TComponent *Sender);
    void Table11BeforePost(TDataSet *DataSet);
    void Table11AfterPost(TDataSet *DataSet);
    // Rows of the route grids (OclioferEdicionRuta.cpp).
    void TableNewRecordRuta(TDataSet *DataSet);
    void TableBeforeEditRuta(TDataSet *DataSet);
    void TableBeforePostRuta(TDataSet *DataSet);
    void TableAfterPostRuta(TDataSet *DataSet);
    void pbConformeDocumentoClick(TComponent *Sender) override;
    void pbCancelarDocumentoClick(TComponent *Sender) override;
    bool GrabarTablaRuta(TQVNTable *Tabla);
    void DBGridEnterRuta(TComponent *Sender);
    void Table12BeforeDelete(TDataSet *DataSet);
    void Table13BeforeDelete(TDataSet *DataSet);
    void TableAfterDeleteRuta(TDataSet *DataSet);
    void DBGridColExitRuta(TComponent *Sender);
    void DBGridKeyDownRuta(TComponent *Sender, Word &Key, TShiftState Shift);
    // The focused route grid's code columns look up their master; the memo
    // columns' "..." edits them; tools and control ranges draw their first code.
    void DBGridDblClickRuta(TComponent *Sender);
    void DBGridEditButtonClickRuta(TComponent *Sender);
    void ConstruirExpresionMargen();
    void DBGridDrawColumnCellRuta(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
    void DataSource12DataChange(TField *Field);
    void PageControl3Change(TComponent *Sender);
    // Costs (OclioferCostes.cpp).
    void MostrarCostesRuta();
    void ActualizarPrecioCostoLinea(bool Comparar);
    void pbRefrescar_MargenesClick(TComponent *Sender);
    void pbAplicar_SimularClick(TComponent *Sender);
    void Table15BeforePost(TDataSet *DataSet);
    // Production (OclioferProduccion.cpp).
    void pbExportar2_RutaAuxiliarClick(TComponent *Sender);
    // The quotation as a document (OclioferDocumentos.cpp): copied or revised
    // into a new one, its listing preset to it, mailed as a PDF, the history
    // of its revisions, its attached Word document created, revised or
    // deleted, its lines' route documents listed, the quotation exported to
    // a spreadsheet, and headings for the observations of the documents
    // made from it.
    TSpeedButton *pbDuplicar = nullptr, *pbImprimir = nullptr, *pbVer_HistorialRevisionesOferta = nullptr,
                 *pbWord_RevisarDocumento = nullptr, *pbBorrar_DocumentoWord = nullptr,
                 *pbImprimir2_DocumentosRutasAuxiliares = nullptr, *pbExcel_Exportar = nullptr, *pbMaximizar = nullptr;
    TPopupMenu *PopupMenuObservaciones = nullptr;
    void pbDuplicarClick(TComponent *Sender);
    void CrearBarraDocumento();
    void pbImprimirClick(TComponent *Sender);
    void pbMailing_EnviarEMailClick(TComponent *Sender);
    void pbVer_HistorialRevisionesOfertaClick(TComponent *Sender);
    void pbWord_RevisarDocumentoClick(TComponent *Sender);
    void pbBorrar_DocumentoWordClick(TComponent *Sender);
    void pbImprimir2_DocumentosRutasAuxiliaresClick(TComponent *Sender);
    // The quotation, its lines with their routes' operations and materials,
    // and its totals written to a new workbook the user names.
    void pbExcel_ExportarClick(TComponent *Sender);
    // The route-document listing ("fPRODLDRA") opened modally with its ranges
    // of documents, articles and routes, which it takes when it has them.
    void ListadoRutasDocumentos(const QString &DesdeDocumento, const QString &HastaDocumento,
                                const QString &DesdeArticulo, const QString &HastaArticulo, const QString &DesdeRuta,
                                const QString &HastaRuta);
    // Exchange platform and window (OclioferVentana.cpp).
    void pbEnviar_GNEClick(TComponent *Sender);
    void pbMaximizarClick(TComponent *Sender);
    void ActivarDesactivarlaSeleccinMltipledeLneas1Click(TComponent *Sender);
    void FormResizeOferta();

    // Handlers, by their published names.
    void FormCreateOferta(TComponent *Sender);
    void EditFechaOfertaEnter(TComponent *Sender);
    // Deletes the quotation with its lines and associated rows in one unit
    // of work (joining an open one); refused while a failed one is open.
    void EliminarDocumentoClick(TComponent *Sender) override;
    void pbRechazar_DenegarLineasClick(TComponent *Sender);
    // The lines selected in the grid (the current one when none is) become
    // one customer order (each quotation line "Aceptada"), and a
    // manufacturing order is launched for each (OclioferProduccion.cpp).
    void LanzarPedidoYOdenesClick(TComponent *Sender);
    // The line numbers of the grid's selection in the order chosen; the current line without one.
    QList<int> LineasSeleccionadas();
    // The quotation line's route made its article's production route, then its order launched.
    void LanzarOrdenFabricacionLinea(int NumeroRegistro, int NumeroOferta, int Linea);
    void Table1AfterPostOferta(TDataSet *DataSet);
    // Insert frees the current line's number for a new line; the other keys as every document's.
    void DBGrid1KeyDownOferta(TComponent *Sender, Word &Key, TShiftState Shift);
    void Table2BeforeInsert(TDataSet *DataSet) override;
    void Table2NewRecord(TDataSet *DataSet) override;
    void Table2BeforeEdit(TDataSet *DataSet) override;
    void Table2AfterCancel(TDataSet *DataSet) override;
    void Table2BeforePost(TDataSet *DataSet) override;
    void Table2AfterPost(TDataSet *DataSet) override;
    void Table2BeforeDelete(TDataSet *DataSet) override;
    void Table2AfterDelete(TDataSet *DataSet) override;
    // "RA": whether the line has an auxiliary route (only while routes are on).
    void Table2CalcFields(TDataSet *DataSet) override;
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               unsigned State) override;
    // The currency's abbreviation in the titles of the price and the amount.
    void DataSource1DataChangeOferta(TField *Field);
    // The quotation's state and totals in the header and the footer.
    void MostrarTotales() override;

protected:
    void ComprobarRegistro() override;
    bool Series() const override;
    // The customer, shipping address and contact boxes' searches (double click).
    void BuscarDatosEdit(TComponent *Sender) override;

private:
    void CrearCabecera();
    void CrearDireccionEnvio();
    void CrearLineas();
    void CrearTotales();
    void CrearPaginasPie();
    void CrearPanelRuta();
    void CrearPaginasRuta();
    TQVNTable *TablaRuta(const char *Nombre, const char *Tabla, TQVNDataSource *Maestro, const char *Campos);
    TQVNDBGrid *RejillaRuta(TTabSheet *Pagina, const char *Nombre, TQVNDataSource *Fuente,
                            const QList<QPair<const char *, const char *>> &Columnas);
    QVariantMap Instantanea(TDataSet *DataSet) const;

    TReglasOferta *reglas_ = nullptr; // the form's rules (CrearReglas)
    std::unique_ptr<THojaStocks> hojaStocks_;
    QString clienteDirecciones_; // the customer whose addresses the list holds
    QVariantList claveAnterior2_;
    QVariantMap anteriores_[5];                  // the snapshot of Table11..Table15 at edit time
    std::unique_ptr<TTransaccion> cambioCodigo_; // a route code's change, open during the header's post
    std::unique_ptr<TTransaccion> unidadLinea_;  // an edited line's route rows, open during its post
};

TDeclaracionLineas DeclaracionLineasOferta();

TDeclaracionMaestro DeclaracionOfertas();

} // namespace qvn
