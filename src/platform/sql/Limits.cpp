#include "Limits.h"

#include "Session.h"

#include <sqlite3.h>

namespace qvn::sql {

namespace {

// The start of the statement a step comes from, quoted from the caller's text (a cached translation
// may come from a text that differs in its literals).
QString Source(const QString &tsql, const Step &step)
{
    return TokenExcerpt(Tokenize(tsql), step.from, step.to);
}

[[noreturn]] void RefuseWrite(const QString &tsql, const Step &step)
{
    throw SqlError(SqlError::Kind::ReadOnly,
                   QStringLiteral("This run is read-only and the text changes the database; nothing was run. "
                                  "The statement that writes: \"%1\"")
                       .arg(Source(tsql, step)));
}

// SQLite tells whether a statement writes (also through the triggers it fires).
bool Writes(Session &session, const QString &sql)
{
    sqlite3_stmt *stmt = session.Acquire(sql);
    const bool writes = !sqlite3_stmt_readonly(stmt);
    session.Release(sql, stmt);
    return writes;
}

// Compiles every statement of a step's SQL under the guard in force: a refusal throws. Other
// failures are left to the run (a table the text itself creates does not exist yet).
void PrepareUnderPolicy(Session &session, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const char *next = utf8.constData();
    const char *end = next + utf8.size();
    while (next < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        session.RefusedTable().clear();
        session.RefusedWrite() = false;
        const int rc = sqlite3_prepare_v2(session.Handle(), next, int(end - next), &stmt, &tail);
        sqlite3_finalize(stmt);
        if (rc == SQLITE_AUTH)
            ThrowRefusal(session, sql);
        if (rc != SQLITE_OK || !tail || tail == next)
            return;
        next = tail;
    }
}

void CheckPolicy(Session &session, const std::vector<Step> &steps)
{
    for (const Step &step : steps) {
        for (const QString &db : step.attach)
            session.EnsureAttached(db);
        if (!step.sql.isEmpty())
            PrepareUnderPolicy(session, step.sql);
        CheckPolicy(session, step.thenSteps);
        CheckPolicy(session, step.elseSteps);
    }
}

bool IsWrite(int action)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return true;
    default:
        return action >= SQLITE_CREATE_INDEX && action <= SQLITE_DROP_VIEW;
    }
}

int Authorize(void *data, int action, const char *first, const char *second, const char *database, const char *)
{
    auto &session = *static_cast<Session *>(data);
    if (session.ReadOnlyRun() && IsWrite(action)) {
        session.RefusedWrite() = true;
        return SQLITE_DENY;
    }
    const ColumnPolicy *policy = session.Policy();
    if (!policy || !first || qstrnicmp(first, "sqlite_", 7) == 0)
        return SQLITE_OK;
    if (action != SQLITE_READ && action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE)
        return SQLITE_OK;
    const QString table = QString::fromUtf8(first);
    if (policy->refused && policy->refused(table)) {
        session.RefusedTable() = table;
        return SQLITE_DENY;
    }
    if (policy->refusedDatabase && database && qstricmp(database, "main") != 0 && qstricmp(database, "temp") != 0 &&
        policy->refusedDatabase(QString::fromUtf8(database))) {
        session.RefusedTable() = QString::fromUtf8(database) + QStringLiteral(".dbo.") + table;
        return SQLITE_DENY;
    }
    if (action == SQLITE_READ && second && *second && policy->hidden &&
        policy->hidden(table, QString::fromUtf8(second)))
        return SQLITE_IGNORE;
    return SQLITE_OK;
}

