// NACEX against the loopback SOAP peer: the 83 texts by position, the
// replies' lists, text and image labels, the cancellation and the failures.
#include "SOAPTransportistas.h"
#include "ServiciosWebFixture.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Each text becomes one item in order, and an empty list gives a result without items, which the
// failure tests rely on. The texts go in as raw XML, so they must not hold markup characters.
QJsonObject Lista(const char *Operacion, const QStringList &Textos)
{
    QString items;
    for (const QString &t : Textos)
        items += QStringLiteral("<item>") + t + QStringLiteral("</item>");
    return RespuestaSOAP(QStringLiteral("<ns1:") + QString::fromLatin1(Operacion) +
                         QStringLiteral("Response xmlns:ns1=\"urn:nacexws\"><result>") + items +
                         QStringLiteral("</result></ns1:") + QString::fromLatin1(Operacion) +
                         QStringLiteral("Response>"));
}
// The reply is read by position, hence the seven empty texts: C1 at 0 is the shipment code, A/123
// at 1 holds the shipment number after the slash, and REF9 sits at 9.
QJsonObject AceptadoNACEX()
{
    return Lista("putExpedicion", {QStringLiteral("C1"), QStringLiteral("A/123"), QString(), QString(), QString(),
                                   QString(), QString(), QString(), QString(), QStringLiteral("REF9")});
}
// A real 4 by 4 image rather than arbitrary bytes, so code that decodes the label gets a valid
// PNG. It is returned in base64, the form in which it travels inside an item.
QString Png()
{
    QImage imagen(4, 4, QImage::Format_RGB32);
    imagen.fill(Qt::black);
    QByteArray datos;
    QBuffer b(&datos);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "PNG");
    return QString::fromLatin1(datos.toBase64());
}

// Works like a scripted conversation: Guion queues the replies, servicios makes the calls, and the
// texts sent are read back by request number. Numbers start at 1 and run on through the whole
// test.
class NACEXTest : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=NACEX\r\nUsuario=nu\r\n"
                                        "ClaveAcceso=n4cexcl@ve\r\nLogActivado=SI\r\nURL=") +
                             servidor.Url(QStringLiteral("/nacex")) + QStringLiteral("\r\n"));
    }
    QString Enviar(const QString &CfgEtiqueta)
    {
        QString resultado;
        // The fixed parameters supply 0801, 777 and 26, which the first test finds at positions 0,
        // 1 and 4. The amount 1234.5 ends up at position 41.
        servicios->GenerarExpedicion(1, 1, resultado,
                                     CfgEtiqueta +
                                         QStringLiteral("\r\nDelegacionDeCliente=0801\r\nNumeroAbonado=777\r\n"
                                                        "TipoServicio=26\r\nTipoEnvio=2\r\n"),
                                     Decimal::Parse(QStringLiteral("1234.5")).value());
        return resultado;
    }
    // Returns the texts in the order sent with empty ones kept, because the position is what gives
    // each text its meaning.
    QStringList ListaEnviada(int N) const
    {
        QStringList r;
        for (const QJsonValue &v : Datos(servidor, N)[QStringLiteral("lista")].toArray())
            r << v.toString();
        return r;
    }

    TempFolder registros;
    ServidorTransportistasPrueba servidor;
};

