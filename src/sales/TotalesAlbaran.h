// The totals of a delivery note in SQL: the database function
// fnZembro_CalculaTotalesAlbaran (note number, options "Todo" and
// ",EnMonedaBase") answers them as key=value lines, computed as the note's
// invoice would compute them, so that note, order and invoice agree.
#pragma once

#include <QString>

namespace qvn {

namespace sql {
class Connection;
}

// The function's answer for a note read on the connection; "" for a note that
// does not exist.
QString TextoTotalesAlbaran(sql::Connection &Conexion, int NumeroAlbaran, const QString &Opciones);

// Registers fnZembro_CalculaTotalesAlbaran (once).
void RegistrarFuncionTotalesAlbaran();

} // namespace qvn
