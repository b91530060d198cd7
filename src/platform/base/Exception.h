// The exception family of the platform layer, on the run-time library's. Every exception carries the
// message text the program's global handler matches, so code that raises one
// must use the exact wording the handler expects.
#pragma once

#include "Exceptions.h"

#include <QString>

namespace qvn {

// The silent exception: it stops an operation without anything being shown.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// Raised by the component model: invalid or duplicate names, ownership misuse.
class EComponentError : public Exception
{
public:
    using Exception::Exception;
};

// Stops the current operation silently.
[[noreturn]] void Abort();

} // namespace qvn
