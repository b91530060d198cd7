// Company databases and the texts that point a connection at one: each
// company's database is the model database's name with the company code
// appended; the parameter lines of a connection component and the connection
// string of a plain connection are built from the connection settings of
// ParametrosAplicacion. These texts carry the SQL password: they are handed
// to the engine and must never be logged or shown.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// AliasBaseDatosModelo + the company code; code 0 gives the model database.
QString DatabaseNameEmpresa(int CodEmpresa);

// Prefijo (default "ZembroERP") + "_" + the executable's file name.
QString GetFullAPPLICATIONNAME(const QString &Prefijo, const QString &RutaEjecutable);

// The fourteen parameter lines of a connection component switched to Database.
QStringList ParametrosConexionEmpresa(const QString &Database, const QString &NombreAplicacion,
                                      const QString &CodigoUsuario);

// The databases the connection names stand for.
struct BasesDatosActivas
{
    QString General;     // database of DatabaseGeneral
    QString Alternativa; // database of DatabaseAlt
    QString Empresa;     // the active company's database
};

// "?" + name: that name; "DatabaseGeneral", "DatabaseAlt"; "Database" or
// empty: the active company; any other text: that database.
QString ResolverNombreBaseDatos(const QString &NombreDatabase, const BasesDatosActivas &Activas);

// The database of the connection that holds a table: General for a table of
// the general database (EsTablaGeneral), else the active company's.
QString DatabaseNameTabla(const QString &NombreTabla, const BasesDatosActivas &Activas);

// The connection string of a plain connection to Database on NombreServidor
// (empty: NombreServidorSQL).
QString GetADOConnectionString(const QString &Database, const QString &NombreServidor, const QString &NombreAplicacion,
                               const QString &CodigoUsuario);

} // namespace qvn
