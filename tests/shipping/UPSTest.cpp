// UPS shipments against the loopback peer: the token form, the shipment and
// label requests, what the note keeps, the labels printed, and the failures.
#include "ServiciosWebFixture.h"

#include <support/ServidorTransportistasPrueba.h>

#include <platform/rtl/JSONOrdenado.h>

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace qvn::test {
namespace {

const char GIF1x1[] = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

QJsonObject TokenUPS()
{
    return RespuestaStub(QStringLiteral("{\"access_token\":\"tok-1\",\"expires_in\":\"14399\"}"));
}
// Id goes into the JSON text unescaped, so it must hold no quote or backslash; a slash, as in
// 1Z/7, is fine. The same value must come back in the label request and in the note's IdEnvio.
QJsonObject EnvioUPS(const QString &Id = QStringLiteral("1Z999"))
{
    return RespuestaStub(
        QStringLiteral("{\"ShipmentResponse\":{\"ShipmentResults\":{\"ShipmentIdentificationNumber\":\"") + Id +
        QStringLiteral("\"}}}"));
}
QJsonObject EtiquetaUPS(const QByteArray &Bytes)
{
    return RespuestaStub(
        QStringLiteral("{\"LabelRecoveryResponse\":{\"LabelResults\":{\"LabelImage\":{\"GraphicImage\":\"") +
        QString::fromLatin1(Bytes.toBase64()) + QStringLiteral("\"}}}}"));
}

// The tests script the peer's answers with Guion, in the order in which the service will ask, run
// an exchange through servicios, and then read back what the peer received by request number,
// counted from 1. The note, the label table and the recorded print jobs show what the exchange
// left behind.
class UPSTest : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        // The peer has to be running before the configuration is written, because DireccionesREST
        // builds its lines from it. A failed assertion here ends SetUp, and the test body is then
        // not run.
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        // Two values need care on the way out: the secret holds a colon, the character that joins
        // user and secret in a Basic header, and grant_type holds a space, which the form must
        // encode.
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=UPS\r\n") + DireccionesREST(servidor) +
                             QStringLiteral("ClientId=cliente\r\nClientSecret=se:creto\r\ngrant_type=client "
                                            "credentials\r\nCopias=1\r\nLogActivado=SI\r\n"));
        Empresa(QStringLiteral("UPDATE CLIENTE SET Telefono = '94 123.45.67/600111222', Direccion = ?"),
                {QString(80, u'd')});
    }
    // Returns the service's result text, empty on success. The account given as CuentaClienteUPS
    // is the ShipperNumber that the shipment request must show, and Tipo picks the label format.
    QString Enviar(const QString &Tipo = QStringLiteral("ZPL"))
    {
        QString resultado;
        servicios->GenerarExpedicion(1, 1, resultado,
                                     QStringLiteral("TipoEtiqueta=") + Tipo +
                                         QStringLiteral("\r\nTipoServicio=11\r\nCodigoPaquete=02\r\n"
                                                        "CuentaClienteUPS=A1B2\r\nPesoPaquete=3\r\n"
                                                        "AltoEtiquetaPulgadas=6\r\nAnchoEtiquetaPulgadas=4\r\n"),
                                     Decimal(100));
        return resultado;
    }
    QString Cabecera(int N, const char *Nombre) const
    {
        return servidor.Peticion(N)[QStringLiteral("cabeceras")].toObject()[QString::fromLatin1(Nombre)].toString();
    }

    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(UPSTest, ElEnvioLaEtiquetaYLoQueGuardaElAlbaran)
{
    servidor.Guion({TokenUPS(), EnvioUPS(), EtiquetaUPS("^XA^FDUPS^XZ")});
    EXPECT_EQ(Enviar(), QString());
    ASSERT_EQ(servidor.Peticiones(), 3);

    // The token form with the client's Basic value.
    EXPECT_EQ(servidor.Peticion(1)[QStringLiteral("cuerpo")].toString(),
              QStringLiteral("grant_type=client%20credentials"));
    // The first colon ends the user, so cliente:se:creto still reads as the user cliente with the
    // secret se:creto.
    EXPECT_EQ(Cabecera(1, "Authorization"),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("cliente:se:creto").toBase64()));
    EXPECT_EQ(Cabecera(1, "Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_EQ(Cabecera(2, "Authorization"), QStringLiteral("Bearer tok-1"));
    EXPECT_EQ(Cabecera(3, "Authorization"), QStringLiteral("Bearer tok-1"));

    // The shipment request, members in UPS's order.
    const QString golden = servidor.Peticion(2)[QStringLiteral("cuerpo")].toString();
    EXPECT_TRUE(golden.startsWith(QLatin1String("{\"ShipmentRequest\":{\"Request\":{\"RequestOption\":\"nonvalidate\","
                                                "\"TransactionReference\":{\"CustomerContext\":\"1\"}},\"Shipment\":"
                                                "{\"Description\":\"\",\"Shipper\":{\"Name\":\"Empresa Uno  Cia\","
                                                "\"TaxIdentificationNumber\":\"B12345678\",\"Phone\":{\"Number\":"
                                                "\"944000000\",\"Extension\":\"\"},\"ShipperNumber\":\"A1B2\"")))
        << golden.toStdString();
    const QJsonObject envio =
        servidor.CuerpoJSON(2)[QStringLiteral("ShipmentRequest")].toObject()[QStringLiteral("Shipment")].toObject();
    const QJsonObject destino = envio[QStringLiteral("ShipTo")].toObject();
    const QJsonArray lineas = destino[QStringLiteral("Address")].toObject()[QStringLiteral("AddressLine")].toArray();
    // The 80-character address is split into lines of at most 35: 35 + 35 + 10 = 80.
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[0].toString().size(), 35);
    EXPECT_EQ(lineas[1].toString().size(), 35);
    EXPECT_EQ(lineas[2].toString().size(), 10);
    // From 94 123.45.67/600111222 the part before the slash is taken and its space and dots are
    // dropped, which leaves 941234567.
    EXPECT_EQ(destino[QStringLiteral("Phone")].toObject()[QStringLiteral("Number")].toString(),
              QStringLiteral("941234567"));
    EXPECT_EQ(destino[QStringLiteral("Address")].toObject()[QStringLiteral("CountryCode")].toString(),
              QStringLiteral("FR"));
    EXPECT_EQ(envio[QStringLiteral("Service")].toObject()[QStringLiteral("Description")].toString(),
              QStringLiteral("UPS Standard"));
    EXPECT_EQ(envio[QStringLiteral("Package")].toArray().size(), 2);
    EXPECT_EQ(envio[QStringLiteral("Package")]
                  .toArray()[0]
                  .toObject()[QStringLiteral("Packaging")]
                  .toObject()[QStringLiteral("Description")]
                  .toString(),
              QStringLiteral("Customer Supplied Package"));

    // The label is asked for by the number that the shipment answer gave, so this call depends on
    // the one before it.
    const QJsonObject etiqueta = servidor.CuerpoJSON(3)[QStringLiteral("LabelRecoveryRequest")].toObject();
    EXPECT_EQ(etiqueta[QStringLiteral("TrackingNumber")].toString(), QStringLiteral("1Z999"));
    EXPECT_TRUE(etiqueta[QStringLiteral("LabelSpecification")].toObject().contains(QStringLiteral("LabelStockSize")));

    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("1Z999"));
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QStringLiteral("Correcta"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT TipoObjeto FROM BLOBTAB WHERE IdObjeto = 'EtiquetaUPS' AND "
                                            "Nombre = 'Etiqueta-1Z999'"))
                  .toString(),
              QStringLiteral("TXT"));
    ASSERT_EQ(impresoras.Jobs.size(), 1);
    EXPECT_EQ(impresoras.Jobs[0].Kind, TRecordingPrintSystem::TJob::TKind::Raw);
    EXPECT_EQ(impresoras.Jobs[0].Data, QByteArray("^XA^FDUPS^XZ"));
    EXPECT_EQ(esperas, QList<int>{1000});

    // The log holds the exchange without the secrets.
    QStringList contenido;
    for (const QFileInfo &a : QDir(logs.Path()).entryInfoList(QDir::Files, QDir::Name)) {
        QFile f(a.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        contenido << QString::fromUtf8(f.readAll());
    }
    // Without this count an empty log folder would pass, since the search below would have nothing
    // to run over.
    ASSERT_EQ(contenido.size(), 2);
    for (const QString &c : contenido)
        for (const char *secreto : {"tok-1", "se:creto", "Y2ykJN86UBzsNAkptzO8if"})
            EXPECT_FALSE(c.contains(QLatin1String(secreto))) << secreto;
}

