// REST calls against the loopback peer, the base64
// and SHA-1 helpers and the WS-Security header.
#include "ServiciosWebFixture.h"

#include <shipping/WSSecurity.h>
#include <support/ServidorTransportistasPrueba.h>

#include <platform/os/Clock.h>
#include <platform/rtl/JSONOrdenado.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTimeZone>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Sends REST requests through servicios to a peer on the loopback address, then compares what the
// peer received and what the caller got back. A test with the fixture starts the peer first,
// scripts replies with Guion where it needs special ones, makes the call and looks the request up
// by its number, counted from 1. The plain tests further down need no peer: they check the Base64
// and SHA-1 helpers and compare a whole WS-Security header, with the time and the nonce fixed so
// that the text is repeatable.
class PeticionesRESTTest : public ServiciosWebFixture
{
protected:
    // Declared before servidor, so it is destroyed after it and the folder handed to Iniciar
    // outlives the peer.
    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(PeticionesRESTTest, ElMetodoLasCabecerasYElCuerpo)
{
    ASSERT_TRUE(servidor.Iniciar(registros.Path()));
    // z goes in before a and the expected body keeps that order, where a QJsonObject would sort
    // its keys. The ñ must arrive as an ASCII escape with upper-case hex digits.
    TJSONOrdenado cuerpo;
    cuerpo[QStringLiteral("z")] = QStringLiteral("1");
    cuerpo[QStringLiteral("a")] = QStringLiteral("ñ");
    struct Caso
    {
        const char *Metodo, *Http;
        bool ConCuerpo;
    };
    // DEL is the name that yields an HTTP DELETE, while the string DELETE goes out as a GET. The
    // GET rows expect an empty body although cuerpo is passed in every case.
    const Caso casos[] = {{"POST", "POST", true},
                          {"PUT", "PUT", true},
                          {"GET", "GET", false},
                          {"DEL", "DELETE", true},
                          {"DELETE", "GET", false}};
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Metodo);
        const TMDServiciosWeb_RespuestaServicioWeb r =
            servicios->PeticionREST(servidor.Url(QStringLiteral("/envios/1")), QStringLiteral("tk"), QString(), &cuerpo,
                                    QString::fromLatin1(c.Metodo));
        EXPECT_EQ(r.StatusCode, 200);
        const QJsonObject p = servidor.Peticion(++n);
        EXPECT_EQ(p[QStringLiteral("metodo")].toString(), QString::fromLatin1(c.Http));
        EXPECT_EQ(p[QStringLiteral("ruta")].toString(), QStringLiteral("/envios/1"));
        EXPECT_EQ(p[QStringLiteral("cuerpo")].toString(),
                  c.ConCuerpo ? QStringLiteral("{\"z\":\"1\",\"a\":\"\\u00F1\"}") : QString());
        const QJsonObject h = p[QStringLiteral("cabeceras")].toObject();
        EXPECT_EQ(h[QStringLiteral("Authorization")].toString(), QStringLiteral("Bearer tk"));
        EXPECT_EQ(h[QStringLiteral("Accept")].toString(), QStringLiteral("*/*"));
        EXPECT_FALSE(h.contains(QStringLiteral("Token")));
    }
}

TEST_F(PeticionesRESTTest, LasRespuestasQuedanEnElRegistro)
{
    ASSERT_TRUE(servidor.Iniciar(registros.Path()));
    servidor.Guion(
        {QJsonObject{{QStringLiteral("cuerpo"), QStringLiteral("[1,2]")}},
         QJsonObject{{QStringLiteral("estado"), 400}, {QStringLiteral("cuerpo"), QStringLiteral("{\"response\":{}}")}},
         QJsonObject{{QStringLiteral("estado"), 500},
                     {QStringLiteral("cuerpo"), QStringLiteral("<html>")},
                     {QStringLiteral("tipo"), QStringLiteral("text/html")}}});
    TMDServiciosWeb_RespuestaServicioWeb r = servicios->PeticionRESTGet(servidor.Url(QStringLiteral("/a")), {});
    // A top-level array lands in JSONContentArray and leaves JSONContent undefined, so a caller
    // has to look at the member that suits the reply.
    EXPECT_TRUE(r.JSONContentArray.isArray());
    EXPECT_TRUE(r.JSONContent.isUndefined());
    EXPECT_TRUE(servidor.Peticion(1)[QStringLiteral("cabeceras")]
                    .toObject()
                    .value(QStringLiteral("Authorization"))
                    .isUndefined());
    r = servicios->PeticionRESTGet(servidor.Url(QStringLiteral("/a")), {});
    EXPECT_EQ(r.StatusCode, 400);
    EXPECT_TRUE(r.JSONContent.isObject());
    r = servicios->PeticionRESTGet(servidor.Url(QStringLiteral("/a")), {});
    EXPECT_EQ(r.StatusCode, 500);
    // Text that is not JSON leaves both JSON members undefined but stays readable in
    // StringContent.
    EXPECT_EQ(r.StringContent, QStringLiteral("<html>"));
    EXPECT_TRUE(r.JSONContent.isUndefined());
    EXPECT_TRUE(r.JSONContentArray.isUndefined());
    // No peer there: a transport failure, no exception.
    r = servicios->PeticionRESTGet(QStringLiteral("http://127.0.0.1:1/x"), {});
    EXPECT_EQ(r.StatusCode, -1);
    EXPECT_FALSE(r.MsgError.isEmpty());
}

