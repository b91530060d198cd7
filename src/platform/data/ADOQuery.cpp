#include "ADOQuery.h"

#include "DatabaseError.h"
#include "NullVariant.h"
#include <platform/sql/SqlEngine.h>

#include <platform/sql/Transaction.h>

#include <QScopedValueRollback>
#include <QVarLengthArray>

#include <cstring>

namespace qvn {

namespace {

QString Quoted(const QString &name)
{
    return u'[' + QString(name).replace(QStringLiteral("]"), QStringLiteral("]]")) + u']';
}

// The shape a field of a kind holds its values in, which TField::CoerceTo would give back as they are: a row's
// columns are mostly of such values, and converting each would cost more than reading it. Found once for a
// column, and each value then asked only of its type: the one or two types taken (none for a kind that converts
// every value), and whether a small integer's range or a date's validity is asked too.
struct THeldAsRead
{
    static constexpr int kNone = -1; // no value's type
    int type = kNone, other = kNone;
    bool smallint = false, date = false;
};

THeldAsRead HeldAsReadOf(TFieldType type)
{
    switch (type) {
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return {QMetaType::Int};
    case TFieldType::ftSmallint:
        return {QMetaType::Int, THeldAsRead::kNone, true};
    case TFieldType::ftLargeint:
        return {QMetaType::LongLong};
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        return {QMetaType::QString};
    case TFieldType::ftFloat:
        return {QMetaType::Double, qMetaTypeId<Decimal>()};
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return {qMetaTypeId<Decimal>()};
    case TFieldType::ftBoolean:
        return {QMetaType::Bool};
    case TFieldType::ftDateTime:
        return {QMetaType::QDateTime, THeldAsRead::kNone, false, true};
    default:
        return {};
    }
}

// None of the types taken is a pointer: a value of one of them is null by its flag alone.
bool HeldAsRead(const THeldAsRead &held, const QVariant &value)
{
    const int type = value.typeId();
    if ((type != held.type && type != held.other) || value.data_ptr().is_null)
        return false;
    if (held.smallint) {
        const int number = *static_cast<const int *>(value.constData());
        return number >= -32768 && number <= 32767;
    }
    return !held.date || static_cast<const QDateTime *>(value.constData())->isValid();
}

bool SameValue(const QVariant &a, const QVariant &b)
{
    // A value the edit left alone is a copy of the original, stored alike to the byte (a text sharing its
    // characters): equal without comparing what it holds, as most of a row's columns are at every post.
    const QVariant::Private &x = a.data_ptr(), &y = b.data_ptr();
    if (std::memcmp(&x, &y, sizeof(QVariant::Private)) == 0)
        return true;
    // One given again, neither Null (the flag read in place: none of these types is a pointer), of a type
    // whose equality is CompareValues' own order: compared as it stands, without that general call.
    if (!x.is_null && !y.is_null && x.typeInterface() == y.typeInterface()) {
        const QMetaType type = x.type();
        if (type == QMetaType::fromType<Decimal>()) {
            // zeros of two scales (a discount or a surcharge left at nothing, mostly) are equal without
            // aligning the scales
            const Decimal &p = *static_cast<const Decimal *>(a.constData()),
                          &q = *static_cast<const Decimal *>(b.constData());
            return (p.IsZero() && q.IsZero()) || p == q;
        }
        if (type == QMetaType::fromType<QString>())
            return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
        if (type == QMetaType::fromType<int>())
            return *static_cast<const int *>(a.constData()) == *static_cast<const int *>(b.constData());
    }
    return TDataSet::CompareValues(a, b, false) == 0;
}

bool Comparable(const TFieldDef &def)
{
    // Long texts and binary columns cannot be compared in a WHERE clause.
    switch (def.DataType) {
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftWideMemo:
        return false;
    default:
        return true;
    }
}

// The table every updatable column comes from; raises when there is none or several.
QString UpdateTable(const std::vector<TFieldDef> &defs)
{
    QString table;
    for (const TFieldDef &def : defs) {
        if (def.OriginTable.isEmpty())
            continue;
        if (table.isEmpty())
            table = def.OriginTable;
        else if (table.compare(def.OriginTable, Qt::CaseInsensitive) != 0)
            DatabaseError(QStringLiteral("Insufficient base table information for updating or refreshing."));
    }
    if (table.isEmpty())
        DatabaseError(QStringLiteral("Insufficient base table information for updating or refreshing."));
    return table;
}

QString Column(const TFieldDef &def)
{
    return Quoted(def.OriginColumn.isEmpty() ? def.Name : def.OriginColumn);
}

// "[Column] = :Pn" with the next numbered marker, or "[Column] IS NULL" without a value.
QString Term(const TFieldDef &def, const QVariant *value, int &markers)
{
    return value ? Column(def) + QStringLiteral(" = :P%1").arg(++markers) : Column(def) + QStringLiteral(" IS NULL");
}

// A column no post writes whatever its field: one the query computes, an identity, one marked so.
bool ReadOnlyByDefinition(const TFieldDef &def)
{
    return def.ReadOnly || def.Identity || def.OriginTable.isEmpty();
}

bool KeyColumn(const TFieldDef &def)
{
    return def.Key && !def.OriginTable.isEmpty();
}

[[noreturn]] void NoKeyColumns()
{
    DatabaseError(QStringLiteral("Insufficient key column information for updating or refreshing."));
}

// Gives `term` each key column's position and original value in their order (nullptr for a Null, which
// has no marker); raises when the columns hold no key.
template <typename Visit> void KeyTerms(const std::vector<TFieldDef> &defs, const QVariantList &original, Visit term)
{
    bool anyKey = false;
    for (size_t i = 0; i < defs.size(); ++i) {
        if (!KeyColumn(defs[i]))
            continue;
        anyKey = true;
        const QVariant &value = original.at(qsizetype(i));
        term(i, IsNullVariant(value) ? nullptr : &value);
    }
    if (!anyKey)
        NoKeyColumns();
}

// "[K1] = :P1 AND ..." over the key columns, with their original values appended to params.
QString KeyCriteria(const std::vector<TFieldDef> &defs, const QVariantList &original, QVariantList &params)
{
    QStringList terms;
    int markers = int(params.size());
    KeyTerms(defs, original, [&](size_t i, const QVariant *value) {
        terms.append(Term(defs[i], value, markers));
        if (value)
            params.append(*value);
    });
    return terms.join(QStringLiteral(" AND "));
}

// The query's command time-out on its connection for the time of one run (the
// connection's own setting may differ: 0 on the query means no limit).
class TimeoutScope
{
public:
    TimeoutScope(sql::Connection &connection, int seconds) : connection_(connection), saved_(connection.Options())
    {
        if (saved_.commandTimeoutMs == seconds * 1000)
            return;
        sql::ConnectionOptions options = saved_;
        options.commandTimeoutMs = seconds * 1000;
        connection_.SetOptions(options);
        changed_ = true;
    }
    ~TimeoutScope()
    {
        if (changed_)
            connection_.SetOptions(saved_);
    }
    TimeoutScope(const TimeoutScope &) = delete;
    TimeoutScope &operator=(const TimeoutScope &) = delete;

private:
    sql::Connection &connection_;
    sql::ConnectionOptions saved_;
    bool changed_ = false;
};

} // namespace

const TMetaClass &TADOQuery::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TADOQuery"), &TDataSet::StaticMetaClass())
            .Property(QStringLiteral("SQL"), &TADOQuery::SQL, &TADOQuery::SetSQL)
            .Property(QStringLiteral("CommandTimeout"), &TADOQuery::CommandTimeout, &TADOQuery::SetCommandTimeout)
            .Property(QStringLiteral("Prepared"), &TADOQuery::Prepared, &TADOQuery::SetPrepared)
            .Property(QStringLiteral("RowsAffected"), &TADOQuery::RowsAffected);
    return meta;
}

