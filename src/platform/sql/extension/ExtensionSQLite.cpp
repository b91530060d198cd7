// The program's collations and SQL functions as an extension the standard
// sqlite3 shell loads (".load libqvnsqlite"), so that its data files can be
// read and written outside the program: the column checks, text comparisons
// under the program's collation and the triggers' functions answer there as
// in the program. The shell and the extension share Debian's libsqlite3, so
// the functions are installed through the library itself.
#include <platform/sql/Functions.h>

#include <QFileInfo>
#include <QString>

#include <sqlite3.h>

namespace {

// What the functions ask of the program's session, answered for a shell's
// connection: no session number, its transaction as SQLite sees it, the
// program's default date format and the file's name as the database's.
qvn::sql::FunctionHost *AnfitrionShell(sqlite3 *db)
{
    auto *host = new qvn::sql::FunctionHost;
    host->spid = [] { return 0; };
    host->tranCount = [db] { return sqlite3_get_autocommit(db) ? 0 : 1; };
    host->dateFormat = [] { return QStringLiteral("mm/dd/yyyy"); };
    host->databaseName = [db] {
        return QFileInfo(QString::fromUtf8(sqlite3_db_filename(db, "main"))).completeBaseName().toUpper();
    };
    return host;
}

} // namespace

// The entry the shell finds by the library's name; the host stays with the
// connection, freed with a function whose only task is to hold it.
extern "C" __attribute__((visibility("default"))) int sqlite3_qvnsqlite_init(sqlite3 *db, char **,
                                                                             const sqlite3_api_routines *)
{
    qvn::sql::FunctionHost *host = AnfitrionShell(db);
    qvn::sql::InstallFunctions(db, host);
    sqlite3_create_function_v2(
        db, "qvn_shell_host", 0, SQLITE_UTF8, host,
        [](sqlite3_context *c, int, sqlite3_value **) { sqlite3_result_null(c); }, nullptr, nullptr,
        [](void *h) { delete static_cast<qvn::sql::FunctionHost *>(h); });
    return SQLITE_OK;
}