TEST_F(UPSTest, BultosYFormatosDeEtiqueta)
{
    struct Caso
    {
        int Bultos;
        const char *Tipo;
        int Paquetes;
        bool Tamano;
        TRecordingPrintSystem::TJob::TKind Trabajo;
    };
    // A count of 0 still ships one package. ZPL is printed as a raw job and states its stock size;
    // a GIF is printed as a file and leaves the size out.
    const Caso casos[] = {{3, "ZPL", 3, true, TRecordingPrintSystem::TJob::TKind::Raw},
                          {0, "GIF", 1, false, TRecordingPrintSystem::TJob::TKind::File}};
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Tipo);
        // 12.5 kg keeps the packing list out of it.
        Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroBultos = ?"), {c.Bultos});
        impresoras.Jobs.clear();
        // The QByteArray on one side makes this compare the text; two char pointers would compare
        // addresses.
        servidor.Guion(
            {TokenUPS(), EnvioUPS(),
             EtiquetaUPS(c.Tipo == QByteArray("GIF") ? QByteArray::fromBase64(GIF1x1) : QByteArray("^XA^XZ"))});
        EXPECT_EQ(Enviar(QString::fromLatin1(c.Tipo)), QString());
        // The peer's numbering runs on across rounds and n moves by 3, so the shipment is request
        // 2 and then 5, the label request 3 and then 6.
        const QJsonObject envio = servidor.CuerpoJSON(n + 2)[QStringLiteral("ShipmentRequest")]
                                      .toObject()[QStringLiteral("Shipment")]
                                      .toObject();
        EXPECT_EQ(envio[QStringLiteral("Package")].toArray().size(), c.Paquetes);
        EXPECT_EQ(servidor.CuerpoJSON(n + 3)[QStringLiteral("LabelRecoveryRequest")]
                      .toObject()[QStringLiteral("LabelSpecification")]
                      .toObject()
                      .contains(QStringLiteral("LabelStockSize")),
                  c.Tamano);
        ASSERT_EQ(impresoras.Jobs.size(), 1);
        EXPECT_EQ(impresoras.Jobs[0].Kind, c.Trabajo);
        n += 3;
    }
    // Both rounds ship as 1Z999, so the GIF of the second round must be what is found here, not
    // the TXT stored for the first.
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT TipoObjeto FROM BLOBTAB WHERE IdObjeto = 'EtiquetaUPS'")).toString(),
        QStringLiteral("GIF"));
}

