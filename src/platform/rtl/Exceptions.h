// The run-time library's exceptions: a message text in the system's words,
// with one class per kind of failure that callers tell apart.
#pragma once

#include <QString>
#include <exception>

namespace qvn {

class Exception : public std::exception
{
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &Message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A text that is not a number, date or other value of the expected kind.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A file that cannot be read or written.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
};

} // namespace qvn
