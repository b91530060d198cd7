// Deleting a stock movement: the row named, and the balances regenerated from its place
// (or owed to the gathered regeneration open).
#include "MDAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

bool TMDAlmacen::EliminarMovimiento(int NumeroMovimiento)
{
    if (MetodoExtImplementado(QStringLiteral("EliminarMovimiento")) && MDAlmacenExt)
        return MDAlmacenExt->EliminarMovimiento(NumeroMovimiento);
    if (NumeroMovimiento == 0)
        return true;
    return EnTransaccion([&] { return Eliminar(NumeroMovimiento); });
}

bool TMDAlmacen::Eliminar(int NumeroMovimiento)
{
    if (NumeroMovimiento == 0)
        return true;
    // The row and its article's behaviour in one look.
    std::unique_ptr<sql::Statement> fila = Enlace()->Prepare(
        QStringLiteral("SELECT M.Fecha, M.Hora, M.CodigoArticulo, M.CodigoAlmacen, M.NumeroLote, M.Version, "
                       "M.Ubicacion, (SELECT TOP 1 A.Comportamiento FROM ARTICULO A WHERE A.Codigo = "
                       "M.CodigoArticulo) FROM MOVIMTO M WHERE M.Numero = ?"),
        {.oneStatement = true});
    fila->Bind(0, NumeroMovimiento);
    fila->Execute();
    if (!fila->Next())
        return false; // nothing to delete: no article to regenerate
    const QDateTime fecha = fila->Value(0).toDateTime();
    const QDateTime hora = fila->Value(1).toDateTime();
    const QString articulo = fila->Value(2).toString();
    const QString almacen = fila->Value(3).toString();
    const QString lote = fila->Value(4).toString();
    const QString version = fila->Value(5).toString();
    const QString ubicacion = fila->Value(6).toString();
    const QString comportamiento = fila->Value(7).toString().trimmed();
    // A document's posting of the same article takes the behaviour read here
    // (none for an article not on file: a posting may meet it created).
    if (documento_ && !fila->Value(7).isNull())
        documento_->Comportamientos.insert(articulo, comportamiento);
    fila.reset();
    bd::Ejecutar(QStringLiteral("DELETE FROM MOVIMTO WHERE Numero = ?"), {NumeroMovimiento}, *Enlace());
    if (comportamiento == u"Sin Stock" ||
        AplazarRegeneracion({articulo, almacen, lote, version, ubicacion, fecha, hora}))
        return true;
    return Regenerar(articulo, almacen, lote, version, ubicacion, fecha, hora, 0, {});
}

} // namespace qvn
