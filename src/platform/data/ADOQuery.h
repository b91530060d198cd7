// The query dataset on an engine connection: an SQL text with named
// parameters, opened into loaded rows or executed for its row count. Over a
// single-table SELECT it writes edits back: INSERT, UPDATE and DELETE on that
// table by its primary key, with the original key values and the original
// values of the changed columns in the WHERE clause, so a row another user
// changed or deleted meanwhile is refused instead of overwritten.
#pragma once

#include "DataSet.h"
#include "Parameters.h"
#include "Provider.h"

#include <memory>

namespace qvn::sql {
class Connection;
class Statement;
class Transaction;
struct RunLimits;
struct ColumnPolicy;
} // namespace qvn::sql

namespace qvn {

enum class TLockType
{
    ltUnspecified,
    ltReadOnly,
    ltPessimistic,
    ltOptimistic,
    ltBatchOptimistic
};

class TADOQuery : public TDataSet, public IRowResolver
{
    QVN_PUBLISHED
public:
    explicit TADOQuery(TComponent *AOwner = nullptr);
    ~TADOQuery() override;

    const std::shared_ptr<sql::Connection> &Connection() const { return connection_; }
    void SetConnection(std::shared_ptr<sql::Connection> Value);

    // Changing the text closes the query and, with ParamCheck, rebuilds the parameters.
    const QString &SQL() const { return sql_; }
    void SetSQL(const QString &Value);
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool Value) { paramCheck_ = Value; }
    TParameters &Parameters() { return parameters_; }
    const TParameters &Parameters() const { return parameters_; }

    // Runs a statement that returns no rows; the rows it affected.
    int ExecSQL();
    // Texts typed by users: opening and ExecSQL then run one statement that
    // writes nothing, any write refused by the engine (SqlError ReadOnly).
    bool ReadOnlyRun() const { return readOnlyRun_; }
    void SetReadOnlyRun(bool Value);
    // The columns and tables the runs of the text may reach (SqlEngine.h); none: all.
    const std::shared_ptr<const sql::ColumnPolicy> &ColumnPolicy() const { return columnPolicy_; }
    void SetColumnPolicy(std::shared_ptr<const sql::ColumnPolicy> Value);
    int RowsAffected() const { return rowsAffected_; }

    // Seconds; 0 (the default) waits without limit.
    int CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int Value) { commandTimeout_ = Value; }
    TLockType LockType() const { return lockType_; }
    void SetLockType(TLockType Value) { lockType_ = Value; }
    // A prepared query keeps its compiled statement across openings.
    bool Prepared() const { return prepared_; }
    void SetPrepared(bool Value);

    // Replaces this query's rows by those of another query on the same
    // connection; an open query stays open, with no close or open events.
    void TakeOverRows(TADOQuery &Source);

    bool CanModify() const override;

    // Row writing, also used by a provider for a memory dataset's changes.
    void ResolveInsert(const std::vector<TFieldDef> &Defs, QVariantList &Values) override;
    void ResolveUpdate(const std::vector<TFieldDef> &Defs, const QVariantList &Values,
                       const QVariantList &Original) override;
    void ResolveDelete(const std::vector<TFieldDef> &Defs, const QVariantList &Original) override;
    void StartResolving() override;
    void EndResolving(bool commit) override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost(TRecord &Buffer, const TRecord *Original) override;
    void InternalDelete(const TRecord &Record) override;

private:
    sql::Connection &CheckConnection() const;
    // Opening runs exactly one statement (no condition spliced into it can add another); ExecSQL runs a batch.
    std::unique_ptr<sql::Statement> PrepareStatement(const QString &text, sql::RunLimits limits) const;
    void BindParameters(sql::Statement &statement) const;
    // Columns never written: the definitions' read-only ones and those of read-only fields.
    std::vector<bool> ReadOnlyColumns(const std::vector<TFieldDef> &Defs, bool withFields) const;
    void InsertRow(const std::vector<TFieldDef> &Defs, const std::vector<bool> &ReadOnly, QVariantList &Values);
    void UpdateRow(const std::vector<TFieldDef> &Defs, const std::vector<bool> &ReadOnly, const QVariantList &Values,
                   const QVariantList &Original);

    std::shared_ptr<sql::Connection> connection_;
    QString sql_;
    bool paramCheck_ = true;
    TParameters parameters_;
    int rowsAffected_ = -1;
    int commandTimeout_ = 0;
    TLockType lockType_ = TLockType::ltOptimistic;
    bool prepared_ = false;
    bool readOnlyRun_ = false;
    std::shared_ptr<const sql::ColumnPolicy> columnPolicy_;
    std::unique_ptr<sql::Statement> preparedStatement_;
    TADOQuery *takeOverSource_ = nullptr;
    std::unique_ptr<sql::Transaction> resolving_; // the transaction this query began for ApplyUpdates
    // Prepared UPDATE statements by the shape of the change, and INSERT ones by the columns written + 'I'.
    QHash<QByteArray, std::shared_ptr<sql::Statement>> updateStatements_;
};

} // namespace qvn
