// A statement's current row read whole: a dataset reads every column of every row it loads, and one
// call for the row makes the statement's checks once instead of once for each value.
#pragma once

#include "SqlEngine.h"

#include <QVariant>

namespace qvn::sql {

// Makes at values, which hold nothing to release (default QVariants), the statement's Value of each of
// its first count columns in the row it stands on.
void ReadRow(const Statement &statement, QVariant *values, int count);

} // namespace qvn::sql
