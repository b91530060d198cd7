// DeCA documents at the invoice-record service's loopback stand-in: the
// document's JSON, the addresses of the four actions, the replies accepted
// and refused, and the identifier and PDF link kept.
#include "TicketBAIFixture.h"

#include <support/ImprimirQString.h>
#include <support/ServidorSDHPrueba.h>

#include <genew/data/ParametrosAplicacion.h>
#include <genew/forms/GanchosPrograma.h>
#include <platform/os/Clock.h>
#include <tax/MDSDH.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

using namespace qvn;
using namespace qvn::test;

namespace {

// Each test starts from the same state: a company database holding DeCA document 5 with no lines
// and no Id, a local HTTPS server playing the service, and a TMDSDH whose URL setting points at
// that server. The tests then call EnviarDocumentoDeCA with an action name and check the returned
// text, the request the server recorded and the rows left in the database. An empty returned
// string means success; refusals come back as text or as an exception.
class DeCASDHTest : public TicketBAIFixture
{
protected:
    void SetUp() override
    {
        // Assigned before the base SetUp runs, so the value is already in place while the base
        // fixture prepares itself.
        organismo = QStringLiteral("SDH");
        TicketBAIFixture::SetUp();
        // DOCUTRON is needed because the PDF link of an accepted document is stored there; Enlace
        // reads it back. A failed ASSERT here leaves SetUp, and GoogleTest then skips the test
        // body but still runs TearDown.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("DOCUTRON")}));
        // The DeCA tables belong to the DeCA document form, not built yet.
        Empresa(QStringLiteral(
            "CREATE TABLE DECA (NumeroDocumento INT PRIMARY KEY, Id VARCHAR(50), NombreCargador VARCHAR(100), "
            "DireccionCargador TEXT, CIFCargador VARCHAR(40), NombreTransportista VARCHAR(100), CIFTransportista "
            "VARCHAR(40), MatriculaVehiculo VARCHAR(40), MatriculaRemolque VARCHAR(40), MatriculaSemiRemolque "
            "VARCHAR(40), CambioVehiculo TEXT, PermisoCirculacionEspecial VARCHAR(40), FechaTransporte DATETIME, "
            "Observaciones TEXT, CanalNotificacion VARCHAR(10), DireccionNotificacion VARCHAR(255), "
            "NombreNotificacion VARCHAR(100), Logo VARCHAR(255))"));
        Empresa(QStringLiteral("CREATE TABLE LDECA (NumeroDocumento INT, TipoDocumentoAux VARCHAR(20), "
                               "NumeroDocumentoAux VARCHAR(20), LugarOrigenEnvio VARCHAR(100), LugarDestinoEnvio "
                               "VARCHAR(100), NaturalezaMercancia VARCHAR(100), NumeroBultos INT, Peso FLOAT, "
                               "MagnitudAlternativa VARCHAR(40))"));
        // Id is left out, so it starts as NULL: the document counts as never sent, which
        // SinIdentificadorNadaSaleHaciaElServicio depends on. The doubled quote is SQL escaping
        // and stores Cargas O'Brien. The channel is stored as the text '2', although the JSON must
        // carry it as a number.
        Empresa(QStringLiteral("INSERT INTO DECA (NumeroDocumento, NombreCargador, CIFCargador, DireccionCargador, "
                               "NombreTransportista, CIFTransportista, MatriculaVehiculo, FechaTransporte, "
                               "CanalNotificacion, DireccionNotificacion, NombreNotificacion, Logo) VALUES (5, "
                               "'Cargas O''Brien', 'B11111111', 'Calle 1', 'Transportes', 'B22222222', '1234ABC', "
                               "'2025-03-07T00:00:00', '2', 'a@b.example', 'Ana', 'NO')"));
        sdh = std::make_unique<TMDSDH>();
        // Reports that would be shown on screen are collected instead, each as title, newline,
        // text. The lambda captures this, so it must not outlive the fixture; TearDown clears it.
        GanchosArranque().VisualizarDetalleOpciones = [this](const QString &Texto, const QString &Titulo,
                                                             const QString &) { informes << Titulo + u'\n' + Texto; };
        const CertificadosPrueba &c = CertificadosCompartidos();
        ASSERT_TRUE(servidor.Iniciar(c.CertificadoServidor, c.ClaveServidor, registros.Path()));
        // The [Otro] section comes first with a URL of its own, so reading the first URL found,
        // rather than the one under [DeCA], would send the requests to x and fail the tests.
        Empresa(QStringLiteral("UPDATE PARAFACT SET CfgTransporte = ?"),
                {QStringLiteral("[Otro]\r\nURL=x\r\n[DeCA]\r\nURL=") + servidor.Url(QStringLiteral("/deca")) +
                 QStringLiteral("\r\nCompanyId=7\r\n")});
        // The UPDATE goes straight to the database, so the Parametros table is refreshed
        // afterwards to pick up the new CfgTransporte. Every test that changes this setting
        // repeats the refresh.
        TModuloDatos::RefrescarTabla(facturacion->Parametros, QStringLiteral("Apertura/Cierre"));
    }
    // The hook is emptied first because it points into this object, and the module is destroyed
    // before the base fixture takes down what it set up. Resetting sdh is harmless even if SetUp
    // stopped before creating it.
    void TearDown() override
    {
        GanchosArranque().VisualizarDetalleOpciones = {};
        sdh.reset();
        TicketBAIFixture::TearDown();
    }
    // Builds one scripted reply: the HTTP status and the body, which may be a JSON object or a
    // plain string, empty for a reply without content. servidor.Guion takes an array of these.
    QJsonObject Guion(int Estado, const QJsonValue &Cuerpo)
    {
        return {{QStringLiteral("estado"), Estado}, {QStringLiteral("cuerpo"), Cuerpo}};
    }
    // Joins location and description with a bar, so one comparison covers both columns. The key is
    // fixed to document 5 and the name pdfURL.
    QString Enlace()
    {
        return EscalarEmpresa(QStringLiteral("SELECT Ubicacion + '|' + Descripcion FROM DOCUTRON WHERE NombreTabla "
                                             "= 'DECA' AND ClaveTabla = '5' AND Nombre = 'pdfURL'"))
            .toString();
    }

