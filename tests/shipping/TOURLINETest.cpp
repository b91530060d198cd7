// TOURLINE against the loopback SOAP peer: the headers and the fields of the
// requests, the parcels and the declared value, text and PDF labels, the
// cancellation, the service types and the failures.
#include "SOAPTransportistas.h"
#include "ServiciosWebFixture.h"

#include <platform/rtl/FormatSettings.h>

#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Runs the carrier module against scripted SOAP replies and checks both what it sent and what it
// left in the database, the print queue and the log. The helpers build the replies for one
// operation each; a test queues them with Guion in the order the module will ask for them, a
// shipment before its labels, and then makes the call. An empty result text means success and a
// failure starts with "Error: ". Requests are numbered from 1, so Peticiones() is also the number
// of the latest one.
QJsonObject RespuestaTOURLINE(const char *Operacion, const QString &Resultado)
{
    const QString op = QString::fromLatin1(Operacion);
    // For "AnulExpedition" this gives an AnulExpeditionResponse element in the tempuri namespace
    // with an AnulExpeditionResult inside it, and Resultado becomes the content of the latter.
    return RespuestaSOAP(u'<' + op + QStringLiteral("Response xmlns=\"http://tempuri.org/\"><") + op +
                         QStringLiteral("Result>") + Resultado + QStringLiteral("</") + op +
                         QStringLiteral("Result></") + op + QStringLiteral("Response>"));
}
// The accepted shipment's code, T-5, is what the tests later look for in the label request, in
// IdEnvio and in the label names.
QJsonObject EnvioTOURLINE()
{
    return RespuestaTOURLINE("PutExpedition",
                             QStringLiteral("<HasError>false</HasError><ShipmentCode>T-5</ShipmentCode>"));
}
// Two labels with different text let a test tell their order and numbering apart.
QJsonObject Textos()
{
    return RespuestaTOURLINE(
        "GetEtiquetaTxt",
        QStringLiteral("<HasError>false</HasError><Label><string>^XA0^XZ</string><string>^XA1^XZ</string>"
                       "</Label>"));
}
// The module is expected to join code and message with a space, giving "Error: E7 Sin cobertura".
QJsonObject ErrorTOURLINE(const char *Operacion)
{
    return RespuestaTOURLINE(Operacion,
                             QStringLiteral("<HasError>true</HasError><ErrorCode>E7</ErrorCode><ErrorMessage>Sin "
                                            "cobertura</ErrorMessage>"));
}

