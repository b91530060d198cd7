// SEUR over SOAP against the loopback peer: the pickup and label documents
// byte for byte, what the replies leave on the note, the pickup's
// cancellation, the catalogue and the failures.
#include "SOAPTransportistas.h"
#include "ServiciosWebFixture.h"

#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Checks SEUR shipments, cancellations and the service catalogue over SOAP against a scripted
// peer. With TipoRecogida=Puntual a shipment makes two calls, the pickup at URLRecogida and then
// the label at URL; with Diaria it makes the label call alone. The pickup number, or without a
// pickup the first parcel code, becomes the note's IdEnvio. Once a pickup is accepted, later
// failures must leave its number on the note so that it can be cancelled. Tests change the
// settings with Configurar and the note with SQL, script the replies, then compare requests,
// columns, labels and jobs.
QJsonObject Recogida(const QString &Documento)
{
    return RespuestaSOAP(
        QStringLiteral("<ns1:crearRecogidaResponse xmlns:ns1=\"http://crearRecogida.servicios.webseur\">"
                       "<ns1:out>") +
        Documento.toHtmlEscaped() + QStringLiteral("</ns1:out></ns1:crearRecogidaResponse>"));
}
// Two LOCALIZADOR elements with another one between them: both have to be collected in order,
// which gives the L1 and L2 at the start of IdEtiquetasEnvio.
QJsonObject RecogidaAceptada()
{
    return Recogida(QStringLiteral("<RECOGIDA><NUM_RECOGIDA>R-77</NUM_RECOGIDA><LOCALIZADOR>L1</LOCALIZADOR>"
                                   "<OTRO>x</OTRO><LOCALIZADOR>L2</LOCALIZADOR></RECOGIDA>"));
}
// Contenido goes in as XML and is not escaped, unlike the document in Recogida, which travels as
// text inside its element. The PDF variant answers under its own operation name.
QJsonObject EtiquetaSEUR(const QString &Contenido, bool Pdf = false)
{
    const QString op =
        Pdf ? QStringLiteral("impresionIntegracionPDFConECBWS") : QStringLiteral("impresionIntegracionConECBWS");
    return RespuestaSOAP(QStringLiteral("<ns1:") + op + QStringLiteral("Response xmlns:ns1=\"x\"><ns1:out>") +
                         Contenido + QStringLiteral("</ns1:out></ns1:") + op + QStringLiteral("Response>"));
}
// Two parcel codes, an empty refExped and the label as plain text in traza, where a PDF label
// comes as base64 in its own element.
QJsonObject EtiquetaAceptadaSEUR()
{
    return EtiquetaSEUR(QStringLiteral("<ECB><string>E-1</string><string>E-2</string></ECB><mensaje>OK</mensaje>"
                                       "<refExped/><traza>^XA^FDSEUR^XZ</traza>"));
}

