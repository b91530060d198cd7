// SENDING against the loopback SOAP peer: the document byte for byte, the
// replies that are and are not an acceptance, the ZPL label and the PDF
// downloaded only from a trusted address, the cancellation.
#include "SOAPTransportistas.h"
#include "ServiciosWebFixture.h"

#include <support/ServidorSMTPPrueba.h>

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>

#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Drives SENDING shipments and cancellations through servicios with a scripted SOAP peer, then
// checks the requests, the columns of the delivery note, the stored label and the print jobs. A
// shipment takes one call for the acceptance and one for the label; for a PDF the second reply is
// an address, and a third request downloads it. Replies are used in the order given to Guion, so a
// script must follow that order of calls. An empty result means success, and failures come back as
// text starting with Error.
QJsonObject Texto(const char *Operacion, const QString &Texto)
{
    const QString op = QString::fromLatin1(Operacion);
    return RespuestaSOAP(QStringLiteral("<ns1:") + op +
                         QStringLiteral("Response xmlns:ns1=\"urn:WS_clientes\"><return>") + Texto.toHtmlEscaped() +
                         QStringLiteral("</return></ns1:") + op + QStringLiteral("Response>"));
}
// The download is plain HTTP content with its own type, not a SOAP envelope like the replies from
// Texto.
QJsonObject Pdf()
{
    return QJsonObject{{QStringLiteral("cuerpo"), QStringLiteral("%PDF-1.4 sending %%EOF")},
                       {QStringLiteral("tipo"), QStringLiteral("application/pdf")}};
}

class SENDINGTest : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        // The peer must already be running, since its address goes into URL. The & in the user
        // must reach the peer as the same character, which needs correct escaping in the XML.
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=SENDING\r\nUsuario=cli&1\r\n"
                                        "ClaveAcceso=s3ndcl@ve\r\nLogActivado=SI\r\nURL=") +
                             servidor.Url(QStringLiteral("/sending")) + QStringLiteral("\r\n"));
    }
    QString Enviar(const QString &CfgEtiqueta = {})
    {
        QString resultado;
        // CfgEtiqueta goes first and the CRLF after it closes its last line, so callers can pass
        // parameters without a line end.
        servicios->GenerarExpedicion(1, 1, resultado, CfgEtiqueta + QStringLiteral("\r\nTipoServicio=SV\r\n"),
                                     Decimal(100));
        return resultado;
    }

    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(SENDINGTest, EnvioYEtiquetaPDFDelMismoServidor)
{
    servidor.Guion({Texto("entrada_expediciones", QStringLiteral("OK 12345")),
                    Texto("etiquetarExpedicionPDF", servidor.Url(QStringLiteral("/etiquetas/12345.pdf"))), Pdf()});
    ASSERT_EQ(Enviar(), QString());
    ASSERT_EQ(servidor.Peticiones(), 3);
    EXPECT_EQ(Datos(servidor, 1)[QStringLiteral("documento")].toString(), Dorado(QStringLiteral("SENDING_envio.xml")));
    // The document is listed here as <documento>; its text is compared with the golden copy just
    // above.
    EXPECT_EQ(Argumentos(servidor, 1),
              (QStringList{QStringLiteral("cliente=cli&1"), QStringLiteral("fichero=<documento>"),
                           QStringLiteral("formato=xml"), QStringLiteral("param1=s3ndcl@ve")}));
    EXPECT_EQ(Argumentos(servidor, 2),
              (QStringList{QStringLiteral("cliente=cli&1"), QStringLiteral("expedicion=12345"),
                           QStringLiteral("usuario=cli&1"), QStringLiteral("param1=s3ndcl@ve")}));
    const QJsonObject descarga = servidor.Peticion(3);
    EXPECT_EQ(descarga[QStringLiteral("metodo")].toString(), QStringLiteral("GET"));
    EXPECT_EQ(descarga[QStringLiteral("ruta")].toString(), QStringLiteral("/etiquetas/12345.pdf"));
    EXPECT_EQ(descarga[QStringLiteral("cabeceras")].toObject()[QStringLiteral("User-Agent")].toString(),
              QStringLiteral("Mozilla/5.0"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("12345"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE IdObjeto = 'EtiquetaSENDING' AND "
                                            "TipoObjeto = 'PDF'"))
                  .toString(),
              QStringLiteral("Etiqueta-12345"));
    ASSERT_EQ(impresoras.Jobs.size(), 1);
    EXPECT_EQ(impresoras.Jobs[0].Data, QByteArray("%PDF-1.4 sending %%EOF"));
    // Searching for the first letters of the password also finds a copy that was cut short or
    // escaped further on.
    for (const QString &log : TextoLogs(logs.Path()))
        EXPECT_FALSE(log.contains(QLatin1String("s3nd"))) << log.toStdString();
}

