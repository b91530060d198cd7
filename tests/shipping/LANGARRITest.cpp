// LANGARRI against the loopback SOAP peer: the 58 arguments in order, the
// parcels, weight, return and cash on delivery, the labels by position, the
// cancellation and the failures.
#include "SOAPTransportistas.h"
#include "ServiciosWebFixture.h"

#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Wraps Contenido the way a .NET service answers: for BorrarEnvio and "OK", a BorrarEnvioResponse
// holding a BorrarEnvioResult with that text. Contenido is inserted as it stands, so it may be
// nested XML.
QJsonObject RespuestaLANGARRI(const char *Operacion, const QString &Contenido)
{
    const QString op = QString::fromLatin1(Operacion);
    return RespuestaSOAP(u'<' + op + QStringLiteral("Response xmlns=\"http://tempuri.org/\"><") + op +
                         QStringLiteral("Result>") + Contenido + QStringLiteral("</") + op +
                         QStringLiteral("Result></") + op + QStringLiteral("Response>"));
}
// A successful booking. The empty ControlErrores must count as no error; LG-1 ends up in IdEnvio
// and BC9 in IdEtiquetasEnvio.
QJsonObject Grabado()
{
    return RespuestaLANGARRI("GrabarEnvio",
                             QStringLiteral("<Respuesta><ControlErrores/><DatosAlbaran><Albaran>LG-1</Albaran>"
                                            "<CodigoBarras>BC9</CodigoBarras></DatosAlbaran></Respuesta>"));
}
// Two label images behind an Info element. The labels are taken by position, and the stored
// numbers 1 and 2 show that Info does not use one up.
QJsonObject Etiquetas2()
{
    const auto b64 = [](const char *T) { return QString::fromLatin1(QByteArray(T).toBase64()); };
    return RespuestaLANGARRI("EtiquetaEnvio", QStringLiteral("<Etiquetas><Info>x</Info><Imagen64>") +
                                                  b64("%PDF-1.4 l1") + QStringLiteral("</Imagen64><Imagen64>") +
                                                  b64("%PDF-1.4 l2") + QStringLiteral("</Imagen64></Etiquetas>"));
}

