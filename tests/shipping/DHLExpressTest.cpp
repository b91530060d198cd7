// DHL Express against the loopback SOAP peer: the shipment request and its
// security header, what a reply leaves on the note, the cancellation of a
// courier pickup, the service types, paperless trade and the failures.
#include "ServiciosWebFixture.h"

#include <shipping/ServiciosSOAP.h>
#include <support/ServidorTransportistasPrueba.h>

#include <genew/forms/Lanzador.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/MetaClass.h>

#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Runs shipments, cancellations and rate queries for DHL Express against a local server and checks
// the request XML, the note's columns, the stored labels and the print jobs. Each test queues its
// replies first, calls servicios and then reads the recorded requests, numbered from 1 in each
// test. What is sent is put together from the configuration written by Cfg, the parameters given
// to Enviar and the data of the note and its customer. The paperless test also registers a small
// form that produces the customs PDF, and withdraws it after the send.
QString Sobre(const QString &Cuerpo)
{
    return QStringLiteral(
               "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>") +
           Cuerpo + QStringLiteral("</soapenv:Body></soapenv:Envelope>");
}
// Cuerpo may use the soapenv prefix without declaring it, because Sobre declares it on the
// envelope; the fault case depends on that. Estado is the HTTP status, 500 for a fault.
QJsonObject RespuestaDHLExpress(const QString &Cuerpo, int Estado = 200)
{
    return QJsonObject{{QStringLiteral("estado"), Estado},
                       {QStringLiteral("cuerpo"), Sobre(Cuerpo)},
                       {QStringLiteral("tipo"), QStringLiteral("text/xml; charset=utf-8")}};
}
// The reply carries both a waybill, W123, and a booking number, PRG1, so it serves regular and
// courier sends alike; the pickup type decides which becomes the id. The second label names no
// format, yet it must be stored as PDF like the first. The message element has a prefix here and
// none in the error replies, so both forms have to be understood.
QJsonObject EnvioAceptadoDHLExpress()
{
    const QString pdf = QString::fromLatin1(QByteArray("%PDF-1.4 etiqueta %%EOF").toBase64());
    return RespuestaDHLExpress(
        QStringLiteral("<ser:ShipmentResponse xmlns:ser=\"http://scxgxtt.phx-dc.dhl.com/euExpressRateBook/"
                       "ShipmentMsgResponse\"><Notification code=\"0\"><Message/></Notification><PackagesResult>"
                       "<PackageResult number=\"1\"><TrackingNumber>T1</TrackingNumber></PackageResult>"
                       "<PackageResult number=\"2\"><TrackingNumber>T2</TrackingNumber></PackageResult>"
                       "</PackagesResult><LabelImage><LabelImageFormat>PDF</LabelImageFormat><GraphicImage>") +
        pdf + QStringLiteral("</GraphicImage></LabelImage><LabelImage><GraphicImage>") + pdf +
        QStringLiteral("</GraphicImage></LabelImage><ShipmentIdentificationNumber>W123"
                       "</ShipmentIdentificationNumber><DispatchConfirmationNumber>PRG1"
                       "</DispatchConfirmationNumber></ser:ShipmentResponse>"));
}

// The delivery-note listing until it lands: a one-page PDF of the note at
// the address after "PDF:".
class TfPRUEBALALB : public TForm
{
    // This brings in the declaration of StaticMetaClass, whose body stands after the class.
    QVN_PUBLISHED
public:
    // The name handed to TForm is the one the paperless test registers the class under.
    explicit TfPRUEBALALB(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFACTLALB")) {}
    QString Impresora;
    bool Aduana = false;
    QString ImpresoraListadoAlbaran() const { return Impresora; }
    void SetImpresoraListadoAlbaran(const QString &V) { Impresora = V; }
    bool ListadoAlbaranAduana() const { return Aduana; }
    void SetListadoAlbaranAduana(bool V) { Aduana = V; }
    // Both properties must be set before the click. Without the customs flag or a "PDF:" printer
    // it returns without an error and no file appears.
    void pbListarClick(TComponent *)
    {
        if (!Aduana || !Impresora.startsWith(QLatin1String("PDF:")))
            return;
        // Skips the four characters of the prefix: "PDF:/tmp/a.pdf" writes /tmp/a.pdf.
        QPdfWriter pdf(Impresora.mid(4));
        // Declared after the writer, so it is destroyed first and finishes painting while the
        // writer still exists.
        QPainter p(&pdf);
        p.drawText(100, 100, QStringLiteral("Albarán"));
    }
};

} // namespace