TEST_F(SENDINGTest, ElDocumentoSegunElAlbaran)
{
    // Both values are longer than their fields in the request: of 70 letters 60 must remain, and
    // of 10 digits 9.
    Empresa(QStringLiteral("UPDATE PARAGENE SET RazonSocial = ?, CodigoPostal = '1234567890'"), {QString(70, u'e')});
    // The module is rebuilt after the change to PARAGENE and before the first shipment; the
    // changes to ALBARAN in the loop go without a rebuild.
    modulo.reset();
    Modulo();
    struct Caso
    {
        double Peso;
        const char *Parametros;
        const char *Kilos;
    };
    // A weight from the note is rounded to whole kilos, with halves going to the even number: 12.5
    // gives 12 and 13.5 gives 14. A Peso parameter takes its place and is sent as typed, comma
    // included.
    for (const Caso &c : {Caso{12.5, "", "12"}, Caso{13.5, "", "14"}, Caso{12.5, "Peso=12,5", "12,5"}}) {
        SCOPED_TRACE(c.Kilos);
        Empresa(QStringLiteral("UPDATE ALBARAN SET PesoBruto = ?"), {c.Peso});
        servidor.Guion({Texto("entrada_expediciones", QStringLiteral("OK 1")),
                        Texto("etiquetarExpedicionZPL", QStringLiteral("^XA^XZ"))});
        ASSERT_EQ(Enviar(QString::fromLatin1(c.Parametros) + QStringLiteral("\r\nTipoEtiqueta=ZPL")), QString());
        // A case makes two requests, so the shipment is the last but one and the label request the
        // last.
        const QJsonObject d = Datos(servidor, servidor.Peticiones() - 1);
        EXPECT_EQ(Campo(d, QStringLiteral("Kilos")), QString::fromLatin1(c.Kilos));
        EXPECT_EQ(Campo(d, QStringLiteral("NombreRemitente")), QString(60, u'e'));
        EXPECT_EQ(Campo(d, QStringLiteral("CodigoPostalRemitente")), QStringLiteral("123456789"));
        EXPECT_EQ(Argumentos(servidor, servidor.Peticiones()),
                  (QStringList{QStringLiteral("cliente=cli&1"), QStringLiteral("expedicion=1")}));
    }
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT TipoObjeto FROM BLOBTAB")).toString(), QStringLiteral("TXT"));
    EXPECT_EQ(impresoras.Jobs.last().Data, QByteArray("^XA^XZ\r\n"));
}

TEST_F(SENDINGTest, SoloOKConNumeroEsUnaAceptacion)
{
    // NOK 1 and TOKEN x contain OK without starting with it, and OK alone has no shipment number.
    // The reply is passed on whole, so an empty one leaves just the prefix.
    for (const char *respuesta : {"NOK 1", "TOKEN x", "", "OK", "Errores en el esquema: Fecha"}) {
        SCOPED_TRACE(respuesta);
        servidor.Guion({Texto("entrada_expediciones", QString::fromLatin1(respuesta))});
        EXPECT_EQ(Enviar(), QStringLiteral("Error: ") + QString::fromLatin1(respuesta));
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
        EXPECT_EQ(Etiquetas(), 0);
    }
    QJsonObject tardia = Texto("entrada_expediciones", QStringLiteral("OK 5"));
    tardia.insert(QStringLiteral("retraso"), 3);
    // The reply is delayed by 3 and the wait is cut to 1, so the call gives up before the
    // acceptance arrives and the note must stay without a number.
    servicios->SegundosEspera = 1;
    servidor.Guion({tardia});
    EXPECT_TRUE(Enviar().startsWith(QLatin1String("Error: ")));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
}

