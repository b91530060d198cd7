// The Batuz LROE returns of a Bizkaia company: the returns written with the
// signed TicketBAI files valid against the published schemas, the sender's
// headers and retries against the loopback stand-in, and the reply moving
// each invoice's state, logged and linked in one unit of work.
#include "TicketBAIFixture.h"

#include <support/ImprimirQString.h>
#include <support/ServidorTBAIPrueba.h>

#include <genew/data/Funciones.h>
#include <tax/MDEnvioBatuz.h>

#include <QJsonArray>

#include <vector>

using namespace qvn;
using namespace qvn::test;

namespace {

// Drives the Batuz writers and the sender for a company under model 240. SetUp builds on the
// TicketBAI fixture, Firmada gives a test its signed invoice, and ConServidor is called just by
// the tests that post. The remaining helpers read back what a send leaves behind: the invoice's
// state, table counts, schema validity and leftover files.
class EnvioBatuzTest : public TicketBAIFixture
{
protected:
    // Set in the constructor because GoogleTest builds the fixture before it calls SetUp, so the
    // model is already chosen when the base SetUp runs. A derived fixture can still replace it in
    // its own constructor, which runs after this one.
    EnvioBatuzTest() { organismo = QStringLiteral("Bizkaia-240"); }
    void SetUp() override
    {
        TicketBAIFixture::SetUp();
        envio = std::make_unique<TMDEnvioBatuz>();
        // The wait between retries is swapped for one that notes the milliseconds and returns at
        // once, so the retry cases run without delay and can check each pause. The lambda holds
        // this fixture's address, so it must be replaced before the fixture is destroyed.
        TMDTicketBAI::Pausa() = [this](int Milisegundos) { pausas << Milisegundos; };
        // The 140 tests look for this article's epigraph, 1234567, in the income detail of the
        // returns.
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoEpigrafe) VALUES ('A-001', "
                               "'Articulo Uno', '1234567')"));
    }
    void TearDown() override
    {
        // The hook outlives the fixture, so the lambda that points at pausas is dropped first.
        // What stays in place is a wait that does nothing.
        TMDTicketBAI::Pausa() = [](int) {};
        // Released before the base TearDown, in the reverse order of SetUp.
        envio.reset();
        TicketBAIFixture::TearDown();
    }
    void ConServidor()
    {
        const CertificadosPrueba &c = CertificadosCompartidos();
        ASSERT_TRUE(servidor.Iniciar(c.CertificadoServidor, c.ClaveServidor, c.CA, registros.Path()));
        Servicio(servidor.Url(QString()));
    }
    // Invoice N signed, as the invoicing leaves it.
    void Firmada(int N, const QString &Fecha = QStringLiteral("2025-03-07T00:00:00"))
    {
        Factura(N, Fecha);
        ASSERT_EQ(tbai->FirmarTicketBAI(N), QString());
    }
    // The state of invoice N as stored in the database, so a test sees what was really saved and
    // not just what the send returned.
    QString Situacion(int N)
    {
        return EscalarEmpresa(QStringLiteral("SELECT SituacionTBAI FROM FACTURA WHERE NumeroFactura = ?"), {N})
            .toString();
    }
    // The table name is joined into the statement because SQL takes no bound parameter there; pass
    // literal names.
    int Cuenta(const QString &Tabla) { return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + Tabla).toInt(); }
    // Writes the return to a file and checks it against one schema of v1.0.7, named without folder
    // or extension. Gives the validator's code, 0 when the document is valid, and its output for
    // the failure message. Each call overwrites the same declaracion.xml, so the file holds the
    // last return checked.
    std::pair<int, QString> Validar(const QString &Xml, const QString &Esquema,
                                    const QString &Carpeta = CarpetaEsquemas(QStringLiteral("lroe")))
    {
        const QString archivo = QDir(registros.Path()).filePath(QStringLiteral("declaracion.xml"));
        QFile f(archivo);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Xml.toUtf8());
        f.close();
        return ValidarConEsquema(archivo, QStringLiteral("v1.0.7/") + Esquema + QStringLiteral(".xsd"), Carpeta);
    }
    // Working files of the sender left in the temporary folder.
    QStringList Restos() const
    {
        // Both name patterns are looked for in the shared temporary folder, so a file left there
        // by one send would also show up in the checks of the next.
        return QDir(ParametrosAplicacion.DirectorioTemporal)
            .entryList({QStringLiteral("*LROE*"), QStringLiteral("*_peticion_Resp.xml")}, QDir::Files);
    }

    std::unique_ptr<TMDEnvioBatuz> envio;
    TempFolder registros;
    ServidorTBAIPrueba servidor;
    // Milliseconds of each wait the sender asked for, in order. A test that sends several times
    // clears it before each send.
    QList<int> pausas;
};

