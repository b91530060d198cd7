// "Listado de Visitas" (registered as "fOCLILVIS"): the visits of ranges of
// number, date, customer and agent printed one a row of the print engine's
// table in a format of the visit document, to the printer, the preview or a
// PDF file (ImpresoraIncondicional "PDF:" + a path). The visit entry form
// presets one visit through DesdeVisitaListado/HastaVisitaListado
// (Oclivisi.h), read once when the form is created.
#pragma once

#include <sales/ListadoDocumento.h>

namespace qvn {

class TButton;
class TCheckBox;
class TEdit;

class TfOCLILVIS : public TFormListadoDocumento
{
    QVN_PUBLISHED
public:
    explicit TfOCLILVIS(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);
    void Listado();

    TEdit *DesdeVisita, *HastaVisita, *DesdeFecha, *HastaFecha, *DesdeCliente, *HastaCliente, *DesdeAgente,
        *HastaAgente, *NumeroCopias;
    TCheckBox *VisualizacionPrevia;
    TButton *pbListar;

private:
    bool ValidarRangosListadoVisitas();
};

} // namespace qvn
