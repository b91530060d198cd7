// The engine's own record of a transaction that writes several database files,
// so that it commits all of them or none although each file keeps a write-ahead
// log, which SQLite commits file by file (SqlEngine.h says why).
//
// While a session with other files attached has a transaction open, SQLite's
// pre-update hook notes each row change with what undoes it: the key of a row
// added, the whole row before a change or a removal. At the commit, when more
// than one file was written, each written file gets, inside the transaction,
// the undo of its own changes under the commit's number (table __qvn_undo);
// beside each file a note ("<file>-commit") names the commit and its files,
// on disk before SQLite commits; the notes go once every file has committed.
// Notes are written and removed under one lock of the data folder's, also held
// by whoever repairs them, so a note nobody holds is one its writer left.
//
// A note still there when the file is next used means that its commit may
// have stopped half-way (a killed process, the machine off). Holding every
// file the note names, the engine looks which of them hold the commit: when
// all do, it was whole; otherwise those that do are given their undo, so that
// none holds it, as when a process dies before its COMMIT. A note is looked
// for before a statement runs outside a transaction and after a transaction
// begins (one access() per file); not beside a file the session already reads
// in a statement still being read (a function's statements per row of it),
// since the statement reads that file as the open one does.
//
// Rows are undone by their rowid; schema changes are not undone (a statement
// of a transaction over several files that creates or alters a table keeps
// its change should the commit be repaired).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace qvn::sql {

class Session;

class CrossFileCommit
{
public:
    explicit CrossFileCommit(Session &session);
    ~CrossFileCommit();
    CrossFileCommit(const CrossFileCommit &) = delete;
    CrossFileCommit &operator=(const CrossFileCommit &) = delete;

    // A transaction begins: its changes are noted when other files are attached.
    void Begin(bool severalFiles);
    // The transaction ended without a commit (rolled back, or ended by SQLite).
    void Forget();
    // Commits the session's transaction: as one file, or through the record when it wrote several.
    // mainSynced false: the main file's commit is not synced by SQLite (an unsynced transaction); over
    // several files its log is synced before the notes go, so that no file can lose its part alone.
    void Commit(bool mainSynced = true);

    // Repairs the commits left half-done in any of the files (their paths): a note found is
    // repaired under the data folder's lock; the files' busy time-out bounds the wait.
    void RepairLeftCommits(const std::vector<QByteArray> &notes);

    // The note beside a database file.
    static QByteArray NoteOf(const QString &path);

private:
    struct Change
    {
        int schema;
        int table;
        qint64 before; // rowid of the row before the change (0 with hadRow false: an insert)
        qint64 after;  // rowid after it (hasRow false: a delete)
        bool hadRow;
        bool hasRow;
        QByteArray row; // the values before, encoded (EncodeValue)
    };
    static void Noted(void *self, sqlite3 *db, int op, const char *schema, const char *table, long long before,
                      long long after);
    int Intern(QList<QByteArray> &names, QHash<QByteArray, int> &index, const char *name);
    void WriteUndo(qint64 id, int schema);
    void Repair(const QString &note);

    Session &session_;
    bool noting_ = false;
    std::vector<Change> changes_;
    QList<QByteArray> schemas_, tables_;
    QHash<QByteArray, int> schemaIndex_, tableIndex_;
    QList<int> written_; // schemas written, in the order first written
};

} // namespace qvn::sql