TEST_F(UPSTest, LosFallosAntesDeAceptarNoGuardanNada)
{
    struct Caso
    {
        const char *Nombre;
        QJsonArray Guion;
        const char *Resultado; // the start of the result
    };
    // The answer is held back by 3 while the service waits 1, as set below, so the exchange ends
    // as a connection error.
    QJsonObject tardia = TokenUPS();
    tardia.insert(QStringLiteral("retraso"), 3);
    // With two errors in the body the message comes from the last one, c2. A body that is not JSON
    // is quoted in the result as it came. A cut-off JSON and one without ShipmentResults are
    // scripted with no error status, and both end in the same message about the answer.
    const Caso casos[] = {
        {"token rechazado", {RespuestaStub(QStringLiteral("{\"error\":\"invalid_client\"}"), 401)}, "Error: 401 - "},
        {"dos errores",
         {TokenUPS(), RespuestaStub(QStringLiteral("{\"response\":{\"errors\":[{\"code\":\"c1\",\"message\":\"m1\"},"
                                                   "{\"code\":\"c2\",\"message\":\"m2\"}]}}"),
                                    400)},
         "Error: 400 - code: c2 message: m2"},
        {"500 sin response",
         {TokenUPS(), RespuestaStub(QStringLiteral("<html>caido</html>"), 500)},
         "Error: 500 - <html>"},
        {"respuesta mal formada",
         {TokenUPS(), RespuestaStub(QStringLiteral("{\"ShipmentResponse\":"))},
         "Error: La respuesta"},
        {"sin el miembro",
         {TokenUPS(), RespuestaStub(QStringLiteral("{\"ShipmentResponse\":{}}"))},
         "Error: La respuesta"},
        {"plazo agotado", {tardia}, "Error: Error en la conexión"},
    };
    servicios->SegundosEspera = 1;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        servidor.Guion(c.Guion);
        const QString resultado = Enviar();
        EXPECT_TRUE(resultado.startsWith(QString::fromUtf8(c.Resultado))) << resultado.toStdString();
        // The cases share one database and one print recorder, not cleared between them, so
        // anything a failed attempt left would also fail the cases after it.
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
        EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QString());
        EXPECT_EQ(Etiquetas(), 0);
        EXPECT_TRUE(impresoras.Jobs.isEmpty());
    }
}

