#include "VistasWeb.h"

#include <platform/os/DesktopOpen.h>
#include <platform/ui/WebView.h>

namespace qvn {

TFabricaVistaWeb &FabricaVistasWeb()
{
    static TFabricaVistaWeb fabrica = [](TComponent *Owner, QWidget *Parent) -> QWidget * {
        return new TWebBrowser(Owner, Parent);
    };
    return fabrica;
}

QWidget *CrearVistaWeb(TComponent *Owner, QWidget *Parent, const QString &Nombre)
{
    QWidget *vista = FabricaVistasWeb()(Owner, Parent);
    if (auto *componente = dynamic_cast<TComponent *>(vista))
        componente->SetName(Nombre);
    vista->setObjectName(Nombre);
    return vista;
}

QString DireccionNavegable(const QString &Direccion)
{
    const QString url = WebAddressUrl(Direccion);
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                   url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
               ? url
               : QString();
}

void CargarDireccion(QWidget *Vista, const QString &Direccion)
{
    if (auto *texto = dynamic_cast<TWebBrowser *>(Vista)) {
        const QString url = Direccion.toHtmlEscaped();
        texto->ShowHtml(url.isEmpty() || Direccion == u"about:blank"
                            ? QString()
                            : QStringLiteral("<p style=\"margin:12px\"><a href=\"") + url + QStringLiteral("\">") +
                                  url + QStringLiteral("</a></p>"));
    } else if (auto *vista = dynamic_cast<IWebView *>(Vista)) {
        vista->Navigate(Direccion);
    }
}

} // namespace qvn
