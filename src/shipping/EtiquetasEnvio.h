// The shipping labels of the delivery notes of a range, without a window:
// how many labels a note (or each of its lines) gets under the chosen
// option, and one row of the print engine's label table for each, with the
// consignee's address block and telephone, the carrier and its own label
// format, the package counter, the weights and, by option, the article and
// order data. "Listado de Etiquetas de Envío" prints the table. The labels
// of the notes' packing lists (LPACKING) are made the same way, one set per
// container, package or packed article, for "Listado de Etiquetas de Envío
// de Lista de Empaque".
#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

namespace qvn {

class TQVNTable;

enum class TModoEtiquetasEnvio
{
    PorBultosAlbaran,
    PorBultosLinea,
    PorCantidad,
    PorCantidadFija
};

// The structure text of the label table: 38 columns, CodigoImpreso and EstacionDestino both numbered 2.
const QString &EstructuraEtiquetasEnvio();

// How many labels a note or line row gets, with the package total they
// print; fractional counts truncate.
struct TCuentaEtiquetas
{
    int Etiquetas = 0;
    double NumeroBultos = 0;
};
TCuentaEtiquetas CuentaEtiquetas(TModoEtiquetasEnvio Modo, const QVariantMap &Albaran, const QVariantMap &Linea,
                                 const QString &CantidadFija);

// The ranges as typed (checked already).
struct TRangosEtiquetasEnvio
{
    QString DesdeAlbaran, HastaAlbaran, DesdeCliente, HastaCliente, DesdeFecha, HastaFecha;
};

// Appends the labels of the notes in the ranges to Temporal (made from the
// structure text), numbered from 1, each in its carrier's label format or
// else Formato; stops before the next note or line once Cancelado answers
// true. The labels written; SqlError when the notes cannot be read.
int GenerarEtiquetasEnvio(TQVNTable &Temporal, const TRangosEtiquetasEnvio &Rangos, TModoEtiquetasEnvio Modo,
                          const QString &CantidadFija, const QString &Formato, const std::function<bool()> &Cancelado);

enum class TModoEtiquetasEmpaque
{
    PorContenedor,
    PorEnvase,
    PorArticulo
};

// The structure text of the packing list's label table: 33 columns.
const QString &EstructuraEtiquetasEmpaque();

// Appends to Temporal the labels of the packing lists of the notes in the
// ranges, numbered from 1: a container's, a package's or an article's labels
// (as many as its row asks for) with the running quantity, weights and
// package counter. A packing row whose delivery-note line is gone counts for
// nothing; a label that cannot be written is left out and its number with it.
// Stops before the next note once Cancelado answers true. The labels written;
// SqlError when the notes cannot be read.
int GenerarEtiquetasEmpaque(TQVNTable &Temporal, const TRangosEtiquetasEnvio &Rangos, TModoEtiquetasEmpaque Modo,
                            const std::function<bool()> &Cancelado);

} // namespace qvn