// Runs the four writers, sign-up and annulment for models 240 and 140, over the same invoice. Each
// return must satisfy its schema, carry the signed file unchanged and report exactly the invoices
// it included.
TEST_F(EnvioBatuzTest, LasDeclaracionesConSoftwareGaranteSonValidas)
{
    // The invoice is signed first and its annulment afterwards, so that both stored files, TBAI
    // and TBAIAnulada, exist when the cases compare against them.
    Firmada(1001);
    Empresa(QStringLiteral("UPDATE FACTURA SET Situacion = 'Anulada' WHERE NumeroFactura = 1001"));
    tbai->FirmarTicketBAIAnulada(1001);
    struct Caso
    {
        const char *Nombre;
        // Writes one return. The two references are outputs: the invoices included and the text of
        // their numbers.
        std::function<QString(QStringList &, QString &)> Escribir;
        QString Esquema;
        QString Registro; // the element that carries the signed file
        // Key of the BLOBTAB row whose text the decoded attachment must equal.
        QString Adjunto;
    };
    // Invoice 1009 is never created, so the sign-up writers meet a number they cannot find.
    const QStringList lista{QStringLiteral("1001"), QStringLiteral("1009")};
    const QList<Caso> casos{
        {"240",
         [&](QStringList &p, QString &d) {
             return cfactura->GetXML_CSG_240(QStringLiteral("2025"), lista, false, p, d);
         },
         QStringLiteral("LROE_PJ_240_1_1_FacturasEmitidas_ConSG_AltaPeticion_V1_0_2"), QStringLiteral("TicketBai"),
         QStringLiteral("TBAI")},
        {"240 anulada",
         [&](QStringList &p, QString &d) {
             return cfactura->GetXML_CSG_240_Anulada({QStringLiteral("1001")}, QStringLiteral("2025"), false, p, d);
         },
         QStringLiteral("LROE_PJ_240_1_1_FacturasEmitidas_ConSG_AnulacionPeticion_V1_0_0"),
         QStringLiteral("AnulacionTicketBai"), QStringLiteral("TBAIAnulada")},
        {"140",
         [&](QStringList &p, QString &d) {
             // The 140 writer is handed the query it reads invoices with, while the 240 one is
             // called without any.
             return cfactura->GetXML_CSG_140(TMDCFactura::SentenciaSQLFactura_140(), QStringLiteral("2025"), lista,
                                             false, p, d);
         },
         QStringLiteral("LROE_PF_140_1_1_Ingresos_ConfacturaConSG_AltaPeticion_V1_0_2"), QStringLiteral("TicketBai"),
         QStringLiteral("TBAI")},
        {"140 anulada",
         [&](QStringList &p, QString &d) {
             return cfactura->GetXML_CSG_140_Anulada({QStringLiteral("1001")}, QStringLiteral("2025"), false, p, d);
         },
         QStringLiteral("LROE_PF_140_1_1_Ingresos_ConfacturaConSG_AnulacionPeticion_V1_0_0"),
         QStringLiteral("AnulacionTicketBai"), QStringLiteral("TBAIAnulada")},
    };
    for (const Caso &caso : casos) {
        // Both outputs start with stale text, so a writer that appended to them instead of
        // starting afresh would fail the comparisons below.
        QStringList procesadas{QStringLiteral("viejo")};
        QString documentos = QStringLiteral("viejo");
        const QString xml = TMDEnvioBatuz::FormatearXML(caso.Escribir(procesadas, documentos));
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<L:LROE")))
            << caso.Nombre;
        const auto [codigo, salida] = Validar(xml, caso.Esquema);
        EXPECT_EQ(codigo, 0) << caso.Nombre << salida.toStdString();
        // The missing invoice is left out of the return and of both lists.
        EXPECT_EQ(procesadas, QStringList{QStringLiteral("1001=1001")}) << caso.Nombre;
        // The numbers are joined with a comma after each one, the last included, hence "1001," for
        // a single invoice.
        EXPECT_EQ(documentos, u"1001,") << caso.Nombre;
        // Two numbers were asked for in the sign-up cases and one exists, so a single attachment
        // is expected.
        EXPECT_EQ(xml.count(u'<' + caso.Registro + u'>'), 1) << caso.Nombre;
        // The signed file travels as Base64 inside its element. It is decoded and compared with
        // the stored text, because a signature holds only if the signed content arrives unaltered.
        const QByteArray adjunto = QByteArray::fromBase64(
            TextoEntre(xml, u'<' + caso.Registro + u'>', QStringLiteral("</") + caso.Registro + u'>').toLatin1());
        EXPECT_EQ(QString::fromUtf8(adjunto),
                  EscalarEmpresa(QStringLiteral("SELECT Descripcion FROM BLOBTAB WHERE IdObjeto = ?"), {caso.Adjunto})
                      .toString())
            << caso.Nombre;
    }
    // Without any invoice the registration holds only its head.
    QStringList procesadas;
    QString documentos;
    const QString vacia =
        cfactura->GetXML_CSG_240(QStringLiteral("2025"), {QStringLiteral("1009")}, false, procesadas, documentos);
    // The list element must be missing altogether, not present and empty.
    EXPECT_FALSE(vacia.contains(QStringLiteral("<FacturasEmitidas>")));
    EXPECT_TRUE(procesadas.isEmpty());
}

