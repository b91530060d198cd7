// "Listado de Lista de Empaque" (registered as "fFACTLPAQ"): the packing-list
// documents of the delivery notes of a range (DocumentoListaEmpaque.h),
// printed in a format of the "Lista Empaque" document to the printer or the
// preview, grouped by article and packagings or one line per packing row.
// The packing-list entry presets its note (DocumentoListaEmpaque.h), read
// once when the form is created. The invoice range is shown and preset only.
#pragma once

#include "ListadoEtiquetas.h"

namespace qvn {

class TfFACTLPAQ : public TFormListadoEtiquetas
{
    QVN_PUBLISHED
public:
    explicit TfFACTLPAQ(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void AgruparPorLineaAlbaranClick(TComponent *Sender);
    void Listado() override;

    TEdit *DesdeFactura, *HastaFactura;
    TCheckBox *AgruparPorLineaAlbaran, *EnFormatoLineal;

private:
    void AlCerrar() override;
};

} // namespace qvn
