// The limits a caller sets on what a text may do (RunLimits in SqlEngine.h):
// checked on the translated text before any of it runs.
#pragma once

#include "SqlEngine.h"
#include "Translator.h"

namespace qvn::sql {

class Session;

// Throws SqlError (Syntax for a second statement, ReadOnly for a write) when the text breaks a limit;
// the message quotes the statement of the text that breaks it.
void CheckLimits(Session &session, const QString &tsql, const Translation &translation, RunLimits limits);

// While it lives, the session refuses every write (a read-only run's second guard).
class ReadOnlyScope
{
public:
    ReadOnlyScope(Session &session, bool active);
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope &) = delete;
    ReadOnlyScope &operator=(const ReadOnlyScope &) = delete;

private:
    Session *session_ = nullptr;
};

} // namespace qvn::sql
