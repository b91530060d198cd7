#include "Session.h"

#include "Catalogue.h"
#include "Collation.h"
#include "EngineImpl.h"
#include "Interrupt.h"
#include "Limits.h"
#include "Rebuild.h"
#include "RegistryStore.h"
#include "SessionRegister.h"
#include "SqlDate.h"
#include "SqliteValues.h"
#include "WordIndex.h"

#include <platform/rtl/ScopeGuard.h>

#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <sqlite3.h>
#include <unistd.h>

namespace qvn::sql {

namespace {

// The caches of texts, translations and prepared statements are bounded in entries and in the memory they
// hold: their texts, the translations, and what SQLite holds for each prepared statement (a statement of a
// long IN list holds a hundred times its text); past a bound a cache is emptied and fills again with what
// is used next.
constexpr int kMaxCachedTexts = 4000;
constexpr qsizetype kMaxCachedBytes = 32 * 1024 * 1024; // memory held by one cache
// Past this many, a text's literals are written into its SQL instead of bound: SQLite's numbered
// parameters cost time quadratic in their count (and stop at 32,766), and such texts are seldom repeated.
constexpr size_t kMaxBoundLiterals = 100;
constexpr size_t kMaxVariants = 16; // translations of one shape that differ in inlined literals (TOP n, DDL)
constexpr int kMaxAttached = 8;     // SQLite allows 10 by default; two stay free for the catalogue's needs

QByteArray Utf8(const QString &s)
{
    return s.toUtf8();
}

// A number literal of digits only (the lexer's, without sign or blanks) that fits a qlonglong; up to
// 18 digits it is read here, without QString's locale-aware conversion.
std::optional<qlonglong> WholeNumber(QStringView text)
{
    constexpr qsizetype kAlwaysFits = 18;
    if (text.isEmpty() || std::any_of(text.begin(), text.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return std::nullopt;
    if (text.size() > kAlwaysFits) {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        return ok ? std::optional<qlonglong>(value) : std::nullopt;
    }
    qlonglong value = 0;
    for (const QChar c : text)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

// A number literal with more significant digits than a double holds, kept exact.
std::optional<QVariant> ExactNumber(QStringView text)
{
    // Without an exponent, the digits written (leading zeros aside) bound the significant ones.
    int digits = 0;
    bool leading = true, exponent = false;
    for (const QChar c : text) {
        exponent = exponent || c == u'e' || c == u'E';
        if (!c.isDigit() || (leading && c == u'0'))
            continue;
        leading = false;
        ++digits;
    }
    if (!exponent && digits <= 15)
        return std::nullopt;
    const auto d = Decimal::Parse(text);
    if (!d || HeldByDouble(*d))
        return std::nullopt;
    return d->ToVariant();
}

// A number literal's double, read without the locale machinery of QString::toDouble (both round
// correctly, so the value is the same); what from_chars does not read whole goes to toDouble.
double LiteralDouble(QStringView text)
{
    char ascii[64];
    if (text.size() < static_cast<qsizetype>(sizeof ascii)) {
        qsizetype n = 0;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80)
                return text.toDouble();
            ascii[n++] = static_cast<char>(c.unicode());
        }
        double value = 0;
        const auto [end, error] = std::from_chars(ascii, ascii + n, value);
        if (error == std::errc() && end == ascii + n)
            return value;
    }
    return text.toDouble();
}

} // namespace

std::optional<QVariant> NumberOfText(QStringView text)
{
    bool ok = false;
    const qlonglong i = text.toLongLong(&ok);
    if (ok)
        return i;
    if (auto exact = ExactNumber(text))
        return exact;
    const double d = text.toDouble(&ok);
    if (ok)
        return d;
    return std::nullopt;
}

namespace {

// A literal's value: a number's text, or a string's with its quotes undone.
QVariant LiteralValue(Token::Kind kind, QStringView text, LiteralUse use, const QString &dateFormat)
{
    if (kind == Token::Number && use == LiteralUse::Date) // days since the base date, as the server counts
        return SqlDate::FromDayNumber(text.toDouble()).ToStored();
    if (kind == Token::Number) {
        if (const auto whole = WholeNumber(text))
            return *whole;
        if (auto exact = ExactNumber(text))
            return *exact;
        return LiteralDouble(text);
    }
    switch (use) {
    case LiteralUse::Date:
        // As on the server: a blank text is the base date, anything else must read as a date.
        if (text.trimmed().isEmpty())
            return SqlDate{QDate(1900, 1, 1), 0}.ToStored();
        if (auto d = SqlDate::Parse(text.toString(), dateFormat))
            return d->ToStored();
        throw SqlError(
            SqlError::Kind::Conversion,
            QStringLiteral("Conversion failed when converting date and/or time from character string '%1'.").arg(text));
    case LiteralUse::NumberIfNumeric:
    case LiteralUse::DecimalIfNumeric: {
        const QStringView t = text.trimmed();
        if (t.isEmpty() && use == LiteralUse::DecimalIfNumeric)
            throw SqlError(SqlError::Kind::Conversion,
                           QStringLiteral("Error converting data type varchar to numeric."));
        if (t.isEmpty())
            return 0LL;
        if (auto number = NumberOfText(t))
            return *number;
        break;
    }
    case LiteralUse::AsIs:
        break;
    }
    return text.toString();
}

// The value as an SQL literal, of the same SQLite type as the value bound would be.
QString SqlLiteral(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return d < 0 ? QStringLiteral("-9e999") : QStringLiteral("9e999");
        QString text = QString::number(d, 'g', 17);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    default:
        return QuoteLiteral(value.toString());
    }
}

// The SQL with each lifted literal's parameter (?n past the text's own parameters) replaced by its value.
QString WithLiterals(const QString &sql, int parameterCount, const std::vector<QVariant> &literals)
{
    QString out;
    out.reserve(sql.size() * 2);
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { // a literal or a name, quotes doubled inside
            qsizetype j = i + 1;
            while (j < n && !(sql[j] == c && (j + 1 >= n || sql[j + 1] != c)))
                j += sql[j] == c ? 2 : 1;
            out += QStringView(sql).mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('?') && i + 1 < n && sql[i + 1].isDigit()) {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit())
                ++j;
            const int number = QStringView(sql).mid(i + 1, j - i - 1).toInt();
            const int literal = number - parameterCount - 1;
            if (literal >= 0 && literal < static_cast<int>(literals.size()))
                out += SqlLiteral(literals[literal]);
            else
                out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

void InlineLiterals(std::vector<Step> &steps, int parameterCount, const std::vector<QVariant> &literals)
{
    for (Step &step : steps) {
        step.sql = WithLiterals(step.sql, parameterCount, literals);
        for (QString &arg : step.procedureArgs)
            arg = WithLiterals(arg, parameterCount, literals);
        InlineLiterals(step.thenSteps, parameterCount, literals);
        InlineLiterals(step.elseSteps, parameterCount, literals);
    }
}

qsizetype Bytes(const QString &text)
{
    return text.size() * static_cast<qsizetype>(sizeof(QChar));
}

qsizetype Bytes(const std::vector<Step> &steps)
{
    qsizetype bytes = 0;
    for (const Step &step : steps) {
        bytes += static_cast<qsizetype>(sizeof(Step)) + Bytes(step.sql) + Bytes(step.name) + Bytes(step.thenSteps) +
                 Bytes(step.elseSteps) +
                 static_cast<qsizetype>(step.resultTypes.size() * sizeof(TypeInfo) +
                                        step.namedResultTypes.size() * 2 * sizeof(TypeInfo) +
                                        step.shapedParameters.size() * sizeof(ShapedParameter) +
                                        step.comparedDecimals.size() * sizeof(int));
        for (const QString &arg : step.procedureArgs)
            bytes += Bytes(arg);
    }
    return bytes;
}

// What a translation holds, near enough to bound a cache by.
qsizetype Bytes(const Translation &translation)
{
    return static_cast<qsizetype>(sizeof(Translation)) + Bytes(translation.steps) +
           Bytes(translation.parameterNames.join(QString())) +
           static_cast<qsizetype>(
               (translation.literalUses.size() + translation.parameterUses.size()) * sizeof(LiteralUse) +
               translation.liftedLiterals.size() * sizeof(int) + translation.variables.size() * sizeof(TypeInfo));
}

// A prepared text beside the translation it shares with the cache of shapes: its values, or its own
// translation when its literals were written into it.
qsizetype Bytes(const PreparedText &prepared, const Translation &shared)
{
    qsizetype bytes = static_cast<qsizetype>(sizeof(PreparedText) + prepared.literals.size() * sizeof(QVariant));
    for (const QVariant &literal : prepared.literals)
        if (literal.typeId() == QMetaType::QString)
            bytes += Bytes(literal.toString());
    if (prepared.translation.get() != &shared)
        bytes += Bytes(*prepared.translation);
    return bytes;
}

// The values of the literals a translation kept in its text: another text of the same shape shares
// the translation only with the same values there.
QStringList Inlined(QStringView tsql, const TextShape &shape, const Translation &translation)
{
    QStringList inlined;
    std::vector<bool> lifted(shape.literals.size(), false);
    for (int k : translation.liftedLiterals)
        lifted[k] = true;
    for (int k : translation.pinnedLiterals)
        if (k >= 0 && static_cast<size_t>(k) < lifted.size())
            lifted[k] = false;
    for (size_t i = 0; i < shape.literals.size(); ++i)
        if (!lifted[i])
            inlined << shape.LiteralText(tsql, i);
    return inlined;
}

// Whether a text kept is the one run now: most often the same storage, else compared only at the same length.
bool SameText(const QString &Kept, const QString &Now)
{
    return Kept.size() == Now.size() && (Kept.constData() == Now.constData() || Kept == Now);
}

} // namespace

Session::Session(EngineImpl &engine, const QString &name, const QString &path)
    : engine_(engine), name_(name), path_(path), locks_(QFileInfo(path).path())
{
    const int rc = sqlite3_open_v2(Utf8(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("Cannot open database \"%1\" requested by the login. (%2)").arg(name, message));
    }
    sqlite3_extended_result_codes(db_, 1);
    InstallAuthorizer(*this);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    SetBusyTimeout(5000);
    host_.spid = [this] { return spid_; };
    host_.tranCount = [this] { return txDepth_; };
    host_.dateFormat = [this] { return dateFormat_; };
    host_.databaseName = [this] { return name_; };
    InstallFunctions(db_, &host_);
    sqlite3_progress_handler(
        db_, 10000, [](void *self) { return static_cast<Session *>(self)->Stopped() ? 1 : 0; }, this);
    mainInLog_ = UseWriteAheadLog(QStringLiteral("main"));
    Exec(QStringLiteral(
        "PRAGMA synchronous=FULL; PRAGMA cache_size=-32000;"
        "CREATE TABLE IF NOT EXISTS \"__qvn_identity\"(tbl TEXT PRIMARY KEY, seq INTEGER, incr INTEGER)"));
    commit_ = std::make_unique<CrossFileCommit>(*this);
    NoteFiles();
    RepairLeftCommits();
    UpgradeEarlierFile();
    CreateCatalogue();
    spid_ = SessionRegister::Allocate(QFileInfo(path_).path());
}

Session::~Session()
{
    Close();
}

sqlite3 *Session::Handle() const
{
    if (!db_)
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("The connection to database '%1' is closed.").arg(name_));
    return db_;
}

qint64 Session::MainSchemaVersion() const
{
    if (!schemaVersionStmt_ && sqlite3_prepare_v3(Handle(), "PRAGMA main.schema_version", -1, SQLITE_PREPARE_PERSISTENT,
                                                  &schemaVersionStmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(schemaVersionStmt_);
        schemaVersionStmt_ = nullptr;
        return -1;
    }
    const qint64 version =
        sqlite3_step(schemaVersionStmt_) == SQLITE_ROW ? sqlite3_column_int64(schemaVersionStmt_, 0) : -1;
    sqlite3_reset(schemaVersionStmt_);
    return version;
}

void Session::DropStatements()
{
    for (RecentStatement &recent : recent_) {
        sqlite3_finalize(recent.idle.stmt);
        recent = RecentStatement();
    }
    sqlite3_finalize(schemaVersionStmt_);
    schemaVersionStmt_ = nullptr;
    for (auto &list : statements_)
        for (const Idle &idle : list)
            sqlite3_finalize(idle.stmt);
    statements_.clear();
    statementBytes_ = 0;
    held_.clear();
    described_.clear();
}

void Session::Close()
{
    if (!db_)
        return;
    DropStatements();
    if (commit_)
        commit_->Forget();
    locks_.ReleaseAll();
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    {
        QMutexLocker lock(&handleMutex_);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    SessionRegister::Release(QFileInfo(path_).path(), spid_);
}

void Session::SetBusyTimeout(int ms)
{
    if (ms == busyTimeout_ || !db_)
        return;
    busyTimeout_ = ms;
    // A writer holds the file only while it writes: SQLite's own handler sleeps longer and longer and
    // keeps missing the short gaps between another program's writes, so a busy writer could wait out its
    // whole time-out. Trying again every millisecond or two finds a gap.
    sqlite3_busy_handler(
        db_,
        [](void *self, int count) -> int {
            auto *session = static_cast<Session *>(self);
            if (count == 0)
                session->busySince_.start();
            if (session->busySince_.elapsed() >= session->busyTimeout_)
                return 0;
            QThread::usleep(500 + QRandomGenerator::global()->bounded(1500));
            return 1;
        },
        this);
}

void Session::RefreshProcesses()
{
    Exec(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS sysprocesses (spid INTEGER, kpid INTEGER, hostprocess INTEGER, "
                       "hostname TEXT COLLATE %1, nt_username TEXT COLLATE %1, loginame TEXT COLLATE %1, "
                       "program_name TEXT COLLATE %1, login_time TEXT, status TEXT COLLATE %1, dbid INTEGER);"
                       "DELETE FROM temp.sysprocesses")
            .arg(QLatin1String(kCollationName)));
    const QString insert =
        QStringLiteral("INSERT INTO temp.sysprocesses VALUES (?1, ?2, ?2, ?3, ?4, ?4, ?5, ?6, 'runnable', 1)");
    for (const SessionRegister::Process &p : SessionRegister::Processes(QFileInfo(path_).path())) {
        sqlite3_stmt *stmt = Acquire(insert);
        BindValue(stmt, 1, p.spid);
        BindValue(stmt, 2, p.pid);
        BindValue(stmt, 3, p.host);
        BindValue(stmt, 4, p.user);
        BindValue(stmt, 5, p.program);
        BindValue(stmt, 6, p.loginTime);
        const int rc = sqlite3_step(stmt);
        Release(insert, stmt);
        if (rc != SQLITE_DONE)
            Fail(rc, insert);
    }
}

namespace {

// The thread's watch (WatchStatements), asked at most every kWatchMs and never from within itself.
struct Watch
{
    StopWatch stop;
    QElapsedTimer since;
    bool asking = false;
};
thread_local Watch watch;
constexpr int kWatchMs = 50;

} // namespace

StopWatch WatchStatements(StopWatch stop)
{
    watch.since.start();
    return std::exchange(watch.stop, std::move(stop));
}

bool Session::Stopped()
{
    if (watch.stop && !watch.asking && watch.since.elapsed() >= kWatchMs) {
        watch.asking = true;
        const auto asked = OnScopeExit([] {
            watch.asking = false;
            watch.since.start();
        });
        if (watch.stop())
            interrupted_.store(true);
    }
    return interrupted_.load() || deadline_.hasExpired();
}

void Session::Interrupt()
{
    interrupted_.store(true);
    QMutexLocker lock(&handleMutex_);
    if (db_)
        sqlite3_interrupt(db_);
}

void Session::SetCommandTimeout(int ms)
{
    deadline_ = ms > 0 ? QDeadlineTimer(ms) : QDeadlineTimer(QDeadlineTimer::Forever);
}

void Session::Exec(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(Handle(), Utf8(sql).constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        Fail(rc, sql);
}

// Each file keeps a write-ahead log, so that a reader never holds up another program's commit
// (SqlEngine.h). A file an earlier version left with a rollback journal moves to the log when no other
// connection holds it; until then it is used as it is.
bool Session::UseWriteAheadLog(const QString &schema)
{
    const QByteArray sql = Utf8(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(schema));
    bool inLog = false;
    const int rc = sqlite3_exec(
        Handle(), sql.constData(),
        [](void *result, int, char **values, char **) {
            *static_cast<bool *>(result) = values[0] && sqlite3_stricmp(values[0], "wal") == 0;
            return 0;
        },
        &inLog, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
        Fail(rc, QString::fromUtf8(sql));
    return inLog;
}

void Session::NoteFiles()
{
    notes_.clear();
    noteSchemas_.clear();
    notes_.push_back(CrossFileCommit::NoteOf(path_));
    noteSchemas_.push_back(QByteArrayLiteral("main"));
    for (const QString &database : std::as_const(attached_)) {
        notes_.push_back(CrossFileCommit::NoteOf(engine_.PathOf(database)));
        noteSchemas_.push_back(Utf8(database));
    }
}

void Session::RepairLeftCommits()
{
    if (db_ && sqlite3_get_autocommit(db_))
        commit_->RepairLeftCommits(notes_);
}

void Session::RepairBeforeStatement()
{
    if (!db_ || !sqlite3_get_autocommit(db_))
        return;
    std::vector<QByteArray> unread;
    for (size_t i = 0; i < notes_.size(); ++i)
        if (sqlite3_txn_state(db_, noteSchemas_[i].constData()) == SQLITE_TXN_NONE)
            unread.push_back(notes_[i]);
    if (!unread.empty())
        commit_->RepairLeftCommits(unread);
}

void Session::Fail(int rc, const QString &sql)
{
    SqlError error = Error(rc, sql);
    SyncTransactionState();
    throw error;
}

SqlError Session::Error(int rc, const QString &sql)
{
    if ((rc & 0xff) == SQLITE_INTERRUPT && interrupted_.exchange(false))
        return SqlError(SqlError::Kind::Timeout, QStringLiteral("Sentencia SQL cancelada por el usuario."));
    return MakeError(rc, db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString(), sql,
                     [this](const QString &table) { return KeyName(table); });
}

QString Session::KeyName(const QString &table)
{
    sqlite3_stmt *stmt = nullptr;
    QString name;
    if (db_ && sqlite3_prepare_v2(db_, "SELECT sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1", -1,
                                  &stmt, nullptr) == SQLITE_OK) {
        BindValue(stmt, 1, table);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            name = PrimaryKeyName(table, ReadValue(stmt, 0, QMetaType::QString).toString());
    }
    sqlite3_finalize(stmt);
    return name;
}

namespace {

// qvn_double_text(x): a REAL as the shortest text that reads back as the same double, the number that was
// written (2.675, not the 2.67499999999999982... the double holds), without an exponent; other values as
// they are.
void DoubleText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT)
        return sqlite3_result_value(ctx, argv[0]);
    char text[400]; // the longest fixed form of a double: 309 digits, a sign and a point
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, sqlite3_value_double(argv[0]), std::chars_format::fixed);
    if (error != std::errc())
        return sqlite3_result_value(ctx, argv[0]);
    sqlite3_result_text(ctx, text, static_cast<int>(end - text), SQLITE_TRANSIENT);
}

} // namespace

// Files made by earlier versions of the engine are brought up to date once, when they open, in one
// transaction; the file's user_version records it. Version 1: CHAR(n) values written before they were
// padded are padded. Version 2: DECIMAL, NUMERIC and MONEY columns made before their values were kept
// exact (numeric affinity, doubles rounded by a trigger) become exact text columns (SqlTypes.h), each value
// the double's shortest text rounded to the column's scale; the table is made again once with all of them,
// keeping its rows, keys, defaults and indexes. Version 3: the triggers that shaped DECIMAL and CHAR(n)
// values after each write give way to a check per column (ShapeCheck), the table made again. A file
// another program is writing is left for a later opening (the opening does not wait for it), and a file
// that cannot be written, or whose values do not fit their columns, is used as it is. Version 4: the checks
// of DECIMAL, CHAR(n) and VARCHAR(n) columns take the form that tests a value in shape without calling a
// function (the same values refused, with the same errors), the table made again.
void Session::UpgradeEarlierFile()
{
    int version = 0;
    sqlite3_exec(
        db_, "PRAGMA main.user_version",
        [](void *out, int, char **values, char **) {
            *static_cast<int *>(out) = values[0] ? atoi(values[0]) : 0;
            return 0;
        },
        &version, nullptr);
    if (version >= kFileVersion)
        return;
    const int busyTimeout = busyTimeout_;
    SetBusyTimeout(250);
    const auto restore = OnScopeExit([&] {
        SetBusyTimeout(busyTimeout);
        columns_.clear();
    });
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    sqlite3_create_function_v2(db_, "qvn_double_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DoubleText,
                               nullptr, nullptr, nullptr);
    try {
        QStringList tables;
        sqlite3_exec(
            db_,
            "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND substr(name, 1, 7) <> 'sqlite_' "
            "AND substr(name, 1, 6) <> '__qvn_'",
            [](void *out, int, char **values, char **) {
                *static_cast<QStringList *>(out) << QString::fromUtf8(values[0]);
                return 0;
            },
            &tables, nullptr);
        for (const QString &table : tables) {
            bool reshaped = false;
            if (version < 1)
                reshaped = PadCharColumns(table);
            if (version < 2)
                reshaped = MakeDecimalColumnsExact(table) || reshaped;
            if (version < 3)
                CheckShapes(table, reshaped);
            if (version < 4)
                ReformChecks(table);
        }
        Exec(QStringLiteral("PRAGMA main.user_version = %1").arg(kFileVersion));
        Exec(QStringLiteral("COMMIT"));
    } catch (const SqlError &) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_create_function_v2(db_, "qvn_double_text", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
}

namespace {

// A check as version 3 wrote it: the function's call of today's check after the test that came before it then
// (none for a DECIMAL; length() for a CHAR(n) or VARCHAR(n)), where a comparison under a collation comes now.
QString EarlierForm(const QString &check, const QString &earlierTest)
{
    return QStringLiteral("CHECK (") + earlierTest + check.mid(check.indexOf(QLatin1String(" OR qvn_")) + 4);
}

// Each check version 3 gave a column of the table, with the one a table made now has.
QList<QPair<QString, QString>> EarlierChecks(const TableColumns &columns)
{
    QList<QPair<QString, QString>> checks;
    for (const QString &column : columns.names) {
        const TypeInfo type = columns.types.value(column.toLower());
        const QString length = QStringLiteral("length(%1) ").arg(QuoteName(column));
        if (const QString check = ShapeCheck(column, type); !check.isEmpty())
            checks.append({EarlierForm(check, type.valueClass == ValueClass::Decimal
                                                  ? QString()
                                                  : length + QStringLiteral("= %1 OR ").arg(type.size)),
                           check});
        if (const QString check = LengthCheck(column, type); !check.isEmpty())
            checks.append({EarlierForm(check, length + QStringLiteral("<= %1 OR ").arg(type.size)), check});
    }
    return checks;
}

} // namespace

void Session::ReformChecks(const QString &table)
{
    const auto columns = Columns(QString(), table);
    if (!columns)
        return;
    TableChange change;
    change.table = table;
    change.reformed = EarlierChecks(*columns);
    if (!change.reformed.isEmpty())
        RebuildTable(*this, change, QString()); // made again only where an earlier check is found
}

void Session::CheckShapes(const QString &table, bool reshaped)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray name = Utf8(table);
    if (sqlite3_prepare_v2(db_,
                           "SELECT count(*) FROM main.sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 "
                           "AND (name = ?1 || '__decimals_insert' OR name = ?1 || '__decimals_update')",
                           -1, &stmt, nullptr) != SQLITE_OK)
        Fail(sqlite3_errcode(db_));
    sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    const bool triggered = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0;
    sqlite3_finalize(stmt);
    if (!triggered && !reshaped)
        return;
    columns_.clear();
    const auto columns = Columns(QString(), table);
    if (!columns)
        return;
    TableChange change;
    change.table = table;
    change.reshaped = true;
    change.reformed = EarlierChecks(*columns);
    for (const QString &column : columns->names)
        if (const QString check = ShapeCheck(column, columns->types.value(column.toLower())); !check.isEmpty())
            change.checks.append({column, check});
    if (change.checks.isEmpty())
        Exec(DropShapingTriggers(QStringLiteral("main"), table));
    else
        RebuildTable(*this, change, QString());
}

bool Session::PadCharColumns(const QString &table)
{
    const auto columns = Columns(QString(), table);
    if (!columns)
        return false;
    bool padded = false;
    for (const QString &name : columns->names) {
        const TypeInfo type = columns->types.value(name.toLower());
        if (!type.IsPadded())
            continue;
        Exec(QStringLiteral("UPDATE main.%1 SET %2 = substr(%2 || %3, 1, %4) WHERE length(%2) < %4")
                 .arg(QuoteName(table), QuoteName(name), QuoteLiteral(QString(type.size, u' ')))
                 .arg(type.size));
        padded = true;
    }
    return padded;
}

bool Session::MakeDecimalColumnsExact(const QString &table)
{
    struct Earlier
    {
        QString name;
        TypeInfo type;
        bool notNull = false;
    };
    std::vector<Earlier> earlier;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray name = Utf8(table);
    if (sqlite3_prepare_v2(db_, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1, 'main')", -1, &stmt,
                           nullptr) != SQLITE_OK)
        Fail(sqlite3_errcode(db_));
    sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const TypeInfo type =
            ParseDeclaredType(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))));
        if (type.valueClass == ValueClass::Decimal && !type.identity && !type.storedExact)
            earlier.push_back({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))), type,
                               sqlite3_column_int(stmt, 2) != 0});
    }
    sqlite3_finalize(stmt);
    if (earlier.empty())
        return false;
    TableChange change;
    change.table = table;
    change.reshaped = true;
    for (const Earlier &column : earlier) {
        change.columns.push_back({column.name,
                                  QuoteName(column.name) + QLatin1Char(' ') + StoredDeclaration(column.type) +
                                      (column.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL")),
                                  QStringLiteral("qvn_decimal(qvn_double_text(%1), %2, %3)")
                                      .arg(QuoteName(column.name))
                                      .arg(column.type.size)
                                      .arg(column.type.scale),
                                  column.type});
    }
    RebuildTable(*this, change, QString());
    return true;
}

