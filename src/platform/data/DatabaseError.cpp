#include "DatabaseError.h"

namespace qvn {

void DatabaseError(const QString &message)
{
    throw EDatabaseError(message);
}

} // namespace qvn
