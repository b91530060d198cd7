// The version of a database's schema: it changes whenever a table, column,
// index or view of the database is created, altered or dropped, by this
// process or by another one, so what a program read of the schema may be
// kept for as long as the version stays.
#pragma once

#include "SqlEngine.h"

namespace qvn::sql {

// The version of the connection's own database (not of those it attaches);
// -1 when it cannot be read, and then nothing read of the schema may be kept.
qint64 SchemaVersion(Connection &connection);

} // namespace qvn::sql