// Adds the loopback peer and a logged-in TOURLINE configuration for carrier 1 to the company
// fixture.
class TOURLINETest : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        // The peer starts before the configuration is written, because its address goes into the
        // URL setting.
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=TOURLINE\r\nUsuario=tu\r\n"
                                        "ClaveAcceso=t0urcl@ve\r\nLogActivado=SI\r\nURL=") +
                             servidor.Url(QStringLiteral("/tourline")) + QStringLiteral("\r\n"));
    }
    // CfgEtiqueta goes first and needs no final line break, since the fixed settings begin with
    // one. The returned text is the module's result, empty when the shipment and its labels went
    // through.
    QString Enviar(const QString &CfgEtiqueta, const Decimal &Total = Decimal::Parse(QStringLiteral("1234.5")).value())
    {
        QString resultado;
        servicios->GenerarExpedicion(1, 1, resultado,
                                     CfgEtiqueta + QStringLiteral("\r\nAgencyClientCode=AG\r\nAgencyOriginCode=OR\r\n"
                                                                  "ClientCode=CC\r\nTipoServicio=48\r\n"),
                                     Total);
        return resultado;
    }
    // A field that was not sent comes back as "<ausente>" while one sent without content comes
    // back empty, so the two cases can be told apart.
    QString CampoPeticion(int N, const char *Nombre) const
    {
        return Campo(Datos(servidor, N), QString::fromLatin1(Nombre));
    }

    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(TOURLINETest, EnvioConEtiquetasDeTexto)
{
    // The workstation writes decimals with a comma (the tests' format): TOURLINE still gets points.
    ASSERT_EQ(FormatSettings().DecimalSeparator, u',');
    servidor.Guion({EnvioTOURLINE(), Textos()});
    // Peso=2,5 must win over the note's 12.5 kg and arrive as 2.5, and TipoEnvio must arrive as
    // FreightTypeCode.
    ASSERT_EQ(Enviar(QStringLiteral("TipoEtiqueta=ZPL\r\nPeso=2,5\r\nTipoEnvio=F1")), QString());
    // The credentials are expected in the SOAP headers of the label request as well as the
    // shipment request.
    for (int n : {1, 2}) {
        const QJsonObject cabeceras = Datos(servidor, n)[QStringLiteral("cabeceras")].toObject();
        EXPECT_EQ(cabeceras[QStringLiteral("UserId")].toString(), QStringLiteral("tu"));
        EXPECT_EQ(cabeceras[QStringLiteral("Password")].toString(), QStringLiteral("t0urcl@ve"));
    }
    QStringList campos;
    for (const QJsonValue &c : Datos(servidor, 1)[QStringLiteral("campos")].toArray())
        campos << c.toArray().at(0).toString() + u'=' + c.toArray().at(1).toString();
    // The whole list is compared in order, so an extra, missing or moved field fails. Angle
    // brackets and ampersands are dropped rather than escaped: "A <B> & C" becomes "A B  C", with
    // two spaces where the ampersand stood.
    EXPECT_EQ(campos, (QStringList{QStringLiteral("AgencyClientCode=AG"),
                                   QStringLiteral("AgencyOriginCode=OR"),
                                   QStringLiteral("ClientCode=CC"),
                                   QStringLiteral("ClientReference=1"),
                                   QStringLiteral("ContactName=Jean"),
                                   QStringLiteral("FreightTypeCode=F1"),
                                   QStringLiteral("IgnoreError=false"),
                                   QStringLiteral("ItemsNum=2"),
                                   QStringLiteral("RecipientAddress=Rue 1"),
                                   QStringLiteral("RecipientCountry=FR"),
                                   QStringLiteral("RecipientName=A B  C"),
                                   QStringLiteral("RecipientPhone=0033 1"),
                                   QStringLiteral("RecipientPostalCode=75001"),
                                   QStringLiteral("RecipientTown=Paris"),
                                   QStringLiteral("ReturnRequired=false"),
                                   QStringLiteral("SenderAddress=Calle Mayor 1"),
                                   QStringLiteral("SenderCountry=ES"),
                                   QStringLiteral("SenderName=Empresa Uno  Cia"),
                                   QStringLiteral("SenderTown=Bilbao"),
                                   QStringLiteral("ShippingDate=2026-07-02T00:00:00"),
                                   QStringLiteral("ShippingType=48"),
                                   QStringLiteral("ShippingValue=1234.5"),
                                   QStringLiteral("Weight=2.5")}));
    EXPECT_EQ(CampoPeticion(2, "AgencyClientCode"), QStringLiteral("AG"));
    EXPECT_EQ(CampoPeticion(2, "ClientCode"), QStringLiteral("CC"));
    EXPECT_EQ(CampoPeticion(2, "ShipmentCode"), QStringLiteral("T-5"));
    EXPECT_EQ(CampoPeticion(2, "ShipmentLabelType"), QStringLiteral("ZPL"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("T-5"));
    // Text labels are numbered from 0, so the first is stored as EtiquetaTOURLINE0 with the name
    // 0Etiqueta-T-5.
    for (int i : {0, 1})
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE IdObjeto = ? AND TipoObjeto = 'TXT'"),
                                 {QStringLiteral("EtiquetaTOURLINE") + QString::number(i)})
                      .toString(),
                  QString::number(i) + QStringLiteral("Etiqueta-T-5"));
    ASSERT_EQ(impresoras.Jobs.size(), 2);
    EXPECT_EQ(impresoras.Jobs[1].Data, QByteArray("^XA1^XZ"));
    // Searching for the start of the password, before its @, finds it however that character might
    // be written in the log.
    for (const QString &log : TextoLogs(logs.Path()))
        EXPECT_FALSE(log.contains(QLatin1String("t0urcl"))) << log.toStdString();
}

