// What the order module's units read of the active company database: its
// connection, one value or the rows of a statement with bound values, an
// integer text.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace qvn {

namespace sql {
class Connection;
class Statement;
} // namespace sql

// The company connection of the form framework; null when there is none.
std::shared_ptr<sql::Connection> ConexionEmpresa();
// A statement's first value; invalid when there is no row or the statement
// fails (a missing table included).
QVariant ValorEmpresa(const QString &Sentencia, const QVariantList &Valores = {});
// A statement's rows, each as its column names and values in order; none when
// the statement fails (a missing table included).
QList<QList<QPair<QString, QVariant>>> FilasEmpresa(const QString &Sentencia, const QVariantList &Valores = {});
// Each row of a statement with bound values handed to Fila on the statement
// itself (no copy of names or values); false when the statement fails.
bool RecorrerFilasEmpresa(const QString &Sentencia, const QVariantList &Valores,
                          const std::function<void(const sql::Statement &)> &Fila);
bool EsEntero(const QString &Texto, qint64 &Numero);

} // namespace qvn
