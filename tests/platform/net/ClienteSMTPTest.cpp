// The SMTP client against the loopback peer: what arrives, read back by
// python3's email parser, and the sessions it must refuse.
#include <platform/net/ClienteSMTP.h>

#include <support/ServidorSMTPPrueba.h>
#include <support/TempFolder.h>

#include <QDir>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <memory>

using namespace qvn;
using namespace qvn::test;

namespace {

class ClienteSMTP : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        carpetaCertificados = std::make_unique<TempFolder>();
        certificados = std::make_unique<CertificadosPrueba>(carpetaCertificados->Path());
    }
    static void TearDownTestSuite()
    {
        certificados.reset();
        carpetaCertificados.reset();
    }
    void SetUp() override { ASSERT_TRUE(certificados->Creados()); }

    ServidorSMTPPrueba &Peer(ServidorSMTPPrueba::Opciones opciones)
    {
        if (opciones.Modo != QStringLiteral("plano") && opciones.Certificado.isEmpty()) {
            opciones.Certificado = certificados->CertificadoServidor;
            opciones.ClavePrivada = certificados->ClaveServidor;
        }
        peer = std::make_unique<ServidorSMTPPrueba>();
        // Each peer records in its own folder.
        const QString carpeta = registro.File(QString::number(++peers));
        QDir().mkpath(carpeta);
        EXPECT_TRUE(peer->Iniciar(opciones, carpeta));
        return *peer;
    }
    TCuentaSMTP Cuenta(TSeguridadSMTP seguridad, const QString &usuario = {}, const QString &clave = {}) const
    {
        TCuentaSMTP cuenta;
        cuenta.Servidor = QStringLiteral("localhost");
        cuenta.Puerto = peer->Puerto();
        cuenta.Seguridad = seguridad;
        cuenta.Usuario = usuario;
        cuenta.Clave = clave;
        cuenta.ArchivoCA = certificados->CA;
        cuenta.SegundosEspera = 10;
        return cuenta;
    }
    static TMensajeCorreo Mensaje()
    {
        TMensajeCorreo m;
        m.NombreRemitente = QStringLiteral("Talleres Uribe, S.L.");
        m.Remitente = QStringLiteral("envios@uribe.es");
        m.Para = {QStringLiteral("a@x.es")};
        m.Copia = {QStringLiteral("b@x.es")};
        m.CopiaOculta = {QStringLiteral("copias@uribe.es")};
        m.Asunto = QStringLiteral("Nuestro Pedido N.7 – Señor Muñoz");
        m.Texto = QStringLiteral("Adjunto le remitimos el pedido.\r\nUn saludo, ñandú");
        m.ConfirmacionLecturaA = m.Remitente;
        QByteArray binario;
        for (int i = 0; i < 300; ++i)
            binario.append(char(i % 256));
        m.Adjuntos = {{QStringLiteral("Pedido_123.pdf"), binario}, {QStringLiteral("Año 2025 ñ.txt"), "texto"}};
        return m;
    }

    static inline std::unique_ptr<TempFolder> carpetaCertificados;
    static inline std::unique_ptr<CertificadosPrueba> certificados;
    TempFolder registro;
    std::unique_ptr<ServidorSMTPPrueba> peer;
    int peers = 0;
};

struct CasoSesion
{
    const char *Nombre;
    const char *Modo;
    TSeguridadSMTP Seguridad;
    const char *Mecanismo; // "" without AUTH
};

class SesionesSMTP : public ClienteSMTP, public ::testing::WithParamInterface<CasoSesion>
{
};

