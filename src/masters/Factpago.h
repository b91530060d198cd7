// The payment methods (FPAGO): a field-layout master whose new record starts
// again with the key the user typed.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfFACTPAGO : public TFormMaestro
{
    QVN_PUBLISHED
public:
    explicit TfFACTPAGO(TComponent *AOwner);
};

} // namespace qvn