// The form's type is local to these tests, so other code can reach its click and its two
// properties only through the names published here. A changed name would compile and fail only
// when it is looked up. The definition stands outside the unnamed namespace, in the namespace that
// encloses it, which C++ allows for a member already declared in its class.
const TMetaClass &TfPRUEBALALB::StaticMetaClass()
{
    // A local static is built once, on the first call, which also makes sure TForm's own
    // description exists before it is used as the base.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPRUEBALALB"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("pbListarClick"), &TfPRUEBALALB::pbListarClick)
            .Property(QStringLiteral("ImpresoraListadoAlbaran"), &TfPRUEBALALB::ImpresoraListadoAlbaran,
                      &TfPRUEBALALB::SetImpresoraListadoAlbaran)
            .Property(QStringLiteral("ListadoAlbaranAduana"), &TfPRUEBALALB::ListadoAlbaranAduana,
                      &TfPRUEBALALB::SetListadoAlbaranAduana);
    return meta;
}

namespace {

class DHLExpressTest : public ServiciosWebFixture
{
protected:
    // The server starts before Cfg, which writes its address into the configuration. The time zone
    // is fixed so that the expected shipping times do not depend on the machine running the tests.
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        servicios->ZonaHoraria = QTimeZone(QByteArrayLiteral("Europe/Madrid"));
        Cfg();
    }
    // Rewrites the whole configuration, so a test can call it again to change the pickup mode.
    // Plantilla goes last because its lines belong to the section opened just before it. The
    // shipment and rate addresses have different paths, so a test can tell which was called. Nonce
    // and Created hold fixed values that the first test looks for in the request and must not
    // find.
    void Cfg(const QString &Plantilla = QStringLiteral("TipoEnvio=REGULAR_PICKUP"))
    {
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=DHLExpress\r\nUsuario=usr\r\n"
                                        "ClaveAcceso=clave-dhl\r\nNonce=fijo\r\nCreated=2020-01-01T00:00:00Z\r\nURL=") +
                             servidor.Url(QStringLiteral("/dhl")) + QStringLiteral("\r\nURLTarifa=") +
                             servidor.Url(QStringLiteral("/tarifa")) +
                             QStringLiteral("\r\nCopias=1\r\nLogActivado=SI\r\n[Plantilla]\r\n") + Plantilla +
                             QStringLiteral("\r\n"));
    }
    // Parametros follows the fixed service and customer lines and may hold several lines. A key
    // given here beats the template: TipoEnvio=REQUEST_COURIER is sent although the template says
    // REGULAR_PICKUP. Returns the result text, empty on success.
    QString Enviar(const QString &Parametros = {}, const Decimal &Total = Decimal(100))
    {
        QString resultado;
        servicios->GenerarExpedicion(
            1, 1, resultado, QStringLiteral("TipoServicio=P\r\nCodigoCliente=950000000\r\n") + Parametros, Total);
        return resultado;
    }
    // The request element (ShipmentRequest, RateRequest, DeleteRequest) of request N.
    TNodoXML Solicitud(int N) const
    {
        // The path starts below the root, so it is Body and not Envelope/Body. The recorded
        // request must have a Body, as its pointer is used without a check; an empty one gives a
        // default node.
        const TNodoXML sobre = LeerXML(servidor.Peticion(N)[QStringLiteral("cuerpo")].toString().toUtf8());
        return sobre.Ruta(QStringLiteral("Body"))->Hijos.value(0);
    }
    // Keeps a missing element apart from an empty one: the first gives "<ausente>", the second an
    // empty string.
    static QString Texto(const TNodoXML &Nodo, const QString &Ruta)
    {
        const TNodoXML *n = Nodo.Ruta(Ruta);
        return n ? n->Texto : QStringLiteral("<ausente>");
    }

    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(DHLExpressTest, LaSolicitudSegunDestinoIncotermsYFecha)
{
    struct Caso
    {
        // The first four columns and Calle, the length of the street, fill the note; Total goes to
        // Enviar. The remaining columns are the texts expected in the request.
        const char *Pais, *CodigoPostal, *Incoterms, *Fecha;
        int Calle;
        const char *Total, *Contenido, *ValorAduana, *Pago, *Marca;
    };
    // The two GB rows expect opposite contents, DOCUMENTS for BT7 1NN and NON_DOCUMENTS for SW1A
    // 1AA, so the country alone does not decide. A row sent as documents must have no customs
    // value at all.
    const Caso casos[] = {
        {"GB", "BT7 1NN", "FCA (Barcelona)", "2026-07-02", 45, "0.5", "DOCUMENTS", "<ausente>", "FCA",
         "2026-07-02T10:30:00GMT+02:00"},
        {"GB", "SW1A 1AA", "DDU", "2026-01-15", 30, "0.5", "NON_DOCUMENTS", ".500", "DDP",
         "2026-01-15T10:30:00GMT+01:00"},
        {"ES", "48001", "", "2026-07-02", 30, "1234.5", "NON_DOCUMENTS", "1234.500", "CFR",
         "2026-07-02T10:30:00GMT+02:00"},
    };
    Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('GB', 'Reino Unido', 'GB'), "
                           "('ES', 'España', 'ES')"));
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.CodigoPostal);
        Empresa(
            QStringLiteral("UPDATE ALBARAN SET CodigoPais = ?, CodigoPostal = ?, Incoterms = ?, FechaTransporte = ?, "
                           "Direccion = ?"),
            {QString::fromLatin1(c.Pais), QString::fromLatin1(c.CodigoPostal), QString::fromLatin1(c.Incoterms),
             QString::fromLatin1(c.Fecha) + QStringLiteral("T00:00:00"), QString(c.Calle, u'c')});
        servidor.Guion({EnvioAceptadoDHLExpress()});
        EXPECT_EQ(Enviar(QString(), *Decimal::Parse(QString::fromLatin1(c.Total))), QString());
        // Follows the server's own count, as each case makes exactly one request.
        ++n;
        EXPECT_EQ(servidor.Peticion(n)[QStringLiteral("soap")].toString(), QStringLiteral("ok"));
        // The double quotes are part of the header's value, so they are part of the comparison.
        EXPECT_EQ(servidor.Peticion(n)[QStringLiteral("cabeceras")].toObject()[QStringLiteral("SOAPAction")].toString(),
                  QStringLiteral("\"euExpressRateBook_providerServices_ShipmentHandlingServices_Binder_"
                                 "createShipmentRequest\""));
        const TNodoXML s = Solicitud(n);
        EXPECT_EQ(s.Nombre, QStringLiteral("ShipmentRequest"));
        const QString r = QStringLiteral("RequestedShipment/");
        EXPECT_EQ(Texto(s, r + QStringLiteral("InternationalDetail/Content")), QString::fromLatin1(c.Contenido));
        // The value has three decimals and no leading zero: 0.5 is sent as .500 and 1234.5 as
        // 1234.500.
        EXPECT_EQ(Texto(s, r + QStringLiteral("InternationalDetail/Commodities/CustomsValue")),
                  QString::fromLatin1(c.ValorAduana));
        // Only the code of the note's Incoterms is sent: "FCA (Barcelona)" becomes FCA. DDU goes
        // out as DDP, and an empty field as CFR.
        EXPECT_EQ(Texto(s, r + QStringLiteral("PaymentInfo")), QString::fromLatin1(c.Pago));
        // The offset follows summer time in the zone set by SetUp: +02:00 for the July dates and
        // +01:00 for the January one.
        EXPECT_EQ(Texto(s, r + QStringLiteral("ShipTimestamp")), QString::fromLatin1(c.Marca));
        // The first street line holds at most 35 characters: a street of 45 is cut to 35 and one
        // of 30 goes whole.
        EXPECT_EQ(Texto(s, r + QStringLiteral("Ship/Recipient/Address/StreetLines")).size(), std::min(c.Calle, 35));
        EXPECT_EQ(Texto(s, r + QStringLiteral("Ship/Recipient/Address/StreetLines2")),
                  c.Calle > 35 ? QString(5, u'c') : QStringLiteral("<ausente>"));
        EXPECT_EQ(Texto(s, r + QStringLiteral("ShipmentInfo/LabelType")), QStringLiteral("PDF"));
        EXPECT_EQ(Texto(s, r + QStringLiteral("ShipmentInfo/Account")), QStringLiteral("950000000"));
        EXPECT_EQ(Texto(s, r + QStringLiteral("Ship/Shipper/RegistrationNumbers/RegistrationNumber/Number")),
                  QStringLiteral("B12345678"));
    }
    // Every call carries its own nonce and time, never the configured ones.
    const QString cuerpo = servidor.Peticion(1)[QStringLiteral("cuerpo")].toString();
    // With the brackets the search matches an element whose whole text is the configured nonce;
    // the date is searched for anywhere in the body.
    EXPECT_FALSE(cuerpo.contains(QLatin1String(">fijo<")));
    EXPECT_FALSE(cuerpo.contains(QLatin1String("2020-01-01")));
}

