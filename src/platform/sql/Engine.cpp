#include "Batch.h"
#include "Catalogue.h"
#include "Collation.h"
#include "EngineImpl.h"
#include "Functions.h"
#include "Interrupt.h"
#include "Limits.h"
#include "Rebuild.h"
#include "RegistryStore.h"
#include "SchemaVersion.h"
#include "Session.h"
#include "SqlDate.h"
#include "SqliteValues.h"

#include <platform/os/Paths.h>
#include <platform/rtl/ScopeGuard.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <cstdint>
#include <cstdio>
#include <new>
#include <cstring>
#include <sqlite3.h>

namespace qvn::sql {

bool IsDatabaseName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

namespace {

// Where a batch goes after a step.
enum class Flow
{
    Next,
    Break,
    Continue,
    Return
};

// The server's own databases exist from the start: they are created on first use.
bool IsSystemDatabase(const QString &name)
{
    return name.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("msdb"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0;
}

SqlError BadName(const QString &name)
{
    return SqlError(
        SqlError::Kind::General,
        QStringLiteral("'%1' no es un nombre de base de datos válido: sólo se admiten letras, dígitos y '_'.")
            .arg(name));
}

// ---- statements ----

class StatementImpl : public Statement, private OpenRead
{
public:
    // The statement keeps its connection alive: callers may drop the connection first.
    StatementImpl(std::shared_ptr<Session> session, std::shared_ptr<Connection> connection, PreparedTextPtr prepared,
                  RunLimits limits)
        : session_(std::move(session)), connectionOwner_(std::move(connection)), connection_(*connectionOwner_),
          options_(connection_.Options()), prepared_(std::move(prepared)), limits_(limits),
          params_(prepared_->translation->parameterNames.size()), changed_(params_.size(), true),
          keepsBindings_(KeepsBindings(*prepared_->translation))
    {}
    ~StatementImpl() override { Finish(); }

    QStringList ParameterNames() const override { return prepared_->translation->parameterNames; }

    void Bind(int index, const QVariant &value) override
    {
        if (index < 0 || index >= static_cast<int>(params_.size()))
            throw SqlError(SqlError::Kind::General, QStringLiteral("Parameter %1 does not exist.").arg(index));
        Set(index, value);
    }

    void Bind(const QString &name, const QVariant &value) override
    {
        const QString bare =
            name.startsWith(QLatin1Char('@')) || name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
        const QStringList &names = prepared_->translation->parameterNames;
        bool found = false;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(bare, Qt::CaseInsensitive) == 0) {
                Set(i, value);
                found = true;
            }
        if (!found)
            throw SqlError(SqlError::Kind::General, QStringLiteral("Parameter '%1' does not exist.").arg(name));
    }

    void Execute() override
    {
        Finish();
        rowsAffected_ = 0;
        columns_.reset();
        // every variable Null again, without a Null made and let go for a batch that has none
        variables_.clear();
        variables_.resize(prepared_->translation->variables.size());
        caught_.reset();
        session_->SetBusyTimeout(options_.busyTimeoutMs);
        session_->SetDateFormat(options_.dateFormat);
        session_->SetCommandTimeout(options_.commandTimeoutMs);
        session_->Resume();
        session_->RepairBeforeStatement();
        if (prepared_->translation->readsProcesses)
            session_->RefreshProcesses();
        const auto sinLimite = OnScopeExit([this] { session_->SetCommandTimeout(0); });
        PolicyScope policy(*session_, limits_.policy.get());
        ReadOnlyScope readOnly(*session_, limits_.readOnly);
        Run(prepared_->translation->steps, true);
    }

    bool Next() override
    {
        if (child_)
            return child_->Next();
        if (parked_) {
            onRow_ = ++parkedAt_ < static_cast<int>(parkedRows_.size());
            if (!onRow_) {
                const std::optional<SqlError> failure = std::move(parkedFailure_);
                Finish();
                if (failure)
                    throw *failure;
            }
            return onRow_;
        }
        if (!stmt_)
            return false;
        if (!pendingRow_ && !onRow_) { // a query without rows is done: stepping again would rerun it
            Finish();
            return false;
        }
        if (pendingRow_) {
            pendingRow_ = false;
            onRow_ = true;
            ++rowsRead_;
            return true;
        }
        stepping_ = true;
        const int rc = sqlite3_step(stmt_);
        stepping_ = false;
        if (rc == SQLITE_ROW) {
            onRow_ = true;
            ++rowsRead_;
            return true;
        }
        onRow_ = false;
        Finish();
        if (rc != SQLITE_DONE)
            session_->Fail(rc);
        return false;
    }

    int ColumnCount() const override
    {
        if (child_)
            return child_->ColumnCount();
        return columns_ ? static_cast<int>(columns_->size()) : 0;
    }

    const ColumnInfo &Column(int index) const override
    {
        if (child_)
            return child_->Column(index);
        if (!columns_ || index < 0 || index >= static_cast<int>(columns_->size()))
            throw SqlError(SqlError::Kind::General, QStringLiteral("Column %1 does not exist.").arg(index));
        return (*columns_)[index];
    }

    QVariant Value(int index) const override
    {
        if (child_)
            return child_->Value(index);
        // read for every column of every row: the count is looked at here rather than through ColumnCount
        if (!onRow_ || !columns_ || index < 0 || index >= static_cast<int>(columns_->size()))
            return QVariant();
        if (parked_)
            return parkedRows_[parkedAt_][index];
        if (!stmt_)
            return QVariant();
        return Cell(index);
    }

    // The row's checks made once, and its columns read in one call. A place holding no value (a default
    // QVariant, as a row's list is made) has its value made in it, without a temporary to move and destroy.
    void ReadRow(QVariant *values, int count) const override
    {
        int i = 0;
        if (!child_ && !parked_ && stmt_ && onRow_ && columns_)
            for (const int read = std::min(count, static_cast<int>(columns_->size())); i < read; ++i) {
                if (values[i].isValid())
                    values[i] = Cell(i);
                else
                    new (values + i) QVariant(Cell(i));
            }
        for (; i < count; ++i)
            values[i] = Value(i);
    }

    int RowsAffected() const override { return child_ ? child_->RowsAffected() : rowsAffected_; }

private:
    // A column's value in the row stmt_ stands on.
    [[gnu::always_inline]] QVariant Cell(int index) const
    {
        const ColumnInfo &column = (*columns_)[index];
        sqlite3_value *cell = sqlite3_column_value(stmt_, index);
        const int storage = sqlite3_value_type(cell);
        if ((storage != SQLITE_TEXT && storage != SQLITE_NULL) || rowsRead_ < 2)
            return ReadCell(cell, storage, column.type, column.scale);
        if (lastColumns_ != columns_) {
            last_.assign(columns_->size(), LastValue());
            lastColumns_ = columns_;
        }
        LastValue &last = last_[index];
        if (storage == SQLITE_NULL) {
            if (last.length != LastValue::kNull) {
                last.value = ReadCell(cell, storage, column.type, column.scale);
                last.length = LastValue::kNull;
            }
            return last.value;
        }
        if (last.skip > 0) {
            --last.skip;
            return ReadCell(cell, storage, column.type, column.scale);
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        const int length = sqlite3_value_bytes(cell);
        if (length == last.length && std::memcmp(text, last.bytes, static_cast<size_t>(length)) == 0) {
            last.misses = 0;
            return last.value;
        }
        last.misses = static_cast<std::uint8_t>(std::min(last.misses + 1, LastValue::kMostMisses));
        last.skip = static_cast<std::uint8_t>((1 << last.misses) - 1);
        if (length > LastValue::kKept)
            return ReadCell(cell, storage, column.type, column.scale);
        last.value = ReadCell(cell, storage, column.type, column.scale);
        std::memcpy(last.bytes, text, static_cast<size_t>(length));
        last.length = length;
        return last.value;
    }

    std::shared_ptr<Session> session_;
    std::shared_ptr<Connection> connectionOwner_;
    Connection &connection_;
    const ConnectionOptions &options_;
    PreparedTextPtr prepared_;
    RunLimits limits_;
    std::vector<QVariant> params_;
    // The values given since the text's statement was last bound (all of them before it ever was): a byte
    // each, read and set at every bind, which vector<bool>'s bits make several times dearer.
    std::vector<char> changed_;
    // A text of one statement lets it go with its bindings (Session::Release), so that its next run binds only
    // the values it changed; a batch's statements share the indexes of bound_, and are bound whole each time.
    const bool keepsBindings_;
    const quint64 binder_ = Session::NewBinder();
    QString boundDateFormat_; // the format texts met by a date were read in when bound
    // The bytes of the values BindAll binds. It binds a statement only once the one it bound before was let go
    // (Session::Release resets it); one kept open with its rows is let go by Finish.
    BoundBytes bound_;
    sqlite3_stmt *stmt_ = nullptr;
    QString stmtSql_;
    bool pendingRow_ = false;
    bool onRow_ = false;
    bool stepping_ = false;
    int rowsAffected_ = 0;
    std::shared_ptr<const std::vector<ColumnInfo>> columns_;
    // The rows left to read once a schema change made the statement let go of SQLite.
    bool parked_ = false;
    std::vector<std::vector<QVariant>> parkedRows_;
    int parkedAt_ = -1;                     // the current row of parkedRows_
    std::optional<SqlError> parkedFailure_; // what stopped the reading ahead
    // A batch's variables and the error its CATCH block caught.
    std::vector<QVariant> variables_;
    std::optional<RaisedError> caught_;
    // The statement whose rows this one gives: a procedure's or a dynamic text's.
    std::unique_ptr<Statement> child_;
    // The value each column gave last, with the stored text or NULL it was read of: a document's lines,
    // and a statement run again for each of them, give the same dates, states, amounts and codes time
    // after time, and making a value of its text costs many times comparing the bytes. Kept for the
    // description it was read by (lastColumns_), whose types and scales made it.
    struct LastValue
    {
        static constexpr int kNone = -1, kNull = -2;
        static constexpr int kKept = 40; // longer texts are not kept
        // A column whose text differs from the one kept (a code, a description or an amount of every line) is
        // read for a while without comparing or keeping, the longer the more changes in a row were found:
        // keeping what no row gives again costs more than the reading it would save.
        static constexpr int kMostMisses = 5;
        int length = kNone;
        std::uint8_t misses = 0; // changes found in a row, at most kMostMisses
        std::uint8_t skip = 0;   // values still to read without looking at the one kept
        char bytes[kKept];
        QVariant value;
    };
    mutable std::vector<LastValue> last_;
    mutable std::shared_ptr<const std::vector<ColumnInfo>> lastColumns_;
    // Rows read in all the statement's runs: one that reads a single row once keeps no values.
    qint64 rowsRead_ = 0;

    void Finish()
    {
        child_.reset();
        ReleaseStatement();
        pendingRow_ = onRow_ = parked_ = false;
        parkedRows_.clear();
        parkedFailure_.reset();
        parkedAt_ = -1;
    }

    void ReleaseStatement()
    {
        if (stmt_) {
            session_->RemoveRead(this);
            session_->Release(stmtSql_, stmt_, keepsBindings_ ? binder_ : 0);
            stmt_ = nullptr;
        }
    }

    // An UPDATE's statements for keys checked at its end are made and bound whole when a run needs them; its own
    // statement keeps its bindings as any other.
    static bool KeepsBindings(const Translation &translation)
    {
        if (translation.steps.size() != 1)
            return false;
        const Step &step = translation.steps.front();
        return step.kind == Step::Sql && !step.multiPart;
    }

    // A value equal to the one bound, of the same type, leaves the binding as it is: what callers give
    // again for every row (a document's number, an empty column) is not converted and bound again.
    void Set(int index, const QVariant &value)
    {
        QVariant &param = params_[index];
        if (!changed_[index] && SameValue(param, value))
            return;
        param = value;
        changed_[index] = true;
    }

    // Values bound alike: of one type, both Null or neither (a Null of a type holds its zero), and equal (a double
    // by its bits: -0.0 is not 0.0; decimals by their value, which is what is bound of them).
    static bool SameValue(const QVariant &a, const QVariant &b)
    {
        // A value given again as it was given before (the same number, a text sharing its characters) is a copy
        // alike to the byte: the same without asking its type.
        const QVariant::Private &x = a.data_ptr(), &y = b.data_ptr();
        if (std::memcmp(&x, &y, sizeof(QVariant::Private)) == 0)
            return true;
        if (x.typeInterface() != y.typeInterface() || x.is_null != y.is_null)
            return false;
        const int type = a.typeId();
        const auto equal = [&a, &b]<typename T>(T *) {
            return *static_cast<const T *>(a.constData()) == *static_cast<const T *>(b.constData());
        };
        switch (type) {
        case QMetaType::UnknownType:
            return true;
        case QMetaType::Int:
            return equal(static_cast<int *>(nullptr));
        case QMetaType::LongLong:
            return equal(static_cast<qlonglong *>(nullptr));
        case QMetaType::Bool:
            return equal(static_cast<bool *>(nullptr));
        case QMetaType::QString:
            return equal(static_cast<QString *>(nullptr));
        case QMetaType::Double:
            return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
        case QMetaType::QDateTime: {
            // bound as the stored text of its date and time of day, whatever its zone: a document's date,
            // given again for each of its lines, is not written out and bound again
            const QDateTime &x = *static_cast<const QDateTime *>(a.constData());
            const QDateTime &y = *static_cast<const QDateTime *>(b.constData());
            return x.isNull() == y.isNull() && x.date() == y.date() && x.time() == y.time();
        }
        case QMetaType::QDate:
            return equal(static_cast<QDate *>(nullptr));
        case QMetaType::QTime:
            return equal(static_cast<QTime *>(nullptr));
        default:
            return x.typeInterface() == QMetaType::fromType<Decimal>().iface() &&
                   equal(static_cast<Decimal *>(nullptr));
        }
    }

    std::vector<QVariant> CurrentRow() const
    {
        std::vector<QVariant> row(ColumnCount());
        for (int i = 0; i < ColumnCount(); ++i)
            row[i] = ReadValue(stmt_, i, (*columns_)[i].type, (*columns_)[i].scale);
        return row;
    }

    // The caller keeps its position: the row it stands on (or the one read ahead) and the rest.
    void Park() override
    {
        if (!stmt_ || stepping_) // a function the step calls writes: this read cannot let go before it ends
            return;
        std::vector<std::vector<QVariant>> rows;
        int rc = SQLITE_DONE; // a query without rows is already done: stepping again would rerun it
        if (onRow_ || pendingRow_) {
            rows.push_back(CurrentRow());
            while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW)
                rows.push_back(CurrentRow());
        }
        // A failure reading ahead belongs to the reader (the one parking may be another session's
        // writer): it meets it after the rows read before it.
        std::optional<SqlError> failure;
        if (rc != SQLITE_DONE)
            failure = session_->Error(rc, stmtSql_);
        parkedAt_ = onRow_ ? 0 : -1;
        pendingRow_ = false;
        ReleaseStatement();
        parked_ = true;
        parkedRows_ = std::move(rows);
        parkedFailure_ = std::move(failure);
    }

    // Schema changes of the session wait for no statement that is still being read.
    void ParkReadsBefore(const Step &step)
    {
        if (step.schemaChange || step.kind == Step::SelectInto || step.kind == Step::Restore)
            session_->ParkReads();
    }

    // The values of the step's parameters (none: a statement of its own, such as a condition's query).
    void BindAll(sqlite3_stmt *stmt, const Step *step = nullptr)
    {
        const int count = sqlite3_bind_parameter_count(stmt);
        const int userCount = static_cast<int>(params_.size());
        const auto &uses = prepared_->translation->parameterUses;
        // SQLite finds a parameter's name by walking all of them: a text
        // without a ':' has no batch value, and a long INSERT binds without it.
        const bool named = std::strchr(sqlite3_sql(stmt), ':') != nullptr;
        QVariant converted;
        for (int i = 1; i <= count; ++i) {
            if (const char *name = named ? sqlite3_bind_parameter_name(stmt, i) : nullptr; name && name[0] == ':') {
                BindValue(stmt, i, BatchValue(name), bound_);
                continue;
            }
            if (i <= userCount)
                BindParameter(stmt, i, ParameterValue(params_[i - 1], uses[i - 1], converted), step);
            else if (i - userCount - 1 < static_cast<int>(prepared_->literals.size()))
                BindParameter(stmt, i, prepared_->literals[i - userCount - 1], step);
        }
    }

    // The statement of a text that keeps its bindings (keepsBindings_): when it still holds those of its last
    // run (`kept`), only the values changed since are bound; a batch value or another date format binds all.
    void BindOwn(sqlite3_stmt *stmt, const Step &step, bool kept)
    {
        const int count = std::min(sqlite3_bind_parameter_count(stmt), static_cast<int>(params_.size()));
        if (kept && options_.dateFormat == boundDateFormat_ && !std::strchr(sqlite3_sql(stmt), ':')) {
            const auto &uses = prepared_->translation->parameterUses;
            QVariant converted;
            for (int i = 1; i <= count; ++i)
                if (changed_[i - 1])
                    BindParameter(stmt, i, ParameterValue(params_[i - 1], uses[i - 1], converted), &step);
        } else {
            BindAll(stmt, &step);
            boundDateFormat_ = options_.dateFormat;
        }
        changed_.assign(changed_.size(), false);
    }

    void BindParameter(sqlite3_stmt *stmt, int index, const QVariant &value, const Step *step)
    {
        if (const ShapedParameter *shape = step ? ShapeOf(*step, index) : nullptr)
            BindShaped(stmt, index, value, *shape);
        else if (step && std::find(step->comparedDecimals.begin(), step->comparedDecimals.end(), index) !=
                             step->comparedDecimals.end())
            BindComparedDecimal(stmt, index, value, bound_);
        else
            BindValue(stmt, index, value, bound_);
    }

    static const ShapedParameter *ShapeOf(const Step &step, int index)
    {
        for (const ShapedParameter &shape : step.shapedParameters)
            if (shape.index == index)
                return &shape;
        return nullptr;
    }

    // A value the step takes in its DECIMAL column's shape: given it here, by qvn_decimal itself when the per-row
    // path cannot (its general path, its errors).
    void BindShaped(sqlite3_stmt *stmt, int index, const QVariant &value, const ShapedParameter &shape)
    {
        if (BindShapedDecimal(stmt, index, value, shape.precision, shape.scale, bound_))
            return;
        const QString sql = QStringLiteral("SELECT qvn_decimal(?1, %1, %2)").arg(shape.precision).arg(shape.scale);
        sqlite3_stmt *shaping = session_->Acquire(sql);
        BindValue(shaping, 1, value);
        const int rc = sqlite3_step(shaping);
        if (rc != SQLITE_ROW) {
            const SqlError error = session_->Error(rc, sql);
            session_->Release(sql, shaping);
            throw error;
        }
        const QVariant shaped = ReadValue(shaping, 0, QMetaType::UnknownType);
        session_->Release(sql, shaping);
        BindValue(stmt, index, shaped, bound_);
    }

    // A text bound where it meets a date or a number is read as the literal would be (into `converted`);
    // any other value is bound as it stands, without a copy.
    const QVariant &ParameterValue(const QVariant &value, LiteralUse use, QVariant &converted) const
    {
        if (use == LiteralUse::AsIs || value.typeId() != QMetaType::QString)
            return value;
        const QString text = value.toString();
        if (use == LiteralUse::Date) {
            if (auto d = SqlDate::Parse(text, options_.dateFormat))
                return converted = d->ToStored();
            return value;
        }
        if (auto number = NumberOfText(QStringView(text).trimmed()))
            return converted = std::move(*number);
        return value;
    }

    void RefuseWriteAfterTerminate(sqlite3_stmt *stmt)
    {
        if (session_->Engine().Terminated() && !sqlite3_stmt_readonly(stmt))
            throw SqlError(SqlError::Kind::Terminated,
                           QStringLiteral("The program is ending: no further changes are accepted."));
    }

    static QString TableOf(const QString &identityTable) { return identityTable.mid(identityTable.indexOf(u'.') + 1); }

    // One table of the session at a time takes explicit IDENTITY values, as on the server.
    void SetIdentityInsert(const Step &step)
    {
        const QString &on = session_->IdentityInsert();
        const bool same = on.compare(step.identityTable, Qt::CaseInsensitive) == 0;
        if (step.sql == QLatin1String("OFF")) {
            if (same)
                session_->SetIdentityInsert(QString());
            return;
        }
        if (!on.isEmpty() && !same)
            throw SqlError(SqlError::Kind::General,
                           QStringLiteral("IDENTITY_INSERT is already ON for table '%1'. Cannot perform SET operation "
                                          "for table '%2'.")
                               .arg(TableOf(on), TableOf(step.identityTable)));
        session_->SetIdentityInsert(step.identityTable);
    }

    // Runs steps in order; the last step of the text may stay open with its rows.
    Flow Run(const std::vector<Step> &steps, bool last)
    {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step &step = steps[i];
            const bool isLast = last && i + 1 == steps.size();
            for (const QString &db : step.attach)
                session_->EnsureAttached(db);
            ParkReadsBefore(step);
            if (!step.identityTable.isEmpty() && step.kind != Step::IdentityInsert &&
                session_->IdentityInsert().compare(step.identityTable, Qt::CaseInsensitive) != 0)
                throw SqlError(SqlError::Kind::General,
                               QStringLiteral("Cannot insert explicit value for identity column in table '%1' when "
                                              "IDENTITY_INSERT is set to OFF.")
                                   .arg(TableOf(step.identityTable)));
            switch (step.kind) {
            case Step::Sql:
                if (step.multiPart)
                    RunMultiPart(step);
                else
                    RunSql(step.sql, step, isLast);
                if (step.schemaChange)
                    session_->SchemaChanged();
                break;
            case Step::Noop:
            case Step::Use:
                break;
            case Step::CreateDatabase:
                session_->Engine().CreateDatabase(step.name);
                break;
            case Step::Begin:
                connection_.BeginTransaction();
                break;
            case Step::Commit:
                connection_.Commit();
                break;
            case Step::Rollback:
                connection_.Rollback();
                break;
            case Step::If:
                if (const Flow flow = Run(Condition(step.sql) ? step.thenSteps : step.elseSteps, isLast);
                    flow != Flow::Next)
                    return flow;
                break;
            case Step::Procedure:
                RunProcedure(step, isLast);
                break;
            case Step::SelectInto:
                RunSelectInto(step);
                session_->SchemaChanged();
                break;
            case Step::Backup:
                RunBackup(step);
                break;
            case Step::Restore:
                RefuseWhenTerminated();
                session_->Engine().Restore(step.name, FileOf(step));
                break;
            case Step::SetVariables:
                SetVariables(step);
                break;
            case Step::While:
                if (RunWhile(step) == Flow::Return)
                    return Flow::Return;
                break;
            case Step::Break:
                return Flow::Break;
            case Step::Continue:
                return Flow::Continue;
            case Step::Return:
                return Flow::Return;
            case Step::Try:
                if (const Flow flow = RunTry(step, isLast); flow != Flow::Next)
                    return flow;
                break;
            case Step::Raise:
                Raise(step);
                break;
            case Step::Dynamic:
                RunDynamic(step, isLast);
                break;
            case Step::Rebuild:
                Atomically([&] { RebuildTable(*session_, *step.change, step.sql); });
                session_->SchemaChanged();
                break;
            case Step::IdentityInsert:
                SetIdentityInsert(step);
                break;
            case Step::DateFormat: {
                ConnectionOptions options = connection_.Options();
                options.dateFormat = step.name;
                connection_.SetOptions(options);
                session_->SetDateFormat(step.name);
                break;
            }
            }
        }
        return Flow::Next;
    }

