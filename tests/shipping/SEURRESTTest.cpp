// SEUR over REST against the loopback peer.
#include "ServiciosWebFixture.h"

#include <support/ServidorTransportistasPrueba.h>

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Runs SEUR shipments and cancellations over REST against a scripted peer. A shipment asks for a
// token, sends the shipment with it as a bearer token and fetches the labels by the returned
// shipment code; a cancellation asks for a token of its own first. Scripts therefore begin with
// TokenSEURREST, except where the token itself is refused. The tests follow the codes from the
// replies to the note and the printer, and check that a failed shipment leaves neither a number
// nor a label.
QJsonObject TokenSEURREST()
{
    return RespuestaStub(QStringLiteral("{\"access_token\":\"tok-s\"}"));
}
// The status 201 is part of the acceptance: a 200 is refused. The three ecbs do not depend on the
// number of parcels, which is 2 in the main test.
QJsonObject EnvioSEURREST()
{
    return RespuestaStub(QStringLiteral("{\"data\":{\"shipmentCode\":\"S-1\",\"ecbs\":[\"E1\",\"E2\",\"E3\"]}}"), 201);
}

class SEURRESTTest : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=SEUR_REST\r\n") +
                             DireccionesREST(servidor) +
                             QStringLiteral("grant_type=password\r\nUsuario=u@x\r\nClaveAcceso=c&1\r\n"
                                            "ClientId=id\r\nClientSecret=sec\r\nTipoEtiqueta=ZPL\r\n"));
        // The phone mixes spaces, a hyphen and a slash, and the mail field holds two addresses, to
        // show how both are reduced before sending.
        Empresa(QStringLiteral("UPDATE CLIENTE SET Telefono = '600 11 22-33/94', DirecCorreoElectronico = "
                               "'a-b@x.es;c@y.es', PersonaContacto = 'Jean'"));
    }
    QString Enviar()
    {
        QString resultado;
        // Both accounts are passed on every shipment, so the ccc in the request shows which one
        // the country selected.
        servicios->GenerarExpedicion(1, 1, resultado,
                                     QStringLiteral("TipoServicio=31\r\nCCCNacional=N1\r\nCCCInternacional=I1\r\n"),
                                     Decimal(100));
        return resultado;
    }

    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(SEURRESTTest, ElEnvioSusEtiquetasYLaAnulacion)
{
    Empresa(QStringLiteral("UPDATE ALBARAN SET PesoBruto = 7"));
    servidor.Guion({TokenSEURREST(), EnvioSEURREST(),
                    RespuestaStub(QStringLiteral("{\"data\":[{\"label\":\"") +
                                  QString::fromLatin1(QByteArray("^XA1^XZ").toBase64()) + QStringLiteral("\"}]}"))});
    EXPECT_EQ(Enviar(), QString());
    // The token request is form-encoded: the @ and the & in the credentials must become %40 and
    // %26, or the & would start a new field.
    EXPECT_EQ(servidor.Peticion(1)[QStringLiteral("cuerpo")].toString(),
              QStringLiteral("grant_type=password&username=u%40x&password=c%261&client_id=id&client_secret=sec"));
    const QJsonObject p = servidor.CuerpoJSON(2);
    EXPECT_EQ(p[QStringLiteral("serviceCode")].toString(), QStringLiteral("31"));
    EXPECT_EQ(p[QStringLiteral("paymentType")].toString(), QStringLiteral("P"));
    EXPECT_EQ(p[QStringLiteral("sender")].toObject()[QStringLiteral("ccc")].toString(), QStringLiteral("I1")); // FR
    const QJsonObject receptor = p[QStringLiteral("receiver")].toObject();
    // The phone keeps what precedes the hyphen, without the spaces. The mail keeps the first
    // address and loses its hyphen.
    EXPECT_EQ(receptor[QStringLiteral("phone")].toString(), QStringLiteral("6001122"));
    EXPECT_EQ(receptor[QStringLiteral("email")].toString(), QStringLiteral("ab@x.es"));
    const QJsonArray bultos = p[QStringLiteral("parcels")].toArray();
    ASSERT_EQ(bultos.size(), 2);
    // The note's weight of 7 is shared between the 2 parcels, 3.5 each. The second parcel of note
    // 1 has the reference 1-2.
    EXPECT_EQ(bultos[0].toObject()[QStringLiteral("weight")].toDouble(), 3.5);
    EXPECT_EQ(bultos[1].toObject()[QStringLiteral("packReference")].toString(), QStringLiteral("1-2"));
    EXPECT_EQ(servidor.Peticion(2)[QStringLiteral("cabeceras")].toObject()[QStringLiteral("Authorization")].toString(),
              QStringLiteral("Bearer tok-s"));
    EXPECT_EQ(servidor.Peticion(3)[QStringLiteral("metodo")].toString(), QStringLiteral("GET"));
    EXPECT_EQ(servidor.Peticion(3)[QStringLiteral("ruta")].toString(),
              QStringLiteral("/etiquetas?code=S-1&type=ZPL&entity=EXPEDITIONS&templateType=NORMAL&outputType=LABEL"
                             "&qr=FALSE"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("S-1"));
    // All the ecbs are kept in one column, joined by commas.
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")), QStringLiteral("E1,E2,E3"));
    ASSERT_EQ(impresoras.Jobs.size(), 1);
    EXPECT_EQ(impresoras.Jobs[0].Data, QByteArray("^XA1^XZ"));

    // These become requests 4 and 5: a new token, then the cancellation, whose body lists the
    // shipment code.
    servidor.Guion({TokenSEURREST(), RespuestaStub(QStringLiteral("{}"))});
    QString resultado;
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("S-1"));
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(servidor.CuerpoJSON(5)[QStringLiteral("codes")].toArray(), QJsonArray{QStringLiteral("S-1")});
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Etiquetas(), 0);
}

