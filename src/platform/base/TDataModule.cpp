/*
 * Builds the module's metaclass once, on first call, with TComponent's as parent.
 */
#include "TDataModule.h"

namespace qvn {

const TMetaClass &TDataModule::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TDataModule"), &TComponent::StaticMetaClass());
    return meta;
}

} // namespace qvn
