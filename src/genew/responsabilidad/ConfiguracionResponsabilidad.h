// What a table asks of its documents' responsibility (the CamposSolicitados
// memo of its CONFRESP row) and the lists of operators allowed to sign.
// Operator lists are configuration text that reaches SQL: only whole numbers
// are taken from them, by one parse that the check and the filter share.
#pragma once

#include <QList>
#include <QStringList>

namespace qvn {

struct TConfiguracionResponsabilidad
{
    // The requested RESPDOC fields, one per memo line, in their order.
    QStringList CamposSolicitados;
    // The codes after "RealizadoPor:" and "AprobadoPor:" (empty: anyone).
    QString OperariosPorDefectoRealizadoPor;
    QString OperariosPorDefectoAprobadoPor;

    bool Solicitado(const QString &Campo) const { return CamposSolicitados.contains(Campo); }
};

TConfiguracionResponsabilidad LeerConfiguracionResponsabilidad(const QString &CamposSolicitados);

// The operator codes of a comma list, read up to its first empty item; an
// item that is not a whole number (spaces around it allowed) names nobody.
QList<int> CodigosOperarios(const QString &Lista);

bool EsOperarioAutorizado(int Operario, const QString &Lista);

// "(Codigo=12) OR (Codigo=15)" for "12,15"; a list without a valid code
// gives a condition that no operator meets.
QString FiltroOperarios(const QString &Lista);

} // namespace qvn