// The same note is sent twice, first as a regular pickup and then with a courier, so the second
// half also shows that a new shipment replaces the stored id and tracking lines.
TEST_F(DHLExpressTest, LoQueLaRespuestaDejaEnElAlbaran)
{
    servidor.Guion({EnvioAceptadoDHLExpress()});
    // The dotted keys follow the element path below RequestedShipment, while Peso is a plain key
    // that ends up in Weight.
    EXPECT_EQ(Enviar(QStringLiteral("Packages.RequestedPackages.Dimensions.Length=10\r\n"
                                    "Packages.RequestedPackages.Dimensions.Width=20\r\n"
                                    "Packages.RequestedPackages.Dimensions.Height=30\r\nPeso=4,5\r\n")),
              QString());
    const TNodoXML s = Solicitud(1);
    // Points into s, which must stay alive while the package is read.
    const TNodoXML *paquete = s.Ruta(QStringLiteral("RequestedShipment/Packages/RequestedPackages"));
    ASSERT_TRUE(paquete);
    EXPECT_EQ(paquete->Atributos.value(QStringLiteral("number")), QStringLiteral("1"));
    // The weight is sent as it was typed, decimal comma included.
    EXPECT_EQ(Texto(*paquete, QStringLiteral("Weight")), QStringLiteral("4,5"));
    EXPECT_EQ(Texto(*paquete, QStringLiteral("Dimensions/Height")), QStringLiteral("30"));
    EXPECT_EQ(Texto(*paquete, QStringLiteral("CustomerReferences")), QStringLiteral("1-1"));

    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("W123"));
    // One line for each package in the reply, numbered from 1 and ended by a line break.
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")),
              QStringLiteral("TrackingBulto1=T1\r\nTrackingBulto2=T2\r\n"));
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QStringLiteral("Correcta"));
    // Label names count from 0, unlike the packages: 0Etiqueta-W123 is the first label.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM BLOBTAB WHERE Nombre IN ('0Etiqueta-W123', "
                                            "'1Etiqueta-W123') AND TipoObjeto = 'PDF'"))
                  .toInt(),
              2);
    ASSERT_EQ(impresoras.Jobs.size(), 2);
    EXPECT_EQ(impresoras.Jobs[0].Kind, TRecordingPrintSystem::TJob::TKind::File);
    // Compared before the second send, which could add waits of its own to the list.
    EXPECT_EQ(esperas, (QList<int>{1000, 1000}));

    // A courier pickup: the booking number is the id, the waybill a further line.
    servidor.Guion({EnvioAceptadoDHLExpress()});
    EXPECT_EQ(Enviar(QStringLiteral("TipoEnvio=REQUEST_COURIER\r\n")), QString());
    EXPECT_EQ(Texto(Solicitud(2), QStringLiteral("RequestedShipment/ShipmentInfo/DropOffType")),
              QStringLiteral("REQUEST_COURIER"));
    // The booking number has to be the stored id because a later cancellation sends that id as
    // DispatchConfirmationNumber. The waybill is kept only in the tracking text.
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("PRG1"));
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")),
              QStringLiteral("TrackingBulto1=T1\r\nTrackingBulto2=T2\r\nIdentificacionEnvio=W123\r\n"));
}

