// The one way the modules run a statement with bound values: its rows by
// column name, its first row or first value, the rows it changed, or a walk
// over the statement itself for the callers that read in place and copy
// nothing. Each runs exactly one statement, on a connection of the service
// form by name (the company's "Database" unless the caller names another) or
// on one the caller holds. A failure raises sql::SqlError, so it reaches the
// caller's error path; a table the structure file defines that the database
// lacks is created once and the statement run again. Where a table of another
// module may be missing (that module not installed), the caller says so with
// SiHayTabla(): reads then answer no rows and writes change none, while every
// other failure still raises.
#pragma once

#include <genew/db/QVNConexiones.h>

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace qvn::sql {
class Connection;
class Statement;
} // namespace qvn::sql

namespace qvn::bd {

// Where a statement runs and what a missing table means there.
class TConexionSentencia
{
public:
    // A connection of the service form by name.
    TConexionSentencia(const QString &Nombre = ConexionDatabase) : nombre_(Nombre) {}
    // A connection the caller holds (no table is created on it).
    TConexionSentencia(sql::Connection &Conexion) : propia_(&Conexion) {}

    const QString &Nombre() const { return nombre_; }
    sql::Connection *Propia() const { return propia_; }
    bool PuedeFaltarTabla() const { return puedeFaltarTabla_; }

private:
    friend TConexionSentencia SiHayTabla(TConexionSentencia En);
    QString nombre_;
    sql::Connection *propia_ = nullptr;
    bool puedeFaltarTabla_ = false;
};

// The same place, where a table another module keeps may be missing.
TConexionSentencia SiHayTabla(TConexionSentencia En = {});

// Every row, values by column name.
QList<QVariantMap> Filas(const QString &Sentencia, const QVariantList &Valores = {}, const TConexionSentencia &En = {});
// The first row; empty when there is none.
QVariantMap Fila(const QString &Sentencia, const QVariantList &Valores = {}, const TConexionSentencia &En = {});
// The first value of the first row; invalid when there is no row.
QVariant Valor(const QString &Sentencia, const QVariantList &Valores = {}, const TConexionSentencia &En = {});
// Runs a statement that writes; the rows it changed.
int Ejecutar(const QString &Sentencia, const QVariantList &Valores = {}, const TConexionSentencia &En = {});
// Hands each row to Cada on the statement itself, its columns by position.
void Recorrer(const QString &Sentencia, const QVariantList &Valores,
              const std::function<void(const sql::Statement &Fila)> &Cada, const TConexionSentencia &En = {});

} // namespace qvn::bd
