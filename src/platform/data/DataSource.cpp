/*
 * Carries a dataset's state and events to the links attached to a data source, and turns them into
 * hook calls. A state event only says that something changed: source and link each work out their
 * own state again and act on the difference. Other events are passed down with their field, and
 * stop at an inactive source or link. Links are told before the source's own handlers. Source and
 * link point at each other, so attaching goes through SetDataSource, and both destructors undo the
 * tie.
 */
#include "DataSource.h"

#include <QScopedValueRollback>
#include <algorithm>

namespace qvn {

const TMetaClass &TDataSource::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TDataSource"), &TComponent::StaticMetaClass())
            .Property(QStringLiteral("Enabled"), &TDataSource::Enabled, &TDataSource::SetEnabled)
            .Property(QStringLiteral("AutoEdit"), &TDataSource::AutoEdit, &TDataSource::SetAutoEdit);
    return meta;
}

TDataSource::TDataSource(TComponent *AOwner) : TComponent(AOwner)
{}

TDataSource::~TDataSource()
{
    onDataChange_ = nullptr; // a dying source tells its links, not its handlers
    onStateChange_ = nullptr;
    onUpdateData_ = nullptr;
    // Letting go of the dataset first closes the links while they are still attached; the loop
    // below then only detaches them.
    SetDataSet(nullptr);
    // Walks a copy, because SetDataSource(nullptr) calls RemoveDataLink, which erases from links_.
    for (TDataLink *link : std::vector<TDataLink *>(links_))
        link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet *Value)
{
    if (Value == dataSet_)
        return;
    if (dataSet_) {
        dataSet_->RemoveDataSource(this);
        dataSet_->RemoveFreeNotification(this);
    }
    dataSet_ = Value;
    if (dataSet_) {
        dataSet_->AddDataSource(this);
        dataSet_->FreeNotification(this);
    }
    UpdateState();
}

void TDataSource::SetEnabled(bool Value)
{
    enabled_ = Value;
    UpdateState();
}

void TDataSource::Edit()
{
    // Only a browsing dataset is put in edit mode; state_ is dsInactive while the source is
    // disabled, so nothing happens then.
    if (autoEdit_ && dataSet_ && state_ == TDataSetState::dsBrowse)
        dataSet_->Edit();
}

void TDataSource::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == dataSet_) {
        // The dataset is being destroyed, so the pointer is just dropped; SetDataSet would call
        // back into it to unregister.
        dataSet_ = nullptr;
        UpdateState();
    }
}

void TDataSource::UpdateState()
{
    const TDataSetState newState = enabled_ && dataSet_ ? dataSet_->State() : TDataSetState::dsInactive;
    if (newState == state_)
        return;
    const TDataSetState prior = state_;
    // Stored before the links are told, because each link reads it back through State().
    state_ = newState;
    for (TDataLink *link : std::vector<TDataLink *>(links_))
        link->DataEvent(TDataEvent::deUpdateState, nullptr);
    if (Destroying())
        return;
    if (onStateChange_)
        onStateChange_(this);
    // Going from dsInactive to dsBrowse also counts as a data change, with no single field; going
    // from dsBrowse to dsEdit does not.
    if (prior == TDataSetState::dsInactive && onDataChange_)
        onDataChange_(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent Event, TField *Field)
{
    // Must come before the inactive test: a dataset that opens reports it while state_ is still
    // dsInactive.
    if (Event == TDataEvent::deUpdateState) {
        UpdateState();
        return;
    }
    if (state_ == TDataSetState::dsInactive)
        return;
    for (TDataLink *link : std::vector<TDataLink *>(links_))
        link->DataEvent(Event, Field);
    switch (Event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
        if (onDataChange_)
            onDataChange_(this, Event == TDataEvent::deFieldChange ? Field : nullptr);
        break;
    case TDataEvent::deUpdateRecord:
        if (onUpdateData_)
            onUpdateData_(this);
        break;
    default:
        break;
    }
}

void TDataSource::AddDataLink(TDataLink *Link)
{
    links_.push_back(Link);
}

void TDataSource::RemoveDataLink(TDataLink *Link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), Link), links_.end());
}

TDataLink::~TDataLink()
{
    // Unregisters directly: SetDataSource would call the virtual hooks after the derived part is
    // gone.
    if (dataSource_)
        dataSource_->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource *Value)
{
    if (Value == dataSource_)
        return;
    if (dataSource_)
        dataSource_->RemoveDataLink(this);
    dataSource_ = Value;
    if (dataSource_)
        dataSource_->AddDataLink(this);
    UpdateState();
}

TDataSet *TDataLink::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool Value)
{
    readOnly_ = Value;
    UpdateState();
}

bool TDataLink::Edit()
{
    if (!readOnly_ && dataSource_)
        dataSource_->Edit();
    // editing_ changes only through UpdateState, so the result tells whether editing was reached,
    // not whether it was asked for.
    return editing_;
}

void TDataLink::UpdateRecord()
{
    // Keeps DataEvent from reloading the control with field changes caused by its own write; the
    // flag is restored even when UpdateData throws.
    const QScopedValueRollback<bool> updating(updating_, true);
    UpdateData();
}

void TDataLink::UpdateState()
{
    const TDataSetState state = dataSource_ ? dataSource_->State() : TDataSetState::dsInactive;
    const bool active = state != TDataSetState::dsInactive;
    const bool editing = !readOnly_ && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert ||
                                        state == TDataSetState::dsSetKey);
    // Active is settled before editing, so a field link has looked up its field by the time
    // EditingChanged runs.
    if (active != active_) {
        active_ = active;
        ActiveChanged();
    }
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent Event, TField *Field)
{
    if (Event == TDataEvent::deUpdateState) {
        UpdateState();
        return;
    }
    if (!active_)
        return;
    switch (Event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        if (!updating_)
            RecordChanged(Field);
        break;
    case TDataEvent::deDataSetChange:
        DataSetChanged();
        break;
    case TDataEvent::deDataSetScroll:
        DataSetScrolled();
        break;
    case TDataEvent::deLayoutChange:
        LayoutChanged();
        break;
    case TDataEvent::deUpdateRecord:
        UpdateRecord();
        break;
    case TDataEvent::deCheckBrowseMode:
        CheckBrowseMode();
        break;
    default:
        break;
    }
}

void TFieldDataLink::SetFieldName(const QString &Value)
{
    fieldName_ = Value;
    UpdateField();
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && field_ && !field_->ReadOnly() && field_->DataSet()->CanModify();
}

void TFieldDataLink::Reset()
{
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateField()
{
    // Active() is tested first because DataSet() can be null while the link is inactive.
    field_ = Active() && !fieldName_.isEmpty() ? DataSet()->FindField(fieldName_) : nullptr;
    Reset();
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField *Field)
{
    // No field means the whole record; a change to another field leaves a pending edit alone.
    if (!Field || Field == field_)
        Reset();
}

void TFieldDataLink::UpdateData()
{
    if (modified_ && field_ && OnUpdateData) {
        OnUpdateData();
        // Cleared only after the callback returns, so a write that throws stays pending.
        modified_ = false;
    }
}

} // namespace qvn