void CheckReadOnly(Session &session, const QString &tsql, const std::vector<Step> &steps)
{
    for (const Step &step : steps) {
        for (const QString &db : step.attach)
            session.EnsureAttached(db);
        switch (step.kind) {
        case Step::Sql:
            if (step.multiPart || Writes(session, step.sql))
                RefuseWrite(tsql, step);
            break;
        case Step::If:
            if (Writes(session, step.sql))
                RefuseWrite(tsql, step);
            CheckReadOnly(session, tsql, step.thenSteps);
            CheckReadOnly(session, tsql, step.elseSteps);
            break;
        case Step::SetVariables:
        case Step::Raise:
            if (!step.sql.isEmpty() && Writes(session, step.sql))
                RefuseWrite(tsql, step);
            break;
        case Step::While:
        case Step::Try:
            if (!step.sql.isEmpty() && Writes(session, step.sql))
                RefuseWrite(tsql, step);
            CheckReadOnly(session, tsql, step.thenSteps);
            CheckReadOnly(session, tsql, step.elseSteps);
            break;
        case Step::Noop:
        case Step::DateFormat: // the connection's reading of dates, not the database
        case Step::IdentityInsert:
        case Step::Use:
        case Step::Begin:
        case Step::Commit:
        case Step::Rollback:
        case Step::Break:
        case Step::Continue:
        case Step::Return:
            break;
        case Step::Procedure:
            if (!step.sql.isEmpty() || step.name.compare(QLatin1String("sp_helpindex"), Qt::CaseInsensitive) != 0)
                RefuseWrite(tsql, step);
            break;
        case Step::Dynamic: // its text is known only when it runs
        case Step::CreateDatabase:
        case Step::SelectInto:
        case Step::Backup:
        case Step::Restore:
        case Step::Rebuild:
            RefuseWrite(tsql, step);
        }
    }
}

} // namespace

void CheckLimits(Session &session, const QString &tsql, const Translation &translation, RunLimits limits)
{
    if (limits.oneStatement) {
        if (translation.statements == 0)
            throw SqlError(SqlError::Kind::Syntax, QStringLiteral("Incorrect syntax: the text holds no statement."));
        if (translation.statements > 1)
            throw SqlError(SqlError::Kind::Syntax,
                           QStringLiteral("Incorrect syntax: only one statement may run here; nothing was run. "
                                          "Stopped at: \"%1\"")
                               .arg(TokenExcerpt(Tokenize(tsql), translation.secondStatement)));
        const Step::Kind kind = translation.steps.empty() ? Step::Noop : translation.steps[0].kind;
        if (translation.steps.size() != 1 || kind == Step::If || kind == Step::While || kind == Step::Try)
            throw SqlError(SqlError::Kind::Syntax,
                           QStringLiteral("Incorrect syntax: only one statement, not a block of them, may run here; "
                                          "nothing was run. Stopped at: \"%1\"")
                               .arg(Source(tsql, translation.steps[0])));
    }
    if (limits.policy) {
        PolicyScope scope(session, limits.policy.get());
        CheckPolicy(session, translation.steps);
    }
    if (limits.readOnly)
        CheckReadOnly(session, tsql, translation.steps);
}

void ThrowRefusal(Session &session, const QString &sql)
{
    if (!session.RefusedTable().isEmpty())
        throw SqlError(
            SqlError::Kind::ReadOnly,
            QStringLiteral("This run may not use the table %1; nothing was run.").arg(session.RefusedTable()));
    if (session.RefusedWrite())
        throw SqlError(SqlError::Kind::ReadOnly,
                       QStringLiteral("This run is read-only and a statement it runs changes the database: \"%1\"")
                           .arg(sql.left(200)));
    session.Fail(SQLITE_AUTH, sql);
}

void InstallAuthorizer(Session &session)
{
    sqlite3_set_authorizer(session.Handle(), Authorize, &session);
}

PolicyScope::PolicyScope(Session &session, const ColumnPolicy *policy)
{
    if (!policy || session.Policy())
        return;
    session.SetPolicy(policy);
    session_ = &session;
}

PolicyScope::~PolicyScope()
{
    if (!session_)
        return;
    session_->SetPolicy(nullptr);
}

ReadOnlyScope::ReadOnlyScope(Session &session, bool active)
{
    if (!active || session.ReadOnlyRun())
        return;
    session.SetReadOnlyRun(true);
    session_ = &session;
}

ReadOnlyScope::~ReadOnlyScope()
{
    if (!session_)
        return;
    session_->SetReadOnlyRun(false);
}

} // namespace qvn::sql
