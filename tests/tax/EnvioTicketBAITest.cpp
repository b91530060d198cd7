// Signing and sending TicketBAI documents: the signed document valid against
// the official schema and verified by xmlsec1, the refusals that keep an
// invoice unsigned, and the service's replies (through the loopback
// stand-in) moving the invoice's state, logged once per answer.
#include "TicketBAIFixture.h"

#include <support/ImprimirQString.h>
#include <support/ServidorTBAIPrueba.h>

#include <genew/core/Transacciones.h>
#include <tax/RegistroTributario.h>

#include <QJsonArray>

using namespace qvn;
using namespace qvn::test;

namespace {

class EnvioTicketBAITest : public TicketBAIFixture
{
protected:
    void SetUp() override
    {
        TicketBAIFixture::SetUp();
        // Pausa returns a reference to a shared function, so the waits between tries can be
        // recorded here instead of slept through.
        TMDTicketBAI::Pausa() = [this](int Milisegundos) { pausas << Milisegundos; };
    }
    void TearDown() override
    {
        // The recording lambda captures this fixture and must not outlive it. A function that does
        // nothing takes its place, so a later call still has something to run.
        TMDTicketBAI::Pausa() = [](int) {};
        TicketBAIFixture::TearDown();
    }
    // Starts the stand-in and points the settings at it.
    void ConServidor()
    {
        const CertificadosPrueba &c = CertificadosCompartidos();
        ASSERT_TRUE(servidor.Iniciar(c.CertificadoServidor, c.ClaveServidor, c.CA, registros.Path()));
        Servicio(servidor.Url(QString()));
    }
    // Documents are stored under the invoice number as text plus an object id: "TBAI" for the
    // invoice and "TBAIAnulada" for its cancellation, so both can exist for one invoice.
    QString Documento(int N, const QString &Id = QStringLiteral("TBAI"))
    {
        return EscalarEmpresa(QStringLiteral("SELECT Descripcion FROM BLOBTAB WHERE ClaveTabla = ? AND IdObjeto = ?"),
                              {QString::number(N), Id})
            .toString();
    }
    // Reads the SituacionTBAI column, not FACTURA's own Situacion column, which tells whether the
    // invoice is cancelled.
    QString Situacion(int N)
    {
        return EscalarEmpresa(QStringLiteral("SELECT SituacionTBAI FROM FACTURA WHERE NumeroFactura = ?"), {N})
            .toString();
    }
    // The table name is joined into the SQL because an identifier cannot be bound as a parameter;
    // pass only literals.
    int Cuenta(const QString &Tabla) { return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + Tabla).toInt(); }
    // Checks the schema first and the signature second, and returns the exit code and output of
    // the first step that fails. A code of 0 therefore means that both passed.
    std::pair<int, QString> Verificar(const QString &Xml, const QString &Esquema)
    {
        const QString archivo = QDir(registros.Path()).filePath(QStringLiteral("documento.xml"));
        QFile f(archivo);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Xml.toUtf8());
        // Closing flushes the text to disk before the outside tools open the file by name.
        f.close();
        const auto esquema = ValidarConEsquema(archivo, Esquema, CarpetaEsquemas(QStringLiteral("ticketbai")));
        if (esquema.first != 0)
            return esquema;
        // The Id attribute of SignedProperties has to be declared as an identifier, or xmlsec1
        // cannot resolve the signature's reference to that element. The test CA is passed as the
        // trusted root.
        return Herramienta(QStringLiteral("xmlsec1"),
                           {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), CertificadosCompartidos().CA,
                            QStringLiteral("--id-attr:Id"), QStringLiteral("SignedProperties"), archivo});
    }

    TempFolder registros;
    ServidorTBAIPrueba servidor;
    QList<int> pausas;
};