// Each reply breaks off at a different point, and none may leave an id, a label or a print job.
// Nothing is reset between the cases, so whatever one left behind would show up in those after it.
TEST_F(DHLExpressTest, LosErroresNoGuardanNada)
{
    struct Caso
    {
        const char *Nombre;
        QJsonObject Respuesta;
        const char *Resultado;
    };
    // Each refused notification gives a line with its code and message, ended by a line break; the
    // other errors have no line break. A waybill without a notification is an error, and so is
    // code 0 without a waybill. The last reply is built by hand because it must not be wrapped in
    // an envelope; its status 200 shows that a good HTTP answer is not enough.
    const Caso casos[] = {
        {"dos notificaciones",
         RespuestaDHLExpress(
             QStringLiteral("<ShipmentResponse><Notification code=\"998\"><Message>Uno</Message></Notification>"
                            "<Notification code=\"999\"><Message>Dos</Message></Notification></ShipmentResponse>")),
         "Error: 998 Uno\r\nError: 999 Dos\r\n"},
        {"sin notificación",
         RespuestaDHLExpress(QStringLiteral("<ShipmentResponse><ShipmentIdentificationNumber>W1"
                                            "</ShipmentIdentificationNumber></ShipmentResponse>")),
         "Error: La respuesta de DHL no contiene ninguna notificación."},
        {"fallo SOAP",
         RespuestaDHLExpress(QStringLiteral("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>Caido"
                                            "</faultstring></soapenv:Fault>"),
                             500),
         "Error: soapenv:Server Caido"},
        {"sin el número",
         RespuestaDHLExpress(QStringLiteral("<ShipmentResponse><Notification code=\"0\"/></ShipmentResponse>")),
         "Error: La respuesta de DHL no contiene ShipmentResponse.ShipmentIdentificationNumber"},
        {"no XML", QJsonObject{{QStringLiteral("estado"), 200}, {QStringLiteral("cuerpo"), QStringLiteral("<<")}},
         "Error: El servicio respondió HTTP 200 sin un sobre SOAP"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        servidor.Guion({c.Respuesta});
        EXPECT_EQ(Enviar(), QString::fromUtf8(c.Resultado));
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
        EXPECT_EQ(Etiquetas(), 0);
        EXPECT_TRUE(impresoras.Jobs.isEmpty());
    }
}

// A regular pickup is cancelled on the note alone, with no request. A courier pickup has to be
// cancelled by the service first, and the note keeps its id until the service accepts.
TEST_F(DHLExpressTest, LaAnulacionSoloLlamaConRecogidaDeMensajero)
{
    // Writes the id straight to the note, so there is a shipment to cancel while the request count
    // is still 0.
    TMDServiciosWeb::GuardarExpedicionAlbaran(1, QStringLiteral("W9"), QString());
    QString resultado;
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("W9"));
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(servidor.Peticiones(), 0);
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());

    // The same servicios object must pick up the new pickup mode, so the configuration has to be
    // read again after it changes.
    Cfg(QStringLiteral("TipoEnvio=REQUEST_COURIER"));
    TMDServiciosWeb::GuardarExpedicionAlbaran(1, QStringLiteral("PRG1"), QString());
    // The replies are used in this order: the first cancellation is refused, and the second, of
    // the same id, is accepted.
    servidor.Guion(
        {RespuestaDHLExpress(QStringLiteral("<DeleteResponse><Notification code=\"1\"><Message>No"
                                            "</Message></Notification></DeleteResponse>")),
         RespuestaDHLExpress(QStringLiteral("<DeleteResponse><Notification code=\"0\"/></DeleteResponse>"))});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("PRG1"));
    EXPECT_EQ(resultado, QStringLiteral("Error: 1 No\r\n"));
    // The id stays on the note after a refusal; without it the cancellation could not be tried
    // again.
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("PRG1"));
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("PRG1"));
    // The variable still held the earlier error before this call, so an empty text shows that a
    // success clears it.
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    // Request 2 is the accepted attempt, since the regular cancellation sent nothing.
    const TNodoXML s = Solicitud(2);
    EXPECT_EQ(s.Nombre, QStringLiteral("DeleteRequest"));
    EXPECT_EQ(Texto(s, QStringLiteral("DispatchConfirmationNumber")), QStringLiteral("PRG1"));
    EXPECT_EQ(Texto(s, QStringLiteral("PickupDate")), QStringLiteral("2026-07-02"));
    EXPECT_EQ(Texto(s, QStringLiteral("RequestorName")), QStringLiteral("Ana"));
}

