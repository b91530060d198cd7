/*
 * Keeps one row per live session in a small SQLite file in the data folder, and derives each
 * session's number from its row id. Every call opens the file afresh through File and closes it on
 * return, so nothing is kept in the process between calls and SQLite's own locking orders the
 * processes. Allocate clears out rows of ended processes, then inserts its own; Release deletes a
 * row by the number Allocate gave; Processes lists what is there. Only Allocate reports failure,
 * by throwing: the other two do nothing or return what they could read.
 */
#include "SessionRegister.h"

#include "SqlDate.h"
#include "SqlEngine.h"
#include <platform/os/Clock.h>

#include <platform/os/Paths.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>
#include <sqlite3.h>

namespace qvn::sql::SessionRegister {

namespace {

// Row ids start at 1, so id 1 is session 51 and id 3 is session 53; Release turns the number back
// into the id.
constexpr int kFirstSpid = 51; // the server's first user session

// Owns the connection for the length of one call. A null Handle() means the open failed, so
// callers test it before they use it.
class File
{
public:
    explicit File(const QString &folder)
    {
        const QString path = folder + QStringLiteral("/.sessions.db");
        CreateDataFile(path); // when it cannot, the open below says why
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            // SQLite may hand out a handle even when the open fails, and it must still be closed.
            // Null then marks the failure, and closing null in the destructor does nothing.
            sqlite3_close_v2(db_);
            db_ = nullptr;
            return;
        }
        // Set before the first statement, so that the statements below also wait, up to ten
        // seconds, for another process holding the file.
        sqlite3_busy_timeout(db_, 10000);
        // AUTOINCREMENT keeps the id of a deleted row from being given again, so a number once
        // held by an ended session does not come back for a new one. The result is not looked at
        // here: without the table, the callers' own prepare fails.
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE IF NOT EXISTS spid(id INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER, host TEXT, "
                     "username TEXT, program TEXT, login_time TEXT)",
                     nullptr, nullptr, nullptr);
    }
    ~File() { sqlite3_close_v2(db_); }
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    sqlite3 *Handle() const { return db_; }
    QString Error() const { return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("cannot open"); }

private:
    sqlite3 *db_ = nullptr;
};

void BindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, as utf8 is gone when this function returns.
    sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

QString ColumnText(sqlite3_stmt *stmt, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                             sqlite3_column_bytes(stmt, i));
}

// Drops the rows of processes of this machine that no longer run.
void DropEnded(sqlite3 *db, const QString &host)
{
    // Collected first and deleted after the query is finalized, so that no row is removed under
    // the running read.
    std::vector<qint64> ended;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT DISTINCT pid FROM spid WHERE host = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
        BindText(stmt, 1, host);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const qint64 pid = sqlite3_column_int64(stmt, 0);
            // A process id means something only on its own machine, hence the query by host: rows
            // of other hosts stay whatever /proc says here.
            if (!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
                ended.push_back(pid);
        }
    }
    sqlite3_finalize(stmt);
    for (qint64 pid : ended) {
        if (sqlite3_prepare_v2(db, "DELETE FROM spid WHERE host = ?1 AND pid = ?2", -1, &stmt, nullptr) == SQLITE_OK) {
            BindText(stmt, 1, host);
            sqlite3_bind_int64(stmt, 2, pid);
            sqlite3_step(stmt);
        }
        sqlite3_finalize(stmt);
    }
}

} // namespace

int Allocate(const QString &folder)
{
    File file(folder);
    if (!file.Handle())
        throw SqlError(
            SqlError::Kind::General,
            QStringLiteral("No se puede abrir el registro de sesiones de la carpeta de datos %1: compruebe que "
                           "existe y que se puede escribir en ella. (%2)")
                .arg(folder, file.Error()));
    const QString host = QSysInfo::machineHostName();
    DropEnded(file.Handle(), host);
    sqlite3_stmt *stmt = nullptr;
    int spid = 0;
    int rc = SQLITE_ERROR;
    if (sqlite3_prepare_v2(file.Handle(),
                           "INSERT INTO spid(pid, host, username, program, login_time) VALUES (?1, ?2, ?3, ?4, ?5)", -1,
                           &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(stmt, 1, QCoreApplication::applicationPid());
        BindText(stmt, 2, host);
        BindText(stmt, 3, qEnvironmentVariable("USER"));
        BindText(stmt, 4, QCoreApplication::applicationName());
        BindText(stmt, 5, SqlDate::FromDateTime(Clock::Now()).ToStored());
        rc = sqlite3_step(stmt);
        // The last row id belongs to this connection, so an insert made by another process
        // meanwhile cannot change it. spid stays 0 on failure, which no real number can be.
        if (rc == SQLITE_DONE)
            spid = static_cast<int>(sqlite3_last_insert_rowid(file.Handle())) + kFirstSpid - 1;
    }
    sqlite3_finalize(stmt);
    // The low byte is the primary code: an extended one such as 1032 gives 8, SQLITE_READONLY.
    if (spid == 0 && (rc & 0xFF) == SQLITE_READONLY)
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("No se puede escribir en la carpeta de datos %1: es de solo lectura. (%2)")
                           .arg(folder, file.Error()));
    if (spid == 0)
        throw SqlError(SqlError::Kind::Locked, QStringLiteral("Record locked by another user. (%1)").arg(file.Error()));
    return spid;
}

// When the row cannot be deleted it stays until this process has ended and a later Allocate on the
// same machine drops it.
void Release(const QString &folder, int spid)
{
    File file(folder);
    if (!file.Handle())
        return;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(file.Handle(), "DELETE FROM spid WHERE id = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(stmt, 1, spid - kFirstSpid + 1);
        sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
}

// Does not drop ended processes itself, so their rows are listed until the next Allocate on their
// machine.
std::vector<Process> Processes(const QString &folder)
{
    std::vector<Process> processes;
    File file(folder);
    if (!file.Handle())
        return processes;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(file.Handle(), "SELECT id, pid, host, username, program, login_time FROM spid ORDER BY id",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Process p;
            p.spid = sqlite3_column_int(stmt, 0) + kFirstSpid - 1;
            p.pid = sqlite3_column_int64(stmt, 1);
            p.host = ColumnText(stmt, 2);
            p.user = ColumnText(stmt, 3);
            p.program = ColumnText(stmt, 4);
            p.loginTime = ColumnText(stmt, 5);
            processes.push_back(p);
        }
    }
    sqlite3_finalize(stmt);
    return processes;
}

} // namespace qvn::sql::SessionRegister