TEST_F(EnvioTicketBAITest, LaFacturaYSuAnulacionFirmadasSonValidasYSeEncadenan)
{
    // The first invoice has no predecessor, so its document must carry no chaining block.
    Factura(1001);
    ASSERT_EQ(tbai->FirmarTicketBAI(1001), QString());
    const QString primera = Documento(1001);
    EXPECT_TRUE(primera.startsWith(QStringLiteral("<T:TicketBai xmlns:T=\"urn:ticketbai:emision\">")));
    const auto [codigo, salida] = Verificar(primera, QStringLiteral("ticketBaiV1-2.xsd"));
    EXPECT_EQ(codigo, 0) << salida.toStdString();
    EXPECT_TRUE(
        primera.contains(QStringLiteral("<xades:Identifier>https://politica.example/firma</xades:Identifier>")));
    EXPECT_TRUE(primera.contains(QStringLiteral("Nq9ln8v9VlPlbW4mQpTb7mOwEZk3ZDTqTSQ4sEIQoTA=")));
    // Number 1001 is split into series 1 and number 001, and the leading zeros have to survive.
    EXPECT_TRUE(primera.contains(QStringLiteral("<SerieFactura>1</SerieFactura><NumFactura>001</NumFactura>")));
    EXPECT_FALSE(primera.contains(QStringLiteral("EncadenamientoFacturaAnterior")));
    EXPECT_EQ(Situacion(1001), u"Pendiente");
    const QString firma =
        EscalarEmpresa(QStringLiteral("SELECT FirmaFactura FROM FACTURA WHERE NumeroFactura = 1001")).toString();
    // FIRMA keeps at most 100 characters of the signature value, counted without its line breaks.
    // The two section calls cut out the text between the opening and closing tags, and a shorter
    // value would be kept whole.
    EXPECT_EQ(firma.size(), std::min<qsizetype>(100, primera.section(QStringLiteral("<ds:SignatureValue>"), 1)
                                                         .section(QStringLiteral("</ds:SignatureValue>"), 0, 0)
                                                         .remove(u'\n')
                                                         .size()));

    // NumeroFacturaAnterior is what links the two. The block expected below takes the series,
    // number and date from 1001, with the date written day first.
    Factura(1002, QStringLiteral("2025-03-08T00:00:00"), {{QStringLiteral("NumeroFacturaAnterior"), 1001}});
    ASSERT_EQ(tbai->FirmarTicketBAI(1002), QString());
    const QString segunda = Documento(1002);
    // The chain repeats the signature exactly as stored in the first invoice's row, so changing
    // that column would break the link to the second document.
    EXPECT_TRUE(segunda.contains(
        QStringLiteral("<EncadenamientoFacturaAnterior><SerieFacturaAnterior>1</SerieFacturaAnterior>"
                       "<NumFacturaAnterior>001</NumFacturaAnterior><FechaExpedicionFacturaAnterior>"
                       "07-03-2025</FechaExpedicionFacturaAnterior><SignatureValueFirmaFacturaAnterior>") +
        firma + QStringLiteral("</SignatureValueFirmaFacturaAnterior>")));
    EXPECT_EQ(Verificar(segunda, QStringLiteral("ticketBaiV1-2.xsd")).first, 0);
    // A signature a later invoice chains to is kept.
    EXPECT_TRUE(tbai->FirmarTicketBAI(1001).startsWith(QStringLiteral("Error:")));

    Empresa(QStringLiteral("UPDATE FACTURA SET Situacion = 'Anulada' WHERE NumeroFactura = 1002"));
    tbai->FirmarTicketBAIAnulada(1002);
    // The cancellation's signing result is not returned here, so a problem would show up as a
    // message; an empty list stands for success.
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Lineas().join(u"\n").toStdString();
    const QString anulacion = Documento(1002, QStringLiteral("TBAIAnulada"));
    EXPECT_TRUE(anulacion.startsWith(QStringLiteral("<T:AnulaTicketBai xmlns:T=\"urn:ticketbai:anulacion\">")));
    EXPECT_EQ(Verificar(anulacion, QStringLiteral("Anula_ticketBaiV1-2.xsd")).first, 0);
}

