// The rules of customer visits, without a window: the checks of a visit's
// customer, agent and analysis group, what every post stamps on the visit,
// the customer's next visit date stored after it, the visits query's one
// statement over typed ranges (checked as numbers and dates, then bound),
// and the rows of the visits listing.
#pragma once

#include <platform/rtl/DateTime.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace qvn {

class TDataSet;
class TQVNTable;

// Campo empty: the three checks; else the one of that field. Every failure warns.
bool ValidacionDatosVisitaOK(TDataSet *Visita, const QString &Campo);
// The visit belongs to its customer's record; changed today.
void DatosGrabacionVisita(TDataSet *Visita);
// The customer's next visit date written as a date; false when there is none to write.
bool ActualizarProximaVisita(int CodigoCliente);

// The ranges of the visits query as typed.
struct TRangosVisitas
{
    QString DesdeCliente, HastaCliente, DesdeFecha, HastaFecha, DesdeVisita, HastaVisita, DesdeAgente, HastaAgente;
};
// The query's one statement (each visit with its customer's and agent's
// names and the customer's last and next visit dates) with its values as named parameters; false (the
// first wrong box told) when a range is not an integer or a date.
bool SentenciaVisitas(const TRangosVisitas &Rangos, const QString &JoinGA, const QString &WhereGA, QString &Sentencia,
                      QList<QPair<QString, QVariant>> &Valores);

// The ranges and copies of the visits listing as typed.
struct TRangosListadoVisitas
{
    QString DesdeVisita, HastaVisita, DesdeFecha, HastaFecha, DesdeCliente, HastaCliente, DesdeAgente, HastaAgente,
        NumeroCopias;
};
// False (the first wrong box told) when a box is not an integer or a date, in the listing's order.
bool RangosListadoVisitasOK(const TRangosListadoVisitas &Rangos);
// The structure text of the listing's table: one row a visit.
const QString &EstructuraVisitasListado();
// Appends to Temporal each visit inside every range (both ends included; a
// visit without customer or agent counts as 0), in number order, with the
// copies; stops before the next visit once Cancelado answers true. The rows
// written; SqlError when VISITA cannot be read.
int LlenarVisitasListado(TQVNTable &Temporal, const TRangosListadoVisitas &Rangos,
                         const std::function<bool()> &Cancelado);

} // namespace qvn
