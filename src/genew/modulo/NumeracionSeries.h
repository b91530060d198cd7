// The block of numbers a document series owns, by the two rules the documents
// are numbered by, and the next free number of a block in a document table.
#pragma once

#include <QString>

namespace qvn {

namespace sql {
class Connection;
}

struct TRangoSerie
{
    qint64 Desde = 0;
    qint64 Hasta = 0;

    bool Contiene(qint64 Numero) const { return Numero >= Desde && Numero <= Hasta; }
};

// The digit count a series is numbered with where only 4 to 9 are allowed:
// any other count is taken as 9.
int DigitosSerieValidos(qint64 NumeroDigitos);

// Code padded: the code followed by zeros (first number) or nines (last) up
// to Digitos; a code as long as Digitos or longer is its own block of one
// number (series 7 of 3 digits: 700 to 799; series 12 of 2: 12). Used for the
// series a number belongs to (GetSerie, fnZembro_GetSerie: invoice chaining,
// rectifying invoices, a document's VAT modality), the series master's
// deletion check, and invoices, which count their digits by
// DigitosSerieValidos first.
TRangoSerie RangoSerieCodigoRelleno(qint64 Codigo, int Digitos);

// Code cut: the first N characters of the code followed by zeros or nines, N
// being the digit count by DigitosSerieValidos (series 7 of 4 digits: 7000 to
// 7999; of 3 or 12 digits: 700000000 to 799999999); a code as long as N or
// longer is cut to its first N characters. Used for orders (and the VAT
// modality of an order's series), quotations, delivery notes and purchase
// orders.
TRangoSerie RangoSerieCodigoCortado(qint64 Codigo, qint64 Digitos);

// Code 0 in GetRangoSerie stands for no series: it owns every number of up to
// nine digits.
inline constexpr TRangoSerie RangoSinSerie{0, 999999999};

// The next free number of a series' block in Columna of Tabla: the one after
// the block's first while the block holds none, the one after its highest
// number, -1 once that is the block's last (the next one would be another
// series'). The block's ends are bound; SqlError when the table cannot be read.
qint64 SiguienteNumeroSerie(sql::Connection &Conexion, const QString &Tabla, const QString &Columna,
                            const TRangoSerie &Rango);

} // namespace qvn
