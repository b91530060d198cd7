// The service form's connection at start-up, without its window: Database is
// pointed at the model database and DatabaseGeneral at the general database,
// each created only when it is missing; a refused SQL password is asked for
// again; then the server's version, session and the TXIDIOMA collation are
// read. The service form calls ConectarBasesDatosServicio from its creation
// and ends the program when it returns false (the reason has been shown).
// The SQL password travels only into the connection parameters and, scrambled,
// into the INI file: it is never logged or shown.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

class TQVNDatabase;

// What the connection learned of the server.
struct DatosServidor
{
    QString VersionSQLServer;
    int IdProcesoServidor = 0;
    QString IntercalacionTXIDIOMA;
};

// The connection settings of a connection component: alias and database,
// isolation, server, user, password, provider and authentication. With
// Windows authentication the SQL user and password are emptied for the run.
void ConfigurarConexionServicio(TQVNDatabase &Conexion, const QString &BaseDatos);

// True for an engine message that says the login was refused.
bool EsErrorInicioSesion(const QString &Mensaje);

// Connects Database and DatabaseGeneral of the registered service form. A
// missing database is created; a refused password is asked for (a blank one
// only after confirmation) and, once accepted, handed scrambled to
// GrabarClaveINI for the INI file; the questions end after a few rounds. Any
// other failure shows "¡Imposible iniciar la aplicación!. Motivo: " + the
// reason as an error and returns false.
bool ConectarBasesDatosServicio(const std::function<void(const QString &ClaveEncriptada)> &GrabarClaveINI,
                                DatosServidor &Servidor);

// The tables the start-up opens before any data module exists: the user
// fields (CAMPOUSR) and the companies (EMPRESA, whose creation writes company
// 1 and creates its database), each created when missing. False when one
// could not be created (the reason has been shown); the start then ends.
bool TablasArranqueOK();

// Creates each table of the structure file that is missing: a general table
// on DatabaseGeneral, any other on Database. False when one could not be
// created (the reason has been shown); the others are still tried.
bool ExistenciaTablasOK(const QStringList &Tablas);

// "SELECT @@VERSION" with every run of blanks collapsed into one.
QString GetVersionSQLServer();

// How many password rounds the start-up offers before it gives up.
constexpr int IntentosClaveSQL = 3;

} // namespace qvn