TEST_P(SesionesSMTP, TheMessageArrivesAsSent)
{
    const CasoSesion &caso = GetParam();
    ServidorSMTPPrueba::Opciones opciones;
    opciones.Modo = QString::fromLatin1(caso.Modo);
    const bool conLogin = *caso.Mecanismo != 0;
    if (conLogin) {
        opciones.Usuario = QStringLiteral("usuario@uribe.es");
        opciones.Clave = QStringLiteral("Clave-Prueba-ñ");
        opciones.Mecanismo = QString::fromLatin1(caso.Mecanismo);
    }
    ServidorSMTPPrueba &servidor = Peer(opciones);
    EnviarCorreoSMTP(Cuenta(caso.Seguridad, opciones.Usuario, opciones.Clave), Mensaje());

    ASSERT_EQ(servidor.Mensajes(), 1);
    const QJsonObject sobre = servidor.Sobre(1);
    EXPECT_EQ(sobre[QStringLiteral("desde")].toString(), QStringLiteral("envios@uribe.es"));
    EXPECT_EQ(sobre[QStringLiteral("para")].toArray(),
              QJsonArray({QStringLiteral("a@x.es"), QStringLiteral("b@x.es"), QStringLiteral("copias@uribe.es")}));
    EXPECT_EQ(sobre[QStringLiteral("tls")].toBool(), caso.Seguridad != TSeguridadSMTP::Ninguna);
    if (conLogin) {
        EXPECT_EQ(sobre[QStringLiteral("mecanismo")].toString(), QString::fromLatin1(caso.Mecanismo));
        EXPECT_TRUE(sobre[QStringLiteral("clave")].toString() == opciones.Clave) << "the password reached AUTH";
    }

    const QJsonObject leido = servidor.Leido(1);
    EXPECT_EQ(leido[QStringLiteral("defects")].toInt(), 0);
    EXPECT_EQ(leido[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/mixed"));
    EXPECT_EQ(leido[QStringLiteral("from")].toString(), QStringLiteral("\"Talleres Uribe, S.L.\" <envios@uribe.es>"));
    EXPECT_EQ(leido[QStringLiteral("to")].toString(), QStringLiteral("a@x.es"));
    EXPECT_EQ(leido[QStringLiteral("cc")].toString(), QStringLiteral("b@x.es"));
    EXPECT_FALSE(leido[QStringLiteral("bcc")].toBool());
    EXPECT_EQ(leido[QStringLiteral("subject")].toString(), Mensaje().Asunto);
    EXPECT_EQ(leido[QStringLiteral("disposition_notification_to")].toString(), QStringLiteral("envios@uribe.es"));
    EXPECT_EQ(leido[QStringLiteral("body")].toString(), Mensaje().Texto);
    const QJsonArray adjuntos = leido[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(adjuntos.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(adjuntos[i][QStringLiteral("filename")].toString(), Mensaje().Adjuntos[i].Nombre);
        EXPECT_EQ(QByteArray::fromBase64(adjuntos[i][QStringLiteral("content_base64")].toString().toLatin1()),
                  Mensaje().Adjuntos[i].Contenido);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SesionesSMTP,
    ::testing::Values(CasoSesion{"Plano", "plano", TSeguridadSMTP::Ninguna, ""},
                      CasoSesion{"StartTlsPlain", "starttls", TSeguridadSMTP::STARTTLS, "PLAIN"},
                      CasoSesion{"StartTlsLogin", "starttls", TSeguridadSMTP::STARTTLS, "LOGIN"},
                      CasoSesion{"TlsImplicitoPlain", "tls", TSeguridadSMTP::TLSImplicito, "PLAIN"},
                      CasoSesion{"TlsImplicitoLogin", "tls", TSeguridadSMTP::TLSImplicito, "LOGIN"}),
    [](const ::testing::TestParamInfo<CasoSesion> &info) { return std::string(info.param.Nombre); });

TEST_F(ClienteSMTP, UnsafeSessionsAreRefusedAndNothingArrives)
{
    struct Caso
    {
        const char *Nombre;
        ServidorSMTPPrueba::Opciones Peer;
        TSeguridadSMTP Seguridad;
        bool ConLogin;
    };
    const auto starttls = [](const QString &cert, const QString &clave, const QString &maxima = {}) {
        ServidorSMTPPrueba::Opciones o;
        o.Modo = QStringLiteral("starttls");
        o.Certificado = cert;
        o.ClavePrivada = clave;
        o.TLSMaxima = maxima;
        return o;
    };
    ServidorSMTPPrueba::Opciones planoConAuth;
    planoConAuth.Usuario = QStringLiteral("u");
    planoConAuth.Clave = QStringLiteral("c");
    const Caso casos[] = {
        {"untrusted CA", starttls(certificados->CertificadoCAAjena, certificados->ClaveCAAjena),
         TSeguridadSMTP::STARTTLS, false},
        {"wrong host name", starttls(certificados->CertificadoOtroHost, certificados->ClaveOtroHost),
         TSeguridadSMTP::STARTTLS, false},
        {"TLS 1.1 only",
         starttls(certificados->CertificadoServidor, certificados->ClaveServidor, QStringLiteral("1.1")),
         TSeguridadSMTP::STARTTLS, false},
        {"login on a peer without STARTTLS", planoConAuth, TSeguridadSMTP::STARTTLS, true},
        {"login asked for without TLS", planoConAuth, TSeguridadSMTP::Ninguna, true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        ServidorSMTPPrueba &servidor = Peer(caso.Peer);
        const TCuentaSMTP cuenta =
            caso.ConLogin ? Cuenta(caso.Seguridad, QStringLiteral("u"), QStringLiteral("c")) : Cuenta(caso.Seguridad);
        EXPECT_THROW(EnviarCorreoSMTP(cuenta, Mensaje()), ESMTPError);
        EXPECT_EQ(servidor.Mensajes(), 0);
    }
}

TEST_F(ClienteSMTP, LineBreaksInHeadersNeverStartAHeader)
{
    ServidorSMTPPrueba &servidor = Peer({});
    TMensajeCorreo m = Mensaje();
    m.Asunto = QStringLiteral("Hola\r\nBcc: intruso@x.es");
    m.NombreRemitente = QStringLiteral("Uribe\r\nX-Falso: 1");
    m.Para = {QStringLiteral("a@x.es\r\n")};
    EnviarCorreoSMTP(Cuenta(TSeguridadSMTP::Ninguna), m);
    ASSERT_EQ(servidor.Mensajes(), 1);
    const QByteArray crudo = servidor.Mensaje(1);
    EXPECT_FALSE(crudo.contains("\nBcc:"));
    EXPECT_FALSE(crudo.contains("\nX-Falso:"));
    const QJsonObject leido = servidor.Leido(1);
    EXPECT_FALSE(leido[QStringLiteral("bcc")].toBool());
    EXPECT_EQ(leido[QStringLiteral("subject_headers")].toInt(), 1);
    EXPECT_EQ(leido[QStringLiteral("subject")].toString(), m.Asunto) << "the text itself arrives whole";
    EXPECT_EQ(leido[QStringLiteral("to")].toString(), QStringLiteral("a@x.es"));
    EXPECT_EQ(leido[QStringLiteral("from")].toString(), QStringLiteral("\"Uribe  X-Falso: 1\" <envios@uribe.es>"));
}

TEST(MensajeCorreo, EncodedWordsKeepLongTextsWhole)
{
    const QString largo = QString(40, QChar(u'ñ'));
    const QByteArray codificado = CodificarEncabezado(largo);
    EXPECT_TRUE(codificado.startsWith("=?UTF-8?B?"));
    QString leido;
    for (const QByteArray &palabra : codificado.split(' ')) {
        const QByteArray limpia = palabra.trimmed();
        leido += QString::fromUtf8(QByteArray::fromBase64(limpia.mid(10, limpia.size() - 12)));
    }
    EXPECT_EQ(leido, largo);
    EXPECT_EQ(CodificarEncabezado(QStringLiteral("Pedido 7")), QByteArray("Pedido 7"));
    EXPECT_EQ(LimpiarDireccionCorreo(QStringLiteral(" a@x.es\t\r\n")), QStringLiteral("a@x.es"));
}

} // namespace
