// ASM against the loopback SOAP peer: both documents byte for byte, the
// reply's shipment code, references and labels, the cancellation and the
// failures.
#include "SOAPTransportistas.h"
#include "ServiciosWebFixture.h"

#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Drives the creation and cancellation of shipments and checks what crosses the wire, what the
// note and the label table hold, what is printed and what is logged. The helpers build canned SOAP
// replies; a test queues them with Guion before calling servicios and then reads the recorded
// request by its number, which starts at 1 and keeps counting through the test. Database and print
// state also carry over from one send to the next, so a later check has to filter by type, clear
// the jobs or count on the earlier calls having left nothing.
QJsonObject RespuestaASM(const char *Operacion, const QString &Envio)
{
    // The operation names both wrappers: "Anula" gives AnulaResponse around AnulaResult. Envio is
    // inserted as it stands, so it must already be well-formed XML.
    const QString op = QString::fromLatin1(Operacion);
    return RespuestaSOAP(u'<' + op + QStringLiteral("Response xmlns=\"http://www.asmred.com/\"><") + op +
                         QStringLiteral("Result><Servicios api=\"3\">") + Envio + QStringLiteral("</Servicios></") +
                         op + QStringLiteral("Result></") + op + QStringLiteral("Response>"));
}
QString Base64(const char *Texto)
{
    return QString::fromLatin1(QByteArray(Texto).toBase64());
}
// The two labels differ only in a digit, asm0 and asm1, so a test can tell whether their order is
// kept. The references are a parameter because the stored identifiers depend on a type N reference
// being there.
QJsonObject AceptadoASM(const QString &Referencias = QStringLiteral("<Referencia tipo=\"C\">1</Referencia>"
                                                                    "<Referencia tipo=\"N\">N-5</Referencia>"))
{
    return RespuestaASM("GrabaServicios",
                        QStringLiteral("<Envio codbarras=\"CB1\" uid=\"U-1\" codexp=\"X99\"><Resultado return=\"0\"/>"
                                       "<Etiquetas><Etiqueta>") +
                            Base64("%PDF-1.4 asm0 %%EOF") + QStringLiteral("</Etiqueta><Etiqueta>") +
                            Base64("%PDF-1.4 asm1 %%EOF") + QStringLiteral("</Etiqueta></Etiquetas><Referencias>") +
                            Referencias + QStringLiteral("</Referencias></Envio>"));
}

class ASMTest : public ServiciosWebFixture
{
protected:
    // The server must be listening before the configuration is written, since its address goes
    // into the URL line. The ampersand in the user makes XML escaping matter: the id has to come
    // back from the request unchanged.
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=ASM\r\nUsuario=uid-s3creto&1\r\n"
                                        "LogActivado=SI\r\nURL=") +
                             servidor.Url(QStringLiteral("/b2b")) + QStringLiteral("\r\n"));
    }
    // CfgEtiqueta goes ahead of the fixed service, so a caller's own TipoServicio comes first and
    // is the one sent: "TipoServicio=076" followed by the fixed 74 asks for 076. Returns the
    // result text, empty on success.
    QString Enviar(const QString &CfgEtiqueta)
    {
        QString resultado;
        servicios->GenerarExpedicion(1, 1, resultado, CfgEtiqueta + QStringLiteral("\r\nTipoServicio=74\r\n"),
                                     Decimal(100));
        return resultado;
    }
    QJsonValue Peticion(int N) const { return Datos(servidor, N)[QStringLiteral("peticion")]; }

    // Members are destroyed in reverse order, so this folder outlives the server that was given
    // its path.
    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

