// One SQLite handle on one database file, shared by every connection of the
// process that names that database: its transaction, @@SPID, caches of
// translations and prepared statements, and the databases it has attached.
// A session is used by one thread at a time.
#pragma once

#include "CrossFileCommit.h"
#include "Functions.h"
#include "NamedLocks.h"
#include "SqlEngine.h"
#include "Translator.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <array>
#include <atomic>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace qvn::sql {

class EngineImpl;

// A statement whose result rows are still being read. A schema change cannot run while SQLite
// holds such a read open, so the read is asked to take its remaining rows into memory first.
class OpenRead
{
public:
    virtual void Park() = 0;

protected:
    ~OpenRead() = default;
};

struct PreparedText
{
    std::shared_ptr<const Translation> translation;
    std::vector<QVariant> literals; // the values bound to the lifted literals
    QString dateFormat;             // the format the literals were read in
};
using PreparedTextPtr = std::shared_ptr<const PreparedText>;

// A text (without blanks around it) read as a number where it meets one, as the server converts it: a whole
// number, a decimal of more significant digits than a double holds kept exact, else a double; std::nullopt
// when it is no number.
std::optional<QVariant> NumberOfText(QStringView text);

// What a column's first value tells of its type when nothing else does: an integer, a float, bytes, or
// nothing (text, NULL, no row), as a column typed by its first row is described (Engine.cpp, Describe).
signed char RowKind(sqlite3_stmt *stmt, int column, bool onRow);
// A column typed by its first value, and that value's RowKind.
struct RowKindOf
{
    int column;
    signed char kind;
};

class Session : public std::enable_shared_from_this<Session>
{
public:
    // The file's user_version once the engine's own changes to files made by earlier versions are
    // done (1: CHAR(n) values padded; 2: DECIMAL columns exact; 3: shapes checked instead of reshaped;
    // 4: checks that test a value in shape without a function call).
    static constexpr int kFileVersion = 4;

    Session(EngineImpl &engine, const QString &name, const QString &path);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const QString &Name() const { return name_; }
    sqlite3 *Handle() const;
    // The main database's schema_version (-1 when it cannot be read); throws when the session is closed.
    qint64 MainSchemaVersion() const;
    int Spid() const { return spid_; }
    FunctionHost &Host() { return host_; }
    EngineImpl &Engine() { return engine_; }
    NamedLocks &Locks() { return locks_; }

    // Translation with both caches: exact text, then the text with its literals lifted out.
    PreparedTextPtr Prepare(const QString &tsql, const QString &dateFormat);

    // Column descriptions of a prepared statement, kept while it is cached. Texts that differ in their
    // literals may share one SQLite statement but not their types ("SELECT 7", "SELECT 'abc'"), so a
    // description serves only the step of the translation it was made for. A column typed by its first
    // value (rowKinds: each such column with its RowKind) is described again when the first row's value
    // there is of another kind.
    std::shared_ptr<std::vector<ColumnInfo>> Described(sqlite3_stmt *stmt, const PreparedText &text, const Step &step,
                                                       bool onRow) const;
    void SetDescribed(sqlite3_stmt *stmt, const PreparedText &text, const Step &step,
                      std::shared_ptr<std::vector<ColumnInfo>> columns, std::vector<RowKindOf> rowKinds);

    // While a run's guard is in force (a read-only run, a column policy: Limits.h), statements are
    // prepared under it and never shared with other runs through the cache. A statement is handed out
    // without bindings, but for the binder that let it go with its bindings kept (Release): Acquire then
    // tells it so through `kept`, and it binds again only the values it changed.
    sqlite3_stmt *Acquire(const QString &sql, quint64 binder = 0, bool *kept = nullptr);
    void Release(const QString &sql, sqlite3_stmt *stmt, quint64 binder = 0);
    // A binder's number, never given twice in the process.
    static quint64 NewBinder();
    const ColumnPolicy *Policy() const { return policy_; }
    void SetPolicy(const ColumnPolicy *policy) { policy_ = policy; }
    bool ReadOnlyRun() const { return readOnlyRun_; }
    void SetReadOnlyRun(bool readOnly) { readOnlyRun_ = readOnly; }
    bool Guarded() const { return policy_ || readOnlyRun_; }
    // What the guard refused while the last statement was prepared: a table, or a write.
    QString &RefusedTable() { return refusedTable_; }
    bool &RefusedWrite() { return refusedWrite_; }