    // ---- batches (Batch.h) ----

    QVariant BatchValue(const char *marker) const
    {
        const int index = QByteArray(marker + 5).toInt();
        if (qstrncmp(marker, ":qvnv", 5) == 0)
            return index < static_cast<int>(variables_.size()) ? variables_[index] : QVariant();
        if (!caught_)
            return QVariant();
        switch (static_cast<CaughtValue>(index)) {
        case CaughtValue::Message:
            return caught_->text();
        case CaughtValue::Number:
            return caught_->number;
        case CaughtValue::Severity:
            return caught_->severity;
        case CaughtValue::State:
            return caught_->state;
        }
        return QVariant();
    }

    // The one row of a SELECT of values (arguments, a message), read as stored.
    QVariantList Row(const QString &sql)
    {
        QVariantList row;
        sqlite3_stmt *stmt = session_->Acquire(sql);
        BindAll(stmt);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row << ReadValue(stmt, i, QMetaType::UnknownType);
        session_->Release(sql, stmt);
        if (rc != SQLITE_ROW)
            session_->Fail(rc, sql);
        return row;
    }

    // Each row read gives the variables its values, so the last row's stay; no row changes none.
    void SetVariables(const Step &step)
    {
        sqlite3_stmt *stmt = session_->Acquire(step.sql);
        BindAll(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            for (size_t i = 0; i < step.variables.size(); ++i)
                variables_[step.variables[i]] = ReadValue(stmt, static_cast<int>(i), QMetaType::UnknownType);
        session_->Release(step.sql, stmt);
        if (rc != SQLITE_DONE)
            session_->Fail(rc, step.sql);
    }

    Flow RunWhile(const Step &step)
    {
        while (Condition(step.sql)) {
            if (session_->Stopped())
                throw session_->Error(SQLITE_INTERRUPT, QStringLiteral("WHILE"));
            const Flow flow = Run(step.thenSteps, false);
            if (flow == Flow::Break)
                break;
            if (flow == Flow::Return)
                return flow;
        }
        return Flow::Next;
    }

    // The server's CATCH takes the statement errors; time-outs and the end of the program go on.
    Flow RunTry(const Step &step, bool isLast)
    {
        try {
            return Run(step.thenSteps, isLast);
        } catch (const SqlError &error) {
            if (error.kind() == SqlError::Kind::Timeout || error.kind() == SqlError::Kind::Terminated)
                throw;
            Finish();
            session_->SyncTransactionState();
            std::optional<RaisedError> outer = std::move(caught_);
            caught_ = RaisedError::Of(error);
            const Flow flow = Run(step.elseSteps, isLast);
            caught_ = std::move(outer); // the error is read only inside its CATCH block
            return flow;
        }
    }

    void Raise(const Step &step)
    {
        if (step.sql.isEmpty()) {
            if (!caught_)
                throw SqlError(SqlError::Kind::Syntax,
                               QStringLiteral("THROW without parameters is only allowed inside a CATCH block."));
            throw *caught_;
        }
        const QVariantList row = Row(step.sql);
        const int severity = row.value(1).toInt();
        QString message = row.value(0).toString();
        if (step.name == QLatin1String("RAISERROR")) {
            message = FormatRaiserror(message, row.mid(4));
            if (severity <= 10)
                return; // an informational message: the batch goes on
        }
        throw RaisedError(message, row.value(3).toInt(), severity, row.value(2).toInt());
    }

    // EXEC (text) and sp_executesql: the text runs as a batch of its own, with its own variables.
    void RunDynamic(const Step &step, bool keepOpen)
    {
        const QVariantList row = Row(step.sql);
        auto child =
            connection_.Prepare(row.value(0).toString(), {.readOnly = limits_.readOnly, .policy = limits_.policy});
        const QStringList defined = DefinedParameters(row.value(1).toString());
        for (int k = 2; k < row.size(); ++k) {
            const QString named = step.procedureArgs[k - 2];
            child->Bind(named.isEmpty() ? defined.value(k - 2) : named, row[k]);
        }
        child->Execute();
        Adopt(std::move(child), keepOpen);
    }

    // A procedure's or a dynamic text's rows become this statement's when it is the last of the text.
    void Adopt(std::unique_ptr<Statement> child, bool keepOpen)
    {
        rowsAffected_ = child->RowsAffected();
        if (keepOpen && child->ColumnCount() > 0)
            child_ = std::move(child);
    }

    bool Condition(const QString &sql)
    {
        sqlite3_stmt *stmt = session_->Acquire(sql);
        BindAll(stmt);
        const int rc = sqlite3_step(stmt);
        const bool result = rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) != 0;
        session_->Release(sql, stmt);
        if (rc != SQLITE_ROW)
            session_->Fail(rc, sql);
        return result;
    }

