// "Importación de Mensajes EDI de Pedidos de Cliente" (fODETIMPE): one
// received order or schedule file brought in step by step: open (its syntax
// recognised and a translator configuration proposed), translate (its header
// shown), import (its lines stored and shown), generate the customer orders,
// and print the message or its comparison with the orders. The FTP mailbox
// opens it with the file chosen (FicheroMensajeImportar).
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TClientDataSet;
class TColumn;
class TDBLookupComboBox;
class TDataSet;
class TDataSource;
class TEdit;
class TMemo;
class TPanel;
class TQVNDBGrid;
class TQVNTable;

// The file the dialog starts with; emptied once read.
extern QString FicheroMensajeImportar;

class TfODETIMPE : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfODETIMPE(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void BuscarDatosDBEdit(TComponent *Sender);
    void EditCodigoClienteExit(TComponent *Sender);
    void CfgediFilterRecord(TDataSet *DataSet, bool &Accept);
    void pbExaminar_CarpetaMensajesRecibidosClick(TComponent *Sender);
    void pbAplicar3_TraducirClick(TComponent *Sender);
    void pbImportarClick(TComponent *Sender);
    void pbGenerar_PedidosClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbImprimir2_ComparativoClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);

    // The chosen configuration (CFGEDI.Codigo), as the FTP mailbox sets it.
    QString Configuracion() const;
    void SetConfiguracion(const QString &Codigo);
    // The numbers the last import stored, in order.
    const QStringList &MensajesImportados() const { return importados_; }

    TPanel *PanelCabecera, *PanelControl;
    TEdit *EditNombreFicheroMensajeEDI;
    TDBLookupComboBox *EditConfiguracionMensaje;
    TMemo *EditNumeroMensaje, *EditFechaMensaje;
    TEdit *EditFormatoMensaje, *EditSuProveedorMensaje, *EditCodigoCliente, *EditNombreCliente;
    TButton *pbExaminar_CarpetaMensajesRecibidos, *pbAplicar3_Traducir, *pbImportar, *pbGenerar_Pedidos, *pbImprimir,
        *pbImprimir2_Comparativo, *pbSalir;
    TQVNDBGrid *DBGrid1;
    TQVNTable *Cliente, *Cfgedi;
    TDataSource *DataSourceCfgedi, *DataSource1;
    TClientDataSet *ClientDataSet1;

private:
    // The grid's copy of the imported lines, read again.
    void LeerLineasImportadas();
    void Desenlazar();

    QString norma_;
    QStringList importados_;
};

} // namespace qvn
