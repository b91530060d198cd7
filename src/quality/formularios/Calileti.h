// "Listado de Etiquetas de Inspecciones" (fCALILETI): one label per
// inspection report of the ranges, to mark the inspected pieces, in a format
// of the receipt or the operation labels: the quantity of the piece classes
// chosen and a fixed number of copies or as many as the good pieces. The
// opener writes the label parameters (ParametrosListadosCalidad.h).
#pragma once

#include "ListadoCalidad.h"

namespace qvn {

class TCheckBox;
class TComboBox;

class TfCALILETI : public TFormListadoCalidad
{
    QVN_PUBLISHED
public:
    explicit TfCALILETI(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;
    bool ParametrosCorrectos();

    TComboBox *NumeroCopias = nullptr;
    TCheckBox *ListarPiezasBuenas = nullptr, *ListarPiezasDefectuosas = nullptr, *ListarPiezasRecuperables = nullptr,
              *ListarPiezasRetenidas = nullptr;
};

} // namespace qvn