    void RunMultiPart(const Step &step)
    {
        Atomically([&] { session_->Exec(step.sql); });
    }

    // Several SQLite statements of one T-SQL statement succeed or fail together.
    void Atomically(const std::function<void()> &work)
    {
        RefuseWhenTerminated();
        const bool inTransaction = session_->InTransaction();
        session_->ParkReadsOfOtherSessions();
        session_->Exec(inTransaction ? QStringLiteral("SAVEPOINT qvn_part") : QStringLiteral("BEGIN IMMEDIATE"));
        try {
            work();
        } catch (...) {
            if (inTransaction)
                sqlite3_exec(session_->Handle(), "ROLLBACK TO qvn_part; RELEASE qvn_part", nullptr, nullptr, nullptr);
            else
                sqlite3_exec(session_->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        session_->Exec(inTransaction ? QStringLiteral("RELEASE qvn_part") : QStringLiteral("COMMIT"));
    }

    // An UPDATE that SQLite's row by row key check refused, made again with the keys checked at its end
    // (Step::deferredKeys); a key still taken then is the error the UPDATE gave.
    void RunDeferredKeys(const Step &step, const SqlError &refusal)
    {
        session_->ParkReads(); // its work table comes and goes: no statement of the session may be reading
        try {
            Atomically([&] {
                for (qsizetype i = 0; i < step.deferredKeys.size(); ++i) {
                    const QString &sql = step.deferredKeys[i];
                    sqlite3_stmt *stmt = session_->Acquire(sql);
                    auto liberar = OnScopeExit([&] { session_->Release(sql, stmt); });
                    BindAll(stmt, &step);
                    if (const int rc = sqlite3_step(stmt); rc != SQLITE_DONE)
                        throw session_->Error(rc, sql);
                    if (i == step.deferredKeys.size() - 2)
                        rowsAffected_ = sqlite3_changes(session_->Handle());
                }
            });
        } catch (const SqlError &) {
            session_->SyncTransactionState();
            throw refusal;
        }
    }

    void RefuseWhenTerminated()
    {
        if (session_->Engine().Terminated())
            throw SqlError(SqlError::Kind::Terminated,
                           QStringLiteral("The program is ending: no further changes are accepted."));
    }

    void RunSql(const QString &sql, const Step &hints, bool keepOpen)
    {
        bool kept = false;
        const quint64 binder = keepsBindings_ ? binder_ : 0;
        sqlite3_stmt *stmt = session_->Acquire(sql, binder, &kept);
        {
            auto liberar = OnScopeFailure([&] { session_->Release(sql, stmt); });
            RefuseWriteAfterTerminate(stmt);
            if (binder)
                BindOwn(stmt, hints, kept);
            else
                BindAll(stmt, &sql == &hints.sql ? &hints : nullptr); // the step's own statement, not one made of it
        }
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            const SqlError error = session_->Error(rc, sql);
            session_->Release(sql, stmt);
            session_->SyncTransactionState();
            if ((rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE) && &sql == &hints.sql &&
                !hints.deferredKeys.isEmpty()) {
                RunDeferredKeys(hints, error);
                return;
            }
            throw error;
        }
        if (sqlite3_column_count(stmt) == 0 || !keepOpen) {
            if (sqlite3_column_count(stmt) == 0)
                rowsAffected_ = sqlite3_changes(session_->Handle());
            else
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                }
            session_->Release(sql, stmt, binder);
            return;
        }
        stmt_ = stmt;
        stmtSql_ = sql;
        session_->AddRead(this);
        pendingRow_ = rc == SQLITE_ROW;
        Describe(hints);
        if (!pendingRow_)
            rowsAffected_ = 0;
    }

