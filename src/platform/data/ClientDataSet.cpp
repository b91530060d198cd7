/*
 * Serves rows from memory and keeps a log, changes_, of what was done to them since they were
 * loaded. InternalOpen fills the dataset from the provider's fetch or, without a provider, from
 * the column definitions kept by CreateDataSet. The base class calls InternalPost and
 * InternalDelete before it changes a row, and they keep at most one entry per loaded row.
 * ApplyUpdates replays the log through the provider's resolver, CancelUpdates undoes it on the
 * loaded rows, and MergeChangeLog forgets it. Index settings become the base class's sort keys in
 * ApplyOrder.
 */
#include "ClientDataSet.h"

#include "DatabaseError.h"
#include "Provider.h"

#include <platform/rtl/ScopeGuard.h>

#include <QRegularExpression>
#include <cmath>

namespace qvn {

const TMetaClass &TClientDataSet::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TClientDataSet"), &TDataSet::StaticMetaClass())
            .Property(QStringLiteral("IndexFieldNames"), &TClientDataSet::IndexFieldNames,
                      &TClientDataSet::SetIndexFieldNames)
            .Property(QStringLiteral("IndexName"), &TClientDataSet::IndexName, &TClientDataSet::SetIndexName)
            .Property(QStringLiteral("ProviderName"), &TClientDataSet::ProviderName, &TClientDataSet::SetProviderName)
            .Property(QStringLiteral("ReadOnly"), &TClientDataSet::ReadOnly, &TClientDataSet::SetReadOnly);
    return meta;
}

TClientDataSet::TClientDataSet(TComponent *AOwner) : TDataSet(AOwner)
{}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::AddFieldDef(const QString &Name, TFieldType DataType, int Size, bool Required)
{
    CheckInactive();
    TFieldDef def;
    def.Name = Name;
    // Decimal columns of datasets made in code read as floating point.
    def.DataType = DataType == TFieldType::ftBCD || DataType == TFieldType::ftFMTBcd ? TFieldType::ftFloat : DataType;
    def.Size = Size;
    def.Required = Required;
    createdDefs_.push_back(def);
}

void TClientDataSet::ClearFieldDefs()
{
    CheckInactive();
    createdDefs_.clear();
}

void TClientDataSet::CreateDataSet()
{
    CheckInactive();
    // With no definitions added, the persistent data fields serve as the column list. They are
    // stored in createdDefs_, so a later call finds them there and does not read the fields again.
    if (createdDefs_.empty())
        for (TField *field : FieldList())
            if (field->FieldKind() == TFieldKind::fkData) {
                TFieldDef def;
                def.Name = field->FieldName();
                def.DataType = field->DataType();
                def.Size = field->Size();
                def.Required = field->Required();
                createdDefs_.push_back(def);
            }
    if (createdDefs_.empty())
        DatabaseError(QStringLiteral("Field definitions are missing"));
    // Stays set after closing: without a provider, opening again gives the same columns and no
    // rows.
    created_ = true;
    Open();
}

void TClientDataSet::EmptyDataSet()
{
    CheckActive();
    CheckBrowseMode();
    // LoadedRecords returns its own list of pointers, so removing rows does not disturb the loop.
    for (TRecord *record : LoadedRecords())
        RemoveLoadedRecord(record->Id);
    // The log goes with the rows, so ApplyUpdates will not delete them at the source.
    changes_.clear();
    RebuildView(false);
    DataEvent(TDataEvent::deDataSetChange);
}

void TClientDataSet::SetProvider(TDataSetProvider *Value)
{
    if (provider_)
        provider_->RemoveFreeNotification(this);
    provider_ = Value;
    if (provider_)
        provider_->FreeNotification(this);
}

QString TClientDataSet::ProviderName() const
{
    return provider_ ? provider_->Name() : QString();
}

void TClientDataSet::SetProviderName(const QString &Value)
{
    if (Value.isEmpty()) {
        SetProvider(nullptr);
        return;
    }
    // Only components of the same owner are searched; an unknown name or a component of another
    // kind raises and leaves the present provider in place.
    auto *provider = Owner() ? dynamic_cast<TDataSetProvider *>(Owner()->FindComponent(Value)) : nullptr;
    if (!provider)
        DatabaseError(QStringLiteral("Missing data provider or data packet"));
    SetProvider(provider);
}

void TClientDataSet::Notification(TComponent *AComponent, TOperation Operation)
{
    TDataSet::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == provider_)
        provider_ = nullptr;
}