// The cancellation starts from the state the send has just left: code X99 on the note and two
// stored labels.
TEST_F(ASMTest, EnvioConDosEtiquetasYSuAnulacion)
{
    servidor.Guion({AceptadoASM()});
    ASSERT_EQ(Enviar(QStringLiteral("TipoEtiqueta=PDF\r\nTipoEnvio=3\r\nPeso=7,5")), QString());
    EXPECT_EQ(servidor.Peticion(1)[QStringLiteral("soap")].toString(), QStringLiteral("ok"));
    // The whole text is compared, so element order and spacing count as much as the values.
    EXPECT_EQ(Datos(servidor, 1)[QStringLiteral("documento")].toString(), Dorado(QStringLiteral("ASM_envio.xml")));
    EXPECT_EQ(Datos(servidor, 1)[QStringLiteral("uidcliente")].toString(), QStringLiteral("uid-s3creto&1"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("X99"));
    // The uid, the barcode and the type N reference are joined by commas in that order; the type C
    // reference is left out.
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")), QStringLiteral("U-1,CB1,N-5"));
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QStringLiteral("Correcta"));
    // The label's position, from 0, ends its object id and starts its name: the second is
    // EtiquetaASM1, named 1Etiqueta-X99.
    for (int j : {0, 1})
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE IdObjeto = ? AND TipoObjeto = 'PDF'"),
                                 {QStringLiteral("EtiquetaASM") + QString::number(j)})
                      .toString(),
                  QString::number(j) + QStringLiteral("Etiqueta-X99"));
    ASSERT_EQ(impresoras.Jobs.size(), 2);
    EXPECT_EQ(impresoras.Jobs[1].Data, QByteArray("%PDF-1.4 asm1 %%EOF"));
    // The list must match exactly, so a missing, extra or different wait fails.
    EXPECT_EQ(esperas, (QList<int>{1000, 1000}));

    servidor.Guion({RespuestaASM("Anula", QStringLiteral("<Envio codigo=\"X99\"><Resultado return=\"0\"/></Envio>"))});
    QString resultado;
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("X99"));
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(Datos(servidor, 2)[QStringLiteral("documento")].toString(), Dorado(QStringLiteral("ASM_anulacion.xml")));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Etiquetas(), 0);

    const QStringList registro = TextoLogs(logs.Path());
    // The count keeps the loop below from passing on an empty list. The user id contains s3creto,
    // so finding that text would mean the id was logged.
    EXPECT_EQ(registro.size(), 4);
    for (const QString &log : registro)
        EXPECT_FALSE(log.contains(QLatin1String("s3creto"))) << log.toStdString();
}

// The code must arrive as written, 076 not shortened to 76, yet both forms carry the mobile and
// the mail. Service 75 must leave out both elements, not send them empty.
TEST_F(ASMTest, ServiciosConMovilYCorreo)
{
    struct Caso
    {
        const char *Servicio;
        bool Movil;
    };
    for (const Caso &c : {Caso{"74", true}, Caso{"076", true}, Caso{"76", true}, Caso{"75", false}}) {
        SCOPED_TRACE(c.Servicio);
        servidor.Guion({AceptadoASM()});
        ASSERT_EQ(Enviar(QStringLiteral("TipoServicio=") + QString::fromLatin1(c.Servicio)), QString());
        // The number of requests so far is also the number of the latest one.
        const QJsonValue p = Peticion(servidor.Peticiones());
        EXPECT_EQ(Nodo(p, QStringLiteral("Envio/Servicio")), QString::fromLatin1(c.Servicio));
        EXPECT_EQ(Nodo(p, QStringLiteral("Envio/Destinatario/Movil")),
                  c.Movil ? QStringLiteral("0033 1") : QStringLiteral("<ausente>"));
        EXPECT_EQ(Nodo(p, QStringLiteral("Envio/Destinatario/Email")),
                  c.Movil ? QStringLiteral("a@x.es") : QStringLiteral("<ausente>"));
    }
    // Both rejections below must happen before the service is called, so this count may not move.
    const int antes = servidor.Peticiones();
    EXPECT_EQ(Enviar(QStringLiteral("TipoServicio=7A")),
              QStringLiteral("Error: El tipo de servicio de ASM no es un número entero: 7A"));
    // The default service 74 is valid, so only the zero packages can cause this error.
    Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroBultos = 0"));
    EXPECT_EQ(Enviar(QString()), QStringLiteral("Error: No se ha especificado la cantidad de Bultos."));
    EXPECT_EQ(servidor.Peticiones(), antes);
}

