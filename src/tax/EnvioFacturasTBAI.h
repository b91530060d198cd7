// The rules of the TicketBAI/Batuz sending list ("fTBAISRVE"), apart from
// its window: which invoices it lists, how a row is keyed for the selection,
// which action a send passes for an invoice's situations, and the deadline
// of the working days before today.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace qvn {

// The reporting situations the list starts with.
inline const QString SituacionesIniciales =
    QStringLiteral("Pendiente,Anulada-Pendiente,Enviado-Incorrecto,Anulado-Incorrecto,Enviado-Parcial");

// The list's condition: the field condition (" WHERE ..." or empty),
// self-billed invoices left out, and the reporting situations of the comma
// list ("Pendiente" also takes an empty one, "Anulada-Pendiente" cancelled
// invoices still reported as sent); an empty list takes every situation.
QString CondicionFacturasTBAI(const QString &Condicion, const QString &Situaciones);
// The statement of the list, ordered by the ORDER BY list given.
QString SentenciaFacturasTBAI(const QString &Condicion, const QString &Orden);
// A row's selection key: a row whose situations change is another row.
QString ClaveFacturaTBAI(const QString &NumeroFactura, const QString &Situacion, const QString &SituacionTBAI);
// The action of EnviarTicketBAI for an invoice's situations; empty: not sent.
QString AccionEnvioTBAI(const QString &Situacion, const QString &SituacionTBAI);
// The earliest of the Plazo working days before Hoy in the company's working calendar
// (vwZembro_CalendarioLaboral: Monday to Friday but its holidays); invalid when it cannot be read.
QDate FechaLimiteTBAI(const QDate &Hoy, int Plazo);

} // namespace qvn
