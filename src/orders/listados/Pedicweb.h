// "Gestión de Pedidos Web (Cestas)" (registered as "fPEDICWEB"): the baskets
// the web ordering site wrote, by ranges and situations, with their totals
// and global state, coloured by it; several accepted or rejected at once,
// each in its own transaction and answered by e-mail; the reply resent, a
// basket opened in its detail or printed as its confirmation, the list
// printed and filtered. The list is a snapshot in memory.
#pragma once

#include <orders/ConsultaPedidosWeb.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TCheckBox;
class TClientDataSet;
class TEdit;
class TLabel;
class TMenuItem;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TRadioButton;
class TSpeedButton;
class TStatusBar;

class TfPEDICWEB : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPEDICWEB(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void pbAplicarClick(TComponent *Sender);
    void pbTotalesClick(TComponent *Sender);
    void EditDesdeClienteExit(TComponent *Sender);
    void BuscarDatosDBEdit(TComponent *Sender);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State);
    void DBGrid1DblClick(TComponent *Sender);
    void pbAccederA_IntroduccionPedidoClick(TComponent *Sender);
    void pbAceptar_PedidoClick(TComponent *Sender);
    void pbRechazar_PedidoClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbImprimir2_PedidoWebClick(TComponent *Sender);
    void pbMailing_EnvioAvisoEmailClick(TComponent *Sender);
    void FiltrarRegistros1Click(TComponent *Sender);
    void FiltrarRegistrosporValorClick(TComponent *Sender);
    void CancelarFiltros1Click(TComponent *Sender);
    void RestaurarConfiguracinOriginalRejilla1Click(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void AplicarRango();

    TEdit *EditDesdeFPedido, *EditHastaFPedido, *EditDesdeCliente, *EditHastaCliente, *EditDesdeRegistro,
        *EditHastaRegistro, *EditDesdeAgente, *EditHastaAgente, *EditDesdeResponsableCuenta,
        *EditHastaResponsableCuenta;
    TRadioButton *PorFecha, *PorCliente, *PorNumeroRegistro, *PorAgente, *PorResponsableCuenta;
    TCheckBox *NoValidados, *Validados, *PendientePago, *Pagado, *ErrorPago, *Rechazados, *Aceptados,
        *ValoracionEnMonedaBase;
    TButton *pbAplicar, *pbImprimir, *pbAceptar_Pedido, *pbRechazar_Pedido, *pbAccederA_IntroduccionPedido,
        *pbImprimir2_PedidoWeb, *pbMailing_EnvioAvisoEmail, *pbSalir;
    TSpeedButton *pbTotales;
    TLabel *EditTotalBaseImponible, *EditTotalTotalPedido;
    TClientDataSet *ClientDataSet1;
    TQVNDataSource *DataSource1;
    TQVNDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TPopupMenu *PopupMenu1;

private:
    bool ValidacionDatosOK();
    TSituacionesPedidoWeb Situaciones() const;
    TRangosPedidosWeb Rangos() const;
    void CalculaTotalesConsulta();
    void AccederADetalle();
    int CestaActual() const;
    // The basket a button acts on; 0, said to the user, on an empty list.
    int CestaElegida() const;
    // Each selected basket decided in turn, then the list read again on the
    // basket before the first selected one.
    void DecidirSeleccionados(bool Aceptar);
};

} // namespace qvn
