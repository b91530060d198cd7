// The customer master (fFACTCLIE): the customers of CLIENTE on thirteen
// pages of the master pattern, the number and name above them. A new
// customer gets the next number past the web shop's range and the usual
// conditions; every post checks the record (ReglasClientes.h) and, once all
// else passed, proposes its ledger account and offers to create it in the
// accounting plan of the company it belongs to, the account and the customer
// stored together or neither. The domestic account gives the IBAN and BIC.
// The page "Indicadores" tells how the customer stands on request, and the
// list of queries opens the company's queries, dashboard and web CRM pages
// restricted to the customer (FactclieIndicadores.cpp).
#pragma once

#include "ReglasClientes.h"

#include <genew/maestros/FormMaestro.h>
#include <platform/rtl/Decimal.h>
#include <platform/ui/DBGrids.h>

#include <QVariant>
#include <memory>

namespace qvn {

class TComboBox;
class TGroupBox;
class TPanel;
class TPopupMenu;
class TTransaccion;

class TfFACTCLIE : public TFormMaestro
{
public:
    TfFACTCLIE(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfFACTCLIE() override;

    TSpeedButton *pbCalcular_IBAN = nullptr, *pbDocumentacionElectronica = nullptr, *pbIrA_AbrirPaginaWeb = nullptr;
    TComboBox *EditClaveIdPaisResidencia = nullptr;
    TPopupMenu *PopupMenuAvisos = nullptr;
    // The analysis groups' menu: multiple selection, copy to and removal from other customers.
    TPopupMenu *MenuGA = nullptr;
    // The customer's detail rows: alternative addresses, due-date
    // exceptions, periodic receipts and administrative centres.
    TQVNTable *DirAlternativa = nullptr, *Vencimiento = nullptr, *Recibo = nullptr, *CentroAdministrativo = nullptr;
    TQVNDBGrid *DBGridDirAlternativa = nullptr, *DBGridVencimiento = nullptr, *DBGridRecibos = nullptr,
               *DBGridCentroAdministrativo = nullptr;
    // The receipt line's columns changed since its last post or cancel.
    QStringList CamposModificados;
    // The record as it was when its edit began (the ledger account's change test).
    QVariant DatosAnteriores;
    // True while the programmable listing runs: only then is the risk computed with each customer.
    bool EsListadoProgramable = false;

    void FormCreateCliente(TComponent *Sender);
    void Table1NewRecordCliente(TDataSet *DataSet);
    // The columns read with each customer and never stored: the last visit,
    // the first analysis group and, for the programmable listing, the risk.
    void Table1CalcFields(TDataSet *DataSet);
    // Every rule for the control left (nullptr: all of them, before a post);
    // false when one refused the record. Each rule shows its own message.
    bool ValidarCliente(TComponent *Control);
    // CuentaContable from the customer number and the accounting parameters.
    void ProponerCuentaContable();
    // Leaving the bank or branch edit: an unknown branch is offered for creation.
    bool ValidarEntidadBancaria(TComponent *Control);
    void EditCodigoPaisExit(TComponent *Sender);
    void EditCodigoEntidadExit(TComponent *Sender);
    void EditCIFExit(TComponent *Sender);
    void pbCalcular_IBANClick(TComponent *Sender);
    void EditTipoPortesChange(TComponent *Sender);
    // The items of the warnings memo's pop-up menu add their heading.
    void InsertarAvisoClick(TComponent *Sender);
    void EditClaveIdPaisResidenciaSelect(TComponent *Sender);
    void PageControl1Change(TComponent *Sender);
    void DataSource1DataChangeCliente(TDataSource *Sender, TField *Field);
    void pbIrA_AbrirPaginaWebClick(TComponent *Sender);
    void DirAlternativaNewRecord(TDataSet *DataSet);
    void DirAlternativaBeforePost(TDataSet *DataSet);
    void DBGridDirAlternativaColExit(TComponent *Sender);
    // The country search of the address's country column.
    void DBGridDirAlternativaDblClick(TComponent *Sender);
    void ReciboNewRecord(TDataSet *DataSet);
    void ReciboBeforePost(TDataSet *DataSet);
    // The article search of the line's article column (double click and F2).
    void DBGridRecibosDblClick(TComponent *Sender);
    // The line's extended description in the text editor.
    void DBGridRecibosEditButtonClick(TComponent *Sender);
    // The extended description shows " ..." only, never its text.
    void DBGridRecibosDrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                     TGridDrawState State);
    // The customer is saved before its lines; an empty grid starts its first line.
    void DBGridRecibosEnter(TComponent *Sender);
    // Ctrl+Delete deletes the line after the question.
    void DBGridRecibosKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    // The line's amount once its quantity, price or discounts changed.
    void CalculoLineaRecibo();