    std::unique_ptr<TMDSDH> sdh;
    // Declared before servidor, which is given its path: members are destroyed in reverse order,
    // so the folder outlasts the server.
    TempFolder registros;
    ServidorSDHPrueba servidor;
    QStringList informes;
};

} // namespace

// Works on the JSON text alone, changing the stored rows between calls. The second argument of
// GetDocumentoDeCA decides whether the recipient block is included.
TEST_F(DeCASDHTest, ElDocumentoSinLineasYElCanal)
{
    const QJsonObject d = QJsonDocument::fromJson(sdh->GetDocumentoDeCA(5, true).toUtf8()).object();
    EXPECT_EQ(d.value(QStringLiteral("shipments")).toArray(), QJsonArray());
    // The default of -1 makes a missing channel, or one written as a string, fail the check
    // instead of passing for a number.
    EXPECT_EQ(d.value(QStringLiteral("recipient")).toObject().value(QStringLiteral("channel")).toInt(-1), 2);
    EXPECT_EQ(d.value(QStringLiteral("transportDate")).toString(), QStringLiteral("2025-03-07"));
    EXPECT_EQ(d.value(QStringLiteral("logo")).toString(), QString());
    // Compared as raw text because QJsonObject sorts its keys: parsing would hide the order in
    // which the fields are written. It also shows that the apostrophe goes out unescaped.
    EXPECT_TRUE(sdh->GetDocumentoDeCA(5, true).startsWith(
        QStringLiteral("{\"contractualCharger\":{\"businessName\":\"Cargas O'Brien\",")));
    // An empty channel is written as the number 0, not as an empty string or a missing field.
    Empresa(QStringLiteral("UPDATE DECA SET CanalNotificacion = ''"));
    EXPECT_TRUE(sdh->GetDocumentoDeCA(5, true).contains(QStringLiteral("\"recipient\":{\"channel\":0,")));
    EXPECT_FALSE(sdh->GetDocumentoDeCA(5, false).contains(QStringLiteral("recipient")));
    // The columns left NULL must come out as empty strings, while 3 and 12.5 must appear as bare
    // numbers with a decimal point.
    Empresa(QStringLiteral("INSERT INTO LDECA (NumeroDocumento, LugarOrigenEnvio, NumeroBultos, Peso) VALUES (5, "
                           "'Bilbao', 3, 12.5)"));
    EXPECT_TRUE(sdh->GetDocumentoDeCA(5, true).contains(
        QStringLiteral("\"shipments\":[{\"origin\":\"Bilbao\",\"destination\":\"\",\"goodsNature\":\"\","
                       "\"packageCount\":3,\"weightKg\":12.5,\"alternativeMagnitude\":\"\"}]")));

    // A logo asked for and missing: nothing is sent.
    Empresa(QStringLiteral("UPDATE DECA SET Logo = 'SI'"));
    EXPECT_THROW(sdh->EnviarDocumentoDeCA(5, QStringLiteral("Enviar")), Exception);
    // Zero requests for the whole test, so building the JSON does not contact the service either.
    EXPECT_EQ(servidor.Peticiones(), 0);
}

