/*
 * Builds and writes the credentials header of a SOAP request in two steps. NuevoUsernameToken
 * fills a plain structure, and EscribirCabeceraSeguridad writes it without altering it. The
 * freshness lies wholly in the first step, so a token must be created for each request and not
 * kept for reuse.
 */
#include "WSSecurity.h"

#include <platform/os/Clock.h>

#include <QRandomGenerator>
#include <QXmlStreamWriter>

namespace qvn {

TUsernameToken NuevoUsernameToken(const QString &Id, const QString &Usuario, const QString &Clave)
{
    // Left uninitialized because the next statement fills it all. The generator writes whole
    // 32-bit words, so the size must stay a multiple of 4; 16 bytes are four words.
    QByteArray nonce(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(nonce.data()),
                                         reinterpret_cast<quint32 *>(nonce.data() + nonce.size()));
    TUsernameToken t;
    t.Id = Id;
    t.Username = Usuario;
    t.Password = Clave;
    t.PasswordType = wss::PasswordText;
    t.Nonce = QString::fromLatin1(nonce.toBase64());
    t.NonceEncodingType = wss::Base64Binary;
    // The final Z is literal text, true only because of the conversion to UTC before it.
    t.Created = Clock::Now().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    return t;
}

void EscribirCabeceraSeguridad(QXmlStreamWriter &Xml, const QString &EspacioSOAP, const TUsernameToken &Token)
{
    Xml.writeNamespace(wss::Secext, QStringLiteral("wsse"));
    Xml.writeStartElement(wss::Secext, QStringLiteral("Security"));
    Xml.writeAttribute(EspacioSOAP, QStringLiteral("mustUnderstand"), QStringLiteral("1"));
    Xml.writeStartElement(wss::Secext, QStringLiteral("UsernameToken"));
    // Declared once UsernameToken is open, so the prefix covers both the Id attribute and the
    // Created element.
    Xml.writeNamespace(wss::Utility, QStringLiteral("wsu"));
    if (!Token.Id.isEmpty())
        Xml.writeAttribute(wss::Utility, QStringLiteral("Id"), Token.Id);
    Xml.writeTextElement(wss::Secext, QStringLiteral("Username"), Token.Username);
    Xml.writeStartElement(wss::Secext, QStringLiteral("Password"));
    // Type and EncodingType are written without a namespace, unlike Id and mustUnderstand.
    if (!Token.PasswordType.isEmpty())
        Xml.writeAttribute(QStringLiteral("Type"), Token.PasswordType);
    Xml.writeCharacters(Token.Password);
    Xml.writeEndElement();
    Xml.writeStartElement(wss::Secext, QStringLiteral("Nonce"));
    if (!Token.NonceEncodingType.isEmpty())
        Xml.writeAttribute(QStringLiteral("EncodingType"), Token.NonceEncodingType);
    Xml.writeCharacters(Token.Nonce);
    Xml.writeEndElement();
    Xml.writeTextElement(wss::Utility, QStringLiteral("Created"), Token.Created);
    Xml.writeEndElement(); // UsernameToken
    Xml.writeEndElement(); // Security
}

} // namespace qvn
