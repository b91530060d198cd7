// The card-payment gateway against its loopback peer: the request's figures
// (cents exact, expiry, first address), the signature the peer recomputes and
// the openssl tool confirms, the answer codes and their texts, the status
// query's lines, and every failure leaving the order as it was.
#include "TPVFixture.h"

#include <support/ImprimirQString.h>

#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/SuiteCOM.h>
#include <orders/TPVVirtual.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Textos.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

using namespace qvn;
using namespace qvn::test;

namespace {

// The signature computed by the openssl tool alone.
QString FirmaOpenSSL(const QString &Texto, const QString &Pedido)
{
    // Closing the write channel gives openssl its end of input; without it the tool would go on
    // reading and the wait would last its full 30 seconds. A tool that cannot start yields no
    // output, so the comparisons below fail instead of passing.
    const auto Ejecutar = [](const QStringList &Argumentos, const QByteArray &Entrada) {
        QProcess p;
        p.start(QStringLiteral("openssl"), Argumentos);
        p.write(Entrada);
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    };
    QByteArray Operacion = Pedido.toUtf8();
    // Triple DES takes whole 8-byte blocks, so the order number is filled up with zero bytes: "17"
    // is 2 bytes and gets 6 more, a 12-digit number gets 4 and makes two blocks. The outer % 8
    // keeps a number already 8 bytes long from gaining a needless block.
    Operacion.append((8 - Operacion.size() % 8) % 8, '\0');
    // The -K option reads hexadecimal, so the 32 base64 characters become 24 bytes and then 48 hex
    // digits, the three DES keys in a row.
    const QByteArray Clave = QByteArray::fromBase64(ClaveComercioPrueba.toLatin1()).toHex();
    // With -nopad the output is as long as the input. The tool's own padding would add a block and
    // so give another key for the order.
    const QByteArray ClaveOperacion = Ejecutar({QStringLiteral("enc"), QStringLiteral("-des-ede3-cbc"),
                                                QStringLiteral("-K"), QString::fromLatin1(Clave), QStringLiteral("-iv"),
                                                QStringLiteral("0000000000000000"), QStringLiteral("-nopad")},
                                               Operacion)
                                          .toHex();
    // The encrypted order number is the HMAC key, which makes the signature differ between orders
    // even for equal text. The -binary option gives the raw 32 bytes; otherwise the base64 would
    // be taken over the tool's printed hex.
    return QString::fromLatin1(
        Ejecutar({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-mac"), QStringLiteral("HMAC"),
                  QStringLiteral("-macopt"), QStringLiteral("hexkey:") + QString::fromLatin1(ClaveOperacion),
                  QStringLiteral("-binary")},
                 Texto.toUtf8())
            .toBase64());
}

// Works on order 17 of customer 1 with a fixed clock and a temporary folder of its own. Enviar
// scripts the peer and sends, Solicitud tells whether the order was marked as requested, and
// UltimoDato shows what the peer received.
class TPVVirtual : public TPVFixture
{
protected:
    void SetUp() override
    {
        TPVFixture::SetUp();
        temporal = ParametrosAplicacion.DirectorioTemporal;
        ParametrosAplicacion.DirectorioTemporal = carpetaTemporal.Path() + u'/';
        // The lookups below lean on this list: 57 has no entry and gets the text of 099, 184 finds
        // none, and 0000 has a text of its own for the status query.
        TextosRespuesta(QStringLiteral("0=Operación aceptada\r\n101=Tarjeta caducada\r\n099=Operación autorizada\r\n"
                                       "0000=Transacción autorizada\r\nSIS0051=Pedido repetido"));
        // Two addresses, so that a test can see that the request takes the first one.
        Empresa("UPDATE CLIENTE SET DirecCorreoElectronico = 'a@x.es;b@y.es' WHERE Codigo = 1");
        Pedido(17);
        // With the fixture's expiry of 7 days this fixed day gives 2024-04-06, across the end of
        // the month.
        Clock::Set(QDateTime(QDate(2024, 3, 30), QTime(10, 0)));
    }
    // The clock and the temporary folder are program-wide settings, so they are put back here;
    // otherwise later tests in the same process would run on the fixed day and write into this
    // test's folder.
    void TearDown() override
    {
        Clock::Reset();
        ParametrosAplicacion.DirectorioTemporal = temporal;
        TPVFixture::TearDown();
    }
    // The request date, empty while none (a new order holds the empty date).
    QString Solicitud()
    {
        // A NULL date fails the comparison just as the empty date does, so both come out as no
        // row.
        return Texto("SELECT FechaSolicitudTPVVirtual FROM PEDIDO WHERE NumeroRegistro = 17 AND "
                     "FechaSolicitudTPVVirtual > '1900-01-01'");
    }
    // The script has to be in place before the send, because the peer answers while the call is
    // running. An empty result means the request was accepted; otherwise it is the message for the
    // user.
    QString Enviar(const QJsonObject &Guion, double Importe = 123.45)
    {
        tpv.Guion(Guion);
        return pedidos->EnviarSolicitudPagoDePedidoATPVVirtual(17, 1, Importe);
    }
    // Requests are numbered from 1, so the count is also the number of the last one. After a call
    // that never reached the peer this is still the earlier request.
    QString UltimoDato() const { return tpv.Peticion(tpv.Peticiones())[QStringLiteral("dato")].toString(); }

