// The one database-error type of the dataset layer. Its message is the text
// the program's global handler matches ("Field 'X' must have a value",
// "Cannot perform this operation on a closed dataset", ...); errors of the
// engine keep the engine's text and kind.
#pragma once

#include <platform/base/Exception.h>

#include <platform/sql/SqlEngine.h>

namespace qvn {

class EDatabaseError : public Exception
{
public:
    using Kind = sql::SqlError::Kind;
    explicit EDatabaseError(QString message, Kind kind = Kind::General) : Exception(std::move(message)), kind_(kind) {}
    // The engine's kind of failure (key violation, missing object, locked, ...); General for the dataset layer's own.
    Kind ErrorKind() const { return kind_; }

private:
    Kind kind_;
};

[[noreturn]] void DatabaseError(const QString &message);

// Runs a call into the engine; its failure becomes the dataset layer's error with the engine's text and kind.
template <class F> auto EngineCall(F &&call) -> decltype(call())
{
    try {
        return call();
    } catch (const sql::SqlError &error) {
        throw EDatabaseError(error.text(), error.kind());
    }
}

} // namespace qvn
