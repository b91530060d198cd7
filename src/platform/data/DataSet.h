// The dataset: a component holding the rows of a result, a cursor over them
// and the platform's states, events and field access. Subclasses supply the
// rows (a query, a memory dataset) and write changes back; this class keeps
// the platform's order of events and its error texts, filters and sorts the
// loaded rows locally, and tells its data sources what changed.
#pragma once

#include "Field.h"
#include <platform/base/TComponent.h>

#include <QFlags>
#include <QHash>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace qvn {

class TDataSource;
class TFilterExpression;

enum class TDataSetState
{
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter
};
enum class TDataEvent
{
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
};
enum class TDataAction
{
    daFail,
    daAbort,
    daRetry
};
enum TLocateOption
{
    loCaseInsensitive = 0x1,
    loPartialKey = 0x2
};
using TLocateOptions = QFlags<TLocateOption>;
enum TFilterOption
{
    foCaseInsensitive = 0x1,
    foNoPartialCompare = 0x2
};
using TFilterOptions = QFlags<TFilterOption>;

// Opaque position of a row; 0 is no bookmark.
using TBookmark = qint64;

class EDatabaseError;
class TDataSet;
using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet *DataSet, bool &Accept)>;
using TDataSetErrorEvent = std::function<void(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)>;

// One column of the result, as the dataset's reader describes it.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0;
    int Precision = 0;
    bool Required = false;
    bool ReadOnly = false;
    // Where the column comes from, for writing changes back.
    QString OriginTable;
    QString OriginColumn;
    bool Key = false;
    bool Identity = false;
};

// One loaded row: column values by field number, then calculated values.
struct TRecord
{
    qint64 Id = 0;
    QVariantList Values;
    QVariantList Calc;
    bool CalcValid = false;
};

