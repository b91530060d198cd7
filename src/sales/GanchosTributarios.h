// The tax services the invoicing flows call, filled by the tax modules when
// they register (they build on the sales documents, so the sales documents
// reach them here): TicketBAI's signature of an invoice made definitive,
// inside its unit of work ("" or "Error: ..."), and its sending or queueing
// after it. Empty until the tax modules register.
#pragma once

#include <QString>
#include <functional>

namespace qvn {

struct TGanchosTributarios
{
    std::function<QString(int NumeroFactura)> FirmarTicketBAI;
    std::function<QString(int NumeroFactura, const QString &Accion)> EnviarTicketBAI;
    std::function<void(int NumeroFactura, const QString &Accion)> EnviarTicketBAI_Async;
    std::function<bool(const QString &FuncionSerie)> EsSerieFacturaEncadenada;
};

TGanchosTributarios &GanchosTributarios();

} // namespace qvn
