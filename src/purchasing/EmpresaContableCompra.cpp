/*
 * Builds the database qualifier that goes before a table name when a statement must read or write
 * another company's tables.
 */
#include "EmpresaContableCompra.h"

#include <genew/core/ConexionesEmpresa.h>
#include <genew/modulo/SesionAplicacion.h>

namespace qvn {

QString PrefijoEmpresaContableCompra(int EmpresaContable)
{
    if (EmpresaContable == 0 || EmpresaContable == SesionAplicacion.CodigoEmpresa)
        return {};
    return DatabaseNameEmpresa(EmpresaContable) + QStringLiteral(".dbo.");
}

} // namespace qvn
