#include "MensajeCorreo.h"

#include <QLocale>
#include <QUuid>

#include <cstdlib>

namespace qvn {

namespace {

const QByteArray CRLF = "\r\n";

bool EsAsciiImprimible(const QString &Texto)
{
    for (const QChar c : Texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// base64 in lines of 76 characters.
QByteArray Base64EnLineas(const QByteArray &Datos)
{
    const QByteArray codificado = Datos.toBase64();
    QByteArray salida;
    salida.reserve(codificado.size() + codificado.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < codificado.size(); i += 76)
        salida += codificado.mid(i, 76) + CRLF;
    return salida;
}

// RFC 2231: filename*=UTF-8''percent-encoded.
QByteArray ParametroExtendido(const char *Nombre, const QString &Valor)
{
    if (EsAsciiImprimible(Valor) && !Valor.contains(u'"') && !Valor.contains(u'\\'))
        return QByteArray(Nombre) + "=\"" + Valor.toLatin1() + '"';
    return QByteArray(Nombre) + "*=UTF-8''" + Valor.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
}

QByteArray Direccion(const QString &NombreRecibido, const QString &Correo)
{
    const QByteArray correo = LimpiarDireccionCorreo(Correo).toUtf8();
    // A display name holds no line break, not even encoded: readers refuse it.
    QString Nombre = NombreRecibido;
    for (QChar &c : Nombre)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    if (Nombre.trimmed().isEmpty())
        return correo;
    QByteArray nombre = CodificarEncabezado(Nombre);
    if (EsAsciiImprimible(Nombre))
        nombre = '"' + nombre.replace('\\', "\\\\").replace('"', "\\\"") + '"';
    return nombre + " <" + correo + '>';
}

QByteArray ListaDirecciones(const QStringList &Direcciones)
{
    QByteArrayList lista;
    for (const QString &d : Direcciones) {
        const QString limpia = LimpiarDireccionCorreo(d);
        if (!limpia.isEmpty())
            lista.append(limpia.toUtf8());
    }
    return lista.join(", ");
}

QByteArray FechaRFC5322(const QDateTime &Fecha)
{
    const int desfase = Fecha.offsetFromUtc();
    return QLocale::c().toString(Fecha, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           (desfase < 0 ? '-' : '+') +
           QByteArray::number(std::abs(desfase) / 3600 * 100 + std::abs(desfase) % 3600 / 60).rightJustified(4, '0');
}

} // namespace

QString LimpiarDireccionCorreo(const QString &Direccion)
{
    QString limpia;
    for (const QChar c : Direccion)
        if (!c.isSpace() && c.category() != QChar::Other_Control && c != u'<' && c != u'>')
            limpia += c;
    return limpia;
}

QStringList TMensajeCorreo::Destinatarios() const
{
    QStringList todos;
    for (const QStringList *lista : {&Para, &Copia, &CopiaOculta})
        for (const QString &d : *lista) {
            const QString limpia = LimpiarDireccionCorreo(d);
            if (!limpia.isEmpty() && !todos.contains(limpia, Qt::CaseInsensitive))
                todos.append(limpia);
        }
    return todos;
}

QByteArray CodificarEncabezado(const QString &Texto)
{
    if (EsAsciiImprimible(Texto))
        return Texto.toLatin1();
    // Encoded words of at most 45 bytes of UTF-8 each, never splitting a character.
    QByteArrayList palabras;
    QByteArray trozo;
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        qsizetype longitud = Texto[i].isHighSurrogate() && i + 1 < Texto.size() ? 2 : 1;
        const QByteArray caracter = Texto.mid(i, longitud).toUtf8();
        i += longitud - 1;
        if (trozo.size() + caracter.size() > 45) {
            palabras.append("=?UTF-8?B?" + trozo.toBase64() + "?=");
            trozo.clear();
        }
        trozo += caracter;
    }
    if (!trozo.isEmpty())
        palabras.append("=?UTF-8?B?" + trozo.toBase64() + "?=");
    return palabras.join("\r\n ");
}

QByteArray ComponerMensajeMIME(const TMensajeCorreo &Mensaje, const QDateTime &Fecha)
{
    const QByteArray limite = "=_qvn_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QString dominio = LimpiarDireccionCorreo(Mensaje.Remitente).section(u'@', 1);
    QByteArray m;
    m += "From: " + Direccion(Mensaje.NombreRemitente, Mensaje.Remitente) + CRLF;
    if (!Mensaje.Para.isEmpty())
        m += "To: " + ListaDirecciones(Mensaje.Para) + CRLF;
    if (!ListaDirecciones(Mensaje.Copia).isEmpty())
        m += "Cc: " + ListaDirecciones(Mensaje.Copia) + CRLF;
    m += "Subject: " + CodificarEncabezado(Mensaje.Asunto) + CRLF;
    m += "Date: " + FechaRFC5322(Fecha) + CRLF;
    m += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + '@' +
         (dominio.isEmpty() ? QByteArray("localhost") : dominio.toUtf8()) + '>' + CRLF;
    if (!LimpiarDireccionCorreo(Mensaje.ConfirmacionLecturaA).isEmpty())
        m += "Disposition-Notification-To: " + LimpiarDireccionCorreo(Mensaje.ConfirmacionLecturaA).toUtf8() + CRLF;
    m += "MIME-Version: 1.0" + CRLF;
    m += "Content-Type: multipart/mixed; boundary=\"" + limite + '"' + CRLF + CRLF;
    m += "--" + limite + CRLF;
    m += "Content-Type: text/plain; charset=UTF-8" + CRLF;
    m += "Content-Transfer-Encoding: base64" + CRLF + CRLF;
    m += Base64EnLineas(Mensaje.Texto.toUtf8());
    for (const TAdjuntoCorreo &adjunto : Mensaje.Adjuntos) {
        m += "--" + limite + CRLF;
        m += "Content-Type: application/octet-stream; " + ParametroExtendido("name", adjunto.Nombre) + CRLF;
        m += "Content-Disposition: attachment; " + ParametroExtendido("filename", adjunto.Nombre) + CRLF;
        m += "Content-Transfer-Encoding: base64" + CRLF + CRLF;
        m += Base64EnLineas(adjunto.Contenido);
    }
    m += "--" + limite + "--" + CRLF;
    return m;
}

} // namespace qvn
