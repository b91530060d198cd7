/*
 * Finishes a quotation whose header and lines already stand under the new number. It runs in a
 * fixed sequence: the new header, its lines, for a revision the source's states, and last the
 * route rows, found through the source's line numbers. A failed update leaves the function as an
 * exception, while a route row that cannot be inserted only adds an entry to the returned list.
 */
#include "RevisionOferta.h"

#include "Oclimodu.h"

#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

QDate ValidezNuevaOferta(const QDate &Fecha)
{
    // The month counted is that of Fecha itself, so 15/4 plus 30 days gives 15/5. An invalid date
    // stays invalid.
    return Fecha.addDays(Fecha.daysInMonth());
}

int OrigenNuevaOferta(bool Revision, int NumeroFuente, int OrigenFuente)
{
    if (!Revision)
        return 0;
    // Revising 100 as 120 gives origin 100, and revising 120 gives 100 again, so a chain keeps
    // pointing at its first quotation.
    return OrigenFuente != 0 ? OrigenFuente : NumeroFuente;
}

QStringList PrepararNuevaOferta(const TNuevaOferta &Nueva)
{
    const QString fecha = Nueva.Fecha.toString(Qt::ISODate);
    bd::Ejecutar(QStringLiteral("UPDATE OFERTA SET FechaOferta = ?, FechaSolicitud = ?, FechaValidez = ?, "
                                "NumeroOfertaOrigen = ?, EstadoGlobal = ?, CodigoFPago = ?, PorcentajeIVAPortes = "
                                "?, PorcentajeRgoPortes = ? WHERE NumeroOferta = ?"),
                 {fecha, fecha, ValidezNuevaOferta(Nueva.Fecha).toString(Qt::ISODate), Nueva.Origen,
                  EstadoOferta::Ofertada, Nueva.CodigoFPago, Nueva.PorcentajeIVAPortes.ToVariant(),
                  Nueva.PorcentajeRgoPortes.ToVariant(), Nueva.Numero});
    bd::Ejecutar(QStringLiteral("UPDATE LOFERTA SET Estado = ?, FechaOferta = ? WHERE NumeroOferta = ?"),
                 {EstadoOferta::Ofertada, fecha, Nueva.Numero});
    if (Nueva.Revision) {
        // ISNULL lets a header with a NULL state be replaced too, since a bare <> would skip it. A
        // resolved quotation keeps its state.
        bd::Ejecutar(QStringLiteral("UPDATE OFERTA SET EstadoGlobal = ? WHERE NumeroOferta = ? AND "
                                    "ISNULL(EstadoGlobal, '') <> ?"),
                     {EstadoOferta::Sustituida, Nueva.NumeroFuente, EstadoOferta::Resuelta});
        bd::Ejecutar(QStringLiteral("UPDATE LOFERTA SET Estado = ? WHERE NumeroOferta = ? AND ISNULL(Estado, '') "
                                    "<> ? AND ISNULL(Estado, '') <> ?"),
                     {EstadoOferta::Sustituida, Nueva.NumeroFuente, EstadoOferta::Aceptada, EstadoOferta::Denegada});
    }
    // Each route row on its own: one that cannot be written is reported and the others go on.
    QStringList noCopiadas;
    const QList<QVariantMap> lineas = bd::Filas(
        QStringLiteral("SELECT Linea FROM LOFERTA WHERE NumeroOferta = ? ORDER BY Linea"), {Nueva.NumeroFuente});
    for (const char *tabla : {"RUTAAUX", "COMPOAUX", "OPERAUX", "OPALTAUX"})
        for (const QVariantMap &linea : lineas) {
            // The line number carries over unchanged: rows of "1250/3" go to "1300/3", so the
            // copied lines must keep their numbers.
            const QString sufijo = u'/' + linea.value(QStringLiteral("Linea")).toString();
            const QString nuevo = QString::number(Nueva.Numero) + sufijo;
            for (QVariantMap fila : bd::Filas(QStringLiteral("SELECT * FROM ") + QLatin1String(tabla) +
                                                  QStringLiteral(" WHERE NumeroDocumento = ?"),
                                              {QString::number(Nueva.NumeroFuente) + sufijo}, bd::SiHayTabla())) {
                fila.insert(QStringLiteral("NumeroDocumento"), nuevo);
                // Only the insert is guarded. An error while reading the source rows still ends
                // the whole function.
                try {
                    ventas::InsertarFila(QLatin1String(tabla), fila);
                } catch (const sql::SqlError &) {
                    noCopiadas << QLatin1String(tabla) + u' ' + nuevo;
                }
            }
        }
    return noCopiadas;
}

} // namespace qvn
