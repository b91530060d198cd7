// "Listado de Pedidos de Cliente" (registered as "fPEDILPED"): the ranges,
// classification, states and valuation of the customer orders listing; a
// run hands them to the layout (Peqrlped.h) through the listing parameters
// (ListadoPedidos.h) and previews or prints it.
#pragma once

#include <genew/listados/FormListado.h>

namespace qvn {

class TButton;
class TCheckBox;
class TEdit;
class TRadioButton;

class TfPEDILPED : public TFormListado
{
    QVN_PUBLISHED
public:
    explicit TfPEDILPED(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);
    void pbRangoGruposAnalisisClick(TComponent *Sender);

    QString GruposAnalisisSeleccionados;

    TEdit *DesdeRegistro, *HastaRegistro, *DesdeArticulo, *HastaArticulo, *DesdeFechaRegistro, *HastaFechaRegistro,
        *DesdeCliente, *HastaCliente, *DesdeFechaEntrega, *HastaFechaEntrega, *DesdeCodigoAgente, *HastaCodigoAgente,
        *DesdeCodigoResponsableCuenta, *HastaCodigoResponsableCuenta;
    TButton *pbRangoGruposAnalisis;
    TRadioButton *PorRegistro, *PorArticulo, *PorFechaEntrega, *PorCliente, *PorAgente, *PorResponsableCuenta;
    TCheckBox *Previstos, *Pendientes, *Terminados, *Anulados;
    TRadioButton *SinValorar, *EnMonedaOriginal, *EnMonedaBase;
    TCheckBox *SepararEnPaginas, *VisualizacionPrevia;
    TButton *pbListar;

private:
    bool ValidarRangosListadoPedidos();
};

} // namespace qvn
