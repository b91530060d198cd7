/*
 * Finds the active company's group in two reads of the general database: its own Comportamiento,
 * then the companies that hold the same value.
 */
#include "EmpresasCadena.h"

#include "SentenciasVentas.h"

#include <genew/modulo/SesionAplicacion.h>

namespace qvn {

QList<int> EmpresasMismoComportamiento()
{
    // value(0) of an empty result is an empty row, so a company missing from EMPRESA reads as one
    // without a value.
    const QString comportamiento = bd::Filas(QStringLiteral("SELECT Comportamiento FROM EMPRESA WHERE Codigo = ?"),
                                             {SesionAplicacion.CodigoEmpresa}, ConexionDatabaseGeneral)
                                       .value(0)
                                       .value(QStringLiteral("Comportamiento"))
                                       .toString()
                                       .trimmed();
    QList<int> empresas;
    // An empty value must not be searched for: it would join unrelated companies that merely have
    // none.
    if (comportamiento.isEmpty())
        return empresas;
    for (const QVariantMap &empresa :
         bd::Filas(QStringLiteral("SELECT Codigo FROM EMPRESA WHERE Comportamiento = ? ORDER BY Codigo"),
                   {comportamiento}, ConexionDatabaseGeneral))
        empresas << empresa.value(QStringLiteral("Codigo")).toInt();
    return empresas;
}

} // namespace qvn
