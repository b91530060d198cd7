// The data of the carrier pickup notice without its window: the structure
// texts of the print engine's header and line tables and their filling, one
// document per delivery note of a range (its carrier, customer, the supplier
// code the customer gives the company, the pickup and arrival dates), its
// packing list summed article by article in article order.
#pragma once

#include <QDateTime>
#include <QString>

namespace qvn {

class TDataSet;

const QString &EstructuraCabeceraAvisoTransportista();
const QString &EstructuraLineasAvisoTransportista();

struct TSeleccionAvisoTransportista
{
    int Desde = 0, Hasta = 999999999;
    QDateTime FechaRecogida, DesdeHoraRecogida, HastaHoraRecogida, FechaLlegada;
};

// Fills both (new) tables; answers the delivery notes written. A note whose
// delivery address code is no number is told once per line row and printed
// without it.
int RellenarAvisoTransportista(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionAvisoTransportista &Seleccion);

} // namespace qvn
