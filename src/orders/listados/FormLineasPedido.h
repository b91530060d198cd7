// The form both order-line queries are built on (the detail query and the
// follow-up): the ranges panel at the top (customers, delivery dates,
// articles, order dates and, in the follow-up, order numbers; the analysis
// groups; the sort and situation boxes), the ranges as typed and their check,
// and the "from" boxes that copy themselves into "to".
#pragma once

#include "DetallePedidos.h"

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TCheckBox;
class TEdit;
class TPanel;
class TRadioButton;

class TFormLineasPedido : public TForm
{
    QVN_PUBLISHED
public:
    TFormLineasPedido(TComponent *AOwner, const QString &Nombre);

    void BuscarDatosDBEdit(TComponent *Sender);
    void EditDesdeClienteExit(TComponent *Sender);
    void EditDesdeArticuloExit(TComponent *Sender);
    void pbRangoGruposAnalisisClick(TComponent *Sender);
    virtual void OrdenacionClick(TComponent *Sender) = 0;
    virtual void SituacionClick(TComponent *Sender) = 0;
    virtual void ValoracionClick(TComponent *) {}

    QString GruposAnalisisSeleccionados;

    TPanel *PanelRango = nullptr;
    TEdit *EditDesdeCliente, *EditHastaCliente, *EditDesdeFEntrega, *EditHastaFEntrega, *EditDesdeArticulo,
        *EditHastaArticulo, *EditDesdeFecha, *EditHastaFecha;
    // Only in the follow-up.
    TEdit *EditDesdeRegistro = nullptr, *EditHastaRegistro = nullptr;
    TButton *pbRangoGruposAnalisis;
    TRadioButton *PorCliente, *PorFechaEntrega, *PorArticulo, *PorOF;
    TCheckBox *Previstos, *Pendientes, *Terminados, *Anulados, *ValoracionEnMonedaBase;

protected:
    // The panel, aligned at the top; called first in the form's constructor.
    void CrearPanelRango(bool ConRegistro);
    // The boxes as typed; Rangos adds the analysis groups' conditions.
    virtual TRangosDetallePedidos RangosTecleados() const;
    TRangosDetallePedidos Rangos() const;
    TSituaciones Situaciones() const;
    bool ValidacionDatosOK();
};

} // namespace qvn
