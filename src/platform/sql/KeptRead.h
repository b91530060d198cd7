// The end of a kept statement's read: a statement kept to be run again for
// each line of a document holds its read open until it is stepped to its end,
// and an open read keeps other sessions' writes waiting.
#pragma once

#include "SqlEngine.h"

#include <exception>

namespace qvn::sql {

// Steps the statement past its last row. A failure there changes nothing that
// was read, and the statement's next run starts afresh.
inline void EndRead(Statement &Kept) noexcept
{
    try {
        while (Kept.Next()) {
        }
    } catch (const std::exception &) {
    }
}

} // namespace qvn::sql
