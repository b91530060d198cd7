/*
 * Wraps the general Key=Value editor: the memo goes in masked, and the edited text is restored and
 * encrypted before it replaces the caller's Memo.
 */
#include "EditorSecretos.h"

#include <genew/configuracion/ParametrosGenerales.h>
#include <genew/data/Encriptacion.h>
#include <genew/modulo/ModuloDatos.h>

namespace qvn {

bool EditarRegistroINISecretos(QString &Memo, const TEdicionRegistroINI &Edicion)
{
    if (!ModuloDatos)
        return false;
    QString parametros = Edicion.Parametros;
    if (!parametros.isEmpty())
        parametros += QStringLiteral("\r\n");
    parametros += QStringLiteral("Accion=CancelacionEfectiva");
    const QString editado =
        ModuloDatos->EditarRegistroINI(Edicion.Defectos, EnmascararSecretos(Memo, Edicion.Secretos), Edicion.Titulo,
                                       QStringLiteral("Campo;Valor"), Edicion.Opciones, parametros);
    if (editado.startsWith(QLatin1String("Cancelada")))
        return false;
    // Restoring needs the old Memo, and comes before encrypting so that an untouched mask is not
    // itself encrypted as the new value.
    QString texto = RestaurarSecretos(editado, Memo, Edicion.Secretos);
    CifrarSecretosMemo(texto, Edicion.Secretos);
    Memo = texto;
    return true;
}

} // namespace qvn