// A service with a charge type is listed as its code, a dash and that name; one with empty charges
// as the bare code. The lines are joined, so there is no line break after the last one.
TEST_F(DHLExpressTest, LosTiposDeServicio)
{
    servidor.Guion({RespuestaDHLExpress(QStringLiteral(
        "<RateResponse><Provider code=\"DHL\"><Notification code=\"0\"/><Service type=\"P\"><Charges><Charge>"
        "<ChargeType>EXPRESS WORLDWIDE</ChargeType></Charge></Charges></Service><Service type=\"U\"><Charges/>"
        "</Service></Provider></RateResponse>"))});
    QString resultado;
    servicios->ConsultarTiposServicio(1, 1, resultado, QStringLiteral("CodigoCliente=9"), Decimal(100));
    EXPECT_EQ(resultado, QStringLiteral("P-EXPRESS WORLDWIDE\r\nU"));
    // The query goes to URLTarifa, not to the address used for shipments.
    EXPECT_EQ(servidor.Peticion(1)[QStringLiteral("ruta")].toString(), QStringLiteral("/tarifa"));
    const TNodoXML s = Solicitud(1);
    // The total of 100 is sent with three decimals, like the customs values.
    EXPECT_EQ(Texto(s, QStringLiteral("RequestedShipment/DeclaredValue")), QStringLiteral("100.000"));
    EXPECT_EQ(Texto(s, QStringLiteral("RequestedShipment/Content")), QStringLiteral("DOCUMENTS")); // FR
}