class LANGARRITest : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        // The server has to be running before its URL goes into the configuration. A failed ASSERT
        // in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        // Logging is switched on because the first test searches the logs for the password.
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=LANGARRI\r\nUsuario=lu\r\n"
                                        "ClaveAcceso=l4ngcl@ve\r\nLogActivado=SI\r\nURL=") +
                             servidor.Url(QStringLiteral("/langarri")) + QStringLiteral("\r\n"));
    }
    // Sends note 1 with the given parameters placed before the fixed customer and service lines.
    // The amount 1234.5 is the total that TotalAlbaran stands for. An empty return value means
    // success.
    QString Enviar(const QString &CfgEtiqueta)
    {
        QString resultado;
        servicios->GenerarExpedicion(1, 1, resultado,
                                     CfgEtiqueta + QStringLiteral("\r\nwCODCliente=LC\r\nTipoServicio=ART\r\n"),
                                     Decimal::Parse(QStringLiteral("1234.5")).value());
        return resultado;
    }
    // Finds one argument of request N by name. Only the first "=" separates name from value, so a
    // value may contain others. The marker tells an argument that was not sent from one sent
    // empty.
    QString Argumento(int N, const char *Nombre) const
    {
        for (const QString &a : Argumentos(servidor, N))
            if (a.section(u'=', 0, 0) == QLatin1String(Nombre))
                return a.section(u'=', 1);
        return QStringLiteral("<ausente>");
    }

    // Declared before the server so that it is destroyed after it: the folder outlives the server
    // that was started with its path.
    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(LANGARRITest, LosCincuentaYOchoArgumentosYLasEtiquetas)
{
    // Eighty characters against the fifty expected in wDIRDES below, so the cut is exercised.
    Empresa(QStringLiteral("UPDATE CLIENTE SET Direccion = ?"), {QString(80, u'd')});
    // Seven lines of 40 characters: a description of 292, cut to 200.
    QStringList lineas;
    // Each line has its own letter, from b to h, so a wrong order or a wrong cut shows. With the
    // two-character joints four lines take 168 characters, which leaves 32 of the fifth.
    for (int linea = 1; linea <= 7; ++linea) {
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Descripcion, Importe) VALUES (1, ?, ?, 1)"),
                {linea, QString(40, QChar(u'a' + linea))});
        lineas << QString(40, QChar(u'a' + linea));
    }
    servidor.Guion({Grabado(), Etiquetas2()});
    // The lower-case "si" is deliberate: only "SI" asks for a return, so wCONRETORNO is expected
    // as N.
    ASSERT_EQ(Enviar(QStringLiteral("Reembolso=TotalAlbaran\r\nRetorno=si")), QString());
    QStringList esperados;
    // The order of the list is part of the check, and the uneven spellings, such as wEMAILD beside
    // wEMAILREM, have to stay as they are.
    const QStringList nombres =
        QStringLiteral("wCODCliente wCodDepartamento wArticulo wREFALB wFECALB wTIPALB wOBSALB wNOMREM "
                       "wCPREM wPOBREM wPROREM wPaisesREM wVIAREM wDIRREM wNUMREM wPISOREM wTLFREM "
                       "wMOVILREM wEMAILREM wOBSREM wNOMDES wCPDES wPOBDES wPRODES wPaisesDES wVIADES "
                       "wDIRDES wNUMDES wPISODES wTLFDES wMOVILDES wEMAILD wDNIDES wBUL wKIL wPESOVOL "
                       "wALTO wANCHO wLARGO wSABADO wCONRETORNO wPDBIDO wANTICIPO wREEMB wVALMER "
                       "wGESTDES wGESTREM wCOCLI wHORAINI wHORAFIN wHORAINITARDES wHORAFINTARDES "
                       "wNoApilable wDAC wTipoMercancia wIgnorarErrores wUsuario wClave")
            .split(u' ');
    ASSERT_EQ(nombres.size(), 58);
    // Only the arguments that carry a value. Any name not listed here is expected to be sent
    // empty, not left out. Amount and weight use a decimal point, and the double spaces in the two
    // names belong to the expected text.
    const QMap<QString, QString> llenos{{QStringLiteral("wCODCliente"), QStringLiteral("LC")},
                                        {QStringLiteral("wArticulo"), QStringLiteral("ART")},
                                        {QStringLiteral("wREFALB"), QStringLiteral("1")},
                                        {QStringLiteral("wFECALB"), QStringLiteral("02/07/2026")},
                                        {QStringLiteral("wNOMREM"), QStringLiteral("Empresa Uno  Cia")},
                                        {QStringLiteral("wCPREM"), QStringLiteral("48001")},
                                        {QStringLiteral("wPOBREM"), QStringLiteral("Bilbao")},
                                        {QStringLiteral("wDIRREM"), QStringLiteral("Calle Mayor 1")},
                                        {QStringLiteral("wTLFREM"), QStringLiteral("944000000")},
                                        {QStringLiteral("wNOMDES"), QStringLiteral("A B  C")},
                                        {QStringLiteral("wCPDES"), QStringLiteral("75001")},
                                        {QStringLiteral("wPOBDES"), QStringLiteral("Paris")},
                                        {QStringLiteral("wDIRDES"), QString(50, u'd')},
                                        {QStringLiteral("wTLFDES"), QStringLiteral("0033 1")},
                                        {QStringLiteral("wBUL"), QStringLiteral("2")},
                                        {QStringLiteral("wKIL"), QStringLiteral("12.5")},
                                        {QStringLiteral("wCONRETORNO"), QStringLiteral("N")},
                                        {QStringLiteral("wPDBIDO"), QStringLiteral("P")},
                                        {QStringLiteral("wREEMB"), QStringLiteral("1234.5")},
                                        {QStringLiteral("wTipoMercancia"), lineas.join(QStringLiteral(", ")).left(200)},
                                        {QStringLiteral("wIgnorarErrores"), QStringLiteral("S")},
                                        {QStringLiteral("wUsuario"), QStringLiteral("lu")},
                                        {QStringLiteral("wClave"), QStringLiteral("l4ngcl@ve")}};
    // A name missing from the map yields an empty string, so wALTO becomes "wALTO=" while
    // wCODCliente becomes "wCODCliente=LC".
    for (const QString &n : nombres)
        esperados << n + u'=' + llenos.value(n);
    // Comparing whole lists catches a missing, extra or misplaced argument as well as a wrong
    // value.
    EXPECT_EQ(Argumentos(servidor, 1), esperados);
    // The label request uses the number from the first reply, LG-1, next to the note's own number
    // 1.
    EXPECT_EQ(Argumentos(servidor, 2),
              (QStringList{QStringLiteral("wAlbaran=LG-1"), QStringLiteral("wReferenciaAlbaran=1"),
                           QStringLiteral("wUsuario=lu"), QStringLiteral("wClave=l4ngcl@ve")}));
    EXPECT_TRUE(servidor.Peticion(1)[QStringLiteral("cabeceras")]
                    .toObject()[QStringLiteral("Content-Type")]
                    .toString()
                    .endsWith(QLatin1String("charset=utf-8")));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("LG-1"));
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")), QStringLiteral("BC9"));
    // Labels are numbered from 1 both in the object identifier and at the front of the name:
    // EtiquetaLANGARRI2 is stored as 2Etiqueta-LG-1.
    for (int i : {1, 2})
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE IdObjeto = ? AND TipoObjeto = 'PDF'"),
                                 {QStringLiteral("EtiquetaLANGARRI") + QString::number(i)})
                      .toString(),
                  QString::number(i) + QStringLiteral("Etiqueta-LG-1"));
    // Must be an ASSERT because the next line indexes the second job. That job holds the decoded
    // second image, so printing follows the order of the reply.
    ASSERT_EQ(impresoras.Jobs.size(), 2);
    EXPECT_EQ(impresoras.Jobs[1].Data, QByteArray("%PDF-1.4 l2"));
    // Looks for the start of the password only, so a partly masked one would be caught too.
    for (const QString &log : TextoLogs(logs.Path()))
        EXPECT_FALSE(log.contains(QLatin1String("l4ng"))) << log.toStdString();
}

