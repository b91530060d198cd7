// Data sources and data links: how controls (and any other observer) follow
// a dataset without the dataset knowing about widgets. A data source
// presents one dataset; each TDataLink attached to it is told when the
// dataset opens or closes, enters or leaves editing, scrolls, changes a
// record or a field, and when it must write its pending edit (UpdateData).
#pragma once

#include "DataSet.h"
#include <platform/base/TComponent.h>

#include <functional>
#include <vector>

namespace qvn {

class TDataLink;
class TDataSource;
using TDataChangeEvent = std::function<void(TDataSource *Sender, TField *Field)>;

class TDataSource : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TDataSource(TComponent *AOwner = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool Value) { autoEdit_ = Value; }
    // The dataset's state as the controls see it (inactive while disabled).
    TDataSetState State() const { return state_; }
    // Puts the dataset in edit mode when AutoEdit allows it.
    void Edit();

    const TDataChangeEvent &OnDataChange() const { return onDataChange_; }
    void SetOnDataChange(TDataChangeEvent Value) { onDataChange_ = std::move(Value); }
    const TNotifyEvent &OnStateChange() const { return onStateChange_; }
    void SetOnStateChange(TNotifyEvent Value) { onStateChange_ = std::move(Value); }
    const TNotifyEvent &OnUpdateData() const { return onUpdateData_; }
    void SetOnUpdateData(TNotifyEvent Value) { onUpdateData_ = std::move(Value); }

    // Called by the dataset and by links.
    void DataEvent(TDataEvent Event, TField *Field);
    void AddDataLink(TDataLink *Link);
    void RemoveDataLink(TDataLink *Link);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void UpdateState();

    TDataSet *dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<TDataLink *> links_;
    TDataChangeEvent onDataChange_;
    TNotifyEvent onStateChange_;
    TNotifyEvent onUpdateData_;
};

// An observer of a data source. Controls derive from it (or own one) and
// override the hooks they need.
class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource *Value);
    TDataSet *DataSet() const;
    bool Active() const { return active_; }
    bool Editing() const { return editing_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    // Puts the dataset in edit mode through the data source; false when it cannot be edited.
    bool Edit();
    // Asks this link to write its pending edit (as the dataset does before posting).
    void UpdateRecord();

    void DataEvent(TDataEvent Event, TField *Field);

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled() { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField *) {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}

private:
    void UpdateState();

    TDataSource *dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
    bool updating_ = false;
};

// A link bound to one field by name, with callbacks for a control.
class TFieldDataLink : public TDataLink
{
public:
    const QString &FieldName() const { return fieldName_; }
    void SetFieldName(const QString &Value);
    TField *Field() const { return field_; }
    bool CanModify() const;
    // Marks the control's text as changed, so UpdateData runs before posting.
    void Modified() { modified_ = true; }
    void Reset();

    std::function<void()> OnDataChange;   // the field's value changed or the row moved
    std::function<void()> OnUpdateData;   // write the control's value into the field
    std::function<void()> OnActiveChange; // the dataset opened or closed
    std::function<void()> OnEditingChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField *Field) override;
    void UpdateData() override;

private:
    void UpdateField();

    QString fieldName_;
    TField *field_ = nullptr;
    bool modified_ = false;
};

} // namespace qvn