void TClientDataSet::InternalOpen()
{
    changes_.clear();
    if (provider_) {
        std::vector<TFieldDef> defs;
        std::vector<QVariantList> rows;
        provider_->Fetch(defs, rows);
        SetFieldDefs(std::move(defs));
        for (QVariantList &row : rows)
            AppendLoadedRecord(std::move(row));
    } else if (created_) {
        SetFieldDefs(createdDefs_);
    } else {
        DatabaseError(QStringLiteral("Missing data provider or data packet"));
    }
    // On opening the dataset is not yet active, so this only stores the sort keys; SetActive sorts
    // by them in RebuildView, once the fields they name are bound.
    ApplyOrder();
}

void TClientDataSet::InternalClose()
{
    changes_.clear();
}

void TClientDataSet::InternalRefresh()
{
    if (!provider_)
        return; // rows made in code are the data itself
    // The base refresh runs InternalClose, which clears the log, so pending changes would be lost.
    if (!changes_.empty())
        DatabaseError(QStringLiteral("Must apply updates before refreshing data"));
    TDataSet::InternalRefresh();
}

// Deleted entries carry id 0 and so match no loaded row. The pointer goes into changes_ and holds
// only until an entry is added or erased.
TClientDataSet::TChange *TClientDataSet::FindChange(qint64 id)
{
    for (TChange &change : changes_)
        if (change.id == id)
            return &change;
    return nullptr;
}

// Only the first edit of a fetched row is logged: a price changed from 5 to 6 and then to 7 leaves
// one Modified entry holding 5. An inserted row edited later stays Inserted, as ApplyUpdates reads
// its current values from the loaded record.
void TClientDataSet::InternalPost(TRecord &Buffer, const TRecord *Original)
{
    if (!Original)
        changes_.push_back({TChange::Inserted, Buffer.Id, {}});
    else if (!FindChange(Original->Id))
        changes_.push_back({TChange::Modified, Original->Id, Original->Values});
}

// A row inserted and deleted since loading cancels out and leaves no entry. A modified row's entry
// turns into Deleted but keeps the values as fetched, because the resolver looks for the row by
// those and not by the edited ones.
void TClientDataSet::InternalDelete(const TRecord &Record)
{
    TChange *change = FindChange(Record.Id);
    if (!change) {
        changes_.push_back({TChange::Deleted, 0, Record.Values});
    } else if (change->kind == TChange::Inserted) {
        changes_.erase(changes_.begin() + (change - changes_.data()));
    } else {
        change->kind = TChange::Deleted;
        change->id = 0;
    }
}

int TClientDataSet::ChangeCount() const
{
    return int(changes_.size());
}

// Sends the changes in the order they were logged. A negative MaxErrors sets no limit; with 2, the
// third failure ends the resolving without commit, returns 3 and leaves the whole log in place.
int TClientDataSet::ApplyUpdates(int MaxErrors)
{
    CheckActive();
    CheckBrowseMode();
    if (!provider_)
        DatabaseError(QStringLiteral("Missing data provider or data packet"));
    IRowResolver &resolver = provider_->Resolver();
    const std::vector<TFieldDef> &defs = FieldDefs();
    std::vector<TChange> failed;
    resolver.StartResolving();
    auto undo = OnScopeFailure([&] { resolver.EndResolving(false); });
    for (const TChange &change : changes_) {
        try {
            TRecord *record = nullptr;
            for (TRecord *r : LoadedRecords())
                if (change.id != 0 && r->Id == change.id)
                    record = r;
            if (change.kind == TChange::Inserted && record)
                resolver.ResolveInsert(defs, record->Values);
            else if (change.kind == TChange::Modified && record)
                resolver.ResolveUpdate(defs, record->Values, change.original);
            else if (change.kind == TChange::Deleted)
                resolver.ResolveDelete(defs, change.original);
        } catch (const EDatabaseError &) {
            failed.push_back(change);
            if (MaxErrors >= 0 && int(failed.size()) > MaxErrors) {
                resolver.EndResolving(false); // too many errors: nothing is applied
                return int(failed.size());
            }
        }
    }
    resolver.EndResolving(true);
    // Applied changes leave the log; the failed ones stay, to be tried again or cancelled.
    changes_ = std::move(failed);
    DataEvent(TDataEvent::deDataSetChange);
    return int(changes_.size());
}

void TClientDataSet::CancelUpdates()
{
    CheckActive();
    Cancel();
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
        if (change->kind == TChange::Inserted) {
            RemoveLoadedRecord(change->id);
        } else if (change->kind == TChange::Modified) {
            for (TRecord *record : LoadedRecords())
                if (record->Id == change->id)
                    record->Values = change->original;
        } else {
            // A deleted row comes back as a new record, with a new id and at the end of the load
            // order.
            AppendLoadedRecord(change->original);
        }
    }
    changes_.clear();
    RebuildView(true);
    DataEvent(TDataEvent::deDataSetChange);
}