    // Column descriptions are kept with the prepared statement for the step of the translation they were made
    // for (the types the translation tells belong to it); one guessed from the first row serves again while
    // the first rows give the same kinds of values (RowKind).
    void Describe(const Step &hints)
    {
        if (auto cached = session_->Described(stmt_, *prepared_, hints, pendingRow_)) {
            columns_ = std::move(cached);
            return;
        }
        const int count = sqlite3_column_count(stmt_);
        auto columns = std::make_shared<std::vector<ColumnInfo>>(count);
        std::vector<RowKindOf> rowKinds; // the columns typed by their first value, with its kind
        sqlite3 *db = session_->Handle();
        const char *lastTable = nullptr; // the previous column's table
        for (int i = 0; i < count; ++i) {
            ColumnInfo &c = (*columns)[i];
            const char *name = sqlite3_column_name(stmt_, i);
            c.name = QString::fromUtf8(name);
            // A column a policy reads as NULL is no column for SQLite: it is named by the translated
            // text, a quoted (perhaps qualified) name, which the server would name by the column.
            static const QRegularExpression quotedColumn(QStringLiteral("^(?:\"[^\"]+\"\\.)*\"([^\"]+)\"$"));
            if (c.name.startsWith(u'"'))
                if (const auto match = quotedColumn.match(c.name); match.hasMatch())
                    c.name = match.captured(1);
            const char *decl = sqlite3_column_decltype(stmt_, i);
            TypeInfo type;
            if (decl)
                type = ParseDeclaredType(QString::fromUtf8(decl));
            if (type.valueClass == ValueClass::Unknown && i < static_cast<int>(hints.resultTypes.size()))
                type = hints.resultTypes[i];
            if (type.valueClass == ValueClass::Unknown)
                type = hints.namedResultTypes.value(c.name.toLower());
            if (type.valueClass == ValueClass::Unknown)
                rowKinds.push_back({i, RowKind(stmt_, i, pendingRow_)});
            if (type.valueClass == ValueClass::Unknown && pendingRow_) {
                switch (sqlite3_column_type(stmt_, i)) {
                case SQLITE_INTEGER:
                    type = ParseDeclaredType(QStringLiteral("int"));
                    break;
                case SQLITE_FLOAT:
                    type = ParseDeclaredType(QStringLiteral("float"));
                    break;
                case SQLITE_BLOB:
                    type = ParseDeclaredType(QStringLiteral("image"));
                    break;
                default:
                    break;
                }
            }
            if (type.valueClass == ValueClass::Unknown)
                type = ParseDeclaredType(QStringLiteral("varchar(8000)"));
            c.declaredType = type.name;
            c.type = type.MetaType();
            c.size = type.size;
            c.scale = type.scale;
            c.identity = type.identity;
            const char *table = sqlite3_column_table_name(stmt_, i);
            const char *origin = sqlite3_column_origin_name(stmt_, i);
            const char *schema = sqlite3_column_database_name(stmt_, i);
            // The columns of one table share its name's string, and a column read under its own name shares that
            // one: a wide row of one table is described with a string a column.
            if (table && lastTable && std::strcmp(table, lastTable) == 0)
                c.table = (*columns)[i - 1].table;
            else
                c.table = table ? QString::fromUtf8(table) : QString();
            lastTable = table;
            if (origin && name[0] != '"' && std::strcmp(origin, name) == 0)
                c.column = c.name;
            else
                c.column = origin ? QString::fromUtf8(origin) : QString();
            if (table && origin) {
                int notNull = 0, primaryKey = 0, autoIncrement = 0;
                if (sqlite3_table_column_metadata(db, schema, table, origin, nullptr, nullptr, &notNull, &primaryKey,
                                                  &autoIncrement) == SQLITE_OK) {
                    c.primaryKey = primaryKey != 0;
                    c.nullable = notNull == 0 && !type.identity;
                }
            }
        }
        columns_ = columns;
        session_->SetDescribed(stmt_, *prepared_, hints, columns, std::move(rowKinds));
    }

