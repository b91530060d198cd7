// The rules of customer visits, without a window: the checks of a visit's
// customer, agent and analysis group, what every post stamps on the visit,
// the customer's next visit date stored after it, and the visits query's one
// statement over typed ranges (checked as numbers and dates, then bound).
#pragma once

#include <platform/rtl/DateTime.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace qvn {

class TDataSet;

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

} // namespace qvn
