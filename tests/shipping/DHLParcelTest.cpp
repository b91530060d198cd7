// DHL Parcel against the loopback peer.
#include "ServiciosWebFixture.h"

#include <support/ServidorTransportistasPrueba.h>

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Sends and cancels a shipment with the DHLParcel provider against a scripted local HTTP server,
// then checks the requests received, the delivery note's columns, the stored label and the print
// jobs. Replies queued with Guion are used in request order, and sending and cancelling both log
// in first, so their scripts open with a login reply. Request numbers start at 1 and keep counting
// across scripts, which makes the cancellation itself request 4.
QJsonObject Login()
{
    return RespuestaStub(QStringLiteral("\"tok-p\""));
}

class DHLParcelTest : public ServiciosWebFixture
{
protected:
    // The server must be running before the configuration is written, since both service addresses
    // come from it. If it can't start, ASSERT_TRUE leaves SetUp and the test body is skipped.
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=DHLParcel\r\nURLAutenticacion=") +
                             servidor.Url(QStringLiteral("/login")) + QStringLiteral("\r\nURL=") +
                             servidor.Url(QStringLiteral("/envios")) +
                             QStringLiteral("\r\nUsuario=cuenta\r\nClaveAcceso=clave-p\r\n"));
    }
    QString Enviar(const QString &Parametros)
    {
        QString resultado;
        servicios->GenerarExpedicion(1, 1, resultado, QStringLiteral("CodigoCliente=C9\r\n") + Parametros,
                                     Decimal(100));
        return resultado;
    }

    // Declared before the server so that it is destroyed after it: the server is started on this
    // folder's path.
    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(DHLParcelTest, ElEnvioConSuEtiquetaYLaAnulacion)
{
    servidor.Guion(
        {Login(), RespuestaStub(QStringLiteral("{\"Tracking\":\"P77\",\"Label\":\"") +
                                QString::fromLatin1(QByteArray("^XAp^XZ").toBase64()) + QStringLiteral("\"}"))});
    EXPECT_EQ(Enviar(QStringLiteral("TipoEtiqueta=pdf\r\nTipoPortes=Debidos\r\nNumeroBultos=3\r\nPeso=4,5\r\n")),
              QString());
    EXPECT_EQ(servidor.CuerpoJSON(1), (QJsonObject{{QStringLiteral("Username"), QStringLiteral("cuenta")},
                                                   {QStringLiteral("Password"), QStringLiteral("clave-p")}}));
    // The login body is a quoted JSON string, so its quotes must be gone before the token enters
    // the header.
    EXPECT_EQ(servidor.Peticion(2)[QStringLiteral("cabeceras")].toObject()[QStringLiteral("Authorization")].toString(),
              QStringLiteral("Bearer tok-p"));
    const QJsonObject p = servidor.CuerpoJSON(2);
    EXPECT_EQ(p[QStringLiteral("Customer")].toString(), QStringLiteral("C9"));
    EXPECT_EQ(p[QStringLiteral("Quantity")].toInt(), 3);
    // The decimal comma of Peso=4,5 must become the JSON number 4.5.
    EXPECT_EQ(p[QStringLiteral("Weight")].toDouble(), 4.5);
    EXPECT_EQ(p[QStringLiteral("CODExpenses")].toString(), QStringLiteral("Debidos"));
    EXPECT_EQ(p[QStringLiteral("Format")].toString(), QStringLiteral("pdf"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("P77"));
    // "pdf" is not "PDF": a printer-language label sent raw.
    ASSERT_EQ(impresoras.Jobs.size(), 1);
    EXPECT_EQ(impresoras.Jobs[0].Kind, TRecordingPrintSystem::TJob::TKind::Raw);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT TipoObjeto FROM BLOBTAB WHERE IdObjeto = 'EtiquetaDHLParcel'"))
                  .toString(),
              QStringLiteral("TXT"));

    servidor.Guion({Login(), RespuestaStub(QStringLiteral("{}"))});
    QString resultado;
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("P77"));
    EXPECT_EQ(resultado, QString());
    // Cancelling is a GET whose Action=DELETE travels in the query string.
    EXPECT_EQ(servidor.Peticion(4)[QStringLiteral("metodo")].toString(), QStringLiteral("GET"));
    EXPECT_EQ(servidor.Peticion(4)[QStringLiteral("ruta")].toString(),
              QStringLiteral("/envios?Year=0&Tracking=P77&Action=DELETE"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    // Waits add up over both operations: four of 5000, as many as the requests, and the label's
    // 1000 between sending and cancelling.
    EXPECT_EQ(esperas, (QList<int>{5000, 5000, 1000, 5000, 5000}));
}

TEST_F(DHLParcelTest, LosPortesDelAlbaranYLosFallos)
{
    Empresa(QStringLiteral("UPDATE ALBARAN SET TipoPortes = 'Debidos'"));
    servidor.Guion({Login(), RespuestaStub(QStringLiteral("{\"Message\":\"Cliente desconocido\"}"), 400)});
    EXPECT_EQ(Enviar(QString()), QStringLiteral("Error: Cliente desconocido"));
    // Without parameters the note supplies the values: its Debidos goes out as D, whereas Debidos
    // given as a parameter is sent unchanged.
    EXPECT_EQ(servidor.CuerpoJSON(2)[QStringLiteral("CODExpenses")].toString(), QStringLiteral("D"));
    EXPECT_EQ(servidor.CuerpoJSON(2)[QStringLiteral("Quantity")].toInt(), 2);

    servidor.Guion({RespuestaStub(QStringLiteral("{\"Message\":\"Credenciales\"}"), 401)});
    EXPECT_TRUE(Enviar(QString()).startsWith(QLatin1String("Error: 401 - "))) << "a refused login is reported";
    EXPECT_TRUE(
        Enviar(QStringLiteral("NumeroBultos=2,5\r\n")).startsWith(QStringLiteral("Error: El parámetro NumeroBultos")));
    // None of the three failures may leave a shipment number or a label behind.
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Etiquetas(), 0);
}

} // namespace
} // namespace qvn::test