class TDataSet : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TDataSet(TComponent *AOwner = nullptr);
    ~TDataSet() override;

    // Opening and state
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }
    bool Modified() const { return modified_; }
    virtual bool CanModify() const { return true; }
    // Reads the rows again, keeping the current row when it still exists.
    void Refresh();
    void Requery() { Refresh(); }

    // Navigation over the loaded rows
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int Distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    int RecNo() const;
    void SetRecNo(int Value);
    int RecordCount() const;
    bool IsEmpty() const;
    // KeyFields joined by ";"; KeyValues one value or a list of them.
    bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options = {});
    QVariant Lookup(const QString &KeyFields, const QVariant &KeyValues, const QString &ResultFields);

    // Editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    // Has the data controls write their pending edits into the fields.
    void UpdateRecord();

    // Fields
    int FieldCount() const { return int(fields_.size()); }
    TField *Fields(int Index) const { return fields_.at(Index); }
    const std::vector<TField *> &FieldList() const { return fields_; }
    // The current row's column values by FieldNo - 1, shared with the row: a write to either copies them first.
    QVariantList HeldValues() const;
    TField *FindField(const QString &FieldName) const;
    // Raises "Field 'X' not found".
    TField *FieldByName(const QString &FieldName) const;
    std::vector<TField *> GetFieldList(const QString &FieldNames) const;
    // One value, or a list of them for ";"-joined names.
    QVariant FieldValues(const QString &FieldNames) const;
    void SetFieldValues(const QString &FieldNames, const QVariant &Value);
    const std::vector<TFieldDef> &FieldDefs() const { return fieldDefs_; }
    // True when the dataset made its own fields at opening (no persistent ones).
    bool DefaultFields() const { return defaultFields_; }
    bool AutoCalcFields() const { return autoCalcFields_; }
    void SetAutoCalcFields(bool Value) { autoCalcFields_ = Value; }

    // Bookmarks
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark Bookmark);
    void FreeBookmark(TBookmark) {}
    bool BookmarkValid(TBookmark Bookmark) const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(TBookmark Value) { GotoBookmark(Value); }
    int CompareBookmarks(TBookmark A, TBookmark B) const;

    // Local filter: the Filter expression and OnFilterRecord, on the loaded rows.
    const QString &Filter() const { return filter_; }
    virtual void SetFilter(const QString &Value);
    bool Filtered() const { return filtered_; }
    virtual void SetFiltered(bool Value);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions Value);

    // Data sources and controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Events
    QVN_EVENT(TDataSetNotifyEvent, BeforeOpen)
    QVN_EVENT(TDataSetNotifyEvent, AfterOpen)
    QVN_EVENT(TDataSetNotifyEvent, BeforeClose)
    QVN_EVENT(TDataSetNotifyEvent, AfterClose)
    QVN_EVENT(TDataSetNotifyEvent, BeforeInsert)
    QVN_EVENT(TDataSetNotifyEvent, AfterInsert)
    QVN_EVENT(TDataSetNotifyEvent, OnNewRecord)
    QVN_EVENT(TDataSetNotifyEvent, BeforeEdit)
    QVN_EVENT(TDataSetNotifyEvent, AfterEdit)
    QVN_EVENT(TDataSetNotifyEvent, BeforePost)
    QVN_EVENT(TDataSetNotifyEvent, AfterPost)
    QVN_EVENT(TDataSetNotifyEvent, BeforeCancel)
    QVN_EVENT(TDataSetNotifyEvent, AfterCancel)
    QVN_EVENT(TDataSetNotifyEvent, BeforeDelete)
    QVN_EVENT(TDataSetNotifyEvent, AfterDelete)
    QVN_EVENT(TDataSetNotifyEvent, BeforeScroll)
    QVN_EVENT(TDataSetNotifyEvent, AfterScroll)
    QVN_EVENT(TDataSetNotifyEvent, BeforeRefresh)
    QVN_EVENT(TDataSetNotifyEvent, AfterRefresh)
    QVN_EVENT(TDataSetNotifyEvent, OnCalcFields)
    QVN_EVENT(TFilterRecordEvent, OnFilterRecord)
    QVN_EVENT(TDataSetErrorEvent, OnPostError)
    QVN_EVENT(TDataSetErrorEvent, OnDeleteError)
    QVN_EVENT(TDataSetErrorEvent, OnEditError)

    // Used by fields and data sources.
    QVariant GetFieldValue(const TField *Field) const;
    void SetFieldValue(TField *Field, const QVariant &Value);
    QVariant GetOldValue(const TField *Field) const;
    void AddField(TField *Field);
    void RemoveField(TField *Field);
    void AddDataSource(TDataSource *Source);
    void RemoveDataSource(TDataSource *Source);
    void DataEvent(TDataEvent Event, TField *Field = nullptr);

    // Reading a loaded row other than the current one (grids), from 0 in view order.
    const TRecord *ViewRecord(int Index);
    int ViewIndex() const { return cursor_; }
    // Runs Read with the loaded row at ViewIndex standing as the current one for
    // every field read (texts, handlers), without scrolling and without events:
    // how a grid draws the rows around the current one.
    void ReadRecordAt(int ViewIndex, const std::function<void()> &Read);
    // View position of the row being inserted (-1 when not inserting), where a grid shows it.
    int InsertIndex() const { return state_ == TDataSetState::dsInsert ? insertIndex_ : -1; }
    // A field's value in a given loaded row (calculating it when needed).
    QVariant ValueOf(const TRecord &Record, const TField *Field) const;

    // Order of two values: Null first, numbers by value, texts by text.
    static int CompareValues(const QVariant &A, const QVariant &B, bool CaseInsensitive);

