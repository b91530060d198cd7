// "Introducción de Registros de Entrada (Recepciones)" (fCCOMRECE): one goods
// receipt of ENTRADA above its lines of LENTRADA in a grid, the footer's
// pages of header data and the totals. A line's post puts its goods into
// stock and sets its order line's state, a change of the header's date,
// time, supplier or rate posts every line again, and the receipt keeps its
// accounting entry: each as one unit of work through the receipt effects
// (purchasing/EfectosEntrada.h). "Importar pedidos a proveedor" brings
// pending order lines in through the picker (Ccomiped.h).
#pragma once

#include "ReglasEntrada.h"

#include <genew/maestros/FormDocumento.h>
#include <purchasing/EfectosEntrada.h>

#include <memory>

namespace qvn {

class TLabel;
class TTransaccion;

class TfCCOMRECE : public TFormDocumento
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfCCOMRECE(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfCCOMRECE() override;

    TDBEdit *EditCodigoProveedor = nullptr;
    TLabel *EditSubtotal = nullptr, *EditBaseImponible = nullptr, *EditImpuestos = nullptr,
           *EditTotalRegistro = nullptr;
    TSpeedButton *pbImportar2_Pedido = nullptr;

    TReglasEntrada &Reglas() { return *reglas_; }

    void FormCreateEntrada(TComponent *Sender);
    // Deletes the receipt with its lines, their effects and its entry in one unit of work.
    void EliminarDocumentoClick(TComponent *Sender) override;
    void Table1BeforeEditEntrada(TDataSet *DataSet);
    void Table1BeforePostEntrada(TDataSet *DataSet);
    // A new date, time, supplier or rate posts the lines again; the entry follows.
    void Table1AfterPostEntrada(TDataSet *DataSet);
    void Table2NewRecord(TDataSet *DataSet) override;
    void Table2BeforeEdit(TDataSet *DataSet) override;
    void Table2AfterCancel(TDataSet *DataSet) override;
    void Table2BeforePost(TDataSet *DataSet) override;
    void Table2AfterPost(TDataSet *DataSet) override;
    void Table2BeforeDelete(TDataSet *DataSet) override;
    void Table2AfterDelete(TDataSet *DataSet) override;
    // An invoiced line in red, an ecological-tax line on green.
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               unsigned State) override;
    void MostrarTotales() override;
    // The import of pending purchase order lines, pass after pass while the picker is left in article mode.
    void pbImportar2_PedidoClick(TComponent *Sender);

    // The picker's mode across the passes of one import; empty when none runs.
    QString ModalidadPorDefectoImportacionPedidos;

protected:
    void ComprobarRegistro() override;
    bool Series() const override { return false; }
    int PrimeraColumnaLinea() const override;

private:
    void CrearCabecera();
    int NumeroRegistro();
    // Closes the unit of work of a post or deletion: kept when Correcto, else undone and told.
    bool CerrarUnidad(std::unique_ptr<TTransaccion> &Unidad, bool Correcto);
    TReglasEntrada *reglas_ = nullptr;
    std::unique_ptr<TTransaccion> unidadLinea_, unidadCabecera_;
    TLineaEntradaAlmacenada lineaAnterior_;
    QVariantMap cabeceraAnterior_;
    bool eliminandoCabecera_ = false;
};

TDeclaracionMaestro DeclaracionEntradas();

} // namespace qvn
