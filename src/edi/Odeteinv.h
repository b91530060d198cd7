// "Exportación de Mensajes EDI de Facturas" (fODETEINV): the invoice
// messages of a customer's invoices in a number and date range, one file per
// invoice named after it in the invoices folder, each logged; "&Enviar"
// hands the named file to the exchange platform. The invoice history opens it
// on its invoice through the parameters of ParametrosEDI.h.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TComboBox;
class TEdit;
class TRadioButton;
class TStatusBar;

class TfODETEINV : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfODETEINV(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void EditCodigoClienteChange(TComponent *Sender);
    void BuscarDatosDBEdit(TComponent *Sender);
    void DesdeFacturaExit(TComponent *Sender);
    void rbEDIFACTClick(TComponent *Sender);
    void pbExaminarClick(TComponent *Sender);
    void pbGenerarClick(TComponent *Sender);
    void pbEnviar_GaiaNetClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);

    // The platform mailbox of the customer (its BuzonGNE), else its tax identifier.
    QString DestinatarioGaiaNet() const;
    // The code of the configuration chosen in the list, "" without one.
    QString CodigoConfiguracion() const;

    TEdit *EditCodigoCliente, *EditNombreCliente, *EditCIFCliente;
    TEdit *DesdeFactura, *HastaFactura, *DesdeFechaFactura, *HastaFechaFactura;
    TRadioButton *rbODETTE, *rbEDIFACT;
    TComboBox *EditCodigoConfiguracionMensaje;
    TEdit *EditNombreFicheroMensajeEDI;
    TButton *pbExaminar, *pbGenerar, *pbEnviar_GaiaNet, *pbSalir;
    TStatusBar *StatusBar1;

private:
    void MostrarEstado(const QString &Texto);
    // The folder's name for the invoices from "Desde Factura", with the tax identifier when given.
    void ProponerNombreFichero(const QString &CIF);

    QStringList codigosConfiguracion_;
};

} // namespace qvn
