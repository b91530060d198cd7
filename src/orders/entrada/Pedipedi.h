// "Introducción de Pedidos de Cliente" (fPEDIPEDI): one order header of
// PEDIDO above its lines of LPEDIDO in a grid, the footer's pages of header
// data and the totals. The header is a master record (numbering, navigator,
// "&Ficha" menu and standard keys of the master window); the lines are
// edited in the grid, checked and priced by the order rules (ReglasPedido.h)
// as each column is left and before each post. A new order is numbered as
// the highest + 1 or, with numbering by series, from the series typed into
// the key; its customer brings the header's defaults.
#pragma once

#include "ImportacionOfertas.h"
#include "ReglasPedido.h"

#include <genew/maestros/FormDocumento.h>
#include <warehouse/EspecificacionLinea.h>
#include <warehouse/HojaStocks.h>

#include <QHash>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class TDBEdit;
class TEdit;
class TLabel;
class TMemo;
class TMenuItem;
class TPanel;
class TSpeedButton;
class TTransaccion;

class TfPEDIPEDI : public TFormDocumento
{
public:
    // The standard keys reach the order's own handlers by their names.
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfPEDIPEDI(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfPEDIPEDI() override;

    TLabel *EditEstado = nullptr;
    TPanel *SemaforoTpvVirtual = nullptr;
    TMemo *MemoTPVVirtual = nullptr;
    TLabel *EditSubtotal = nullptr, *EditBaseImponible = nullptr, *EditImpuestos = nullptr,
           *EditTotalRegistro = nullptr;

    TSpeedButton *pbImportar2_Oferta = nullptr, *pbDuplicar = nullptr, *pbAplicar_Promociones = nullptr,
                 *pbDinero_SolicitarPagoTPVVirtual = nullptr, *pbImprimir_ConDialogo = nullptr, *pbImprimir2 = nullptr,
                 *pbGrid_Zoom = nullptr, *pbImportar = nullptr, *pbExportar = nullptr, *pbWord = nullptr,
                 *pbBorrar_DocumentoWord = nullptr, *pbExportar_EDI = nullptr, *pb_FTP = nullptr;
    TMenuItem *VerDetalledeCantidadEnviada1 = nullptr, *CambiarlaFechadeEntregaaTodaslasLneas1 = nullptr,
              *CambiarelEstadoaTodaslasLneasnoTerminadas1 = nullptr, *IntroduccindeEstructurasVariables1 = nullptr;

    TReglasPedido &Reglas() { return *reglas_; }

    // Handlers, by their published names.
    void FormCreatePedido(TComponent *Sender);
    void EditFechaEnter(TComponent *Sender);
    // Deletes the order with its lines and associated rows in one unit of
    // work; refused for an order any note ships and inside another transaction.
    void EliminarDocumentoClick(TComponent *Sender) override;
    void Table1BeforeEditPedido(TDataSet *DataSet);
    void Table1AfterPostPedido(TDataSet *DataSet);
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
    // The card-payment indicator and page of the order shown.
    void DataSource1DataChangePedido(TField *Field);
    // The order's state and totals in the header and the footer.
    void MostrarTotales() override;

    // ---- actions (PedipediAcciones.cpp) ----
    // Quotation lines chosen in "Seleccionar las Ofertas a Incorporar" into
    // a new order or the current one.
    void pbImportar2_OfertaClick(TComponent *Sender);
    // The chosen lines into a new order (Nuevo: its header from the first
    // line's quotation) or the current one, each line with its quotation
    // line's new state as one unit of work; a failing line is left out and
    // the rest go on. Parcial: less than one whole quotation (the freight
    // terms and weight are then recomputed, as for an existing order).
    void ImportarLineasOferta(const QList<importacionofertas::TLineaElegida> &Lineas, bool Nuevo, bool Parcial);
    // A copy of the order under a new date and number (a series' next one
    // with numbering by series), its lines "Pendiente" and free of work
    // orders and quotations, without payment request: one unit of work.
    void pbDuplicarClick(TComponent *Sender);
    void pbAplicar_PromocionesClick(TComponent *Sender);
    void pbDinero_SolicitarPagoTPVVirtualClick(TComponent *Sender);
    // The sheet "TPV Virtual" shown: the gateway's answer about a requested,
    // unpaid order, and its payment date once the payment is approved.
    void PageControl1Change(TComponent *Sender);
    void pbMailing_EnviarEMailClick(TComponent *Sender);
    // The confirmation document ("fPEDILCNF") on the order: with its dialog, or printed at once.
    void pbImprimir_ConDialogoClick(TComponent *Sender);
    void pbImprimir2Click(TComponent *Sender);
    void VerDetalledeCantidadEnviada1Click(TComponent *Sender);
    void CambiarlaFechadeEntregaaTodaslasLneas1Click(TComponent *Sender);
    // An empty answer to the new state cancels.
    void CambiarelEstadoaTodaslasLneasnoTerminadas1Click(TComponent *Sender);
    // The current line's variable structure ("Introducción de Estructuras Variables").
    void IntroduccindeEstructurasVariables1Click(TComponent *Sender);

    // ---- the lines' display (PedipediEnlaces.cpp) ----
    TEdit *EditCantidadEnviada = nullptr;
    TSpeedButton *pbAccederA_DisponibilidadComponentes = nullptr;
    // The "Stocks" page for the line shown, while it is the page shown and
    // the footer is not zoomed away.
    void MostrarStocksLinea();
    // The article's own and other versions as the version column's list.
    void CargarVersionesArticulo();
    void DataSource2DataChange(TField *Field);

    // ---- links (PedipediEnlaces.cpp) ----
    // Down: the footer hidden and its figures not worked out; up again: refreshed.
    void pbGrid_ZoomClick(TComponent *Sender);
    void pbWordClick(TComponent *Sender);
    void pbBorrar_DocumentoWordClick(TComponent *Sender);
    // The exchange file "PEDIDOS.TXT": imported rows are checked, never priced.
    void pbImportarClick(TComponent *Sender);
    void pbExportarClick(TComponent *Sender);
    // The lines' or the headers' programmable listing, as the user answers.
    void ListadoProgramablePedidoClick(TComponent *Sender);
    void pbExportar_EDIClick(TComponent *Sender);
    void pb_FTPClick(TComponent *Sender);
    void VerDetalledeCantidadPedidaaProveedor1Click(TComponent *Sender);
    void pbAccederA_DisponibilidadComponentesClick(TComponent *Sender);
    // The line's values handed to the manufacturing-order launch once its
    // checks pass and the user confirms.
    void LanzarunaOrdendeFabricacinconDilogo1Click(TComponent *Sender);

protected:
    void ComprobarRegistro() override;
    bool Series() const override;

private:
    void CrearCabecera();
    void CrearTotales();
    void CrearAcciones();
    void CrearEnlaces();
    // An item of the lines' pop-up menu.
    TMenuItem *ItemLineas(const char *Nombre, const char *Titulo, void (TfPEDIPEDI::*Click)(TComponent *Sender));
    void ListarPedido(bool Directo);
    // The new order's header from a quotation's; false when it was not posted.
    bool CabeceraDesdeOferta(int NumeroRegistro, int NumeroOferta);
    bool LineaDesdeOferta(const importacionofertas::TLineaElegida &Elegida);
    // Header and lines browsing, not edited: what the actions need.
    bool EnReposo() const;
    bool ImpuestoEcologico() const;
    // The generated lines rebuilt, the grid kept on the line it showed.
    void GenerarLineasEco();
    // What follows from the order's lines: the generated lines, the freight
    // terms, the net weight and the order's state. The order's totals as the
    // weight step read them, once every line had changed; none without it.
    std::optional<TTotalesPedido> DespuesDeCambiarLineas();
    // The order's state and totals; Leidos: the totals as just read, else read here.
    void MostrarPie(const std::optional<TTotalesPedido> &Leidos);
    // Trabajo with the header's controls disabled: what it changes of the
    // header leaves the lines as they are, and (Releer) they are read again
    // once at the end (a reading is every line with its pending quantity),
    // the grid back on its line; without Releer they keep what they hold.
    // Trabajo reads the header again in place, never closing and opening it:
    // its controls would keep the fields it had. The footer's totals wait
    // for the caller, who shows them after.
    void LineasLeidasAlFinal(bool Releer, const std::function<void()> &Trabajo);
    // What is left to ship of each line the grid shows, worked out right after the lines were read, from one
    // reading of what was shipped of the order: painting them then reads nothing per line.
    void PendientesLineasVisibles();
    // Enables the header's controls that a post re-posting the lines disabled at its checks.
    void MostrarLineasAplazadas();
    // What was shipped of the stored lines of the order on screen that anything was shipped of, by line, in
    // one reading; none when it cannot be read, each line then asking for its own.
    std::optional<QHash<int, QVariant>> EnviadasPedido() const;
    // A text of the order parameters (PARAPEDI), trimmed; empty when missing.
    QString ParametroPedidos(const QString &Campo) const;

    TReglasPedido *reglas_ = nullptr; // the form's rules (CrearReglas)
    std::unique_ptr<THojaStocks> hojaStocks_;
    TDataSetState estadoCabecera_ = TDataSetState::dsInactive;
    bool regrabar_ = false;
    // While every line is posted again: the order-wide work waits for the last.
    bool regrabando_ = false;
    // Inside LineasLeidasAlFinal: the totals are shown once it ends.
    bool totalesAlFinal_ = false;
    // While every line is posted again, or the lines just read are worked out for the grid: what was shipped of
    // the order's lines, by line, read once as that starts (neither ships anything); a line it lacks shipped nothing.
    std::optional<QHash<int, QVariant>> enviadas_;
    std::unique_ptr<TTransaccion> unidadRegrabacion_;
    // From the checks of a header post that re-posts the lines to its after-post (or, failed, the end of the
    // event that posted): the header's controls are disabled.
    bool lineasAplazadas_ = false;
    QVariantList claveAnterior2_;
};

TDeclaracionMaestro DeclaracionPedidos();

} // namespace qvn
