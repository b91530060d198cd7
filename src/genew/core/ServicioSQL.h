// The SQL services every unit calls, before and after the main data module
// exists: a statement in, its rows out as text (or the "Error." text that was
// shown), a prepared query opened or executed, an INSERT built from field
// values, and the creation of the tables a statement needs when they are
// missing. They use only the connections Database, DatabaseGeneral and
// DatabaseAlt of the registered service form (QVNConexiones.h), the message
// shortcuts and the run-time settings; the data module delegates to them.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qvn::sql {
class Connection;
}

namespace qvn {

class TADOQuery;
class TParameter;
enum class TParameterDirection;
enum class TFieldType;
class TComponent;
class TQVNDatabase;
class TQVNQuery;
struct TNombreTabla;

// The connection component of the service form with that name
// (ConexionesServicio); nullptr when the form has none; another name raises
// EDatabaseError.
TQVNDatabase *ConexionServicio(const QString &Nombre);

// The connection name a query gets for a caller's NombreDatabase: "Database"
// or empty: the database of Database; "DatabaseGeneral", "DatabaseAlt":
// theirs; "?" + name: the name; any other text ("master" too) as it stands.
QString NombreConexionSQL(const QString &NombreDatabase);

// The plain message box of the service form ("ShowMessage"). Until the form
// registers its own, the text goes out as an information message.
void RegistrarShowMessage(std::function<void(const QString &Texto)> Mostrar);
void ShowMessageServicio(const QString &Texto);

// The application-incident entry of the service form. Until the form
// registers its own, incidents are not recorded.
void RegistrarGeneracionIncidencia(
    std::function<void(const QString &Descripcion, const QString &Condiciones, TComponent *Sender)> Registrar);
void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones, TComponent *Sender);

// The NULL comparisons of a statement that is opened made valid: "=NULL" and
// "= NULL" become " IS NULL "; with ForzarNULL also " = ''". The contents of
// string literals are never touched.
QString AjustarComparacionesNulas(const QString &SentenciaSQL, bool ForzarNULL);

// Runs one statement; rows by CR LF, fields by "|" unless the options say
// otherwise (see the options of the service). A failure returns the text
// beginning "Error." (shown unless "Silenciosa") and marks an open
// transaction as failed. "SoloLectura" (statements users typed) runs one
// statement that may not write; a write is refused with its error.
QString EjecutarSentenciaSQL(const QString &SentenciaSQL, const QString &NombreDatabase = {},
                             const QString &Opciones = {});
// EjecutarSentenciaSQL with a result cache in the caller's list (one line
// per statement, "=" and line breaks escaped, the oldest line dropped past
// 20000), used when BufferActivado or the option "BufferActivado" is on.
QString EjecutarSentenciaSQLBuffer(const QString &SentenciaSQL, QStringList &Buffer, const QString &NombreDatabase = {},
                                   const QString &Opciones = {}, bool BufferActivado = false);

// The same service under its second name.
QString EjecutarSentenciaADOSQL(const QString &SentenciaSQL, const QString &NombreDatabase = {},
                                const QString &Opciones = {});

// The plain-connection form: the statement runs on Conexion, or, without one,
// on the connection the name chooses ("Database" or empty, "DatabaseAlt", any
// other database). Only a SELECT is opened; its rows come back by CR LF,
// fields by "|" (memo line breaks as "DelimitadorCRLFMemo=", default a blank),
// without header, INI form or table creation.
QString EjecutarSentenciaADOSQL(const std::shared_ptr<sql::Connection> &Conexion, const QString &SentenciaSQL,
                                const QString &NombreDatabase, const QString &Opciones);

// Builds "INSERT INTO table (fields) VALUES (values)" from the lines
// table, Campo=Valor... and runs it; true when it ran without a result.
bool InsertSQL(const QString &ListaParametros, const QString &NombreDatabase = {}, const QString &Opciones = {});

// Opens ("Open") or executes ("ExecSQL") a query the caller prepared; without
// either word the statement decides. A missing table is created once and the
// query run again. "Silencio" keeps failures quiet; "Temporal" (with "Open")
// copies the rows into a temporary table of the general database and reopens
// the query on it, NombreTemporal giving that table's name (without it the
// copy fails: the query is closed and false returned).
bool EjecutarQuery(TQVNQuery &Query, QString Modo, const std::function<QString()> &NombreTemporal = {});

// The same for a plain query: without a connection of its own it runs on the
// active company's database; only "SELECT" and "(SELECT" as first word open
// it. "TimeOut=" + seconds in Modo limits each run (0 or absent: no limit);
// a run past it asks whether to go on without a limit ("Silencio": false at
// once). An "E_FAIL" or "Error no especificado" failure is run again without
// a limit. Every retry counts against ReintentosQuerySinLimite; the last
// failure, and a missing table that cannot be created, is reported like any
// other and marks the open transaction.
bool EjecutarQuery(TADOQuery &Query, QString Modo);

// Gives the query a parameter with that name, direction, data type and size.
// A parameter of that name the query already has (from a ":Name" of its SQL
// text) takes them instead of being doubled, so the value binds to one.
TParameter *CrearParametro(TADOQuery &Query, const QString &Nombre, TParameterDirection Direccion, TFieldType Tipo,
                           int Tamano);
constexpr int ReintentosQuerySinLimite = 2;

// Field names of a table in the installation's structure text, its user
// fields (CAMPOUSR) after its own; "IncluirTipo" as GetCamposTablaFromScript.
QString GetCamposTablaFromArchivoCfg(const QString &NombreTabla, const QString &Opciones = {});

// The structure lines of a table as its database's catalogue describes it
// (NombreBaseDatos empty: the general database for a general table, else the
// active company's): its columns in order, then its indexes (the primary key
// as "<Primary>", whose columns get the key mark "*"). Empty, with the reason
// shown, when the catalogue cannot be read.
QString GetScriptCfgTablaFromDB(const QString &NombreTabla, const QString &NombreBaseDatos = {});

// True when the table exists in the database of the connection name
// (empty: DatabaseGeneral for a general table, else Database). The resolved
// form is what the layers that already resolved the name pass on.
bool ExisteTabla(const TNombreTabla &Nombre, const QString &NombreDatabase = {});
bool ExisteTabla(const QString &NombreTabla, const QString &NombreDatabase = {});

// Creates the missing tables a statement names; true when none was missing or
// every creation succeeded.
bool CreacionTablasSentenciaSQL(const QString &SentenciaSQL, const QString &NombreDataBase);

// Creates one table of the structure text (empty: the installation's; a text
// holding "Tabla Temporal": that temporary table; else main file ";" special
// file) in the database of the connection name. False when the table exists or
// could not be created; a failing statement rolls the creation back. Creating
// the table named EMPRESA also writes company 1 and creates its database
// when that database is not there yet.
bool CreacionTablaSQLOk(const TNombreTabla &Nombre, const QString &NombreDataBase, const QString &ArchivoCfg = {});
bool CreacionTablaSQLOk(const QString &NombreTabla, const QString &NombreDataBase, const QString &ArchivoCfg = {});

// Creates and configures a database on the server; failures are errors ("E").
bool CreacionBaseDatosOK(const QString &NombreBD);
// Company n's database, made with every company table and the installation's
// print formats (EmpresaNueva.h).
bool CreacionBDEmpresaOK(int CodEmpresa);

// The server's @@VERSION, kept by the connection at start-up; it chooses the
// compatibility level of a new database.
const QString &VersionSQLServer();
void SetVersionSQLServer(const QString &Version);

} // namespace qvn
