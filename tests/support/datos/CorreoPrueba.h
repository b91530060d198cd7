// Mail of the document tests: user ADMIN's mail sent through the loopback
// SMTP peer, and the attachments of the peer's messages read back.
#pragma once

#include <support/Programas.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/TempFolder.h>

#include <QJsonArray>

#include <genew/modulo/ModuloDatos.h>

#include <gtest/gtest.h>

namespace qvn::test {

// User ADMIN's mail goes, normal and bulk, through the SMTP peer on the port.
inline void CorreoPorSMTP(int Puerto)
{
    for (const QString &sufijo : {QString(), QStringLiteral("(Masivo)")}) {
        ModuloDatos->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ClienteSMTP") + sufijo,
                                                QStringLiteral("Indy"));
        ModuloDatos->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ServidorSMTP") + sufijo,
                                                QStringLiteral("localhost"));
        ModuloDatos->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("PuertoSSL") + sufijo,
                                                QString::number(Puerto));
        ModuloDatos->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("CuentaFromSMTP") + sufijo,
                                                QStringLiteral("pedidos@uribe.es"));
    }
}

// The names of the attachments of the peer's message.
inline QStringList NombresAdjuntos(const ServidorSMTPPrueba &Peer, int Mensaje)
{
    QStringList nombres;
    for (const QJsonValue &adjunto : Peer.Leido(Mensaje)[QStringLiteral("attachments")].toArray())
        nombres << adjunto[QStringLiteral("filename")].toString();
    return nombres;
}

// Attachment N of the peer's message written into the folder as Archivo: its path.
inline QString GuardarAdjunto(const ServidorSMTPPrueba &Peer, int Mensaje, int N, TempFolder &Carpeta,
                              const QString &Archivo)
{
    const QJsonArray adjuntos = Peer.Leido(Mensaje)[QStringLiteral("attachments")].toArray();
    return Carpeta.Write(Archivo,
                         QByteArray::fromBase64(adjuntos[N][QStringLiteral("content_base64")].toString().toLatin1()));
}

// The text of the one attachment of the peer's message (checked by qpdf) and
// its name; empty when the message has no single attachment.
inline QString TextoAdjunto(const ServidorSMTPPrueba &Peer, int Mensaje, TempFolder &Carpeta, QString &Nombre)
{
    const QStringList nombres = NombresAdjuntos(Peer, Mensaje);
    if (nombres.size() != 1)
        return {};
    Nombre = nombres[0];
    const QString pdf = GuardarAdjunto(Peer, Mensaje, 0, Carpeta, QStringLiteral("adjunto.pdf"));
    int salida = -1;
    SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &salida);
    EXPECT_EQ(salida, 0);
    return SalidaPrograma(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

} // namespace qvn::test