TEST_F(SENDINGTest, ZplEnMinusculasPideElPDF)
{
    servidor.Guion({Texto("entrada_expediciones", QStringLiteral("OK 6")),
                    Texto("etiquetarExpedicionPDF", servidor.Url(QStringLiteral("/6.pdf"))), Pdf()});
    // ZPL is compared with its case: zpl takes the PDF path, which needs three replies instead of
    // two.
    ASSERT_EQ(Enviar(QStringLiteral("TipoEtiqueta=zpl")), QString());
    EXPECT_TRUE(
        servidor.Peticion(2)[QStringLiteral("cuerpo")].toString().contains(QLatin1String("etiquetarExpedicionPDF")));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT TipoObjeto FROM BLOBTAB")).toString(), QStringLiteral("PDF"));
}

TEST_F(SENDINGTest, LaEtiquetaSoloDeUnaDireccionDeConfianza)
{
    const CertificadosPrueba &c = CertificadosCompartidos();
    ASSERT_TRUE(c.Creados());
    // The second peer uses a certificate from the test CA, so that CA has to be configured before
    // the label is downloaded from it.
    GrabarValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoCAServiciosWeb"), c.CA);
    TempFolder registrosTLS;
    ServidorTransportistasPrueba seguro;
    ASSERT_TRUE(seguro.Iniciar(registrosTLS.Path(), c.CertificadoServidor, c.ClaveServidor));
    seguro.Guion({Pdf()});
    servidor.Guion({Texto("entrada_expediciones", QStringLiteral("OK 7")),
                    Texto("etiquetarExpedicionPDF", seguro.Url(QStringLiteral("/e.pdf")))});
    ASSERT_EQ(Enviar(), QString());
    EXPECT_EQ(seguro.Peticiones(), 1);
    EXPECT_EQ(Etiquetas(), 1);

    // Plain http on another host: refused, the shipment kept to be cancelled.
    Empresa(QStringLiteral("DELETE FROM BLOBTAB"));
    // The address still leads to this machine, but the different host name is enough for it to be
    // refused over plain http.
    const QString otro =
        servidor.Url(QStringLiteral("/e.pdf")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    servidor.Guion({Texto("entrada_expediciones", QStringLiteral("OK 8")), Texto("etiquetarExpedicionPDF", otro)});
    EXPECT_EQ(Enviar(), QStringLiteral("Error: La dirección de la etiqueta no es de confianza: ") + otro);
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("8"));
    EXPECT_EQ(Etiquetas(), 0);
    // Two requests from each of the two shipments; a fifth would mean that the refused address had
    // been fetched.
    EXPECT_EQ(servidor.Peticiones(), 4);
}

TEST_F(SENDINGTest, Anulacion)
{
    Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = '12345'"));
    QString resultado;
    // A refusal leaves the number on the note, so the cancellation can be tried again.
    servidor.Guion({Texto("cancelarExpedicion", QStringLiteral("NOK"))});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("12345"));
    EXPECT_EQ(resultado, QStringLiteral("Error: NOK"));
    EXPECT_EQ(Argumentos(servidor, 1), (QStringList{QStringLiteral("cliente=cli&1"), QStringLiteral("expedicion=12345"),
                                                    QStringLiteral("param1=s3ndcl@ve")}));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("12345"));
    // Spaces around OK do not matter: this counts as a confirmation and clears the number.
    servidor.Guion({Texto("cancelarExpedicion", QStringLiteral(" OK "))});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("12345"));
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
}

} // namespace
} // namespace qvn::test
