// The checks and texts around making a rectifying invoice from the invoice
// history: whether another invoice already rectifies this one (its list of
// rectified numbers holds this one as a whole number), negative lines, the
// mode the invoicing services are asked for, the date the new invoice may
// take and the summary the user confirms. No widgets.
#pragma once

#include <QDateTime>
#include <QString>

namespace qvn {

// The invoice whose rectified list holds NumeroFactura ("5,12,30" holds 12, not 112); 0 when none.
int FacturaRectificadora(int NumeroFactura);
// Whether a note line of the invoice has a negative amount (such invoices are rectified by hand).
bool TieneLineasNegativas(int NumeroFactura);
// "Normal" or "Provisional" (by the invoicing mode) followed by ",Negativa" or ",Positiva".
QString ModoRectificativa(const QString &ModalidadFacturacion, bool Positiva);
// The date and time typed ("dd/mm/yyyy hh:nn:ss", the time optional); invalid
// when either part is wrong, with the warning under "nueva Factura Rectificativa " + Modo.
QDateTime FechaHoraRectificativa(const QString &Texto, const QString &Modo);
// The rectifying invoice may not be dated before the rectified invoice's date and hour.
bool FechaRectificativaValida(const QDateTime &Nueva, const QDateTime &Fecha, const QDateTime &Hora);
// The question that announces the generation ("Negativa", "Provisional - Negativa", ...).
QString ResumenRectificativa(const QString &Modo, int NumeroFactura, const QString &FechaHora, const QString &Serie);

} // namespace qvn