TEST_F(UPSTest, UnaEtiquetaFallidaDejaElEnvioParaAnularlo)
{
    // The failure comes after the shipment was accepted, so its number has to stay on the note for
    // the cancellation that follows. The slash in it tests how that number is put into the path.
    servidor.Guion(
        {TokenUPS(), EnvioUPS(QStringLiteral("1Z/7")),
         RespuestaStub(QStringLiteral("{\"response\":{\"errors\":[{\"code\":\"L1\",\"message\":\"sin etiqueta\"}]}}"),
                       400)});
    EXPECT_EQ(Enviar(), QStringLiteral("Error: 400 - code: L1 message: sin etiqueta"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("1Z/7"));
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QStringLiteral("Correcta"));
    // The failed exchange stored no label, so one is put in by hand; otherwise the last check,
    // that none is left, would prove nothing.
    Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, Nombre) VALUES ('ALBARAN', '1', "
                           "'EtiquetaUPS', 'Etiqueta-1Z/7')"));

    // A refused cancellation keeps it; an accepted one clears note and label.
    const int antes = servidor.Peticiones();
    servidor.Guion({TokenUPS(), RespuestaStub(QStringLiteral("{}"), 500)});
    QString resultado;
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("1Z/7"));
    EXPECT_TRUE(resultado.startsWith(QLatin1String("Error: 500"))) << resultado.toStdString();
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("1Z/7"));
    servidor.Guion({TokenUPS(), RespuestaStub(QStringLiteral("{}"))});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("1Z/7"));
    EXPECT_EQ(resultado, QString());
    const QJsonObject anulacion = servidor.Peticion(antes + 4);
    EXPECT_EQ(anulacion[QStringLiteral("metodo")].toString(), QStringLiteral("DELETE"));
    // The slash is sent as %2F; left bare it would split the number into two path segments.
    EXPECT_EQ(anulacion[QStringLiteral("ruta")].toString(), QStringLiteral("/cancelar/1Z%2F7"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QString());
    EXPECT_EQ(Etiquetas(), 0);
}

} // namespace
} // namespace qvn::test