    // The backup file a BACKUP or RESTORE names (an expression: a literal or a parameter).
    QString FileOf(const Step &step)
    {
        const QString sql = QStringLiteral("SELECT ") + step.procedureArgs.at(0);
        sqlite3_stmt *stmt = session_->Acquire(sql);
        BindAll(stmt);
        const int rc = sqlite3_step(stmt);
        const QString file = rc == SQLITE_ROW ? ReadValue(stmt, 0, QMetaType::QString).toString() : QString();
        session_->Release(sql, stmt);
        if (rc != SQLITE_ROW)
            session_->Fail(rc, sql);
        if (file.isEmpty())
            throw SqlError(SqlError::Kind::General, QStringLiteral("The backup file name is empty."));
        return file;
    }

    // A consistent copy of the database's file, made by SQLite while others keep working; an older
    // file of that name is replaced (the server's WITH FORMAT) once the new one is whole. The copy
    // holds what the database holds: it is made with the data files' mode before anything is in it.
    void RunBackup(const Step &step)
    {
        if (session_->InTransaction())
            throw SqlError(SqlError::Kind::General,
                           QStringLiteral("BACKUP DATABASE is not allowed within a transaction."));
        const QString file = FileOf(step);
        QString schema = QStringLiteral("main");
        if (step.name.compare(session_->Name(), Qt::CaseInsensitive) != 0) {
            session_->EnsureAttached(step.name);
            schema = step.name;
        }
        const QString partial = file + QStringLiteral(".part");
        const auto refused = [&file] {
            return SqlError(SqlError::Kind::General,
                            QStringLiteral("Cannot open backup device '%1'. The file cannot be replaced.").arg(file));
        };
        if ((QFileInfo::exists(partial) && !QFile::remove(partial)) || !CreateDataFile(partial))
            throw refused();
        const auto leftover = OnScopeFailure([&partial] { QFile::remove(partial); });
        const QString sql = QStringLiteral("VACUUM ") + QuoteName(schema) + QStringLiteral(" INTO ?1");
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(session_->Handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            session_->Fail(sqlite3_errcode(session_->Handle()), sql);
        BindValue(stmt, 1, partial);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            session_->Fail(rc, sql);
        if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(file).constData()) != 0)
            throw refused();
    }

