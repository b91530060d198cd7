/*
 * Gives the sales module its access to the company database: service replies as text, row inserts,
 * units of work and amounts. Failures travel in two forms, "Error" texts and SqlError exceptions,
 * and EnUnidadDeTrabajo turns both into one returned text.
 */
#include "SentenciasVentas.h"

#include <genew/core/InsercionFilas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <platform/sql/SqlEngine.h>

namespace qvn::ventas {

QString Sql(const QString &Sentencia, const QString &Opciones)
{
    return EjecutarSentenciaSQL(Sentencia, ConexionDatabase, Opciones);
}

bool EsError(const QString &Respuesta)
{
    return Respuesta.startsWith(QLatin1String("Error"));
}

qint64 Entero(const QString &Respuesta, qint64 Defecto)
{
    bool ok = false;
    // Fields are separated by "|", so "15|abc" gives 15.
    const qint64 valor = Respuesta.section(QLatin1Char('|'), 0, 0).trimmed().toLongLong(&ok);
    return ok && !EsError(Respuesta) ? valor : Defecto;
}

void InsertarFila(const QString &Tabla, const QVariantMap &Fila)
{
    bd::InsertarFila(Tabla, Fila);
}

QString EnUnidadDeTrabajo(const std::function<QString()> &Trabajo)
{
    TTransaccion transaccion;
    try {
        // Any non-empty text from Trabajo counts as failure, so it must not return informative
        // messages.
        if (const QString error = Trabajo(); !error.isEmpty()) {
            transaccion.Deshacer();
            return error;
        }
    } catch (const sql::SqlError &error) {
        transaccion.Deshacer();
        return QStringLiteral("Error: ") + error.text();
    }
    if (!transaccion.Finalizar())
        return QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
    return {};
}

Decimal Importe(const QVariant &Valor)
{
    if (Valor.isNull())
        return {};
    // The direct conversion goes first; parsing the text is the fallback.
    if (const std::optional<Decimal> exacto = Decimal::FromVariant(Valor))
        return *exacto;
    return Decimal::Parse(Valor.toString().trimmed()).value_or(Decimal());
}

} // namespace qvn::ventas