void Session::CreateCatalogue()
{
    InstallCatalogueFunctions(db_);
    for (const QString &sql : CatalogueViews())
        Exec(sql);
}

// ---- transactions ----

void Session::Begin(bool synced)
{
    if (engine_.Terminated())
        throw SqlError(SqlError::Kind::Terminated,
                       QStringLiteral("The program is ending: no further changes are accepted."));
    if (txDepth_ == 0) {
        // SQLite takes the setting only between transactions. With a rollback journal an unsynced commit
        // could leave the file damaged after a power cut, so only a file keeping its log goes unsynced.
        if (!synced && mainInLog_) {
            Exec(QStringLiteral("PRAGMA main.synchronous=NORMAL"));
            unsynced_ = true;
        }
        // A begin that fails leaves the file synced again (Resync waits while the transaction is open).
        const auto resync = OnScopeExit([this] { Resync(); });
        Exec(QStringLiteral("BEGIN IMMEDIATE"));
        // A commit over several files left half-done while this waited for its files is repaired first.
        if (std::any_of(notes_.begin(), notes_.end(),
                        [](const QByteArray &note) { return ::access(note.constData(), F_OK) == 0; })) {
            Exec(QStringLiteral("ROLLBACK"));
            RepairLeftCommits();
            Exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
        commit_->Begin(!attached_.isEmpty());
    }
    ++txDepth_;
}

void Session::Commit()
{
    SyncTransactionState();
    if (txDepth_ == 0)
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    if (txDepth_ > 1) {
        --txDepth_;
        return;
    }
    ParkReadsOfOtherSessions();
    commit_->Commit(!unsynced_);
    txDepth_ = 0;
    Resync();
}

void Session::Resync()
{
    if (!unsynced_ || !db_ || !sqlite3_get_autocommit(db_))
        return;
    sqlite3_exec(db_, "PRAGMA main.synchronous=FULL", nullptr, nullptr, nullptr);
    unsynced_ = false;
}

void Session::Rollback()
{
    SyncTransactionState();
    if (txDepth_ == 0)
        return; // nothing is lost: a twin or SQLite itself already ended it
    txDepth_ = 0;
    commit_->Forget();
    if (!sqlite3_get_autocommit(Handle()))
        Exec(QStringLiteral("ROLLBACK"));
    Resync();
}

void Session::RollbackForTerminate()
{
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    txDepth_ = 0;
    if (commit_)
        commit_->Forget();
    Resync();
}

bool Session::InTransaction() const
{
    return txDepth_ > 0 && db_ && !sqlite3_get_autocommit(db_);
}

void Session::SyncTransactionState()
{
    if (txDepth_ > 0 && db_ && sqlite3_get_autocommit(db_)) {
        txDepth_ = 0;
        commit_->Forget();
        Resync();
    }
}

// ---- attached databases ----

void Session::EnsureAttached(const QString &database)
{
    for (int i = 0; i < attached_.size(); ++i) {
        if (attached_[i].compare(database, Qt::CaseInsensitive) == 0) {
            attached_.move(i, attached_.size() - 1);
            return;
        }
    }
    const QString path = engine_.PathOf(database); // refuses a name that is not a plain identifier
    if (!engine_.DatabaseExists(database))
        throw SqlError(SqlError::Kind::MissingObject,
                       QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.")
                           .arg(database));
    if (!sqlite3_get_autocommit(Handle()))
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("Database '%1' cannot be reached for the first time inside a transaction; "
                                      "name it once before the transaction begins.")
                           .arg(database));
    if (attached_.size() >= kMaxAttached) {
        ParkReads();
        Exec(QStringLiteral("DETACH DATABASE ") + QuoteName(attached_.takeFirst()));
        NoteFiles();
        SchemaChanged();
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QByteArrayLiteral("ATTACH DATABASE ?1 AS ?2");
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        Fail(sqlite3_errcode(db_));
    const QByteArray pathUtf8 = Utf8(path);
    const QByteArray name = Utf8(database);
    sqlite3_bind_text(stmt, 1, pathUtf8.constData(), pathUtf8.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, name.constData(), name.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        Fail(rc);
    attached_ << database;
    NoteFiles();
    UseWriteAheadLog(QuoteName(database));
    Exec(QStringLiteral("PRAGMA %1.synchronous=FULL; PRAGMA %1.cache_size=-32000").arg(QuoteName(database)));
    RepairLeftCommits();
}

// ---- schema and translation caches ----

void Session::AddRead(OpenRead *read)
{
    const Qt::HANDLE thread = QThread::currentThreadId();
    QMutexLocker lock(&readsMutex_);
    const auto it = std::find_if(reads_.begin(), reads_.end(), [read](const auto &r) { return r.first == read; });
    if (it != reads_.end()) {
        it->second = thread;
        return;
    }
    reads_.emplace_back(read, thread);
    engine_.ReadOpened();
}

void Session::RemoveRead(OpenRead *read)
{
    QMutexLocker lock(&readsMutex_);
    const auto it = std::find_if(reads_.begin(), reads_.end(), [read](const auto &r) { return r.first == read; });
    if (it == reads_.end())
        return;
    *it = reads_.back();
    reads_.pop_back();
    engine_.ReadClosed();
}

void Session::ParkReads()
{
    std::vector<OpenRead *> reads;
    {
        QMutexLocker lock(&readsMutex_);
        for (const auto &[read, thread] : reads_) // each one leaves the list as it parks
            reads.push_back(read);
    }
    for (OpenRead *read : reads)
        read->Park();
}

void Session::ParkReadsOfThisThread()
{
    const Qt::HANDLE current = QThread::currentThreadId();
    std::vector<OpenRead *> reads;
    {
        QMutexLocker lock(&readsMutex_);
        for (const auto &[read, thread] : reads_)
            if (thread == current)
                reads.push_back(read);
    }
    for (OpenRead *read : reads)
        read->Park();
}

void Session::SchemaChanged()
{
    columns_.clear();
    exact_.clear();
    exactBytes_ = 0;
    recentTexts_.fill(RecentText());
    templates_.clear();
    templateBytes_ = 0;
    shapedVariant_ = Variant();
    described_.clear();
}

std::shared_ptr<const TableColumns> Session::Columns(const QString &database, const QString &table)
{
    const QString key = database.toLower() + QLatin1Char('.') + table.toLower();
    auto it = columns_.constFind(key);
    if (it != columns_.constEnd())
        return *it;
    if (!database.isEmpty()) {
        try {
            EnsureAttached(database);
        } catch (const SqlError &) {
            return nullptr;
        }
    }
    // A view's text comes along: it notes the types of its computed decimals (ViewDecimals).
    const QString sql =
        database.isEmpty()
            ? QStringLiteral("SELECT name, type, (SELECT sql FROM main.sqlite_schema WHERE type = 'view' AND name = ?1 "
                             "COLLATE NOCASE), pk FROM pragma_table_info(?1)")
            : QStringLiteral("SELECT name, type, (SELECT sql FROM %1.sqlite_schema WHERE type = 'view' AND name = ?1 "
                             "COLLATE NOCASE), pk FROM pragma_table_info(?1, ?2)")
                  .arg(QuoteName(database));
    sqlite3_stmt *stmt = CatalogueStatement(sql);
    if (!stmt)
        return nullptr;
    const QByteArray t = Utf8(table), d = Utf8(database);
    sqlite3_bind_text(stmt, 1, t.constData(), t.size(), SQLITE_TRANSIENT);
    if (!database.isEmpty())
        sqlite3_bind_text(stmt, 2, d.constData(), d.size(), SQLITE_TRANSIENT);
    TableColumns columns;
    std::optional<QHash<QString, QString>> computed;
    QMap<int, QString> keyColumns; // by position in the key
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        if (!computed)
            computed = ViewDecimals(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2))));
        columns.names << name;
        const QString lower = name.toLower();
        if (const auto noted = computed->constFind(lower); noted != computed->constEnd()) {
            columns.types.insert(lower, ParseDeclaredType(*noted));
            columns.computed.insert(lower);
        } else {
            columns.types.insert(lower, ParseDeclaredType(type));
        }
        if (const int position = sqlite3_column_int(stmt, 3); position > 0)
            keyColumns.insert(position, lower);
    }
    Release(sql, stmt);
    columns.key = keyColumns.values();
    if (columns.names.isEmpty())
        return nullptr;
    // The word index serves the table whose trigger keeps it (a table renamed takes its trigger along).
    const QString schema = database.isEmpty() ? QStringLiteral("main") : QuoteName(database);
    const QString words =
        QStringLiteral("SELECT name FROM pragma_table_info(?1, ?3) WHERE EXISTS (SELECT 1 FROM %1.sqlite_schema WHERE "
                       "type = 'trigger' AND name = ?1 || '_insert' COLLATE NOCASE AND tbl_name = ?2 COLLATE NOCASE)")
            .arg(schema);
    if ((stmt = CatalogueStatement(words))) {
        const QByteArray index = Utf8(WordIndexName(table)),
                         s = Utf8(database.isEmpty() ? QStringLiteral("main") : database);
        sqlite3_bind_text(stmt, 1, index.constData(), index.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, t.constData(), t.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, s.constData(), s.size(), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            columns.words.insert(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toLower());
        Release(words, stmt);
    }
    auto shared = std::make_shared<const TableColumns>(std::move(columns));
    columns_.insert(key, shared);
    return shared;
}

