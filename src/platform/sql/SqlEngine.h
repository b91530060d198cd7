// The embedded database engine: SQLite files behind a T-SQL compatibility
// layer. This header is the whole contract the layers above use; no SQLite
// call or type is visible outside this folder, so a server engine can later be
// added behind the same interface.
//
// Values: DATETIME columns read as QDateTime and are stored as ISO text
// (SqlDate.h); DECIMAL(p,s), NUMERIC and MONEY values are exact to their
// declared precision: stored as their exact text, compared and computed
// exactly (Functions.h holds the rule; a file made before, whose decimals are
// doubles, has its decimal columns made exact once when it opens, each value
// the double's shortest text rounded to the column's scale), and a decimal
// computed in a view, a derived table or a CTE reads with its type as well (a
// view made before this rule types it by its values until it is made again,
// ALTER VIEW included); text parameters that meet a date are read in the
// connection's dateFormat. A connection and its statements are used by one
// thread at a time.
//
// Files and transactions: each file keeps a write-ahead log (journal_mode WAL,
// synchronous FULL, SQLite's durable setting for it, NORMAL for an unsynced
// transaction): a reader never holds up
// a writer, so one program's long listing keeps nobody's saves waiting (with
// rollback journals a reader's lock blocked every commit). SQLite commits a
// log file by file, so a transaction that writes several files (a database and
// those its statements name, attached to its session) commits through the
// engine's own record (CrossFileCommit.h): each file gets the undo of its rows
// with the commit and a note beside it until all have it; a note found later
// (a killed process, power lost) has the files that hold the commit undone, so
// every file holds all of the transaction or none. Writers of one file take
// turns (retrying every millisecond or two until the busy time-out, then
// Locked). A statement left part-read holds its files against schema changes:
// the process's other sessions' part-read statements of the same thread read
// on from memory first. A transaction holds every file (BEGIN IMMEDIATE).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

namespace qvn::sql {

// A database failure. The text holds what the program matches, worded as the
// server would ("PRIMARY KEY", "Invalid object name", "Record locked by another
// user", ...), followed by the engine's own message. Every failure has its kind;
// a text the engine cannot read fails as Syntax, quoting where reading stopped,
// and never runs in part.
class SqlError : public std::runtime_error
{
public:
    enum class Kind
    {
        General,
        KeyViolation,  // "Violation of PRIMARY KEY constraint ...", duplicate key of a unique index
        MissingObject, // table, column, function, procedure or database that does not exist
        Locked,        // "Record locked by another user": another session holds what is written
        Timeout,       // the command's time limit passed
        Syntax,        // a text the engine cannot read, or a construct it does not offer
        Conversion,    // "Conversion failed when converting ...", text too long for its column
        Arithmetic,    // "Divide by zero error encountered.", "Arithmetic overflow ..."
        ReadOnly,      // a write refused by a read-only run, or a table refused by the run's ColumnPolicy
        Terminated     // the program is ending: no further changes are accepted
    };
    SqlError(Kind kind, const QString &text) : std::runtime_error(text.toStdString()), kind_(kind), text_(text) {}
    Kind kind() const { return kind_; }
    const QString &text() const { return text_; }

private:
    Kind kind_;
    QString text_;
};

// Metadata of one result column, enough for the dataset layer to build its
// fields and to write rows back.
struct ColumnInfo
{
    QString name;         // name of the result column
    QString declaredType; // the server's type name: "int", "smallint", "decimal", "varchar", "datetime", ...
    QMetaType::Type type = QMetaType::UnknownType; // type of the QVariant values read (qvn::Decimal for decimals)
    int size = 0;                                  // characters of a text column (-1 for MAX), precision of a decimal
    int scale = 0;                                 // decimals of a decimal
    QString table;                                 // origin table (empty for an expression)
    QString column;                                // origin column
    bool primaryKey = false;
    bool identity = false;
    bool nullable = true;
};

struct ConnectionOptions
{
    // Date format of the literals this connection's statements write
    // ("mm/dd/yyyy" or "dd/mm/yyyy"); ISO literals are always understood.
    QString dateFormat = QStringLiteral("mm/dd/yyyy");
    int busyTimeoutMs = 5000;
    // Longest run of one Execute (0: no limit); past it the statement fails with a Timeout error.
    int commandTimeoutMs = 0;
};

// What a text may do when it runs. By default a text is a batch of any
// statements (the services that ask for one). A dataset, a table page read or a
// lookup runs exactly one statement, so no condition a caller splices in can
// add another. Statements users type run read-only unless the user's rights
// allow changes: a read-only text, batches included, runs only when none of its
// statements writes (INSERT, UPDATE, DELETE also of another database's table,
// DDL, SELECT ... INTO, EXEC of a procedure, BACKUP, RESTORE); otherwise it is
// refused (SqlError::Kind::ReadOnly) before any of it runs. Both limits are
// checked when the text is prepared; a read-only run is also kept from writing
// while it runs.
struct ColumnPolicy;
struct RunLimits
{
    bool oneStatement = false;
    bool readOnly = false;
    std::shared_ptr<const ColumnPolicy> policy = nullptr; // none: every column and table may be used
};

// What the statements of a text users type may reach, asked as each of them
// is prepared (the text's others included, before any of it runs) for every
// table column it reads, also through views, sub-queries and triggers, and
// for every table it reads or writes. A hidden column reads as NULL wherever
// the statement uses it (result, expression, WHERE, join); a statement that
// reaches a refused table is refused (SqlError::Kind::ReadOnly). Tables of
// the engine's own (sqlite_...) are never asked about.
struct ColumnPolicy
{
    std::function<bool(const QString &table, const QString &column)> hidden;
    std::function<bool(const QString &table)> refused;
    // Another database the text names (Db.dbo.T): true refuses every table of it.
    std::function<bool(const QString &database)> refusedDatabase;
};

class Statement;

// A handle on one database. Every handle on the same database within the
// process shares one underlying session, so twins join each other's transactions.
class Connection
{
public:
    virtual ~Connection() = default;

