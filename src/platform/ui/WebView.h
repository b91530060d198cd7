// The program's one web view, through which forms show HTML: an HTML text, a
// local file or an address, with back, forward and print. TWebBrowser
// implements it on Qt's rich-text browser: it runs no scripts and loads
// nothing remote. An http or https address (given or clicked) opens in the
// desktop's browser instead (ExternalBrowser, replaceable in tests).
#pragma once

#include "TControl.h"

#include <QTextBrowser>
#include <functional>

class QPagedPaintDevice;

namespace qvn {

class IWebView
{
public:
    virtual ~IWebView() = default;
    virtual void ShowHtml(const QString &Html) = 0;
    // A local path, a file:// URL or an http(s) address.
    virtual void Navigate(const QString &Target) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Print(QPagedPaintDevice *Device) = 0;
};

// Opens an address in the desktop's browser; false when it could not.
std::function<bool(const QUrl &Address)> &ExternalBrowser();

class TWebBrowser : public TWidgetControl<QTextBrowser>, public IWebView
{
    QVN_PUBLISHED
public:
    TWebBrowser(TComponent *AOwner, QWidget *AParent);
    void ShowHtml(const QString &Html) override;
    void Navigate(const QString &Target) override;
    void GoBack() override { backward(); }
    void GoForward() override { forward(); }
    void Print(QPagedPaintDevice *Device) override;
    // Only local files and the document's own resources load.
    QVariant loadResource(int Type, const QUrl &Name) override;
};

} // namespace qvn
