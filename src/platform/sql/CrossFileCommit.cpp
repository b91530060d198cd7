/*
 * Makes a transaction that wrote several SQLite files end in all of them or in none. Between Begin
 * and Commit the pre-update hook collects the old rows in memory; Commit stores them as undo rows
 * inside the same transaction, puts a note beside each file, runs COMMIT and removes the notes. A
 * note found later leads to Repair, which opens the noted files on a handle of its own and undoes
 * the commit where only some of them hold it. The scheme rests on that order: undo rows, notes on
 * disk, COMMIT, removal of the notes.
 */
#include "CrossFileCommit.h"

#include "Functions.h"
#include "Session.h"
#include "SqliteValues.h"
#include "WordIndex.h"

#include <platform/os/Paths.h>
#include <platform/rtl/ScopeGuard.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace qvn::sql {

namespace {

// The data folder's lock under which notes are written, removed and repaired (a name of NamedLocks that
// no text of the program takes).
const QString kNotesLock = QStringLiteral("\x01qvn commit notes");
const QByteArray kNoteHeader = QByteArrayLiteral("qvn-commit ");

QByteArray Quoted(const QByteArray &name)
{
    QByteArray quoted = name;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

// A value as bytes: its kind, then an 8-byte number or a 4-byte length and the bytes.
void EncodeValue(QByteArray &out, sqlite3_value *value)
{
    // A null pointer is taken as NULL, which is written as its kind byte alone. Integer 7 takes 1
    // + 8 = 9 bytes, the text 'abc' 1 + 4 + 3 = 8. BindEncoded must read the same layout, as no
    // count of values is stored.
    const int type = value ? sqlite3_value_type(value) : SQLITE_NULL;
    out.append(static_cast<char>(type));
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 n = sqlite3_value_int64(value);
        out.append(reinterpret_cast<const char *>(&n), sizeof n);
    } else if (type == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(value);
        out.append(reinterpret_cast<const char *>(&d), sizeof d);
    } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const void *bytes =
            type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(value)) : sqlite3_value_blob(value);
        // The length is asked after the text, since sqlite3_value_text may convert the value to
        // UTF-8 and change its byte count.
        const qint32 length = sqlite3_value_bytes(value);
        out.append(reinterpret_cast<const char *>(&length), sizeof length);
        out.append(static_cast<const char *>(bytes), length);
    }
}

// Binds the encoded values from parameter `first` on; the count bound.
int BindEncoded(sqlite3_stmt *stmt, int first, const QByteArray &row)
{
    int index = first;
    for (qsizetype at = 0; at < row.size(); ++index) {
        const int type = row[at++];
        if (type == SQLITE_INTEGER) {
            sqlite3_int64 n;
            std::memcpy(&n, row.constData() + at, sizeof n);
            at += sizeof n;
            sqlite3_bind_int64(stmt, index, n);
        } else if (type == SQLITE_FLOAT) {
            double d;
            std::memcpy(&d, row.constData() + at, sizeof d);
            at += sizeof d;
            sqlite3_bind_double(stmt, index, d);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            qint32 length;
            std::memcpy(&length, row.constData() + at, sizeof length);
            at += sizeof length;
            // SQLITE_TRANSIENT has SQLite copy the bytes, so the statement does not depend on the
            // row's buffer. An empty blob is bound with a pointer that is not null, and so comes
            // back empty, not as NULL.
            if (type == SQLITE_TEXT)
                sqlite3_bind_text(stmt, index, row.constData() + at, length, SQLITE_TRANSIENT);
            else
                sqlite3_bind_blob(stmt, index, row.constData() + at, length, SQLITE_TRANSIENT);
            at += length;
        } else {
            sqlite3_bind_null(stmt, index);
        }
    }
    return index - first;
}

