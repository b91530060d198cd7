/*
 * Holds a dataset's loaded rows and works on them in memory: binding fields to columns, filtering,
 * sorting, moving, editing and telling the data sources. records_ owns the rows in load order,
 * view_ points to the accepted ones in display order, and cursor_ is an index into view_. Opening
 * loads through InternalOpen, binds the fields, then builds the view. Edits go to editBuffer_ and
 * reach the row only in Post, once InternalPost has returned. Field reads ask ActiveRecord for the
 * row, which depends on state_, so calculating and filtering switch the state while they run.
 */
#include "DataSet.h"

#include "DataSource.h"
#include "DatabaseError.h"
#include "FilterExpression.h"
#include "NullVariant.h"

#include <platform/rtl/ScopeGuard.h>

#include <QHash>
#include <QScopedValueRollback>
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace qvn {

namespace {

// OnPostError / OnDeleteError asking to retry get this many attempts, not an endless loop.
constexpr int kMaxRetries = 10;

// Two names spelled exactly alike. Names are looked up again and again, and mostly match: comparing
// their bytes at once is about half the cost of the library's comparison, which finds where two texts differ.
bool MismoTexto(const QString &Nombre, const QString &Pedido)
{
    // The size test comes first so that memcmp does not read past the shorter text.
    return Nombre.size() == Pedido.size() &&
           std::memcmp(Nombre.constData(), Pedido.constData(), size_t(Nombre.size()) * sizeof(QChar)) == 0;
}

// Reads the stored value in place, with no check: the caller must have tested that the variant
// holds a T. The reference lasts as long as the variant's value.
template <typename T> const T &Held(const QVariant &v)
{
    return *static_cast<const T *>(v.constData());
}

// One comparison rather than two: comparing exact amounts is not cheap.
template <typename T> int Ordered(const T &a, const T &b)
{
    const auto order = a <=> b;
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The kinds CompareValues may compare as doubles. Decimal is left out because it is compared
// exactly before this test is reached.
bool IsNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Out of line: a read by name then makes nothing ready for the message it seldom raises.
[[noreturn, gnu::cold, gnu::noinline]] void FieldNotFound(const QString &name)
{
    DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

// Empty parts are dropped and blanks trimmed: "A; B;;" gives A and B.
QStringList SplitFieldNames(const QString &names)
{
    QStringList result;
    for (const QString &part : names.split(u';'))
        if (!part.trimmed().isEmpty())
            result.append(part.trimmed());
    return result;
}

// Gives one value per key field. A single value for several fields is padded with nulls: key 5 for
// two fields becomes 5 and null, so the second field must be null to match.
QVariantList AsValueList(const QVariant &values, qsizetype count)
{
    if (values.typeId() == QMetaType::QVariantList || values.typeId() == QMetaType::QStringList)
        return values.toList();
    QVariantList one{values};
    while (one.size() < count)
        one.append(QVariant());
    return one;
}

// A searched value made ready for the rows it is compared with: a text field's key is compared as text (partly or
// without case as asked), any other field's key as the field's kind, so a key that is not of that kind matches no
// row. Only a null key finds a null value: a key the field's kind reads as null (a blank number) finds none.
class LocateKey
{
public:
    LocateKey(const TField *field, const QVariant &key, TLocateOptions options)
        : null_(IsNullVariant(key)), text_(field->IsText()), partial_(options & loPartialKey),
          cs_(options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
    {
        if (null_)
            return;
        if (text_) {
            textKey_ = key.toString();
            return;
        }
        try {
            value_ = field->Coerce(key);
        } catch (const Exception &) {
            valid_ = false;
        }
    }

    bool Matches(const QVariant &value) const
    {
        if (null_)
            return IsNullVariant(value);
        if (IsNullVariant(value) || !valid_)
            return false;
        if (text_)
            return partial_ ? value.toString().startsWith(textKey_, cs_) : value.toString().compare(textKey_, cs_) == 0;
        // A key that Coerce turned into null compares as lower than the non-null value here, so it
        // matches nothing.
        return TDataSet::CompareValues(value, value_, false) == 0;
    }

private:
    bool null_, text_, partial_, valid_ = true;
    Qt::CaseSensitivity cs_;
    QString textKey_;
    QVariant value_;
};

} // namespace

const TMetaClass &TDataSet::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TDataSet"), &TComponent::StaticMetaClass())
            .Property(QStringLiteral("Active"), &TDataSet::Active, &TDataSet::SetActive)
            .Property(QStringLiteral("Filter"), &TDataSet::Filter, &TDataSet::SetFilter)
            .Property(QStringLiteral("Filtered"), &TDataSet::Filtered, &TDataSet::SetFiltered)
            .Property(QStringLiteral("AutoCalcFields"), &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields)
            .Property(QStringLiteral("RecordCount"), &TDataSet::RecordCount);
    return meta;
}

TDataSet::TDataSet(TComponent *AOwner) : TComponent(AOwner)
{}

TDataSet::~TDataSet()
{
    // Closing while destroyed runs no handlers, as on the original platform.
    if (Active()) {
        // The derived classes' parts are already destroyed when this runs, so their InternalClose
        // can no longer be reached; only the rows and state held here are cleared.
        editBuffer_.reset();
        SetState(TDataSetState::dsInactive);
        ClearRecords();
    }
    // A copy is walked because a source being detached may take itself out of dataSources_ through
    // RemoveDataSource.
    for (TDataSource *source : std::vector<TDataSource *>(dataSources_))
        source->SetDataSet(nullptr);
    // The loop relies on a deleted field taking itself out of fields_; otherwise it would not end.
    while (!fields_.empty())
        delete fields_.back(); // persistent fields go with their dataset
}

// ---- fields -------------------------------------------------------------

void TDataSet::AddField(TField *Field)
{
    CheckInactive();
    fields_.push_back(Field);
    // CalculateFields looks values up only for the fields listed here, so it need not walk the
    // whole field list for each row.
    if (Field->Lookup())
        lookupFields_.push_back(Field);
    Field->dataSet_ = this;
    ForgetFoundFields();
}

void TDataSet::RemoveField(TField *Field)
{
    fields_.erase(std::remove(fields_.begin(), fields_.end(), Field), fields_.end());
    lookupFields_.erase(std::remove(lookupFields_.begin(), lookupFields_.end(), Field), lookupFields_.end());
    Field->dataSet_ = nullptr;
    // The found names may still point to this field, which may be about to be freed.
    ForgetFoundFields();
}

// Finds a field by name whatever its case; of several with the same name the first in fields_
// wins. Returns null when there is none, where FieldByName raises.
TField *TDataSet::FindField(const QString &FieldName) const
{
    // Rows are read many times over by the same literal names: the field a text found serves again while it
    // still bears that text as its name. The text at an address may have changed since, so the name is
    // compared; a field that left or was renamed has cleared what was found.
    // The search stays out of line: the found field's check, where most calls end, then saves no registers.
    const auto search = [this](const QString &name) __attribute__((noinline))->TField *
    {
        // Names that differ in length never match, whatever their case: most fields are passed over without
        // comparing. Most callers spell the name as the field does, which a plain comparison sees at once; the
        // first letters told apart, case aside, spare the slower comparison of the rest.
        for (TField *field : fields_) {
            const QString &nombre = field->FieldName();
            if (nombre.size() != name.size())
                continue;
            if (MismoTexto(nombre, name))
                return field;
            // Both names have the same length here, so when nombre is not empty name.front()
            // exists too.
            if (!nombre.isEmpty() && nombre.front().toCaseFolded() != name.front().toCaseFolded())
                continue;
            if (nombre.compare(name, Qt::CaseInsensitive) == 0)
                return field;
        }
        return nullptr;
    };
    // Two ways a set, the last found first: two names a handler reads by turns may fall in one set, and then
    // each would push the other out at every call. The address is mixed so that texts that lie close together
    // spread over the sets.
    const QChar *text = FieldName.constData();
    constexpr size_t sets = std::tuple_size_v<decltype(found_)> / 2;
    static_assert((sets & (sets - 1)) == 0, "the sets are taken from the top bits of the mixed address");
    // The shift keeps just enough top bits to number the sets: with 8 sets, countr_zero gives 3, a
    // shift by 61 leaves a number from 0 to 7, and set n takes entries 2n and 2n+1.
    TFoundField *const set =
        &found_[2 * size_t((quint64(quintptr(text)) * 0x9E3779B97F4A7C15ULL) >> (64 - std::countr_zero(sets)))];
    // Text is only compared as an address and not read through, so it may outlive the text it came
    // from.
    if (set[0].Text == text && set[0].Field && MismoTexto(set[0].Field->FieldName(), FieldName))
        return set[0].Field;
    if (set[1].Text == text && set[1].Field && MismoTexto(set[1].Field->FieldName(), FieldName)) {
        // The entry used last moves to the front, so the next miss pushes out the other one.
        std::swap(set[0], set[1]);
        return set[0].Field;
    }
    TField *field = search(FieldName);
    // Only names that were found are kept; a missing one is searched again at each call.
    if (field) {
        set[1] = set[0];
        set[0] = {text, field};
    }
    return field;
}

TField *TDataSet::FieldByName(const QString &FieldName) const
{
    TField *field = FindField(FieldName);
    if (!field)
        FieldNotFound(FieldName);
    return field;
}

std::vector<TField *> TDataSet::GetFieldList(const QString &FieldNames) const
{
    std::vector<TField *> result;
    for (const QString &name : SplitFieldNames(FieldNames))
        result.push_back(FieldByName(name));
    return result;
}

// One name gives the bare value, several give a list in the order named. That is also the form
// SetFieldValues, Locate and Lookup take.
QVariant TDataSet::FieldValues(const QString &FieldNames) const
{
    const std::vector<TField *> list = GetFieldList(FieldNames);
    if (list.size() == 1)
        return list.front()->Value();
    QVariantList values;
    for (TField *field : list)
        values.append(field->Value());
    return values;
}

void TDataSet::SetFieldValues(const QString &FieldNames, const QVariant &Value)
{
    const std::vector<TField *> list = GetFieldList(FieldNames);
    if (list.size() == 1) {
        list.front()->SetValue(Value);
        return;
    }
    const QVariantList values = Value.toList();
    // Fields beyond the end of the list are set to null: "A;B;C" with two values clears C. Values
    // beyond the last field are ignored.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetValue(i < size_t(values.size()) ? values[qsizetype(i)] : QVariant());
}

// Ties each field to its place in a record: data fields get a column number, the others a slot in
// Calc. Opening passes true and, when no persistent fields exist, makes one field per column;
// Refresh and ReplaceRecords pass false to tie the existing field objects to the columns just
// loaded.
void TDataSet::BindFields(bool createDefaults)
{
    // Remembered so that UnbindFields knows whether the fields are its own to free.
    if (createDefaults)
        defaultFields_ = fields_.empty();
    if (createDefaults && defaultFields_) {
        for (const TFieldDef &def : fieldDefs_) {
            // Owned by no component: the dataset frees them itself (UnbindFields, its destructor), and making or
            // freeing one does not tell every other field of a long column list.
            auto *field = new TField(nullptr, nullptr, def.Name, def.DataType, def.Size);
            fields_.push_back(field);
            field->dataSet_ = this;
            field->SetRequired(def.Required);
            field->SetReadOnly(def.ReadOnly);
            field->SetPrecision(def.Precision > 0 ? def.Precision : 15);
        }
        ForgetFoundFields();
    }
    calcSlots_ = 0;
    auto named = [](const TFieldDef &d, const TField *field) {
        // Names that differ in length never match, whatever their case.
        return d.Name.size() == field->FieldName().size() &&
               d.Name.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
    };
    for (size_t i = 0; i < fields_.size(); ++i) {
        TField *field = fields_[i];
        field->fieldNo_ = 0;
        field->calcSlot_ = -1;
        if (field->FieldKind() != TFieldKind::fkData) {
            // Slots count only the fields that are not data: for data A, calculated B, data C and
            // lookup D, B gets slot 0 and D slot 1.
            field->calcSlot_ = calcSlots_++;
            continue;
        }
        // A field made from a column keeps that column while it is there: two columns may share a name
        // (COUNT(*), SUM(...) have none), and by name both would read the first.
        const auto def = defaultFields_ && i < fieldDefs_.size() && named(fieldDefs_[i], field)
                             ? fieldDefs_.begin() + qsizetype(i)
                             : std::find_if(fieldDefs_.begin(), fieldDefs_.end(),
                                            [&](const TFieldDef &d) { return named(d, field); });
        // A persistent data field without a column stops the opening, and SetActive's guard then
        // lets go of what was loaded.
        if (def == fieldDefs_.end())
            FieldNotFound(field->FieldName());
        // Counted from 1, because 0 marks a field with no column; readers test for more than 0 and
        // subtract 1.
        field->fieldNo_ = int(def - fieldDefs_.begin()) + 1;
        field->SetIsKey(def->Key);
        field->SetAutoGenerated(def->Identity);
    }
}

// Frees the fields BindFields made from the columns. Persistent fields stay, with number 0, until
// the next opening binds them again.
void TDataSet::UnbindFields()
{
    if (defaultFields_) {
        // The list is let go of at once: a field freed is not looked for among those yet to free.
        const std::vector<TField *> fields = std::exchange(fields_, {});
        lookupFields_.clear();
        ForgetFoundFields();
        for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
            (*field)->dataSet_ = nullptr;
            delete *field;
        }
    }
    for (TField *field : fields_)
        field->fieldNo_ = 0;
    defaultFields_ = false;
    // The parsed filter was built over the fields just released; RebuildView parses the text
    // again.
    filterExpression_.reset();
}

// ---- record access ---------------------------------------------------------

TRecord *TDataSet::ActiveRecord() const
{
    // ReadRecordAt redirects reads to its row, but a calculation or filter run inside it must
    // still read the row it works on, held in calcRecord_.
    if (peekRecord_ && state_ != TDataSetState::dsCalcFields && state_ != TDataSetState::dsFilter)
        return peekRecord_;
    switch (state_) {
    case TDataSetState::dsInactive:
        return nullptr;
    case TDataSetState::dsCalcFields:
    case TDataSetState::dsFilter:
        return calcRecord_;
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
        // While editing, reads see the buffer, so the row in view_ keeps its old values until
        // Post.
        return editBuffer_.get();
    default:
        // With no current row this is null, and field reads then give an invalid variant.
        return cursor_ >= 0 && cursor_ < int(view_.size()) ? view_[size_t(cursor_)] : nullptr;
    }
}

// Points at the value inside the record instead of copying it, so the pointer holds only until
// that record's values change. Null means there is no current row, or the field has no place in
// it.
const QVariant *TDataSet::HeldValue(const TField *Field) const
{
    // Calculated and lookup values apart: most reads are of columns, and they need not make ready for a call.
    const auto calculated =
        [](const TDataSet &set, const TRecord &record, const TField *field) __attribute__((noinline))
    {
        if (field->calcSlot_ < 0)
            return static_cast<const QVariant *>(nullptr);
        // While a calculation runs the record is not yet marked valid, so asking for one here
        // would start it again without end.
        if (set.state_ != TDataSetState::dsCalcFields)
            set.EnsureCalc(record);
        return field->calcSlot_ < record.Calc.size() ? &record.Calc.at(field->calcSlot_) : nullptr;
    };
    const TRecord *record = ActiveRecord();
    if (!record)
        return nullptr;
    // Read through at(): a row copied from another dataset shares its values, and a read must not copy them.
    if (Field->fieldNo_ > 0)
        return Field->fieldNo_ <= record->Values.size() ? &record->Values.at(Field->fieldNo_ - 1) : nullptr;
    return calculated(*this, *record, Field);
}

QVariantList TDataSet::HeldValues() const
{
    const TRecord *record = ActiveRecord();
    return record ? record->Values : QVariantList();
}

QVariant TDataSet::GetFieldValue(const TField *Field) const
{
    const QVariant *value = HeldValue(Field);
    return value ? *value : QVariant();
}

// The value before the current edit, taken from the row in view_, which Post has not yet
// overwritten. A row being inserted has none. Calculated fields, and reads outside an edit, give
// the current value.
QVariant TDataSet::GetOldValue(const TField *Field) const
{
    if (state_ == TDataSetState::dsInsert)
        return {};
    if (state_ == TDataSetState::dsEdit && Field->fieldNo_ > 0 && cursor_ >= 0)
        return view_[size_t(cursor_)]->Values.value(Field->fieldNo_ - 1);
    return GetFieldValue(Field);
}

void TDataSet::SetFieldValue(TField *Field, const QVariant &Value)
{
    TRecord *record = ActiveRecord();
    const bool calcState = state_ == TDataSetState::dsCalcFields;
    const bool dataField = Field->fieldNo_ > 0;
    if (peekRecord_ && !calcState) // rows read through ReadRecordAt are read-only
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // The two kinds of write are kept apart: while calculating only calculated and lookup fields
    // may be set, so a handler cannot alter the row's columns; otherwise the dataset must be in an
    // editing state.
    if (calcState ? dataField
                  : !(state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert ||
                      state_ == TDataSetState::dsSetKey))
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (!calcState && Field->ReadOnly() && dataField)
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(Field->DisplayName()));
    if (!record || (!dataField && Field->calcSlot_ < 0))
        return;
    // The writing operator[] detaches a list shared with another record first, so editing the
    // buffer leaves the row it was copied from untouched.
    QVariant &slot = dataField ? record->Values[Field->fieldNo_ - 1] : [&]() -> QVariant & {
        if (record->Calc.size() < calcSlots_)
            record->Calc.resize(calcSlots_);
        return record->Calc[Field->calcSlot_];
    }();
    // Converted before the slot is touched, so a value the field cannot take raises and the old
    // one stays.
    QVariant coerced = Field->Coerce(Value);
    // Calculated values skip validation and the change event; the event would start a
    // recalculation from inside this one.
    if (calcState) {
        slot = std::move(coerced);
        return;
    }
    if (!Field->onValidate_) {
        slot = std::move(coerced);
    } else {
        // A value OnValidate refuses is not kept. The rollback writes the slot back when it goes, so it goes
        // before the change event, which may recalculate (and reallocate) the record's slots.
        QScopedValueRollback<QVariant> previous(slot, std::move(coerced));
        Field->onValidate_(Field);
        previous.commit();
    }
    DataEvent(TDataEvent::deFieldChange, Field);
}

// Calculations are put off until a value is asked for. Reads are const, hence the casts: only the
// record's calculated part changes.
void TDataSet::EnsureCalc(const TRecord &record) const
{
    if (!record.CalcValid)
        const_cast<TDataSet *>(this)->CalculateFields(const_cast<TRecord &>(record));
}

void TDataSet::CalculateFields(TRecord &record)
{
    // Every run starts from Null values. A row's own are cleared in place; those it shares with another (the row
    // an edit copied) are left to it.
    if (record.Calc.size() == calcSlots_ && record.Calc.isDetached())
        std::fill(record.Calc.begin(), record.Calc.end(), QVariant());
    else
        record.Calc = QVariantList(calcSlots_);
    // Without calculated or lookup fields OnCalcFields is not called at all.
    if (calcSlots_ == 0) {
        record.CalcValid = true;
        return;
    }
    {
        // state_ is set directly and not through SetState, which would notify the data sources and
        // clear modified_. Both rollbacks also restore the outer state on an exception, and when a
        // calculation runs inside a filter.
        const QScopedValueRollback<TDataSetState> savedState(state_, TDataSetState::dsCalcFields);
        const QScopedValueRollback<TRecord *> savedRecord(calcRecord_, &record);
        for (TField *field : lookupFields_) {
            // With its lookup dataset closed or missing, the field keeps the null it was given
            // above.
            if (!field->LookupDataSet() || !field->LookupDataSet()->Active())
                continue;
            QVariantList keys;
            for (TField *keyField : GetFieldList(field->KeyFields()))
                keys.append(keyField->Value());
            // The key values are read from the record being calculated. A single key goes as it
            // is, several as a list, the form AsValueList expects.
            record.Calc[field->calcSlot_] = field->LookupDataSet()->Lookup(
                field->LookupKeyFields(), keys.size() == 1 ? keys.front() : QVariant(keys), field->LookupResultField());
        }
        // Runs after the lookups, so the handler can read their results.
        if (OnCalcFields_)
            OnCalcFields_(this);
    }
    // Marked only at the end: if a lookup or the handler raises, the row stays unmarked and the
    // next read tries again.
    record.CalcValid = true;
}

// Reads a field from a given record, whichever row is current; sorting, searching and aggregates
// go through the rows this way without moving the cursor.
QVariant TDataSet::ValueOf(const TRecord &Record, const TField *Field) const
{
    if (Field->fieldNo_ > 0)
        return Record.Values.value(Field->fieldNo_ - 1);
    if (Field->calcSlot_ < 0)
        return {};
    EnsureCalc(Record);
    return Record.Calc.value(Field->calcSlot_);
}

void TDataSet::ReadRecordAt(int ViewIndex, const std::function<void()> &Read)
{
    CheckActive();
    if (ViewIndex < 0 || ViewIndex >= int(view_.size()))
        DatabaseError(QStringLiteral("Record not found"));
    // Field reads inside Read come from this row with no cursor move and no scroll events. The
    // earlier value is restored even when Read raises, so calls may be nested.
    const QScopedValueRollback<TRecord *> saved(peekRecord_, view_[size_t(ViewIndex)]);
    Read();
}

// Null outside the view, so callers can loop until it ends. The calculated values are made ready
// first, and Calc can be read directly.
const TRecord *TDataSet::ViewRecord(int Index)
{
    if (Index < 0 || Index >= int(view_.size()))
        return nullptr;
    EnsureCalc(*view_[size_t(Index)]);
    return view_[size_t(Index)];
}

// ---- opening and closing -------------------------------------------------

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::DoEvent(const TDataSetNotifyEvent &event)
{
    if (event)
        event(this);
}

void TDataSet::SetState(TDataSetState Value)
{
    // Setting the same state again does nothing, so modified_ survives it; a real change of state
    // starts with nothing modified.
    if (state_ == Value)
        return;
    state_ = Value;
    modified_ = false;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::SetActive(bool Value)
{
    if (Value == Active())
        return;
    if (Value) {
        DoEvent(BeforeOpen_);
        {
            // A failure while loading, binding or building the view lets go of the rows and
            // fields. The state has not left dsInactive by then, so the dataset is simply still
            // closed.
            auto undo = OnScopeFailure([&] {
                ClearRecords();
                UnbindFields();
                InternalClose();
            });
            ClearRecords();
            // The order matters: InternalOpen brings the columns and rows, BindFields ties the
            // fields to those columns, and RebuildView filters and sorts through the bound fields.
            InternalOpen();
            BindFields(true);
            RebuildView(false);
        }
        SetState(TDataSetState::dsBrowse);
        DoEvent(AfterOpen_);
        if (!view_.empty())
            DoEvent(AfterScroll_);
        return;
    }
    DoEvent(BeforeClose_);
    // Closing drops an open edit without posting it.
    editBuffer_.reset();
    // The data sources hear of the closing before the rows are freed, so they do not go on reading
    // them.
    SetState(TDataSetState::dsInactive);
    InternalClose();
    ClearRecords();
    UnbindFields();
    DoEvent(AfterClose_);
}

// view_ points into the records that records_ owns, so the two must be emptied together. An empty
// dataset is at its beginning and its end at once.
void TDataSet::ClearRecords()
{
    records_.clear();
    view_.clear();
    cursor_ = -1;
    bof_ = eof_ = true;
}

// Adds to the load order only; the row is not visible until RebuildView runs. The reference stays
// good while more rows are added, since each record has its own allocation.
TRecord &TDataSet::AppendLoadedRecord(QVariantList Values)
{
    auto record = std::make_unique<TRecord>();
    record->Id = nextId_++;
    record->Values = std::move(Values);
    records_.push_back(std::move(record));
    return *records_.back();
}

std::vector<TRecord *> TDataSet::LoadedRecords() const
{
    std::vector<TRecord *> result;
    result.reserve(records_.size());
    for (const auto &record : records_)
        result.push_back(record.get());
    return result;
}

void TDataSet::RemoveLoadedRecord(qint64 Id)
{
    // The view goes first: its test reads r->Id through pointers that the erase on records_ leaves
    // dangling.
    view_.erase(std::remove_if(view_.begin(), view_.end(), [&](TRecord *r) { return r->Id == Id; }), view_.end());
    records_.erase(std::remove_if(records_.begin(), records_.end(), [&](const auto &r) { return r->Id == Id; }),
                   records_.end());
    // Keeps the index inside the shorter view, or at -1 when nothing is left.
    cursor_ = std::min(cursor_, int(view_.size()) - 1);
}

// Copies the column definitions and the values under new ids of this dataset. The fields must be
// bound again afterwards, as ReplaceRecords does.
void TDataSet::TakeRecordsFrom(TDataSet &Source)
{
    fieldDefs_ = Source.fieldDefs_;
    for (const auto &record : Source.records_)
        AppendLoadedRecord(record->Values);
}

// Swaps the rows under an open dataset without changing its state or making new field objects, so
// pointers to the fields stay good. Each data field must find its column among the new ones, or
// BindFields raises.
void TDataSet::ReplaceRecords(const std::function<void()> &load)
{
    CheckBrowseMode();
    ClearRecords();
    load();
    BindFields(false);
    RebuildView(false);
    DataEvent(TDataEvent::deDataSetChange);
}

// Called by Post before the row changes; raising here refuses the post. The base has nowhere to
// write, so it accepts.
void TDataSet::InternalPost(TRecord &, const TRecord *)
{}

void TDataSet::InternalDelete(const TRecord &)
{}

// Reads everything again without unbinding the fields or leaving the open state; Refresh binds the
// fields and rebuilds the view afterwards.
void TDataSet::InternalRefresh()
{
    InternalClose();
    ClearRecords();
    InternalOpen();
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    DoEvent(BeforeRefresh_);
    // Rows keep their bookmarks across the re-read when their key values match.
    std::vector<int> keyColumns;
    for (size_t i = 0; i < fieldDefs_.size(); ++i)
        if (fieldDefs_[i].Key)
            keyColumns.push_back(int(i));
    auto keyOf = [&](const TRecord &record) {
        QStringList parts;
        for (int column : keyColumns)
            parts.append(record.Values.value(column).toString());
        // The separator keeps keys of several columns apart: "1" with "23" and "12" with "3" would
        // otherwise both read "123".
        return parts.join(QChar(0x1f));
    };
    QHash<QString, qint64> oldIds;
    // Without key columns the rows cannot be told apart, so they keep the new ids they were loaded
    // with.
    if (!keyColumns.empty())
        for (const auto &record : records_)
            oldIds.insert(keyOf(*record), record->Id);
    const qint64 currentId = GetBookmark();
    const int currentIndex = cursor_;

    InternalRefresh();
    BindFields(false); // the column list may have been read again
    // Ids are put back before the view is rebuilt, since the search for the current row below goes
    // by id.
    if (!keyColumns.empty())
        for (const auto &record : records_) {
            const auto old = oldIds.constFind(keyOf(*record));
            if (old != oldIds.constEnd())
                record->Id = old.value();
        }
    RebuildView(false);
    const int found = IndexOfId(currentId);
    // When the current row is gone the cursor stays at the same position, held inside the view:
    // index 7 with 5 rows left becomes 4.
    cursor_ = view_.empty() ? -1 : found >= 0 ? found : std::clamp(currentIndex, 0, int(view_.size()) - 1);
    ResetBofEof();
    if (cursor_ >= 0)
        CalculateFields(*view_[size_t(cursor_)]);
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(AfterRefresh_);
}

// ---- view: filter and local order ---------------------------------------

bool TDataSet::RecordAccepted(TRecord &record)
{
    if (!filtered_ || (!filterExpression_ && !OnFilterRecord_))
        return true;
    // In this state ActiveRecord returns the row under test, so the expression and the handler
    // read its fields as if it were current.
    const QScopedValueRollback<TDataSetState> savedState(state_, TDataSetState::dsFilter);
    const QScopedValueRollback<TRecord *> savedRecord(calcRecord_, &record);
    bool accept = true;
    if (filterExpression_)
        accept = filterExpression_->Evaluate(filterOptions_);
    // The handler sees only rows the filter text let through, and starts with accept set to true.
    if (accept && OnFilterRecord_)
        OnFilterRecord_(this, accept);
    return accept;
}

// Makes view_ anew from records_: filter in load order, then sort. With keepPosition the current
// row is found again by id; otherwise, or when it was filtered out, the first row becomes current.
// The data sources are not told, so the caller must do it.
void TDataSet::RebuildView(bool keepPosition)
{
    const qint64 currentId = keepPosition ? GetBookmark() : 0;
    filterExpression_.reset();
    if (filtered_ && EvaluatesFilterLocally() && !filter_.trimmed().isEmpty())
        filterExpression_ = std::make_unique<TFilterExpression>(filter_, *this);
    view_.clear();
    view_.reserve(records_.size());
    for (const auto &record : records_)
        if (RecordAccepted(*record))
            view_.push_back(record.get());
    SortView();
    const int found = IndexOfId(currentId);
    cursor_ = view_.empty() ? -1 : found >= 0 ? found : 0;
    ResetBofEof();
    // ResetBofEof leaves the flag off on a non-empty view, but a view standing on its first row
    // after a rebuild counts as at the beginning.
    bof_ = cursor_ <= 0;
    if (cursor_ >= 0)
        CalculateFields(*view_[size_t(cursor_)]);
}

// Only stores the keys; the rows move at the next RebuildView or Post.
void TDataSet::SetLocalOrder(std::vector<TSortKey> Keys)
{
    order_ = std::move(Keys);
}

// Orders the pointers in view_ and leaves records_ in load order. The cursor is an index, so
// whoever calls this must find the current row again afterwards.
void TDataSet::SortView()
{
    if (order_.empty())
        return;
    std::vector<const TField *> keyFields;
    for (const TSortKey &key : order_)
        keyFields.push_back(FieldByName(key.FieldName));
    // Decides by the first key that differs: with A ascending and B descending, (1,5) comes before
    // (1,3), and both before (2,9). Nulls count as lowest, so they lead an ascending key and end a
    // descending one.
    const auto antes = [&](TRecord *a, TRecord *b) {
        for (size_t k = 0; k < order_.size(); ++k) {
            const int c =
                CompareValues(ValueOf(*a, keyFields[k]), ValueOf(*b, keyFields[k]), order_[k].CaseInsensitive);
            if (c != 0)
                return order_[k].Descending ? c > 0 : c < 0;
        }
        // Equal rows must give false: the standard sorts require a strict order, and the stable
        // sort then keeps their load order.
        return false;
    };
    // Rows read already in this order (a statement sorted as the index) stay as a stable sort would leave them.
    if (!std::is_sorted(view_.begin(), view_.end(), antes))
        std::stable_sort(view_.begin(), view_.end(), antes);
}

void TDataSet::SetFilter(const QString &Value)
{
    if (Value == filter_)
        return;
    ChangeFilter([&] { filter_ = Value; });
}

void TDataSet::SetFiltered(bool Value)
{
    if (Value == filtered_)
        return;
    ChangeFilter([&] { filtered_ = Value; });
}

void TDataSet::SetFilterOptions(TFilterOptions Value)
{
    ChangeFilter([&] { filterOptions_ = Value; });
}

void TDataSet::ChangeFilter(const std::function<void()> &change)
{
    // While closed the setting is only stored; a filter text that cannot be parsed shows itself at
    // the next opening.
    if (!Active()) {
        change();
        return;
    }
    CheckBrowseMode();
    const QString oldFilter = filter_;
    const bool oldFiltered = filtered_;
    const TFilterOptions oldOptions = filterOptions_;
    change();
    {
        // A filter that cannot apply leaves the previous one in force.
        auto previous = OnScopeFailure([&] {
            filter_ = oldFilter;
            filtered_ = oldFiltered;
            filterOptions_ = oldOptions;
            RebuildView(false);
        });
        RebuildView(false);
    }
    // RebuildView runs no events, so moving to the first row is what tells the data sources and
    // the scroll handlers.
    First();
}

// Returns -1, 0 or 1, or a text comparison's sign. Two nulls are equal and a null is lower than
// any value. The tests go from exact to loose: same type, exact amounts, plain numbers,
// date-times, and at last text.
int TDataSet::CompareValues(const QVariant &A, const QVariant &B, bool CaseInsensitive)
{
    const bool aNull = IsNullVariant(A), bNull = IsNullVariant(B);
    if (aNull || bNull)
        return aNull == bNull ? 0 : aNull ? -1 : 1;
    // Values of one kind, as a row's and its original's mostly are, compare in place, in the order the
    // conversions below give them; their types are read in place too, not through the library's calls.
    const QMetaType type = A.data_ptr().type();
    if (type == B.data_ptr().type()) {
        switch (type.id()) {
        case QMetaType::QString:
            return Held<QString>(A).compare(Held<QString>(B),
                                            CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        case QMetaType::Int:
            return Ordered(Held<int>(A), Held<int>(B));
        case QMetaType::Double:
            return Ordered(Held<double>(A), Held<double>(B));
        default:
            // The id of a custom type is given at run time, so Decimal cannot be a case label
            // above.
            if (type == QMetaType::fromType<Decimal>())
                return Ordered(Held<Decimal>(A), Held<Decimal>(B));
        }
    }
    if (type == QMetaType::fromType<Decimal>() || B.data_ptr().type() == QMetaType::fromType<Decimal>()) {
        // exact amounts compare exactly with each other and with plain numbers
        const std::optional<Decimal> a = Decimal::FromVariant(A), b = Decimal::FromVariant(B);
        if (a && b)
            return Ordered(*a, *b);
    }
    // Mixed number types meet as doubles: int 2 against double 2.5 gives -1.
    if (IsNumberType(A) && IsNumberType(B)) {
        return Ordered(A.toDouble(), B.toDouble());
    }
    if (A.typeId() == QMetaType::QDateTime && B.typeId() == QMetaType::QDateTime) {
        // By calendar fields: comparing instants would consult the time zone on every call.
        const QDateTime a = A.toDateTime(), b = B.toDateTime();
        const QDate da = a.date(), db = b.date();
        if (da != db)
            return da < db ? -1 : 1;
        const QTime ta = a.time(), tb = b.time();
        return ta < tb ? -1 : ta > tb ? 1 : 0;
    }
    // What is left compares as text, where "10" comes before "9".
    return A.toString().compare(B.toString(), CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// ---- navigation ------------------------------------------------------------

void TDataSet::ResetBofEof()
{
    // On a non-empty view both flags go off, even when the cursor stands on the first or last row:
    // a flag tells that a move reached or tried to pass that end.
    bof_ = view_.empty();
    eof_ = view_.empty();
}

int TDataSet::RecordCount() const
{
    // Counts the rows the filter lets through; a row being inserted is not among them until
    // posted.
    CheckActive();
    return int(view_.size());
}

bool TDataSet::IsEmpty() const
{
    return !Active() || (view_.empty() && state_ != TDataSetState::dsInsert);
}

int TDataSet::RecNo() const
{
    if (!Active() || state_ == TDataSetState::dsInsert)
        return -1;
    // Counted from 1, so an open dataset with no rows gives 0, while a closed one or a row being
    // inserted gives -1.
    return cursor_ + 1;
}

void TDataSet::SetRecNo(int Value)
{
    CheckBrowseMode();
    if (StayedEditing())
        return;
    // A number outside the view, or that of the current row, is ignored without scroll events.
    if (Value >= 1 && Value <= int(view_.size()) && Value - 1 != cursor_)
        ScrollTo(Value - 1);
}

// The index must lie inside the view, as it is not checked here. The row is calculated before the
// data sources are told, so what they read is ready.
void TDataSet::ScrollTo(int index)
{
    CheckBrowseMode();
    if (StayedEditing())
        return;
    DoEvent(BeforeScroll_);
    cursor_ = index;
    ResetBofEof();
    CalculateFields(*view_[size_t(cursor_)]);
    DataEvent(TDataEvent::deDataSetScroll);
    DoEvent(AfterScroll_);
}

void TDataSet::First()
{
    CheckBrowseMode();
    if (StayedEditing())
        return;
    DoEvent(BeforeScroll_);
    cursor_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    if (cursor_ >= 0)
        CalculateFields(*view_[0]);
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(AfterScroll_);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    if (StayedEditing())
        return;
    DoEvent(BeforeScroll_);
    // Gives -1 on an empty view.
    cursor_ = int(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
    if (cursor_ >= 0)
        CalculateFields(*view_[size_t(cursor_)]);
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(AfterScroll_);
}

// Returns how far the cursor really moved. From index 2 of 5 rows, MoveBy(5) aims at 7, stops at
// 4, sets eof_ and returns 2; a further MoveBy(1) returns 0 at once.
int TDataSet::MoveBy(int Distance)
{
    CheckBrowseMode();
    if (StayedEditing())
        return 0;
    if (!((Distance > 0 && !eof_) || (Distance < 0 && !bof_)))
        return 0;
    bof_ = eof_ = false;
    DoEvent(BeforeScroll_);
    const int last = int(view_.size()) - 1;
    int target = cursor_ + Distance;
    // Stepping on from the last row moves nothing but sets eof_, which is what ends a loop running
    // until the end. AfterScroll still runs then.
    if (target > last) {
        target = last;
        eof_ = true;
    }
    if (target < 0) {
        target = view_.empty() ? -1 : 0;
        bof_ = true;
    }
    const int moved = target - cursor_;
    cursor_ = target;
    if (moved != 0) {
        CalculateFields(*view_[size_t(cursor_)]);
        DataEvent(TDataEvent::deDataSetScroll);
    }
    DoEvent(AfterScroll_);
    return moved;
}

// Walks the visible rows in view order and returns the first whose keys all match, or -1. Rows
// hidden by the filter are not found.
int TDataSet::IndexOfKeys(const std::vector<TField *> &keys, const QVariant &KeyValues, TLocateOptions Options) const
{
    const QVariantList values = AsValueList(KeyValues, qsizetype(keys.size()));
    // Each key is made the field's kind once, not again at every row it is compared with.
    std::vector<LocateKey> wanted;
    wanted.reserve(keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
        wanted.emplace_back(keys[k], values.value(qsizetype(k)), Options);
    for (size_t i = 0; i < view_.size(); ++i) {
        const TRecord &record = *view_[i];
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k)
            all = wanted[k].Matches(ValueOf(record, keys[k]));
        if (all)
            return int(i);
    }
    return -1;
}

bool TDataSet::Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options)
{
    CheckBrowseMode();
    // Searched only after CheckBrowseMode, since posting a pending edit may insert or reorder
    // rows.
    const int i = IndexOfKeys(GetFieldList(KeyFields), KeyValues, Options);
    if (i < 0)
        return false;
    if (i != cursor_)
        ScrollTo(i);
    return true;
}

// Searches like Locate but leaves the cursor alone and runs no scroll events; text must match
// whole and in case. Several result fields come back as a list, and no match gives an invalid
// variant.
QVariant TDataSet::Lookup(const QString &KeyFields, const QVariant &KeyValues, const QString &ResultFields)
{
    CheckActive();
    const std::vector<TField *> keys = GetFieldList(KeyFields);
    const std::vector<TField *> results = GetFieldList(ResultFields);
    const int i = IndexOfKeys(keys, KeyValues, {});
    if (i < 0)
        return {};
    const TRecord &record = *view_[size_t(i)];
    if (results.size() == 1)
        return ValueOf(record, results.front());
    QVariantList out;
    for (const TField *field : results)
        out.append(ValueOf(record, field));
    return out;
}

// ---- bookmarks -------------------------------------------------------------

int TDataSet::IndexOfId(qint64 id) const
{
    // Id 0 stands for no row: GetBookmark returns it when there is no current one.
    if (id == 0)
        return -1;
    for (size_t i = 0; i < view_.size(); ++i)
        if (view_[i]->Id == id)
            return int(i);
    return -1;
}

// A bookmark is the row's id and not its position, so it survives sorting and filtering, and a
// refresh when the key values match.
TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || cursor_ < 0 || cursor_ >= int(view_.size()))
        return 0;
    return view_[size_t(cursor_)]->Id;
}

bool TDataSet::BookmarkValid(TBookmark Bookmark) const
{
    return Active() && IndexOfId(Bookmark) >= 0;
}

void TDataSet::GotoBookmark(TBookmark Bookmark)
{
    CheckActive();
    const int index = IndexOfId(Bookmark);
    if (index < 0)
        DatabaseError(QStringLiteral("Record not found"));
    ScrollTo(index);
}

// Compares places in the present view. A row that is not visible has index -1 and so comes before
// the visible ones.
int TDataSet::CompareBookmarks(TBookmark A, TBookmark B) const
{
    const int a = IndexOfId(A), b = IndexOfId(B);
    return a < b ? -1 : a > b ? 1 : 0;
}

// ---- editing ---------------------------------------------------------------

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

// Settles a pending edit before the dataset moves or reloads: a modified row is posted, an
// untouched one cancelled. When posting fails the exception passes through, so the caller's move
// does not happen.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(TDataEvent::deCheckBrowseMode);
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        // Lets the data sources hand over what they still hold first, as that may set modified_,
        // which decides between Post and Cancel.
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
    }
}

// Asked after CheckBrowseMode: event handlers run by it may have begun a new edit, and moving the
// cursor then would part the buffer from its row.
bool TDataSet::StayedEditing() const
{
    return state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert;
}

void TDataSet::UpdateRecord()
{
    if (!(state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert || state_ == TDataSetState::dsSetKey))
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    DataEvent(TDataEvent::deUpdateRecord);
}

// Runs the operation and lets the handler choose what a database error leads to. It may run up to
// kMaxRetries times, so it must bear repeating; the last error is then thrown on. Exceptions of
// other kinds skip the handler.
void TDataSet::RunWithErrorEvent(const std::function<void()> &operation, const TDataSetErrorEvent &handler)
{
    for (int attempt = 1;; ++attempt) {
        try {
            operation();
            return;
        } catch (EDatabaseError &error) {
            if (!handler)
                throw;
            // A handler that sets nothing lets the error through.
            TDataAction action = TDataAction::daFail;
            handler(this, error, action);
            if (action == TDataAction::daAbort)
                Abort();
            if (action == TDataAction::daFail || attempt >= kMaxRetries)
                throw;
        }
    }
}

void TDataSet::Edit()
{
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        return;
    CheckActive();
    // There is no row to edit, so editing an empty dataset starts an insert.
    if (view_.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoEvent(BeforeEdit_);
    // The edit works on a copy with the same id, so Cancel needs only to drop it, and Post can
    // hand InternalPost both the new and the old values.
    editBuffer_ = std::make_unique<TRecord>(*view_[size_t(cursor_)]);
    SetState(TDataSetState::dsEdit);
    CalculateFields(*editBuffer_);
    DataEvent(TDataEvent::deRecordChange);
    DoEvent(AfterEdit_);
}

void TDataSet::BeginInsertAppend(bool append)
{
    CheckBrowseMode();
    CheckCanModify();
    DoEvent(BeforeInsert_);
    DoEvent(BeforeScroll_);
    cursorBeforeInsert_ = cursor_;
    // Insert places the row before the current one, Append after the last: with the cursor at 2 of
    // 5 rows the index is 2 or 5. In an empty view both give 0.
    insertIndex_ = append || cursor_ < 0 ? int(view_.size()) : cursor_;
    editBuffer_ = std::make_unique<TRecord>();
    // One null for each column, so that SetFieldValue can index by column number.
    editBuffer_->Values = QVariantList(qsizetype(fieldDefs_.size()));
    editBuffer_->Calc = QVariantList(calcSlots_);
    SetState(TDataSetState::dsInsert);
    {
        // If OnNewRecord raises, the insert is taken back and the dataset browses where it was.
        auto cancel = OnScopeFailure([&] {
            editBuffer_.reset();
            cursor_ = cursorBeforeInsert_;
            SetState(TDataSetState::dsBrowse);
        });
        DoEvent(OnNewRecord_);
    }
    // Values filled in by OnNewRecord do not count as changes: a new row left otherwise untouched
    // is cancelled, not posted, when the cursor moves.
    modified_ = false;
    bof_ = eof_ = false;
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(AfterInsert_);
    DoEvent(AfterScroll_);
}

void TDataSet::Insert()
{
    BeginInsertAppend(false);
}

void TDataSet::Append()
{
    BeginInsertAppend(true);
}

void TDataSet::CheckRequiredFields()
{
    // Read-only fields are passed over, since SetFieldValue would refuse to fill them.
    for (TField *field : fields_)
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == TFieldKind::fkData && field->IsNull())
            DatabaseError(QStringLiteral("Field '%1' must have a value").arg(field->DisplayName()));
}

// Writes the buffer through InternalPost and only then into the loaded row. Until that call
// succeeds nothing in records_ or view_ has changed, so a refused post leaves the edit open with
// its values kept.
void TDataSet::Post()
{
    UpdateRecord();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    DataEvent(TDataEvent::deCheckBrowseMode);
    DoEvent(BeforePost_);
    const bool inserting = state_ == TDataSetState::dsInsert;
    // Given before InternalPost, which may record the id, and only once, so a post tried again
    // keeps it.
    if (inserting && editBuffer_->Id == 0)
        editBuffer_->Id = nextId_++;
    RunWithErrorEvent(
        [&] {
            CheckRequiredFields();
            InternalPost(*editBuffer_, inserting ? nullptr : view_[size_t(cursor_)]);
        },
        OnPostError_);
    TRecord *posted;
    if (inserting) {
        auto record = std::make_unique<TRecord>();
        record->Id = editBuffer_->Id;
        record->Values = std::move(editBuffer_->Values);
        posted = record.get();
        // Keep load order in step with the view, so a later re-filter shows it in the same place.
        const auto before = insertIndex_ < int(view_.size())
                                ? std::find_if(records_.begin(), records_.end(),
                                               [&](const auto &r) { return r.get() == view_[size_t(insertIndex_)]; })
                                : records_.end();
        // An appended row, or one inserted into an empty view, goes to the end of the load order.
        records_.insert(before, std::move(record));
        view_.insert(view_.begin() + insertIndex_, posted);
        cursor_ = insertIndex_;
    } else {
        posted = view_[size_t(cursor_)];
        // Only the values are replaced; the record stays at its address, so the pointer in view_
        // and the id remain good.
        posted->Values = std::move(editBuffer_->Values);
    }
    editBuffer_.reset();
    // Sorting may move the posted row, so the cursor follows it by id. The filter is not run
    // again: a row that no longer passes it stays visible until the next RebuildView.
    if (!order_.empty()) {
        SortView();
        cursor_ = IndexOfId(posted->Id);
    }
    SetState(TDataSetState::dsBrowse);
    ResetBofEof();
    CalculateFields(*posted);
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(AfterPost_);
}

void TDataSet::Cancel()
{
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    DataEvent(TDataEvent::deCheckBrowseMode);
    DoEvent(BeforeCancel_);
    const bool inserting = state_ == TDataSetState::dsInsert;
    editBuffer_.reset();
    // An insert left the cursor where it was, but handlers may have changed the view meanwhile, so
    // the saved index is held within it.
    if (inserting)
        cursor_ = view_.empty() ? -1 : std::clamp(cursorBeforeInsert_, 0, int(view_.size()) - 1);
    SetState(TDataSetState::dsBrowse);
    ResetBofEof();
    if (cursor_ >= 0)
        CalculateFields(*view_[size_t(cursor_)]);
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(AfterCancel_);
}

// Removes the current row once InternalDelete has accepted it; an error there leaves the row in
// place. A row still being inserted is just cancelled, and an open edit is dropped without being
// posted.
void TDataSet::Delete()
{
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (view_.empty())
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckCanModify();
    DataEvent(TDataEvent::deCheckBrowseMode);
    DoEvent(BeforeDelete_);
    DoEvent(BeforeScroll_);
    TRecord *doomed = view_[size_t(cursor_)];
    RunWithErrorEvent([&] { InternalDelete(*doomed); }, OnDeleteError_);
    // The pointer leaves the view before the record it points to is freed.
    view_.erase(view_.begin() + cursor_);
    records_.erase(std::find_if(records_.begin(), records_.end(), [&](const auto &r) { return r.get() == doomed; }));
    editBuffer_.reset();
    // The index stays, so the following row becomes current; after deleting the last of 5 rows it
    // goes from 4 to 3.
    cursor_ = std::min(cursor_, int(view_.size()) - 1);
    SetState(TDataSetState::dsBrowse);
    ResetBofEof();
    if (cursor_ >= 0)
        CalculateFields(*view_[size_t(cursor_)]);
    DataEvent(TDataEvent::deDataSetChange);
    DoEvent(AfterDelete_);
    DoEvent(AfterScroll_);
}

// ---- data sources ------------------------------------------------------

void TDataSet::AddDataSource(TDataSource *Source)
{
    dataSources_.push_back(Source);
}

void TDataSet::RemoveDataSource(TDataSource *Source)
{
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), Source), dataSources_.end());
}

