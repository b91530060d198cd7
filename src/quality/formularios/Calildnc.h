// "Listado de Informes de No Conformidad" (fCALILDNC): the non-conformity
// reports of a range of numbers and dates printed in a format of the type
// "No Conformidad" from the table the widget-free filler
// (ListadoNoConformidades.h) makes. The report entry opens it on its current
// report through the parameters of ParametrosListadosCalidad.h.
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

class TEdit;

class TfCALILDNC : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfCALILDNC(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;
    bool ParametrosCorrectos();

    TEdit *DesdeNumeroInforme = nullptr, *HastaNumeroInforme = nullptr, *DesdeFecha = nullptr, *HastaFecha = nullptr;
};

} // namespace qvn
