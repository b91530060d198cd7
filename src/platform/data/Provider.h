// The provider between a memory dataset and a query: it hands over the
// query's column definitions and rows, and writes the memory dataset's logged
// changes back through the query's row resolver.
#pragma once

#include "DataSet.h"

namespace qvn {

// What a dataset able to write rows back to its table offers a provider.
class IRowResolver
{
public:
    virtual ~IRowResolver() = default;
    virtual void ResolveInsert(const std::vector<TFieldDef> &Defs, QVariantList &Values) = 0;
    virtual void ResolveUpdate(const std::vector<TFieldDef> &Defs, const QVariantList &Values,
                               const QVariantList &Original) = 0;
    virtual void ResolveDelete(const std::vector<TFieldDef> &Defs, const QVariantList &Original) = 0;
    virtual void StartResolving() = 0; // opens a transaction
    virtual void EndResolving(bool commit) = 0;
};

class TDataSetProvider : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TDataSetProvider(TComponent *AOwner = nullptr) : TComponent(AOwner) {}

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *Value);

    // Column definitions and all rows of the dataset; opens it for the time of the read when closed.
    void Fetch(std::vector<TFieldDef> &Defs, std::vector<QVariantList> &Rows);
    // The dataset's resolver; raises when the dataset cannot write rows back.
    IRowResolver &Resolver() const;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TDataSet *dataSet_ = nullptr;
};

} // namespace qvn
