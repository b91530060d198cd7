// "Consulta de Pagos del TPV Virtual" (registered as "fPEDICPAG"): the card
// payments the gateway recorded for the merchant between two dates, one row
// per order (its latest operation), kept by situation and order range, their
// total, the order opened, the list printed, and the approved payments
// marked on their orders.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TCheckBox;
class TEdit;
class TMenuItem;
class TLabel;
class TPanel;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;
class TSpeedButton;
class TStatusBar;
class TButton;
class TColumn;
struct TPagoTPV;

class TfPEDICPAG : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPEDICPAG(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void FormActivate(TComponent *Sender);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
    // The operation of the list's current row, with its order's amount to pay.
    TPagoTPV PagoDeLaFila() const;
    void pbAplicarClick(TComponent *Sender);
    void pbTotalesClick(TComponent *Sender);
    void pbAccederA_IntroduccionPedidoClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbActualizar2_EstadoPedidosClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void FiltrarRegistros1Click(TComponent *Sender);
    void FiltrarRegistrosporValorIgualAClick(TComponent *Sender);
    void CancelarFiltros1Click(TComponent *Sender);
    void RestaurarConfiguracinOriginalRejilla1Click(TComponent *Sender);
    void AplicarRango();
    void BuscarDatosDBEdit(TComponent *) {}

    TPanel *PanelRango;
    TEdit *EditDesdeFecha;
    TEdit *EditHastaFecha;
    TEdit *EditDesdeRegistro;
    TEdit *EditHastaRegistro;
    TCheckBox *Finalizado;
    TCheckBox *Aprobada;
    TCheckBox *Solicitada;
    TCheckBox *OtrasSituaciones;
    TPanel *PanelControl;
    TSpeedButton *pbTotales;
    TButton *pbAplicar;
    TButton *pbAccederA_IntroduccionPedido;
    TButton *pbImprimir;
    TButton *pbActualizar2_EstadoPedidos;
    TButton *pbSalir;
    TLabel *EditTotalPagos;
    TQVNDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TPopupMenu *PopupMenu1;
    TMenuItem *FiltrarRegistros1;
    TMenuItem *FiltrarRegistrosporValorIgualA1;
    TMenuItem *FiltrarRegistrosporValorDesde1;
    TMenuItem *FiltrarRegistrosporValorHasta1;
    TMenuItem *CancelarFiltros1;
    TMenuItem *RestaurarConfiguracinOriginalRejilla1;
    TQVNDataSource *DataSource1;
    TQVNTable *Temporal;

    // The structure text of Temporal.
    static const QString EstructuraTemporal;
};

} // namespace qvn