    // SELECT ... INTO: the new table takes the server types of the query's columns and the checks a table
    // created with them has; the query's values are given their columns' shapes as they go in.
    void RunSelectInto(const Step &step)
    {
        RefuseWhenTerminated();
        RunSql(QStringLiteral("SELECT * FROM (") + step.sql + QStringLiteral(") LIMIT 0"), step, true);
        QStringList columns, values;
        for (const ColumnInfo &c : *columns_) {
            TypeInfo type = ParseDeclaredType(c.declaredType);
            QString decl = c.declaredType.toUpper();
            const QString name = QuoteName(c.name);
            QString value = name;
            if (type.valueClass == ValueClass::Text || type.valueClass == ValueClass::Binary) {
                if (c.declaredType != QLatin1String("text") && c.declaredType != QLatin1String("ntext") &&
                    c.declaredType != QLatin1String("image")) {
                    decl += QStringLiteral("(%1)").arg(c.size);
                    type.size = c.size;
                }
                if (type.IsPadded() && c.table.isEmpty())
                    value = QStringLiteral("qvn_pad(%1, %2)").arg(name).arg(c.size);
            } else if (type.valueClass == ValueClass::Decimal) {
                type.size = c.size;
                type.scale = c.scale;
                type.storedExact = true;
                decl = StoredDeclaration(type);
                if (c.table.isEmpty())
                    value = QStringLiteral("qvn_decimal(%1, %2, %3)").arg(name).arg(c.size).arg(c.scale);
            }
            QString column = name + QLatin1Char(' ') + decl;
            if (type.IsText())
                column += QStringLiteral(" COLLATE ") + QLatin1String(kCollationName);
            if (const QString check = ValueCheck(c.name, type); !check.isEmpty())
                column += QLatin1Char(' ') + check;
            columns << column;
            values << value;
        }
        Finish();
        const bool temp = step.name.startsWith(QLatin1String("temp."));
        session_->ParkReadsOfOtherSessions();
        session_->Exec(QStringLiteral("CREATE %1TABLE %2 (%3)")
                           .arg(temp ? QStringLiteral("TEMP ") : QString(), temp ? step.name.mid(5) : step.name,
                                columns.join(QStringLiteral(", "))));
        RunSql(QStringLiteral("INSERT INTO %1 SELECT %2 FROM (%3)")
                   .arg(step.name, values.join(QStringLiteral(", ")), step.sql),
               step, false);
    }

