// The non-conformity report listing's data, without a window: the structure
// text of the print engine's table and its filling, one row per report of a
// range of numbers and dates, with the document it refers to, the operators'
// names, the remarks its type adds, the receipt's supplier, its
// responsibility, the article and the account's name.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace qvn {

class TDataSet;

const QString &EstructuraNoConformidades();

struct TRangosNoConformidad
{
    qint64 DesdeInforme = 0, HastaInforme = 999999999;
    QDate DesdeFecha, HastaFecha; // both included, each from its midnight
};

// The remarks a report's type adds: the destinations of useless pieces with
// the chosen one ticked, else the corrective action's responsible.
QString ObservacionesAdicionalesNC(const QString &TipoNC, const QString &DestinoPiezas, const QString &Operario,
                                   const QString &NombreOperario);

// Empties the table and writes the reports of the ranges; answers the rows written.
int RellenarListadoNoConformidades(TDataSet &Temporal, const TRangosNoConformidad &Rangos,
                                   const std::function<bool()> &Cancelado = {});

} // namespace qvn
