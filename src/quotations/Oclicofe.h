// "Consulta de Ofertas a Cliente" (fOCLICOFE): customer quotations, one row
// each with its base and total from the totals function inside the one
// statement, by ranges of number, customer, quotation and request dates and
// analysis groups, read into an in-memory copy that filters by global state
// ("Situación"), sorts by the chosen option or a column title and totals.
// From a row: its lines, the history of its revisions, the quotation form,
// the programmable listing. The revision history opens it restricted to an
// origin quotation and its revisions (VerSoloRevisionesOferta), whatever
// their dates.
#pragma once

#include <genew/consultas/ConsultaMemoria.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TCheckBox;
class TClientDataSet;
class TDataSet;
class TEdit;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNQuery;
class TRadioButton;
class TSpeedButton;

class TfOCLICOFE : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfOCLICOFE(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void pbAplicarClick(TComponent *Sender);
    void AplicarRango();
    void OrdenacionClick(TComponent *Sender);
    void SituacionClick(TComponent *Sender);
    void pbTotalesClick(TComponent *Sender);
    void DBGrid1TitleClick(TColumn *Column);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State);
    void FiltrarRegistros1Click(TComponent *Sender);
    void FiltrarRegistrosporValorClick(TComponent *Sender);
    void CancelarFiltros1Click(TComponent *Sender);
    void VerDetalledeOfertaClick(TComponent *Sender);
    void VerRevisionesdeOfertaClick(TComponent *Sender);
    void RestaurarConfiguracinOriginalRejilla1Click(TComponent *Sender);
    void pbAccederA_IntroduccionOfertasClick(TComponent *Sender);
    void pbRangoGruposAnalisisClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);

    QString GruposAnalisisSeleccionados;
    bool VerSoloRevisionesOferta = false;
    TOrdenacionConsulta Ordenacion;

    TPanel *PanelFiltro;
    TEdit *EditDesdeCliente, *EditHastaCliente, *EditDesdeOferta, *EditHastaOferta, *EditDesdeFOferta,
        *EditHastaFOferta, *EditDesdeFSolicitud, *EditHastaFSolicitud;
    TRadioButton *PorCliente, *PorFechaOferta, *PorNumeroOferta, *PorFechaSolicitud;
    TCheckBox *Solicitadas, *Ofertadas, *Sustituidas, *Resueltas, *ValoracionEnMonedaBase;
    TSpeedButton *pbTotales;
    TButton *pbRangoGruposAnalisis, *pbAplicar, *pbAccederA_IntroduccionOfertas, *pbImprimir, *pbSalir;
    TLabel *EditTotalBaseImponible, *EditTotalTotalOferta;
    TQVNQuery *Oferta;
    TClientDataSet *ClientDataSet1;
    TQVNDataSource *DataSource1;
    TQVNDBGrid *DBGrid1;
    TPopupMenu *PopupMenu1;

private:
    bool ValidarRangosConsulta();
    void ClientDataSet1CalcFields(TDataSet *DataSet);
    void CalcularTotalesConsulta();
};

struct THistorialRevisiones;
// The query opened (by name, with the history's options) on an origin
// quotation and its revisions, its ranges fixed.
void AbrirHistorialRevisionesOferta(const THistorialRevisiones &Historial);

} // namespace qvn
