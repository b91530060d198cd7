/*
 * Pads the series code as text with nine zeros or nines and cuts it to N characters, giving the
 * block's two ends.
 */
#include "NumeracionPedido.h"

#include <QString>

namespace qvn {

TRangoSeriePedido RangoSeriePedido(qint64 CodigoSerie, int NumeroDigitos)
{
    const int N = NumeroDigitos < 4 || NumeroDigitos > 9 ? 9 : NumeroDigitos;
    const QString Codigo = QString::number(CodigoSerie);
    return {(Codigo + QString(9, QLatin1Char('0'))).left(N).toLongLong(),
            (Codigo + QString(9, QLatin1Char('9'))).left(N).toLongLong()};
}

} // namespace qvn
