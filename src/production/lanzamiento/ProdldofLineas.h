// The lines of a manufacturing order's documents (the route sheet the
// documents listing prints, one header row at a time): per component a
// heading, each operation with its times, rates of production, inspection
// modalities, tools, value and the purchase lines of an external one, its
// alternatives and a blank separator, and the component's materials with
// the quantities to issue. Rows carry the columns of the print engine's
// line table by name.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <QVariantMap>

namespace qvn {

struct TOpcionesDocumentoOF
{
    // The header's component in the walk separated by components; empty for the whole order.
    QString CodigoComponente;
    int DesdeSecuencia = 0;
    int HastaSecuencia = 9999;
    bool ImprimirOperacionesExternas = true;
    bool ListarDescripcionProceso = false;
    bool ListarOrdenesValoradas = false;
    bool ListarMateriales = true;
};

// The lines of one header row, numbered from 1.
QList<QVariantMap> LineasDocumentoOF(int NumeroOrden, const TOpcionesDocumentoOF &Opciones);

// Decimal hours as "hh:nn" (minutes truncated); "00:00" for what is not a
// time of day (a day or more).
QString HorasSexagesimales(const Decimal &Horas);

} // namespace qvn
