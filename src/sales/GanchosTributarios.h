// The tax services the invoicing flows call, filled by the tax modules when
// they register (they build on the sales documents, so the sales documents
// reach them here): TicketBAI's signature of an invoice made definitive,
// inside its unit of work ("" or "Error: ..."), and its sending or queueing
// after it; the invoice-record service's check of an invoice inside that
// unit of work and its record sent after it, with the report of its replies;
// the identifier and QR text a printed invoice carries (empty when not
// signed); the certificates' validity for the pre-invoicing checks. Empty
// until the tax modules register.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace qvn {

struct TGanchosTributarios
{
    std::function<QString(int NumeroFactura)> FirmarTicketBAI;
    // The cancellation document signed and kept with the invoice ("TBAIAnulada"); it warns by itself.
    std::function<void(int NumeroFactura)> FirmarTicketBAIAnulada;
    std::function<QString(int NumeroFactura, const QString &Accion)> EnviarTicketBAI;
    std::function<void(int NumeroFactura, const QString &Accion)> EnviarTicketBAI_Async;
    // The correction service of Gipuzkoa and Araba; its reply.
    std::function<QString(int NumeroFactura, const QString &Situacion, const QString &SituacionTBAI)> EnviarZUZENDU;
    std::function<bool(const QString &FuncionSerie)> EsSerieFacturaEncadenada;
    std::function<void(int NumeroFactura, QString &IdTicketBAI, QString &QRTicketBAI)> ValoresTicketBAI;
    std::function<QString(int NumeroFactura, const QString &Accion, const QString &Modalidad)> EnviarSDH;
    std::function<void(const QString &TextoMsg)> MostrarMsgEnviarSDH;
    // Whether a certificate of the company is valid for TicketBAI or the
    // invoice-record service, with its expiry date; Msg says why not.
    using TCertificadoValido =
        std::function<bool(const QString &HuellaDigital, QDateTime &FechaExpiracion, QString &Msg)>;
    TCertificadoValido EsCertificadoValidoTicketBAI;
    TCertificadoValido EsCertificadoValidoSDH;
};

TGanchosTributarios &GanchosTributarios();

// Whether the invoices of this company are signed for TicketBAI here: it has
// TicketBAI and not the invoice-record service, and the tax modules registered.
bool TieneFirmaTicketBAI();
// Inside the invoice's unit of work: its TicketBAI signature when its series
// is chained ("" when signed or not to be signed, else "Error: ...").
QString FirmarFacturaTicketBAI(int NumeroFactura);
// After that unit of work: the invoice sent to the territory's service, or
// queued when the invoicing mode holds "Async"; nothing for a Bizkaia company,
// whose invoices go in the LROE return. "N.Factura " + number + " " + the
// service's answer; empty when nothing was sent or answered. Accion "Anular"
// reports a cancellation.
QString EnviarFacturaTicketBAI(int NumeroFactura, const QString &Accion = QStringLiteral("Enviar"));

// Whether the invoices of this company are registered with the invoice-record
// service here: it has the service and not TicketBAI, and the tax modules
// registered.
bool TieneRegistroSDH();
// Whether the invoices of the series are chained (and so signed or registered).
bool EsSerieEncadenada(int CodigoSerie);
// Inside the invoice's unit of work, once the invoice is written: the
// service's check of it ("" when accepted, else its reply, which holds
// "Error:"). Modalidad is the writer's ("Automatica", "Normal" or empty);
// empty under a provisional invoicing mode is "FacturacionProvisional".
QString ValidarFacturaSDH(int NumeroFactura, const QString &Modalidad);
// After that unit of work: the record sent, "N.Factura " + number + " " +
// the service's reply; empty when it answered nothing.
QString EnviarFacturaSDH(int NumeroFactura);
// The report of the replies a run collected (nothing when empty).
void MostrarMsgEnviarSDH(const QString &TextoMsg);

} // namespace qvn
