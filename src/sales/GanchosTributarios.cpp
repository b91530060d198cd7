/*
 * Chooses the tax service for an invoice from the company's regimes and passes the work to the
 * hooks the tax modules filled in. TieneFirmaTicketBAI and TieneRegistroSDH cannot both hold, and
 * with both regimes at "SI" neither does. They come first in the order of calls: the signing and
 * sending functions use their hook without testing it, and calling an empty std::function throws.
 */
#include "GanchosTributarios.h"

#include "MDFacturacion.h"

#include <genew/db/QVNComponents.h>
#include <genew/modulo/ModuloDatos.h>

namespace qvn {

namespace {

// A service's reply as the run reports it: after the invoice's number.
QString ConNumero(int NumeroFactura, const QString &Respuesta)
{
    // Number 125 with the reply "OK" gives "N.Factura 125 OK"; an empty reply stays empty, so a
    // run has nothing to report for it.
    return Respuesta.isEmpty() ? QString()
                               : QStringLiteral("N.Factura ") + QString::number(NumeroFactura) + u' ' + Respuesta;
}

// The service's reply to an action; a call that failed on the way is its
// text, once prefixed "Error: ".
QString RespuestaSDH(int NumeroFactura, const QString &Accion, const QString &Modalidad)
{
    try {
        return GanchosTributarios().EnviarSDH(NumeroFactura, Accion, Modalidad);
    } catch (const std::exception &error) {
        const QString texto = TextoExcepcion(error);
        // ValidarFacturaSDH recognises a refusal by "Error:", so a failed call must carry it:
        // "timeout" becomes "Error: timeout".
        return texto.startsWith(QLatin1String("Error:")) ? texto : QStringLiteral("Error: ") + texto;
    }
}

} // namespace

TGanchosTributarios &GanchosTributarios()
{
    // A local static exists from the first call on, whichever module registers first.
    static TGanchosTributarios ganchos;
    return ganchos;
}

bool TieneFirmaTicketBAI()
{
    const TGanchosTributarios &ganchos = GanchosTributarios();
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    return ganchos.FirmarTicketBAI && ganchos.EnviarTicketBAI && regimenes.TieneTicketBAI == u"SI" &&
           regimenes.TieneSDH != u"SI";
}

QString FirmarFacturaTicketBAI(int NumeroFactura)
{
    return GanchosTributarios().FirmarTicketBAI(NumeroFactura);
}

QString EnviarFacturaTicketBAI(int NumeroFactura, const QString &Accion)
{
    if (ModuloDatos->RegimenesTributarios().OrganismoTributario.contains(QLatin1String("Bizkaia")))
        return {};
    if (MDFacturacion &&
        MDFacturacion->Parametro(QStringLiteral("ModalidadFacturacion")).contains(QLatin1String("Async"))) {
        // Queued invoices have no answer yet, hence the empty result. Without MDFacturacion the
        // mode is unknown and the invoice is sent directly.
        GanchosTributarios().EnviarTicketBAI_Async(NumeroFactura, Accion);
        return {};
    }
    return ConNumero(NumeroFactura, GanchosTributarios().EnviarTicketBAI(NumeroFactura, Accion));
}

bool TieneRegistroSDH()
{
    const TGanchosTributarios &ganchos = GanchosTributarios();
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    return ganchos.EnviarSDH && regimenes.TieneSDH == u"SI" && regimenes.TieneTicketBAI != u"SI";
}

bool EsSerieEncadenada(int CodigoSerie)
{
    const TGanchosTributarios &ganchos = GanchosTributarios();
    // With no hook registered, no series counts as chained.
    return ganchos.EsSerieFacturaEncadenada &&
           ganchos.EsSerieFacturaEncadenada(ModuloDatos->GetFuncionSerie(CodigoSerie));
}

QString ValidarFacturaSDH(int NumeroFactura, const QString &Modalidad)
{
    QString modalidad = Modalidad;
    // A mode given by the writer wins; the provisional one fills in for an empty value alone.
    if (modalidad.isEmpty() && MDFacturacion &&
        MDFacturacion->Parametro(QStringLiteral("ModalidadFacturacion")).contains(QLatin1String("Provisional")))
        modalidad = QStringLiteral("FacturacionProvisional");
    const QString respuesta = RespuestaSDH(NumeroFactura, QStringLiteral("Validar"), modalidad);
    // Replies without the mark are dropped as acceptance, while an exception on the way arrives
    // here as "Error:" and so counts as a refusal.
    return respuesta.contains(QLatin1String("Error:")) ? respuesta : QString();
}

QString EnviarFacturaSDH(int NumeroFactura)
{
    return ConNumero(NumeroFactura, RespuestaSDH(NumeroFactura, QStringLiteral("Enviar"), QString()));
}

void MostrarMsgEnviarSDH(const QString &TextoMsg)
{
    if (!TextoMsg.isEmpty() && GanchosTributarios().MostrarMsgEnviarSDH)
        GanchosTributarios().MostrarMsgEnviarSDH(TextoMsg);
}

} // namespace qvn
