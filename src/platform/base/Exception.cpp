#include "Exception.h"

namespace qvn {

void Abort()
{
    throw EAbort();
}

} // namespace qvn
