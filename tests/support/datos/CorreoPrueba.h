// Mail through the loopback SMTP peer: user ADMIN's normal and bulk mail
// settings pointed at the peer, and the text of a received PDF attachment.
#pragma once

#include <genew/modulo/ModuloDatos.h>
#include <support/Programas.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/TempFolder.h>

#include <QJsonArray>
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

// The text of the one attachment of the peer's message (checked by qpdf) and
// its name; empty when the message has no single attachment.
inline QString TextoAdjunto(const ServidorSMTPPrueba &Peer, int Mensaje, TempFolder &Carpeta, QString &Nombre)
{
    const QJsonArray adjuntos = Peer.Leido(Mensaje)[QStringLiteral("attachments")].toArray();
    if (adjuntos.size() != 1)
        return {};
    Nombre = adjuntos[0][QStringLiteral("filename")].toString();
    const QString pdf =
        Carpeta.Write(QStringLiteral("adjunto.pdf"),
                      QByteArray::fromBase64(adjuntos[0][QStringLiteral("content_base64")].toString().toLatin1()));
    int salida = -1;
    SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &salida);
    EXPECT_EQ(salida, 0);
    return SalidaPrograma(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

} // namespace qvn::test
