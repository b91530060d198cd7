// "Listado de Informes de Inspección" (fCALILINS): the inspection reports of
// a range of numbers or of document references printed in a format of the
// receipt or the order inspections, from the print engine's two tables that
// the widget-free filler (ListadoInspecciones.h) makes. The opener writes the
// range parameters (ParametrosListadosCalidad.h), which the creation takes
// and clears.
#pragma once

#include "ListadoCalidad.h"

namespace qvn {

class TfCALILINS : public TFormListadoCalidad
{
    QVN_PUBLISHED
public:
    explicit TfCALILINS(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;
};

} // namespace qvn