TEST_F(LANGARRITest, BultosPesoReembolsoYRetorno)
{
    struct Caso
    {
        const char *Parametros;
        const char *Bultos, *Kilos, *Reembolso, *Retorno;
    };
    // Decimal commas are sent as points. Reembolso=SI is not TotalAlbaran, so no amount goes out.
    // In the second case wREEMB works as another name for Reembolso, and without Peso the note's
    // own 12.5 is used. "00" parcels is passed on unchanged, unlike the "0" refused further down.
    const Caso casos[] = {
        {"wBUL=2,5\r\nPeso=3,75\r\nReembolso=SI", "2.5", "3.75", "", "N"},
        {"NumeroBultos=00\r\nwREEMB=TotalAlbaran\r\nRetorno=SI", "00", "12.5", "1234.5", "S"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Parametros);
        servidor.Guion({Grabado(), Etiquetas2()});
        ASSERT_EQ(Enviar(QString::fromLatin1(c.Parametros)), QString());
        // Every successful shipment makes two requests, the booking and then the labels, so the
        // booking is the last but one: request 1 in the first case and 3 in the second.
        const int n = servidor.Peticiones() - 1;
        EXPECT_EQ(Argumento(n, "wBUL"), QString::fromLatin1(c.Bultos));
        EXPECT_EQ(Argumento(n, "wKIL"), QString::fromLatin1(c.Kilos));
        EXPECT_EQ(Argumento(n, "wREEMB"), QString::fromLatin1(c.Reembolso));
        EXPECT_EQ(Argumento(n, "wCONRETORNO"), QString::fromLatin1(c.Retorno));
    }
    // Zero parcels is refused before anything is sent, so the request count must not move.
    const int antes = servidor.Peticiones();
    EXPECT_EQ(Enviar(QStringLiteral("wBUL=0")), QStringLiteral("Error: No se ha especificado la cantidad de Bultos."));
    EXPECT_EQ(servidor.Peticiones(), antes);
}

TEST_F(LANGARRITest, RechazosFallosYAnulacion)
{
    // The booking itself is valid and its delay of 3 exceeds the wait of 1 set below, so only the
    // timeout can make this case fail.
    QJsonObject tardia = Grabado();
    tardia.insert(QStringLiteral("retraso"), 3);
    struct Caso
    {
        const char *Nombre;
        QJsonObject Respuesta;
        const char *Resultado;
    };
    // Expected results are prefixes. Each LANGARRI error ends its own line, hence "e1" and "e2"
    // each followed by a line break. The last two cases check no more than "Error: ", whose
    // remainder describes a transport failure.
    const Caso casos[] = {
        {"errores de LANGARRI",
         RespuestaLANGARRI("GrabarEnvio", QStringLiteral("<Respuesta><ControlErrores><Error>e1</Error><Error>e2</Error>"
                                                         "</ControlErrores></Respuesta>")),
         "Error: e1\r\ne2\r\n"},
        {"sin albarán", RespuestaLANGARRI("GrabarEnvio", QStringLiteral("<Respuesta><DatosAlbaran/></Respuesta>")),
         "Error: La respuesta de LANGARRI no contiene el número de albarán."},
        {"no es un sobre", RespuestaStub(QStringLiteral("caído"), 503), "Error: "},
        {"plazo agotado", tardia, "Error: "},
    };
    servicios->SegundosEspera = 1;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        // A single reply is enough: after a failed booking no labels are requested.
        servidor.Guion({c.Respuesta});
        const QString resultado = Enviar(QString());
        EXPECT_TRUE(resultado.startsWith(QString::fromUtf8(c.Resultado))) << resultado.toStdString();
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
        EXPECT_EQ(Etiquetas(), 0);
    }

    // The failures above stored nothing, so the sent state is written by hand: an identifier and
    // one label under the names a real shipment would use.
    Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = 'LG-1'"));
    Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre) VALUES "
                           "('ALBARAN', '1', 'EtiquetaLANGARRI1', 'PDF', '1Etiqueta-LG-1')"));
    QString resultado;
    // Only an exact upper-case "OK" confirms the cancellation. "ok" is treated as error text, and
    // the label must survive it.
    servidor.Guion({RespuestaLANGARRI("BorrarEnvio", QStringLiteral("ok"))});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("LG-1"));
    EXPECT_EQ(resultado, QStringLiteral("Error: ok\r\n"));
    EXPECT_EQ(Argumento(servidor.Peticiones(), "wAlbaran"), QStringLiteral("LG-1"));
    EXPECT_EQ(Etiquetas(), 1);
    // The same call with the exact answer clears both the identifier and the label, and the result
    // is empty.
    servidor.Guion({RespuestaLANGARRI("BorrarEnvio", QStringLiteral("OK"))});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("LG-1"));
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Etiquetas(), 0);
}

} // namespace
} // namespace qvn::test
