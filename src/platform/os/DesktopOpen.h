// Links and files handed to the desktop's own programs (xdg-open), always
// started with an argument list, never through a shell. Every entry decides
// what it lets through, so a stored text cannot make the opener run a
// script, reach another scheme or add parameters: a refused text never
// reaches the opener. New kinds of things to open get their own entry here.
#pragma once

#include <QString>

namespace qvn {

enum class OpenResult
{
    Opened,
    Refused,   // the text is not something this entry opens
    NotStarted // the opener could not be started
};

// The URL a web address opens: http and https as they are, an address
// without a scheme ("www.x.es") with "http://" before it; "mailto:" goes
// through MailAddressUrl. Any other scheme, a path or an invalid address
// gives "".
QString WebAddressUrl(const QString &address);
// "mailto:" + the address percent-encoded (so "a@x.es?attach=..." stays one
// address and adds no header); "" for an empty address.
QString MailAddressUrl(const QString &address);

OpenResult OpenWebAddress(const QString &address);
OpenResult OpenMailAddress(const QString &address);
// An existing local file, opened by its file:// URL.
OpenResult OpenLocalFile(const QString &path);

} // namespace qvn
