// The statements of the sales-document module on the company database: the
// system's texts through the SQL service (rows as text), a row inserted by
// column name and the module's units of work. Its reads and writes with bound
// values are those of genew/core/SentenciasBD.h, which every unit of the
// module uses through this header.
#pragma once

#include <genew/core/SentenciasBD.h>
#include <platform/rtl/Decimal.h>

#include <QList>
#include <QVariantMap>
#include <functional>

namespace qvn::ventas {

// EjecutarSentenciaSQL on "Database".
QString Sql(const QString &Sentencia, const QString &Opciones = {});
// A reply of the SQL service that reports a failure ("Error. ...").
bool EsError(const QString &Respuesta);
// The first field of a reply as an integer; Defecto when empty, failed or not a number.
qint64 Entero(const QString &Respuesta, qint64 Defecto = 0);

// INSERT of a row given by column name (the table may carry a database prefix); SqlError on failure.
void InsertarFila(const QString &Tabla, const QVariantMap &Fila);

// Runs Trabajo as one unit of work joining the caller's: "" when it and the
// commit succeed; else its "Error: " text, a failed statement's or the
// commit's, with everything undone.
QString EnUnidadDeTrabajo(const std::function<QString()> &Trabajo);

// A value read as an exact amount (0 for NULL or text that is no number).
Decimal Importe(const QVariant &Valor);

} // namespace qvn::ventas
