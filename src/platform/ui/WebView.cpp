/*
 * Shows HTML in a rich-text browser and decides where an address goes. Clicked links and direct
 * calls meet in Navigate, which passes http and https to ExternalBrowser() and makes only local
 * files the source; loadResource filters what the shown document asks for in turn.
 */
#include "WebView.h"

#include <platform/os/DesktopOpen.h>

#include <QFileInfo>
#include <QUrl>

namespace qvn {

namespace {

bool Remota(const QUrl &Direccion)
{
    const QString esquema = Direccion.scheme().toLower();
    return esquema == u"http" || esquema == u"https";
}

} // namespace

std::function<bool(const QUrl &)> &ExternalBrowser()
{
    // Callers get a reference to this one static object, so assigning to it changes the handler
    // for later calls too.
    static std::function<bool(const QUrl &)> abrir = [](const QUrl &Direccion) {
        const OpenResult abierto =
            Direccion.isLocalFile() ? OpenLocalFile(Direccion.toLocalFile()) : OpenWebAddress(Direccion.toString());
        return abierto == OpenResult::Opened;
    };
    return abrir;
}

const TMetaClass &TWebBrowser::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TWebBrowser"), &TControl::StaticMetaClass());
    return meta;
}

TWebBrowser::TWebBrowser(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    // Otherwise the text browser would follow a clicked link itself, bypassing Navigate.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &Direccion) {
        Navigate(Direccion.isRelative() ? source().resolved(Direccion).toString() : Direccion.toString());
    });
}

void TWebBrowser::ShowHtml(const QString &Html)
{
    setHtml(Html);
}

void TWebBrowser::Navigate(const QString &Target)
{
    QUrl direccion(Target);
    if (Remota(direccion)) {
        ExternalBrowser()(direccion);
        return;
    }
    // A path such as C:/a.html parses as a URL with the scheme "c"; the existence test is what
    // recognises it as a file.
    if (direccion.scheme().isEmpty() || QFileInfo::exists(Target))
        direccion = QUrl::fromLocalFile(Target);
    // Other schemes leave the current page as it is.
    if (direccion.isLocalFile())
        setSource(direccion);
}

void TWebBrowser::Print(QPagedPaintDevice *Device)
{
    if (Device)
        document()->print(Device);
}

QVariant TWebBrowser::loadResource(int Type, const QUrl &Name)
{
    // A relative name takes the page's scheme, so the check needs the resolved address.
    const QUrl direccion = source().resolved(Name);
    if (Remota(direccion) ||
        (!direccion.isLocalFile() && !direccion.scheme().isEmpty() && direccion.scheme() != u"data"))
        return {};
    return QTextBrowser::loadResource(Type, Name);
}

} // namespace qvn