TEST_F(TOURLINETest, BultosRetornoYEtiquetasPDF)
{
    struct Caso
    {
        const char *Parametros;
        const char *ItemsNum;
        const char *Retorno;
    };
    // ItemsNum=4 replaces the note's 2 packages, while a NumeroBultos of zero or one that is not a
    // number falls back to those 2. Retorno counts only in capitals: "si" gives false and "SI"
    // gives true.
    const Caso casos[] = {
        {"ItemsNum=4", "4", "false"},
        {"NumeroBultos=0\r\nRetorno=si", "2", "false"},
        {"NumeroBultos=x\r\nRetorno=SI", "2", "true"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Parametros);
        servidor.Guion({EnvioTOURLINE(), Textos()});
        ASSERT_EQ(Enviar(QString::fromLatin1(c.Parametros)), QString());
        // A send makes two requests, shipment and then labels, so the shipment is the last but
        // one: after the first case there are 2 requests and n is 1.
        const int n = servidor.Peticiones() - 1;
        EXPECT_EQ(CampoPeticion(n, "ItemsNum"), QString::fromLatin1(c.ItemsNum));
        EXPECT_EQ(CampoPeticion(n, "ReturnRequired"), QString::fromLatin1(c.Retorno));
        // Without TipoEnvio the field is left out altogether, not sent empty.
        EXPECT_EQ(CampoPeticion(n, "FreightTypeCode"), QStringLiteral("<ausente>"));
    }

    // Two PDF documents are numbered 1 and 2.
    Empresa(QStringLiteral("DELETE FROM BLOBTAB"));
    // The cases above printed labels too; clearing their jobs makes the count below belong to the
    // PDF send alone.
    impresoras.Jobs.clear();
    // Image labels travel as base64 inside the XML, and the print jobs must hold the decoded
    // bytes.
    const auto b64 = [](const char *T) { return QString::fromLatin1(QByteArray(T).toBase64()); };
    servidor.Guion({EnvioTOURLINE(), RespuestaTOURLINE("GetEtiquetaImg",
                                                       QStringLiteral("<HasError>false</HasError><Label><string>") +
                                                           b64("%PDF-1.4 uno") + QStringLiteral("</string><string>") +
                                                           b64("%PDF-1.4 dos") + QStringLiteral("</string></Label>"))});
    ASSERT_EQ(Enviar(QStringLiteral("TipoEtiqueta=PDF")), QString());
    EXPECT_EQ(CampoPeticion(servidor.Peticiones(), "ImageFormat"), QStringLiteral("PDF"));
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE IdObjeto = 'EtiquetaTOURLINE2'")).toString(),
        QStringLiteral("2Etiqueta-T-5"));
    ASSERT_EQ(impresoras.Jobs.size(), 2);
    EXPECT_EQ(impresoras.Jobs[0].Data, QByteArray("%PDF-1.4 uno"));
    EXPECT_EQ(impresoras.Jobs[1].Data, QByteArray("%PDF-1.4 dos"));

    // No parcels at all: nothing sent.
    Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroBultos = 0"));
    // With the note at 0 there is no quantity left to fall back on, so the call must stop before
    // contacting the peer; the unchanged count proves it.
    const int antes = servidor.Peticiones();
    EXPECT_EQ(Enviar(QString()), QStringLiteral("Error: No se ha especificado la cantidad de Bultos."));
    EXPECT_EQ(servidor.Peticiones(), antes);
}