class SEURTest : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        Configurar(QStringLiteral("TipoRecogida=Puntual\r\n"));
    }
    void Configurar(const QString &Mas)
    {
        // The credentials hold an ampersand, a quote and angle brackets, so a missing escape would
        // break the envelope or change an argument. Pickup, label and catalogue have separate
        // paths, so ruta shows which service was called.
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=SEUR\r\nUsuario=us&r\r\n"
                                        "ClaveAcceso=s3cr&t\"<x>\r\nLogActivado=SI\r\nURL=") +
                             servidor.Url(QStringLiteral("/etiquetas")) + QStringLiteral("\r\nURLRecogida=") +
                             servidor.Url(QStringLiteral("/recogidas")) + QStringLiteral("\r\nURLConsultas=") +
                             servidor.Url(QStringLiteral("/consultas")) + QStringLiteral("\r\n") + Mas);
    }
    QString Enviar(const QString &CfgEtiqueta = {})
    {
        QString resultado;
        // The case's parameters first: the first line of a name counts.
        servicios->GenerarExpedicion(1, 1, resultado,
                                     CfgEtiqueta +
                                         QStringLiteral("\r\nTipoServicio=31\r\nProducto=2\r\nCCCServicio=12\r\n"
                                                        "CI=777\r\nCodigoCliente=C9\r\nMercancia=Piezas\r\n"
                                                        "TipoEnvio=T1\r\n"),
                                     Decimal(100));
        return resultado;
    }
    // An empty return means that the cancellation went through without remarks; a warning or an
    // error comes back as text.
    QString Anular(const QString &IdEnvio = QStringLiteral("R-77"))
    {
        QString resultado;
        servicios->EliminarExpedicion(1, 1, resultado, IdEnvio);
        return resultado;
    }
    // Note 1 as if sent: its shipment columns and one label.
    void Enviado()
    {
        Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = 'R-77', SituacionEnvio = 'Correcta', "
                               "CfgEtiquetaServicioWeb = 'TipoServicio=31' WHERE NumeroAlbaran = 1"));
        Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre) VALUES "
                               "('ALBARAN', '1', 'EtiquetaSEUR', 'TXT', 'Etiqueta-R-77')"));
    }

    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(SEURTest, RecogidaYEtiquetaComoLasEsperaSEUR)
{
    servidor.Guion({RecogidaAceptada(), EtiquetaAceptadaSEUR()});
    // These parameters can be followed into the label call below: TipoEtiqueta to in2,
    // ModeloImpresora to in3, ModeloEtiqueta to in4 and Invoker to in10.
    EXPECT_EQ(Enviar(QStringLiteral("TipoPortes=D\r\nHoraMananaDe=09:00\r\nInvoker=qvn\r\nModeloImpresora=ZEBRA\r\n"
                                    "ModeloEtiqueta=2\r\nTipoEtiqueta=ZPL\r\n")),
              QString());
    ASSERT_EQ(servidor.Peticiones(), 2);
    for (int n : {1, 2}) {
        EXPECT_EQ(servidor.Peticion(n)[QStringLiteral("soap")].toString(), QStringLiteral("ok"));
        EXPECT_TRUE(servidor.Peticion(n)[QStringLiteral("cabeceras")]
                        .toObject()[QStringLiteral("Content-Type")]
                        .toString()
                        .endsWith(QLatin1String("charset=UTF-8")));
    }
    EXPECT_EQ(servidor.Peticion(1)[QStringLiteral("ruta")].toString(), QStringLiteral("/recogidas"));
    EXPECT_EQ(Datos(servidor, 1)[QStringLiteral("documento")].toString(), Dorado(QStringLiteral("SEUR_recogida.xml")));
    EXPECT_EQ(Datos(servidor, 2)[QStringLiteral("documento")].toString(), Dorado(QStringLiteral("SEUR_etiqueta.xml")));
    EXPECT_EQ(Argumentos(servidor, 2),
              (QStringList{QStringLiteral("in0=us&r"), QStringLiteral("in1=s3cr&t\"<x>"), QStringLiteral("in2=ZPL"),
                           QStringLiteral("in3=ZEBRA"), QStringLiteral("in4=2"), QStringLiteral("in5=<documento>"),
                           QStringLiteral("in6=aa.xml"), QStringLiteral("in7=B12345678"), QStringLiteral("in8=12"),
                           QStringLiteral("in9=-1"), QStringLiteral("in10=qvn")}));

    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("R-77"));
    // The pickup's locators come first and the label's code after them, each closed by CRLF. Of
    // the two ECB strings in the reply the first is the one kept.
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")), QStringLiteral("L1\r\nL2\r\nE-1\r\n"));
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QStringLiteral("Correcta"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE IdObjeto = 'EtiquetaSEUR' AND "
                                            "TipoObjeto = 'TXT'"))
                  .toString(),
              QStringLiteral("Etiqueta-R-77"));
    ASSERT_EQ(impresoras.Jobs.size(), 1);
    EXPECT_EQ(impresoras.Jobs[0].Kind, TRecordingPrintSystem::TJob::TKind::Raw);
    EXPECT_EQ(impresoras.Jobs[0].Data, QByteArray("^XA^FDSEUR^XZ"));
    // A shipment with a pickup makes exactly one wait, of 1000.
    EXPECT_EQ(esperas, QList<int>{1000});
    const QStringList registro = TextoLogs(logs.Path());
    // Two calls leave four log texts, so the loop below has something to search.
    EXPECT_EQ(registro.size(), 4);
    // The text searched for stops before the first & of the password, so it also finds a copy that
    // was escaped for XML.
    for (const QString &log : registro)
        EXPECT_FALSE(log.contains(QLatin1String("s3cr"))) << log.toStdString();
}