    void AddRead(OpenRead *read);
    void RemoveRead(OpenRead *read);
    // Before a schema change: no statement of the session keeps a read open.
    void ParkReads();
    // Before another session of the process writes: the reads this thread left open let go of their
    // files (a read of another thread ends on its own, so the writer waits for it).
    void ParkReadsOfThisThread();
    // Before the session writes through Exec: the other sessions' reads this thread left open let go.
    void ParkReadsOfOtherSessions();

    // Synced false: Connection::BeginUnsyncedTransaction.
    void Begin(bool synced = true);
    void Commit();
    void Rollback();
    bool InTransaction() const;
    int TranCount() const { return txDepth_; }
    // Drops the transaction count when SQLite ended the transaction on its own (after an I/O or busy failure).
    void SyncTransactionState();
    void RollbackForTerminate();

    void SetBusyTimeout(int ms);
    int BusyTimeout() const { return busyTimeout_; }
    // Outside a transaction: repairs a commit over several files that a process left half-done in any
    // file of the session (CrossFileCommit.h).
    void RepairLeftCommits();
    // The same before a statement runs: the files of which the session already holds a read (a statement
    // still being read, as while a function runs its own statements per row of it) are not looked at, for
    // the statement reads them as that read does, and the statement that began it looked before.
    void RepairBeforeStatement();
    // Statements past the deadline are interrupted (0: none).
    void SetCommandTimeout(int ms);
    bool TimedOut() const { return deadline_.hasExpired(); }
    // Interrupt.h, from any thread; a statement's run starts by Resuming.
    void Interrupt();
    void Resume() { interrupted_.store(false); }
    // Past the deadline, interrupted, or stopped by the running thread's watch (Interrupt.h): the
    // running statement is to stop.
    bool Stopped();
    void SetDateFormat(const QString &format) { dateFormat_ = format; }
    const QString &DateFormat() const { return dateFormat_; }
    // The table whose IDENTITY column takes explicit values (SET IDENTITY_INSERT ... ON), as Step::identityTable
    // names it; empty for none.
    void SetIdentityInsert(const QString &table) { identityInsert_ = table; }
    const QString &IdentityInsert() const { return identityInsert_; }

    void EnsureAttached(const QString &database);
    // Fills the session's sysprocesses table from the data folder's session register.
    void RefreshProcesses();
    void SchemaChanged();
    void InstallRegistry();
    void Close();
    bool Closed() const { return db_ == nullptr; }

    // Runs SQL without results (several statements allowed); throws SqlError.
    void Exec(const QString &sql);
    [[noreturn]] void Fail(int rc, const QString &sql = QString());
    // The error of the statement that failed last, worded as the server would.
    SqlError Error(int rc, const QString &sql = QString());

private:
    std::shared_ptr<const TableColumns> Columns(const QString &database, const QString &table);
    // A statement of Columns from the statement cache, as the translation of each table's first text asks
    // for its columns; none when it cannot be prepared (the columns are then unknown).
    sqlite3_stmt *CatalogueStatement(const QString &sql);
    std::shared_ptr<const Translation> Translate(const QString &tsql, const QString &dateFormat);
    void DropStatements();
    QString KeyName(const QString &table); // of a table of the main database
    struct Idle
    {
        sqlite3_stmt *stmt = nullptr;
        quint64 binder = 0; // the binder that let it go with its bindings kept (0: none kept)
    };
    void Keep(const QString &sql, Idle idle); // into statements_
    void Finalize(sqlite3_stmt *stmt);        // one of the cache's, with what is kept of it
    void BeforeWriting(sqlite3_stmt *stmt);
    // True when the file keeps its log.
    bool UseWriteAheadLog(const QString &schema);
    // After the transaction ended: the main file synced at every commit again.
    void Resync();
    void NoteFiles(); // notes_ of the main file and the attached ones
    void CreateCatalogue();
    void UpgradeEarlierFile();
    // Steps of UpgradeEarlierFile on one table; true when it changed its columns.
    bool PadCharColumns(const QString &table);
    // The table's shaping triggers (or, once reshaped, none) replaced by its columns' shape checks.
    void CheckShapes(const QString &table, bool reshaped);
    bool MakeDecimalColumnsExact(const QString &table);
    // The checks version 3 gave the table's columns given the form of a table made now.
    void ReformChecks(const QString &table);