    void RunProcedure(const Step &step, bool keepOpen)
    {
        const QString name = step.name.toLower();
        if (name == QLatin1String("sp_helpindex")) {
            if (step.procedureArgs.empty())
                throw SqlError(SqlError::Kind::General, QStringLiteral("sp_helpindex needs the name of a table."));
            RunSql(HelpIndexSql(step.procedureArgs[0]), Step(), keepOpen || !step.sql.isEmpty());
            if (!step.sql.isEmpty())
                InsertRows(step.sql, *this); // INSERT ... EXEC: the rows read here go in
            return;
        }
        if (name == QLatin1String("sp_dbcmptlevel"))
            return;
        if (name == QLatin1String("sp_rename")) {
            const QVariantList args =
                step.procedureArgs.size() >= 2
                    ? Row(QStringLiteral("SELECT ") +
                          QStringList(step.procedureArgs.begin(), step.procedureArgs.end()).join(QStringLiteral(", ")))
                    : QVariantList();
            if (args.size() < 2)
                throw SqlError(SqlError::Kind::General,
                               QStringLiteral("sp_rename needs the object's name and its new name."));
            session_->ParkReads();
            Atomically([&] { Rename(*session_, args[0].toString(), args[1].toString(), args.value(2).toString()); });
            session_->SchemaChanged();
            return;
        }
        Registry::Procedure procedure;
        Registry::RowProcedure rowProcedure;
        {
            RegistryStore &store = RegistryStore::Instance();
            QMutexLocker lock(&store.mutex);
            procedure = store.procedures.value(name);
            rowProcedure = store.rowProcedures.value(name);
        }
        if (!procedure && !rowProcedure)
            throw SqlError(SqlError::Kind::MissingObject,
                           QStringLiteral("Could not find stored procedure '%1'.").arg(step.name));
        QVariantList args;
        if (!step.procedureArgs.empty()) {
            QStringList exprs(step.procedureArgs.begin(), step.procedureArgs.end());
            args = Row(QStringLiteral("SELECT ") + exprs.join(QStringLiteral(", ")));
        }
        if (procedure) {
            if (!step.sql.isEmpty())
                throw SqlError(SqlError::Kind::General,
                               QStringLiteral("The procedure '%1' returns no rows to insert.").arg(step.name));
            procedure(connection_, args);
            return;
        }
        std::unique_ptr<Statement> rows = rowProcedure(connection_, args);
        if (step.sql.isEmpty())
            Adopt(std::move(rows), keepOpen);
        else
            InsertRows(step.sql, *rows);
    }

    // INSERT INTO T (columns) VALUES (?1, ...) EXEC spX: each row the procedure returns, in order.
    void InsertRows(const QString &sql, Statement &rows)
    {
        int inserted = 0;
        while (rows.Next()) {
            sqlite3_stmt *stmt = session_->Acquire(sql);
            if (sqlite3_bind_parameter_count(stmt) != rows.ColumnCount()) {
                session_->Release(sql, stmt);
                throw SqlError(SqlError::Kind::General,
                               QStringLiteral("Column name or number of supplied values does not match table "
                                              "definition."));
            }
            for (int i = 0; i < rows.ColumnCount(); ++i)
                BindValue(stmt, i + 1, rows.Value(i));
            const int rc = sqlite3_step(stmt);
            session_->Release(sql, stmt);
            if (rc != SQLITE_DONE)
                session_->Fail(rc, sql);
            ++inserted;
        }
        rowsAffected_ = inserted;
    }
};

// ---- connections ----

class ConnectionImpl : public Connection, public std::enable_shared_from_this<ConnectionImpl>
{
public:
    ConnectionImpl(std::shared_ptr<Session> session, const ConnectionOptions &options)
        : session_(std::move(session)), options_(options)
    {}

    QString DatabaseName() const override { return session_->Name(); }
    const ConnectionOptions &Options() const override { return options_; }
    void SetOptions(const ConnectionOptions &options) override { options_ = options; }

    std::unique_ptr<Statement> Prepare(const QString &tsql, RunLimits limits) override
    {
        PreparedTextPtr prepared = session_->Prepare(tsql, options_.dateFormat);
        CheckLimits(*session_, tsql, *prepared->translation, limits);
        return std::make_unique<StatementImpl>(session_, shared_from_this(), std::move(prepared), limits);
    }

    int Execute(const QString &tsql, const QVariantList &params, RunLimits limits) override
    {
        auto statement = Prepare(tsql, limits);
        for (int i = 0; i < params.size(); ++i)
            statement->Bind(i, params[i]);
        statement->Execute();
        return statement->RowsAffected();
    }

    void BeginTransaction() override
    {
        session_->SetBusyTimeout(options_.busyTimeoutMs);
        session_->Begin();
    }
    void BeginUnsyncedTransaction() override
    {
        session_->SetBusyTimeout(options_.busyTimeoutMs);
        session_->Begin(false);
    }
    void Commit() override { session_->Commit(); }
    void Rollback() override { session_->Rollback(); }
    bool InTransaction() const override { return session_->InTransaction(); }
    qint64 LastIdentity() const override { return session_->Host().lastIdentity; }
    int Spid() const override { return session_->Spid(); }
    void GetLock(const QString &name) override { session_->Locks().Acquire(name, options_.busyTimeoutMs); }
    bool ReleaseLock(const QString &name) override { return session_->Locks().Release(name); }

    SchemaVersion Schema() const { return SchemaVersion{session_, session_->MainSchemaVersion()}; }
    void Interrupt() { session_->Interrupt(); }

private:
    std::shared_ptr<Session> session_;
    ConnectionOptions options_;
};

} // namespace

SchemaVersion SchemaVersionOf(Connection &connection)
{
    const auto *impl = dynamic_cast<const ConnectionImpl *>(&connection);
    return impl ? impl->Schema() : SchemaVersion{};
}

void Interrupt(Connection &connection)
{
    if (auto *impl = dynamic_cast<ConnectionImpl *>(&connection))
        impl->Interrupt();
}

// ---- the engine ----

Engine &Engine::Instance()
{
    // Nothing reads SQLite's counts of its memory: without them its allocations take no process-wide lock.
    // Set before the library's first use (later it is refused, and nothing changes).
    [[maybe_unused]] static const int memoryCounts = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    static EngineImpl engine;
    return engine;
}

