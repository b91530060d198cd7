// The version of a database's schema: it changes whenever a table, column,
// index or view of the database is created, altered or dropped, by this
// process or by another one, so what a program read of the schema may be
// kept for as long as the version stays.
#pragma once

#include "SqlEngine.h"

#include <memory>

namespace qvn::sql {

struct SchemaVersion
{
    // The database as the process holds it, the same for every handle on it.
    std::shared_ptr<const void> database;
    // -1 when it cannot be read: then nothing read of the schema may be kept.
    qint64 version = -1;
};

// The version of the connection's own database (not of those it attaches).
SchemaVersion SchemaVersionOf(Connection &connection);

} // namespace qvn::sql