TEST_F(SEURTest, CasosDeLaRecogidaYDeLaEtiqueta)
{
    struct Caso
    {
        const char *Nombre;
        const char *Contacto; // the company's contact person
        int BultosAlbaran;
        const char *Parametros; // more of the label configuration
        const char *Campo;      // of the pickup request, "" for none
        const char *Valor;
        // The blocks follow the note and not the NumeroBultos parameter: with 0 on the note and 3
        // in the parameter, the pickup says 3 and the label document has no blocks.
        int BloquesBulto;
        // The whole weight goes into each block and is not shared out: 12.5 with one parcel and
        // 12.5 with two. A Peso typed with a comma is written with a point.
        const char *KilosEtiqueta;
    };
    // The contact is split after 40 characters. With exactly 40 nothing is left for the surname
    // field and a full stop is sent; with 41 the last letter, a, goes there. The value A&B]]>
    // holds marks that would start an entity or end a CDATA section, and must be read back
    // unchanged.
    const Caso casos[] = {
        {"contacto de 40", "Ana María de los Ángeles Pérez Gómez Sol", 2, "", "apellidosContactoOrdenante", ".", 2,
         "12.5"},
        {"contacto de 41", "Ana María de los Ángeles Pérez Gómez Sola", 2, "", "apellidosContactoOrdenante", "a", 2,
         "12.5"},
        {"sin bultos en el albarán", "Ana", 0, "NumeroBultos=3\r\n", "numeroBultos", "3", 0, "12.5"},
        {"peso con coma", "Ana", 1, "Peso=7,25\r\n", "numeroBultos", "1", 1, "7.25"},
        {"mercancía con marcas", "Ana", 1, "Mercancia=A&B]]>\r\n", "mercancia", "A&B]]>", 1, "12.5"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        Empresa(QStringLiteral("UPDATE PARAGENE SET PersonaContacto = ?"), {QString::fromUtf8(c.Contacto)});
        Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroBultos = ?, IdEnvio = ''"), {c.BultosAlbaran});
        // The module is rebuilt after the change to PARAGENE and before the shipment that has to
        // show it.
        modulo.reset();
        Modulo();
        // The peer's count runs on through the cases, so this case's pickup is antes + 1 and its
        // label antes + 2.
        const int antes = servidor.Peticiones();
        servidor.Guion({RecogidaAceptada(), EtiquetaAceptadaSEUR()});
        ASSERT_EQ(Enviar(QString::fromUtf8(c.Parametros)), QString());
        const QJsonObject recogida = Datos(servidor, antes + 1);
        EXPECT_EQ(Campo(recogida, QString::fromLatin1(c.Campo)), QString::fromUtf8(c.Valor));
        EXPECT_EQ(Campo(recogida, QStringLiteral("nombreContactoOrdenante")), QString::fromUtf8(c.Contacto).left(40));
        const QJsonArray bultos = Datos(servidor, antes + 2)[QStringLiteral("bultos")].toArray();
        EXPECT_EQ(bultos.size(), c.BloquesBulto);
        for (const QJsonValue &b : bultos)
            EXPECT_EQ(Campo(b.toArray(), QStringLiteral("total_kilos")), QString::fromLatin1(c.KilosEtiqueta));
    }
}

TEST_F(SEURTest, FormatosYCopiasDeLaEtiqueta)
{
    const QString pdf = QString::fromLatin1(QByteArray("%PDF-1.4 seur %%EOF").toBase64());
    struct Caso
    {
        const char *Nombre;
        const char *Configuracion;
        const char *Parametros;
        bool Pdf;
        int Trabajos;
        const char *IdEnvio;
    };
    // TipoEtiqueta is compared with its case: pdf still asks for the text label, while PDF changes
    // the operation and the stored type. Copias=0 stores the label without printing it. With
    // Diaria there is no pickup number, so the first parcel code, E-1, becomes IdEnvio.
    const Caso casos[] = {
        {"pdf en minúsculas", "TipoRecogida=Puntual\r\n", "TipoEtiqueta=pdf\r\n", false, 1, "R-77"},
        {"PDF", "TipoRecogida=Puntual\r\n", "TipoEtiqueta=PDF\r\n", true, 1, "R-77"},
        {"sin copias", "TipoRecogida=Puntual\r\nCopias=0\r\n", "", false, 0, "R-77"},
        {"sin recogida", "TipoRecogida=Diaria\r\n", "", false, 1, "E-1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        Configurar(QString::fromUtf8(c.Configuracion));
        // The recorder keeps the jobs of earlier cases, and Trabajos counts those of this case
        // alone.
        impresoras.Jobs.clear();
        const int antes = servidor.Peticiones();
        const QJsonObject etiqueta = c.Pdf ? EtiquetaSEUR(QStringLiteral("<ECB><string>E-1</string></ECB><PDF>") + pdf +
                                                              QStringLiteral("</PDF><mensaje>OK</mensaje>"),
                                                          true)
                                           : EtiquetaAceptadaSEUR();
        const bool recogida = QString::fromUtf8(c.Configuracion).contains(QLatin1String("Puntual"));
        // The script must match the calls: with a pickup reply in front, a Diaria shipment would
        // get it as the answer to its label request.
        servidor.Guion(recogida ? QJsonArray{RecogidaAceptada(), etiqueta} : QJsonArray{etiqueta});
        ASSERT_EQ(Enviar(QString::fromUtf8(c.Parametros)), QString());
        ASSERT_EQ(servidor.Peticiones(), antes + (recogida ? 2 : 1));
        const QJsonObject peticion = servidor.Peticion(servidor.Peticiones());
        EXPECT_EQ(peticion[QStringLiteral("ruta")].toString(), QStringLiteral("/etiquetas"));
        // The name of the text operation does not contain this string, so the check tells the two
        // apart.
        EXPECT_EQ(peticion[QStringLiteral("cuerpo")].toString().contains(QLatin1String("impresionIntegracionPDF")),
                  c.Pdf);
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString::fromLatin1(c.IdEnvio));
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT TipoObjeto FROM BLOBTAB")).toString(),
                  c.Pdf ? QStringLiteral("PDF") : QStringLiteral("TXT"));
        ASSERT_EQ(impresoras.Jobs.size(), c.Trabajos);
        if (c.Pdf) {
            EXPECT_EQ(impresoras.Jobs[0].Data, QByteArray("%PDF-1.4 seur %%EOF"));
        }
    }
}