void EngineImpl::SetDataFolder(const QString &folder)
{
    QMutexLocker lock(&mutex_);
    if (QDir::cleanPath(folder) == folder_)
        return;
    for (auto &session : sessions_)
        session->Close();
    sessions_.clear();
    folder_ = QDir::cleanPath(folder);
    QDir().mkpath(folder_);
}

QString EngineImpl::DataFolder() const
{
    QMutexLocker lock(&mutex_);
    return folder_;
}

QString EngineImpl::PathOf(const QString &database) const
{
    if (!IsDatabaseName(database))
        throw BadName(database);
    return DataFolder() + QLatin1Char('/') + database.toLower() + QStringLiteral(".db");
}

bool EngineImpl::DatabaseExists(const QString &database) const
{
    if (!IsDatabaseName(database))
        return false;
    if (IsSystemDatabase(database))
        return true;
    return QFileInfo::exists(PathOf(database));
}

QStringList EngineImpl::CheckIntegrity(const QString &database) const
{
    sqlite3 *db = nullptr;
    // A read-only handle on a database in WAL mode that nobody has open
    // leaves its log and shared-memory files behind; a read-write handle that
    // writes nothing removes them on closing, so the folder is left as it was.
    int rc = sqlite3_open_v2(PathOf(database).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QStringList problems;
    sqlite3_stmt *statement = nullptr;
    // The columns' checks are tested too: they call the engine's functions and collations.
    FunctionHost host;
    host.spid = [] { return 0; };
    host.tranCount = [] { return 0; };
    host.dateFormat = [] { return QStringLiteral("mm/dd/yyyy"); };
    host.databaseName = [database] { return database; };
    if (rc == SQLITE_OK) {
        InstallFunctions(db, &host);
        sqlite3_busy_timeout(db, 5000);
        rc = sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            if (line != u"ok")
                problems << line;
        }
    }
    if (rc != SQLITE_DONE)
        problems << (db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return problems;
}

void EngineImpl::CreateDatabase(const QString &database)
{
    const QString path = PathOf(database);
    if (QFileInfo::exists(path))
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("Database '%1' already exists. Choose a different database name.").arg(database));
    // The file exists with the data files' mode before SQLite opens it; its
    // log and shared-memory files take the same mode.
    if (!CreateDataFile(path))
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("CREATE DATABASE failed for '%1'. (cannot create %2)").arg(database, path));
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db,
                          QStringLiteral("PRAGMA journal_mode=WAL; BEGIN;"
                                         "CREATE TABLE IF NOT EXISTS \"__qvn_identity\"(tbl TEXT PRIMARY KEY, seq "
                                         "INTEGER, incr INTEGER); PRAGMA user_version = %1; COMMIT")
                              .arg(Session::kFileVersion)
                              .toUtf8()
                              .constData(),
                          nullptr, nullptr, nullptr);
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("CREATE DATABASE failed for '%1'. (%2)").arg(database, message));
}

std::shared_ptr<Connection> EngineImpl::Open(const QString &database, const ConnectionOptions &options)
{
    if (!IsDatabaseName(database))
        throw BadName(database);
    const QString key = database.toLower();
    std::shared_ptr<Session> session;
    {
        QMutexLocker lock(&mutex_);
        if (folder_.isEmpty())
            throw SqlError(SqlError::Kind::General, QStringLiteral("The data folder is not set."));
        session = sessions_.value(key);
        if (session && session->Closed())
            session.reset();
    }
    if (!session) {
        const QString path = PathOf(database);
        if (!QFileInfo::exists(path)) {
            if (!IsSystemDatabase(database))
                throw SqlError(SqlError::Kind::MissingObject,
                               QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                                   .arg(database));
            CreateDatabase(database);
        }
        session = std::make_shared<Session>(*this, database, path);
        QMutexLocker lock(&mutex_);
        sessions_.insert(key, session);
    }
    return std::make_shared<ConnectionImpl>(session, options);
}

std::shared_ptr<Connection> EngineImpl::ConnectionOf(Session &session)
{
    // A session leaves the engine's list only once closed (CloseAll, SetDataFolder, a closed one replaced).
    if (session.Closed())
        throw SqlError(SqlError::Kind::General, QStringLiteral("The session of '%1' is closed.").arg(session.Name()));
    ConnectionOptions options;
    options.dateFormat = session.DateFormat();
    return std::make_shared<ConnectionImpl>(session.shared_from_this(), options);
}

void EngineImpl::CloseAll()
{
    QMutexLocker lock(&mutex_);
    for (auto &session : sessions_)
        session->Close();
    sessions_.clear();
    // With no session left the ended run is over: the next start writes again.
    terminated_.store(false);
}

void EngineImpl::Restore(const QString &database, const QString &file)
{
    if (!QFileInfo::exists(file))
        throw SqlError(
            SqlError::Kind::General,
            QStringLiteral("Cannot open backup device '%1'. Operating system error 2(The system cannot find the "
                           "file specified.).")
                .arg(file));
    if (!DatabaseExists(database))
        CreateDatabase(database);
    sqlite3 *source = nullptr, *target = nullptr;
    auto close = [&] {
        sqlite3_close_v2(source);
        sqlite3_close_v2(target);
    };
    int rc = sqlite3_open_v2(file.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(PathOf(database).toUtf8().constData(), &target, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(source ? (target ? target : source) : nullptr));
        close();
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("RESTORE DATABASE is terminating abnormally. (%1)").arg(message));
    }
    sqlite3_busy_timeout(target, 5000);
    ParkReadsOfOtherSessions(nullptr);
    // The copy goes through SQLite's locks, so no process reads a half-written file.
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    if (backup) {
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    }
    const int code = backup ? rc : sqlite3_errcode(target);
    const QString message = QString::fromUtf8(sqlite3_errmsg(target));
    close();
    if (code != SQLITE_DONE)
        throw MakeError(code, QStringLiteral("RESTORE DATABASE is terminating abnormally: ") + message);
    QMutexLocker lock(&mutex_);
    if (auto session = sessions_.value(database.toLower()))
        session->SchemaChanged();
}

void EngineImpl::ParkReadsOfOtherSessions(const Session *writer)
{
    if (openReads_.load() == 0) // the reads this thread opened are counted before it writes
        return;
    QList<std::shared_ptr<Session>> others;
    {
        QMutexLocker lock(&mutex_);
        for (const auto &session : std::as_const(sessions_))
            if (session.get() != writer)
                others << session;
    }
    for (const auto &session : std::as_const(others))
        session->ParkReadsOfThisThread();
}

void EngineImpl::Terminate()
{
    terminated_.store(true);
    QMutexLocker lock(&mutex_);
    for (auto &session : sessions_)
        session->RollbackForTerminate();
}

} // namespace qvn::sql
