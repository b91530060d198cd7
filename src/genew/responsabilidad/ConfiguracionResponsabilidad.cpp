#include "ConfiguracionResponsabilidad.h"

#include <genew/data/Funciones.h>

namespace qvn {

TConfiguracionResponsabilidad LeerConfiguracionResponsabilidad(const QString &CamposSolicitados)
{
    TConfiguracionResponsabilidad configuracion;
    for (const QVariant &elemento : MemoAVariant(CamposSolicitados).toList()) {
        const QString linea = elemento.toString();
        const QString campo = ObtenerToken(0, linea, QStringLiteral(":")).trimmed();
        const QString operarios = linea.section(QLatin1Char(':'), 1);
        configuracion.CamposSolicitados << campo;
        if (campo == u"RealizadoPor")
            configuracion.OperariosPorDefectoRealizadoPor = operarios;
        else if (campo == u"AprobadoPor")
            configuracion.OperariosPorDefectoAprobadoPor = operarios;
    }
    return configuracion;
}

QList<int> CodigosOperarios(const QString &Lista)
{
    QList<int> codigos;
    for (const QString &elemento : Lista.split(QLatin1Char(','))) {
        if (elemento.isEmpty())
            break;
        bool ok = false;
        const int codigo = elemento.trimmed().toInt(&ok);
        if (ok)
            codigos << codigo;
    }
    return codigos;
}

bool EsOperarioAutorizado(int Operario, const QString &Lista)
{
    return CodigosOperarios(Lista).contains(Operario);
}

QString FiltroOperarios(const QString &Lista)
{
    QStringList condiciones;
    for (int codigo : CodigosOperarios(Lista))
        condiciones << QStringLiteral("(Codigo=%1)").arg(codigo);
    return condiciones.isEmpty() ? QStringLiteral("(1=0)") : condiciones.join(QStringLiteral(" OR "));
}

} // namespace qvn