    EngineImpl &engine_;
    QString name_;
    QString path_;
    sqlite3 *db_ = nullptr;
    int spid_ = 0;
    int txDepth_ = 0;
    bool mainInLog_ = false; // the main file keeps a write-ahead log
    bool unsynced_ = false;  // the open transaction's commit does not sync the main file
    int busyTimeout_ = -1;
    QElapsedTimer busySince_; // the current wait for a busy file
    QDeadlineTimer deadline_ = QDeadlineTimer::Forever;
    std::atomic<bool> interrupted_{false};
    mutable QMutex handleMutex_; // Interrupt against Close
    QString dateFormat_ = QStringLiteral("mm/dd/yyyy");
    QString identityInsert_;
    FunctionHost host_;
    QHash<QString, std::shared_ptr<const TableColumns>> columns_;
    QHash<QString, PreparedTextPtr> exact_;
    // The texts prepared last, newest first: a text prepared again for each line of a document is found by
    // comparing texts of the same length, before either cache hashes it.
    struct RecentText
    {
        QString tsql;
        PreparedTextPtr prepared;
    };
    std::array<RecentText, 8> recentTexts_;
    PreparedTextPtr PreparedLately(const QString &tsql, const QString &dateFormat);
    PreparedTextPtr Remember(const QString &tsql, PreparedTextPtr prepared);
    std::array<size_t, 1024> sightings_{}; // hashes of the texts lately prepared, by hash
    struct Description
    {
        std::weak_ptr<const Translation> translation; // compared by owner: never confused with a later one
        const Step *step = nullptr;
        std::shared_ptr<std::vector<ColumnInfo>> columns;
        std::vector<RowKindOf> rowKinds;
    };
    QHash<sqlite3_stmt *, Description> described_;
    struct Variant
    {
        QStringList inlined;      // values of the literals the translation kept in its text
        bool inlinesNone = false; // it kept none: texts of its shape share it whatever their values
        QString dateFormat;
        std::shared_ptr<const Translation> translation;
    };
    QHash<QString, std::vector<Variant>> templates_;
    // The text whose shape was read last, and the translation of that shape used last: the next text of a
    // batch is most often the same but for its literals, and is then read by its literals alone.
    QString shapedText_;
    TextShape shaped_;
    Variant shapedVariant_;
    QHash<QString, std::vector<Idle>> statements_; // idle prepared statements by SQL text
    // The statements let go last, outside statements_: the few texts a loop runs in turn (each row of a batch,
    // each line of a document) find theirs by comparing texts of the same length, without hashing a text twice
    // a run. The oldest goes into statements_ when another comes. Each stays in its place, told by when it was
    // let go, so that taking one or letting one go moves none of the others.
    struct RecentStatement
    {
        QString sql;
        Idle idle;         // no statement: a free place
        quint64 order = 0; // the newest is the greatest
    };
    static constexpr size_t kRecent = 8;
    std::array<RecentStatement, kRecent> recent_;
    quint64 recentOrder_ = 0;
    Idle TakeRecent(const QString &sql);
    // The schema version is asked per row by functions that keep what they read of the schema.
    mutable sqlite3_stmt *schemaVersionStmt_ = nullptr;
    qsizetype exactBytes_ = 0, templateBytes_ = 0, statementBytes_ = 0; // sizes of the caches' texts
    // What SQLite holds for each statement kept in statements_ (measured once: measuring walks the statement),
    // given back to statementBytes_ when the statement is taken out again.
    QHash<sqlite3_stmt *, qsizetype> held_;
    QStringList attached_; // most recently used last
    std::unique_ptr<CrossFileCommit> commit_;
    std::vector<QByteArray> notes_;       // CrossFileCommit::NoteOf each file of the session
    std::vector<QByteArray> noteSchemas_; // the schema of each of notes_ ("main" or the database's name)
    mutable QMutex readsMutex_;           // other sessions park this one's reads
    // Each with the thread that opened it: a few at a time, looked through rather than hashed.
    std::vector<std::pair<OpenRead *, Qt::HANDLE>> reads_;
    const ColumnPolicy *policy_ = nullptr;
    bool readOnlyRun_ = false;
    QString refusedTable_;
    bool refusedWrite_ = false;
    QSet<sqlite3_stmt *> underPolicy_; // prepared under a guard: finalized on release
    quint64 registryGeneration_ = 0;
    NamedLocks locks_;
};

} // namespace qvn::sql
