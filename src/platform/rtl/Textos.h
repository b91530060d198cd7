// The line break of the system's texts (messages, parameter lists, SQL
// batches, exported files): carriage return and line feed, whatever the
// machine's own convention.
#pragma once

#include <QString>

namespace qvn {

inline const QString CRLF = QStringLiteral("\r\n");

} // namespace qvn