TADOQuery::TADOQuery(TComponent *AOwner) : TDataSet(AOwner)
{}

// A transaction left from ApplyUpdates is rolled back with resolving_.
TADOQuery::~TADOQuery() = default;

void TADOQuery::SetConnection(std::shared_ptr<sql::Connection> Value)
{
    if (Value == connection_)
        return;
    Close();
    preparedStatement_.reset();
    updateStatements_.clear();
    connection_ = std::move(Value);
}

void TADOQuery::SetSQL(const QString &Value)
{
    if (Value == sql_)
        return;
    Close();
    preparedStatement_.reset();
    sql_ = Value;
    if (paramCheck_)
        parameters_.ParseSQL(sql_, true);
}

void TADOQuery::SetReadOnlyRun(bool Value)
{
    if (Value != readOnlyRun_)
        preparedStatement_.reset();
    readOnlyRun_ = Value;
}

void TADOQuery::SetColumnPolicy(std::shared_ptr<const sql::ColumnPolicy> Value)
{
    columnPolicy_ = std::move(Value);
    preparedStatement_.reset();
}

void TADOQuery::SetPrepared(bool Value)
{
    prepared_ = Value;
    if (!Value)
        preparedStatement_.reset();
}

sql::Connection &TADOQuery::CheckConnection() const
{
    if (!connection_)
        DatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    return *connection_;
}

