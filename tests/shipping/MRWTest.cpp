// MRW against the loopback SOAP peer: the AuthInfo header and the shipment
// request, parcels from the packing list, notifications, the label as PDF
// or ZPL, the cancellation and the failures.
#include "SOAPTransportistas.h"
#include "ServiciosWebFixture.h"

#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// The operation name builds both wrapping elements, so TransmEnvio gives TransmEnvioResponse
// around TransmEnvioResult. Resultado is inserted as raw XML without escaping, which lets callers
// pass elements but means plain text must not hold markup characters.
QJsonObject RespuestaMRW(const char *Operacion, const QString &Resultado)
{
    const QString op = QString::fromLatin1(Operacion);
    return RespuestaSOAP(u'<' + op + QStringLiteral("Response xmlns=\"http://www.mrw.es/\"><") + op +
                         QStringLiteral("Result>") + Resultado + QStringLiteral("</") + op +
                         QStringLiteral("Result></") + op + QStringLiteral("Response>"));
}
// Estado 1 is an accepted shipment and 0 a rejected one, whose Mensaje becomes the error text. The
// number M-1 is present in both, so a rejection test also proves that the number of a refused
// shipment is not stored.
QJsonObject EnvioMRW(const char *Estado = "1", const char *Mensaje = "")
{
    return RespuestaMRW("TransmEnvio", QStringLiteral("<Estado>") + QString::fromLatin1(Estado) +
                                           QStringLiteral("</Estado><Mensaje>") + QString::fromUtf8(Mensaje) +
                                           QStringLiteral("</Mensaje><NumeroEnvio>M-1</NumeroEnvio>"));
}
// The reply carries the PDF in base64 and the ZPL as plain text at once, whichever was asked for.
// What gets stored and printed therefore depends on the sender's own choice of format, not on what
// the peer returns.
QJsonObject EtiquetaMRW(const char *Estado = "1")
{
    return RespuestaMRW("GetEtiquetaEnvio",
                        QStringLiteral("<Estado>") + QString::fromLatin1(Estado) +
                            QStringLiteral("</Estado><Mensaje>Sin etiqueta</Mensaje><EtiquetaFile>") +
                            QString::fromLatin1(QByteArray("%PDF-1.4 mrw %%EOF").toBase64()) +
                            QStringLiteral("</EtiquetaFile><EtiquetaFileZpl>^XA^FDMRW^XZ"
                                           "</EtiquetaFileZpl>"));
}