sqlite3_stmt *Session::CatalogueStatement(const QString &sql)
{
    try {
        return Acquire(sql);
    } catch (const SqlError &) {
        return nullptr;
    }
}

PreparedTextPtr Session::Prepare(const QString &tsql, const QString &dateFormat)
{
    InstallRegistry();
    if (PreparedTextPtr recent = PreparedLately(tsql, dateFormat))
        return recent;
    // The cache of exact texts holds the texts translated here and those that came again soon after:
    // the table of recent sightings tells which are worth looking for there, so a batch of texts used
    // once neither looks in the cache nor churns it.
    const size_t hash = qHash(tsql);
    size_t &sighting = sightings_[hash % sightings_.size()];
    const bool seen = sighting == hash;
    sighting = hash;
    if (seen) {
        auto exact = exact_.constFind(tsql);
        if (exact != exact_.constEnd() && (*exact)->dateFormat == dateFormat)
            return Remember(tsql, *exact);
    }

    TextShape shape;
    const bool likeShaped = ReadShapeLike(tsql, shapedText_, shaped_, shape);
    if (!likeShaped)
        ReadShape(tsql, shape);
    auto fits = [&](const Variant &v) {
        return v.translation && v.dateFormat == dateFormat &&
               (v.inlinesNone || v.inlined == Inlined(tsql, shape, *v.translation));
    };
    std::shared_ptr<const Translation> translation;
    if (likeShaped && fits(shapedVariant_))
        translation = shapedVariant_.translation;
    else if (auto variants = templates_.constFind(shape.key); variants != templates_.constEnd()) {
        for (const Variant &v : *variants)
            if (fits(v)) {
                translation = v.translation;
                shapedVariant_ = v;
                break;
            }
    }
    const bool translated = !translation;
    if (translated) {
        translation = Translate(tsql, dateFormat);
        const qsizetype held = Bytes(shape.key) + Bytes(*translation);
        if (templates_.size() > kMaxCachedTexts || templateBytes_ + held > kMaxCachedBytes) {
            templates_.clear();
            templateBytes_ = 0;
        }
        templateBytes_ += held;
        auto kept = templates_.find(shape.key);
        if (kept == templates_.end())
            kept = templates_.insert(shape.key, {});
        if (kept->size() >= kMaxVariants)
            kept->erase(kept->begin());
        QStringList inlined = Inlined(tsql, shape, *translation);
        const bool inlinesNone = inlined.isEmpty(); // the same literals are lifted from every text of the shape
        kept->push_back(Variant{std::move(inlined), inlinesNone, dateFormat, translation});
        shapedVariant_ = kept->back();
    }
    if (!likeShaped) { // shapedVariant_ is now of this text's shape
        shapedText_ = tsql;
        shaped_ = std::move(shape);
    }
    const TextShape &read = likeShaped ? shape : shaped_;
    auto prepared = std::make_shared<PreparedText>();
    prepared->translation = translation;
    prepared->dateFormat = dateFormat;
    prepared->literals.reserve(translation->liftedLiterals.size());
    for (size_t k = 0; k < translation->liftedLiterals.size(); ++k) {
        const Lexeme &literal = read.literals[translation->liftedLiterals[k]];
        const QString unquoted = literal.doubledQuotes ? LexemeText(tsql, literal) : QString();
        const QStringView value =
            literal.doubledQuotes ? QStringView(unquoted)
                                  : QStringView(tsql).sliced(literal.valueFrom, literal.valueTo - literal.valueFrom);
        prepared->literals.push_back(LiteralValue(literal.kind, value, translation->literalUses[k], dateFormat));
    }
    if (prepared->literals.size() > kMaxBoundLiterals) {
        auto inlined = std::make_shared<Translation>(*translation);
        InlineLiterals(inlined->steps, static_cast<int>(inlined->parameterNames.size()), prepared->literals);
        inlined->liftedLiterals.clear();
        inlined->literalUses.clear();
        prepared->translation = inlined;
        prepared->literals.clear();
    }
    if (translated || seen) {
        const qsizetype held = Bytes(tsql) + Bytes(*prepared, *translation);
        if (exact_.size() >= kMaxCachedTexts || exactBytes_ + held > kMaxCachedBytes) {
            exact_.clear();
            exactBytes_ = 0;
        }
        exactBytes_ += held;
        exact_.insert(tsql, prepared);
    }
    return Remember(tsql, std::move(prepared));
}

