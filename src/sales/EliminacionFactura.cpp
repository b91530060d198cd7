/*
 * Judges whether an invoice's receipts still allow its deletion, and clears what hangs from the
 * invoice before its row goes. LimpiarFacturaEliminada works in a fixed order: receipts, Intrastat
 * entries, then the delivery notes, either deleted with their movements or released. The steps
 * report through the returned text: the first warning ends the clean-up, already shown by Avisar.
 * Nothing is rolled back here, so the caller must have its unit of work open beforehand.
 */
#include "EliminacionFactura.h"

#include "MDFacturacion.h"
#include "ReglasHistoricoFacturas.h"
#include "SentenciasVentas.h"

#include <accounting/MDContabilidad.h>
#include <genew/data/Mensajes.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

QString EstadoEfectosFactura(const QList<QVariantMap> &Efectos, const QString &Tabla)
{
    const QStringList pendientes = SituacionesEfecto(Tabla);
    const QString tipo = Tabla == u"PAGO" ? QStringLiteral("Pago") : QStringLiteral("Cobro");
    bool gestionados = false, agrupados = false;
    for (const QVariantMap &efecto : Efectos) {
        // The situation is compared as stored, without trimming; a row without the column counts
        // as empty text.
        if (!pendientes.contains(efecto.value(QStringLiteral("Situacion")).toString())) {
            gestionados = true;
            // A receipt that is no longer pending is not tested for grouping. One managed receipt
            // and one pending grouped one give "HayEfectosGestionados,HayEfectosAgrupados,".
            continue;
        }
        // The grouping question needs a reference and the accounting module's hook; without
        // either, the receipt counts as not grouped.
        const QString referencia = efecto.value(QStringLiteral("Referencia")).toString();
        if (!referencia.isEmpty() && GanchosContabilidad().EsEfectoAgrupacion &&
            GanchosContabilidad().EsEfectoAgrupacion(referencia, tipo))
            agrupados = true;
    }
    return QString(gestionados ? QStringLiteral("HayEfectosGestionados,") : QString()) +
           (agrupados ? QStringLiteral("HayEfectosAgrupados,") : QString());
}