// Covers two rules of the 140 income detail: an article without an epigraph takes the one in the
// general parameters, and under the equivalence surcharge regime the income is the invoice's
// total, marked as different from the VAT base.
TEST_F(EnvioBatuzTest, ElModelo140LlevaLosEpigrafesYElIngresoEnRecargo)
{
    Firmada(1001);
    // A round total far from the invoice's base, so that 1210.00 in the return can only have come
    // from TotalFactura.
    Empresa(QStringLiteral("UPDATE FACTURA SET TotalFactura = 1210 WHERE NumeroFactura = 1001"));
    Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A-002', 'Sin epigrafe')"));
    // A second line whose article has no epigraph, on the same invoice. It should bring a second
    // detail with the fallback 7654321 next to the 1234567 of the first article.
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, "
                           "Importe, PorcentajeIVA, PorcentajeRgo, NumeroFactura) VALUES (1001, 2, 'A-002', 'Dos', 1, "
                           "0, 0, 21, 0, 1001)"));
    Empresa(QStringLiteral("UPDATE PARAGENE SET CodigoEpigrafe = '7654321'"));
    // The row was changed by a direct statement, so the module's table is refreshed before the
    // writer reads the parameters. The accounting parameters below need the same.
    TModuloDatos::RefrescarTabla(Modulo().ParamGenerales);
    Empresa(QStringLiteral("INSERT INTO PARACONT (IdRegistro, RegimenIva) VALUES (1, 'Recargo de Equivalencia')"));
    TModuloDatos::RefrescarTabla(contabilidad->Parametros);
    QStringList procesadas;
    QString documentos;
    const QString xml = TMDEnvioBatuz::FormatearXML(
        cfactura->GetXML_CSG_140(TMDCFactura::SentenciaSQLFactura_140(), QStringLiteral("2025"),
                                 {QStringLiteral("1001")}, false, procesadas, documentos));
    EXPECT_EQ(Validar(xml, QStringLiteral("LROE_PF_140_1_1_Ingresos_ConfacturaConSG_AltaPeticion_V1_0_2")).first, 0);
    // The same ending is expected after both epigraphs: the S mark, then the income, then the
    // closing tag. Including that tag proves nothing else follows the amount.
    const QString detalle = QStringLiteral("<IngresoAComputarIRPFDiferenteBaseImpoIVA>S</"
                                           "IngresoAComputarIRPFDiferenteBaseImpoIVA><ImporteIngresoIRPF>1210.00</"
                                           "ImporteIngresoIRPF></DetalleRenta>");
    EXPECT_TRUE(xml.contains(QStringLiteral("<DetalleRenta><Epigrafe>1234567</Epigrafe>") + detalle))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<DetalleRenta><Epigrafe>7654321</Epigrafe>") + detalle))
        << xml.toStdString();
}

