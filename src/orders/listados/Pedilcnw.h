// "Listado de Confirmación de Pedidos Web" (registered as "fPEDILCNW"): web
// baskets printed as confirmation documents in a "Cesta" print format, with
// the customer's theoretical prices beside the basket's. The baskets are
// chosen by ranges; their data go into the print engine's two tables through
// the widget-free filler (ConfirmacionPedidoWeb.h). The web orders form sets
// the parameters below before opening it by name.
#pragma once

#include <genew/listados/FormListado.h>

#include <QDate>

namespace qvn {

class TButton;
class TCajaFormatoImpreso;
class TCheckBox;
class TEdit;
struct TRangosConfirmacion;

// Read at creation: when either basket number is nonzero the six range values
// are used and both numbers are set back to 0; the others keep their values.
extern int NumeroPedidoWebConfirmacionDesde, NumeroPedidoWebConfirmacionHasta;
extern QDate FechaPedidoWebConfirmacionDesde, FechaPedidoWebConfirmacionHasta;
extern int ClientePedidoWebConfirmacionDesde, ClientePedidoWebConfirmacionHasta;

class TfPEDILCNW : public TFormListado
{
    QVN_PUBLISHED
public:
    explicit TfPEDILCNW(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);

    // The "Cesta" format chosen; empty when there is none.
    QString FormatoElegido() const;

    TCajaFormatoImpreso *EditFormatoImpreso;
    TEdit *DesdeRegistro, *HastaRegistro, *DesdeCliente, *HastaCliente, *DesdeFecha, *HastaFecha;
    TCheckBox *ListarConfirmacionesValoradas, *VisualizacionPrevia;
    TButton *pbListar;

private:
    void AlCerrar() override;
    bool ValidarRangosConfirmacionWeb();
    TRangosConfirmacion Rangos() const;
};

} // namespace qvn
