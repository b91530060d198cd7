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
        case Step::Use:
        case Step::Begin:
        case Step::Commit:
        case Step::Rollback:
        case Step::Break:
        case Step::Continue:
        case Step::Return:
            break;
        case Step::Procedure:
            if (step.name.compare(QLatin1String("sp_helpindex"), Qt::CaseInsensitive) != 0)
                RefuseWrite(tsql, step);
            break;
        case Step::Dynamic: // its text is known only when it runs
        case Step::CreateDatabase:
        case Step::SelectInto:
        case Step::Backup:
        case Step::Restore:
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
    if (limits.readOnly)
        CheckReadOnly(session, tsql, translation.steps);
}

ReadOnlyScope::ReadOnlyScope(Session &session, bool active)
{
    if (!active)
        return;
    sqlite3_stmt *stmt = nullptr;
    bool already = false;
    if (sqlite3_prepare_v2(session.Handle(), "PRAGMA query_only", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        already = sqlite3_column_int(stmt, 0) != 0;
    sqlite3_finalize(stmt);
    if (already)
        return;
    session.Exec(QStringLiteral("PRAGMA query_only = 1"));
    session_ = &session;
}

ReadOnlyScope::~ReadOnlyScope()
{
    if (session_ && !session_->Closed())
        sqlite3_exec(session_->Handle(), "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
}

} // namespace qvn::sql
