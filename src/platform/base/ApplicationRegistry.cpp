#include "ApplicationRegistry.h"

namespace qvn {

const TMetaClass &TApplicationRegistry::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TApplicationRegistry"), &TComponent::StaticMetaClass());
    return meta;
}

TApplicationRegistry &TApplicationRegistry::Instance()
{
    // Deliberately leaked: owned widgets must go before the Qt application, not at exit.
    static TApplicationRegistry *instance = new TApplicationRegistry;
    return *instance;
}

} // namespace qvn
