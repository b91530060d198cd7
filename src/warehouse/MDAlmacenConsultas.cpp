// Ledger lookups documents ask before changing or reusing a batch or a
// version: the last movement of a batch or version, and whether a version or
// a batch still exists.
#include "MDAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

bool TMDAlmacen::EsUltimoMovimientoLote(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                        const QString &NumeroLote, int NumeroMovimiento)
{
    return EsUltimoMovimientoLoteFecha(CodigoArticulo, CodigoAlmacen, NumeroLote, NumeroMovimiento, {});
}

bool TMDAlmacen::EsUltimoMovimientoLoteFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                             const QString &NumeroLote, int NumeroMovimiento, const QDateTime &Fecha)
{
    return EsUltimoMovimiento(QStringLiteral("NumeroLote"), CodigoArticulo, CodigoAlmacen, NumeroLote, NumeroMovimiento,
                              Fecha);
}

bool TMDAlmacen::EsUltimoMovimientoVersion(const QString &CodigoArticulo, const QString &Version, int NumeroMovimiento)
{
    return EsUltimoMovimientoVersionFecha(CodigoArticulo, Version, NumeroMovimiento, {});
}

bool TMDAlmacen::EsUltimoMovimientoVersionFecha(const QString &CodigoArticulo, const QString &Version,
                                                int NumeroMovimiento, const QDateTime &Fecha)
{
    return EsUltimoMovimiento(QStringLiteral("Version"), CodigoArticulo, {}, Version, NumeroMovimiento, Fecha);
}

// The last row of the article's batch (or version), up to a date when one is
// given and of a warehouse when one is given, is the movement named. The
// rows come in the order of the batch (version) index: date, then number.
bool TMDAlmacen::EsUltimoMovimiento(const QString &Columna, const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                    const QString &Valor, int NumeroMovimiento, const QDateTime &Fecha)
{
    if (CodigoArticulo.isEmpty())
        return false;
    QString sentencia = QStringLiteral("SELECT TOP 1 Numero FROM MOVIMTO WHERE CodigoArticulo = ? AND ") + Columna +
                        QStringLiteral(" = ?");
    QVariantList valores{CodigoArticulo, Valor};
    const bool conFecha = Fecha.isValid() && Fecha.date() != BaseDate();
    if (conFecha) {
        sentencia += QStringLiteral(" AND Fecha <= ?");
        valores << QDateTime(Fecha.date(), QTime(0, 0));
    }
    if (!CodigoAlmacen.isEmpty()) {
        sentencia += QStringLiteral(" AND CodigoAlmacen = ?");
        valores << CodigoAlmacen;
    }
    sentencia += QStringLiteral(" ORDER BY Fecha DESC, Numero DESC");
    try {
        const QVariant ultimo = bd::Valor(sentencia, valores, *Enlace());
        return !ultimo.isNull() && ultimo.toInt() == NumeroMovimiento;
    } catch (const sql::SqlError &) {
        return false;
    }
}

bool TMDAlmacen::ExisteVersion(const QString &CodigoArticulo, const QString &Version)
{
    if (MetodoExtImplementado(QStringLiteral("ExisteVersion")) && MDAlmacenExt)
        return MDAlmacenExt->ExisteVersion(CodigoArticulo, Version);
    return !Version.isEmpty() && LineasDeTexto(ListaVersiones(CodigoArticulo)).contains(Version);
}

bool TMDAlmacen::ExisteNumeroLote(const QString &CodigoArticulo, const QString &NumeroLote)
{
    if (CodigoArticulo.isEmpty())
        return false;
    try {
        const QDateTime ultima = bd::Valor(QStringLiteral("SELECT MAX(Fecha) FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                                                          "NumeroLote = ?"),
                                           {CodigoArticulo, NumeroLote}, *Enlace())
                                     .toDateTime();
        if (!ultima.isValid() || ultima.date() == BaseDate())
            return false;
        const QDateTime inventario = FechaUltimoInventario(CodigoArticulo, Clock::Now());
        return !inventario.isValid() || ultima.date() >= inventario.date();
    } catch (const sql::SqlError &) {
        return false;
    }
}

} // namespace qvn
