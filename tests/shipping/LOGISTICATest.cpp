// The logistics operator against the loopback peer.
#include "ServiciosWebFixture.h"

#include <support/ServidorTransportistasPrueba.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Lower-case hexadecimal digest, the form in which the CheckSum field is compared below.
QString Sha1(const QByteArray &Texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(Texto, QCryptographicHash::Sha1).toHex());
}

class LOGISTICATest : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=LOGISTICA\r\nURL=") +
                             servidor.Url(QStringLiteral("/logistica")) +
                             QStringLiteral("\r\nUsuario=PRV\r\nClaveAcceso=llave\r\nLogActivado=SI\r\n"));
        // Differs from the 5 parcels passed by the first test, so that test shows the parameter
        // winning over the note.
        Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroBultos = 3"));
    }
    // Sends note 1 and returns the message, which is empty on success. The default supplies the
    // service that appears as Schedule.
    QString Enviar(const QString &Parametros = QStringLiteral("TipoServicio=24\r\n"))
    {
        QString resultado;
        servicios->GenerarExpedicion(1, 1, resultado, Parametros, Decimal(100));
        return resultado;
    }

    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(LOGISTICATest, ExpedicionesEtiquetasYSumaDeControl)
{
    const QString pdf = QString::fromLatin1(QByteArray("%PDF-1.4 %%EOF").toBase64());
    // The flags come once as a boolean and once as the text "True"; both have to be accepted.
    // Besides one label per shipment, the reply carries a document with all of them.
    servidor.Guion(
        {RespuestaStub(QStringLiteral("{\"ResultOK\":true,\"Expeditions\":[{\"ResultOK\":true,\"ExpeditionId\":"
                                      "\"X1\",\"ContentLabelOK\":true,\"ContentLabel\":\"") +
                       pdf +
                       QStringLiteral("\"},{\"ResultOK\":true,\"ExpeditionId\":\"X2\",\"ContentLabelOK\":\"True\","
                                      "\"ContentLabel\":\"") +
                       pdf + QStringLiteral("\"}],\"ContentAllLabelsOK\":true,\"ContentAllLabels\":\"") + pdf +
                       QStringLiteral("\"}"))});
    EXPECT_EQ(Enviar(QStringLiteral("TipoServicio=24\r\nNumeroBultos=5\r\n")), QString());
    const QString golden = servidor.Peticion(1)[QStringLiteral("cuerpo")].toString();
    // Compares the raw text because parsing would lose the order of the keys. The digits in the
    // checksum stay 31 even though the parameter raises Packages to 5.
    EXPECT_TRUE(golden.startsWith(QStringLiteral("{\"Header\":{\"ProviderCode\":\"PRV\",\"CheckSum\":\"") +
                                  Sha1("PRV31llave") +
                                  QStringLiteral("\",\"RequestType\":1,\"NeedLabels\":true},\"Expeditions\":[{")))
        << golden.toStdString();
    const QJsonObject x = servidor.CuerpoJSON(1)[QStringLiteral("Expeditions")].toArray()[0].toObject();
    EXPECT_EQ(x[QStringLiteral("PickupDate")].toString(), QStringLiteral("2026-07-02T10:30:00.000"));
    // Checked in the raw text to prove that 24 is sent as a number, without quotes.
    EXPECT_TRUE(golden.contains(QLatin1String("\"Schedule\":24,")));
    EXPECT_EQ(x[QStringLiteral("Packages")].toInt(), 5);
    EXPECT_EQ(x[QStringLiteral("Kilos")].toDouble(), 12.5);
    // With several shipments in a reply, the note keeps the identifier of the last one.
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("X2"));
    // Labels are numbered from 0 here. The document with all the labels comes last, as number 2,
    // and is stored under the last identifier, X2.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM BLOBTAB WHERE Nombre IN ('0Etiqueta-X1', "
                                            "'1Etiqueta-X2', '2Etiqueta-X2')"))
                  .toInt(),
              3);
    EXPECT_EQ(impresoras.Jobs.size(), 3);

    // A bare ResultOK is enough for a cancellation, whereas the same reply to a shipment is an
    // error for lack of Expeditions.
    servidor.Guion({RespuestaStub(QStringLiteral("{\"ResultOK\":true}"))});
    QString resultado;
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("X2"));
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(servidor.CuerpoJSON(2)[QStringLiteral("Header")].toObject()[QStringLiteral("CheckSum")].toString(),
              Sha1("PRV02llave"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
}

TEST_F(LOGISTICATest, UnRechazoNoGuardaNada)
{
    struct Caso
    {
        const char *Respuesta, *Resultado;
    };
    // The general error is written as code-message, then the message of each rejected shipment
    // follows; the accepted one in the middle adds nothing. That gives "c-m, m1, m2". "False" and
    // "false" as text count as a refusal.
    const Caso casos[] = {
        {"{\"ResultOK\":\"False\",\"ErrorCode\":\"c\",\"MsgKO\":\"m\",\"Expeditions\":[{\"ResultOK\":false,"
         "\"MsgKO\":\"m1\"},{\"ResultOK\":true},{\"ResultOK\":\"false\",\"MsgKO\":\"m2\"}]}",
         "Error: c-m, m1, m2"},
        {"{\"ResultOK\":true}", "Error: La respuesta del transportista no contiene Expeditions"},
        {"[1]", "Error: La respuesta del transportista no es un objeto JSON (HTTP 200)"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Respuesta);
        servidor.Guion({RespuestaStub(QString::fromUtf8(c.Respuesta))});
        EXPECT_EQ(Enviar(), QString::fromUtf8(c.Resultado));
        // One accepted shipment among rejected ones is not enough to store an identifier or a
        // label.
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
        EXPECT_EQ(Etiquetas(), 0);
    }
}

} // namespace
} // namespace qvn::test
