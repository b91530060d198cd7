// "Seguimiento de Pedidos de Cliente" (registered as "fPEDISPED"): customer
// order lines by ranges and, for the current one, the documents around it:
// the quotation line it came from with that line's auxiliary route, the
// production and work orders made for it with their operations or internal
// units and a bar of progress boxes, the other open orders of its article,
// the purchase lines bought for it and the delivery-note lines that served
// it, each list with a button that opens its entry form on the record. The
// statements and the bars' steps are SeguimientoPedidos.h's; the steps are
// gathered once when an order list loads and only painted from then on.
#pragma once

#include "FormLineasPedido.h"
#include "SeguimientoPedidos.h"

#include <platform/ui/DBGrids.h>

#include <QHash>
#include <optional>

namespace qvn {

class TButton;
class TLabel;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNQuery;
class TStatusBar;
class TTabSheet;

class TfPEDISPED : public TFormLineasPedido
{
    QVN_PUBLISHED
public:
    explicit TfPEDISPED(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void FormResize(TComponent *Sender);
    void pbAplicarClick(TComponent *Sender);
    void OrdenacionClick(TComponent *Sender) override;
    void SituacionClick(TComponent *Sender) override;
    void pbSalirClick(TComponent *Sender);
    void VerTodaslasLneasdelaOfertaSeleccionada1Click(TComponent *Sender);
    void pbIrA_PedidoClick(TComponent *Sender);
    void DSLPedidoDataChange();
    void DSLOfertaDataChange();
    void DSOrdenDataChange();
    void DSOrdenFDataChange();
    void pbAccederA_OfertasClientesClick(TComponent *Sender);
    void pbAccederA_OrdenesFabricacionClick(TComponent *Sender);
    void pbAccederA_PartesOrdenClick(TComponent *Sender);
    void pbAccederA_OrdenesFabricacionAbiClick(TComponent *Sender);
    void pbAccederA_OrdenesTrabajoClick(TComponent *Sender);
    void pbAccederA_TInternasClick(TComponent *Sender);
    void pbAccederA_OrdenesTrabajoAbiClick(TComponent *Sender);
    void pbAccederA_PedidosCompraClick(TComponent *Sender);
    void pbAccederA_AlbaranesClick(TComponent *Sender);

    // The boxes of a production (work) order of the list now loaded; none for another.
    QList<TPasoAvance> PasosFabricacion(int NumeroOrden) const { return FPasosFabricacion.value(NumeroOrden); }
    QList<TPasoAvance> PasosTrabajo(int NumeroOrden) const { return FPasosTrabajo.value(NumeroOrden); }

    bool AjustandoFiltro = false;

    TPanel *panelIzquierdo;
    TQVNDBGrid *GridPedidos, *gridOfertas, *gridOperaciones, *gridCom, *DBGrid4, *gridOrden, *GridOOrden,
        *gridOrdenFabAbi, *gridOrdenTrab, *GridParteF, *gridOrdenTraAbi, *GridPedidosCompra, *DBGrid1;
    TPageControl *pageControlRutaAuxiliar, *PageControlOrdenes;
    TTabSheet *TabOrdenesFabricacion, *TabOFAbiertas, *TabOrdenesTrabajo, *TabOTAbiertas;
    TLabel *Label20, *Label21;
    TButton *pbAplicar, *pbSalir, *pbIrA_Pedido, *pbAccederA_OfertasClientes, *pbAccederA_OrdenesFabricacion,
        *pbAccederA_PartesOrden, *pbAccederA_OrdenesFabricacionAbi, *pbAccederA_OrdenesTrabajo, *pbAccederA_TInternas,
        *pbAccederA_OrdenesTrabajoAbi, *pbAccederA_PedidosCompra, *pbAccederA_Albaranes;
    TStatusBar *StatusBar1;
    TPopupMenu *PopupMenu1;
    TMenuItem *VerTodaslasLneasdelaOfertaSeleccionada1;
    TQVNQuery *LPedido, *LOferta, *OperAux, *CompoAux, *OpAltAux, *Orden, *OOrden, *OrdenA, *OrdenF, *Udadint, *OrdenFA,
        *LPedidoC, *LAlbaran;
    TQVNDataSource *DSLPedido, *DSLOferta, *DSOperAux, *DSCompoAux, *DSOpAltAux, *DSOrden, *DSOOrden, *DSOrdenA,
        *DSOrdenF, *DSUdadint, *DSOrdenFA, *DSLPedidoC, *DSLAlbaran;

private:
    void AplicarRango();
    TOrdenSeguimiento Ordenacion() const;
    // Runs the statement unless one of its tables is missing; the list is left empty then.
    static void Abrir(TQVNQuery &Query, const TSentenciaSeguimiento &Sentencia);
    void DibujarAvance(TQVNDBGrid &Grid, TQVNQuery &Query, const QString &Campo,
                       const QHash<int, QList<TPasoAvance>> &Pasos, const QRect &Rect, int DataCol, TColumn *Column,
                       TGridDrawState State);
    // Opens the entry form of the list's current row on its Campo (none: only opened).
    static void Acceder(TQVNQuery &Query, const QString &Titulo, const QString &NombreForm, const QString &Campo);

    bool CargandoOrdenes = false;
    // The line whose documents are shown, once per application.
    std::optional<TLineaSeguida> FLineaCargada;
    QHash<int, QList<TPasoAvance>> FPasosFabricacion, FPasosTrabajo;
};

} // namespace qvn
