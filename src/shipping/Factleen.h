// "Listado de Etiquetas de Envío" (registered as "fFACTLEEN"): the shipping
// labels of the delivery notes of a range, one per package of the note, per
// package of each line, per unit of each line or a fixed number a note
// (EtiquetasEnvio.h), printed in a format of the "Envio" document or the
// carrier's own, to the printer, the preview or a PDF file
// (ImpresoraIncondicional "PDF:" + a path). Callers preset a note range, read
// once when the form is created; with ImpresionDirectaListado the form prints
// at once without preview and closes.
#pragma once

#include "ListadoEtiquetas.h"

namespace qvn {

class TEdit;
class TRadioButton;

extern int AlbaranDesdeEtiquetasEnvio;
extern int AlbaranHastaEtiquetasEnvio;

class TfFACTLEEN : public TFormListadoEtiquetas
{
    QVN_PUBLISHED
public:
    explicit TfFACTLEEN(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void PorBultosAlbaranClick(TComponent *Sender);
    void Listado() override;

    TEdit *CantidadEtiquetas;
    TRadioButton *PorBultosAlbaran, *PorBultosLinea, *PorCantidad, *PorCantidadFija;

private:
    void AlCerrar() override;
    bool ParametrosCorrectos() override;
};

} // namespace qvn