// A statement of a handle of the repair's, finalized on leaving.
struct Prepared
{
    // Stays null when the text does not prepare. SQLite tolerates binding to or finalizing a null
    // statement, so callers may bind first and test stmt afterwards.
    sqlite3_stmt *stmt = nullptr;
    Prepared(sqlite3 *db, const QByteArray &sql) { sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr); }
    ~Prepared() { sqlite3_finalize(stmt); }
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;
};

[[noreturn]] void Fail(sqlite3 *db, int rc, const QString &what)
{
    throw MakeError(rc, QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" (") + what + QLatin1Char(')'));
}

void Run(sqlite3 *db, const QByteArray &sql)
{
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail(db, rc, QString::fromUtf8(sql));
}

// A table whose rows a repair undid has its word index filled anew from its rows (WordIndex.h).
void RefillWordIndex(sqlite3 *db, const QByteArray &schema, const QString &table, const QString &note)
{
    QStringList columns;
    {
        Prepared names(db, "SELECT name FROM " + schema + ".pragma_table_info(?1)");
        const QByteArray index = WordIndexName(table).toUtf8();
        sqlite3_bind_text(names.stmt, 1, index.constData(), static_cast<int>(index.size()), SQLITE_TRANSIENT);
        while (names.stmt && sqlite3_step(names.stmt) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(names.stmt, 0)));
    }
    if (columns.isEmpty())
        return;
    const QString name = QString::fromUtf8(schema);
    const int rc =
        sqlite3_exec(db, WordIndexFillSql(name, table, columns).toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail(db, rc, note);
}

// Writes the file whole, on disk, before it takes the name: a note is never read half-written.
bool WriteDurably(const QByteArray &path, const QByteArray &content)
{
    const QByteArray temporary = path + ".tmp";
    if (!CreateDataFile(QString::fromLocal8Bit(temporary)))
        return false;
    const int fd = ::open(temporary.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A short write counts as a failure. The fsync precedes the rename, or a power cut could leave
    // the final name on a file whose content never reached the disk.
    const bool written = ::write(fd, content.constData(), content.size()) == content.size() && ::fsync(fd) == 0;
    ::close(fd);
    return written && ::rename(temporary.constData(), path.constData()) == 0;
}

void SyncFile(const QByteArray &path, int flags = 0)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renaming and unlinking change the folder, so they are sure to outlast a power cut only once the
// folder itself is synced.
void SyncFolder(const QByteArray &folder)
{
    SyncFile(folder, O_DIRECTORY);
}

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(slash);
}

} // namespace

CrossFileCommit::CrossFileCommit(Session &session) : session_(session)
{
    // SQLite keeps one pre-update hook per connection and hands this pointer back at every call:
    // the object has to stay alive while the handle can change rows.
    sqlite3_preupdate_hook(session_.Handle(), &CrossFileCommit::Noted, this);
}

CrossFileCommit::~CrossFileCommit() = default;

QByteArray CrossFileCommit::NoteOf(const QString &path)
{
    return path.toLocal8Bit() + "-commit";
}

int CrossFileCommit::Intern(QList<QByteArray> &names, QHash<QByteArray, int> &index, const char *name)
{
    // The lookup borrows SQLite's characters, sparing a copy for each changed row; the key stored
    // below is the list's own copy. The first name gets 0, the next new one 1, a repeated name its
    // old number.
    const QByteArray key = QByteArray::fromRawData(name, static_cast<qsizetype>(std::strlen(name)));
    if (auto it = index.constFind(key); it != index.constEnd())
        return *it;
    names << QByteArray(name);
    index.insert(names.back(), static_cast<int>(names.size() - 1));
    return static_cast<int>(names.size() - 1);
}