TEST_F(NACEXTest, LosOchentaYTresTextosYLaEtiquetaDeTexto)
{
    // Both names are longer than their slots: 40 letters must arrive cut to 35 and 55 cut to 50.
    Empresa(QStringLiteral("UPDATE PARAGENE SET RazonSocial = ?"), {QString(40, u'e')});
    Empresa(QStringLiteral("UPDATE CLIENTE SET RazonSocial = ?"), {QString(55, u'c')});
    // The module is dropped and built again after the updates, so the send cannot work from names
    // that an earlier instance may have loaded.
    modulo.reset();
    Modulo();
    servidor.Guion({AceptadoNACEX(), Lista("getEtiqueta", {QStringLiteral("^XA"), QStringLiteral("^XZ")})});
    ASSERT_EQ(Enviar(QStringLiteral("TipoEtiqueta=ZEBRA")), QString());
    // All 83 entries start as null strings, which compare equal to empty ones. Every position not
    // filled in below must therefore be sent empty, and comparing whole lists also fixes their
    // length.
    QStringList esperada(83);
    esperada[0] = QStringLiteral("0801");
    esperada[1] = QStringLiteral("777");
    esperada[3] = QStringLiteral("02/07/2026");
    esperada[4] = QStringLiteral("26");
    esperada[5] = QStringLiteral("O");
    esperada[7] = QStringLiteral("1");
    esperada[8] = QStringLiteral("2");
    // Numbers are padded with zeros to a fixed width: the package count to three digits, and
    // weight and amount to five digits and three decimals, so 12.5 becomes 00012.500.
    esperada[9] = QStringLiteral("002");
    esperada[10] = QStringLiteral("00012.500");
    esperada[11] = QString(35, u'e');
    esperada[12] = QStringLiteral("Calle Mayor 1");
    esperada[13] = QStringLiteral("48001");
    esperada[14] = QStringLiteral("Bilbao");
    esperada[15] = QStringLiteral("944000000");
    esperada[16] = QString(50, u'c');
    esperada[17] = QStringLiteral("Jean");
    esperada[18] = QStringLiteral("Rue 1");
    esperada[19] = QStringLiteral("FR");
    esperada[20] = QStringLiteral("75001");
    esperada[21] = QStringLiteral("Paris");
    esperada[22] = QStringLiteral("0033 1");
    esperada[41] = QStringLiteral("01234.500");
    EXPECT_EQ(ListaEnviada(1), esperada);
    EXPECT_EQ(Argumentos(servidor, 1),
              (QStringList{QStringLiteral("String_1=nu"), QStringLiteral("String_2=n4cexcl@ve")}));
    // The label request repeats the credentials and adds the shipment code from the first reply
    // and the label type.
    EXPECT_EQ(Argumentos(servidor, 2),
              (QStringList{QStringLiteral("String_1=nu"), QStringLiteral("String_2=n4cexcl@ve"),
                           QStringLiteral("String_3=C1"), QStringLiteral("String_4=ZEBRA")}));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("C1"));
    // Keeps the reference pair from the reply and adds the number found after the slash, so A/123
    // gives 123. The label name below joins code and number.
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")), QStringLiteral("A/123\r\nREF9\r\nNumeroExpedicion=123"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE IdObjeto = 'EtiquetaNACEX' AND "
                                            "TipoObjeto = 'TXT'"))
                  .toString(),
              QStringLiteral("Etiqueta-C1-123"));
    ASSERT_EQ(impresoras.Jobs.size(), 1);
    // Each item of the reply becomes one line, with a line break after the last one too.
    EXPECT_EQ(impresoras.Jobs[0].Data, QByteArray("^XA\r\n^XZ\r\n"));
    const QFileInfoList archivos = QDir(logs.Path()).entryInfoList(QDir::Files, QDir::Name);
    // Two requests leave four files. Sorting is by name and not by time, so the label's file comes
    // first although the label was requested second.
    ASSERT_EQ(archivos.size(), 4);
    EXPECT_TRUE(archivos[0].fileName().startsWith(QLatin1String("NACEX_Envio_GenerarEtiqueta_1_")));
    EXPECT_TRUE(archivos[1].fileName().startsWith(QLatin1String("NACEX_Envio_GenerarExpedidion_1_")));
    for (const QString &log : TextoLogs(logs.Path()))
        EXPECT_FALSE(log.contains(QLatin1String("n4cex"))) << log.toStdString();
}

TEST_F(NACEXTest, BultosPesoYRetorno)
{
    struct Caso
    {
        const char *Parametros;
        int BultosAlbaran;
        const char *Bultos;
        const char *Peso;
        const char *Retorno;
    };
    // The parameter wins over the note's own package count, which is used when none is given, as
    // in the last case. The count is padded or cut to three characters, so 7 gives 007 and 1234
    // gives 123. Kilos accepts a decimal comma and replaces the note's weight.
    const Caso casos[] = {
        {"NumeroBultos=7", 2, "007", "00012.500", ""},
        {"NumeroBultos=12\r\nRetorno=si", 2, "012", "00012.500", "S"},
        {"NumeroBultos=1234\r\nRetorno=no", 2, "123", "00012.500", "N"},
        {"Kilos=3,25", 7, "007", "00003.250", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Parametros);
        Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroBultos = ?"), {c.BultosAlbaran});
        // A label reply without items is not an error: the send still has to return an empty
        // result.
        servidor.Guion({AceptadoNACEX(), Lista("getEtiqueta", {})});
        ASSERT_EQ(Enviar(QString::fromLatin1(c.Parametros)), QString());
        // The shipment is the last but one request, as the label request follows it.
        const QStringList lista = ListaEnviada(servidor.Peticiones() - 1);
        EXPECT_EQ(lista.value(9), QString::fromLatin1(c.Bultos));
        EXPECT_EQ(lista.value(10), QString::fromLatin1(c.Peso));
        EXPECT_EQ(lista.value(29), QString::fromLatin1(c.Retorno));
    }
    // A count of zero is refused before anything is sent, so the number of requests must not move
    // and no reply is scripted.
    const int antes = servidor.Peticiones();
    EXPECT_EQ(Enviar(QStringLiteral("NumeroBultos=000")),
              QStringLiteral("Error: No se ha especificado la cantidad de Bultos."));
    EXPECT_EQ(servidor.Peticiones(), antes);
}