// A test scripts the peer's replies with Guion, sends or cancels through servicios, and then
// inspects the recorded requests, the ALBARAN columns, the stored labels and the print jobs.
// Requests are numbered from 1 and the count runs on across several Guion calls within a test.
class MRWTest : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        // The server has to be running before Configurar, which writes its address into the
        // configuration.
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        Configurar(QString());
    }
    // Mas goes at the end, still inside the Configuracion section, so a test can add a setting
    // such as Copias=2. Each added setting needs its own line ending.
    void Configurar(const QString &Mas)
    {
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=MRW\r\nCodigoFranquicia=F1\r\n"
                                        "CodigoAbonado=A1\r\nCodigoDepartamento=D1\r\nUsuario=mu\r\n"
                                        "ClaveAcceso=m1cl@ve\r\nLogActivado=SI\r\nURL=") +
                             servidor.Url(QStringLiteral("/mrw")) + QStringLiteral("\r\n") + Mas);
    }
    // Returns the result text, which is empty on success and starts with Error: on failure. The
    // caller's parameters go ahead of the default TipoServicio=0001, so when a case names its own
    // service, that first entry is the one in effect, as the frequency cases show.
    QString Enviar(const QString &CfgEtiqueta = {})
    {
        QString resultado;
        servicios->GenerarExpedicion(1, 1, resultado, CfgEtiqueta + QStringLiteral("\r\nTipoServicio=0001\r\n"),
                                     Decimal(100));
        return resultado;
    }
    QJsonValue Peticion(int N) const { return Datos(servidor, N)[QStringLiteral("peticion")]; }

    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(MRWTest, EnvioYEtiquetaPDF)
{
    // Replies are served in order: the shipment takes the first and the label request that follows
    // takes the second.
    servidor.Guion({EnvioMRW(), EtiquetaMRW()});
    EXPECT_EQ(Enviar(QStringLiteral("TipoEtiqueta=PDF")), QString());
    ASSERT_EQ(servidor.Peticiones(), 2);
    // Both operations must carry the authentication header, not just the shipment.
    for (int n : {1, 2}) {
        EXPECT_EQ(servidor.Peticion(n)[QStringLiteral("soap")].toString(), QStringLiteral("ok"));
        EXPECT_EQ(Campo(Datos(servidor, n)[QStringLiteral("cabecera")].toArray(), QStringLiteral("Password")),
                  QStringLiteral("m1cl@ve"));
    }
    const QJsonArray cabecera = Datos(servidor, 1)[QStringLiteral("cabecera")].toArray();
    QStringList autenticacion;
    for (const QJsonValue &c : cabecera)
        autenticacion << c.toArray().at(0).toString() + u'=' + c.toArray().at(1).toString();
    // Comparing the whole list fixes the order of the header elements as well as their names and
    // values.
    EXPECT_EQ(autenticacion, (QStringList{QStringLiteral("CodigoFranquicia=F1"), QStringLiteral("CodigoAbonado=A1"),
                                          QStringLiteral("CodigoDepartamento=D1"), QStringLiteral("UserName=mu"),
                                          QStringLiteral("Password=m1cl@ve")}));
    const QJsonValue p = Peticion(1);
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosEntrega/Direccion/Via")), QStringLiteral("Rue 1"));
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosEntrega/Direccion/CodigoPostal")), QStringLiteral("75001"));
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosEntrega/Direccion/Poblacion")), QStringLiteral("Paris"));
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosEntrega/Nif")), QStringLiteral("FR123"));
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosEntrega/Nombre")), QStringLiteral("A B  C"));
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosEntrega/Telefono")), QStringLiteral("0033 1"));
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosEntrega/ALaAtencionDe")), QStringLiteral("Jean"));
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/Fecha")), QStringLiteral("02/07/2026"));
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/Referencia")), QStringLiteral("1"));
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/CodigoServicio")), QStringLiteral("0001"));
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/NumeroBultos")), QStringLiteral("2"));
    // The total weight is written with a decimal comma, unlike the parcel weights in the
    // packing-list test.
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/Peso")), QStringLiteral("12,5"));
    // Nodo gives this marker for an element that was not sent, whereas an element sent without
    // content gives an empty string. None of the three was asked for in the parameters, so they
    // must be left out altogether.
    for (const char *ausente : {"Frecuencia", "Bultos", "Notificaciones"})
        EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/") + QString::fromLatin1(ausente)),
                  QStringLiteral("<ausente>"));
    // The label is requested with the number taken from the first reply.
    EXPECT_EQ(Nodo(Peticion(2), QStringLiteral("request/NumeroEnvio")), QStringLiteral("M-1"));
    // A PDF is asked for by leaving the type out; a ZPL label sends a value here.
    EXPECT_EQ(Nodo(Peticion(2), QStringLiteral("request/TipoEtiquetaEnvio")), QStringLiteral("<ausente>"));

    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("M-1"));
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")), QString());
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QStringLiteral("Correcta"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE IdObjeto = 'EtiquetaMRW' AND "
                                            "TipoObjeto = 'PDF'"))
                  .toString(),
              QStringLiteral("Etiqueta-M-1"));
    ASSERT_EQ(impresoras.Jobs.size(), 1);
    // The printed bytes equal the text that EtiquetaMRW encoded, so the label was decoded from
    // base64 before printing.
    EXPECT_EQ(impresoras.Jobs[0].Data, QByteArray("%PDF-1.4 mrw %%EOF"));
    // Only the shipment is logged, without the password.
    const QStringList registro = TextoLogs(logs.Path());
    EXPECT_EQ(registro.size(), 2);
    // Looking for just the start of the password also catches it when the character after it has
    // been escaped.
    for (const QString &log : registro)
        EXPECT_FALSE(log.contains(QLatin1String("m1cl"))) << log.toStdString();
}

