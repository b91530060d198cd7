// The one database-error type of the dataset layer. Its message is the text
// the program's global handler matches ("Field 'X' must have a value",
// "Cannot perform this operation on a closed dataset", ...); errors of the
// engine keep the engine's text and kind.
#pragma once

#include "Exception.h"

namespace qvn {

class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

[[noreturn]] void DatabaseError(const QString &message);

} // namespace qvn