    // The page "Indicadores": each figure's count and amount panels, its
    // breakdown button (hidden until the figure is calculated), the risk.
    TSpeedButton *pbCalcular_Indicadores = nullptr, *pbCalcular2_IndicadorRiesgos = nullptr,
                 *pbCalcular2_IndicadoresDocumentosPendientes = nullptr, *pbVer_DesgloseRiesgoEnCurso = nullptr,
                 *pbVer_DesgloseOfertasPendientesAceptar = nullptr, *pbVer_DesglosePedidosPendientesEnviar = nullptr,
                 *pbVer_DesgloseAlbaranesPendientesFacturar = nullptr, *pbVer_DesgloseFacturasRealizadas = nullptr;
    TGroupBox *gbValorFacturablePlan = nullptr, *gbDocumentosPendientes = nullptr;
    TPanel *EditRiesgoCurso = nullptr, *EditRiesgoDiferencia = nullptr, *EditOfertasPendientesAceptar = nullptr,
           *EditTotalOfertasPendientesAceptar = nullptr, *EditPedidosPendientesEnviar = nullptr,
           *EditTotalPedidosPendientesEnviar = nullptr, *EditAlbaranesPendientesFacturar = nullptr,
           *EditTotalAlbaranesPendientesFacturar = nullptr, *EditFacturasRealizadas = nullptr,
           *EditTotalFacturasRealizadas = nullptr;
    TComboBox *cbAccesoConsultas = nullptr;
    TSpeedButton *pbIrAConsulta = nullptr;

    // Mode "Todos", "Riesgos" or "Documentos Pendientes"; any other only
    // empties the panels.
    void CalcularIndicadores(const QString &Modo);
    void pbCalcular_IndicadoresClick(TComponent *Sender);
    void pbCalcular2_IndicadorRiesgosClick(TComponent *Sender);
    void pbCalcular2_IndicadoresDocumentosPendientesClick(TComponent *Sender);
    void pbVer_DesgloseRiesgoEnCursoClick(TComponent *Sender);
    // The breakdown of the figure of the button pressed.
    void pbVer_DesgloseOfertasPendientesAceptarClick(TComponent *Sender);
    // The entry of the list of queries; the form of a query program opened.
    TForm *AbrirConsulta(const QString &Entrada);
    void cbAccesoConsultasChange(TComponent *Sender);
    void pbIrAConsultaClick(TComponent *Sender);
    void pbConsultaFacturasClick(TComponent *Sender);
    void pbConsultaAlbaranesClick(TComponent *Sender);
    void pbConsultaPedidosClick(TComponent *Sender);
    void pbConsultaOfertasClick(TComponent *Sender);
    void pbConsultaVisitasClick(TComponent *Sender);
    static QStringList EntradasConsultas();

protected:
    void ComprobarRegistro() override;
    // The customer's detail rows go with it, in the deletion's unit of work.
    void ComprobarEliminacion() override;
    void BuscarDatosEdit(TComponent *Sender) override;

private:
    void CrearControles();
    void CrearDetalles();
    void CrearIndicadores();
    void CrearAccesoConsultas();
    void CrearCamposCalculados();
    // The customer's limit (the default one when it has none) less its risk.
    Decimal DiferenciaRiesgoCliente(const Decimal &Riesgo) const;
    // The detail rows this window stored under a new customer that is abandoned.
    void Table1BeforeCancelCliente();
    bool ValidarLineaRecibo();
    // The freight amount is typed only for freight "En Factura".
    void AplicarTipoPortes(const QString &TipoPortes);
    void MostrarClaveIdPaisResidencia();
    // The ledger-account rule; false when the account's length is wrong.
    bool ValidarCuentaContable();
    // The new account the user accepted, written with the customer.
    void GrabarCuentaPendiente();
    void FinalizarCuentaPendiente(bool Confirmar);
    QString Valor(const char *Campo) const;
    int ParametroEntero(const char *Campo) const;

    struct TCuentaPendiente
    {
        QString BaseDatos;
        QStringList Campos;
        QVariantList Valores;
    };
    std::optional<TCuentaPendiente> cuentaPendiente_;
    std::unique_ptr<TTransaccion> transaccionCuenta_;
    QList<QPair<TQVNTable *, QString>> filasInsertadas_; // table and key text
};

} // namespace qvn
