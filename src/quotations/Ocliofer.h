// "Introducción de Ofertas a Clientes" (fOCLIOFER): one quotation header of
// OFERTA above its lines of LOFERTA in a grid, the footer's pages of header
// data and the totals. The header is a master record (numbering, navigator,
// "&Ficha" menu and standard keys of the document window); the lines are
// edited in the grid, checked and priced by the quotation rules
// (ReglasOferta.h) as each column is left and before each post. A new
// quotation is numbered past the web block or from the series typed into
// the key; its customer brings the header's defaults.
#pragma once

#include "ReglasOferta.h"
#include "TotalesOferta.h"

#include <genew/maestros/FormDocumento.h>

#include <memory>

namespace qvn {

class TDBEdit;
class TLabel;
class TPanel;

class TfOCLIOFER : public TFormDocumento
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfOCLIOFER(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfOCLIOFER() override;

    TLabel *EditEstadoGlobal = nullptr;
    TSpeedButton *pbRechazar_DenegarLineas = nullptr;
    TPopupMenu *PopupMenuLineas = nullptr;
    TLabel *EditSubtotal = nullptr, *EditBaseImponible = nullptr, *EditImpuestos = nullptr, *EditTotalOferta = nullptr;
    TTotalesOferta TotalesOferta;

    TReglasOferta &Reglas() { return *reglas_; }

    // Handlers, by their published names.
    void FormCreateOferta(TComponent *Sender);
    void EditFechaOfertaEnter(TComponent *Sender);
    // Deletes the quotation with its lines and associated rows in one unit
    // of work (joining an open one); refused while a failed one is open.
    void EliminarDocumentoClick(TComponent *Sender) override;
    void pbRechazar_DenegarLineasClick(TComponent *Sender);
    // The current line becomes a customer order line (its quotation line
    // "Aceptada") and its manufacturing order is launched.
    void LanzarPedidoYOdenesClick(TComponent *Sender);
    void Table1AfterPostOferta(TDataSet *DataSet);
    // Insert frees the current line's number for a new line; the other keys as every document's.
    void DBGrid1KeyDownOferta(TComponent *Sender, Word &Key, TShiftState Shift);
    void Table2BeforeInsert(TDataSet *DataSet) override;
    void Table2NewRecord(TDataSet *DataSet) override;
    void Table2BeforeEdit(TDataSet *DataSet) override;
    void Table2AfterCancel(TDataSet *DataSet) override;
    void Table2BeforePost(TDataSet *DataSet) override;
    void Table2AfterPost(TDataSet *DataSet) override;
    void Table2BeforeDelete(TDataSet *DataSet) override;
    void Table2AfterDelete(TDataSet *DataSet) override;
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               unsigned State) override;
    // The currency's abbreviation in the titles of the price and the amount.
    void DataSource1DataChangeOferta(TField *Field);
    // The quotation's state and totals in the header and the footer.
    void MostrarTotales() override;

protected:
    void ComprobarRegistro() override;
    bool Series() const override;
    bool NumeroDeSerie(const QString &Codigo, int &Numero) override;
    void SinSerie() override;
    bool ClaveValida(const QString &Texto) override;
    bool ValidacionClave() override;
    bool DefectosCliente(int CodigoCliente, bool Silencioso) override;
    bool ValidacionLineaOK(bool Todas) override;

private:
    void CrearCabecera();
    void CrearLineas();
    void CrearTotales();

    std::unique_ptr<TReglasOferta> reglas_;
    QVariantList claveAnterior2_;
};

TDeclaracionLineas DeclaracionLineasOferta();

TDeclaracionMaestro DeclaracionOfertas();

} // namespace qvn