TEST_F(EnvioTicketBAITest, LoQueImpideFirmarDejaLaFacturaSinTocar)
{
    Factura(1001);
    // Preparar sets up one obstacle before the attempt. Nothing in the loop undoes it, so each
    // case also runs with whatever earlier cases left in place, and reordering them can change
    // which error comes first.
    struct Caso
    {
        const char *Nombre;
        std::function<void()> Preparar;
        QString Esperado; // the whole result, or the start of an "Error:"
    };
    const QList<Caso> casos{
        {"firmante que falla",
         [&] {
             // The signer reports failure through its last argument, and the caller puts "Error: "
             // in front of that text.
             tbai->Firmador = [](const QString &, const QString &, const QString &, const QString &, const QString &,
                                 QString &Msg) {
                 Msg = QStringLiteral("certificado caducado");
                 return false;
             };
         },
         QStringLiteral("Error: certificado caducado")},
        {"firmante ausente",
         [&] {
             // The return type is written out because a body that only throws would be deduced as
             // void. The exception must not escape: the result is the fixed message, without the
             // text thrown.
             tbai->Firmador = [](const QString &, const QString &, const QString &, const QString &, const QString &,
                                 QString &) -> bool { throw std::runtime_error("COM"); };
         },
         QStringLiteral("Error: ¡Usted no tiene registrada la libreria ZembroERPnet26 DeCA.DLL!")},
        {"sin certificado de firma",
         [&] {
             // The setting is read from a section that ends in the user's login name. The throwing
             // signer is still installed, yet the certificate error is expected, so this check
             // comes before the signer is called.
             GrabarValorArchivoINI(QString(), SeccionConfiguracion + u' ' + LoginUserName(),
                                   QStringLiteral("CertificadoFirmaElectronica"), QString());
         },
         QStringLiteral("Error: No hay certificado de firma configurado (CertificadoFirmaElectronica).")},
        {"simulación con el modo real",
         [&] {
             // ModoDemo stays set after the loop, and the simulation checked further down relies
             // on that.
             ParametrosAplicacion.ModoDemo = QStringLiteral("TicketBAIDemo");
             Servicio(QStringLiteral("https://127.0.0.1:1"), QStringLiteral("Real"));
         },
         QStringLiteral("Error: La simulación de TicketBAI (ModoDemo) no se admite con el modo Real.")},
        {"sin la dirección base del código QR",
         [&] {
             // Takes the whole settings text and removes just the QR line, so that line is the one
             // thing missing from it.
             Empresa(QStringLiteral("UPDATE PARAFACT SET CfgOrganismoTributario = ?"),
                     {Configuracion(QStringLiteral("https://127.0.0.1:1"))
                          .remove(QStringLiteral("URLQRGipuzkoa=https://qr.example/qr/\r\n"))});
             // The UPDATE goes straight to the database, so the open parameter table has to be
             // read again for the signing to see it.
             TModuloDatos::RefrescarTabla(facturacion->Parametros, QStringLiteral("Apertura/Cierre"));
         },
         QStringLiteral("Error: Falta la dirección base del código QR de TicketBAI (URLQRGipuzkoa) en la "
                        "configuración del organismo tributario.")},
    };
    for (const Caso &caso : casos) {
        // Runs outside the transaction, so the settings it writes are not rolled back with the
        // attempt.
        caso.Preparar();
        {
            // The attempt is rolled back before the counts are read, which shows that signing
            // wrote nothing outside the transaction it was called in.
            TTransaccion transaccion;
            EXPECT_EQ(tbai->FirmarTicketBAI(1001), caso.Esperado) << caso.Nombre;
            transaccion.Deshacer();
        }
        EXPECT_EQ(Cuenta(QStringLiteral("BLOBTAB")), 0) << caso.Nombre;
        EXPECT_EQ(Situacion(1001), QString()) << caso.Nombre;
    }
    // The simulation in test mode stores the unsigned document with the placeholder.
    Servicio(QStringLiteral("https://127.0.0.1:1"));
    // The throwing signer from the loop is still installed, so an empty result also shows that the
    // simulation does not call it.
    EXPECT_EQ(tbai->FirmarTicketBAI(1001), QString());
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT FirmaFactura FROM FACTURA")).toString(), u"TicketBAIDemo");
    // A simulated invoice gives an empty result when sent, not an error, although no service has
    // been started in this test.
    EXPECT_EQ(tbai->EnviarTicketBAI(1001, QStringLiteral("Enviar")), QString());
    // A proforma series is left alone.
    ParametrosAplicacion.ModoDemo.clear();
    Empresa(QStringLiteral("UPDATE SERIE SET Funcion = 'Facturas Proforma'"));
    // Clears the simulation's mark, so the final check can tell an untouched invoice from one that
    // was signed again.
    Empresa(QStringLiteral("UPDATE FACTURA SET FirmaFactura = ''"));
    EXPECT_EQ(tbai->FirmarTicketBAI(1001), QString());
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT FirmaFactura FROM FACTURA")).toString(), QString());
}