TEST_F(EnvioBatuzTest, ElLocalArrendadoLlevaSuInmueble)
{
    Firmada(1001);
    // The rental data is kept in the customer's instructions as name=value lines separated by CR
    // LF. The quote in O'B1 has to reach the XML as it is, without upsetting any statement on the
    // way.
    Empresa(QStringLiteral("UPDATE CLIENTE SET Instrucciones = ?"),
            {QStringLiteral("TipoFuncionContable=Arrendamiento\r\nSituacionInmueble=1\r\nReferenciaCatastral=O'B1")});
    QStringList procesadas;
    QString documentos;
    const QString xml = TMDEnvioBatuz::FormatearXML(
        cfactura->GetXML_CSG_240(QStringLiteral("2025"), {QStringLiteral("1001")}, false, procesadas, documentos));
    EXPECT_TRUE(xml.contains(QStringLiteral("<OtraInformacionTrascendenciaTributaria><Inmuebles><DetalleInmueble>"
                                            "<SituacionInmueble>1</SituacionInmueble><ReferenciaCatastral>O'B1</"
                                            "ReferenciaCatastral></DetalleInmueble></Inmuebles>")))
        << xml.toStdString();
    // Finding the text is not enough: the property block must also sit where the schema allows it.
    EXPECT_EQ(Validar(xml, QStringLiteral("LROE_PJ_240_1_1_FacturasEmitidas_ConSG_AltaPeticion_V1_0_2")).first, 0);
    // A number with a quote is read as a value, never as SQL.
    EXPECT_TRUE(TMDCFactura::GetSentenciaSQLContable_CSG_240(QStringLiteral("2025"), QStringLiteral("1' OR '1'='1"))
                    .endsWith(QStringLiteral("EMITIDA.NumeroDocumento = '1'' OR ''1''=''1'")));
}

// The header is compared as bytes because the order of its keys is part of what is tested.
// Comparing QJsonObject values would not show a change of order, as Qt sorts their keys.
TEST_F(EnvioBatuzTest, LaCabeceraDeDatosVaEnSuOrden)
{
    EXPECT_EQ(
        TMDEnvioBatuz::CrearDatosBatuz(QStringLiteral("1.1"), QStringLiteral("2025"), QStringLiteral("240")).ToJSON(),
        QByteArray("{\"con\":\"LROE\",\"apa\":\"1.1\",\"inte\":{\"nif\":\"B12345678\",\"nrs\":\"Empresa Uno, "
                   "S.L.\",\"ap1\":\"\",\"ap2\":\"\"},\"drs\":{\"mode\":\"240\",\"ejer\":\"2025\"}}"));
}

