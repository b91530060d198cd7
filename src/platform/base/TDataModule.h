// A data module: a non-visual container that owns datasets and holds a
// module's business rules. Created by the application (owner: the
// application registry) or by a test with no owner.
#pragma once

#include "TComponent.h"

namespace qvn {

class TDataModule : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TDataModule(TComponent *AOwner = nullptr) : TComponent(AOwner) {}
};

} // namespace qvn