    TempFolder carpetaTemporal;
    QString temporal;
};

TEST_F(TPVVirtual, TheRequestCarriesExactFiguresAndAVerifiedSignature)
{
    // 19.99 has no exact binary form: times 100 it gives slightly less than 1999, and cutting off
    // the decimals would send 1998. The figure has to be rounded to the cent.
    const std::pair<double, const char *> importes[] = {{123.45, "12345"}, {10, "1000"}, {19.99, "1999"}};
    for (const auto &[importe, centimos] : importes) {
        EXPECT_EQ(Enviar({{QStringLiteral("codigo"), QStringLiteral("0")}}, importe), QString()) << importe;
        EXPECT_TRUE(UltimoDato().contains(QStringLiteral("<DS_MERCHANT_AMOUNT>") + QString::fromLatin1(centimos) +
                                          QStringLiteral("</DS_MERCHANT_AMOUNT>")))
            << qPrintable(UltimoDato());
    }
    const QJsonObject recibida = tpv.Peticion(tpv.Peticiones());
    EXPECT_TRUE(recibida[QStringLiteral("firma_valida")].toBool());
    EXPECT_TRUE(recibida[QStringLiteral("campos_validos")].toBool());
    EXPECT_EQ(recibida[QStringLiteral("version_firma")].toString(), "HMAC_SHA256_V1");
    EXPECT_EQ(recibida[QStringLiteral("operacion")].toString(), "trataPeticion");
    const QString dato = UltimoDato();
    EXPECT_TRUE(dato.startsWith(QStringLiteral("<REQUEST><DATOSENTRADA><DS_MERCHANT_AMOUNT>")));
    EXPECT_TRUE(dato.contains(QStringLiteral("<DS_MERCHANT_CUSTOMER_MAIL>a@x.es</DS_MERCHANT_CUSTOMER_MAIL>")));
    EXPECT_TRUE(dato.contains(QStringLiteral("<DS_MERCHANT_P2F_EXPIRYDATE>2024-04-06-23.59.59.000<")));
    // The openssl tool gives the same signature over the same bytes.
    const qsizetype fin = dato.indexOf(QStringLiteral("</DATOSENTRADA>")) + 15;
    // The signed text is the DATOSENTRADA element with its own tags: it starts after the 9
    // characters of "<REQUEST>" and ends with the 15 of its closing tag. The signature follows
    // behind a 14-character opening tag.
    const QString datos = dato.mid(9, fin - 9);
    EXPECT_EQ(dato.mid(fin, 14), "<DS_SIGNATURE>");
    EXPECT_EQ(dato.mid(fin + 14, dato.indexOf(QStringLiteral("</DS_SIGNATURE>")) - fin - 14),
              FirmaOpenSSL(datos, QStringLiteral("17")));
    // Order "17" fills a single cipher block; this 12-digit number needs two, so the chaining
    // between blocks is compared as well.
    EXPECT_EQ(
        bcUtilidades::CalcularSHA256(QStringLiteral("<Version/>"), QStringLiteral("999999999999"), ClaveComercioPrueba),
        FirmaOpenSSL(QStringLiteral("<Version/>"), QStringLiteral("999999999999")));
    EXPECT_EQ(bcUtilidades::CalcularSHA256(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("bm8gZXMgdW5h")),
              QString()); // not a 24-byte key
    // A value that would break the XML is escaped, so the peer reads the very bytes signed.
    Empresa("UPDATE CLIENTE SET DirecCorreoElectronico = 'a&b<c>@x.es' WHERE Codigo = 1");
    EXPECT_EQ(Enviar({{QStringLiteral("codigo"), QStringLiteral("0")}}), QString());
    EXPECT_TRUE(UltimoDato().contains(QStringLiteral("<DS_MERCHANT_CUSTOMER_MAIL>a&amp;b&lt;c&gt;@x.es<")));
    EXPECT_TRUE(tpv.Peticion(tpv.Peticiones())[QStringLiteral("firma_valida")].toBool());
}

TEST_F(TPVVirtual, AnswerCodesAndTheirTexts)
{
    struct Caso
    {
        const char *Codigo;
        const char *Resultado;
        bool Solicitado;
    };
    // Codes 0, 57 and 100 are accepted and return an empty message. A refused code is returned
    // with its text, and one without a text, such as 184, ends after the colon and the space. A
    // code of another form is quoted back in the message.
    const Caso casos[] = {
        {"0", "", true},
        {"100", "", true},
        {"101", "101: Tarjeta caducada", false},
        {"184", "184: ", false},
        {"57", "", true},
        {"SIS0051", "SIS0051: Pedido repetido", false},
        {"ABC", "El TPV Virtual respondió con un código no válido: 'ABC'", false},
    };
    for (const Caso &c : casos) {
        // Cleared for each case, or the date stored by an accepted code would make the next
        // refused one look requested.
        Empresa("UPDATE PEDIDO SET FechaSolicitudTPVVirtual = NULL");
        ASSERT_TRUE(Solicitud().isEmpty());
        EXPECT_EQ(Enviar({{QStringLiteral("codigo"), QString::fromLatin1(c.Codigo)}}), QString::fromUtf8(c.Resultado))
            << c.Codigo;
        EXPECT_EQ(Solicitud().isEmpty(), !c.Solicitado) << c.Codigo;
    }
    EXPECT_EQ(pedidos->GetTextoErroresTPVVirtual(QStringLiteral("57"), {}), "Operación autorizada");
    EXPECT_EQ(pedidos->GetTextoErroresTPVVirtual(QStringLiteral("184"), {}), "");
    EXPECT_EQ(pedidos->GetTextoErroresTPVVirtual(QStringLiteral("SIS0099"), {}), "Operación autorizada");
}

TEST_F(TPVVirtual, ABadSignatureLeavesTheRequestForInspection)
{
    Configurar(tpv.Url(), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")); // not the merchant's key
    // The empty script leaves the verdict to the peer, which finds that the signature does not
    // match. SIS0042 has no entry in the list and so shows the text of 099.
    EXPECT_EQ(Enviar({}), "SIS0042: Operación autorizada");
    EXPECT_TRUE(Solicitud().isEmpty());
    QFile guardada(carpetaTemporal.File(QStringLiteral("TpvVirtual.xml")));
    ASSERT_TRUE(guardada.open(QIODevice::ReadOnly));
    const QByteArray contenido = guardada.readAll();
    EXPECT_TRUE(contenido.startsWith("<REQUEST><DATOSENTRADA>"));
    // A short run of the configured key is enough to search for, so a partly written key would be
    // found too.
    EXPECT_FALSE(contenido.contains("AAAAAAAA"));
    // The mask keeps the group and other bits, and none may be set; the owner's are not looked at.
    EXPECT_EQ(guardada.permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(TPVVirtual, ARefusedRequestChangesNothingAndSaysWhy)
{
    // Taken before the four refusals below, so that the equal count after them proves they stop
    // before anything is sent. Each Configurar rewrites the whole setting, which leaves one thing
    // wrong at a time.
    const int antes = tpv.Peticiones();
    Empresa("UPDATE CLIENTE SET DirecCorreoElectronico = '' WHERE Codigo = 1");
    EXPECT_EQ(Enviar({}), "No hay Direccion de Correo Electrónico rellenado para este cliente.");
    Empresa("UPDATE CLIENTE SET DirecCorreoElectronico = 'a@x.es' WHERE Codigo = 1");
    Configurar(tpv.Url(), ClaveComercioPrueba, QStringLiteral("siete"));
    EXPECT_TRUE(Enviar({}).contains(QStringLiteral("CaducidadEnlace")));
    Configurar(QString(), ClaveComercioPrueba);
    EXPECT_TRUE(Enviar({}).contains(QStringLiteral("(URLServicioWeb)")));
    Configurar(QStringLiteral("http://pagos.example.es/servicio"), ClaveComercioPrueba);
    EXPECT_TRUE(Enviar({}).contains(QStringLiteral("debe ser https")));
    EXPECT_EQ(tpv.Peticiones(), antes);

    // From here the settings are complete again, so the errors come from the peer's answers.
    Configurar(tpv.Url(), ClaveComercioPrueba);
    for (const char *fallo : {"500", "fault", "noxml"}) {
        const QString respuesta = Enviar({{QStringLiteral("fallo"), QString::fromLatin1(fallo)}});
        EXPECT_TRUE(respuesta.startsWith(QStringLiteral("Error en la solicitud de pago al TPV Virtual: ")))
            << fallo << ": " << qPrintable(respuesta);
    }
    // A peer whose certificate nobody trusts is never sent the request.
    ConfiarEnCA(false);
    // Code 0 would be accepted if the exchange took place, so the error can come only from the
    // missing CA. The check of the date after it covers the earlier calls too, as nothing in this
    // test clears it.
    EXPECT_TRUE(Enviar({{QStringLiteral("codigo"), QStringLiteral("0")}}).startsWith(QStringLiteral("Error en ")));
    EXPECT_TRUE(Solicitud().isEmpty());
}

TEST_F(TPVVirtual, AGatewayThatDoesNotAnswerInTimeLeavesTheOrderUnchanged)
{
    const int segundos = SegundosEsperaTPV();
    // The function returns a reference to the program's own waiting time, hence the saved value
    // put back at the end.
    SegundosEsperaTPV() = 1;
    QElapsedTimer reloj;
    reloj.start();
    // After its 5 seconds the peer would accept the payment, so the date stays empty only because
    // the program gave up first.
    const QJsonObject espera{{QStringLiteral("fallo"), QStringLiteral("espera")},
                             {QStringLiteral("segundos"), 5},
                             {QStringLiteral("codigo"), QStringLiteral("0")}};
    const QString respuesta = Enviar(espera);
    EXPECT_TRUE(respuesta.startsWith(QStringLiteral("Error en la solicitud de pago al TPV Virtual: ")))
        << qPrintable(respuesta);
    EXPECT_TRUE(Solicitud().isEmpty());
    tpv.Guion(espera);
    EXPECT_TRUE(pedidos->ConsultaSituacionPagoDePedidoTPVVirtual(17).startsWith(QStringLiteral("Error: ")));
    // Two calls of about 1 second each fit in the limit, while waiting out the peer even once
    // would take 5.
    EXPECT_LT(reloj.elapsed(), 4000);
    SegundosEsperaTPV() = segundos;
}

TEST_F(TPVVirtual, StatusQueryLines)
{
    tpv.Guion({{QStringLiteral("respuestas"),
                QJsonArray{QStringLiteral("<Response><Ds_Order>17</Ds_Order><Ds_Date>2024-03-30</Ds_Date>"
                                          "<Ds_Hour>10:00</Ds_Hour><Ds_Amount>12345</Ds_Amount>"
                                          "<Ds_Response>0000</Ds_Response><Ds_SecurePayment>1</Ds_SecurePayment>"
                                          "<Ds_TransactionType>0</Ds_TransactionType><Ds_State>F</Ds_State>"
                                          "<Otro>x</Otro></Response>"),
                           QStringLiteral("<Response><Ds_Order>17</Ds_Order><Ds_SecurePayment>0</Ds_SecurePayment>"
                                          "<Ds_State>Q</Ds_State></Response>")}}});
    const QString texto = pedidos->ConsultaSituacionPagoDePedidoTPVVirtual(17);
    // Each response becomes a block closed by dashes. The date is turned round, 12345 cents become
    // 123.45, the text of code 0000 is added, and secure payment 1 or 0 reads SI or NO. Absent
    // fields give no line, nor do the unknown element Otro and the state Q.
    EXPECT_EQ(texto, QStringLiteral("Numero Pedido=17\r\nFecha=30/03/2024\r\nHora=10:00\r\nImporte=123.45\r\n"
                                    "Código Respuesta=0000\r\nTexto Respuesta=Transacción autorizada\r\n"
                                    "Pago Seguro=SI\r\nTipo Operación=0\r\nEstado=Finalizado\r\n--------\r\n"
                                    "Numero Pedido=17\r\nPago Seguro=NO\r\n--------\r\n"));
    EXPECT_TRUE(tpv.Peticion(tpv.Peticiones())[QStringLiteral("firma_valida")].toBool());
    EXPECT_TRUE(tpv.Peticion(tpv.Peticiones())[QStringLiteral("dato")].toString().startsWith(
        QStringLiteral("<Messages><Version Ds_Version=\"0.0\"><Message><Monitor><Ds_MerchantCode>999008881<")));

    tpv.Guion({{QStringLiteral("error_consulta"), QStringLiteral("SIS0051")}});
    EXPECT_EQ(pedidos->ConsultaSituacionPagoDePedidoTPVVirtual(17), "Error: SIS0051: Pedido repetido");
    tpv.Guion({{QStringLiteral("fallo"), QStringLiteral("noxml")}});
    EXPECT_TRUE(pedidos->ConsultaSituacionPagoDePedidoTPVVirtual(17).startsWith(QStringLiteral("Error: ")));
}

TEST_F(TPVVirtual, CardPaymentOrders)
{
    EXPECT_FALSE(pedidos->EsPedidoTPVVirtual(17));
    // 3 is the payment method that Configurar names as the gateway's in CodigoFPago.
    Empresa("UPDATE PEDIDO SET CodigoFPago = 3 WHERE NumeroRegistro = 17");
    EXPECT_TRUE(pedidos->EsPedidoTPVVirtual(17));
    EXPECT_FALSE(pedidos->EsPedidoTPVVirtual(18));
    // The gateway's payment code as the setting stands at each question, its spaces aside.
    const struct
    {
        const char *codigo;
        bool tarjeta;
    } casos[] = {{"4", false}, {" 3 ", true}, {"", false}};
    for (const auto &c : casos) {
        // The order keeps method 3 throughout; just the setting changes, so an answer remembered
        // from an earlier question would fail here.
        Empresa("UPDATE PARAPEDI SET CfgTPVVirtual = ?",
                {QStringLiteral("CodigoComercio=999008881\r\nCodigoFPago=") + QString::fromLatin1(c.codigo) +
                 QStringLiteral("\r\nClaveSHA256=") + CifrarSecretoInstalacion(ClaveComercioPrueba)});
        EXPECT_EQ(pedidos->EsPedidoTPVVirtual(17), c.tarjeta) << c.codigo;
    }
}

} // namespace
