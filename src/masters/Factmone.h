// The currencies (MONEDA): a grid-layout master; rounding is "SI" or "NO".
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfFACTMONE : public TFormMaestro
{
    QVN_PUBLISHED
public:
    explicit TfFACTMONE(TComponent *AOwner);
};

} // namespace qvn
