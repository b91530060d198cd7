// The totals of a delivery note in SQL: the database function
// fnZembro_CalculaTotalesAlbaran (note number, options "Todo" and
// ",EnMonedaBase") answers them as key=value lines, computed as the note's
// invoice would compute them, so that note, order and invoice agree.
#pragma once

#include <documentos/TotalesDocumento.h>
#include <platform/rtl/Decimal.h>

#include <QMap>
#include <QString>
#include <QVariantList>

namespace qvn {

namespace sql {
class Connection;
}

// The function's answer for a note read on the connection; "" for a note that
// does not exist.
QString TextoTotalesAlbaran(sql::Connection &Conexion, int NumeroAlbaran, const QString &Opciones);

// The total in the base currency the function answers ("EnMonedaBase"), and
// the sum of the lines with their taxes, of every note whose header (alias P)
// meets Condicion, the program's condition with its values bound in order:
// all read in one statement, by note, with the caller's own columns of each
// line.
QMap<qint64, TTotalEnMonedaBase> TotalesAlbaranesEnMonedaBase(sql::Connection &Conexion, const QString &Condicion,
                                                              const QVariantList &Valores,
                                                              const TColumnasLinea &Propias);

// Registers fnZembro_CalculaTotalesAlbaran (once).
void RegistrarFuncionTotalesAlbaran();

} // namespace qvn