TEST_F(EnvioTicketBAITest, LasRespuestasDelServicioMuevenLaSituacion)
{
    ConServidor();
    // Peticiones and Registros are what one case adds, not running totals. They differ when a
    // connection is cut: each try is a request, but only an answer is logged.
    struct Caso
    {
        const char *Nombre;
        QJsonArray Guion;
        QString Resultado;
        QString Situacion;
        int Peticiones;
        int Registros;
    };
    // With no second argument the reply carries an empty list of validations, the plain accepted
    // case.
    const auto respuesta = [](const char *Estado, QJsonArray Validaciones = {}) {
        return QJsonObject{{QStringLiteral("estado"), QString::fromLatin1(Estado)},
                           {QStringLiteral("validaciones"), Validaciones}};
    };
    const QJsonObject cortar{{QStringLiteral("fallo"), QStringLiteral("cortar")}};
    // State "00" gives "Enviado-Correcto", or "Enviado-Parcial" if it brings notices. State "01"
    // gives "Enviado-Incorrecto", except that code 006 asks for a repeat and leaves the invoice
    // "Pendiente". An empty reply also leaves it pending, but is logged. Each notice is added to
    // the result as "|code: text".
    const QList<Caso> casos{
        {"recibido", {respuesta("00")}, QStringLiteral("Recibido"), QStringLiteral("Enviado-Correcto"), 1, 1},
        {"recibido con avisos",
         {respuesta("00", ServidorTBAIPrueba::Filas({{QStringLiteral("010"), QStringLiteral("T")}}))},
         QStringLiteral("Recibido|010: T"),
         QStringLiteral("Enviado-Parcial"),
         1,
         1},
        {"a repetir",
         {respuesta("01", ServidorTBAIPrueba::Filas({{QStringLiteral("006"), QStringLiteral("Repita")}}))},
         QStringLiteral("Rechazado|006: Repita"),
         QStringLiteral("Pendiente"),
         1,
         1},
        {"rechazado",
         {respuesta("01", ServidorTBAIPrueba::Filas({{QStringLiteral("002"), QStringLiteral("Mal")}}))},
         QStringLiteral("Rechazado|002: Mal"),
         QStringLiteral("Enviado-Incorrecto"),
         1,
         1},
        {"cortado dos veces",
         {cortar, cortar, respuesta("00")},
         QStringLiteral("Recibido"),
         QStringLiteral("Enviado-Correcto"),
         3,
         1},
        {"respuesta vacía",
         {QJsonObject{{QStringLiteral("fallo"), QStringLiteral("vacio")}}},
         QString(),
         QStringLiteral("Pendiente"),
         1,
         1},
    };
    int numero = 1000;
    int peticiones = 0;
    for (const Caso &caso : casos) {
        // Every case gets an invoice of its own, from 1001 on, so no state carries over from the
        // case before.
        ++numero;
        Factura(numero);
        ASSERT_EQ(tbai->FirmarTicketBAI(numero), QString()) << caso.Nombre;
        servidor.Guion(caso.Guion);
        pausas.clear();
        // The log grows across cases, so the count is taken before the send and only the
        // difference is compared.
        const int registros = Cuenta(QStringLiteral("LOGSII"));
        EXPECT_EQ(tbai->EnviarTicketBAI(numero, QStringLiteral("Enviar")), caso.Resultado) << caso.Nombre;
        EXPECT_EQ(Situacion(numero), caso.Situacion) << caso.Nombre;
        // The server's counter is never reset, so the expected totals run 1, 2, 3, 4, 7 and 8; the
        // case cut twice adds three.
        peticiones += caso.Peticiones;
        EXPECT_EQ(servidor.Peticiones(), peticiones) << caso.Nombre;
        EXPECT_EQ(Cuenta(QStringLiteral("LOGSII")) - registros, caso.Registros) << caso.Nombre;
        // Looks at the last request, which for the case cut twice is the third try: a repeated
        // send must carry the same stored document.
        EXPECT_EQ(servidor.Peticion(peticiones).value(QStringLiteral("cuerpo")).toString(), Documento(numero));
        EXPECT_EQ(servidor.Peticion(peticiones).value(QStringLiteral("ruta")).toString(), u"/alta");
    }
    // Each log row has one row in RELACION, so the two tables must grow together.
    EXPECT_EQ(Cuenta(QStringLiteral("RELACION")), Cuenta(QStringLiteral("LOGSII")));
}

