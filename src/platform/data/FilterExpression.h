// The platform's local filter expressions, evaluated on loaded rows:
// field-operator-literal terms (=, <>, <, >, <=, >=, LIKE with '%' and '_',
// IS [NOT] NULL), AND, OR, NOT and parentheses. Field names may be written
// in brackets; texts in apostrophes (doubled inside); numbers with a point or
// a comma. A text literal compared with a date or number field is read as that
// field's type; "= 'abc*'" compares a prefix unless partial compare is off.
#pragma once

#include "DataSet.h"

#include <QString>
#include <memory>

namespace qvn {

class TFilterExpression
{
public:
    // Raises EDatabaseError for a malformed text or an unknown field.
    TFilterExpression(const QString &text, const TDataSet &dataSet);
    ~TFilterExpression();
    // Evaluated on the dataset's record being filtered.
    bool Evaluate(TFilterOptions options) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

} // namespace qvn