TEST_F(MRWTest, FrecuenciaYNotificaciones)
{
    // Canal and MailSMS go together: channel 1 must carry the e-mail address and channel 2 the
    // phone number.
    struct Caso
    {
        const char *Parametros;
        const char *Frecuencia;
        const char *Canal; // of the notification, "<ausente>" for none
        const char *MailSMS;
    };
    // Services 0005 and 0800 send the frequency. The third case runs with the default 0001, so its
    // Frecuencia=1 is dropped. A notification needs a channel of 1 or 2 together with a type, so
    // channel 3, or channel 1 without a type, sends none.
    const Caso casos[] = {
        {"TipoServicio=0005\r\nFrecuencia=2", "2", "<ausente>", ""},
        {"TipoServicio=0800\r\nFrecuencia=1", "1", "<ausente>", ""},
        {"Frecuencia=1\r\nCanalNotificacion=1\r\nTipoNotificacion=4", "<ausente>", "1", "a@x.es"},
        {"CanalNotificacion=2\r\nTipoNotificacion=4", "<ausente>", "2", "0033 1"},
        {"CanalNotificacion=3\r\nTipoNotificacion=4", "<ausente>", "<ausente>", ""},
        {"CanalNotificacion=1", "<ausente>", "<ausente>", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Parametros);
        servidor.Guion({EnvioMRW(), EtiquetaMRW()});
        ASSERT_EQ(Enviar(QString::fromLatin1(c.Parametros)), QString());
        // Each case makes two requests and the count is not reset, so the shipment is the last but
        // one. After the second case the count is 4 and its shipment is number 3.
        const QJsonValue p = Peticion(servidor.Peticiones() - 1);
        EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/Frecuencia")), QString::fromLatin1(c.Frecuencia));
        const QString canal = QString::fromLatin1(c.Canal);
        // When no notification is expected the path is missing and Nodo returns the marker held in
        // Canal, so one comparison serves both kinds of case.
        EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/Notificaciones/NotificacionRequest/CanalNotificacion")),
                  canal);
        if (canal != u"<ausente>") {
            EXPECT_EQ(Cuantos(p, QStringLiteral("request/DatosServicio/Notificaciones")), 1);
            EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/Notificaciones/NotificacionRequest/MailSMS")),
                      QString::fromLatin1(c.MailSMS));
            EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/Notificaciones/NotificacionRequest/"
                                             "TipoNotificacion")),
                      QStringLiteral("4"));
        }
    }
}

TEST_F(MRWTest, BultosDeLaListaDeEmpaque)
{
    // Without a packing list one is made first: 10 units in packages of 5.
    Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, CantidadPorEnvase) VALUES ('A-001', 'Uno', 5)"));
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoCliente, CodigoArticulo, Cantidad) "
                           "VALUES (1, 1, 1, 'A-001', 10)"));
    servidor.Guion({EnvioMRW(), EtiquetaMRW()});
    ASSERT_EQ(Enviar(QStringLiteral("DesgloseBultos=SI")), QString());
    // The send itself stored the packing list: 10 units at 5 per package make two rows.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LPACKING WHERE NumeroAlbaran = 1")).toInt(), 2);
    QJsonValue p = Peticion(1);
    ASSERT_EQ(Cuantos(p, QStringLiteral("request/DatosServicio/Bultos")), 2);
    // The index counts from 0, so this is the second parcel, whose reference joins note 1 and
    // package 2.
    EXPECT_EQ(Nodo(p, QStringLiteral("request/DatosServicio/Bultos/BultoRequest#1/Referencia")), QStringLiteral("1-2"));

    // Measures "LxWxH", two parts leave the height empty.
    Empresa(QStringLiteral("DELETE FROM LPACKING"));
    // With rows already stored the send uses them instead of making its own. The measures split at
    // each x: 30x20x10 gives length 30, width 20 and height 10.
    Empresa(QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, NumeroEnvase, NumeroEnvaseContenedor, "
                           "PesoBrutoConEnvase, MedidasEnvase) VALUES (1, 1, 1, 0, 4.5, '30x20x10'), "
                           "(1, 2, 2, 0, 3, '30x20')"));
    servidor.Guion({EnvioMRW(), EtiquetaMRW()});
    ASSERT_EQ(Enviar(QStringLiteral("DesgloseBultos=SI")), QString());
    // The first send used requests 1 and 2, so the second shipment is number 3.
    p = Peticion(3);
    const QString b0 = QStringLiteral("request/DatosServicio/Bultos/BultoRequest#0/");
    const QString b1 = QStringLiteral("request/DatosServicio/Bultos/BultoRequest#1/");
    EXPECT_EQ(Nodo(p, b0 + QStringLiteral("Largo")), QStringLiteral("30"));
    EXPECT_EQ(Nodo(p, b0 + QStringLiteral("Ancho")), QStringLiteral("20"));
    EXPECT_EQ(Nodo(p, b0 + QStringLiteral("Alto")), QStringLiteral("10"));
    EXPECT_EQ(Nodo(p, b0 + QStringLiteral("Referencia")), QStringLiteral("1-1"));
    EXPECT_EQ(Nodo(p, b0 + QStringLiteral("Peso")).toDouble(), 4.5);
    // Empty rather than the absent marker: the height element is sent without content.
    EXPECT_EQ(Nodo(p, b1 + QStringLiteral("Alto")), QString());
    EXPECT_EQ(Nodo(p, b1 + QStringLiteral("Largo")), QStringLiteral("30"));
}

