// "Introducción de Ofertas a Clientes" (fOCLIOFER): one quotation header of
// OFERTA above its lines of LOFERTA in a grid, the footer's pages of header
// data and the totals. The header is a master record (numbering, navigator,
// "&Ficha" menu and standard keys of the master window); the lines are
// edited in the grid, checked and priced by the quotation rules
// (ReglasOferta.h) as each column is left and before each post. A new
// quotation is numbered past the web block or from the series typed into
// the key; its customer brings the header's defaults.
#pragma once

#include "ReglasOferta.h"
#include "TotalesOferta.h"

#include <genew/maestros/FormMaestro.h>

#include <memory>

namespace qvn {

class TDBEdit;
class TLabel;
class TPanel;

class TfOCLIOFER : public TFormMaestro
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfOCLIOFER(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfOCLIOFER() override;

    TQVNTable *Table2 = nullptr;
    TQVNDataSource *DataSource2 = nullptr;
    TQVNDBGrid *DBGridLineas = nullptr; // "DBGrid1" of the form
    TPanel *PanelLineas = nullptr;
    TPanel *P5 = nullptr;
    TLabel *LabelNumeroOferta = nullptr;
    TDBEdit *EditCodigoCliente = nullptr;
    TDBEdit *EditSuReferencia = nullptr;
    TLabel *EditEstadoGlobal = nullptr;
    TSpeedButton *pbRechazar_DenegarLineas = nullptr;
    TPopupMenu *PopupMenuLineas = nullptr;
    TLabel *EditSubtotal = nullptr, *EditBaseImponible = nullptr, *EditImpuestos = nullptr, *EditTotalOferta = nullptr;
    TTotalesOferta TotalesOferta;

    TReglasOferta &Reglas() { return *reglas_; }

    // Handlers, by their published names.
    void FormCreateOferta(TComponent *Sender);
    void AgregarOfertaClick(TComponent *Sender);
    void CampoClaveOfertaExit(TComponent *Sender);
    void EditCodigoClienteExit(TComponent *Sender);
    void EditFechaOfertaEnter(TComponent *Sender);
    void pbConformeOfertaClick(TComponent *Sender);
    void pbCancelarOfertaClick(TComponent *Sender);
    // Deletes the quotation with its lines and associated rows in one unit
    // of work (joining an open one); refused while a failed one is open.
    void EliminarOfertaClick(TComponent *Sender);
    void pbRechazar_DenegarLineasClick(TComponent *Sender);
    // The current line becomes a customer order line (its quotation line
    // "Aceptada") and its manufacturing order is launched.
    void LanzarPedidoYOdenesClick(TComponent *Sender);
    // Posts the header (Sender Table1) or the line (Sender Table2).
    void GrabarDatos(TDataSet *Sender);
    void Table1AfterPostOferta(TDataSet *DataSet);
    void Table1AfterScrollOferta(TDataSet *DataSet);
    void DBGrid1Enter(TComponent *Sender);
    void DBGrid1ColExitLinea(TComponent *Sender);
    void DBGrid1Exit(TComponent *Sender);
    void DBGrid1KeyDownLinea(TComponent *Sender, Word &Key, TShiftState Shift);
    void Table2BeforeInsert(TDataSet *DataSet);
    void Table2NewRecord(TDataSet *DataSet);
    void Table2AfterCancel(TDataSet *DataSet);
    void Table2BeforePost(TDataSet *DataSet);
    void Table2AfterPost(TDataSet *DataSet);
    void Table2BeforeDelete(TDataSet *DataSet);
    void Table2AfterDelete(TDataSet *DataSet);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
    // The currency's abbreviation in the titles of the price and the amount.
    void DataSource1DataChangeOferta(TField *Field);
    // The quotation's state and totals in the header and the footer.
    void MostrarTotales();
    // The line checks for the grid's selected column (Todas: the post's).
    bool ValidacionLineaOK(bool Todas);

protected:
    void ComprobarRegistro() override;

private:
    void CrearCabecera();
    void CrearLineas();
    void CrearTotales();
    QString CampoSeleccionado() const;
    bool Series() const;

    std::unique_ptr<TReglasOferta> reglas_;
    QVariantList claveAnterior2_;
};

TDeclaracionMaestro DeclaracionOfertas();

} // namespace qvn