std::unique_ptr<sql::Statement> TADOQuery::PrepareStatement(const QString &text, sql::RunLimits limits) const
{
    sql::Connection &connection = CheckConnection();
    if (text.trimmed().isEmpty())
        DatabaseError(QStringLiteral("No SQL statement available"));
    return EngineCall([&] { return connection.Prepare(text, limits); });
}

void TADOQuery::BindParameters(sql::Statement &statement) const
{
    const QStringList names = statement.ParameterNames();
    for (int i = 0; i < names.size(); ++i) {
        QString name = names[i];
        if (name.startsWith(u':') || name.startsWith(u'@'))
            name.remove(0, 1);
        const TParameter *param = name.isEmpty() || name == u"?"
                                      ? (i < parameters_.Count() ? parameters_.Items(i) : nullptr)
                                      : parameters_.FindParam(name);
        if (param)
            EngineCall([&] { statement.Bind(i, param->Value()); });
    }
}

void TADOQuery::InternalOpen()
{
    updateStatements_.clear();
    if (takeOverSource_) {
        TakeRecordsFrom(*takeOverSource_);
        return;
    }
    std::unique_ptr<sql::Statement> owned;
    sql::Statement *statement = preparedStatement_.get();
    if (!statement) {
        owned = PrepareStatement(sql_, {.oneStatement = true, .readOnly = readOnlyRun_, .policy = columnPolicy_});
        statement = owned.get();
    }
    BindParameters(*statement);
    TimeoutScope timeout(CheckConnection(), commandTimeout_);
    EngineCall([&] { statement->Execute(); });
    const int columns = statement->ColumnCount();
    std::vector<TFieldDef> defs;
    defs.reserve(size_t(columns));
    for (int i = 0; i < columns; ++i) {
        const sql::ColumnInfo &info = statement->Column(i);
        TFieldDef def;
        def.Name = info.name;
        def.DataType = TField::FieldTypeOfColumn(info.declaredType, info.type);
        if (def.DataType == TFieldType::ftString && info.size < 0)
            def.DataType = TFieldType::ftMemo;
        def.Size = def.DataType == TFieldType::ftString || def.DataType == TFieldType::ftFixedChar ? info.size : 0;
        def.Precision = info.size;
        def.Required = !info.nullable && !info.identity && !info.table.isEmpty();
        def.ReadOnly = info.identity || info.table.isEmpty();
        def.OriginTable = info.table;
        def.OriginColumn = info.column;
        def.Key = info.primaryKey;
        def.Identity = info.identity;
        defs.push_back(def);
    }
    SetFieldDefs(std::move(defs));
    const std::vector<TFieldDef> &columnDefs = FieldDefs();
    std::vector<THeldAsRead> held;
    held.reserve(columnDefs.size());
    for (const TFieldDef &def : columnDefs)
        held.push_back(HeldAsReadOf(def.DataType));
    EngineCall([&] {
        while (statement->Next()) {
            // The row read whole into its places, without the growth checks an append costs for every column.
            QVariantList values(columns);
            QVariant *row = values.data();
            statement->ReadRow(row, columns);
            for (int i = 0; i < columns; ++i) {
                QVariant &value = row[i];
                if (HeldAsRead(held[size_t(i)], value))
                    continue;
                const TFieldDef &def = columnDefs[size_t(i)];
                if (IsNullVariant(value))
                    value = QVariant();
                else
                    value = TField::CoerceTo(def.DataType, 0, def.Name, value);
            }
            AppendLoadedRecord(std::move(values));
        }
    });
    if (prepared_ && !preparedStatement_)
        preparedStatement_ = std::move(owned);
}

