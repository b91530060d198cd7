// An e-mail message and its MIME form: multipart/mixed with a UTF-8 text
// body and base64 attachments named by RFC 2231. Header texts are encoded
// words (RFC 2047) whenever they hold anything but printable ASCII, so a CR
// or LF in a subject never starts a header; a display name has its control
// characters turned into blanks and an address loses every blank and control
// character. Blind copies belong to the envelope only and
// never appear in a header.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qvn {

struct TAdjuntoCorreo
{
    QString Nombre; // the file name the recipient sees
    QByteArray Contenido;
};

struct TMensajeCorreo
{
    QString NombreRemitente;
    QString Remitente;
    QStringList Para;
    QStringList Copia;
    QStringList CopiaOculta;
    QString Asunto;
    QString Texto;
    // Disposition-Notification-To: the address that gets the read receipt.
    QString ConfirmacionLecturaA;
    QList<TAdjuntoCorreo> Adjuntos;

    // Every recipient of the envelope: To, Cc and Bcc, cleaned, without repeats.
    QStringList Destinatarios() const;
};

// An address with blanks and control characters removed.
QString LimpiarDireccionCorreo(const QString &Direccion);
// A header text as is when printable ASCII, else as UTF-8 encoded words.
QByteArray CodificarEncabezado(const QString &Texto);
// The whole message, CR LF line ends, ready for DATA.
QByteArray ComponerMensajeMIME(const TMensajeCorreo &Mensaje, const QDateTime &Fecha);

} // namespace qvn