protected:
    // False for a dataset that turns Filter into SQL itself (the table component);
    // OnFilterRecord still runs on the loaded rows.
    virtual bool EvaluatesFilterLocally() const { return true; }
    // Fills the column definitions and the rows (AppendLoadedRecord).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Writes a posted row; Original is null for a new row. May update values (identity).
    virtual void InternalPost(TRecord &Buffer, const TRecord *Original);
    virtual void InternalDelete(const TRecord &Record);
    // Reads the rows again; by default closes and reopens the cursor.
    virtual void InternalRefresh();

    void CheckActive() const;
    void CheckInactive() const;
    void SetFieldDefs(std::vector<TFieldDef> Defs) { fieldDefs_ = std::move(Defs); }
    void ClearRecords();
    TRecord &AppendLoadedRecord(QVariantList Values);
    // The rows in load order (a snapshot of pointers owned by the dataset).
    std::vector<TRecord *> LoadedRecords() const;
    void RemoveLoadedRecord(qint64 Id);
    // Local order of the view: fields with their descending flags; empty keeps load order.
    struct TSortKey
    {
        QString FieldName;
        bool Descending;
        bool CaseInsensitive;
    };
    void SetLocalOrder(std::vector<TSortKey> Keys);
    // Rebuilds the view (filter and order) and puts the cursor on the first row.
    void RebuildView(bool keepPosition);
    // Takes the rows and column definitions of another open dataset (same columns).
    void TakeRecordsFrom(TDataSet &Source);
    // Replaces the rows of an open dataset without closing it: load() fills them again.
    void ReplaceRecords(const std::function<void()> &load);

private:
    friend class TField;
    void SetState(TDataSetState Value);
    void BindFields(bool createDefaults);
    void UnbindFields();
    void DoEvent(const TDataSetNotifyEvent &event);
    void CalculateFields(TRecord &record);
    void EnsureCalc(const TRecord &record) const;
    bool RecordAccepted(TRecord &record);
    void SortView();
    void ChangeFilter(const std::function<void()> &change);
    void ScrollTo(int index);
    // A move posts the row being edited first; when the post's handlers start
    // another row (continuous entry), the move stops on that row.
    bool StayedEditing() const;
    void CheckCanModify() const;
    void CheckRequiredFields();
    void BeginInsertAppend(bool append);
    void ResetBofEof();
    int IndexOfId(qint64 id) const;
    void RunWithErrorEvent(const std::function<void()> &operation, const TDataSetErrorEvent &handler);
    TRecord *ActiveRecord() const;
    // The value the current record holds for Field, read in place; null when it holds none.
    const QVariant *HeldValue(const TField *Field) const;
    void ForgetFoundFields() const { found_.fill({}); }
    // The first row whose keys all match KeyValues, as Locate matches them; -1 when none does.
    int IndexOfKeys(const std::vector<TField *> &keys, const QVariant &KeyValues, TLocateOptions Options) const;

    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<TField *> fields_;
    // The lookup fields among fields_, in their order: a row's calculation visits only them.
    std::vector<TField *> lookupFields_;
    // The field each name's text found last, by the text's address: a literal names one field at every call.
    struct TFoundField
    {
        const QChar *Text = nullptr;
        TField *Field = nullptr;
    };
    mutable std::array<TFoundField, 64> found_{};
    std::vector<TFieldDef> fieldDefs_;
    bool defaultFields_ = false;
    bool autoCalcFields_ = true;
    int calcSlots_ = 0;
    std::vector<std::unique_ptr<TRecord>> records_; // load order
    std::vector<TRecord *> view_;                   // filtered and ordered
    int cursor_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    qint64 nextId_ = 1;
    std::unique_ptr<TRecord> editBuffer_;
    int insertIndex_ = -1; // view position of a row being inserted
    int cursorBeforeInsert_ = -1;
    bool modified_ = false;
    TRecord *calcRecord_ = nullptr; // record OnCalcFields and OnFilterRecord see
    TRecord *peekRecord_ = nullptr; // row a grid reads through ReadRecordAt
    std::vector<TSortKey> order_;

    QString filter_;
    bool filtered_ = false;
    TFilterOptions filterOptions_;
    std::unique_ptr<TFilterExpression> filterExpression_;

    std::vector<TDataSource *> dataSources_;
    int disableCount_ = 0;
    TDataSetState disableState_ = TDataSetState::dsInactive;
};

} // namespace qvn

Q_DECLARE_OPERATORS_FOR_FLAGS(qvn::TLocateOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(qvn::TFilterOptions)
