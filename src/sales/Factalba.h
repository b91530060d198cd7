// "Introducción de Albaranes" (fFACTALBA): one delivery note of ALBARAN
// above its lines of LALBARAN in a grid, the footer's pages of header data
// and the totals. A new note is numbered as the highest + 1 or, with
// numbering by series, from the series typed into the key; its customer
// brings the header's data. The lines are checked and priced by the note
// rules (LineaAlbaran.h) as each column is left and before each post.
//
// Every header post (with the lines it re-posts when the date, time,
// customer, rate or entry warehouse changed), line post, line deletion,
// note deletion, copy and order import is one unit of work (TTransaccion): a
// failed step undoes it whole and the form shows the tables as they are.
// A user action that finds a transaction left open by an earlier process
// is refused (CheckHayTransaccionActivaNOK) instead of writing into it.
//
// Sources: Factalba.cpp (the header), FactalbaLineas.cpp (the lines and
// their posting), FactalbaFacturacion.cpp (invoicing the note),
// FactalbaDocumentos.cpp (the programs the note is handed to),
// FactalbaDuplicacion.cpp (copies and component lines),
// FactalbaPedidos.cpp (the import of customer orders),
// FactalbaAvisos.cpp (the import of service notices),
// FactalbaOrdenTrabajo.cpp (a work order billed with its valuation proposal),
// FactalbaBusquedas.cpp (look-ups and text editors).
#pragma once

#include "ImportacionPedidos.h"
#include "LineaAlbaran.h"

#include <genew/maestros/FormDocumento.h>
#include <warehouse/HojaStocks.h>

#include <memory>

namespace qvn {

class TDBEdit;
class TEdit;
class TfFACTIPED;
class TLabel;
class TMenuItem;
class TTransaccion;

class TfFACTALBA : public TFormDocumento
{
public:
    // The standard keys reach the note's own handlers by their names.
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfFACTALBA(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfFACTALBA() override;

    TDBEdit *EditFecha = nullptr;
    TDBEdit *EditNumeroFacturaRectificada = nullptr;
    TLabel *EditSubtotal = nullptr, *EditBaseImponible = nullptr, *EditImpuestos = nullptr, *EditTotalAlbaran = nullptr;
    // The exit warehouse new lines take (the "Almacén" tab's selector).
    QString CodigoAlmacenSalida;
    TSpeedButton *pbImportar2_Pedido = nullptr, *pbImprimir3_Facturar = nullptr;
    TSpeedButton *pbImprimir2 = nullptr, *pbImprimir_ConDialogo = nullptr, *pbEnviar_GNE = nullptr,
                 *pbTransportar_GenerarExpedicionTransporte = nullptr, *pbImprimir4_EtiquetasEnvio = nullptr,
                 *pbAccederA_ListaEmpaque = nullptr, *pbImprimir5_CertificadosCalidad = nullptr, *pb_DeCA = nullptr;
    TSpeedButton *pbGenerar_Recibos = nullptr, *pbImportar3_AvisosSAT = nullptr;
    TSpeedButton *pbDuplicar = nullptr, *pbDuplicar2_AlbaranNegativo = nullptr, *pbAgregar2_Componentes = nullptr;
    TSpeedButton *pbExportar = nullptr, *pbImportar = nullptr;

    TReglasAlbaran &Reglas() { return *reglas_; }

    // ---- the header (Factalba.cpp) ----
    void FormCreateAlbaran(TComponent *Sender);
    void EditNumeroFacturaRectificadaExit(TComponent *Sender);
    // Posts the header (Sender Table1) or the line (Sender Table2).
    void GrabarDatos(TDataSet *Sender) override;
    // Deletes the note with its lines, their movements and order states in
    // one unit of work; refused for an invoiced note and inside another transaction.
    void EliminarDocumentoClick(TComponent *Sender) override;
    void Table1BeforeEditAlbaran(TDataSet *DataSet);
    void Table1AfterPostAlbaran(TDataSet *DataSet);
    // The shipping-label lock and the currency in the price titles.
    void DataSource1DataChangeAlbaran(TField *Field);
    // The note's totals in the footer.
    void MostrarTotales() override;
    // The notes and their lines to and from a text file ("ALBARAN.TXT"). The
    // import keeps each line as the file has it (no pricing, no risk check
    // per line) and tells the risk of the customer of the note shown after it.
    void pbExportarClick(TComponent *Sender);
    void pbImportarClick(TComponent *Sender);

    // ---- the lines (FactalbaLineas.cpp) ----
    void Table2BeforeInsert(TDataSet *DataSet) override;
    void Table2NewRecord(TDataSet *DataSet) override;
    void Table2BeforeEdit(TDataSet *DataSet) override;
    void Table2AfterCancel(TDataSet *DataSet) override;
    void Table2BeforePost(TDataSet *DataSet) override;
    void Table2AfterPost(TDataSet *DataSet) override;
    void Table2BeforeDelete(TDataSet *DataSet) override;
    void Table2AfterDelete(TDataSet *DataSet) override;
    void Table2CalcFields(TDataSet *DataSet) override;
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               unsigned State) override;

