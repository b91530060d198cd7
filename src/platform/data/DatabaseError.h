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

// Which key a refused write clashed with: the one answer to "is the key
// taken?". An error of the engine (or the dataset layer's copy of one) says it
// by its kind: a key violation on the primary key ("Violation of PRIMARY KEY
// constraint") or on another unique index; any other kind is no key at all,
// whatever its text says. Only an error that carries no kind (the dataset
// layer's own, or one from outside the database) is read by its text: "PRIMARY
// KEY" in any case, or "Key violation" (the dataset layer's word for a taken
// key), is the primary key unless it names a unique index.
enum class TClaveViolada
{
    Ninguna,
    Primaria,
    Unica
};
TClaveViolada ClaveViolada(const std::exception &Error);
TClaveViolada ClaveViolada(std::exception_ptr Error);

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
