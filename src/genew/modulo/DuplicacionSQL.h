// A row copied into a table by SQL from its text form: the source row as
// Name=Value lines, the target table and the values to change. Only the
// columns the target table has are written.
#pragma once

#include <QString>

namespace qvn {

// Origen: a first line (the source table) and the row's Name=Value lines;
// Destino: the target table, then Name=Value lines that replace source
// values. "·" in a value stands for a line break. The row is inserted on the
// company database; the answer is the statement's result text (an error text
// on failure), empty when no column is common to both.
QString DuplicarRegistro(const QString &Origen, const QString &Destino);

} // namespace qvn
