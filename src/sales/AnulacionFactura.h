// Cancelling an issued invoice from its history: the refusals that come
// before anything is written (cancelled already, not accepted by the tax
// service whose button was pressed, receipts already managed, not yet
// posted), and the cancellation's work inside one unit of work once the
// invoice is marked "Anulada" — the counter-entry and the register entry
// marked, TicketBAI's cancellation document signed and copied to that entry,
// the delivery-note lines and works invoices free again, the pending receipts
// and the Intrastat entries deleted — so that a failure anywhere leaves every
// file as it was. The tax service hears of it after that unit. No widgets.
#pragma once

#include <genew/modulo/ModuloDatos.h>

#include <QDate>
#include <QString>

namespace qvn {

// The button pressed: the plain one, or the one of the "Ticket BAI" or "SDH" tab.
enum class TServicioAnulacion
{
    Ninguno,
    TicketBAI,
    SDH
};

struct TFacturaAnulada
{
    int NumeroFactura = 0;
    QDate Fecha;
    int EmpresaContable = 0;
    QString Contabilizada, Situacion, SituacionTBAI, SituacionSDH;
};

// The warning that refuses the cancellation, or empty.
QString MotivoNoAnulable(const TFacturaAnulada &Factura, TServicioAnulacion Servicio,
                         const TRegimenesTributarios &Regimenes);
// Whether the cancellation is posted in accounting here (then it asks for its date).
bool AnulacionConContraasiento(const TFacturaAnulada &Factura, const TRegimenesTributarios &Regimenes);
// Whether the invoice's accounting company keeps its files apart (no counter-entry is made then).
bool EmpresaContableSeparada(int EmpresaContable);

// Inside the caller's unit of work, the invoice already marked "Anulada":
// empty when done, else the warning shown, and the caller undoes its unit.
QString AnularFacturaEnUnidad(const TFacturaAnulada &Factura, TServicioAnulacion Servicio,
                              const TRegimenesTributarios &Regimenes, const QDate &FechaAnulacion);
// After the unit: the cancellation sent to the service of the button (none for
// Bizkaia through TicketBAI, whose returns carry it; queued in "Async" mode); the reply.
QString EnviarAnulacion(int NumeroFactura, TServicioAnulacion Servicio, const TRegimenesTributarios &Regimenes);

} // namespace qvn
