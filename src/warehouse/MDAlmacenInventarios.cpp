// Inventory dates: the last and first count of an article, and the time of a
// day's first count. Only kept while batches are controlled.
#include "MDAlmacen.h"

#include <genew/core/SentenciasBD.h>
#include <platform/rtl/DateTime.h>

namespace qvn {

// BaseDate stands for an empty date here, just like an invalid one. Without any count up to
// FechaActual, MAX gives NULL and the result is an invalid date.
QDateTime TMDAlmacen::FechaUltimoInventario(const QString &CodigoArticulo, const QDateTime &FechaActual)
{
    if (!ControlNumeroLote() || CodigoArticulo.isEmpty() || !FechaActual.isValid() || FechaActual.date() == BaseDate())
        return {};
    return bd::Valor(QStringLiteral("SELECT MAX(Fecha) FROM MOVIMTO WHERE CodigoArticulo = ? AND TipoMovimiento = 'I' "
                                    "AND Fecha <= ?"),
                     {CodigoArticulo, FechaActual}, *Enlace())
        .toDateTime();
}

QDateTime TMDAlmacen::HoraInventario(const QString &CodigoArticulo, const QDateTime &FechaInventario)
{
    if (!ControlNumeroLote() || !FechaInventario.isValid() || FechaInventario.date() == BaseDate())
        return {};
    // Fecha is compared for equality, so the time of the argument is cut to midnight; with 09:15
    // left in it, a row dated at midnight would not match.
    const QDateTime hora = bd::Valor(QStringLiteral("SELECT MIN(Hora) FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                                                    "Fecha = ? AND TipoMovimiento = 'I'"),
                                     {CodigoArticulo, QDateTime(FechaInventario.date(), QTime(0, 0))}, *Enlace())
                               .toDateTime();
    if (!hora.isValid())
        return {};
    // Keeps whole seconds and puts them on BaseDate: a count at 09:15:30.750 comes back as
    // BaseDate 09:15:30.
    const QTime t = hora.time();
    return QDateTime(BaseDate(), QTime(t.hour(), t.minute(), t.second()));
}

// Looks forward from FechaActual, itself included. An invalid date starts at BaseDate, and so
// finds the earliest count from then on.
QDateTime TMDAlmacen::FechaPrimerInventario(const QString &CodigoArticulo, const QDateTime &FechaActual)
{
    if (!ControlNumeroLote())
        return {};
    return bd::Valor(QStringLiteral("SELECT TOP 1 Fecha FROM MOVIMTO WHERE CodigoArticulo = ? AND TipoMovimiento = 'I' "
                                    "AND Fecha >= ? ORDER BY Fecha"),
                     {CodigoArticulo, FechaActual.isValid() ? FechaActual : QDateTime(BaseDate(), QTime(0, 0))},
                     *Enlace())
        .toDateTime();
}

} // namespace qvn
