// The SQL that creates databases, tables and indexes from structure lines.
// Only statement texts are built here; running them (in a transaction on the
// table's connection) is the caller's job. Every database, table, column and
// index name is checked before it is written into a statement, so a structure
// file or a user field can never change what the statement does.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// True for a name that may go into DDL as it is: letters (accented ones too),
// digits and "_", not beginning with a digit, at most 128 characters.
bool EsNombreSQLValido(const QString &Nombre);

// The column of a field: every "ñ" turned into "_", or, when there is none,
// every "-" removed (Año -> A_o, Cod-Postal -> CodPostal).
QString NombreColumnaSQL(const QString &NombreCampo);

// The longest text or binary column a structure line may declare.
inline constexpr int kLongitudMaximaColumna = 8000;

// Why a structure line cannot be used, empty when it can: its table name must
// be a valid name; a column line (table/C/n/field/type/length[/key]) needs a
// whole number, a field whose column name is valid, a type TipoCampoDeNombre
// knows, a length that is a whole number from 0 to kLongitudMaximaColumna and
// a key that is empty, "*" or "NO"; an index line (table/I/n/name/f1;f2) a
// whole number, a valid name or "<Primary>" and valid column names. SQL lines
// are the table's own text and only their table name is checked. An empty
// line is valid.
QString ErrorLineaEstructura(const QString &Linea);

// The column definition of a column line (table/C/n/field/type/length/key),
// e.g. "A_o VARCHAR(40) DEFAULT ''"; empty for a type without a column
// (TipoCampoDeNombre decides the type) or a line that is not a column line. FechaVaciaSQL is the DATETIME default.
QString GetSQLColumnDefinition(const QString &ScriptDATABASETXT, const QString &FechaVaciaSQL);

// A statement, or the reason it could not be built.
struct SentenciaSQL
{
    QString Texto;
    QString Error;
    bool Ok() const { return Error.isEmpty(); }
};

// "CREATE TABLE dbo.T (... CONSTRAINT T_Clave1 PRIMARY KEY (...))" from the
// column lines; columns of an unknown type are left out. Error when there is
// no column, a name is not valid or a length is not a whole number in range.
SentenciaSQL SentenciaCreacionTabla(const QString &NombreTabla, const QStringList &LineasColumnas,
                                    const QString &FechaVaciaSQL);

// "CREATE INDEX T_name ON T (f1,f2) " for every index line but "<Primary>".
// Error (and no statements) when a name is not valid.
struct SentenciasIndices
{
    QStringList Textos;
    QString Error;
    bool Ok() const { return Error.isEmpty(); }
};
SentenciasIndices SentenciasCreacionIndices(const QString &NombreTabla, const QStringList &LineasIndices);

// The SQL that would create a table from its structure lines; the table is
// the first field of the first line. Opciones (default "Tabla,Indices"):
// "Tabla" the table statement with the key names made identifiers, "Indices"
// the index statements, each preceded by "; " with "Tablas". Empty when a name
// is not valid.
QString GetScriptTabla(const QStringList &EstructuraTabla, const QString &Opciones, const QString &FechaVaciaSQL);

// "IF OBJECT_ID('T', 'U') IS NOT NULL DROP TABLE T": a temporary table is made
// again on every use.
SentenciaSQL SentenciaBorradoTablaTemporal(const QString &NombreTabla);

// One step of database creation: the statement and the text in front of the
// error should it fail.
struct PasoCreacionBaseDatos
{
    QString Sentencia;
    QString PrefijoError;
};

// The three statements that create and configure a database (run on "master");
// empty with Error set when the database or collation name is not valid.
struct CreacionBaseDatos
{
    QList<PasoCreacionBaseDatos> Pasos;
    QString Error;
    bool Ok() const { return Error.isEmpty(); }
};
CreacionBaseDatos SentenciasCreacionBaseDatos(const QString &NombreBD, const QString &NombreIntercalacionMSSQL,
                                              const QString &VersionSQLServer);

} // namespace qvn
