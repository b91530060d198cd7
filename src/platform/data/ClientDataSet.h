// The memory dataset (the platform's client dataset): rows held in memory,
// either created in code (FieldDefs + CreateDataSet) or fetched whole from a
// provider over a query. Ordered locally by IndexFieldNames or by an index
// added with AddIndex (ascending or descending fields), filtered locally,
// with aggregates over its rows; edits are logged and ApplyUpdates writes
// them back through the provider in one transaction.
#pragma once

#include "DataSet.h"

#include <QStringList>

namespace qvn {

class TDataSetProvider;

enum TIndexOption
{
    ixDescending = 0x1,
    ixCaseInsensitive = 0x2
};
using TIndexOptions = QFlags<TIndexOption>;

class TClientDataSet : public TDataSet
{
    QVN_PUBLISHED
public:
    explicit TClientDataSet(TComponent *AOwner = nullptr);
    ~TClientDataSet() override;

    // Columns of a dataset created in code; decimal columns become floating point.
    void AddFieldDef(const QString &Name, TFieldType DataType, int Size = 0, bool Required = false);
    void ClearFieldDefs();
    void CreateDataSet();
    void EmptyDataSet();

    TDataSetProvider *Provider() const { return provider_; }
    void SetProvider(TDataSetProvider *Value);
    // Finds the provider among the components of the same owner.
    QString ProviderName() const;
    void SetProviderName(const QString &Value);

    const QString &IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const QString &Value);
    const QString &IndexName() const { return indexName_; }
    void SetIndexName(const QString &Value);
    // DescFields: the fields of Fields ordered descending (all of them with ixDescending).
    void AddIndex(const QString &Name, const QString &Fields, TIndexOptions Options = {},
                  const QString &DescFields = {});
    void DeleteIndex(const QString &Name);

    // SUM, COUNT, MIN, MAX or AVG of one field over the visible rows: "SUM(Importe)".
    QVariant AggregateValue(const QString &Expression) const;

    // Changes not yet applied; ApplyUpdates returns the number of rows that failed.
    int ChangeCount() const;
    int ApplyUpdates(int MaxErrors);
    void CancelUpdates();
    void MergeChangeLog();

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value) { readOnly_ = Value; }
    bool CanModify() const override { return !readOnly_; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost(TRecord &Buffer, const TRecord *Original) override;
    void InternalDelete(const TRecord &Record) override;
    void InternalRefresh() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    struct TIndexDef
    {
        QString Name;
        QString Fields;
        TIndexOptions Options;
        QString DescFields;
    };
    struct TChange
    {
        enum Kind
        {
            Inserted,
            Modified,
            Deleted
        } kind;
        qint64 id;             // the row, or 0 for a deleted row
        QVariantList original; // values as fetched (Modified, Deleted)
    };
    void ApplyOrder();
    TChange *FindChange(qint64 id);

    std::vector<TFieldDef> createdDefs_;
    bool created_ = false;
    TDataSetProvider *provider_ = nullptr;
    QString indexFieldNames_;
    QString indexName_;
    std::vector<TIndexDef> indexDefs_;
    std::vector<TChange> changes_;
    bool readOnly_ = false;
};

} // namespace qvn

Q_DECLARE_OPERATORS_FOR_FLAGS(qvn::TIndexOptions)
