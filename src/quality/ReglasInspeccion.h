// The rules of an inspection report's entry (INSPECC, LINSPECC) that its
// form runs without a window: a measured value against a control range's
// tolerance, the states a line may take, the pieces an order operation's
// counted work reports have finished, and the report's lines made from its
// control range.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// Whether Valor meets a tolerance "from...to": numbers (decimal comma,
// thousands dropped), dates or texts (compared by character codes); bounds
// of different kinds, or from above to, reject every value; a tolerance
// without "..." accepts anything.
bool ValorCumpleEspecificacion(const QString &Valor, const QString &Especificacion);
// "Aceptado", "No Aceptado", "Pendiente", "Retenido".
const QStringList &EstadosLineaInspeccion();
// The finished pieces of the operation's work reports that count pieces (0 without production).
double CantidadTerminadaOperacion(qint64 NumeroOrden, qint64 NumeroSecuencia);
// One line of a new report for each line of its control range, in order,
// numbered as the range line ("Línea" and "Línea GC"), with its description
// and extended description, "Pendiente". Answers the lines written: all of
// them or none.
int InsertarLineasGama(int NumeroInforme, const QString &CodigoGama);

} // namespace qvn
