// The number block of an order series: the first N characters of the series
// code followed by zeros (first number) or nines (last), N being the series'
// digit count, or 9 when that count is outside 4 to 9 (series 12 of 6 digits
// holds 120000 to 129999; a code as long as N or longer is cut, so its block
// holds one number).
#pragma once

#include <QtGlobal>

namespace qvn {

struct TRangoSeriePedido
{
    qint64 Desde = 0;
    qint64 Hasta = 0;
};

TRangoSeriePedido RangoSeriePedido(qint64 CodigoSerie, int NumeroDigitos);

} // namespace qvn