PreparedTextPtr Session::PreparedLately(const QString &tsql, const QString &dateFormat)
{
    for (auto it = recentTexts_.begin(); it != recentTexts_.end() && it->prepared; ++it) {
        if (!SameText(it->tsql, tsql) || it->prepared->dateFormat != dateFormat)
            continue;
        std::rotate(recentTexts_.begin(), it, it + 1);
        return recentTexts_.front().prepared;
    }
    return nullptr;
}

PreparedTextPtr Session::Remember(const QString &tsql, PreparedTextPtr prepared)
{
    std::move_backward(recentTexts_.begin(), recentTexts_.end() - 1, recentTexts_.end());
    recentTexts_.front() = RecentText{tsql, prepared};
    return prepared;
}

std::shared_ptr<const Translation> Session::Translate(const QString &tsql, const QString &dateFormat)
{
    TranslatorContext context;
    context.schema = [this](const QString &db, const QString &table) { return Columns(db, table); };
    context.tableFunction = [](const QString &name) -> std::optional<TableFunctionText> {
        RegistryStore &store = RegistryStore::Instance();
        QMutexLocker lock(&store.mutex);
        auto it = store.tables.constFind(name.toLower());
        if (it == store.tables.constEnd())
            return std::nullopt;
        return *it;
    };
    context.parameters = [](const QString &name) {
        RegistryStore &store = RegistryStore::Instance();
        QMutexLocker lock(&store.mutex);
        return store.parameters.value(name.toLower());
    };
    context.wordCount = [this](const QString &database, const QString &table, const QString &query, int limit) {
        const QString index = QuoteName(WordIndexName(table));
        const QString sql = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1.%2 WHERE %2 MATCH ?1 LIMIT ?2)")
                                .arg(database.isEmpty() ? QStringLiteral("main") : QuoteName(database), index);
        sqlite3_stmt *stmt = nullptr;
        int count = 0;
        if (sqlite3_prepare_v2(Handle(), Utf8(sql).constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            const QByteArray q = Utf8(query);
            sqlite3_bind_text(stmt, 1, q.constData(), q.size(), SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 2, limit);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                count = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
        return count;
    };
    context.database = name_;
    context.dateFormat = dateFormat;
    return std::make_shared<const Translation>(sql::Translate(Tokenize(tsql), context));
}

signed char RowKind(sqlite3_stmt *stmt, int column, bool onRow)
{
    if (!onRow)
        return 0;
    const int type = sqlite3_column_type(stmt, column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_BLOB ? static_cast<signed char>(type) : 0;
}

std::shared_ptr<std::vector<ColumnInfo>> Session::Described(sqlite3_stmt *stmt, const PreparedText &text,
                                                            const Step &step, bool onRow) const
{
    auto it = described_.constFind(stmt);
    if (it == described_.constEnd() || it->step != &step || it->translation.owner_before(text.translation) ||
        text.translation.owner_before(it->translation))
        return nullptr;
    for (const RowKindOf &typed : it->rowKinds)
        if (typed.kind != RowKind(stmt, typed.column, onRow))
            return nullptr;
    return it->columns;
}

void Session::SetDescribed(sqlite3_stmt *stmt, const PreparedText &text, const Step &step,
                           std::shared_ptr<std::vector<ColumnInfo>> columns, std::vector<RowKindOf> rowKinds)
{
    described_.insert(stmt, Description{text.translation, &step, std::move(columns), std::move(rowKinds)});
}

quint64 Session::NewBinder()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

sqlite3_stmt *Session::Acquire(const QString &sql, quint64 binder, bool *kept)
{
    if (kept)
        *kept = false;
    Idle idle = Guarded() ? Idle() : TakeRecent(sql);
    if (auto it = idle.stmt || Guarded() ? statements_.end() : statements_.find(sql);
        it != statements_.end() && !it->empty()) {
        idle = it->back();
        it->pop_back();
        statementBytes_ -= held_.value(idle.stmt);
    }
    if (sqlite3_stmt *stmt = idle.stmt) {
        if (idle.binder) {
            const bool own = idle.binder == binder;
            if (kept)
                *kept = own;
            if (!own)
                sqlite3_clear_bindings(stmt);
        }
        BeforeWriting(stmt);
        return stmt;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = Utf8(sql);
    refusedTable_.clear();
    refusedWrite_ = false;
    const int rc =
        sqlite3_prepare_v3(Handle(), utf8.constData(), utf8.size(), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        if (rc == SQLITE_AUTH)
            ThrowRefusal(*this, sql);
        Fail(rc, sql);
    }
    if (Guarded())
        underPolicy_.insert(stmt);
    BeforeWriting(stmt);
    return stmt;
}

void Session::BeforeWriting(sqlite3_stmt *stmt)
{
    if (!sqlite3_stmt_readonly(stmt))
        ParkReadsOfOtherSessions();
}

void Session::ParkReadsOfOtherSessions()
{
    engine_.ParkReadsOfOtherSessions(this);
}

void Session::Release(const QString &sql, sqlite3_stmt *stmt, quint64 binder)
{
    if (!db_ || underPolicy_.remove(stmt)) {
        Finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    if (!binder)
        sqlite3_clear_bindings(stmt);
    // a free place, or else the oldest's
    RecentStatement *place = &recent_[0];
    for (RecentStatement &recent : recent_) {
        if (!recent.idle.stmt) {
            place = &recent;
            break;
        }
        if (recent.order < place->order)
            place = &recent;
    }
    if (place->idle.stmt) {
        const RecentStatement oldest = std::exchange(*place, RecentStatement());
        Keep(oldest.sql, oldest.idle); // may empty the caches, recent_ too
    }
    place->sql = sql;
    place->idle = Idle{stmt, binder};
    place->order = ++recentOrder_;
}

Session::Idle Session::TakeRecent(const QString &sql)
{
    // the newest of the text's
    RecentStatement *found = nullptr;
    for (RecentStatement &recent : recent_)
        if (recent.idle.stmt && (!found || recent.order > found->order) && SameText(recent.sql, sql))
            found = &recent;
    if (!found)
        return Idle();
    // The place is freed by its statement alone: its text stays until another is let go there, most often the
    // same text again, and the other places stay where they are.
    return std::exchange(found->idle, Idle());
}

void Session::Finalize(sqlite3_stmt *stmt)
{
    described_.remove(stmt);
    held_.remove(stmt);
    sqlite3_finalize(stmt);
}

void Session::Keep(const QString &sql, Idle idle)
{
    sqlite3_stmt *stmt = idle.stmt;
    auto it = statements_.find(sql);
    if (it != statements_.end() && it->size() >= 4) {
        Finalize(stmt);
        return;
    }
    const bool newText = it == statements_.end();
    auto measured = held_.constFind(stmt);
    if (measured == held_.constEnd())
        measured = held_.insert(stmt, sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_MEMUSED, 0));
    const qsizetype memory = *measured;
    if ((newText && statements_.size() >= kMaxCachedTexts) ||
        statementBytes_ + memory + (newText ? Bytes(sql) : 0) > kMaxCachedBytes) {
        DropStatements();
        it = statements_.end();
    }
    if (it == statements_.end()) {
        statementBytes_ += Bytes(sql);
        it = statements_.insert(sql, {});
    }
    statementBytes_ += memory;
    it->push_back(idle);
}

// ---- the registry ----

namespace {

// A registered function as installed on one session. Its argument list is kept
// between calls, so a call per row allocates nothing for numbers; a call made
// while the list is in use (a reading function's own SQL calling it again)
// reads into a list of its own.
struct InstalledScalar
{
    RegistryStore::ScalarEntry entry;
    QVariantList args;
    bool inUse = false;
};

// The arguments as the function receives them; true when one holds text or bytes.
bool ReadArguments(QVariantList &args, int argc, sqlite3_value **argv)
{
    bool held = false;
    args.resize(argc);
    QVariant *out = args.data();
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_INTEGER:
            out[i].setValue(static_cast<qlonglong>(sqlite3_value_int64(argv[i])));
            break;
        case SQLITE_FLOAT:
            out[i].setValue(sqlite3_value_double(argv[i]));
            break;
        case SQLITE_NULL:
            out[i] = QVariant();
            break;
        case SQLITE_BLOB:
            out[i].setValue(
                QByteArray(static_cast<const char *>(sqlite3_value_blob(argv[i])), sqlite3_value_bytes(argv[i])));
            held = true;
            break;
        default:
            out[i].setValue(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])),
                                              sqlite3_value_bytes(argv[i])));
            held = true;
        }
    }
    return held;
}