TEST_F(DHLExpressTest, SinPapelesConElDocumentoDeAduana)
{
    // Two special services are asked for in the customer's instructions, not in the parameters of
    // the send. With them the shipment needs a customs PDF made by the delivery-note listing.
    Empresa(QStringLiteral("UPDATE CLIENTE SET Instrucciones = 'ServicioEspecialTransporte=PT,WY'"));
    Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, MasaNeta) VALUES ('A-001', 'Uno', 0.25)"));
    // The quantity has decimals on purpose, to show how the export line turns it into a whole
    // number.
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, "
                           "Precio, Importe) VALUES (1, 1, 'A-001', 'Tornillo', 10.7, 2.5, 25)"));
    SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");

    // Without the listing there is no customs PDF: nothing is sent.
    EXPECT_TRUE(Enviar().startsWith(QStringLiteral("Error: No se ha podido generar el documento de aduana")));
    EXPECT_EQ(servidor.Peticiones(), 0);

    // The listing is found by its registered name, so from here on asking for fFACTLALB gives the
    // small form above.
    RegistrarClaseForm(QStringLiteral("fFACTLALB"), ClaseForm<TfPRUEBALALB>());
    servidor.Guion({EnvioAceptadoDHLExpress()});
    EXPECT_EQ(Enviar(), QString());
    // Takes the form back out straight after the send. The checks that follow can end the test
    // early, and the registration would then stay in place for later tests.
    RegistrarClaseForm(QStringLiteral("fFACTLALB"), {});
    const TNodoXML s = Solicitud(1);
    const QString r = QStringLiteral("RequestedShipment/");
    // This local name hides the fixture's servicios for the rest of the test; the module can no
    // longer be called by it here.
    const TNodoXML *servicios = s.Ruta(r + QStringLiteral("ShipmentInfo/SpecialServices"));
    ASSERT_TRUE(servicios);
    // Stops the test unless there are exactly two entries, as the next line reads the second by
    // its index.
    ASSERT_EQ(servicios->Hijos.size(), 2);
    EXPECT_EQ(Texto(servicios->Hijos[1], QStringLiteral("ServiceType")), QStringLiteral("WY"));
    EXPECT_EQ(Texto(s, r + QStringLiteral("ShipmentInfo/PaperlessTradeEnabled")), QStringLiteral("true"));
    // The PDF travels as base64 text. Its decoded start shows that a real file was sent, the one
    // written by pbListarClick.
    EXPECT_TRUE(QByteArray::fromBase64(Texto(s, r + QStringLiteral("ShipmentInfo/PaperlessTradeImage")).toLatin1())
                    .startsWith("%PDF"));
    const QString linea = r + QStringLiteral("InternationalDetail/ExportDeclaration/ExportLineItems/ExportLineItem/");
    // The quantity 10.7 is sent as 10, cut and not rounded, while the price of 2.5 keeps three
    // decimals as 2.500.
    EXPECT_EQ(Texto(s, linea + QStringLiteral("Quantity")), QStringLiteral("10"));
    EXPECT_EQ(Texto(s, linea + QStringLiteral("UnitPrice")), QStringLiteral("2.500"));
    EXPECT_EQ(Texto(s, linea + QStringLiteral("QuantityUnitOfMeasurement")), QStringLiteral("PCS"));
}

} // namespace
} // namespace qvn::test
