// "Listado de Pedidos de Cliente por Artículo" (registered as "fPEDISPAR"):
// the article, customer and delivery-date ranges, the analysis groups and
// the extra states of the orders-by-article listing; a run hands them to the
// layout (Peqrspar.h) through the listing parameters (ListadoPorArticulo.h)
// and previews or prints it.
#pragma once

#include <genew/listados/FormListado.h>

namespace qvn {

class TCheckBox;
class TEdit;

class TfPEDISPAR : public TFormListado
{
    QVN_PUBLISHED
public:
    explicit TfPEDISPAR(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);
    void pbRangoGruposAnalisisClick(TComponent *Sender);

    QString GruposAnalisisSeleccionados;

    TEdit *DesdeArticulo, *HastaArticulo, *DesdeCliente, *HastaCliente, *DesdeFechaEntrega, *HastaFechaEntrega;
    TButton *pbRangoGruposAnalisis;
    TCheckBox *ListarPrevistos, *ListarTerminados, *ListarAnulados, *VisualizacionPrevia;
    TButton *pbListar;

private:
    bool ValidacionDatosOK();
};

} // namespace qvn