TEST_F(MRWTest, EtiquetaZPLConDosCopias)
{
    // Writes the base settings again with the number of copies added.
    Configurar(QStringLiteral("Copias=2\r\n"));
    servidor.Guion({EnvioMRW(), EtiquetaMRW()});
    ASSERT_EQ(Enviar(QStringLiteral("TipoEtiqueta=ZPL")), QString());
    EXPECT_EQ(Nodo(Peticion(2), QStringLiteral("request/TipoEtiquetaEnvio")), QStringLiteral("3"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT TipoObjeto FROM BLOBTAB")).toString(), QStringLiteral("TXT"));
    // Two copies are two separate jobs, not one job with a count.
    ASSERT_EQ(impresoras.Jobs.size(), 2);
    for (const auto &trabajo : impresoras.Jobs) {
        EXPECT_EQ(trabajo.Kind, TRecordingPrintSystem::TJob::TKind::Raw);
        // The stored label text ends with a line break that the reply did not have, and it goes
        // out raw so that the printer receives the ZPL itself.
        EXPECT_EQ(trabajo.Data, QByteArray("^XA^FDMRW^XZ\r\n"));
    }
}

TEST_F(MRWTest, RechazosYFallos)
{
    // A valid reply held back by 3, longer than the wait of 1 set below, so the send must give up
    // although the answer would have been an acceptance.
    QJsonObject tardia = EnvioMRW();
    tardia.insert(QStringLiteral("retraso"), 3);
    // Resultado is just the start of the expected text, because the wording after it can come from
    // the transport layer.
    struct Caso
    {
        const char *Nombre;
        QJsonArray Guion;
        const char *Resultado;
        const char *IdEnvio;
        int Etiquetas;
    };
    // In the last case the shipment was accepted before the label was refused. The caller sees the
    // error, but M-1 must stay on the note, since without it the shipment could not be cancelled.
    const Caso casos[] = {
        {"envío rechazado", {EnvioMRW("0", "Código postal erróneo")}, "Error: Código postal erróneo", "", 0},
        {"respuesta sin resultado",
         {RespuestaSOAP(QStringLiteral("<TransmEnvioResponse/>"))},
         "Error: La respuesta",
         "",
         0},
        {"plazo agotado", {tardia}, "Error: ", "", 0},
        {"etiqueta rechazada", {EnvioMRW(), EtiquetaMRW("0")}, "Error: Sin etiqueta", "M-1", 0},
    };
    servicios->SegundosEspera = 1;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        // Every case starts from a clean note, so a number found afterwards can only come from
        // that case's own send.
        Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = '', SituacionEnvio = ''"));
        servidor.Guion(c.Guion);
        const QString resultado = Enviar(QStringLiteral("TipoEtiqueta=PDF"));
        EXPECT_TRUE(resultado.startsWith(QString::fromUtf8(c.Resultado))) << resultado.toStdString();
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString::fromLatin1(c.IdEnvio));
        EXPECT_EQ(Etiquetas(), c.Etiquetas);
    }
    // Checked once after the loop, since no case may print anything, not even the one whose
    // shipment was accepted.
    EXPECT_TRUE(impresoras.Jobs.isEmpty());
}

TEST_F(MRWTest, Anulacion)
{
    // The note and its label are put in place by SQL, so the cancellation is the first request the
    // peer receives.
    Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = 'M-1', SituacionEnvio = 'Correcta'"));
    Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre) VALUES "
                           "('ALBARAN', '1', 'EtiquetaMRW', 'PDF', 'Etiqueta-M-1')"));
    QString resultado;
    // A refused cancellation must change nothing here: the number and the label both stay, and the
    // peer's message reaches the caller.
    servidor.Guion(
        {RespuestaMRW("CancelarEnvio", QStringLiteral("<Estado>0</Estado><Mensaje>Ya entregado</Mensaje>"))});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("M-1"));
    EXPECT_EQ(resultado, QStringLiteral("Error: Ya entregado"));
    EXPECT_EQ(Nodo(Peticion(1), QStringLiteral("request/CancelaEnvio/NumeroEnvioOriginal")), QStringLiteral("M-1"));
    EXPECT_EQ(Campo(Datos(servidor, 1)[QStringLiteral("cabecera")].toArray(), QStringLiteral("UserName")),
              QStringLiteral("mu"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("M-1"));
    EXPECT_EQ(Etiquetas(), 1);

    // An accepted cancellation removes both the number and the label. The result variable still
    // holds the earlier error, so the empty text expected below shows that success clears it.
    servidor.Guion({RespuestaMRW("CancelarEnvio", QStringLiteral("<Estado>1</Estado><Mensaje/>"))});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("M-1"));
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Etiquetas(), 0);
}

} // namespace
} // namespace qvn::test