    virtual QString DatabaseName() const = 0;
    virtual const ConnectionOptions &Options() const = 0;
    virtual void SetOptions(const ConnectionOptions &options) = 0;

    // Prepares one statement (or a batch, run in order by Execute) within the given limits.
    // Parameters are written :Name, @Name or ?.
    virtual std::unique_ptr<Statement> Prepare(const QString &tsql, RunLimits limits = {}) = 0;
    // Runs a text of one or more statements with positional values; returns rows affected of the last.
    virtual int Execute(const QString &tsql, const QVariantList &params = {}, RunLimits limits = {}) = 0;

    virtual void BeginTransaction() = 0; // joins a transaction already open on the session
    // A transaction for work tables that a run fills again: its commit does not wait for the disk to
    // sync the session's own file. It is still whole or absent after the program's crash, and no
    // file is ever left damaged, but a power cut may take it back (with the unsynced commits before
    // it) until the file's next synced commit. A commit over several files keeps its other files as
    // whole as ever. Joining an open transaction keeps what its outermost begin chose.
    virtual void BeginUnsyncedTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    virtual qint64 LastIdentity() const = 0; // @@IDENTITY of the session
    virtual int Spid() const = 0;            // @@SPID, unique among all processes sharing the files

    // A lock the session takes by name, held until released or until the
    // session ends (its process's end or crash included); another session
    // waits for it up to the busy time-out, then gets SqlError Locked "Record
    // locked by another user". Names compare as texts do (case and accents
    // ignored); a name the session holds is held once, not nested.
    virtual void GetLock(const QString &name) = 0;
    virtual bool ReleaseLock(const QString &name) = 0; // false when the session did not hold it
};

// A prepared statement with its result rows, read forwards.
class Statement
{
public:
    virtual ~Statement() = default;

    virtual QStringList ParameterNames() const = 0;
    virtual void Bind(int index, const QVariant &value) = 0; // from 0
    virtual void Bind(const QString &name, const QVariant &value) = 0;

