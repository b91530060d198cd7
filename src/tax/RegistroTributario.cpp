/*
 * Connects the tax modules to the rest of the program: one call registers the sending form and the
 * factories of the data modules, then fills the table of hooks through which invoices are signed,
 * sent and checked. The hooks capture nothing and read the global module pointers at the moment of
 * the call, so they can be set before the modules exist. With a null pointer, hooks that return
 * text answer with an error, certificate checks return false with a message, and the others do
 * nothing.
 */
#include "RegistroTributario.h"

#include "MDCFactura.h"
#include "MDEnvioBatuz.h"
#include "MDSDH.h"
#include "MDTicketBAI.h"
#include "Tbaisrve.h"

#include <accounting/RegistroContabilidad.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <sales/GanchosTributarios.h>

namespace qvn {

void RegistrarModulosTributarios()
{
    RegistrarClaseForm(QStringLiteral("fTBAISRVE"), ClaseForm<TfTBAISRVE>());
    // Called ahead of the tax data modules, so the accounting registrations are made before
    // theirs.
    RegistrarModulosContabilidad();
    // What is registered is a factory; no module is created here.
    RegistrarModuloDatos(QStringLiteral("TMDEnvioBatuz"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDEnvioBatuz(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDCFactura"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDCFactura(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDTicketBAI"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDTicketBAI(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDSDH"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDSDH(AOwner); });
    // A reference to the shared table: calling this function again just assigns the same hooks.
    TGanchosTributarios &ganchos = GanchosTributarios();
    ganchos.FirmarTicketBAI = [](int NumeroFactura) {
        return MDTicketBAI ? MDTicketBAI->FirmarTicketBAI(NumeroFactura)
                           : QStringLiteral("Error: El módulo TicketBAI no está activo.");
    };
    ganchos.FirmarTicketBAIAnulada = [](int NumeroFactura) {
        if (MDTicketBAI)
            MDTicketBAI->FirmarTicketBAIAnulada(NumeroFactura);
    };
    ganchos.EnviarTicketBAI = [](int NumeroFactura, const QString &Accion) {
        return MDTicketBAI ? MDTicketBAI->EnviarTicketBAI(NumeroFactura, Accion)
                           : QStringLiteral("Error: El módulo TicketBAI no está activo.");
    };
    ganchos.EnviarZUZENDU = [](int NumeroFactura, const QString &Situacion, const QString &SituacionTBAI) {
        return MDTicketBAI ? MDTicketBAI->EnviarZUZENDU(NumeroFactura, Situacion, SituacionTBAI)
                           : QStringLiteral("Error: El módulo TicketBAI no está activo.");
    };
    ganchos.EnviarTicketBAI_Async = [](int NumeroFactura, const QString &Accion) {
        if (MDTicketBAI)
            MDTicketBAI->EnviarTicketBAI_Async(NumeroFactura, Accion);
    };
    // A static method, so this hook works without a module.
    ganchos.EsSerieFacturaEncadenada = &TMDTicketBAI::EsSerieFacturaEncadenada;
    ganchos.EnviarSDH = [](int NumeroFactura, const QString &Accion, const QString &Modalidad) {
        return MDSDH ? MDSDH->EnviarFacturaSDH(NumeroFactura, Accion, Modalidad)
                     : QStringLiteral("Error: El módulo SDH no está activo.");
    };
    ganchos.MostrarMsgEnviarSDH = [](const QString &TextoMsg) {
        if (MDSDH)
            MDSDH->MostrarMsgEnviarSDH(TextoMsg, QStringLiteral("SDH"), TMDSDH::SeparadorSDH());
    };
    // Without the module, FechaExpiracion is left as the caller passed it, so it means nothing
    // unless the module answered.
    ganchos.EsCertificadoValidoTicketBAI = [](const QString &HuellaDigital, QDateTime &FechaExpiracion, QString &Msg) {
        if (MDTicketBAI)
            return MDTicketBAI->EsCertificadoValido(HuellaDigital, FechaExpiracion, Msg);
        Msg = QStringLiteral("El módulo TicketBAI no está activo.");
        return false;
    };
    ganchos.EsCertificadoValidoSDH = [](const QString &HuellaDigital, QDateTime &FechaExpiracion, QString &Msg) {
        if (MDSDH)
            return MDSDH->EsCertificadoValido(HuellaDigital, FechaExpiracion, Msg);
        Msg = QStringLiteral("El módulo SDH no está activo.");
        return false;
    };
    ganchos.ValoresTicketBAI = [](int NumeroFactura, QString &IdTicketBAI, QString &QRTicketBAI) {
        // Cleared first so that a caller reusing its strings does not keep another invoice's
        // values when the module is absent.
        IdTicketBAI.clear();
        QRTicketBAI.clear();
        if (MDTicketBAI)
            MDTicketBAI->SetTicketBAIValues(NumeroFactura, IdTicketBAI, QRTicketBAI);
    };
}

} // namespace qvn
