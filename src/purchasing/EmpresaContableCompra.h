// The database of the accounting company a purchasing document posts to.
#pragma once

#include <QString>

namespace qvn {

// "Db.dbo." of the accounting company's database; empty for the active company (or 0).
QString PrefijoEmpresaContableCompra(int EmpresaContable);

} // namespace qvn
