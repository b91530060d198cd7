/*
 * Compares a quotation's trimmed state with a caller's list of boxes and with fixed colours, so
 * that a query can filter and tint its rows.
 */
#include "EstadosConsulta.h"

#include "Oclimodu.h"

#include <platform/ui/StdCtrls.h>
#include <sales/ConsultaVentas.h>

namespace qvn {

// The first pair whose text equals the trimmed state decides, and the comparison is case
// sensitive.
bool EstadoMarcado(const TFormConsultaVentas &Form, const TCajasEstado &Cajas, const QString &Estado)
{
    const QString estado = Estado.trimmed();
    for (const auto &[caja, valor] : Cajas)
        if (estado == valor)
            return Form.Situacion(QString::fromLatin1(caja))->Checked();
    return false;
}

QColor ColorEstadoOferta(const QString &Estado)
{
    const QString estado = Estado.trimmed();
    if (estado == EstadoOferta::Solicitada)
        return Qt::darkGreen;
    if (estado == EstadoOferta::Resuelta || estado == EstadoOferta::Aceptada)
        return Qt::red;
    if (estado == EstadoOferta::Sustituida)
        return QColor(128, 0, 128);
    if (estado == EstadoOferta::Denegada)
        return Qt::gray;
    return {};
}

} // namespace qvn
