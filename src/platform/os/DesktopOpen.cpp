#include "DesktopOpen.h"

#include "Process.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace qvn {

namespace {

// The one place the opener starts.
OpenResult OpenWithDesktop(const QString &url)
{
    if (url.isEmpty())
        return OpenResult::Refused;
    return StartDetached(QStringLiteral("xdg-open"), {url}) == StartResult::Started ? OpenResult::Opened
                                                                                    : OpenResult::NotStarted;
}

} // namespace

QString WebAddressUrl(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    // "scheme:" unless what follows the colon is a port ("localhost:8080").
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(/|$))"));
    const QRegularExpressionMatch scheme = schemePattern.match(text);
    QString url;
    if (scheme.hasMatch()) {
        const QString name = scheme.captured(1).toLower();
        if (name == u"mailto")
            return MailAddressUrl(text.mid(scheme.capturedLength()));
        if (name != u"http" && name != u"https")
            return {};
        url = text;
    } else {
        // A path (absolute, relative, home, network share) is no web address.
        if (text.startsWith(u'/') || text.startsWith(u'\\') || text.startsWith(u'.') || text.startsWith(u'~'))
            return {};
        url = QStringLiteral("http://") + text;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return {};
    return parsed.toString(QUrl::FullyEncoded);
}

QString MailAddressUrl(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(text, "@"));
}

OpenResult OpenWebAddress(const QString &address)
{
    return OpenWithDesktop(WebAddressUrl(address));
}

OpenResult OpenMailAddress(const QString &address)
{
    return OpenWithDesktop(MailAddressUrl(address));
}

OpenResult OpenLocalFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return OpenResult::Refused;
    return OpenWithDesktop(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded));
}

} // namespace qvn
