// The supplier's standing price agreement made from offered prices, without
// a window: the lines picked in the offer grid give one quantity range each
// (any number of them, in increasing quantity whatever the grid's order),
// from the line's quantity up to the next one's less one, the last one open;
// all lines must offer the same article (or operation).
#pragma once

#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

// An offer line as the agreement reads it.
struct TLineaEspecificacion
{
    QString CodigoArticulo;
    Decimal Cantidad, Precio, Dto1, Dto2, Dto3;
};

// One quantity range of the agreement.
struct TRangoEspecificacion
{
    int Linea = 0;
    TDateTime DesdeFecha, HastaFecha; // 01/01/1900 to 31/12/9940
    Decimal DesdeCantidad, HastaCantidad;
    Decimal Precio, Dto1, Dto2, Dto3;
};

// The ranges of the picked lines; none, with Aviso ("Ha seleccionado
// artículos distintos!" or "Ha seleccionado operaciones distintas!") told,
// when they are not all of one article.
std::optional<QList<TRangoEspecificacion>> RangosEspecificacion(QList<TLineaEspecificacion> Lineas,
                                                                const QString &Aviso);

} // namespace qvn