// Sends one new invoice per scripted reply and checks everything the reply should move: the
// returned text, the stored state, the number of requests, the log, the pauses and the temporary
// files.
TEST_F(EnvioBatuzTest, LaRespuestaDeBatuzMueveLaSituacion)
{
    ConServidor();
    struct Caso
    {
        const char *Nombre;
        QJsonArray Guion;
        QString Resultado; // whole, or the start of an error
        QString Situacion;
        // Requests this case alone should cause, retries included.
        int Peticiones;
        // Rows this case should add to LOGSII; 0 when no reply was obtained to record.
        int Registros;
    };
    // Builds a scripted reply with the given record state, plus extra keys such as the error code,
    // the HTTP status or another invoice number.
    const auto registro = [](const char *Estado, QJsonObject Mas = {}) {
        Mas.insert(QStringLiteral("registro"), QString::fromLatin1(Estado));
        return Mas;
    };
    const QJsonObject cortar{{QStringLiteral("fallo"), QStringLiteral("cortar")}};
    // The order matters: invoices are numbered from 1001 as the cases run, so the second expects
    // "1002|" in its text and the third "1003|". A new case belongs at the end, or those texts
    // must change. Only a cut connection is retried: the HTTP 500 that still carries a reply and
    // the 403 each take one request.
    const QList<Caso> casos{
        {"correcto",
         {registro("Correcto")},
         QStringLiteral("Enviado-Correcto"),
         QStringLiteral("Enviado-Correcto"),
         1,
         1},
        {"con errores",
         {registro("AceptadoConErrores", {{QStringLiteral("codigo"), QStringLiteral("B4_2")},
                                          {QStringLiteral("descripcion"), QStringLiteral("Aviso")}})},
         QStringLiteral("\r\n1002|B4_2|Aviso"),
         QStringLiteral("Enviado-Parcial"),
         1,
         1},
        {"incorrecto",
         {registro("Incorrecto")},
         QStringLiteral("\r\n1003|B4_1000002|Registro erróneo"),
         QStringLiteral("Enviado-Incorrecto"),
         1,
         1},
        {"registro ajeno",
         {registro("Correcto", {{QStringLiteral("numero"), QStringLiteral("999")}})},
         QStringLiteral("\r\n999|Error al procesar la respuesta del NIF/Registro"),
         QStringLiteral("Pendiente"),
         1,
         1},
        {"status 500 con identificativo",
         {registro("Correcto", {{QStringLiteral("http"), 500}})},
         QStringLiteral("Enviado-Correcto"),
         QStringLiteral("Enviado-Correcto"),
         1,
         1},
        {"cortado cinco veces",
         {cortar, cortar, cortar, cortar, cortar, registro("Correcto")},
         QStringLiteral("Enviado-Correcto"),
         QStringLiteral("Enviado-Correcto"),
         6,
         1},
        {"cortado siempre",
         {cortar},
         QStringLiteral("Error| El servicio no responde. Mensaje: "),
         QStringLiteral("Pendiente"),
         6,
         0},
        {"denegado",
         {QJsonObject{{QStringLiteral("fallo"), QStringLiteral("403")}}},
         QStringLiteral("Error: |-"),
         QStringLiteral("Pendiente"),
         1,
         0},
    };
    // Raised before use, so the first case gets 1001.
    int numero = 1000;
    int peticiones = 0;
    for (const Caso &caso : casos) {
        ++numero;
        Firmada(numero);
        servidor.Guion(caso.Guion);
        pausas.clear();
        // Counted before the send because rows of earlier cases remain; the check below compares
        // the difference. This local name hides the fixture's folder inside the loop.
        const int registros = Cuenta(QStringLiteral("LOGSII"));
        const QString resultado = tbai->EnviarTicketBAI(numero, QStringLiteral("Enviar"));
        EXPECT_TRUE(resultado.startsWith(caso.Resultado)) << caso.Nombre << ": " << resultado.toStdString();
        EXPECT_EQ(Situacion(numero), caso.Situacion) << caso.Nombre;
        peticiones += caso.Peticiones;
        // Stops the test on a mismatch, since the request read next is picked by this very number.
        ASSERT_EQ(servidor.Peticiones(), peticiones) << caso.Nombre;
        EXPECT_EQ(Cuenta(QStringLiteral("LOGSII")) - registros, caso.Registros) << caso.Nombre;
        const QJsonObject peticion = servidor.Peticion(peticiones);
        EXPECT_EQ(peticion.value(QStringLiteral("errores")).toArray(), QJsonArray()) << caso.Nombre;
        EXPECT_EQ(peticion.value(QStringLiteral("ruta")).toString(), u"/alta") << caso.Nombre;
        // As vectors: Qt 6.4 compares two empty lists by memcmp on null pointers.
        EXPECT_EQ(std::vector<int>(pausas.begin(), pausas.end()), std::vector<int>(caso.Peticiones - 1, 2000))
            << caso.Nombre;
        EXPECT_EQ(Restos(), QStringList()) << caso.Nombre;
    }
    // Every reply the stand-in gave is one the published schema admits.
    for (QDirIterator it(registros.Path(), {QStringLiteral("respuesta-*.xml")}, QDir::Files); it.hasNext();) {
        const auto [codigo, salida] = ValidarConEsquema(
            it.next(), QStringLiteral("v1.0.7/LROE_PJ_240_1_1_FacturasEmitidas_ConSG_AltaRespuesta_V1_0_1.xsd"),
            CarpetaEsquemas(QStringLiteral("lroe")));
        EXPECT_EQ(codigo, 0) << salida.toStdString();
    }
    // Row 1 belongs to the first case, so it names invoice 1001, in the comma-ended form the
    // writers give.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Procedencia + '|' + Libro + '|' + Tipo + '|' + Documentos FROM "
                                            "LOGSII WHERE Id = 1"))
                  .toString(),
              u"BATUZ|240_FE_CSG|Alta|1001,");
    // FormatearXML breaks lines with CR LF, but neither the sent nor the received document is
    // stored with such breaks.
    EXPECT_FALSE(EscalarEmpresa(QStringLiteral("SELECT XMLEnvio + XMLRespuesta FROM LOGSII WHERE Id = 1"))
                     .toString()
                     .contains(QStringLiteral("\r\n")));
    // Six cases log a reply, yet one of them answers for invoice 999, which was not sent. That
    // leaves five links between an invoice and its log row.
    EXPECT_EQ(Cuenta(QStringLiteral("RELACION")), 5);
}