    virtual void Execute() = 0; // runs it; a query is then positioned before its first row
    virtual bool Next() = 0;    // moves to the next row; false after the last
    virtual int ColumnCount() const = 0;
    virtual const ColumnInfo &Column(int index) const = 0;
    virtual QVariant Value(int index) const = 0;
    // Value of each of the first count columns of the row it stands on, into values: a dataset reads every
    // column of every row it loads, and an engine may make its checks once for the row.
    virtual void ReadRow(QVariant *values, int count) const
    {
        for (int i = 0; i < count; ++i)
            values[i] = Value(i);
    }
    virtual int RowsAffected() const = 0;
};

// The process-wide engine: the data folder holding one file per database.
class Engine
{
public:
    static Engine &Instance();

    virtual ~Engine() = default;
    virtual void SetDataFolder(const QString &folder) = 0;
    virtual QString DataFolder() const = 0;
    virtual bool DatabaseExists(const QString &database) const = 0;
    virtual void CreateDatabase(const QString &database) = 0;
    // The file that holds a database.
    virtual QString PathOf(const QString &database) const = 0;
    // The problems the engine's own integrity check finds in a database, read
    // on a handle of its own that writes nothing and leaves no file behind:
    // none when the file is sound; a file that cannot be read gives its error
    // as the one problem.
    virtual QStringList CheckIntegrity(const QString &database) const = 0;
    // Opens a handle; the database must exist (MissingObject otherwise).
    virtual std::shared_ptr<Connection> Open(const QString &database, const ConnectionOptions &options = {}) = 0;
    // Closes every session (tests, and the end of the run).
    virtual void CloseAll() = 0;
    // The end of the run after a fatal failure: every open transaction is
    // rolled back and every later write is refused (SqlError::Kind::Terminated).
    virtual void Terminate() = 0;
    virtual bool Terminated() const = 0;
};

// The suite's database-side functions, views and procedures, registered by
// the modules that own them. Statements call them as the server's texts do
// ("dbo.fnX(...)", "FROM dbo.fnX(...)", "vwX", "EXEC spX ..."); a registration
// reaches sessions already open as well.
class Registry
{
public:
    using Scalar = std::function<QVariant(const QVariantList &args)>;
    using Procedure = std::function<void(Connection &connection, const QVariantList &args)>;
    // A scalar function whose body reads the database on the calling
    // statement's own connection (its transaction included).
    using ReadingScalar = std::function<QVariant(Connection &connection, const QVariantList &args)>;
    // A procedure that returns rows: the executed statement whose rows the caller reads.
    using RowProcedure = std::function<std::unique_ptr<Statement>(Connection &connection, const QVariantList &args)>;

    // argCount -1 takes any number of arguments. Parameters are declared as the
    // server declares them, "@Name" or "@Name = <T-SQL constant>": an argument
    // written `default` takes the declared default, and EXEC may leave out
    // trailing arguments that have one.
    static void RegisterScalarFunction(const QString &name, int argCount, Scalar function);
    static void RegisterReadingScalarFunction(const QString &name, int argCount, ReadingScalar function);
    // A table-valued function: a T-SQL SELECT whose @parameters take the call's arguments.
    static void RegisterTableFunction(const QString &name, const QStringList &parameters, const QString &select);
    static void RegisterView(const QString &name, const QString &select);
    static void RegisterProcedure(const QString &name, Procedure procedure);
    static void RegisterRowProcedure(const QString &name, RowProcedure procedure);
    // The parameters of a function or procedure whose body is C++ (or a table function's
    // or a T-SQL procedure's, which are declared with their registration).
    static void DeclareParameters(const QString &name, const QStringList &parameters);
    // A procedure written in T-SQL: a batch whose @parameters take the call's arguments in order;
    // the rows of its last statement are the call's rows ("INSERT INTO T EXEC spX ..." inserts them).
    static void RegisterProcedure(const QString &name, const QStringList &parameters, const QString &tsql);
};

} // namespace qvn::sql
