// "Introducción de Ofertas de Proveedor" (fOPROOFER): one supplier offer of
// OFERTAP above its lines of LOFERTAP in a grid, the header's pages and the
// totals. The header is a master record (numbering, navigator, "&Ficha" menu
// and standard keys of the document window); leaving the supplier brings its
// defaults; a changed date, supplier or rate prices every line again once
// the user agrees. The lines are checked and completed by the offer rules
// (ReglasOfertaProveedor.h) as each column is left and before each post.
// After a line is saved or deleted the offer's state follows its lines; a
// deleted line that came from a request puts the request line back to
// pending. The offer is deleted with its lines as one unit and mailed as a
// PDF to its supplier.
#pragma once

#include "MDOfProveedor.h"
#include "ReglasOfertaProveedor.h"

#include <genew/maestros/FormDocumento.h>

namespace qvn {

class TDBEdit;
class TSpeedButton;
class TLabel;

// The declaration of the offer header, registered by name.
TDeclaracionMaestro DeclaracionOfertasProveedor();

class TfOPROOFER : public TFormDocumento
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfOPROOFER(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfOPROOFER() override;

    TDBEdit *EditCodigoProveedor = nullptr;
    TLabel *EditEstadoGlobal = nullptr, *EditDescripcionReferencia = nullptr;
    // The reception address chosen, shown beside its code: name, street, postal code, town, province, country.
    QList<TLabel *> DireccionRecepcion;
    TLabel *EditSubtotal = nullptr, *EditBaseImponible = nullptr, *EditImpuestos = nullptr,
           *EditTotalRegistro = nullptr;
    TMDOfProveedor::TTotalesOferta TotalesOferta;

    TReglasOfertaProveedor &Reglas() { return *reglas_; }

    // Handlers, by their published names.
    void FormCreateOferta(TComponent *Sender);
    void Table1BeforePostOferta(TDataSet *DataSet);
    void Table1AfterPostOferta(TDataSet *DataSet);
    // The offer with its lines in one unit of work; each line's request line back to pending.
    void EliminarDocumentoClick(TComponent *Sender) override;
    // Every offer the filter lets through, after the two questions of any
    // multiple deletion, each with its lines as one unit of work.
    void EliminacionMultiple1Click(TComponent *Sender);
    // The programmable listing of the lines or, when the user prefers, of the offers.
    void ListadoProgramable1Click(TComponent *Sender);
    void pbMailing_EnviarEMailClick(TComponent *Sender);
    // The current offer's document listing, printed at once or opened on it.
    void pbImprimir2Click(TComponent *Sender);
    void pbImprimir_ConDialogoClick(TComponent *Sender);
    // Picked request lines into this offer or a new one ("Importar Solicitud de Oferta").
    void pbImportar_SolicitudClick(TComponent *Sender);
    // Production needs into this offer or a new one ("Importar datos desde
    // producción"): the user chooses the route operations (mode "OF") or the
    // work-order units, commercial ("UC") or external ("UE").
    void pbImportar2_ProduccionClick(TComponent *Sender);
    // Each need a line, completed as the article column is; a new offer is
    // for the supplier the first need names.
    void ImportarProduccion(const QString &Modo);
    // The open work orders' units of the mode no purchase line takes yet, as
    // the user accepts them in the list: rows by line, fields by "|".
    QString SeleccionarUnidadesOrden(const QString &Modo);
    // Only the offers of one reference of ours, asked for.
    void pbFiltrar_NuestraReferenciaClick(TComponent *Sender);
    // Totals and state, not worked out while the grid is zoomed (the footer
    // hidden) or requests are being imported.
    void MostrarTotales() override;
    // Down: the footer's pages and totals hidden; up: shown, read again.
    void pbZoomClick(TComponent *Sender);
    TSpeedButton *pbZoom = nullptr;
    // Opens the offer's electronic documents; its glyph says whether it has any.
    TSpeedButton *pbDocumentacionElectronica = nullptr;
    // The Version column offers the current line's article versions.
    void CargarVersionesArticulo();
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
    // Lines no longer offered ("Aceptada", "Denegada") in red.
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               unsigned State) override;

protected:
    bool Series() const override;
    // A change of date, supplier or rate is confirmed before the header is saved.
    void ComprobarRegistro() override;

private:
    void CrearCabecera();
    void CrearTotales();
    void CrearDireccionRecepcion();
    void MostrarDireccionRecepcion();
    void ListarOferta(bool Directa);
    // A new offer of the supplier saved with its defaults; false when it
    // could not be (an unknown supplier not replaced by the user).
    bool NuevaOfertaProduccion(int Proveedor);
    void MarcarDocumentacionElectronica();
    bool eliminandoOferta_ = false;
    QVariantList claveAnterior2_;
    // The saved header's lines are priced again (the change confirmed).
    bool precioLineas_ = false;
    TReglasOfertaProveedor *reglas_ = nullptr;
};

} // namespace qvn