void TDataSet::DisableControls()
{
    // Calls nest; only the first remembers the state, for EnableControls to compare with.
    if (disableCount_++ == 0)
        disableState_ = state_;
}

void TDataSet::EnableControls()
{
    // Only the call that matches the first DisableControls goes on; one too many is ignored.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    // Makes up for the events held back: one for the state if it differs, and one for the data if
    // the dataset was open then and is open now.
    if (disableState_ != state_)
        DataEvent(TDataEvent::deUpdateState);
    if (disableState_ != TDataSetState::dsInactive && state_ != TDataSetState::dsInactive)
        DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent Event, TField *Field)
{
    if (Event == TDataEvent::deFieldChange) {
        // Setting a calculated field does not make the row count as changed, so it alone does not
        // cause a post.
        if (Field->FieldKind() == TFieldKind::fkData)
            modified_ = true;
        // The other fields may depend on the one just set, so the buffer is recalculated before
        // the field and the data sources hear of the change.
        if (autoCalcFields_ && calcSlots_ > 0 && editBuffer_ && state_ != TDataSetState::dsSetKey)
            CalculateFields(*editBuffer_);
        Field->Changed();
    }
    // Comes after the field's own work: disabled controls hold back the data sources, not the
    // modified flag or the calculations.
    if (ControlsDisabled())
        return;
    // A copy is walked because a source may attach or detach while it handles the event.
    for (TDataSource *source : std::vector<TDataSource *>(dataSources_))
        source->DataEvent(Event, Field);
}

} // namespace qvn
