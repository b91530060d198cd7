/*
 * Holds the values a caller presets for the confirmation document, and reads sending options and
 * emission types as plain, case-sensitive text, without a window or database.
 */
#include "ParametrosConfirmacion.h"

namespace qvn {

int NumeroPedidoConfirmacionDesde = 0, NumeroPedidoConfirmacionHasta = 0;
QDate FechaPedidoConfirmacionDesde, FechaPedidoConfirmacionHasta;
int ClientePedidoConfirmacionDesde = 0, ClientePedidoConfirmacionHasta = 999999999;
QString FormatoImpresoConfirmacion, TipoDocumentoImpresoConfirmacion;

namespace {

QString ValorHastaComa(const QString &Opciones, const QString &Clave)
{
    // The first occurrence of the key counts, and a missing key gives an empty string, the same as
    // a key with nothing after it.
    const qsizetype inicio = Opciones.indexOf(Clave);
    if (inicio < 0)
        return {};
    const QString resto = Opciones.mid(inicio + Clave.size());
    const qsizetype coma = resto.indexOf(QLatin1Char(','));
    return coma < 0 ? resto : resto.left(coma);
}

} // namespace

TOpcionesEnvioPedido LeerOpcionesEnvioPedido(const QString &Opciones)
{
    TOpcionesEnvioPedido o;
    o.CodigoImpreso = ValorHastaComa(Opciones, QStringLiteral("CodigoImpreso="));
    o.TipoDocumento = ValorHastaComa(Opciones, QStringLiteral("TipoDocumento="));
    o.Masivo = Opciones.contains(QStringLiteral("Masivo"));
    return o;
}

bool AceptaTipoEmisionPedido(const QString &Tipo, bool EmisionNormal, bool EmisionEMail)
{
    // "Papel+E-Mail" is caught here by its "Papel" part, so it passes with either box checked.
    const bool papel = Tipo.isEmpty() || Tipo == u"Normal" || Tipo == u"Ambas" || Tipo.contains(u"Papel");
    const bool correo = Tipo == u"E-Mail" || Tipo == u"Ambas" || Tipo == u"Papel+E-Mail";
    return (EmisionNormal && papel) || (EmisionEMail && correo);
}

} // namespace qvn
