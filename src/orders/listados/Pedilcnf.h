// "Listado de Confirmación de Pedidos" (registered as "fPEDILCNF"): customer
// orders printed as confirmation documents in a user-defined format, to the
// preview, the printer or a PDF file. The orders are chosen by ranges; their
// data go into the print engine's two tables through the widget-free filler
// (ConfirmacionPedido.h). Callers set the unit parameters
// (orders/ParametrosConfirmacion.h) before opening it by name; those that want
// a PDF set ImpresoraIncondicional to "PDF:" + a file and call pbListarClick.
#pragma once

#include <genew/listados/FormListado.h>

namespace qvn {

class TButton;
class TCajaFormatoImpreso;
class TCheckBox;
class TEdit;
struct TRangosConfirmacion;

class TfPEDILCNF : public TFormListado
{
    QVN_PUBLISHED
public:
    explicit TfPEDILCNF(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);

    // The format code chosen; empty when none is offered.
    QString FormatoElegido() const;

    TCajaFormatoImpreso *EditFormatoImpreso;
    TEdit *DesdeRegistro, *HastaRegistro, *DesdeCliente, *HastaCliente, *DesdeFecha, *HastaFecha;
    TCheckBox *ExcluirLineasAnuladas, *ListarConfirmacionesValoradas, *ListarSoloArticulosPdtes, *VisualizacionPrevia;
    TButton *pbListar;

private:
    void AlCerrar() override;
    bool ValidarRangosConfirmacion();
    TRangosConfirmacion Rangos() const;
};

} // namespace qvn
