// The inspection report listing's data, without a window: the structure
// texts of the print engine's header and line tables, and their filling for
// the reports in a range of numbers or of document references. Each report
// is one header row with what its document names (the order operation, work
// order or unit, purchase-order line or receipt line), the responsibility of
// the report and of its control range and the stock of its article; each of
// its lines one line row with the data of its control-range line. And the
// inspection labels' table: one label per report, with the inspected goods,
// the quantity of the piece classes chosen and its number of copies.
#pragma once

#include <QString>
#include <functional>

namespace qvn {

class TDataSet;

const QString &EstructuraCabeceraInspecciones();
const QString &EstructuraLineasInspecciones();

struct TRangosInspeccion
{
    qint64 DesdeInforme = 0, HastaInforme = 999999999;
    QString DesdeDocumento, HastaDocumento = QString(20, u'z');
};

// Empties both tables and fills them; Stock gives an article's stock,
// Cancelado ends the run between two reports. Answers the reports written.
int RellenarListadoInspecciones(TDataSet &Temporal, TDataSet &LTemporal, const TRangosInspeccion &Rangos,
                                const std::function<double(const QString &CodigoArticulo)> &Stock,
                                const std::function<bool()> &Cancelado = {});

const QString &EstructuraEtiquetasInspeccion();

struct TOpcionesEtiquetas
{
    bool Buenas = true, Defectuosas = true, Recuperables = true, Retenidas = true;
    // A number of copies, or "Por Cantidad": the report's good quantity, rounded (1 when it is none).
    QString NumeroCopias = QStringLiteral("1");
};

// Empties the table and writes the labels of the reports in the ranges;
// answers the labels written.
int RellenarEtiquetasInspeccion(TDataSet &Temporal, const TRangosInspeccion &Rangos, const TOpcionesEtiquetas &Opciones,
                                const std::function<bool()> &Cancelado = {});

} // namespace qvn
