// The grouping types of delivery notes into invoices (AGRPCION): a grid
// master keyed by a typed code of two characters.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfFACTAGRU : public TFormMaestro
{
    QVN_PUBLISHED
public:
    explicit TfFACTAGRU(TComponent *AOwner);
};

} // namespace qvn