TEST_F(ASMTest, SinReferenciaNiFormato)
{
    // No "N" reference: uid and barcode only; no label format: PDF asked for and stored.
    servidor.Guion({AceptadoASM(QStringLiteral("<Referencia tipo=\"C\">1</Referencia>"))});
    ASSERT_EQ(Enviar(QString()), QString());
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")), QStringLiteral("U-1,CB1"));
    EXPECT_EQ(Datos(servidor, 1)[QStringLiteral("documento")].toString().contains(
                  QLatin1String("<Etiqueta tipo=\"PDF\"></Etiqueta>")),
              true);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM BLOBTAB WHERE TipoObjeto = 'PDF'")).toInt(), 2);

    // A text format stores text labels, printed raw.
    impresoras.Jobs.clear();
    servidor.Guion({AceptadoASM()});
    ASSERT_EQ(Enviar(QStringLiteral("TipoEtiqueta=ZPL")), QString());
    // The first send stored PDF labels, so counting TXT rows looks at this send alone.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM BLOBTAB WHERE TipoObjeto = 'TXT'")).toInt(), 2);
    ASSERT_EQ(impresoras.Jobs.size(), 2);
    EXPECT_EQ(impresoras.Jobs[0].Kind, TRecordingPrintSystem::TJob::TKind::Raw);
}

// Nothing is reset between the cases: each must leave the note without a code and without labels,
// or the next one fails too.
TEST_F(ASMTest, RechazosYFallos)
{
    QJsonObject tardia = AceptadoASM();
    // The reply itself is valid; its delay of 3 outlasts the wait of 1 set on servicios before the
    // loop.
    tardia.insert(QStringLiteral("retraso"), 3);
    struct Caso
    {
        const char *Nombre;
        QJsonObject Respuesta;
        const char *Resultado; // its start
    };
    const Caso casos[] = {
        {"errores de ASM",
         RespuestaASM("GrabaServicios", QStringLiteral("<Envio><Resultado return=\"-1\"/><Errores><Error>e1</Error>"
                                                       "<Error>e2</Error></Errores></Envio>")),
         "Error: e1\r\ne2\r\n"},
        {"sin codexp",
         RespuestaASM("GrabaServicios", QStringLiteral("<Envio uid=\"U\"><Resultado return=\"0\"/></Envio>")),
         "Error: La respuesta de ASM no contiene el código de la expedición"},
        {"sin envío", RespuestaSOAP(QStringLiteral("<GrabaServiciosResponse/>")),
         "Error: La respuesta de ASM no contiene ningún envío."},
        {"plazo agotado", tardia, "Error: "},
    };
    servicios->SegundosEspera = 1;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        servidor.Guion({c.Respuesta});
        const QString resultado = Enviar(QString());
        // Only the start is compared, because the timeout case fixes nothing after "Error: ".
        EXPECT_TRUE(resultado.startsWith(QString::fromUtf8(c.Resultado))) << resultado.toStdString();
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
        EXPECT_EQ(Etiquetas(), 0);
    }
    // One check covers the four cases, since nothing clears the jobs in between.
    EXPECT_TRUE(impresoras.Jobs.isEmpty());

    // A refused cancellation changes nothing.
    Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = 'X99'"));
    servidor.Guion({RespuestaASM("Anula", QStringLiteral("<Envio><Resultado return=\"-2\"/><Errores><Error>Ya salió"
                                                         "</Error></Errores></Envio>"))});
    QString resultado;
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("X99"));
    EXPECT_EQ(resultado, QStringLiteral("Error: Ya salió\r\n"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("X99"));
}

} // namespace
} // namespace qvn::test
