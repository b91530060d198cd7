// The companies that share the active company's chain of tax-record invoices:
// those whose EMPRESA.Comportamiento (general database) is its own non-empty
// value. Their invoices precede one another as if issued by one company.
#pragma once

#include <QList>

namespace qvn {

// Their codes in the general database's order, the active company's among
// them; none when its value is empty. SqlError when EMPRESA cannot be read.
QList<int> EmpresasMismoComportamiento();

} // namespace qvn
