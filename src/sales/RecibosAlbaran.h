// Delivery notes from the customers' periodic receipts (RECIBO): one note a
// customer of the range, of the grouping chosen and in the analysis-group
// range, with a line per receipt of a chosen periodicity (and article in the
// range), each line with its stock movement. The receipts stay as they are:
// every run bills them again. No widgets: the dialog "Generación de
// Albaranes de Recibos" (Factgrec.h) hands the choices over.
//
// Each customer's note is one unit of work: a failed line, or a movement the
// stock ledger refuses, undoes that note whole and the run goes on with the
// next customer; the notes undone are named together at the end. A number
// taken meanwhile is offered the next one (as many times as
// GrabarRegistroSeguro tries); declined, that customer gets no note.
#pragma once

#include <QDate>
#include <QStringList>
#include <functional>

namespace qvn {

struct TGeneracionRecibos
{
    qint64 DesdeCliente = 0, HastaCliente = 999999999;
    int Serie = 0;
    QDate Fecha;
    QString Agrupacion;         // the customers' CodigoAgrupacion
    QStringList Periodicidades; // those checked of "Mensual", "Trimestral", "Semestral", "Anual"
    QString GruposAnalisis;     // the analysis-group range; empty takes all
    std::function<void(const QString &Texto)> Progreso; // the note being written, for the status bar
};

struct TResultadoRecibos
{
    QList<int> Albaranes; // the notes written, in customer order
    // The notes undone with their reasons, one a line, to be told in one warning.
    QStringList Incidencias;
};

// Whether a receipt of that periodicity is billed: one of the four only when
// checked, any other non-empty periodicity always.
bool ReciboOfrecido(const QString &Periodicidad, const QStringList &Marcadas);

TResultadoRecibos GenerarAlbaranesRecibos(const TGeneracionRecibos &Generacion);

} // namespace qvn
