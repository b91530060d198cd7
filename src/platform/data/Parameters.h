// Parameters of a query: name, data type, size, direction and value. A
// query's parameters come from the ":Name" markers of its SQL text, or are
// created in code.
#pragma once

#include "Field.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace qvn {

enum class TParameterDirection
{
    pdUnknown,
    pdInput,
    pdOutput,
    pdInputOutput,
    pdReturnValue
};

class TParameter
{
public:
    explicit TParameter(const QString &AName = {}) : name_(AName) {}

    const QString &Name() const { return name_; }
    void SetName(const QString &Value) { name_ = Value; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType Value) { dataType_ = Value; }
    int Size() const { return size_; }
    void SetSize(int Value) { size_ = Value; }
    TParameterDirection Direction() const { return direction_; }
    void SetDirection(TParameterDirection Value) { direction_ = Value; }
    const QVariant &Value() const { return value_; }
    void SetValue(const QVariant &Value) { value_ = Value; }
    bool IsNull() const { return !value_.isValid() || value_.isNull(); }

private:
    QString name_;
    TFieldType dataType_ = TFieldType::ftUnknown;
    int size_ = 0;
    TParameterDirection direction_ = TParameterDirection::pdInput;
    QVariant value_;
};

class TParameters
{
public:
    int Count() const { return int(items_.size()); }
    TParameter *Items(int Index) const { return items_.at(size_t(Index)).get(); }
    TParameter *FindParam(const QString &Name) const;
    // Raises "Parameter 'X' not found".
    TParameter *ParamByName(const QString &Name) const;
    TParameter *AddParameter();
    TParameter *CreateParameter(const QString &Name, TFieldType DataType, TParameterDirection Direction, int Size,
                                const QVariant &Value = {});
    void Clear() { items_.clear(); }

    // The ":Name" markers of an SQL text, in order and once each; quoted texts,
    // bracketed names and "::" are not markers. With DoCreate the list is
    // rebuilt, keeping the values of parameters that stay.
    QStringList ParseSQL(const QString &SQL, bool DoCreate);

private:
    std::vector<std::unique_ptr<TParameter>> items_;
};

} // namespace qvn
