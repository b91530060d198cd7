#include "GanchosTributarios.h"

#include "MDFacturacion.h"

#include <genew/modulo/ModuloDatos.h>

namespace qvn {

TGanchosTributarios &GanchosTributarios()
{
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

QString EnviarFacturaTicketBAI(int NumeroFactura)
{
    if (ModuloDatos->RegimenesTributarios().OrganismoTributario.contains(QLatin1String("Bizkaia")))
        return {};
    if (MDFacturacion &&
        MDFacturacion->Parametro(QStringLiteral("ModalidadFacturacion")).contains(QLatin1String("Async"))) {
        GanchosTributarios().EnviarTicketBAI_Async(NumeroFactura, QStringLiteral("Enviar"));
        return {};
    }
    const QString respuesta = GanchosTributarios().EnviarTicketBAI(NumeroFactura, QStringLiteral("Enviar"));
    return respuesta.isEmpty() ? QString()
                               : QStringLiteral("N.Factura ") + QString::number(NumeroFactura) + u' ' + respuesta;
}

} // namespace qvn
