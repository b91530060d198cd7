// The statements of the sales-document module on the company database: the
// system's texts through the SQL service (rows as text), and the module's
// own reads and writes with bound values, a table of the structure file that
// the company database lacks being created once and the statement run again.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace qvn::sql {
class Statement;
}

namespace qvn::ventas {

// EjecutarSentenciaSQL on "Database".
QString Sql(const QString &Sentencia, const QString &Opciones = {});
// A reply of the SQL service that reports a failure ("Error. ...").
bool EsError(const QString &Respuesta);
// The first field of a reply as an integer; Defecto when empty, failed or not a number.
qint64 Entero(const QString &Respuesta, qint64 Defecto = 0);

// Rows by column name; SqlError on failure.
QList<QVariantMap> Filas(const QString &Sentencia, const QVariantList &Valores = {});
// The same on the general database, where runs keep their temporary tables.
QList<QVariantMap> FilasGeneral(const QString &Sentencia, const QVariantList &Valores = {});
int EjecutarGeneral(const QString &Sentencia, const QVariantList &Valores = {});
// Hands each row to Fila, its columns by position; SqlError on failure.
void Recorrer(const QString &Sentencia, const QVariantList &Valores,
              const std::function<void(const sql::Statement &Fila)> &Fila);
// The first row; empty when none.
QVariantMap Fila(const QString &Sentencia, const QVariantList &Valores = {});
// Rows of a table another module keeps: none while the company has no such
// table (its module not installed); other failures raise SqlError.
QList<QVariantMap> FilasSiHayTabla(const QString &Sentencia, const QVariantList &Valores = {});
// The same, nothing when a table is missing: a caller that asks again and
// again can stop asking.
std::optional<QList<QVariantMap>> FilasDeTabla(const QString &Sentencia, const QVariantList &Valores = {});
QVariantMap FilaSiHayTabla(const QString &Sentencia, const QVariantList &Valores = {});
// Runs a statement, answering the rows it changed; SqlError on failure.
int Ejecutar(const QString &Sentencia, const QVariantList &Valores = {});
// INSERT of a row given by column name (the table may carry a database prefix); SqlError on failure.
void InsertarFila(const QString &Tabla, const QVariantMap &Fila);

// Runs Trabajo as one unit of work joining the caller's: "" when it and the
// commit succeed; else its "Error: " text, a failed statement's or the
// commit's, with everything undone.
QString EnUnidadDeTrabajo(const std::function<QString()> &Trabajo);

// A value read as an exact amount (0 for NULL or text that is no number).
Decimal Importe(const QVariant &Valor);

} // namespace qvn::ventas
