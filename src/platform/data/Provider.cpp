/*
 * Links a provider to one dataset, copies out that dataset's definitions and rows, and hands it
 * over as a row resolver when it implements that interface. The dataset is not owned, so a free
 * notification clears the pointer when the dataset is removed.
 */
#include "Provider.h"

#include "DatabaseError.h"

namespace qvn {

const TMetaClass &TDataSetProvider::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TDataSetProvider"), &TComponent::StaticMetaClass());
    return meta;
}

void TDataSetProvider::SetDataSet(TDataSet *Value)
{
    if (dataSet_)
        dataSet_->RemoveFreeNotification(this);
    dataSet_ = Value;
    if (dataSet_)
        dataSet_->FreeNotification(this);
}

void TDataSetProvider::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == dataSet_)
        dataSet_ = nullptr;
}

void TDataSetProvider::Fetch(std::vector<TFieldDef> &Defs, std::vector<QVariantList> &Rows)
{
    if (!dataSet_)
        DatabaseError(QStringLiteral("Missing DataSet property"));
    const bool wasActive = dataSet_->Active();
    if (!wasActive)
        dataSet_->Open();
    Defs = dataSet_->FieldDefs();
    Rows.clear();
    // A null from ViewRecord ends the loop, so an empty dataset leaves Rows empty.
    for (int i = 0; const TRecord *record = dataSet_->ViewRecord(i); ++i)
        Rows.push_back(record->Values);
    if (!wasActive)
        dataSet_->Close();
}

IRowResolver &TDataSetProvider::Resolver() const
{
    // The cast also gives null when no dataset is set, so that case raises the same error.
    auto *resolver = dynamic_cast<IRowResolver *>(dataSet_);
    if (!resolver)
        DatabaseError(QStringLiteral("Unable to resolve records: the provider's dataset cannot be updated"));
    return *resolver;
}

} // namespace qvn
