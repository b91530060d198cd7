// What creating one table takes, worked out from a structure text before any
// statement runs: which lines describe it (its first block in the structure
// text, or a "Tabla Temporal" text), its user fields from CAMPOUSR, and the
// CREATE TABLE / CREATE INDEX statements. The caller runs the statements in
// one transaction on the table's connection and rolls back when one fails.
// Also the pieces the SQL service and the table opening use to recognise a
// missing table and find the tables a statement names.
#pragma once

#include "EstructuraTablas.h"

#include <QString>
#include <QStringList>

namespace qvn {

// The missing-table errors of EsErrorTablaInexistente plus "File or directory does not exist": the errors on which
// opening a table creates it.
bool EsErrorAperturaTablaInexistente(const QString &TextoError);

// True for a structure text that describes a temporary table.
bool EsTextoTablaTemporal(const QString &ArchivoCfg);

// The instance number of a temporary-table text ("Tabla Temporal 1" -> 1;
// 0 when there is none or it is not a number).
int InstanciaTablaTemporal(const QString &ArchivoCfg);

// The column lines of CAMPOUSR rows for a table, numbered from 1000 in the
// order of the rows and ending in "/NO". Rows of another table are skipped;
// rows of an unknown type give a line without a type, which creates nothing;
// a row whose name is not a valid column name is left out with a warning.
QStringList LineasCamposUsuarioCreacion(const QString &NombreTabla, const QList<CampoUsuario> &Campos,
                                        QStringList &Avisos);

// The statements that create a table.
struct PlanCreacionTabla
{
    QString NombreTabla;
    bool Temporal = false;
    int NInstancia = 0;
    QStringList Columnas;     // the "C" lines, user fields included
    QStringList Indices;      // the "I" lines
    QString SentenciaBorrado; // temporary tables are dropped first
    QString SentenciaTabla;
    QStringList SentenciasIndices;
    // Only for the table named exactly EMPRESA: the first company's row,
    // after which the caller creates that company's database.
    QString SentenciaEmpresaInicial;
    QStringList Avisos; // user fields left out
    QString Error;      // nothing to create, or a name that is not valid
    bool Ok() const { return Error.isEmpty(); }
};

// Plans the creation of NombreTabla (its logical name) from a structure text.
// A "Tabla Temporal" text uses every line of the text (NombreTabla is then the
// name chosen for it); otherwise the table's first block, its name compared
// ignoring case. User fields are added except to CAMPOUSR itself and to
// temporary tables.
PlanCreacionTabla PlanificarCreacionTabla(const QString &NombreTabla, const QString &ArchivoCfg,
                                          const QList<CampoUsuario> &CamposUsuario, const QString &FechaVaciaSQL);

// The tables a statement names after FROM, JOIN, UPDATE, DELETE FROM and INTO
// (each the first word there), in order and without repeats.
QStringList TablasSentenciaSQL(const QString &SentenciaSQL);

// Structure lines of an existing table from the catalogue: its columns (name,
// server type, length) in order and its indexes (name, key list) as the
// server's index help lists them.
struct ColumnaCatalogo
{
    QString Nombre;
    QString Tipo;
    QString Longitud;
    bool Nula = true;
};
struct IndiceCatalogo
{
    QString Nombre;
    QString Claves;
};
// The statements that bring a table made by an older version up to its
// column lines: "ALTER TABLE T ADD" for each column it lacks (names compared
// ignoring case) and "ALTER TABLE T ALTER COLUMN" for a text column narrower
// than its line declares. Nothing is dropped or narrowed and no other type is
// changed, so stored data always fits; lines that cannot be used, identity
// columns and columns of a type without a column are passed over. Columnas are
// the table's columns as they stand (type names as the server gives them).
QStringList SentenciasCompletarTabla(const QString &NombreTabla, const QStringList &LineasColumnas,
                                     const QList<ColumnaCatalogo> &Columnas, const QString &FechaVaciaSQL);

// The catalogue questions whose answers ScriptCfgTablaDesdeCatalogo reads:
// the columns (name, type, length, in order) and the indexes of a table. The
// index question is empty for a name that is not valid.
QString SentenciaColumnasCatalogo(const QString &NombreTabla);
QString SentenciaIndicesCatalogo(const QString &NombreTabla);
QString ScriptCfgTablaDesdeCatalogo(const QString &NombreTabla, const QList<ColumnaCatalogo> &Columnas,
                                    const QList<IndiceCatalogo> &Indices);

} // namespace qvn
