// The caller's temporary tables as the composer reads them: every row of a
// dataset copied with its columns' names and types (the dataset's position is
// kept). The composer writes memo continuation rows into its own copy.
#pragma once

#include <genew/printing/ComposicionImpreso.h>

namespace qvn {

class TDataSet;
class TQVNTable;

TTablaImpreso TablaImpresoDeDataSet(TDataSet &DataSet);
// A table component reads block by block: every row of the table, not only the loaded block.
TTablaImpreso TablaImpresoDeDataSet(TQVNTable &Tabla);

} // namespace qvn