    // ---- invoicing the note (FactalbaFacturacion.cpp) ----
    void pbImprimir3_FacturarClick(TComponent *Sender);

    // ---- look-ups and text editors (FactalbaBusquedas.cpp) ----
    // A double click (or F2) in the lines: the article (a work order after
    // "OT:"), warehouse or location search by the selected column.
    void DBGrid1DblClickLineas(TComponent *Sender);
    // The "..." column: the extended description edited, or only shown on an invoiced line.
    void DBGrid1EditButtonClick(TComponent *Sender);
    // An invoiced note's extended description, observations or transport
    // data, after the user confirms; nothing else of the line or note changes.
    void ModificarDescripcionAmpliadaClick(TComponent *Sender);
    void ModificarObservacionesClick(TComponent *Sender);
    // Opening the note's observations menu: the two post-invoice edits only on an invoiced note.
    void MenuObservacionesPopup(TComponent *Sender);
    void ModificarDatosdeTransporteClick(TComponent *Sender);
    // ---- batches, versions and stocks of the line's article (FactalbaLineas.cpp) ----
    // The chooser of the batches the line's quantity could take: one row
    // fills the line's batch and quantity, several make one line each.
    void SeleccionarNumerosLote();
    // The version column's pick list: the line's article's versions (with version control).
    void CargarVersionesArticulo();
    // The "Stocks" tab's texts for the line's article, while the tab shows.
    void MostrarStocksArticulo();
    void DataSource2DataChange(TField *Field);
    void PageControl1Change(TComponent *Sender);
    TEdit *EditDisponible = nullptr, *EditPteEnviar = nullptr, *EditPteRecibir = nullptr;
    // A tagged line ("Observaciones de Albarán=", ...) added to the observations.
    TMenuItem *ModificarDescripcionAmpliada = nullptr, *ModificarObservaciones = nullptr,
              *ModificarDatosdeTransporte = nullptr;
    bool ModificandoDescripcionAmpliada = false, ModificandoObservaciones = false;

    // ---- the note's documents (FactalbaDocumentos.cpp) ----
    void pbImprimir2Click(TComponent *Sender);
    void pbImprimir_ConDialogoClick(TComponent *Sender);
    void pbMailing_EnviarEMailClick(TComponent *Sender);
    void pbEnviar_GNEClick(TComponent *Sender);
    void pbTransportar_GenerarExpedicionTransporteClick(TComponent *Sender);
    void pbImprimir4_EtiquetasEnvioClick(TComponent *Sender);
    void pbAccederA_ListaEmpaqueClick(TComponent *Sender);
    // All the note's lines or the current one ("NO" to the question).
    void pbImprimir5_CertificadosCalidadClick(TComponent *Sender);
    void pb_DeCAClick(TComponent *Sender);
    // "Generación de Albaranes de Recibos"; the form then shows the last note it wrote.
    void pbGenerar_RecibosClick(TComponent *Sender);

    // ---- importing service notices (FactalbaAvisos.cpp) ----
    // The notices picked in "Seleccionar los Avisos a Incorporar" billed in a
    // new note or the one on screen (of their invoicing customer); one unit of
    // work, refused inside another.
    void pbImportar3_AvisosSATClick(TComponent *Sender);

    // ---- billing a work order (FactalbaOrdenTrabajo.cpp) ----
    // The lines popup's "&Importar una Orden de Trabajo": the order searched,
    // its valuation proposal accepted, optionally closed, its lines posted
    // into the note on screen; one unit of work, refused inside another.
    void ImportarunaOrdendeTrabajo1Click(TComponent *Sender);
    TMenuItem *ImportarunaOrdendeTrabajo1 = nullptr;