TEST_F(TOURLINETest, RechazosYFallos)
{
    QJsonObject tardia = EnvioTOURLINE();
    // The delay of 3 has to exceed the SegundosEspera of 1 set below, so the module gives up
    // before the reply arrives.
    tardia.insert(QStringLiteral("retraso"), 3);
    struct Caso
    {
        const char *Nombre;
        QJsonArray Guion;
        const char *Resultado;
        const char *IdEnvio;
    };
    // In the last case the shipment was accepted and only its labels failed, so the error is
    // reported but T-5 must stay on the note. The other three fail earlier and leave IdEnvio
    // empty.
    const Caso casos[] = {
        {"envío rechazado", {ErrorTOURLINE("PutExpedition")}, "Error: E7 Sin cobertura", ""},
        {"respuesta sin resultado",
         {RespuestaSOAP(QStringLiteral("<PutExpeditionResponse/>"))},
         "Error: La respuesta",
         ""},
        {"plazo agotado", {tardia}, "Error: ", ""},
        {"etiqueta rechazada", {EnvioTOURLINE(), ErrorTOURLINE("GetEtiquetaTxt")}, "Error: E7 Sin cobertura", "T-5"},
    };
    servicios->SegundosEspera = 1;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        // Clearing the code before each send means that whatever the column holds afterwards was
        // written by that case.
        Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = ''"));
        servidor.Guion(c.Guion);
        const QString resultado = Enviar(QString());
        // Only the beginning is compared, which leaves the wording of the time-out error open.
        EXPECT_TRUE(resultado.startsWith(QString::fromUtf8(c.Resultado))) << resultado.toStdString();
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString::fromLatin1(c.IdEnvio));
        EXPECT_EQ(Etiquetas(), 0);
    }
}

TEST_F(TOURLINETest, AnulacionYTiposDeServicio)
{
    // Cancelling takes its client data from the configuration stored on the note, and
    // CodigoCliente there must reach the peer as ClientCode, hence C2 below.
    Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = 'T-5', CfgEtiquetaServicioWeb = ?"),
            {QStringLiteral("AgencyClientCode=AG\r\nCodigoCliente=C2\r\n")});
    // One stored label makes it visible whether a cancellation keeps or deletes the note's labels.
    Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre) VALUES "
                           "('ALBARAN', '1', 'EtiquetaTOURLINE0', 'TXT', '0Etiqueta-T-5')"));
    QString resultado;
    servidor.Guion({ErrorTOURLINE("AnulExpedition")});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("T-5"));
    EXPECT_EQ(resultado, QStringLiteral("Error: E7 Sin cobertura"));
    EXPECT_EQ(CampoPeticion(1, "ClientCode"), QStringLiteral("C2"));
    EXPECT_EQ(CampoPeticion(1, "ShipmentCode"), QStringLiteral("T-5"));
    // An empty text here means that the element was sent without content; a missing one would read
    // "<ausente>".
    EXPECT_EQ(CampoPeticion(1, "ShipmentType"), QString());
    // A refused cancellation must leave the stored label alone; only the accepted one below
    // removes it and empties IdEnvio.
    EXPECT_EQ(Etiquetas(), 1);
    servidor.Guion({RespuestaTOURLINE("AnulExpedition", QStringLiteral("<HasError>false</HasError>"))});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("T-5"));
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Etiquetas(), 0);

    // The R service sits between two E ones, so the result shows both that it is filtered out and
    // that the others keep the order of the reply.
    servidor.Guion({RespuestaTOURLINE(
        "GetServices",
        QStringLiteral("<HasError>false</HasError><Services><Service><ShipmentType>E</ShipmentType><ShippingTypeCode>48"
                       "</ShippingTypeCode><ShippingTypeDescription>48 horas</ShippingTypeDescription></Service>"
                       "<Service><ShipmentType>R</ShipmentType><ShippingTypeCode>R1</ShippingTypeCode>"
                       "<ShippingTypeDescription>Recogida</ShippingTypeDescription></Service><Service><ShipmentType>E"
                       "</ShipmentType><ShippingTypeCode>24</ShippingTypeCode><ShippingTypeDescription>24 horas"
                       "</ShippingTypeDescription></Service></Services>"))});
    // The configuration is passed as an argument this time, so ClientCode must be CC and not the
    // C2 stored on the note.
    servicios->ConsultarTiposServicio(1, 1, resultado, QStringLiteral("AgencyClientCode=AG\r\nClientCode=CC"),
                                      Decimal());
    // Each line is code, hyphen and description; CRLF separates the lines and none follows the
    // last.
    EXPECT_EQ(resultado, QStringLiteral("48-48 horas\r\n24-24 horas"));
    EXPECT_EQ(CampoPeticion(servidor.Peticiones(), "ClientCode"), QStringLiteral("CC"));
}

} // namespace
} // namespace qvn::test