TEST_F(SEURTest, LasRespuestasQueNoSonUnEnvio)
{
    QJsonObject tardia = RecogidaAceptada();
    // The delay of 3 exceeds the wait of 1 set below, so the acceptance comes too late to count.
    tardia.insert(QStringLiteral("retraso"), 3);
    struct Caso
    {
        const char *Nombre;
        QJsonArray Guion;
        const char *Parametros;
        int Llamadas;
        const char *Resultado; // the start of the result
        const char *IdEnvio;   // kept on the note
    };
    // A failure in the pickup ends after one call and leaves IdEnvio empty. A failure in the label
    // comes after two calls, and R-77 stays on the note because the carrier has accepted that
    // pickup. A mensaje of OK is not enough for a label: it also needs a parcel code and, for a
    // PDF, valid base64.
    const Caso casos[] = {
        {"recogida rechazada",
         {Recogida(QStringLiteral("<ERROR><CODIGO>12</CODIGO><DESCRIPCION>Sin servicio</DESCRIPCION></ERROR>"))},
         "",
         1,
         "Error: 12 - Sin servicio",
         ""},
        {"recogida ilegible", {Recogida(QStringLiteral("<RECOGIDA>"))}, "", 1, "Error: La respuesta no es XML", ""},
        {"fallo SOAP",
         {RespuestaSOAP(QStringLiteral("<soapenv:Fault><faultcode>soap:Server</faultcode><faultstring>caído"
                                       "</faultstring></soapenv:Fault>"),
                        500)},
         "",
         1,
         "Error: soap:Server caído",
         ""},
        {"plazo agotado", {tardia}, "", 1, "Error: ", ""},
        {"etiqueta con error",
         {RecogidaAceptada(), EtiquetaSEUR(QStringLiteral("<mensaje>Error en el CCC</mensaje>"))},
         "",
         2,
         "Error: Error en el CCC",
         "R-77"},
        {"etiqueta sin ECB",
         {RecogidaAceptada(), EtiquetaSEUR(QStringLiteral("<mensaje>OK</mensaje><traza>x</traza>"))},
         "",
         2,
         "Error: La respuesta de SEUR no contiene ningún código de bulto",
         "R-77"},
        {"etiqueta no base64",
         {RecogidaAceptada(),
          EtiquetaSEUR(QStringLiteral("<ECB><string>E-1</string></ECB><PDF>%%%</PDF><mensaje>OK</mensaje>"), true)},
         "TipoEtiqueta=PDF",
         2,
         "Error: La etiqueta recibida no está en base64",
         "R-77"},
    };
    servicios->SegundosEspera = 1;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        // The number is cleared before each case, or the R-77 of an earlier one would pass for its
        // own.
        Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = '', SituacionEnvio = ''"));
        const int antes = servidor.Peticiones();
        servidor.Guion(c.Guion);
        const QString resultado = Enviar(QString::fromLatin1(c.Parametros));
        EXPECT_TRUE(resultado.startsWith(QString::fromUtf8(c.Resultado))) << resultado.toStdString();
        EXPECT_EQ(servidor.Peticiones() - antes, c.Llamadas);
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString::fromLatin1(c.IdEnvio));
        EXPECT_EQ(Etiquetas(), 0);
        // The jobs are not cleared between cases, so a single print in one of them would show
        // here.
        EXPECT_TRUE(impresoras.Jobs.isEmpty());
    }

    // Without a pickup the parcels are not checked: a note without them gets a label request without blocks.
    Configurar(QStringLiteral("TipoRecogida=Diaria\r\n"));
    Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroBultos = 0"));
    servidor.Guion({EtiquetaAceptadaSEUR()});
    EXPECT_EQ(Enviar(), QString());
    EXPECT_EQ(Datos(servidor, servidor.Peticiones())[QStringLiteral("bultos")].toArray().size(), 0);
    Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroBultos = 2"));

    // Without a pickup a refused label leaves nothing; without parcels nothing is sent.
    Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = '', SituacionEnvio = ''"));
    // No pickup has been accepted here, so there is nothing to cancel and the note gets no status,
    // unlike the label failures in the table.
    servidor.Guion({EtiquetaSEUR(QStringLiteral("<mensaje>ERROR de datos</mensaje>"))});
    EXPECT_EQ(Enviar(), QStringLiteral("Error: ERROR de datos"));
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QString());
    Configurar(QStringLiteral("TipoRecogida=Puntual\r\n"));
    Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroBultos = 0"));
    const int antes = servidor.Peticiones();
    EXPECT_EQ(Enviar(), QStringLiteral("Error: No se ha especificado la cantidad de Bultos."));
    // 12a goes ahead of the 12 in Enviar, so it is the value read. The note still has no parcels,
    // yet the parameter is the one reported: it is checked before the parcels.
    EXPECT_EQ(Enviar(QStringLiteral("CCCServicio=12a")),
              QStringLiteral("Error: El parámetro CCCServicio no es un número entero: 12a"));
    // Both refusals come before the first request, so they cannot leave a pickup behind at the
    // carrier.
    EXPECT_EQ(servidor.Peticiones(), antes);
}

