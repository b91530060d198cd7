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

// The refusal of the run's guard for a statement it did not let SQLite prepare (SQLITE_AUTH).
[[noreturn]] void ThrowRefusal(Session &session, const QString &sql);

// The guards' authorizer, installed as the session opens and never taken off: installing one expires every
// statement the session has prepared, so a guard only sets the session's flags and the statements kept for
// plain runs stay compiled across guarded runs.
void InstallAuthorizer(Session &session);

// While it lives, statements the session prepares obey the policy (none: the scope does nothing, and a
// policy already in force stays).
class PolicyScope
{
public:
    PolicyScope(Session &session, const ColumnPolicy *policy);
    ~PolicyScope();
    PolicyScope(const PolicyScope &) = delete;
    PolicyScope &operator=(const PolicyScope &) = delete;

private:
    Session *session_ = nullptr;
};

// While it lives, the session refuses every statement that writes (a read-only run's second guard,
// for the statements the run prepares itself: procedures, dynamic texts, functions that read).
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