void TADOQuery::InternalClose()
{}

int TADOQuery::ExecSQL()
{
    std::unique_ptr<sql::Statement> statement =
        PrepareStatement(sql_, {.oneStatement = readOnlyRun_, .readOnly = readOnlyRun_, .policy = columnPolicy_});
    BindParameters(*statement);
    TimeoutScope timeout(CheckConnection(), commandTimeout_);
    EngineCall([&] { statement->Execute(); });
    rowsAffected_ = statement->RowsAffected();
    return rowsAffected_;
}

void TADOQuery::TakeOverRows(TADOQuery &Source)
{
    Source.CheckActive();
    if (!Active()) {
        const QScopedValueRollback<TADOQuery *> source(takeOverSource_, &Source);
        Open();
        return;
    }
    ReplaceRecords([&] { TakeRecordsFrom(Source); });
}

bool TADOQuery::CanModify() const
{
    return lockType_ != TLockType::ltReadOnly;
}

std::vector<bool> TADOQuery::ReadOnlyColumns(const std::vector<TFieldDef> &Defs, bool withFields) const
{
    std::vector<bool> readOnly(Defs.size());
    for (size_t i = 0; i < Defs.size(); ++i)
        readOnly[i] = ReadOnlyByDefinition(Defs[i]);
    if (withFields)
        for (TField *field : FieldList())
            if (field->FieldNo() > 0 && field->ReadOnly())
                readOnly[size_t(field->FieldNo() - 1)] = true;
    return readOnly;
}

void TADOQuery::InternalDelete(const TRecord &Record)
{
    ResolveDelete(FieldDefs(), Record.Values);
}

void TADOQuery::ResolveInsert(const std::vector<TFieldDef> &Defs, QVariantList &Values)
{
    InsertRow(Defs, ReadOnlyColumns(Defs, false), Values);
}

void TADOQuery::ResolveUpdate(const std::vector<TFieldDef> &Defs, const QVariantList &Values,
                              const QVariantList &Original)
{
    UpdateRow(Defs, ReadOnlyColumns(Defs, false), Values, Original);
}

void TADOQuery::InsertRow(const std::vector<TFieldDef> &Defs, const std::vector<bool> &ReadOnly, QVariantList &Values)
{
    sql::Connection &connection = CheckConnection();
    // Columns left Null take the table's defaults.
    const auto isNull = [&Values](size_t i) {
        return qsizetype(i) >= Values.size() || IsNullVariant(Values.at(qsizetype(i)));
    };
    // The shape of the row (which columns it writes); the statement text is built once per shape.
    QByteArray shape(qsizetype(Defs.size()), '\0');
    for (size_t i = 0; i < Defs.size(); ++i)
        shape[qsizetype(i)] = !ReadOnly[i] && !isNull(i);
    std::shared_ptr<sql::Statement> &statement = updateStatements_[shape + 'I'];
    if (!statement) {
        QStringList columns, marks;
        for (size_t i = 0; i < Defs.size(); ++i)
            if (shape[qsizetype(i)]) {
                columns.append(Column(Defs[i]));
                marks.append(QStringLiteral(":P%1").arg(marks.size() + 1));
            }
        const QString table = Quoted(UpdateTable(Defs));
        const QString text =
            columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        statement = EngineCall([&] { return connection.Prepare(text); });
    }
    // The row's values bound where they stand, the n-th written column to the n-th marker.
    EngineCall([&] {
        int parameter = 0;
        for (size_t i = 0; i < Defs.size(); ++i)
            if (shape[qsizetype(i)])
                statement->Bind(parameter++, Values.at(qsizetype(i)));
        statement->Execute();
    });
    for (size_t i = 0; i < Defs.size(); ++i)
        if (Defs[i].Identity)
            Values[qsizetype(i)] = EngineCall([&] { return connection.LastIdentity(); });
    // Read the new row back, so columns filled by the table's defaults are known
    // (a later update compares them with what the database holds). A row that
    // left none of them Null has nothing to learn: no second statement a row.
    std::vector<size_t> positions;
    bool defaults = false;
    for (size_t i = 0; i < Defs.size(); ++i)
        if (!Defs[i].OriginTable.isEmpty()) {
            positions.push_back(i);
            defaults = defaults || isNull(i);
        }
    if (!defaults)
        return;
    QStringList readBack;
    for (size_t i : positions)
        readBack.append(Column(Defs[i]));
    QVariantList keyParams;
    const QString where = KeyCriteria(Defs, Values, keyParams);
    EngineCall([&] {
        auto row = connection.Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                          .arg(readBack.join(QStringLiteral(", ")), Quoted(UpdateTable(Defs)), where));
        for (int i = 0; i < keyParams.size(); ++i)
            row->Bind(i, keyParams[i]);
        row->Execute();
        if (!row->Next())
            return;
        for (size_t k = 0; k < positions.size(); ++k) {
            const QVariant value = row->Value(int(k));
            if (IsNullVariant(Values.value(qsizetype(positions[k]))) && !IsNullVariant(value))
                Values[qsizetype(positions[k])] =
                    TField::CoerceTo(Defs[positions[k]].DataType, 0, Defs[positions[k]].Name, value);
        }
    });
}

