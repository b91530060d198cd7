// Stopping the statement a connection's session is running, from another
// thread than the one running it (a cancel button's, while a worker runs the
// statement): it fails as stopped (SqlError::Kind::Timeout) with the text
// "Operation cancelled by user.", and what it was writing is undone whole: the
// statement's own changes, or the transaction a write of it ran in. Asked with
// nothing running, it stops nothing: the next statement runs as usual.
#pragma once

#include <platform/sql/SqlEngine.h>

namespace qvn::sql {

void Interrupt(Connection &connection);

} // namespace qvn::sql
