// Moving values between QVariant and SQLite, and SQLite's failures into the
// server's wording. Dates travel as the stored text form (see SqlDate.h).
#pragma once

#include "SqlEngine.h"
#include "SqlTypes.h"

struct sqlite3_stmt;
struct sqlite3_context;

namespace qvn::sql {

void BindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
void BindResult(sqlite3_context *ctx, const QVariant &value);
// Reads column i of the current row as a value of the column's type.
QVariant ReadValue(sqlite3_stmt *stmt, int index, QMetaType::Type type);
// The error of an SQLite result code with SQLite's message, worded as the server would.
SqlError MakeError(int rc, const QString &message, const QString &sql = QString());

} // namespace qvn::sql
