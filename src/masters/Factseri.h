// The document series (SERIE): a grid master whose code and digit count
// define the block of document numbers of the series. A series must not
// overlap another one's block, names an existing ledger account (or none)
// and a VAT mode of its list, and cannot be deleted while an invoice is
// numbered in its block.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfFACTSERI : public TFormMaestro
{
public:
    TfFACTSERI(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    static const QStringList &ModalidadesIVA();

protected:
    void ComprobarRegistro() override;
    void ComprobarEliminacion() override;
};

} // namespace qvn