TEST_F(SEURTest, UnaEtiquetaQueNoSePuedeGuardarDejaElEnvio)
{
    // The trigger makes the database refuse the label after both calls have succeeded. The pickup
    // number and the codes must survive that failed insert, so they may not be undone together
    // with it; without them the pickup could not be cancelled from the note.
    ArchivoEmpresa("CREATE TRIGGER sin_etiquetas BEFORE INSERT ON BLOBTAB BEGIN SELECT RAISE(ABORT, 'lleno'); END");
    servidor.Guion({RecogidaAceptada(), EtiquetaAceptadaSEUR()});
    EXPECT_TRUE(Enviar().startsWith(QLatin1String("Error:")));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("R-77"));
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")), QStringLiteral("L1\r\nL2\r\nE-1\r\n"));
    EXPECT_EQ(Etiquetas(), 0);
}

TEST_F(SEURTest, DireccionesVaciasNoEnvianNada)
{
    // With no addresses at all, the message names the setting that is needed first: URLRecogida
    // for a shipment with a pickup, URLConsultas for the catalogue.
    Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=SEUR\r\nTipoRecogida=Puntual\r\n"));
    EXPECT_EQ(Enviar(), QStringLiteral("Error: La configuración del transportista no tiene la dirección del servicio "
                                       "(URLRecogida)."));
    QString resultado;
    servicios->ConsultarTiposServicio(1, 1, resultado, QStringLiteral("x=1"), Decimal());
    EXPECT_EQ(resultado, QStringLiteral("Error: La configuración del transportista no tiene la dirección del servicio "
                                        "(URLConsultas)."));
    EXPECT_EQ(servidor.Peticiones(), 0);
}