namespace {

// Writes the columns of a row that changed and that ReadOnly(i) lets be written, where the row still holds what
// was read of them (Original), or raises; the statement is kept in Statements by the shape of the change.
template <typename ReadOnlyColumn>
void UpdateChanged(sql::Connection &connection, QHash<QByteArray, std::shared_ptr<sql::Statement>> &Statements,
                   const std::vector<TFieldDef> &Defs, const ReadOnlyColumn &ReadOnly, const QVariantList &Values,
                   const QVariantList &Original)
{
    // The shape of the change; the statement text is built once per shape. Both, and the key's columns, come of
    // one pass over the row, written where a row of common width needs no allocation, as every post of a
    // document's lines makes them again.
    const qsizetype width = qsizetype(Defs.size());
    const TFieldDef *defs = Defs.data();
    const QVariant *values = Values.constData(), *original = Original.constData();
    QVarLengthArray<char, 256> shape(width);
    QVarLengthArray<qsizetype, 32> changed, keys;
    for (qsizetype i = 0; i < width; ++i) {
        const QVariant &old = original[i];
        char mark = 0;
        if (defs[i].Key) {
            if (IsNullVariant(old))
                mark = 4;
            if (KeyColumn(defs[i]))
                keys.push_back(i);
        }
        // most columns are left as read, which tells them apart soonest
        if (!SameValue(values[i], old) && !ReadOnly(i)) {
            changed.push_back(i);
            mark = char(mark | (IsNullVariant(old) ? 2 : 1));
        }
        shape[i] = mark;
    }
    if (changed.empty())
        return;
    // The statement's terms in the order of its markers: the changed columns' new values, the key's original
    // values, then the original values of the other changed columns a WHERE can compare (nullptr for Null).
    const auto terms = [&](const auto &set, const auto &where) {
        for (qsizetype i : changed)
            set(i, values[i]);
        if (keys.empty())
            NoKeyColumns();
        for (qsizetype i : keys)
            where(i, IsNullVariant(original[i]) ? nullptr : &original[i]);
        for (qsizetype i : changed)
            if (!defs[i].Key && Comparable(defs[i]))
                where(i, IsNullVariant(original[i]) ? nullptr : &original[i]);
    };
    auto kept = Statements.find(QByteArray::fromRawData(shape.constData(), shape.size()));
    if (kept == Statements.end())
        kept = Statements.insert(QByteArray(shape.constData(), shape.size()), nullptr);
    std::shared_ptr<sql::Statement> &statement = *kept;
    if (!statement) {
        const QString table = Quoted(UpdateTable(Defs));
        QStringList sets, criteria;
        int markers = 0;
        terms([&](qsizetype i, const QVariant &value) { sets.append(Term(defs[i], &value, markers)); },
              [&](qsizetype i, const QVariant *old) { criteria.append(Term(defs[i], old, markers)); });
        const QString text = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                 .arg(table, sets.join(QStringLiteral(", ")), criteria.join(QStringLiteral(" AND ")));
        statement = EngineCall([&] { return connection.Prepare(text); });
    }
    const int affected = EngineCall([&] {
        int parameter = 0;
        terms([&](qsizetype, const QVariant &value) { statement->Bind(parameter++, value); },
              [&](qsizetype, const QVariant *old) {
                  if (old)
                      statement->Bind(parameter++, *old);
              });
        statement->Execute();
        return statement->RowsAffected();
    });
    if (affected > 0)
        return;
    QVariantList keyParams;
    const QString keyWhere = KeyCriteria(Defs, Original, keyParams);
    std::unique_ptr<sql::Statement> probe = EngineCall([&] {
        return connection.Prepare(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Quoted(UpdateTable(Defs)), keyWhere));
    });
    for (int i = 0; i < keyParams.size(); ++i)
        EngineCall([&] { probe->Bind(i, keyParams[i]); });
    const bool exists = EngineCall([&] {
        probe->Execute();
        return probe->Next() && probe->Value(0).toLongLong() > 0;
    });
    DatabaseError(exists ? QStringLiteral("Row cannot be located for updating: Record locked by another user.")
                         : QStringLiteral("Row cannot be located for updating: Record/Key Deleted."));
}

} // namespace