TEST_F(NACEXTest, EtiquetasDeImagenYSuAnulacion)
{
    servidor.Guion({AceptadoNACEX(), Lista("getEtiqueta", {Png(), Png()})});
    ASSERT_EQ(Enviar(QStringLiteral("TipoEtiqueta=IMAGEN")), QString());
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE IdObjeto = 'EtiquetaNACEX1' AND "
                                            "TipoObjeto = 'PNG'"))
                  .toString(),
              QStringLiteral("1Etiqueta-C1-123"));
    EXPECT_EQ(impresoras.Jobs.size(), 2);
    // A text label of an earlier send is removed with the images.
    Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre) VALUES "
                           "('ALBARAN', '1', 'EtiquetaNACEX', 'TXT', 'Etiqueta-C1-123'), "
                           "('ALBARAN', '1', 'Otra', 'PDF', 'Etiqueta-C10-1')"));

    QString resultado;
    servidor.Guion({Lista("cancelExpedicion", {QStringLiteral("ERROR"), QStringLiteral("No existe")})});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("C1"));
    EXPECT_EQ(resultado, QStringLiteral("Error: No existe"));
    // Requests 1 and 2 were the shipment and its label. The cancellation sends the shipment code
    // as its single text.
    EXPECT_EQ(ListaEnviada(3), QStringList{QStringLiteral("C1")});
    // Two images plus the two rows inserted above: a refused cancellation removes none of them.
    EXPECT_EQ(Etiquetas(), 4);
    // A reply without items counts as a failure, not as consent, so the note keeps its code.
    servidor.Guion({Lista("cancelExpedicion", {})});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("C1"));
    EXPECT_TRUE(resultado.startsWith(QLatin1String("Error:")));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("C1"));
    servidor.Guion({Lista("cancelExpedicion", {QStringLiteral("OK")})});
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("C1"));
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    // The surviving label belongs to C10. Its name also begins with Etiqueta-C1, so the removal
    // must not match on that beginning alone.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB")).toString(),
              QStringLiteral("Etiqueta-C10-1"));
}

TEST_F(NACEXTest, RechazosYFallos)
{
    QJsonObject tardia = AceptadoNACEX();
    // Longer than the wait of 1 set below, so an otherwise accepted shipment runs out of time.
    tardia.insert(QStringLiteral("retraso"), 3);
    struct Caso
    {
        const char *Nombre;
        QJsonObject Respuesta;
        const char *Resultado;
    };
    // The cases cover a refusal with its message, a list without items, an HTML page with status
    // 500 instead of an envelope, and a late answer. One reply each is enough, because no label is
    // requested after a failed shipment.
    const Caso casos[] = {
        {"error de NACEX", Lista("putExpedicion", {QStringLiteral("ERROR"), QStringLiteral("msg")}), "Error: msg"},
        {"respuesta vacía", Lista("putExpedicion", {}), "Error:"},
        {"no es un sobre", RespuestaStub(QStringLiteral("<html/>"), 500), "Error: "},
        {"plazo agotado", tardia, "Error: "},
    };
    servicios->SegundosEspera = 1;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        servidor.Guion({c.Respuesta});
        const QString resultado = Enviar(QString());
        EXPECT_TRUE(resultado.startsWith(QString::fromUtf8(c.Resultado))) << resultado.toStdString();
        // No case may store a code, so the note needs no cleaning between cases.
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
        EXPECT_EQ(Etiquetas(), 0);
    }
}

} // namespace
} // namespace qvn::test