void CallScalar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *installed = static_cast<InstalledScalar *>(sqlite3_user_data(ctx));
    const RegistryStore::ScalarEntry &entry = installed->entry;
    const bool reentered = installed->inUse;
    QVariantList own;
    QVariantList &args = reentered ? own : installed->args;
    try {
        const bool held = ReadArguments(args, argc, argv);
        installed->inUse = true;
        const QVariant result = entry.reading
                                    ? entry.reading(*entry.session->Engine().ConnectionOf(*entry.session), args)
                                    : entry.function(args);
        installed->inUse = reentered;
        if (held) // texts and bytes are not kept past the call
            args.clear();
        BindResult(ctx, result);
    } catch (const std::exception &e) {
        installed->inUse = reentered;
        args.clear();
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void DeleteEntry(void *p)
{
    delete static_cast<InstalledScalar *>(p);
}

// The registry's views' and table functions' columns for the catalogue, described again only when
// the registry (a new installation) or the database's schema has changed since, or when one of
// them failed to read.
struct RegisteredColumns
{
    Session *session = nullptr;
    qint64 schemaVersion = -1;
    QByteArray json;
    bool reading = false; // a registered view naming the catalogue reads no columns of itself
};

void ReadRegisteredColumns(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *columns = static_cast<RegisteredColumns *>(sqlite3_user_data(ctx));
    const qint64 version = columns->session->MainSchemaVersion();
    if (columns->reading)
        return sqlite3_result_text(ctx, "[]", 2, SQLITE_STATIC);
    if (version < 0 || version != columns->schemaVersion) {
        columns->reading = true;
        bool complete = false;
        try {
            columns->json =
                RegisteredColumnsJson(*columns->session->Engine().ConnectionOf(*columns->session), complete).toUtf8();
        } catch (const std::exception &e) {
            columns->reading = false;
            return sqlite3_result_error(ctx, e.what(), -1);
        }
        columns->reading = false;
        // an object that failed to read (a database it names out of reach now) is tried again next time
        columns->schemaVersion = complete ? version : -1;
    }
    sqlite3_result_text(ctx, columns->json.constData(), static_cast<int>(columns->json.size()), SQLITE_TRANSIENT);
}

void DeleteRegisteredColumns(void *p)
{
    delete static_cast<RegisteredColumns *>(p);
}

} // namespace

void Session::InstallRegistry()
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    if (store.generation == registryGeneration_)
        return;
    registryGeneration_ = store.generation;
    for (const auto &entry : store.scalars) {
        const QByteArray name = Utf8(entry.name);
        auto *installed = new InstalledScalar{entry, {}, false};
        installed->entry.session = this;
        sqlite3_create_function_v2(Handle(), name.constData(), entry.argCount, SQLITE_UTF8, installed, CallScalar,
                                   nullptr, nullptr, DeleteEntry);
    }
    sqlite3_create_function_v2(Handle(), "qvn_registered_columns", 0, SQLITE_UTF8,
                               new RegisteredColumns{this, -1, {}, false}, ReadRegisteredColumns, nullptr, nullptr,
                               DeleteRegisteredColumns);
    SchemaChanged();
}

} // namespace qvn::sql
