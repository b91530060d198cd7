// Mail addresses and web pages opened in the desktop's programs, and the web
// CRM page of a recipient. Only web and mail addresses are opened: a stored
// text that names another scheme or a path is refused with a warning.
#include "ModuloDatos.h"

#include <genew/data/Mensajes.h>
#include <platform/os/DesktopOpen.h>

namespace qvn {

namespace {

bool Abierto(OpenResult Resultado, const QString &Direccion, const QString &Rechazo)
{
    if (Resultado == OpenResult::Refused)
        MensajeAviso(Rechazo);
    else if (Resultado == OpenResult::NotStarted)
        MensajeAviso(QStringLiteral("¡No ha sido posible abrir ") + Direccion + QStringLiteral("!"));
    return Resultado == OpenResult::Opened;
}

} // namespace

bool TModuloDatos::AbrirCorreoElectronico(const QString &Direccion)
{
    return Abierto(OpenMailAddress(Direccion), Direccion,
                   QStringLiteral("¡La dirección de correo electrónico '") + Direccion +
                       QStringLiteral("' no es válida!"));
}

bool TModuloDatos::AbrirPaginaWeb(const QString &Direccion)
{
    return Abierto(OpenWebAddress(Direccion), Direccion,
                   QStringLiteral("¡Sólo se pueden abrir direcciones web (http, https) y de correo electrónico: '") +
                       Direccion + QStringLiteral("' no lo es!"));
}

void TModuloDatos::AbrirURLWebCRM(const QString &Url, const QString &CodigoDestinatario)
{
    const TGanchosModulo &ganchos = Ganchos();
    if (!ganchos.AbrirFormModal ||
        !ganchos.AbrirFormModal(QStringLiteral("fGENEWCRM"),
                                {{QStringLiteral("UrlWeb"), Url}, {QStringLiteral("Filtro"), CodigoDestinatario}}))
        MensajeInformacion(QStringLiteral("¡El programa CRM Web no está disponible en esta versión!"));
}

} // namespace qvn