// The same fixture under model 140. The base constructor sets 240 first and this one overwrites
// it, still ahead of SetUp.
class EnvioBatuz140Test : public EnvioBatuzTest
{
protected:
    EnvioBatuz140Test() { organismo = QStringLiteral("Bizkaia-140"); }
};

// Takes one invoice through sign-up and then annulment, checking that the model chosen for the
// company reaches the request header, the path, the log's book and the reply's schema.
TEST_F(EnvioBatuz140Test, ElModelo140YLaAnulacion)
{
    ConServidor();
    Firmada(1001);
    EXPECT_EQ(tbai->EnviarTicketBAI(1001, QStringLiteral("Enviar")), u"Enviado-Correcto");
    EXPECT_EQ(servidor.Peticion(1).value(QStringLiteral("errores")).toArray(), QJsonArray());
    EXPECT_TRUE(servidor.Peticion(1)
                    .value(QStringLiteral("cabeceras"))
                    .toObject()
                    .value(QStringLiteral("eus-bizkaia-n3-data"))
                    .toString()
                    .contains(QStringLiteral("\"mode\":\"140\"")));
    // The invoice has to be marked as annulled and its annulment signed before "Anular" is sent,
    // as that return carries the annulment's own signed file.
    Empresa(QStringLiteral("UPDATE FACTURA SET Situacion = 'Anulada' WHERE NumeroFactura = 1001"));
    tbai->FirmarTicketBAIAnulada(1001);
    EXPECT_EQ(tbai->EnviarTicketBAI(1001, QStringLiteral("Anular")), u"Anulado-Correcto");
    EXPECT_EQ(servidor.Peticion(2).value(QStringLiteral("ruta")).toString(), u"/anulacion");
    // The sign-up took log row 1, so the annulment is row 2, under a book of its own and with type
    // Baja.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Libro + '|' + Tipo FROM LOGSII WHERE Id = 2")).toString(),
              u"140_FE_A_CF_CSG|Baja");
    EXPECT_EQ(ValidarConEsquema(QDir(registros.Path()).filePath(QStringLiteral("respuesta-2.xml")),
                                QStringLiteral("v1.0.7/LROE_PF_140_1_1_Ingresos_ConfacturaConSG_AnulacionRespuesta_"
                                               "V1_0_0.xsd"),
                                CarpetaEsquemas(QStringLiteral("lroe")))
                  .first,
              0);
}

// Fails a send at two points, while the reply is being saved and before anything is posted. In
// both the caller gets an error text and no working file stays behind.
TEST_F(EnvioBatuzTest, UnFalloAlGuardarLaRespuestaNoCambiaNada)
{
    ConServidor();
    Firmada(1001);
    // The link row the reply would write is taken: state and log are undone with it.
    Empresa(QStringLiteral("INSERT INTO RELACION (NombreTablaA, ClaveTablaA, NombreTablaB, ClaveTablaB) VALUES "
                           "('FACTURA', '1001', 'LOGSII', '1')"));
    // The log is empty, so the reply's row would take Id 1, and its link to invoice 1001 would
    // then collide with the one just inserted.
    EXPECT_TRUE(tbai->EnviarTicketBAI(1001, QStringLiteral("Enviar")).startsWith(QStringLiteral("Error: ")));
    EXPECT_EQ(Situacion(1001), u"Pendiente");
    EXPECT_EQ(Cuenta(QStringLiteral("LOGSII")), 0);
    EXPECT_EQ(Restos(), QStringList());
    // A return its schema refuses is not posted.
    Empresa(QStringLiteral("UPDATE FACTURA SET Fecha = '0999-03-07T00:00:00'"));
    EXPECT_TRUE(tbai->EnviarTicketBAI(1001, QStringLiteral("Enviar")).startsWith(QStringLiteral("Error: ")));
    // The one request counted is that of the first send; the refused return adds none.
    EXPECT_EQ(servidor.Peticiones(), 1);
    EXPECT_EQ(Restos(), QStringList());
}

} // namespace

