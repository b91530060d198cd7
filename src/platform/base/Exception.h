// The component model's exceptions, on the run-time library's Exception
// (whose message is the text the program's global handler matches).
#pragma once

#include <platform/rtl/Exceptions.h>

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