void CrossFileCommit::Noted(void *self, sqlite3 *db, int op, const char *schema, const char *table, long long before,
                            long long after)
{
    auto *record = static_cast<CrossFileCommit *>(self);
    // A word index's own tables are not noted: a repair fills the index anew from its table.
    if (!record->noting_ || std::strcmp(schema, "temp") == 0 || std::strncmp(table, "__qvn_undo", 10) == 0 ||
        std::strncmp(table, "sqlite_", 7) == 0 ||
        std::strncmp(table, kWordIndexPrefix, std::strlen(kWordIndexPrefix)) == 0)
        return;
    Change change{};
    change.schema = record->Intern(record->schemas_, record->schemaIndex_, schema);
    change.table = record->Intern(record->tables_, record->tableIndex_, table);
    // An insert has only a row after, a delete only one before, an update both: moving a row from
    // rowid 5 to 8 gives before 5 and after 8.
    change.hadRow = op != SQLITE_INSERT;
    change.hasRow = op != SQLITE_DELETE;
    change.before = change.hadRow ? before : 0;
    change.after = change.hasRow ? after : 0;
    if (change.hadRow) {
        const int count = sqlite3_preupdate_count(db);
        for (int i = 0; i < count; ++i) {
            sqlite3_value *value = nullptr;
            sqlite3_preupdate_old(db, i, &value);
            EncodeValue(change.row, value);
        }
    }
    // A schema enters written_ only along with a change of its own, so each written file later
    // gets at least one undo row, which Repair takes as the sign that the file committed.
    if (!record->written_.contains(change.schema))
        record->written_ << change.schema;
    record->changes_.push_back(std::move(change));
}

void CrossFileCommit::Begin(bool severalFiles)
{
    // Forget also switches noting off, so the flag has to be set after it.
    Forget();
    noting_ = severalFiles;
}

void CrossFileCommit::Forget()
{
    noting_ = false;
    changes_.clear();
    written_.clear();
}

void CrossFileCommit::WriteUndo(qint64 id, int schema)
{
    sqlite3 *db = session_.Handle();
    const QByteArray name = Quoted(schemas_[schema]);
    // Rows of earlier commits are deleted, as are those of an attempt whose COMMIT failed with the
    // transaction still open.
    session_.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.\"__qvn_undo\" (id INTEGER, seq INTEGER, tbl TEXT, "
                                 "before INTEGER, after INTEGER, row BLOB); DELETE FROM %1.\"__qvn_undo\"")
                      .arg(QString::fromUtf8(name)));
    Prepared insert(db, "INSERT INTO " + name + ".\"__qvn_undo\" VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!insert.stmt)
        session_.Fail(sqlite3_errcode(db));
    qint64 seq = 0;
    // These inserts fire the hook too. Noted ignores the undo table; otherwise changes_ would grow
    // while this loop walks it.
    for (const Change &change : changes_) {
        // Counted before the schema test, so the numbers run over all files: changes to schemas 0,
        // 1, 0 give schema 0 the numbers 1 and 3. Repair needs only their order.
        ++seq;
        if (change.schema != schema)
            continue;
        sqlite3_bind_int64(insert.stmt, 1, id);
        sqlite3_bind_int64(insert.stmt, 2, seq);
        const QByteArray &table = tables_[change.table];
        sqlite3_bind_text(insert.stmt, 3, table.constData(), static_cast<int>(table.size()), SQLITE_STATIC);
        // NULL in before marks an insert, NULL in after a delete. Repair goes by these, since 0 is
        // itself a valid rowid.
        change.hadRow ? sqlite3_bind_int64(insert.stmt, 4, change.before) : sqlite3_bind_null(insert.stmt, 4);
        change.hasRow ? sqlite3_bind_int64(insert.stmt, 5, change.after) : sqlite3_bind_null(insert.stmt, 5);
        change.hadRow ? sqlite3_bind_blob(insert.stmt, 6, change.row.constData(), static_cast<int>(change.row.size()),
                                          SQLITE_STATIC)
                      : sqlite3_bind_null(insert.stmt, 6);
        const int rc = sqlite3_step(insert.stmt);
        sqlite3_reset(insert.stmt);
        if (rc != SQLITE_DONE)
            session_.Fail(rc);
    }
}