    // ---- copies of the note and component lines (FactalbaDuplicacion.cpp) ----
    // A copy under the date, time and series asked; negated when the sender is
    // pbDuplicar2_AlbaranNegativo. One unit of work: a failure leaves no copy.
    void pbDuplicarClick(TComponent *Sender);
    // A line per component of the current line's article, times its quantity.
    void pbAgregar2_ComponentesClick(TComponent *Sender);

    // ---- importing customer orders (FactalbaPedidos.cpp) ----
    // The lines chosen in "Seleccionar los Pedidos a Incorporar" become lines
    // of a new note (its header from the first order) or of the note on
    // screen, each order line taking the state chosen; one unit of work,
    // refused inside another. "Articulo-Cantidad" offers the selection again
    // until nothing is chosen.
    void pbImportar2_PedidoClick(TComponent *Sender);
    QString ModalidadPorDefectoImportacionPedidos; // "Cliente" when empty
    QString SerieAnterior;                         // the last series typed for a new note

protected:
    // F2 on the customer, bank, country and rectified-invoice edits searches; on the EDI data, their editor.
    void BuscarDatosEdit(TComponent *Sender) override;
    void ComprobarRegistro() override;
    bool Series() const override;
    int PrimeraColumnaLinea() const override;
    void AvisoEliminacionLinea(const QString &Motivo) override;

private:
    void CrearCabecera();
    void CrearLineas();
    void CrearTotales();
    void CrearBusquedas();
    // Some line carries a definitive invoice.
    bool AlbaranConFactura() const;
    // False, once the user is told, when the program is read-only for the user ("Solo Lectura"):
    // its tables refuse changes, and so do the actions that write past them.
    bool Modificable() const;
    void ListarAlbaran(bool Directo);
    // "SI" to the question, whose default is "NO".
    static bool Confirmado(const QString &Pregunta);
    void ColorDeCA();
    // The unit of work of a post: begun unless the form's own process holds
    // one, where a transaction left by another is refused first.
    void IniciarUnidad(std::unique_ptr<TTransaccion> &Unidad);
    // Ends it; false when it was undone (the tables are then read again).
    bool FinalizarUnidad(std::unique_ptr<TTransaccion> &Unidad);
    // The totals on screen: those given, else read.
    void MostrarTotales(std::optional<TTotalesAlbaran> Leidos);
    void ReleerTablas();
    // After a post: the note's row read again in place, its lines once with it (back on their row) unless
    // LineasAlDia: every line the post wrote went through the grid, which shows them as written.
    void RefrescarNota(bool LineasAlDia);
    // A new note's number (asking the series when notes are numbered by series, the last one typed or
    // the first as the default); false when there is none.
    bool NumeroNuevoAlbaran(int &Numero, bool SerieAnteriorPorDefecto = true);
    // The customer's risk and unpaid bills, told after an import.
    void AvisosRiesgoCliente(int CodigoCliente);
    // The chosen rows of the selection written into the note (a new one numbered Numero); false when undone.
    bool ImportarSeleccion(TfFACTIPED &Seleccion, int Numero);
    // A new note's header from its first order, posted; false when the order is gone or the post failed.
    bool CabeceraDesdePedido(int NumeroRegistro, int Numero, const importacionpedidos::TSumasPedidos &Sumas);
    // The delivery-note lines of one chosen row; false when one could not be posted.
    bool LineasDesdePedido(const QVariantMap &Fila, QString &ListaCompartida, bool LotesAutomaticos);

    TReglasAlbaran *reglas_ = nullptr; // the form's rules (CrearReglas)
    std::unique_ptr<THojaStocks> hojaStocks_;
    std::unique_ptr<TTransaccion> unidadCabecera_, unidadLinea_;
    // A process of this form (an import, a note's deletion) holds the unit of work.
    int procesoPropio_ = 0;
    bool regrabar_ = false;
    bool eliminandoAlbaran_ = false;
    TDataSetState estadoLinea_ = TDataSetState::dsInactive;
    QVariantList claveAnterior2_;
};

TDeclaracionMaestro DeclaracionAlbaranes();
TDeclaracionLineas DeclaracionLineasAlbaran();

} // namespace qvn