TEST_F(SEURRESTTest, BultosYCuentaSegunElAlbaran)
{
    Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('ES', 'España', 'ES')"));
    // A weight of 0 is sent as 1 for a parcel, and Spain as the destination selects CCCNacional
    // instead of CCCInternacional.
    Empresa(QStringLiteral("UPDATE ALBARAN SET PesoBruto = 0, NumeroBultos = 2, CodigoPais = 'ES'"));
    // The 400 ends the shipment once its request has been recorded, so the script needs no label
    // and the result is not looked at.
    servidor.Guion({TokenSEURREST(), RespuestaStub(QStringLiteral("{}"), 400)});
    Enviar();
    const QJsonObject p = servidor.CuerpoJSON(2);
    EXPECT_EQ(p[QStringLiteral("sender")].toObject()[QStringLiteral("ccc")].toString(), QStringLiteral("N1"));
    const QJsonArray bultos = p[QStringLiteral("parcels")].toArray();
    ASSERT_EQ(bultos.size(), 2);
    EXPECT_EQ(bultos[1].toObject()[QStringLiteral("weight")].toDouble(), 1);
}

TEST_F(SEURRESTTest, SoloUn201EsUnaAceptacion)
{
    struct Caso
    {
        const char *Nombre;
        QJsonArray Guion;
        const char *Resultado;
    };
    // When several errors come back the detail of the last one, d2, is reported. A refused token
    // is reported with its own status, so that script has one reply. A 201 is still a failure if
    // data.ecbs is absent.
    const Caso casos[] = {
        {"200 en vez de 201",
         {TokenSEURREST(), RespuestaStub(QStringLiteral("{\"data\":{\"shipmentCode\":\"S\"}}"))},
         "Error: 200 - "},
        {"errores",
         {TokenSEURREST(),
          RespuestaStub(QStringLiteral("{\"errors\":[{\"detail\":\"d1\"},{\"detail\":\"d2\"}]}"), 422)},
         "Error: 422 - d2"},
        {"token rechazado", {RespuestaStub(QStringLiteral("{\"error\":\"invalid_grant\"}"), 401)}, "Error: 401 - "},
        {"sin ecbs",
         {TokenSEURREST(), RespuestaStub(QStringLiteral("{\"data\":{\"shipmentCode\":\"S\"}}"), 201)},
         "Error: La respuesta del transportista no contiene data.ecbs"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        servidor.Guion(c.Guion);
        const QString resultado = Enviar();
        EXPECT_TRUE(resultado.startsWith(QString::fromUtf8(c.Resultado))) << resultado.toStdString();
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
        EXPECT_EQ(Etiquetas(), 0);
    }
}

} // namespace
} // namespace qvn::test