namespace {

QString Avisar(const QString &Texto)
{
    // Shows the warning and hands it back, so a failing step can warn and return in one statement.
    MensajeAviso(Texto);
    return Texto;
}

// The invoice's notes and their lines deleted, the lines' stock movements first.
QString EliminarAlbaranes(const QString &Columna, int NumeroFactura)
{
    // Columna is pasted into the SQL text, not bound, so it must be a column name fixed in the
    // code, as the two that LimpiarFacturaEliminada passes are.
    const QList<QVariantMap> lineas = bd::Filas(
        QStringLiteral("SELECT NumeroAlbaran, Linea, NumeroMovimiento, NumeroMovimientoEntrada   FROM LALBARAN   "
                       "WHERE ") +
            Columna + QStringLiteral(" = ?"),
        {NumeroFactura});
    QList<qint64> notas;
    for (const QVariantMap &linea : lineas) {
        const QString fila = linea.value(QStringLiteral("NumeroAlbaran")).toString() + u'/' +
                             linea.value(QStringLiteral("Linea")).toString();
        for (const char *columna : {"NumeroMovimiento", "NumeroMovimientoEntrada"}) {
            // Zero or NULL means the line has no such movement. A movement that exists while the
            // warehouse module is missing counts as a failure, because its stock could not be put
            // back.
            const int movimiento = linea.value(QLatin1String(columna)).toInt();
            if (movimiento != 0 && (!MDAlmacen || !MDAlmacen->EliminarMovimiento(movimiento)))
                return Avisar(QStringLiteral("El movimiento asociado a la línea de albarán: ") + fila +
                              QStringLiteral(" no ha sido eliminado."));
        }
        // The line goes only after its movements, as its row is what names them.
        bd::Ejecutar(QStringLiteral("DELETE FROM LALBARAN   WHERE NumeroAlbaran = ? AND Linea = ?"),
                     {linea.value(QStringLiteral("NumeroAlbaran")), linea.value(QStringLiteral("Linea"))});
        const qint64 nota = linea.value(QStringLiteral("NumeroAlbaran")).toLongLong();
        if (!notas.contains(nota))
            notas << nota;
    }
    for (qint64 nota : notas)
        bd::Ejecutar(QStringLiteral("DELETE FROM ALBARAN   WHERE NumeroAlbaran = ?"), {nota});
    return {};
}

// The invoice's notes lose its rectification data and their lines are free to be invoiced again.
QString LiberarAlbaranes(const QString &Columna, int NumeroFactura, bool Provisional)
{
    // The headers go first: the subquery finds the notes through the invoice number on their
    // lines, which the next statement sets to NULL. In the opposite order no header would be
    // found.
    bd::Ejecutar(
        QStringLiteral("UPDATE ALBARAN   SET ClaveTipoFactura = '',       NumeroFacturaRectificada = '',       "
                       "TipoFacturaRectificativa = ''   WHERE NumeroAlbaran IN (SELECT DISTINCT NumeroAlbaran "
                       "FROM LALBARAN WHERE ") +
            Columna + QStringLiteral(" = ?)"),
        {NumeroFactura});
    // Only this statement has its own message; an SqlError from the others passes to
    // LimpiarFacturaEliminada, which reports it with its text.
    try {
        bd::Ejecutar(QStringLiteral("UPDATE LALBARAN   SET ") + Columna + QStringLiteral(" = NULL   WHERE ") + Columna +
                         QStringLiteral(" = ?"),
                     {NumeroFactura});
    } catch (const sql::SqlError &) {
        return Avisar((Provisional ? QStringLiteral("No ha sido posible desactualizar los albaranes de la factura "
                                                    "provisional: ")
                                   : QStringLiteral("No ha sido posible desactualizar los albaranes de la factura: ")) +
                      QString::number(NumeroFactura));
    }
    if (!Provisional && EsProgramaObras())
        bd::Ejecutar(QStringLiteral("UPDATE FACTROB   SET Estado = NULL,       NumeroFacturaReal = 0,       "
                                    "ClaveTipoFactura = '',       NumeroFacturaRectificada = '',       "
                                    "TipoFacturaRectificativa = ''   WHERE NumeroFacturaReal = ?"),
                     {NumeroFactura});
    return {};
}

} // namespace

QString LimpiarFacturaEliminada(const TEliminacionFactura &E)
{
    const QString numero = QString::number(E.NumeroFactura);
    try {
        // Without the invoicing module this step is skipped, not failed.
        if (!E.Provisional && MDFacturacion &&
            !MDFacturacion->EliminarVencimientosFactura(E.NumeroFactura, E.TablaEfectos, E.EmpresaContable))
            return Avisar(QStringLiteral("¡Se ha producido un error eliminando el registro: ") + numero +
                          QStringLiteral("! Motivo: no se han podido eliminar sus efectos."));
        if (GanchosContabilidad().EliminarPartidasIntrastat &&
            !GanchosContabilidad().EliminarPartidasIntrastat(QStringLiteral("Expedicion"), numero, 0))
            return Avisar(QStringLiteral("Se ha producido un error eliminando las partidas de Intrastat asociadas a la "
                                         "factura: ") +
                          numero);
        // The column says which numbering the number belongs to: 15 as a provisional invoice must
        // not reach the lines of final invoice 15.
        const QString columna =
            E.Provisional ? QStringLiteral("NumeroFacturaProvisional") : QStringLiteral("NumeroFactura");
        return E.EliminarAlbaranes ? EliminarAlbaranes(columna, E.NumeroFactura)
                                   : LiberarAlbaranes(columna, E.NumeroFactura, E.Provisional);
    } catch (const sql::SqlError &Error) {
        // A database error also ends as a shown warning and a non-empty result, so the caller has
        // one outcome to test.
        return Avisar(QStringLiteral("¡Se ha producido un error eliminando el registro: ") + numero +
                      QStringLiteral("! Motivo: ") + Error.text());
    }
}

} // namespace qvn