TEST_F(SEURTest, AnulacionDeLaRecogida)
{
    Enviado();
    // A reply that does not confirm the cancellation comes back as an error with CRLF at its end,
    // and the note keeps its number and its label.
    servidor.Guion({RespuestaSOAP(QStringLiteral("<ns1:anularRecogidaResponse xmlns:ns1=\"x\"><ns1:out>Recogida no "
                                                 "encontrada</ns1:out></ns1:anularRecogidaResponse>"))});
    EXPECT_EQ(Anular(), QStringLiteral("Error: Recogida no encontrada\r\n"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("R-77"));
    EXPECT_EQ(Etiquetas(), 1);
    // in1 is the pickup number. With no ClaveAnulacionRecogida in the settings a built-in text
    // goes out, the same one in in2 and in3.
    EXPECT_EQ(Argumentos(servidor, 1),
              (QStringList{QStringLiteral("in0="), QStringLiteral("in1=R-77"), QStringLiteral("in2=valseRumbo"),
                           QStringLiteral("in3=valseRumbo")}));
    // The cancellation is sent as ISO-8859-1, while the pickup and the label requests use UTF-8.
    EXPECT_TRUE(servidor.Peticion(1)[QStringLiteral("cabeceras")]
                    .toObject()[QStringLiteral("Content-Type")]
                    .toString()
                    .endsWith(QLatin1String("charset=ISO-8859-1")));

    // The text comes from the configuration; a failed label deletion undoes the whole cancellation.
    Configurar(QStringLiteral("TipoRecogida=Puntual\r\nClaveAnulacionRecogida=otraClave\r\n"));
    const QJsonObject anulada = RespuestaSOAP(QStringLiteral("<ns1:anularRecogidaResponse xmlns:ns1=\"x\"><ns1:out>"
                                                             "Recogida anulada con éxito</ns1:out>"
                                                             "</ns1:anularRecogidaResponse>"));
    servidor.Guion({anulada});
    // SEUR confirms, but deleting the label fails afterwards. Clearing the note and deleting the
    // label must succeed or fail together, so R-77 and its label are both still there and the
    // cancellation can be repeated.
    ArchivoEmpresa("CREATE TRIGGER sin_borrar BEFORE DELETE ON BLOBTAB BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    EXPECT_TRUE(Anular().startsWith(QLatin1String("Error:")));
    EXPECT_EQ(Argumentos(servidor, 2).mid(2),
              (QStringList{QStringLiteral("in2=otraClave"), QStringLiteral("in3=otraClave")}));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("R-77"));
    EXPECT_EQ(Etiquetas(), 1);
    // With the trigger gone the same call succeeds and clears the number, the label settings and
    // the label.
    ArchivoEmpresa("DROP TRIGGER sin_borrar");
    EXPECT_EQ(Anular(), QString());
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Columna(QStringLiteral("CfgEtiquetaServicioWeb")), QString());
    EXPECT_EQ(Etiquetas(), 0);

    // Without pickups the cancellation stays here, with a reminder.
    Enviado();
    Configurar(QStringLiteral("TipoRecogida=Diaria\r\n"));
    const int antes = servidor.Peticiones();
    // The result is a warning and not an error: with Diaria there is no pickup to cancel by a
    // call, so the note is cleared without a request.
    EXPECT_EQ(Anular(),
              QStringLiteral("Advertencia:Expedición eliminada correctamente de la Base de Datos. Recuerde en "
                             "llamar por teléfono a SEUR para confirmar la eliminación."));
    EXPECT_EQ(servidor.Peticiones(), antes);
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Etiquetas(), 0);

    // The cancellation texts must stay out of the logs just like the password, the built-in one as
    // well as the configured one.
    for (const QString &log : TextoLogs(logs.Path()))
        for (const char *secreto : {"s3cr", "valseRumbo", "otraClave"})
            EXPECT_FALSE(log.contains(QLatin1String(secreto))) << secreto;
}

