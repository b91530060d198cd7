// The exception family of the platform layer. Every exception carries the
// message text the program's global handler matches, so code that raises one
// must use the exact wording the handler expects.
#pragma once

#include <QString>
#include <stdexcept>

namespace qvn {

class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &Message() const { return message_; }

private:
    QString message_;
};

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

// A text or variant that cannot become the value asked for.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Stops the current operation silently.
[[noreturn]] void Abort();

} // namespace qvn
