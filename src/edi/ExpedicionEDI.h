// The data of the despatch documents of delivery notes without their
// windows: the structure texts of the print engine's header and line tables
// and their filling, one document per delivery note of a range, its packing
// list summed article by article in article order (a packing line of no
// delivery line left out). The carrier pickup notice carries the carrier,
// the customer, the supplier code the customer gives the company and the
// pickup and arrival dates; the EDI despatch document the unloading point,
// the arrival, the vehicle, the packages and per article the label ranges,
// the customer's order and the date of its latest delivery schedule.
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

const QString &EstructuraCabeceraDocumentoExpedicion();
const QString &EstructuraLineasDocumentoExpedicion();

struct TSeleccionDocumentoExpedicion
{
    int Desde = 0, Hasta = 999999999;
    QDateTime FechaLlegada, HoraLlegada;
    QString Matricula;
};

// Fills both (new) tables; answers the delivery notes written.
int RellenarDocumentoExpedicion(TDataSet &Temporal, TDataSet &LTemporal,
                                const TSeleccionDocumentoExpedicion &Seleccion);

// A label range with one more label: "7", "7..8", then "7..9".
QString RangoEtiquetasEDI(const QString &Rango, const QString &Etiqueta);

} // namespace qvn
