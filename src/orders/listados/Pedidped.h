// "Consulta de Detalle de Pedidos de Cliente" (registered as "fPEDIDPED"):
// customer order lines across orders by ranges of customer, article, order
// and delivery dates, analysis groups and production order, with what was
// sent and is still pending, read once into an in-memory copy that filters
// by situation, sorts and totals; the lines' delivery notes, the order
// opened, the programmable listing, and chosen lines finished together.
// Callers set the range edits or DesdeOrden/HastaOrden and call pbAplicarClick.
#pragma once

#include "FormLineasPedido.h"

#include <genew/consultas/ConsultaMemoria.h>
#include <platform/ui/DBGrids.h>

#include <vector>

namespace qvn {

class TButton;
class TCheckBox;
class TClientDataSet;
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
class TStatusBar;
struct TRangosDetallePedidos;
struct TSituaciones;

class TfPEDIDPED : public TFormLineasPedido
{
    QVN_PUBLISHED
public:
    explicit TfPEDIDPED(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void FormActivate(TComponent *Sender);
    void pbAplicarClick(TComponent *Sender);
    void pbTotalesClick(TComponent *Sender);
    void ValoracionClick(TComponent *Sender) override;
    void OrdenacionClick(TComponent *Sender) override;
    void SituacionClick(TComponent *Sender) override;
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State);
    void DBGrid1TitleClick(TColumn *Column);
    void FiltrarRegistros1Click(TComponent *Sender);
    void FiltrarRegistrosporValorClick(TComponent *Sender);
    void VerDetalledeCantidadEnviada1Click(TComponent *Sender);
    void RestaurarConfiguracinOriginalRejilla1Click(TComponent *Sender);
    void SeleccionMultipleClick(TComponent *Sender);
    void TerminarLineasPedidoClick(TComponent *Sender);
    void pbAccederA_PedidosClientesClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);

    // The production order range of the lines; no control shows it.
    int DesdeOrden = 0;
    int HastaOrden = 999999999;
    TSpeedButton *pbTotales;
    TButton *pbAplicar, *pbAccederA_PedidosClientes, *pbCancelar_DarPorTerminadas, *pbImprimir, *pbSalir;
    TQVNDBGrid *DBGrid1;
    TLabel *EditDescripcionLinea, *EditNombreCliente;
    TLabel *EditTotalCantidadPedida, *EditTotalCantidadEnviada, *EditTotalCantidadPendiente, *EditTotalImportePendiente;
    TStatusBar *StatusBar1;
    TPanel *PanelTotales;
    TPopupMenu *PopupMenu1;
    TMenuItem *FiltrarRegistros1, *FiltrarRegistrosporValorIgualA1, *FiltrarRegistrosporValorDesde1,
        *FiltrarRegistrosporValorHasta1, *VerDetalledeCantidadEnviada1, *RestaurarConfiguracinOriginalRejilla1,
        *SeleccionMultiple, *TerminarLineasPedido;
    TQVNQuery *LPedido;
    TClientDataSet *ClientDataSet1;
    TQVNDataSource *DataSource1;

private:
    // The checked "Ordenación" option: its index's name and fields; empty when none is checked.
    struct TOpcionOrdenacion
    {
        QString Nombre, Campos;
    };
    TOpcionOrdenacion OpcionOrdenacion() const;
    void AplicarRango();
    void CalcularTotales();
    TRangosDetallePedidos RangosTecleados() const override;
    void MostrarLineaActual();
    // Where a field's column shows, in the form's terms (left edge and
    // width); empty while it does not show.
    QRect ColumnaEnPantalla(const QString &Campo) const;
    // Puts each total box and its title under its field's column, hidden while the column does not show.
    void ColocarTotales();

    struct TTotalColumna
    {
        QString Campo;
        TLabel *Titulo;
        TLabel *Total;
    };
    std::vector<TTotalColumna> TotalesColumnas;

    TOrdenacionConsulta Ordenacion;
    // Read once per application: painting a cell runs no statement.
    bool ControlVersion = false;
};

} // namespace qvn