void CrossFileCommit::Commit(bool mainSynced)
{
    sqlite3 *db = session_.Handle();
    // A single written file needs no note, as SQLite commits it whole. If COMMIT throws, Forget is
    // not reached and the noted changes stay for another try.
    if (!noting_ || written_.size() < 2) {
        session_.Exec(QStringLiteral("COMMIT"));
        Forget();
        return;
    }
    NamedLocks &locks = session_.Locks();
    // Held until the function ends, so that RepairLeftCommits, which takes the same lock, cannot
    // mistake this running commit for one left behind.
    locks.Acquire(kNotesLock, session_.BusyTimeout());
    const auto unlock = OnScopeExit([&] { locks.Release(kNotesLock); });
    // The shift leaves 0 to 2^62 - 1 and adding one gives 1 to 2^62: it fits a signed 64-bit
    // number and is never 0, which toLongLong returns for a text that is no number.
    const qint64 id = static_cast<qint64>(QRandomGenerator::global()->generate64() >> 2) + 1;
    for (int schema : std::as_const(written_))
        WriteUndo(id, schema);
    QByteArray content = kNoteHeader + QByteArray::number(id) + '\n';
    std::vector<QByteArray> notes;
    for (int schema : std::as_const(written_)) {
        const QByteArray path = sqlite3_db_filename(db, schemas_[schema].constData());
        // Only the file name is kept: '/data/a.db' becomes 'a.db'. Repair looks for it in the
        // note's own folder, so the files must share one folder.
        content += path.mid(path.lastIndexOf('/') + 1) + '\n';
        notes.push_back(path + "-commit");
    }
    const auto removeNotes = [&] {
        for (const QByteArray &note : notes)
            ::unlink(note.constData());
        SyncFolder(FolderOf(notes.front()));
    };
    // Every file gets the same content, so whichever is used next leads to all the others. On
    // failure nothing has been committed yet.
    for (const QByteArray &note : notes)
        if (!WriteDurably(note, content)) {
            const int error = errno;
            removeNotes();
            throw SqlError(SqlError::Kind::General,
                           QStringLiteral("The commit over several files cannot be noted beside '%1'. (%2)")
                               .arg(QString::fromLocal8Bit(note), QString::fromLocal8Bit(std::strerror(error))));
        }
    // The notes' names must be on disk before COMMIT, or a power cut could leave one file
    // committed and no note to tell of it.
    SyncFolder(FolderOf(notes.front()));
    try {
        session_.Exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Some files may have committed: unless the transaction is still open (nothing committed), the notes
        // are repaired now, so that no file keeps the transaction.
        if (sqlite3_get_autocommit(db))
            for (const QByteArray &note : notes)
                Repair(QString::fromLocal8Bit(note));
        // The first Repair that succeeds removes the notes itself. If Repair throws, this line is
        // not reached and the notes left wait for a later repair.
        removeNotes();
        throw;
    }
    if (!mainSynced)
        SyncFile(QByteArray(sqlite3_db_filename(db, "main")) + "-wal");
    Forget();
    // Stopped before this, the next repair finds the commit in every file, undoes nothing and only
    // removes the notes.
    removeNotes();
}

void CrossFileCommit::RepairLeftCommits(const std::vector<QByteArray> &notes)
{
    for (const QByteArray &note : notes) {
        // The paths are those of the notes, as NoteOf gives them. This test without the lock keeps
        // the case of no note cheap; Repair opens the note again under the lock, as it may have
        // gone during the wait.
        if (::access(note.constData(), F_OK) != 0)
            continue;
        NamedLocks &locks = session_.Locks();
        locks.Acquire(kNotesLock, session_.BusyTimeout());
        const auto unlock = OnScopeExit([&] { locks.Release(kNotesLock); });
        Repair(QString::fromLocal8Bit(note));
    }
}

