/*
 * Reads one row of IMPRESO by its code into a TDefinicionImpreso, through a prepared query with
 * the code bound as a parameter.
 */
#include <genew/printing/TablaImpresos.h>

#include <platform/sql/SqlEngine.h>

namespace qvn {

bool LeerImpreso(sql::Connection &Conexion, const QString &Codigo, TDefinicionImpreso &Definicion)
{
    auto Consulta =
        Conexion.Prepare(QStringLiteral("SELECT Codigo, Descripcion, Modo, Formato, ImpresoraPorDefecto, "
                                        "ControlImpresion, TablaControlImpresion, Instrucciones FROM IMPRESO "
                                        "WHERE Codigo = ?"));
    Consulta->Bind(0, Codigo);
    Consulta->Execute();
    if (!Consulta->Next())
        return false;
    // The values fill the fields by position, so the SELECT list and the members of
    // TDefinicionImpreso must keep the same order.
    Definicion = {Consulta->Value(0).toString(), Consulta->Value(1).toString(), Consulta->Value(2).toString(),
                  Consulta->Value(3).toString(), Consulta->Value(4).toString(), Consulta->Value(5).toString(),
                  Consulta->Value(6).toString(), Consulta->Value(7).toString()};
    return true;
}

} // namespace qvn