TEST_F(SEURTest, CatalogoDeServicios)
{
    const QJsonObject catalogo = RespuestaSOAP(QStringLiteral(
        "<ns1:infoServicioResponse xmlns:ns1=\"x\"><ns1:out><ns1:ArrayOfString><ns1:string>31</ns1:string>"
        "<ns1:string>SEUR 24</ns1:string></ns1:ArrayOfString><ns1:ArrayOfString><ns1:string>1"
        "</ns1:string><ns1:string>SEUR 10</ns1:string></ns1:ArrayOfString></ns1:out>"
        "</ns1:infoServicioResponse>"));
    // The REST provider asks the same SOAP service for the catalogue, so both must send the same
    // arguments and give the same text, with URLConsultas as the one address configured.
    for (const char *proveedor : {"SEUR", "SEUR_REST"}) {
        SCOPED_TRACE(proveedor);
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=") + QString::fromLatin1(proveedor) +
                             QStringLiteral("\r\nUsuario=u\r\nClaveAcceso=c\r\nURLConsultas=") +
                             servidor.Url(QStringLiteral("/consultas")) + QStringLiteral("\r\n"));
        servidor.Guion({catalogo});
        QString resultado;
        servicios->ConsultarTiposServicio(1, 1, resultado, QStringLiteral("x=1"), Decimal());
        EXPECT_EQ(resultado, QStringLiteral("31-SEUR 24\r\n1-SEUR 10\r\n"));
        EXPECT_EQ(Argumentos(servidor, servidor.Peticiones()),
                  (QStringList{QStringLiteral("in0="), QStringLiteral("in1="), QStringLiteral("in2=u"),
                               QStringLiteral("in3=c")}));
    }
}

} // namespace
} // namespace qvn::test
