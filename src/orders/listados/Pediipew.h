// "Detalle de Pedidos Web (Cestas)": one web basket shown read-only, modally,
// on the company connection: its header with totals and names, its lines
// with the customer's theoretical prices and the difference on green, the
// stock of the current line's article; the basket accepted, rejected or (when
// never validated) deleted. The web orders form sets ClaveTabla and shows it.
#pragma once

#include <orders/TotalesPedido.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TDataSet;
class TDBEdit;
class TEdit;
class TMenuItem;
class TPageControl;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;
class TTabSheet;

class TfPEDIIPEW : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPEDIIPEW(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormShow(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void Table1CalcFields(TDataSet *DataSet);
    void Table2CalcFields(TDataSet *DataSet);
    void DataSource1DataChange(TComponent *Sender, TField *Field);
    void Table2AfterScroll(TDataSet *DataSet);
    void Table2BeforeInsert(TDataSet *DataSet);
    void Table2BeforeDelete(TDataSet *DataSet);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State);
    void DBGrid1EditButtonClick(TComponent *Sender);
    void EditEstadoGlobalChange(TComponent *Sender);
    void EditDisponibleChange(TComponent *Sender);
    void pbAceptar_PedidoClick(TComponent *Sender);
    void pbRechazar_PedidoClick(TComponent *Sender);
    void pbEliminarClick(TComponent *Sender);
    void Buscar1Click(TComponent *Sender);
    void FiltrarRegistros1Click(TComponent *Sender);
    void Cerrar1Click(TComponent *Sender);

    // The basket to show, set by the caller before showing the form.
    int ClaveTabla = 0;
    TTotalesPedido TotalesPedido;

    TQVNTable *Table1, *Table2;
    TQVNDataSource *DataSource1, *DataSource2;
    TDBEdit *EditNumeroRegistro, *EditEstadoGlobal, *EditOrigen;
    TPageControl *PageControl1;
    TTabSheet *PaginaDescuentos;
    TQVNDBGrid *DBGrid1;
    TEdit *EditDisponible, *EditPteRecibir;
    TButton *pbAceptar_Pedido, *pbRechazar_Pedido, *pbEliminar, *pbSalir;
    TMenuItem *Buscar1, *FiltrarRegistros1, *Cerrar1;

private:
    int NumeroActual() const;
    void Colorear(QWidget *Control, const QColor &Color);
};

} // namespace qvn