TEST_F(EnvioTicketBAITest, SinRespuestaUtilNadaCambiaSalvoElRegistro)
{
    ConServidor();
    Factura(1001);
    // Signing leaves the invoice "Pendiente", the state the failed sends below must not change.
    ASSERT_EQ(tbai->FirmarTicketBAI(1001), QString());
    // Always dropped: three tries, one and two seconds apart, then the error; nothing logged.
    servidor.Guion({QJsonObject{{QStringLiteral("fallo"), QStringLiteral("cortar")}}});
    EXPECT_TRUE(tbai->EnviarTicketBAI(1001, QStringLiteral("Enviar")).startsWith(QStringLiteral("Error: ")));
    // The script has one entry and still drops all three tries, so the last entry goes on being
    // used.
    EXPECT_EQ(servidor.Peticiones(), 3);
    // Waits fall only between tries, so three tries make two pauses and none follows the last
    // failure.
    EXPECT_EQ(pausas, (QList<int>{1000, 2000}));
    EXPECT_EQ(Cuenta(QStringLiteral("LOGSII")), 0);
    // The document sent stays in the temporary folder even when no try gets through. The folder's
    // path is joined without a separator, so it has to end in one.
    EXPECT_TRUE(QFile::exists(ParametrosAplicacion.DirectorioTemporal + QStringLiteral("TBAI_1001.xml")));
    // A reply that is no XML: an error, the state kept, the reply logged.
    servidor.Guion({QJsonObject{{QStringLiteral("fallo"), QStringLiteral("noxml")}}});
    // Unlike a dropped connection, an unreadable reply is not tried again: it adds a single
    // request.
    EXPECT_TRUE(tbai->EnviarTicketBAI(1001, QStringLiteral("Enviar")).startsWith(QStringLiteral("Error: ")));
    EXPECT_EQ(Situacion(1001), u"Pendiente");
    // The query needs no condition because the dropped tries logged nothing, so this reply is the
    // only row.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT XMLRespuesta FROM LOGSII")).toString(), u"esto no es XML <<<");
    // Without the client certificate nothing is posted.
    GrabarValorArchivoINI(QString(), SeccionConfiguracion + u' ' + LoginUserName(),
                          QStringLiteral("CertificadoOrganismoTributario"), QStringLiteral("00"));
    EXPECT_EQ(tbai->EnviarTicketBAI(1001, QStringLiteral("Enviar")),
              QStringLiteral("Error: Error al configurar el certificado digital."));
    // Three dropped tries and one unreadable reply make four; the refused certificate added none.
    EXPECT_EQ(servidor.Peticiones(), 4);
}

TEST_F(EnvioTicketBAITest, LaAnulacionYElEnvioEnCola)
{
    ConServidor();
    Factura(1001);
    ASSERT_EQ(tbai->FirmarTicketBAI(1001), QString());
    // Sets the invoice as sent and then cancelled without going through the service, so the
    // server's count still starts at zero.
    Empresa(QStringLiteral("UPDATE FACTURA SET Situacion = 'Anulada', SituacionTBAI = 'Enviado-Correcto'"));
    // Before its cancellation is signed nothing is sent, and the user is told.
    EXPECT_EQ(tbai->EnviarTicketBAI(1001, QStringLiteral("Anular")),
              QStringLiteral("Error: La factura no tiene su documento de anulación firmado."));
    // The refusal comes before any connection, and the state stays as it was, so the cancellation
    // can be sent once its document is signed.
    EXPECT_EQ(servidor.Peticiones(), 0);
    EXPECT_EQ(Situacion(1001), u"Enviado-Correcto");
    tbai->FirmarTicketBAIAnulada(1001);
    EXPECT_EQ(tbai->EnviarTicketBAI(1001, QStringLiteral("Anular")), u"Recibido");
    // "Anular" picks both the route and the document: the body is the signed cancellation, not the
    // invoice's own document.
    EXPECT_EQ(servidor.Peticion(1).value(QStringLiteral("ruta")).toString(), u"/anulacion");
    EXPECT_EQ(servidor.Peticion(1).value(QStringLiteral("cuerpo")).toString(),
              Documento(1001, QStringLiteral("TBAIAnulada")));
    EXPECT_EQ(Situacion(1001), u"Anulado-Correcto");
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Tipo FROM LOGSII")).toString(), u"Anulado");

    // This identifier is copied into the queue row, as the last field of the comparison below
    // shows.
    Empresa(QStringLiteral("UPDATE PARAFACT SET IdInstanciaQMAsync = 'QM1'"));
    tbai->EnviarTicketBAI_Async(1001, QStringLiteral("Enviar"));
    // Joins the columns into one string to check the whole row at once. Parametros holds one
    // name=value pair per line, so its line break shows up in the middle of the expected text.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Comando + '|' + Funcion + '|' + Parametros + '|' + Origen + '|' + "
                                            "Estado + '|' + IdInstanciaQM FROM QMANAGER"))
                  .toString(),
              QStringLiteral("Funcion|MDFacturacion.EnviarTicketBAI|NumeroFactura=1001\r\nAccion=Enviar|"
                             "MDFacturacion.EnviarTicketBAI_Async|Encolado|QM1"));
    ParametrosAplicacion.ModoDemo = QStringLiteral("TicketBAIDemo");
    tbai->EnviarTicketBAI_Async(1001, QStringLiteral("Enviar"));
    // Still the single row from before: in simulation nothing is queued.
    EXPECT_EQ(Cuenta(QStringLiteral("QMANAGER")), 1);
}

