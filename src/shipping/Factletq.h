// "Listado de Etiquetas de Envío de Lista de Empaque" (registered as
// "fFACTLETQ"): the shipping labels of the packing lists of the delivery
// notes of a range, per container, package or packed article
// (EtiquetasEnvio.h), printed in a format of the "Etiqueta Envio" document to
// the printer or the preview. The packing-list entry presets one note and the
// option, read once when the form is created.
#pragma once

#include "ListadoEtiquetas.h"

namespace qvn {

class TRadioButton;

extern int AlbaranDesdeEtiquetasEmpaque;
extern int AlbaranHastaEtiquetasEmpaque;
extern bool PorContenedorEtiquetasEmpaque;
extern bool PorEnvaseEtiquetasEmpaque;
extern bool PorArticuloEtiquetasEmpaque;

class TfFACTLETQ : public TFormListadoEtiquetas
{
    QVN_PUBLISHED
public:
    explicit TfFACTLETQ(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void Listado() override;

    TRadioButton *PorContenedor, *PorEnvase, *PorArticulo;
};

} // namespace qvn