// The caller must hold kNotesLock. The undoing is one transaction on one handle: an error before
// its COMMIT leaves by exception, closing the handle rolls back, and the notes remain for a later
// call.
void CrossFileCommit::Repair(const QString &note)
{
    QFile file(note);
    if (!file.open(QIODevice::ReadOnly))
        return; // repaired, or its commit ended, meanwhile
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    const QByteArray folder = FolderOf(note.toLocal8Bit());
    if (lines.isEmpty() || !lines[0].startsWith(kNoteHeader)) {
        ::unlink(note.toLocal8Bit().constData());
        return;
    }
    const qint64 id = lines[0].mid(kNoteHeader.size()).toLongLong();
    QList<QByteArray> files;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            files << lines[i];
    if (files.isEmpty()) {
        ::unlink(note.toLocal8Bit().constData());
        return;
    }

    // A handle of its own: triggers off and checks not tested, so each row comes back exactly as it was.
    FunctionHost host; // the collations of the files' indexes
    host.spid = [] { return 0; };
    host.tranCount = [] { return 1; };
    host.dateFormat = [] { return QStringLiteral("mm/dd/yyyy"); };
    host.databaseName = [] { return QString(); };
    sqlite3 *db = nullptr;
    const auto close = OnScopeExit([&] { sqlite3_close_v2(db); });
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database that would
    // pass for one without the commit.
    int rc = sqlite3_open_v2((folder + '/' + files[0]).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        Fail(db, rc, note);
    InstallFunctions(db, &host);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_busy_timeout(db, session_.BusyTimeout());
    // Runs parallel to files: a.db, b.db, c.db become main, f1, f2, whatever their schemas were in
    // the session.
    QList<QByteArray> schemas{QByteArrayLiteral("main")};
    for (qsizetype i = 1; i < files.size(); ++i) {
        schemas << "f" + QByteArray::number(i);
        Prepared attach(db, "ATTACH DATABASE ?1 AS " + schemas.back());
        const QByteArray path = folder + '/' + files[i];
        sqlite3_bind_text(attach.stmt, 1, path.constData(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
        rc = attach.stmt ? sqlite3_step(attach.stmt) : sqlite3_errcode(db);
        if (rc != SQLITE_DONE)
            Fail(db, rc, note);
    }
    Run(db, "PRAGMA ignore_check_constraints = 1");
    // With the files attached beforehand, this takes the write lock on all of them, so no other
    // connection can change which ones hold the commit.
    Run(db, "BEGIN IMMEDIATE");
    if (::access(note.toLocal8Bit().constData(), F_OK) != 0)
        return; // its writer ended it while this waited for the files (closing the handle rolls back)
    std::vector<bool> holds;
    for (const QByteArray &schema : std::as_const(schemas)) {
        // A file without the undo table fails to prepare and counts as not holding the commit.
        Prepared has(db, "SELECT 1 FROM " + schema + ".\"__qvn_undo\" WHERE id = ?1 LIMIT 1");
        sqlite3_bind_int64(has.stmt, 1, id);
        holds.push_back(has.stmt && sqlite3_step(has.stmt) == SQLITE_ROW);
    }
    // {true, true} is a whole commit and is left alone; {true, false} undoes the first file;
    // {false, false} has nothing to undo.
    if (std::find(holds.begin(), holds.end(), false) != holds.end()) {
        for (qsizetype i = 0; i < schemas.size(); ++i) {
            if (!holds[i])
                continue;
            const QByteArray &schema = schemas[i];
            // In reverse, each change meets the rows as it left them; a change a savepoint or a failed
            // statement took back meets them as they were before it, so its row is put back over itself.
            Prepared undo(db, "SELECT tbl, before, after, row FROM " + schema +
                                  ".\"__qvn_undo\" WHERE id = ?1 ORDER BY seq DESC");
            if (!undo.stmt)
                Fail(db, sqlite3_errcode(db), note);
            sqlite3_bind_int64(undo.stmt, 1, id);
            QSet<QByteArray> undone;
            while ((rc = sqlite3_step(undo.stmt)) == SQLITE_ROW) {
                undone.insert(reinterpret_cast<const char *>(sqlite3_column_text(undo.stmt, 0)));
                const QByteArray table =
                    schema + '.' + Quoted(reinterpret_cast<const char *>(sqlite3_column_text(undo.stmt, 0)));
                if (sqlite3_column_type(undo.stmt, 2) != SQLITE_NULL) {
                    // The row after goes first: for a move from rowid 5 to 8, row 8 is deleted,
                    // then row 5 put back. A rowid no longer there deletes nothing and is no
                    // error.
                    Prepared remove(db, "DELETE FROM " + table + " WHERE rowid = ?1");
                    sqlite3_bind_int64(remove.stmt, 1, sqlite3_column_int64(undo.stmt, 2));
                    if (!remove.stmt || (rc = sqlite3_step(remove.stmt)) != SQLITE_DONE)
                        Fail(db, rc, note);
                }
                if (sqlite3_column_type(undo.stmt, 1) == SQLITE_NULL)
                    continue;
                const QByteArray row(static_cast<const char *>(sqlite3_column_blob(undo.stmt, 3)),
                                     sqlite3_column_bytes(undo.stmt, 3));
                // For columns a and b this builds (rowid, "a", "b") VALUES (?1, ?2, ?3). The
                // encoded values follow the table's column order, hence BindEncoded starts at 2.
                QByteArray columns = "rowid", values = "?1";
                {
                    Prepared names(db, "SELECT name FROM " + schema + ".pragma_table_info(?1)");
                    const QByteArray bare = reinterpret_cast<const char *>(sqlite3_column_text(undo.stmt, 0));
                    sqlite3_bind_text(names.stmt, 1, bare.constData(), static_cast<int>(bare.size()), SQLITE_TRANSIENT);
                    for (int n = 2; names.stmt && sqlite3_step(names.stmt) == SQLITE_ROW; ++n) {
                        columns += ", " + Quoted(reinterpret_cast<const char *>(sqlite3_column_text(names.stmt, 0)));
                        values += ", ?" + QByteArray::number(n);
                    }
                }
                Prepared restore(db, "INSERT OR REPLACE INTO " + table + " (" + columns + ") VALUES (" + values + ")");
                if (!restore.stmt)
                    Fail(db, sqlite3_errcode(db), note);
                sqlite3_bind_int64(restore.stmt, 1, sqlite3_column_int64(undo.stmt, 1));
                BindEncoded(restore.stmt, 2, row);
                if ((rc = sqlite3_step(restore.stmt)) != SQLITE_DONE)
                    Fail(db, rc, note);
            }
            if (rc != SQLITE_DONE)
                Fail(db, rc, note);
            for (const QByteArray &table : std::as_const(undone))
                RefillWordIndex(db, schema, QString::fromUtf8(table), note);
            // Deleted in the same transaction as the undoing, so once that commits this file no
            // longer counts as holding the commit.
            Prepared done(db, "DELETE FROM " + schema + ".\"__qvn_undo\" WHERE id = ?1");
            sqlite3_bind_int64(done.stmt, 1, id);
            if (!done.stmt || (rc = sqlite3_step(done.stmt)) != SQLITE_DONE)
                Fail(db, rc, note);
        }
    }
    // A whole commit keeps its undo rows (the next commit over several files clears them): were they cleared
    // here and this stopped half-way, the files still holding them would be undone by the next repair.
    Run(db, "COMMIT");
    // The notes go only after the COMMIT: should it stop half-way, they lead the next repair to
    // the files still holding the undo rows.
    for (const QByteArray &name : std::as_const(files)) {
        QFile other(QString::fromLocal8Bit(folder + '/' + name + "-commit"));
        // A note with another number belongs to another commit and stays. The trimming drops the
        // newline that readLine keeps.
        if (other.open(QIODevice::ReadOnly) && other.readLine().trimmed() == lines[0].trimmed())
            other.remove();
    }
    SyncFolder(folder);
}

} // namespace qvn::sql