// Accepts the rows as they stand: ApplyUpdates then has nothing to send and CancelUpdates nothing
// to undo.
void TClientDataSet::MergeChangeLog()
{
    changes_.clear();
}

void TClientDataSet::SetIndexFieldNames(const QString &Value)
{
    indexFieldNames_ = Value;
    // The two order settings exclude each other; an empty value clears only its own.
    if (!Value.isEmpty())
        indexName_.clear();
    ApplyOrder();
}

void TClientDataSet::SetIndexName(const QString &Value)
{
    if (!Value.isEmpty() && std::none_of(indexDefs_.begin(), indexDefs_.end(), [&](const TIndexDef &d) {
            return d.Name.compare(Value, Qt::CaseInsensitive) == 0;
        }))
        DatabaseError(QStringLiteral("Index '%1' not found").arg(Value));
    indexName_ = Value;
    if (!Value.isEmpty())
        indexFieldNames_.clear();
    ApplyOrder();
}

void TClientDataSet::AddIndex(const QString &Name, const QString &Fields, TIndexOptions Options,
                              const QString &DescFields)
{
    // An index of the same name is replaced. If it was the one in use, DeleteIndex also deselects
    // it, and IndexName must be set again.
    DeleteIndex(Name);
    indexDefs_.push_back({Name, Fields, Options, DescFields});
}

void TClientDataSet::DeleteIndex(const QString &Name)
{
    std::erase_if(indexDefs_, [&](const TIndexDef &d) { return d.Name.compare(Name, Qt::CaseInsensitive) == 0; });
    if (indexName_.compare(Name, Qt::CaseInsensitive) == 0) {
        indexName_.clear();
        ApplyOrder();
    }
}

// Turns the chosen setting into sort keys: Fields "A;B" with DescFields "B" gives A ascending,
// then B descending. No setting gives no keys, and RebuildView then shows the rows in load order.
void TClientDataSet::ApplyOrder()
{
    std::vector<TSortKey> keys;
    auto names = [](const QString &list) {
        QStringList out;
        for (const QString &n : list.split(u';'))
            if (!n.trimmed().isEmpty())
                out.append(n.trimmed());
        return out;
    };
    if (!indexFieldNames_.isEmpty()) {
        for (const QString &name : names(indexFieldNames_))
            keys.push_back({name, false, false});
    } else if (!indexName_.isEmpty()) {
        for (const TIndexDef &def : indexDefs_) {
            if (def.Name.compare(indexName_, Qt::CaseInsensitive) != 0)
                continue;
            const QStringList descending = names(def.DescFields);
            for (const QString &name : names(def.Fields))
                keys.push_back({name,
                                bool(def.Options & ixDescending) || descending.contains(name, Qt::CaseInsensitive),
                                bool(def.Options & ixCaseInsensitive)});
        }
    }
    SetLocalOrder(std::move(keys));
    if (Active()) {
        CheckBrowseMode();
        RebuildView(true);
        DataEvent(TDataEvent::deDataSetChange);
    }
}

// Takes exactly one function over one field, brackets optional, in any letter case. Null values
// are skipped: for 10, null and 20, COUNT is 2, SUM 30 and AVG 15. With no values COUNT is 0 and
// the others return an invalid variant.
QVariant TClientDataSet::AggregateValue(const QString &Expression) const
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(SUM|COUNT|MIN|MAX|AVG)\s*\(\s*\[?(\w+)\]?\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(Expression);
    if (!m.hasMatch())
        DatabaseError(QStringLiteral("Invalid aggregate expression: %1").arg(Expression));
    CheckActive();
    const QString function = m.captured(1).toUpper();
    const TField *field = FieldByName(m.captured(2));
    auto *self = const_cast<TClientDataSet *>(this);
    QVariant best;
    double sum = 0;
    int count = 0;
    for (int i = 0; const TRecord *record = self->ViewRecord(i); ++i) {
        const QVariant value = ValueOf(*record, field);
        if (!value.isValid() || value.isNull())
            continue;
        ++count;
        if (function == u"SUM" || function == u"AVG")
            sum += value.toDouble();
        else if (function == u"MIN" && (!best.isValid() || CompareValues(value, best, false) < 0))
            best = value;
        else if (function == u"MAX" && (!best.isValid() || CompareValues(value, best, false) > 0))
            best = value;
    }
    if (function == u"COUNT")
        return count;
    if (count == 0)
        return {};
    if (function == u"SUM")
        return sum;
    if (function == u"AVG")
        return sum / count;
    return best;
}

} // namespace qvn
