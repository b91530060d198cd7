// The OASIS WS-Security 1.0 header of the carriers' SOAP calls: a Security
// header (must-understand) holding a UsernameToken with the user name, the
// clear-text password, a nonce and its creation time. Each call gets a fresh
// random nonce and the current UTC time: a nonce and time fixed in the
// configuration made every call after the first a replay to the peer.
#pragma once

#include <QString>

class QXmlStreamWriter;

namespace qvn {

namespace wss {
inline const QString Secext =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
inline const QString Utility =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
inline const QString PasswordText =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText");
inline const QString Base64Binary =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary");
} // namespace wss

struct TUsernameToken
{
    QString Id; // wsu:Id of the token; none when empty
    QString Username;
    QString Password;
    QString PasswordType; // the Type attribute; none when empty
    QString Nonce;
    QString NonceEncodingType; // the EncodingType attribute; none when empty
    QString Created;           // xsd:dateTime text
};

// A token for the user: the password as text, 16 random bytes of nonce in
// base64 and the clock's current time in UTC with milliseconds.
TUsernameToken NuevoUsernameToken(const QString &Id, const QString &Usuario, const QString &Clave);

// Writes the Security header element (inside soapenv:Header, whose namespace
// is EspacioSOAP) with its token.
void EscribirCabeceraSeguridad(QXmlStreamWriter &Xml, const QString &EspacioSOAP, const TUsernameToken &Token);

} // namespace qvn
