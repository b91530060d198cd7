// The data the stock movement document prints ("Listado de Documento de
// Movimientos de Almacén"), written into the print engine's table: a row per
// movement of a range of numbers and articles, with the movement type's
// description, the article's description and, for supplier and customer
// types, the name of the supplier or customer the account names. No
// widgets: the listing form hands it its table.
#pragma once

#include <QString>
#include <functional>

namespace qvn {

class TQVNTable;

// The table's structure text ("Tabla Temporal", 26 columns, key NumeroMovimiento).
const QString &EstructuraDocumentoMovimientos();

// The ranges of a run as typed, already checked as integers by the form.
struct TRangosDocumentoMovimientos
{
    QString DesdeMovimiento = QStringLiteral("0"), HastaMovimiento = QStringLiteral("999999999");
    QString DesdeArticulo, HastaArticulo = QString(30, u'z');
    int NumeroCopias = 1;
};

// Empties the table and writes the movements of the ranges in number order
// until Cancelado answers true; without any, "No existen datos para listar".
// The movements written.
int RellenarDocumentoMovimientos(TQVNTable &Temporal, const TRangosDocumentoMovimientos &Rangos,
                                 const std::function<bool()> &Cancelado);

} // namespace qvn
