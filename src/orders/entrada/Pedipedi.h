// "Introducción de Pedidos de Cliente" (fPEDIPEDI): one order header of
// PEDIDO above its lines of LPEDIDO in a grid, the footer's pages of header
// data and the totals. The header is a master record (numbering, navigator,
// "&Ficha" menu and standard keys of the master window); the lines are
// edited in the grid, checked and priced by the order rules (ReglasPedido.h)
// as each column is left and before each post. A new order is numbered as
// the highest + 1 or, with numbering by series, from the series typed into
// the key; its customer brings the header's defaults.
#pragma once

#include "ReglasPedido.h"

#include <genew/maestros/FormMaestro.h>

#include <memory>

namespace qvn {

class TDBEdit;
class TLabel;
class TPanel;

class TfPEDIPEDI : public TFormMaestro
{
public:
    // The standard keys reach the order's own handlers by their names.
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfPEDIPEDI(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfPEDIPEDI() override;

    TQVNTable *Table2 = nullptr;
    TQVNDataSource *DataSource2 = nullptr;
    TQVNDBGrid *DBGridLineas = nullptr; // "DBGrid1" of the form
    TPanel *PanelLineas = nullptr;
    TPanel *P5 = nullptr;
    TLabel *LabelNumeroRegistro = nullptr;
    TDBEdit *EditCodigoCliente = nullptr;
    TDBEdit *EditSuPedido = nullptr;
    TLabel *EditEstado = nullptr;
    TPanel *SemaforoTpvVirtual = nullptr;
    TLabel *EditSubtotal = nullptr, *EditBaseImponible = nullptr, *EditImpuestos = nullptr,
           *EditTotalRegistro = nullptr;

    TReglasPedido &Reglas() { return *reglas_; }

    // Handlers, by their published names.
    void FormCreatePedido(TComponent *Sender);
    void AgregarPedidoClick(TComponent *Sender);
    void CampoClavePedidoExit(TComponent *Sender);
    void EditCodigoClienteExit(TComponent *Sender);
    void EditFechaEnter(TComponent *Sender);
    void pbConformePedidoClick(TComponent *Sender);
    void pbCancelarPedidoClick(TComponent *Sender);
    // Deletes the order with its lines and associated rows in one unit of
    // work; refused for an order any note ships and inside another transaction.
    void EliminarPedidoClick(TComponent *Sender);
    // Posts the header (Sender Table1) or the line (Sender Table2).
    void GrabarDatos(TDataSet *Sender);
    void Table1BeforeEditPedido(TDataSet *DataSet);
    void Table1AfterPostPedido(TDataSet *DataSet);
    void Table1AfterScrollPedido(TDataSet *DataSet);
    void DBGrid1Enter(TComponent *Sender);
    void DBGrid1ColExitLinea(TComponent *Sender);
    void DBGrid1Exit(TComponent *Sender);
    void DBGrid1KeyDownLinea(TComponent *Sender, Word &Key, TShiftState Shift);
    void Table2BeforeInsert(TDataSet *DataSet);
    void Table2NewRecord(TDataSet *DataSet);
    void Table2BeforeEdit(TDataSet *DataSet);
    void Table2AfterCancel(TDataSet *DataSet);
    void Table2BeforePost(TDataSet *DataSet);
    void Table2AfterPost(TDataSet *DataSet);
    void Table2BeforeDelete(TDataSet *DataSet);
    void Table2AfterDelete(TDataSet *DataSet);
    void Table2CalcFields(TDataSet *DataSet);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
    // The card-payment indicator and page of the order shown.
    void DataSource1DataChangePedido(TField *Field);
    // The order's state and totals in the header and the footer.
    void MostrarTotales();
    // The line checks for the grid's selected column (Todas: the post's).
    bool ValidacionLineaOK(bool Todas);

protected:
    void ComprobarRegistro() override;

private:
    void CrearCabecera();
    void CrearLineas();
    void CrearTotales();
    // Re-posts the user lines after a header change that affects them.
    void RegrabarLineas();
    QString CampoSeleccionado() const;
    bool Series() const;
    bool ImpuestoEcologico() const;
    // The generated lines rebuilt, the grid kept on the line it showed.
    void GenerarLineasEco();

    std::unique_ptr<TReglasPedido> reglas_;
    TDataSetState estadoCabecera_ = TDataSetState::dsInactive;
    bool regrabar_ = false;
    QVariantList claveAnterior2_;
};

TDeclaracionMaestro DeclaracionPedidos();

} // namespace qvn