TEST_F(EnvioTicketBAITest, LaFacturaDefinitivaSeFirmaEnSuUnidadDeTrabajoYSeEnviaDespues)
{
    ConServidor();
    RegistrarModulosTributarios();
    // Creates a provisional invoice with one delivery note line. The amounts have to agree: 100
    // less 10% is 90, 21% of 90 is 18.9, and the total is 108.9.
    const auto provisional = [&](int N) {
        Empresa(
            QStringLiteral(
                "INSERT INTO FACTURA2 (NumeroFactura, Fecha, Hora, CodigoCliente, CodigoFPago, CodigoMoneda, Cambio, "
                "Nombre, RazonSocial, CIF, Origen, ImporteBruto, DtoComercial, ImporteDtoComercial, "
                "BaseImponible1, PorcentajeIVA1, ImporteIVA1, TotalFactura) VALUES (?, "
                "'2025-03-07T00:00:00', '1899-12-30T10:30:00', 1, 1, 1, 1, 'Cliente Uno', 'Cliente Uno, "
                "S.L.', 'B00000000', 'Nacional', 100, 10, 10, 90, 21, 18.9, 108.9)"),
            {N});
        // The same number serves as delivery note and as provisional invoice, which is what ties
        // the line to its header.
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, "
                               "Precio, Importe, PorcentajeIVA, PorcentajeRgo, NumeroFacturaProvisional) VALUES (?, 1, "
                               "'A-001', 'Articulo Uno', 10, 10, 100, 21, 0, ?)"),
                {N, N});
    };
    // The provisional invoices name payment method 1, so it has to exist before one is made
    // definitive.
    Empresa(QStringLiteral(
        "INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero) VALUES (1, 'Giro', 1, 30)"));
    // A refused signature keeps nothing of the invoice.
    provisional(1900);
    tbai->Firmador = [](const QString &, const QString &, const QString &, const QString &, const QString &,
                        QString &Msg) {
        Msg = QStringLiteral("sin clave");
        return false;
    };
    QString msg;
    // Failure is returned as number 0 with the reason in msg. The new invoice and its document are
    // undone together, and nothing is sent, because sending comes only after a successful
    // signature.
    EXPECT_EQ(facturacion->ActualizarFactura(1900, msg), 0);
    EXPECT_EQ(msg, u"Error: sin clave");
    EXPECT_EQ(Cuenta(QStringLiteral("FACTURA")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("BLOBTAB")), 0);
    EXPECT_EQ(servidor.Peticiones(), 0);

    // A new module replaces the one carrying the refusing signer.
    tbai = std::make_unique<TMDTicketBAI>();
    msg.clear();
    // The provisional invoice survived the refusal, so the same one can be tried again and now
    // gets its definitive number.
    EXPECT_EQ(facturacion->ActualizarFactura(1900, msg), 1001);
    // The service's reply goes back to the caller, who shows it.
    EXPECT_EQ(msg, u"$MSGSERVICIO$N.Factura 1001 Recibido");
    EXPECT_EQ(Situacion(1001), u"Enviado-Correcto");
    EXPECT_EQ(servidor.Peticiones(), 1);
    // What was sent is the document stored under the definitive number, not under the provisional
    // one.
    EXPECT_EQ(servidor.Peticion(1).value(QStringLiteral("cuerpo")).toString(), Documento(1001));
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

} // namespace