// The books without guarantee software have no published schema here: the
// test writes one from their published types, as an installation would add it.
class EnvioBatuzSinSGTest : public EnvioBatuzTest
{
protected:
    // Adds to the application's XSD folder what these two books need: one schema for each, and the
    // key file through which the sender finds it. Tests that call it can send; the one that does
    // not shows the refusal.
    void ConEsquemasSinSG()
    {
        const QString lroe = XSDPropio(QStringLiteral("lroe"));
        // Writes a minimal schema: a root with a header and a list, both typed by the common
        // schema one folder up. The target namespace is built from Nombre, so it has to match the
        // one the writer puts in the return. Local elements stay without a namespace, the XSD
        // default, so just the root carries a prefix.
        const auto esquema = [&](const QString &Nombre, const QString &Raiz, const QString &Cabecera,
                                 const QString &Lista, const QString &Tipo) {
            const QString batuz = QStringLiteral("https://www.batuz.eus/fitxategiak/batuz/LROE/esquemas/");
            Escribir(lroe + QStringLiteral("/v1.0.7/") + Nombre + QStringLiteral(".xsd"),
                     (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><schema "
                                     "xmlns=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"") +
                      batuz + Nombre + QStringLiteral(".xsd\" xmlns:tc=\"") + batuz +
                      QStringLiteral("batuz_TiposComplejos.xsd\"><import namespace=\"") + batuz +
                      QStringLiteral("batuz_TiposComplejos.xsd\" schemaLocation=\"../batuz_TiposComplejos.xsd\"/>"
                                     "<element name=\"") +
                      Raiz + QStringLiteral("\"><complexType><sequence><element name=\"Cabecera\" type=\"tc:") +
                      Cabecera + QStringLiteral("\"/><element name=\"") + Lista + QStringLiteral("\" type=\"tc:") +
                      Tipo + QStringLiteral("\"/></sequence></complexType></element></schema>"))
                         .toUtf8());
        };
        esquema(QStringLiteral("LROE_PJ_240_1_2_FacturasEmitidas_SinSG_AltaModifPeticion_V1_0_1"),
                QStringLiteral("LROEPJ240FacturasEmitidasSinSGAltaModifPeticion"), QStringLiteral("Cabecera240Type"),
                QStringLiteral("FacturasEmitidas"), QStringLiteral("FacturasEmitidasSinSGType"));
        esquema(QStringLiteral("LROE_PF_140_1_2_Ingresos_ConfacturaSinSG_AltaModifPeticion_V1_0_3"),
                QStringLiteral("LROEPF140IngresosConFacturaSinSGAltaModifPeticion"), QStringLiteral("Cabecera140Type"),
                QStringLiteral("Ingresos"), QStringLiteral("IngresosSinSGType"));
        // One section per model, each linking a book to its schema file. The keys are the same
        // names that LOGSII keeps in Libro and that the error for a lacking schema mentions.
        Escribir(QFileInfo(lroe).path() + QStringLiteral("/XSDKEYS.txt"),
                 "[240]\r\n240_FE_SSG=LROE_PJ_240_1_2_FacturasEmitidas_SinSG_AltaModifPeticion_V1_0_1.xsd\r\n"
                 "[140]\r\n140_FE_CF_SSG=LROE_PF_140_1_2_Ingresos_ConfacturaSinSG_AltaModifPeticion_V1_0_3.xsd\r\n");
    }
};

// ConEsquemasSinSG is left out on purpose: the send must stop with an error naming the book,
// before any request.
TEST_F(EnvioBatuzSinSGTest, SinEsquemaNadaSeEnvia)
{
    ConServidor();
    Firmada(1001);
    const QString resultado = tbai->EnviarTicketBAI(1001, QStringLiteral("Modificar/Alta"));
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("Error: ")) && resultado.contains(QStringLiteral("240_FE_SSG")))
        << resultado.toStdString();
    EXPECT_EQ(servidor.Peticiones(), 0);
    EXPECT_EQ(Restos(), QStringList());
}