TEST(AyudasTransportistas, Base64YSHA1)
{
    TempFolder carpeta;
    const QString archivo = carpeta.Path() + QStringLiteral("/a.bin");
    // 58 bytes need 20 groups of three, the last one padded, so 80 characters: a line of 76, CRLF
    // and the remaining 4, with no CRLF at the end. An empty file gives an empty string, while a
    // missing one throws.
    for (const auto &[bytes, esperado] : {std::pair{58, QStringLiteral("76+CRLF+4")}, std::pair{0, QString()}}) {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(bytes, 'x'));
        f.close();
        const QString b64 = TMDServiciosWeb::ArchivoEnBase64(archivo);
        if (bytes == 0)
            EXPECT_EQ(b64, QString());
        else {
            EXPECT_EQ(b64.size(), 76 + 2 + 4);
            EXPECT_EQ(b64.mid(76, 2), QStringLiteral("\r\n"));
        }
    }
    EXPECT_THROW(TMDServiciosWeb::ArchivoEnBase64(carpeta.Path() + QStringLiteral("/no")), Exception);
    // The ñ is hashed as the single byte F1, not as its two UTF-8 bytes C3 B1, and the digest is
    // in lower-case hex.
    EXPECT_EQ(TMDServiciosWeb::HashSHA1(QStringLiteral("ñ")),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray("\xF1"), QCryptographicHash::Sha1).toHex()));
    EXPECT_EQ(TMDServiciosWeb::HashSHA1(QStringLiteral("abc")),
              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
}

TEST(WSSecurity, LaCabeceraDeReferencia)
{
    // The 5 milliseconds show that Created pads them to three digits, .005Z. Reset follows as soon
    // as the token exists, so the fixed time does not reach other tests.
    Clock::Set(QDateTime(QDate(2026, 7, 1), QTime(12, 0, 0, 5), QTimeZone::utc()));
    TUsernameToken t =
        NuevoUsernameToken(QStringLiteral("EyfumphlWlwml-8"), QStringLiteral("usuario"), QStringLiteral("cl<ve"));
    Clock::Reset();
    EXPECT_EQ(QByteArray::fromBase64(t.Nonce.toLatin1()).size(), 16);
    EXPECT_NE(NuevoUsernameToken(QString(), QString(), QString()).Nonce, t.Nonce);
    EXPECT_EQ(t.Created, QStringLiteral("2026-07-01T12:00:00.005Z"));
    // The nonce differs from token to token, as checked above, so a known one replaces it before
    // the exact comparison.
    t.Nonce = QStringLiteral("bm9uY2U=");
    QString texto;
    QXmlStreamWriter xml(&texto);
    xml.writeStartElement(QStringLiteral("h"));
    xml.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("soapenv"));
    // The start tag of h is still open here, which is why xmlns:wsse ends up on it. The angle
    // bracket in the password must come out escaped.
    EscribirCabeceraSeguridad(xml, QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), t);
    xml.writeEndElement();
    EXPECT_EQ(
        texto,
        QStringLiteral(
            "<h xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:wsse=\"http://docs.oasis-open.org/"
            "wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\"><wsse:Security soapenv:mustUnderstand=\"1\">"
            "<wsse:UsernameToken xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/"
            "oasis-200401-wss-wssecurity-utility-1.0.xsd\" wsu:Id=\"EyfumphlWlwml-8\">"
            "<wsse:Username>usuario</wsse:Username>"
            "<wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
            "oasis-200401-wss-username-token-profile-1.0#PasswordText\">cl&lt;ve</wsse:Password>"
            "<wsse:Nonce EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
            "oasis-200401-wss-soap-message-security-1.0#Base64Binary\">bm9uY2U=</wsse:Nonce>"
            "<wsu:Created>2026-07-01T12:00:00.005Z</wsu:Created></wsse:UsernameToken></wsse:Security></h>"));
}

} // namespace
} // namespace qvn::test
