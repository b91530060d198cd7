/*
 * Checks that the picked lines share one article, sorts a private copy by quantity and closes each
 * range just below the start of the next.
 */
#include "EspecificacionesOferta.h"

#include <genew/data/Mensajes.h>

#include <QDate>
#include <algorithm>

namespace qvn {

std::optional<QList<TRangoEspecificacion>> RangosEspecificacion(QList<TLineaEspecificacion> Lineas,
                                                                const QString &Aviso)
{
    // An empty list skips this loop and yields an empty list of ranges, not nullopt.
    for (const TLineaEspecificacion &l : Lineas)
        if (l.CodigoArticulo != Lineas.first().CodigoArticulo) {
            MensajeAviso(Aviso);
            return std::nullopt;
        }
    // Ranges follow each other only in increasing quantity.
    std::stable_sort(Lineas.begin(), Lineas.end(), [](const TLineaEspecificacion &a, const TLineaEspecificacion &b) {
        return a.Cantidad < b.Cantidad;
    });
    QList<TRangoEspecificacion> rangos;
    for (int i = 0; i < Lineas.size(); ++i) {
        const TLineaEspecificacion &l = Lineas[i];
        // Quantities 10, 50 and 100 give 10 to 49, 50 to 99 and 100 to 9999999.
        rangos.append({i + 1, TDateTime::FromQDate(QDate(1900, 1, 1)), TDateTime::FromQDate(QDate(9940, 12, 31)),
                       l.Cantidad, i + 1 < Lineas.size() ? Lineas[i + 1].Cantidad - Decimal(1) : Decimal(9999999),
                       l.Precio, l.Dto1, l.Dto2, l.Dto3});
    }
    return rangos;
}

} // namespace qvn