// Checks the written returns first, for both models, and then sends a sign-up and a modification.
// These books have no signed file to lean on, so the invoice's own data must be in the XML.
TEST_F(EnvioBatuzSinSGTest, LasAltasYModificacionesLlevanLaFacturaEntera)
{
    ConServidor();
    Firmada(1001);
    Firmada(1002);
    ConEsquemasSinSG();
    QStringList procesadas;
    QString documentos;
    const QString xml = TMDEnvioBatuz::FormatearXML(
        cfactura->GetXML_SSG_240(QStringLiteral("2025"), {QStringLiteral("1001"), QStringLiteral("1009")},
                                 QStringLiteral("Modificacion"), false, procesadas, documentos));
    EXPECT_EQ(procesadas, QStringList{QStringLiteral("1001=1001")});
    // M00 marks a modification and A00 a sign-up; the value follows from the operation passed to
    // the writer.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Operacion>M00</Operacion>")));
    // Number 1001 is split into series 1 and number 001, with its zeros kept.
    EXPECT_TRUE(xml.contains(QStringLiteral("<CabeceraFactura><SerieFactura>1</SerieFactura><NumFactura>001</"
                                            "NumFactura><FechaExpedicionFactura>07-03-2025</"
                                            "FechaExpedicionFactura></CabeceraFactura>")))
        << xml.toStdString();
    // The fixture's invoice has a base of 90 at 21 %, and 90 x 0.21 = 18.90.
    EXPECT_TRUE(xml.contains(QStringLiteral("<DetalleIVA><BaseImponible>90.00</BaseImponible><TipoImpositivo>21.00</"
                                            "TipoImpositivo><CuotaImpuesto>18.90</CuotaImpuesto></DetalleIVA>")))
        << xml.toStdString();
    // Validar looks in the published schemas by default; these two were written under the
    // application's folder, so it is passed explicitly.
    const QString carpeta = ParametrosAplicacion.DirectorioAplicacion + QStringLiteral("XSD/lroe");
    const auto [codigo, salida] =
        Validar(xml, QStringLiteral("LROE_PJ_240_1_2_FacturasEmitidas_SinSG_AltaModifPeticion_V1_0_1"), carpeta);
    EXPECT_EQ(codigo, 0) << salida.toStdString();
    const QString xml140 = TMDEnvioBatuz::FormatearXML(
        cfactura->GetXML_SSG_140(TMDCFactura::SentenciaSQLFactura_140(), QStringLiteral("2025"),
                                 {QStringLiteral("1001")}, QStringLiteral("Alta"), false, procesadas, documentos));
    // The income detail comes right after the invoice closes, beside it and not inside.
    EXPECT_TRUE(xml140.contains(QStringLiteral("</Factura><Renta><DetalleRenta><Epigrafe>1234567</Epigrafe>")));
    EXPECT_EQ(
        Validar(xml140, QStringLiteral("LROE_PF_140_1_2_Ingresos_ConfacturaSinSG_AltaModifPeticion_V1_0_3"), carpeta)
            .first,
        0);

    // "Modificar/Alta" registers anew in chapter 1.2; "Modificar" modifies.
    servidor.Guion({QJsonObject{{QStringLiteral("registro"), QStringLiteral("Correcto")}}});
    // The returned text and state are those of an ordinary sign-up, Enviado, although the action's
    // name starts with "Modificar".
    EXPECT_EQ(tbai->EnviarTicketBAI(1001, QStringLiteral("Modificar/Alta")), u"Enviado-Correcto");
    const QJsonObject alta = servidor.Peticion(1);
    EXPECT_EQ(alta.value(QStringLiteral("errores")).toArray(), QJsonArray());
    EXPECT_TRUE(alta.value(QStringLiteral("cabeceras"))
                    .toObject()
                    .value(QStringLiteral("eus-bizkaia-n3-data"))
                    .toString()
                    .contains(QStringLiteral("\"apa\":\"1.2\"")));
    EXPECT_TRUE(alta.value(QStringLiteral("cuerpo")).toString().contains(QStringLiteral("<Operacion>A00</Operacion>")));
    // No Id is needed: this is the first send of the test, so the log has a single row.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Libro + '|' + Tipo FROM LOGSII")).toString(), u"240_FE_SSG|Alta");
    servidor.Guion({QJsonObject{{QStringLiteral("registro"), QStringLiteral("Incorrecto")}}});
    // Sent with invoice 1002, which has no earlier send, so the state read next can only come from
    // this reply.
    EXPECT_TRUE(tbai->EnviarTicketBAI(1002, QStringLiteral("Modificar")).startsWith(QStringLiteral("\r\n1002|")));
    // A plain modification has states of its own, with Modificado in place of Enviado.
    EXPECT_EQ(Situacion(1002), u"Modificado-Incorrecto");
    EXPECT_TRUE(servidor.Peticion(2)
                    .value(QStringLiteral("cuerpo"))
                    .toString()
                    .contains(QStringLiteral("<Operacion>M00</Operacion>")));
    EXPECT_EQ(Restos(), QStringList());
}
