// "Introducción de Pedidos a Proveedor" (fCCOMPEDI): one purchase order
// header of PEDIDOC above its lines of LPEDIDOC in a grid, the footer's pages
// of header data and the totals. A new order is numbered as the highest + 1
// or, with numbering by series, from the series typed into the key; its
// supplier brings the header's defaults; the lines are checked and priced by
// the purchase order rules (ReglasPedidoCompra.h) as each column is left and
// before each post, and the order's state follows every line.
#pragma once

#include "ReglasPedidoCompra.h"

#include <genew/maestros/FormDocumento.h>
#include <warehouse/HojaStocks.h>

#include <memory>

namespace qvn {

class TEdit;
class TLabel;

class TfCCOMPEDI : public TFormDocumento
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfCCOMPEDI(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfCCOMPEDI() override;

    TDBEdit *EditCodigoProveedor = nullptr;
    TLabel *EditEstado = nullptr;
    TLabel *EditSubtotal = nullptr, *EditBaseImponible = nullptr, *EditImpuestos = nullptr, *EditTotalPedido = nullptr;

    TReglasPedidoCompra &Reglas() { return *reglas_; }

    void FormCreatePedidoC(TComponent *Sender);
    // Deletes the order with its lines in one unit of work (the caller's when one is open).
    void EliminarDocumentoClick(TComponent *Sender) override;
    void Table1NewRecordPedidoC(TDataSet *DataSet);
    void Table1BeforeEditPedidoC(TDataSet *DataSet);
    // The header's supplier and date copied to every line.
    void Table1AfterPostPedidoC(TDataSet *DataSet);
    void Table2NewRecord(TDataSet *DataSet) override;
    void Table2BeforeEdit(TDataSet *DataSet) override;
    void Table2AfterCancel(TDataSet *DataSet) override;
    void Table2BeforePost(TDataSet *DataSet) override;
    void Table2AfterPost(TDataSet *DataSet) override;
    void Table2BeforeDelete(TDataSet *DataSet) override;
    void Table2AfterDelete(TDataSet *DataSet) override;
    void Table2CalcFields(TDataSet *DataSet) override;
    // The state's colour: a line partly received blue, a finished one red, a cancelled one grey.
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               unsigned State) override;
    // The order's state and totals (cancelled lines left out) in the header and the footer.
    void MostrarTotales() override;
    // The "Stocks" page for the line shown, while it is the page shown: the
    // article's figures, what the line received and what production reserves.
    void MostrarStocksArticulo();
    TEdit *EditCantidadRecibida = nullptr, *EditReservadoFabricacion = nullptr;

protected:
    void ComprobarRegistro() override;
    bool Series() const override;

private:
    void CrearCabecera();
    void CrearStocks();
    TReglasPedidoCompra *reglas_ = nullptr;
    std::unique_ptr<THojaStocks> hojaStocks_;
    TDataSetState estadoLinea_ = TDataSetState::dsInactive;
    bool eliminandoCabecera_ = false;
};

TDeclaracionMaestro DeclaracionPedidosCompra();

} // namespace qvn
