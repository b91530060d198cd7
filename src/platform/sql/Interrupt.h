// Stopping the statement a connection's session is running, from another
// thread than the one running it (a cancel button's, while a worker runs the
// statement), or from the thread running it, which asks its watch now and then
// (a window's cancel key, taken while its own thread runs the statement): it
// fails as stopped (SqlError::Kind::Timeout) with the text "Sentencia SQL
// cancelada por el usuario.", and what it was writing is undone whole: the
// statement's own changes, or the transaction a write of it ran in. Asked with
// nothing running, it stops nothing: the next statement runs as usual.
#pragma once

#include <platform/sql/SqlEngine.h>

#include <functional>

namespace qvn::sql {

void Interrupt(Connection &connection);

// The calling thread's watch: while the thread runs a statement, `stop` is asked
// about every 50 ms from within SQLite (so it must not use the engine), and
// true stops the statement as Interrupt does. Empty: no watch. Gives back the
// watch it replaces, for the caller to put back.
using StopWatch = std::function<bool()>;
StopWatch WatchStatements(StopWatch stop);

} // namespace qvn::sql
