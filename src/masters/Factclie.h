// The customer master (fFACTCLIE): the customers of CLIENTE on thirteen
// pages of the master pattern, the number and name above them. A new
// customer gets the next number past the web shop's range and the usual
// conditions; every post checks the record (ReglasClientes.h) and, once all
// else passed, proposes its ledger account and offers to create it in the
// accounting plan of the company it belongs to, the account and the customer
// stored together or neither. The domestic account gives the IBAN and BIC.
#pragma once

#include "ReglasClientes.h"

#include <genew/maestros/FormMaestro.h>

#include <QVariant>
#include <memory>

namespace qvn {

class TComboBox;
class TTransaccion;

class TfFACTCLIE : public TFormMaestro
{
public:
    TfFACTCLIE(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfFACTCLIE() override;

    TSpeedButton *pbCalcular_IBAN = nullptr, *pbDocumentacionElectronica = nullptr, *pbIrA_AbrirPaginaWeb = nullptr;
    TComboBox *EditClaveIdPaisResidencia = nullptr;
    // The customer's detail rows: alternative addresses, due-date
    // exceptions, periodic receipts and administrative centres.
    TQVNTable *DirAlternativa = nullptr, *Vencimiento = nullptr, *Recibo = nullptr, *CentroAdministrativo = nullptr;
    TQVNDBGrid *DBGridDirAlternativa = nullptr, *DBGridVencimiento = nullptr, *DBGridRecibos = nullptr,
               *DBGridCentroAdministrativo = nullptr;
    // The receipt line's columns changed since its last post or cancel.
    QStringList CamposModificados;
    // The record as it was when its edit began (the ledger account's change test).
    QVariant DatosAnteriores;

    void FormCreateCliente(TComponent *Sender);
    void Table1NewRecordCliente(TDataSet *DataSet);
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
    void EditClaveIdPaisResidenciaSelect(TComponent *Sender);
    void PageControl1Change(TComponent *Sender);
    void DataSource1DataChangeCliente(TDataSource *Sender, TField *Field);
    void pbIrA_AbrirPaginaWebClick(TComponent *Sender);
    void DirAlternativaNewRecord(TDataSet *DataSet);
    void DirAlternativaBeforePost(TDataSet *DataSet);
    void ReciboNewRecord(TDataSet *DataSet);
    void ReciboBeforePost(TDataSet *DataSet);
    // The line's amount once its quantity, price or discounts changed.
    void CalculoLineaRecibo();

protected:
    void ComprobarRegistro() override;
    // The customer's detail rows go with it, in the deletion's unit of work.
    void ComprobarEliminacion() override;
    void BuscarDatosEdit(TComponent *Sender) override;

private:
    void CrearControles();
    void CrearDetalles();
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