void TADOQuery::UpdateRow(const std::vector<TFieldDef> &Defs, const std::vector<bool> &ReadOnly,
                          const QVariantList &Values, const QVariantList &Original)
{
    UpdateChanged(
        CheckConnection(), updateStatements_, Defs, [&ReadOnly](qsizetype i) { return bool(ReadOnly[size_t(i)]); },
        Values, Original);
}

void TADOQuery::InternalPost(TRecord &Buffer, const TRecord *Original)
{
    const std::vector<TFieldDef> &defs = FieldDefs();
    if (!Original)
        return InsertRow(defs, ReadOnlyColumns(defs, true), Buffer.Values);
    // What ReadOnlyColumns tells, asked only of the columns the post changed (a few of a row, as a document's
    // lines are posted in turn): the fields are looked through once, for the first that its definition lets be
    // written.
    QVarLengthArray<bool, 256> byField;
    const auto readOnly = [&](qsizetype i) {
        if (ReadOnlyByDefinition(defs[size_t(i)]))
            return true;
        if (byField.isEmpty()) {
            byField.resize(qsizetype(defs.size()));
            std::fill(byField.begin(), byField.end(), false);
            for (TField *field : FieldList())
                if (field->FieldNo() > 0 && field->ReadOnly() && size_t(field->FieldNo()) <= defs.size())
                    byField[field->FieldNo() - 1] = true;
        }
        return byField[i];
    };
    UpdateChanged(CheckConnection(), updateStatements_, defs, readOnly, Buffer.Values, Original->Values);
}

void TADOQuery::ResolveDelete(const std::vector<TFieldDef> &Defs, const QVariantList &Original)
{
    sql::Connection &connection = CheckConnection();
    const QString table = UpdateTable(Defs);
    QVariantList params;
    const QString where = KeyCriteria(Defs, Original, params);
    const QString text = QStringLiteral("DELETE FROM %1 WHERE %2").arg(Quoted(table), where);
    if (EngineCall([&] { return connection.Execute(text, params); }) == 0)
        DatabaseError(QStringLiteral("Row cannot be located for updating: Record/Key Deleted."));
}

void TADOQuery::StartResolving()
{
    sql::Connection &connection = CheckConnection();
    if (!connection.InTransaction())
        EngineCall([&] { resolving_ = std::make_unique<sql::Transaction>(connection); });
}

void TADOQuery::EndResolving(bool commit)
{
    // Rolled back on leaving unless committed, a failed commit included.
    const std::unique_ptr<sql::Transaction> transaction = std::move(resolving_);
    if (!transaction)
        return;
    EngineCall([&] {
        if (commit)
            transaction->Commit();
        else
            transaction->Rollback();
    });
}

} // namespace qvn