// Follows one document through two actions: Enviar stores the identifier that Actualizar then
// needs for its address, so the order matters.
TEST_F(DeCASDHTest, EnviarYActualizarGuardanIdentificadorYEnlace)
{
    // No reply is scripted, so the server answers with its default one, which registers the
    // document as DECA-1 and links to /pdf/deca-1.pdf.
    EXPECT_EQ(sdh->EnviarDocumentoDeCA(5, QStringLiteral("Enviar")), QString());
    ASSERT_EQ(servidor.Peticiones(), 1);
    // Recorded requests are numbered from 1, so Peticion(1) is the first one.
    const QJsonObject envio = servidor.Peticion(1);
    EXPECT_EQ(envio.value(QStringLiteral("metodo")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(envio.value(QStringLiteral("ruta")).toString(), QStringLiteral("/deca"));
    EXPECT_EQ(envio.value(QStringLiteral("cuerpo")).toString(), sdh->GetDocumentoDeCA(5, true));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Id FROM DECA WHERE NumeroDocumento = 5")).toString(),
              QStringLiteral("DECA-1"));
    EXPECT_EQ(Enlace(), servidor.Url(QStringLiteral("/pdf/deca-1.pdf")) + QStringLiteral("|Enlace a PDF (SDH-DeCA)"));

    // Same identifier but another PDF link, so the final check can tell a replaced link from the
    // one left by Enviar.
    servidor.Guion({Guion(200, QJsonObject{{QStringLiteral("id"), QStringLiteral("DECA-1")},
                                           {QStringLiteral("pdfUrl"), QStringLiteral("https://sdh.example/v2.pdf")}})});
    EXPECT_EQ(sdh->EnviarDocumentoDeCA(5, QStringLiteral("Actualizar")), QString());
    EXPECT_EQ(servidor.Peticion(2).value(QStringLiteral("metodo")).toString(), QStringLiteral("PUT"));
    EXPECT_EQ(servidor.Peticion(2).value(QStringLiteral("ruta")).toString(), QStringLiteral("/deca/DECA-1"));
    // An update sends the document without its recipient, unlike the first sending, whose body
    // equals GetDocumentoDeCA(5, true).
    EXPECT_FALSE(servidor.Peticion(2).value(QStringLiteral("cuerpo")).toString().contains(QStringLiteral("recipient")));
    EXPECT_EQ(Enlace(), QStringLiteral("https://sdh.example/v2.pdf|Enlace a PDF (SDH-DeCA)"));
}

// Goes through the refusals one after another on the same document; each step scripts its own
// reply, and the Id set halfway stays in use for the resends.
TEST_F(DeCASDHTest, RespuestasRechazadas)
{
    // With an errors array, each entry gives its own message carrying the shared title and status,
    // and the messages are joined with " - ". Field F1 with message M1 becomes "Error: F1: M1
    // Title: T, Status: 400".
    const QJsonObject dosErrores{
        {QStringLiteral("title"), QStringLiteral("T")},
        {QStringLiteral("status"), 400},
        {QStringLiteral("errors"), QJsonArray{QJsonObject{{QStringLiteral("field"), QStringLiteral("F1")},
                                                          {QStringLiteral("message"), QStringLiteral("M1")}},
                                              QJsonObject{{QStringLiteral("field"), QStringLiteral("F2")},
                                                          {QStringLiteral("message"), QStringLiteral("M2")}}}}};
    servidor.Guion({Guion(400, dosErrores)});
    EXPECT_EQ(sdh->EnviarDocumentoDeCA(5, QStringLiteral("Enviar")),
              QStringLiteral("Error: F1: M1 Title: T, Status: 400 - Error: F2: M2 Title: T, Status: 400"));
    // The refused sending must leave the document without an identifier, so it still counts as not
    // registered.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Id FROM DECA WHERE NumeroDocumento = 5")).toString(), QString());

    // A document the service no longer knows: the resend is refused.
    Empresa(QStringLiteral("UPDATE DECA SET Id = 'DECA-9' WHERE NumeroDocumento = 5"));
    // Without an errors array the message takes another form: nothing between "Error:" and the
    // title, hence the two spaces, and no comma before Status.
    const QJsonObject error{{QStringLiteral("title"), QStringLiteral("No existe")}, {QStringLiteral("status"), 404}};
    servidor.Guion({Guion(404, error)});
    EXPECT_EQ(sdh->EnviarDocumentoDeCA(5, QStringLiteral("Reenviar")),
              QStringLiteral("Error:  Title: No existe Status: 404"));
    // The count of requests doubles as the number of the last one, so this reads the resend just
    // made.
    EXPECT_EQ(servidor.Peticion(servidor.Peticiones()).value(QStringLiteral("ruta")).toString(),
              QStringLiteral("/deca/DECA-9/resend-notification"));

    // Accepted statuses with the wrong body are refusals.
    servidor.Guion({Guion(200, error)});
    EXPECT_EQ(sdh->EnviarDocumentoDeCA(5, QStringLiteral("Reenviar")),
              QStringLiteral("Error:  Title: No existe Status: 404"));
    // A 201 with an empty body offers no identifier to store. This case ends in EAbortoSilencioso
    // rather than a returned message, and the explanation goes to the report hook.
    servidor.Guion({Guion(201, QString())});
    EXPECT_THROW(sdh->EnviarDocumentoDeCA(5, QStringLiteral("Enviar")), EAbortoSilencioso);
    // Must be an ASSERT: calling last() on an empty list is not valid.
    ASSERT_FALSE(informes.isEmpty());
    EXPECT_TRUE(informes.last().startsWith(QStringLiteral("Informe de Respuesta de SDH-DeCA\n")));
    EXPECT_TRUE(informes.last().contains(QStringLiteral("Error en el envío a SDH-DeCA (N.Documento: 5): ")));

    // The 204 reply, with no body, is what makes Eliminar succeed. Borrar is not one of the four
    // actions and is turned down with a message that names the wrong action in brackets.
    servidor.Guion({Guion(204, QString())});
    EXPECT_EQ(sdh->EnviarDocumentoDeCA(5, QStringLiteral("Eliminar")), QString());
    EXPECT_EQ(sdh->EnviarDocumentoDeCA(5, QStringLiteral("Borrar")),
              QStringLiteral("Error: Se debe completar el parámetro URL correctamente (Acción Incorrecta)."));
    // Here the section exists but its URL is empty. The message is the same as for an unknown
    // action but without the bracketed part, so the two cases stay distinguishable.
    Empresa(QStringLiteral("UPDATE PARAFACT SET CfgTransporte = '[DeCA]\r\nURL=\r\n'"));
    TModuloDatos::RefrescarTabla(facturacion->Parametros, QStringLiteral("Apertura/Cierre"));
    EXPECT_EQ(sdh->EnviarDocumentoDeCA(5, QStringLiteral("Enviar")),
              QStringLiteral("Error: Se debe completar el parámetro URL."));
}

// A document the service never registered has no identifier: no update,
// deletion or resend goes out for it (it would name the service's whole
// collection), whatever the service would answer; the caller is told.
TEST_F(DeCASDHTest, SinIdentificadorNadaSaleHaciaElServicio)
{
    // One successful reply per action, in the order of the loop below. If a request did go out it
    // would be answered as a success, so the expected error can only come from the check made
    // before sending.
    servidor.Guion({Guion(200, QJsonObject{{QStringLiteral("id"), QStringLiteral("DECA-1")},
                                           {QStringLiteral("pdfUrl"), QStringLiteral("https://sdh.example/v.pdf")}}),
                    Guion(204, QString()), Guion(200, QString())});
    for (const char *accion : {"Actualizar", "Eliminar", "Reenviar"}) {
        SCOPED_TRACE(accion);
        EXPECT_EQ(sdh->EnviarDocumentoDeCA(5, QString::fromLatin1(accion)),
                  QStringLiteral("Error: El documento DeCA N. 5 no se ha enviado al servicio de SDH."));
    }
    // Checked after the loop, so it covers all three actions together; no PDF link may have been
    // stored either.
    EXPECT_EQ(servidor.Peticiones(), 0);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM DOCUTRON")).toInt(), 0);
}

// Runs the four actions in sequence with logging on and compares the log each one writes. Enviar
// has to come first: it stores the identifier without which the other three are refused.
TEST_F(DeCASDHTest, ElRegistroDeCadaAccionPasoAPaso)
{
    // LOGDeCA=SI is the setting that differs from SetUp; the log files read below depend on it.
    Empresa(QStringLiteral("UPDATE PARAFACT SET CfgTransporte = ?"),
            {QStringLiteral("[DeCA]\r\nURL=") + servidor.Url(QStringLiteral("/deca")) +
             QStringLiteral("\r\nCompanyId=7\r\nLOGDeCA=SI\r\n")});
    TModuloDatos::RefrescarTabla(facturacion->Parametros, QStringLiteral("Apertura/Cierre"));
    const QJsonObject actualizado{{QStringLiteral("id"), QStringLiteral("DECA-1")},
                                  {QStringLiteral("pdfUrl"), QStringLiteral("https://sdh.example/v2.pdf")}};
    // Carries its own spaces on both sides, so "01. Envío" + n5 + "a SDH-DeCA" reads "01. Envío de
    // Documento N. 5 a SDH-DeCA".
    const QString n5 = QStringLiteral(" de Documento N. 5 ");
    const struct
    {
        QString Accion;
        // Left empty, it means the server keeps its default reply, as in the Enviar case.
        QJsonArray Guion;
        // Lineas must all appear in the log and Ausentes must not. The search is for exact
        // substrings, so spellings such as transportDaTMDSDH or nofificación are part of what is
        // expected. Neither the order of the lines nor step numbers not listed here are checked.
        QStringList Lineas, Ausentes;
    } casos[] = {
        {QStringLiteral("Enviar"),
         {},
         {QStringLiteral("01. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar INICIO"),
          QStringLiteral("05. Envío") + n5 +
              QStringLiteral("a SDH-DeCA, Acción: Enviar Inicio de Cálculo del Formato DeCA..."),
          QStringLiteral("06. Envío") + n5 +
              QStringLiteral("a SDH-DeCA, Acción: Enviar Cálculo de contractualCharger..."),
          QStringLiteral("07. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar Cálculo de actualCarrier..."),
          QStringLiteral("08. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar Cálculo de shipments..."),
          QStringLiteral("09. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar Cálculo de vehicle..."),
          QStringLiteral("10. Envío") + n5 +
              QStringLiteral("a SDH-DeCA, Acción: Enviar Cálculo de transportDaTMDSDH..."),
          QStringLiteral("11. Envío") + n5 +
              QStringLiteral("a SDH-DeCA, Acción: Enviar Cálculo de specialCirculationPermit..."),
          QStringLiteral("12. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar Cálculo de remarks..."),
          QStringLiteral("13. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar Cálculo del logo..."),
          QStringLiteral("14. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar Cálculo de recipient..."),
          QStringLiteral("18. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar RESTRequestSDH.Execute"),
          QStringLiteral("23. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar Leyendo RespuestaDeCA..."),
          QStringLiteral("24. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar Insertando PDF en DOCUTRON..."),
          QStringLiteral("26. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Enviar Actualizando ID...")},
         {QStringLiteral("15. ")}},
        {QStringLiteral("Actualizar"),
         {Guion(200, actualizado)},
         {QStringLiteral("01. Envío") + n5 + QStringLiteral("a SDH-DeCA, Acción: Actualizar INICIO"),
          QStringLiteral("35. Actualización") + n5 +
              QStringLiteral("en SDH-DeCA, Acción: Actualizar Cálculo de contractualCharger..."),
          QStringLiteral("42. Actualización") + n5 +
              QStringLiteral("en SDH-DeCA, Acción: Actualizar Cálculo del logo..."),
          QStringLiteral("46. Actualización") + n5 +
              QStringLiteral("en SDH-DeCA, Acción: Actualizar RESTRequestSDH.Execute"),
          QStringLiteral("51. Actualización") + n5 +
              QStringLiteral("a SDH-DeCA, Acción: Actualizar Leyendo RespuestaDeCA..."),
          QStringLiteral("52. Actualización") + n5 +
              QStringLiteral("en SDH-DeCA, Acción: Actualizar Actualizando PDF en DOCUTRON...")},
         {QStringLiteral("recipient"), QStringLiteral("43. ")}},
        {QStringLiteral("Eliminar"),
         {Guion(204, QString())},
         {QStringLiteral("62. Eliminación") + n5 +
              QStringLiteral("en SDH-DeCA, Acción: Eliminar RESTRequestSDH.ClearBody"),
          QStringLiteral("67. Eliminación") + n5 + QStringLiteral("en SDH-DeCA correcta, Acción: Eliminar\r\n")},
         {QStringLiteral("Cálculo")}},
        {QStringLiteral("Reenviar"),
         {Guion(200, QString())},
         {QStringLiteral("75. Reenvío de nofificación") + n5 +
              QStringLiteral("a SDH-DeCA, Acción: Reenviar Cálculo de nueva notificación..."),
          QStringLiteral("82. Reenvío de notificación") + n5 + QStringLiteral("en SDH-DeCA, Acción: Reenviar\r\n")},
         {QStringLiteral("Cálculo de contractualCharger")}},
    };
    const QDir carpeta(QDir(ParametrosAplicacion.PathBaseDatos).filePath(QStringLiteral("LOG")));
    // Gives each case its own second, and so its own log file; otherwise the Ausentes of one
    // action could be found in the text of another.
    int segundo = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Accion.toStdString());
        if (!c.Guion.isEmpty())
            servidor.Guion(c.Guion);
        Clock::Set(QDateTime(QDate(2025, 3, 7), QTime(9, 5, segundo++)));
        EXPECT_EQ(sdh->EnviarDocumentoDeCA(5, c.Accion), QString());
        // The increment above has already happened, so segundo - 1 is the second in use: the third
        // case runs at 09:05:02 and reads NDoc_5_2025-03-07_090502.LOG. The pattern has room for a
        // single digit, which limits the table to ten cases.
        QFile archivo(carpeta.filePath(QStringLiteral("NDoc_5_2025-03-07_09050%1.LOG").arg(segundo - 1)));
        // Opened without QIODevice::Text, so the \r\n that ends some expected lines is read as it
        // was written.
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(archivo.readAll());
        for (const QString &linea : c.Lineas)
            EXPECT_TRUE(texto.contains(linea)) << linea.toStdString() << "\n" << texto.toStdString();
        for (const QString &ausente : c.Ausentes)
            EXPECT_FALSE(texto.contains(ausente)) << ausente.toStdString();
    }
    // Returns the clock from the fixed 2025 times to normal, so that later tests do not inherit
    // them.
    Clock::Reset();
}
