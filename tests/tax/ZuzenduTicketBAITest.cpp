// Corrections through Zuzendu: the correction and the cancellation's
// correction written from the invoice and checked against their schema, the
// action the invoice's state calls for, the state the reply leaves and the
// log; without the schema nothing is posted.
#include "TicketBAIFixture.h"

#include <support/ImprimirQString.h>
#include <support/ServidorTBAIPrueba.h>

#include <QJsonArray>

using namespace qvn;
using namespace qvn::test;

namespace {

// Exercises TicketBAI corrections and queries against a local test server, judging them by the
// requests it received, the state left in the invoice, the log rows and the message returned.
// ConServidor starts the server and directs the company's settings to it; invoices are then
// inserted and signed, Guion sets the replies and the module is called. The schemas for these
// documents are not in place at the start, so a test that expects a request must first write them
// with ConEsquemasZuzendu or ConEsquemaKontsulta. The query fixture derives from the correction
// fixture to share its server.
class ZuzenduTicketBAITest : public TicketBAIFixture
{
protected:
    // The server has to be running before its address is asked for and written into the settings.
    // The empty path yields the bare base, to which Configuracion adds the routes. A failed ASSERT
    // returns from this method only, and the calling test goes on.
    void ConServidor()
    {
        const CertificadosPrueba &c = CertificadosCompartidos();
        ASSERT_TRUE(servidor.Iniciar(c.CertificadoServidor, c.ClaveServidor, c.CA, registros.Path()));
        Servicio(servidor.Url(QString()));
    }
    // The two correction schemas, written from the published types of the
    // invoice and cancellation documents, as an installation would add them.
    QString ConEsquemasZuzendu()
    {
        // The schemas go into the private copy because they import the published ones by bare file
        // name, which resolves beside them. The call also moves the program folder, so the module
        // looks for its schemas there.
        const QString carpeta = XSDPropio(QStringLiteral("ticketbai"));
        // Stops inside the schema start tag on purpose: both schemas continue it with their own
        // prefix and target namespace. With no elementFormDefault, the inner elements are
        // unqualified, which is why the documents carry plain tags such as <Accion>.
        const QByteArray cabecera = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><schema "
                                    "xmlns=\"http://www.w3.org/2001/XMLSchema\" ";
        // Sets an upper length but no lower one, so an empty signature is valid. The cancellation
        // case without a stored document depends on that.
        const QByteArray firma = "<simpleType><restriction base=\"string\"><maxLength value=\"100\"/></restriction>"
                                 "</simpleType>";
        // The sequence fixes the order of the parts, and Accion admits just the two values the
        // cases expect. Sujetos, Factura and HuellaTBAI reuse the invoice schema's types, so the
        // correction is held to the same rules as the invoice for them.
        Escribir(carpeta + QStringLiteral("/ZuzenduAlta_ticketBaiV1-2.xsd"),
                 cabecera +
                     "xmlns:T=\"urn:ticketbai:emision\" targetNamespace=\"urn:ticketbai:zuzendu-alta\"><import "
                     "namespace=\"urn:ticketbai:emision\" schemaLocation=\"ticketBaiV1-2.xsd\"/><element "
                     "name=\"SubsanacionModificacionTicketBAI\"><complexType><sequence><element "
                     "name=\"Cabecera\"><complexType><sequence><element name=\"IDVersion\" type=\"string\"/><element "
                     "name=\"Accion\"><simpleType><restriction base=\"string\"><enumeration "
                     "value=\"SUBSANAR\"/><enumeration value=\"MODIFICAR\"/></restriction></simpleType></element>"
                     "</sequence></complexType></element><element name=\"Sujetos\" type=\"T:Sujetos\"/><element "
                     "name=\"Factura\" type=\"T:Factura\"/><element name=\"HuellaTBAI\" type=\"T:HuellaTBAI\"/>"
                     "<element name=\"SignatureValueFirmaFactura\">" +
                     firma + "</element></sequence></complexType></element></schema>");
        // Unlike the other schema, its header has no Accion, so a cancellation's correction that
        // carried one would fail validation. The invoice is identified by the cancellation
        // schema's IDFactura instead of its full content.
        Escribir(carpeta + QStringLiteral("/ZuzenduAnula_ticketBaiV1-2.xsd"),
                 cabecera +
                     "xmlns:A=\"urn:ticketbai:anulacion\" targetNamespace=\"urn:ticketbai:zuzendu-baja\"><import "
                     "namespace=\"urn:ticketbai:anulacion\" schemaLocation=\"Anula_ticketBaiV1-2.xsd\"/><element "
                     "name=\"SubsanacionAnulacionTicketBAI\"><complexType><sequence><element "
                     "name=\"Cabecera\"><complexType><sequence><element name=\"IDVersion\" type=\"string\"/>"
                     "</sequence></complexType></element><element name=\"IDFactura\" type=\"A:IDFactura\"/><element "
                     "name=\"HuellaTBAI\" type=\"A:HuellaTBAI\"/><element name=\"SignatureValueFirmaAnulacion\">" +
                     firma + "</element></sequence></complexType></element></schema>");
        return carpeta;
    }
    // Read by a query and not from the module, so it shows what was really stored.
    QString Situacion(int N)
    {
        return EscalarEmpresa(QStringLiteral("SELECT SituacionTBAI FROM FACTURA WHERE NumeroFactura = ?"), {N})
            .toString();
    }

    // Holds the server's records and the document being validated. It is declared before the
    // server so that it is destroyed after it.
    TempFolder registros;
    ServidorTBAIPrueba servidor;
};

// Leaves out ConEsquemasZuzendu, so the correction's schema cannot be found. The module must stop
// before posting, name the file it lacks and still leave the document it wrote in the temporary
// folder.
TEST_F(ZuzenduTicketBAITest, SinEsquemaNadaSePublica)
{
    ConServidor();
    Factura(1001);
    // An empty text means the signing succeeded. It comes first because the correction quotes the
    // invoice's signature.
    ASSERT_EQ(tbai->FirmarTicketBAI(1001), QString());
    const QString resultado = tbai->EnviarZUZENDU(1001, QStringLiteral("Emitida"), QStringLiteral("Enviado-Correcto"));
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("Error: ")) &&
                resultado.contains(QStringLiteral("ZuzenduAlta_ticketBaiV1-2.xsd")))
        << resultado.toStdString();
    EXPECT_EQ(servidor.Peticiones(), 0);
    EXPECT_TRUE(QFile::exists(ParametrosAplicacion.DirectorioTemporal + QStringLiteral("TBAI_ZUZENDU_1001.xml")));
    // Exactly one file may remain for this invoice, the correction checked above, so signing must
    // not leave a working document of its own with that ending.
    EXPECT_EQ(
        QDir(ParametrosAplicacion.DirectorioTemporal).entryList({QStringLiteral("*_1001.xml")}, QDir::Files).size(), 1);
}

// Runs a table of cases, each on its own invoice: store a state, send the correction, then check
// the new state, the route, the content and the schema. The request count runs on through the
// loop, so an extra post in one case would show up there or in the next.
TEST_F(ZuzenduTicketBAITest, LaAccionYLaSituacionSiguenALaFactura)
{
    ConServidor();
    struct Caso
    {
        const char *Nombre;
        QString Situacion;
        QString SituacionTBAI;
        bool ConAnulacion; // the signed cancellation is stored
        QJsonObject Respuesta;
        QString Ruta; // empty: nothing posted
        QString Accion;
        QString Esperada;
    };
    // Without a code the list of validations is empty; with one it holds a single pair, as in
    // [["010", "Aviso"]]. The inner array is what keeps code and text together as one entry.
    const auto respuesta = [](const char *Estado, const char *Codigo = nullptr) {
        QJsonArray validaciones;
        if (Codigo)
            validaciones.append(QJsonArray{QString::fromLatin1(Codigo), QStringLiteral("Aviso")});
        return QJsonObject{{QStringLiteral("estado"), QString::fromLatin1(Estado)},
                           {QStringLiteral("validaciones"), validaciones}};
    };
    // An invoice already accepted, wholly or in part, is corrected with MODIFICAR, and one sent
    // and rejected with SUBSANAR. Reply 00 ends in Correcto, or Parcial if it brings a validation;
    // 01 ends in Modificado-Incorrecto after MODIFICAR but keeps Enviado-Incorrecto after
    // SUBSANAR. With code 006, reply 01 leaves the state as it was. A cancelled invoice takes the
    // other route whichever of the two states it starts from.
    const QList<Caso> casos{
        {"pendiente", QStringLiteral("Emitida"), QStringLiteral("Pendiente"), false, respuesta("00"), QString(),
         QString(), QStringLiteral("Pendiente")},
        {"modificar aceptado", QStringLiteral("Emitida"), QStringLiteral("Enviado-Correcto"), false, respuesta("00"),
         QStringLiteral("/zuzendu-alta"), QStringLiteral("<Accion>MODIFICAR</Accion>"),
         QStringLiteral("Modificado-Correcto")},
        {"modificar con avisos", QStringLiteral("Emitida"), QStringLiteral("Enviado-Parcial"), false,
         respuesta("00", "010"), QStringLiteral("/zuzendu-alta"), QStringLiteral("<Accion>MODIFICAR</Accion>"),
         QStringLiteral("Modificado-Parcial")},
        {"modificar rechazado", QStringLiteral("Emitida"), QStringLiteral("Enviado-Correcto"), false, respuesta("01"),
         QStringLiteral("/zuzendu-alta"), QStringLiteral("<Accion>MODIFICAR</Accion>"),
         QStringLiteral("Modificado-Incorrecto")},
        {"subsanar rechazado", QStringLiteral("Emitida"), QStringLiteral("Enviado-Incorrecto"), false, respuesta("01"),
         QStringLiteral("/zuzendu-alta"), QStringLiteral("<Accion>SUBSANAR</Accion>"),
         QStringLiteral("Enviado-Incorrecto")},
        {"a repetir", QStringLiteral("Emitida"), QStringLiteral("Enviado-Correcto"), false, respuesta("01", "006"),
         QStringLiteral("/zuzendu-alta"), QStringLiteral("<Accion>MODIFICAR</Accion>"),
         QStringLiteral("Enviado-Correcto")},
        {"anulación aceptada", QStringLiteral("Anulada"), QStringLiteral("Enviado-Correcto"), true, respuesta("00"),
         QStringLiteral("/zuzendu-anula"), QStringLiteral("<SignatureValueFirmaAnulacion>"),
         QStringLiteral("Anulado-Correcto")},
        {"anulación sin documento", QStringLiteral("Anulada"), QStringLiteral("Anulado-Incorrecto"), false,
         respuesta("00"), QStringLiteral("/zuzendu-anula"),
         QStringLiteral("<SignatureValueFirmaAnulacion></SignatureValueFirmaAnulacion>"),
         QStringLiteral("Anulado-Correcto")},
    };
    // Called once, before the loop, since the schemas and the moved program folder serve all the
    // cases.
    const QString carpeta = ConEsquemasZuzendu();
    // The number is raised before use, so the eight cases take invoices 1001 to 1008, within
    // series 1. peticiones counts the posts expected so far and ends at 7, because the pending
    // case sends nothing.
    int numero = 1000;
    int peticiones = 0;
    for (const Caso &caso : casos) {
        ++numero;
        Factura(numero);
        ASSERT_EQ(tbai->FirmarTicketBAI(numero), QString()) << caso.Nombre;
        // Kept to compare with the request further down, where it must appear whole.
        const QString firma =
            EscalarEmpresa(QStringLiteral("SELECT FirmaFactura FROM FACTURA WHERE NumeroFactura = ?"), {numero})
                .toString();
        // The states are written straight into the row after signing, so a case can start from,
        // say, Enviado-Parcial without an earlier send. The same two values are passed to
        // EnviarZUZENDU, so row and arguments agree.
        Empresa(QStringLiteral("UPDATE FACTURA SET Situacion = ?, SituacionTBAI = ? WHERE NumeroFactura = ?"),
                {caso.Situacion, caso.SituacionTBAI, numero});
        // Signing the cancellation stores the document whose signature the correction quotes. The
        // last case skips this and expects an empty signature element.
        if (caso.ConAnulacion)
            tbai->FirmarTicketBAIAnulada(numero);
        // Set for the pending case too, so that an unwanted post there would meet an accepting
        // reply and be caught by both the state and the count.
        servidor.Guion({caso.Respuesta});
        tbai->EnviarZUZENDU(numero, caso.Situacion, caso.SituacionTBAI);
        EXPECT_EQ(Situacion(numero), caso.Esperada) << caso.Nombre;
        if (caso.Ruta.isEmpty()) {
            EXPECT_EQ(servidor.Peticiones(), peticiones) << caso.Nombre;
            continue;
        }
        // Requests are numbered from 1, so the raised count is also the index of the newest one.
        // This is an ASSERT because the checks below read that request.
        ASSERT_EQ(servidor.Peticiones(), ++peticiones) << caso.Nombre;
        const QJsonObject peticion = servidor.Peticion(peticiones);
        EXPECT_EQ(peticion.value(QStringLiteral("ruta")).toString(), caso.Ruta) << caso.Nombre;
        const QString documento = peticion.value(QStringLiteral("cuerpo")).toString();
        EXPECT_TRUE(documento.contains(caso.Accion)) << caso.Nombre << documento.toStdString();
        // The '<' after the signature closes the match: the element must hold the stored value
        // exactly, with nothing behind it. Cancellations carry another signature element, which
        // their Accion text has already checked.
        if (caso.Situacion != u"Anulada") {
            EXPECT_TRUE(documento.contains(QStringLiteral("<SignatureValueFirmaFactura>") + firma + u'<'))
                << caso.Nombre;
        }
        // The same file is reused in each round; Escribir truncates it, so nothing of a longer
        // earlier document remains.
        const QString archivo = QDir(registros.Path()).filePath(QStringLiteral("zuzendu.xml"));
        Escribir(archivo, documento.toUtf8());
        // The posted text is validated, not the module's temporary file, so what is checked is
        // what the service received. Any exit code but 0 fails with the tool's output, including
        // -1 when the tool could not run.
        const auto [codigo, salida] =
            ValidarConEsquema(archivo,
                              caso.Situacion == u"Anulada" ? QStringLiteral("ZuzenduAnula_ticketBaiV1-2.xsd")
                                                           : QStringLiteral("ZuzenduAlta_ticketBaiV1-2.xsd"),
                              carpeta);
        EXPECT_EQ(codigo, 0) << caso.Nombre << salida.toStdString();
    }
    // One log row and one RELACION row are expected for each post, 7 of each, rejected replies
    // included. RELACION is counted without a filter, so signing must add nothing to it.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LOGSII WHERE Procedencia = 'ZuzenduBAI'")).toInt(),
              peticiones);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM RELACION")).toInt(), peticiones);
}

} // namespace

// The query: its request written from the Part's table and checked against
// a schema written from it, and the pages read until the service says the
// last one came.
class KontsultaTicketBAITest : public ZuzenduTicketBAITest
{
protected:
    // The choice lets a request filter by series and number or by a range of dates, but not both,
    // and positiveInteger makes 1 the lowest page. Until this is called the module works with the
    // installed program folder, which the test uses to check the missing schema first.
    void ConEsquemaKontsulta()
    {
        Escribir(XSDPropio(QStringLiteral("ticketbai")) + QStringLiteral("/Kontsulta_ticketBaiV1-0.xsd"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><schema xmlns=\"http://www.w3.org/2001/XMLSchema\" "
                 "targetNamespace=\"urn:ticketbai:kontsulta\"><element name=\"KontsultaTicketBAI\"><complexType>"
                 "<sequence><element name=\"Cabecera\"><complexType><sequence><element name=\"IDVersion\" "
                 "type=\"string\"/><element name=\"Ejercicio\" type=\"gYear\"/><element name=\"Periodo\" "
                 "type=\"string\"/><element name=\"NifEmisor\" type=\"string\"/></sequence></complexType></element>"
                 "<element name=\"FiltroConsulta\"><complexType><sequence><element name=\"CabeceraFactura\">"
                 "<complexType><choice><sequence><element name=\"SerieFactura\" type=\"string\"/><element "
                 "name=\"NumFactura\" type=\"string\"/></sequence><element name=\"FechaHoraExpedicionFactura\">"
                 "<complexType><sequence><element name=\"DesdeFechaHora\" type=\"string\"/><element "
                 "name=\"HastaFechaHora\" type=\"string\"/></sequence></complexType></element></choice>"
                 "</complexType></element><element name=\"MostrarErrores\" type=\"string\"/><element "
                 "name=\"NumPaginaConsulta\" type=\"positiveInteger\"/></sequence></complexType></element>"
                 "</sequence></complexType></element></schema>");
    }
};

// Goes through four queries on one server: without a schema, over two pages, for one invoice that
// is refused, and under the simulation. The request total is cumulative, going 0, 2, 3 and 3, so
// the order of these steps matters.
TEST_F(KontsultaTicketBAITest, LasPaginasSeLeenHastaLaUltima)
{
    ConServidor();
    QString msg;
    // Without its schema nothing is asked.
    EXPECT_TRUE(
        tbai->ConsultarTicketBAI(2025, 0, QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"), msg).isEmpty());
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Error: ")) && msg.contains(QStringLiteral("Kontsulta")))
        << msg.toStdString();
    EXPECT_EQ(servidor.Peticiones(), 0);

    ConEsquemaKontsulta();
    // The reply's "mas" value drives the loop: S on the first page makes the module ask for the
    // second, and N on that one ends the query.
    servidor.Guion(
        {QJsonObject{
             {QStringLiteral("entradas"),
              ServidorTBAIPrueba::Filas({{QStringLiteral("1"), QStringLiteral("001"), QStringLiteral("07-03-2025")},
                                         {QStringLiteral("1"), QStringLiteral("002"), QStringLiteral("08-03-2025")}})},
             {QStringLiteral("mas"), QStringLiteral("S")}},
         QJsonObject{
             {QStringLiteral("entradas"),
              ServidorTBAIPrueba::Filas({{QStringLiteral("1"), QStringLiteral("003"), QStringLiteral("09-03-2025")}})},
             {QStringLiteral("mas"), QStringLiteral("N")}}});
    // Invoice number 0 selects the date filter. The dates are given with slashes and must reach
    // the service with hyphens, so 01/03/2025 is sent as 01-03-2025.
    const TMDTicketBAI::ResultadoKontsulta entradas =
        tbai->ConsultarTicketBAI(2025, 0, QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"), msg);
    // msg still holds the error of the first query, so this also shows that a successful one
    // clears it.
    EXPECT_EQ(msg, QString());
    QStringList numeros;
    // Series, number and date are joined into one text, so "1", "001" and "07-03-2025" give
    // "1001@07-03-2025". Comparing the list also checks that the pages are added in the order they
    // came.
    for (const TMDTicketBAI::TDetalleKontsulta &e : entradas)
        numeros << e.SerieFactura + e.NumFactura + u'@' + e.FechaExpedicionFactura;
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("1001@07-03-2025"), QStringLiteral("1002@08-03-2025"),
                                    QStringLiteral("1003@09-03-2025")}));
    // Stops here if the list is empty, since first() needs an element.
    ASSERT_FALSE(entradas.isEmpty());
    EXPECT_TRUE(entradas.first().Xml.startsWith(QStringLiteral("<DetalleFacturasEmitidas>")));
    EXPECT_TRUE(entradas.first().Xml.endsWith(QStringLiteral("</DetalleFacturasEmitidas>")));
    ASSERT_EQ(servidor.Peticiones(), 2);
    // The second request must repeat the date filter and change the page, or the service would
    // answer it for another set of invoices.
    const QString segunda = servidor.Peticion(2).value(QStringLiteral("cuerpo")).toString();
    EXPECT_TRUE(segunda.contains(QStringLiteral("<DesdeFechaHora>01-03-2025</DesdeFechaHora><HastaFechaHora>"
                                                "31-03-2025</HastaFechaHora>")));
    EXPECT_TRUE(segunda.contains(QStringLiteral("<NumPaginaConsulta>2</NumPaginaConsulta>")));
    EXPECT_EQ(servidor.Peticion(2).value(QStringLiteral("ruta")).toString(), u"/kontsulta");

    // One invoice by series and number; an error page without paging ends the query with its text.
    servidor.Guion({QJsonObject{{QStringLiteral("error_consulta"), QStringLiteral("B1 No existe")}}});
    Factura(1001);
    EXPECT_TRUE(tbai->ConsultarTicketBAI(2025, 1001, QString(), QString(), msg).isEmpty());
    EXPECT_EQ(msg, u"Error: B1 No existe");
    // Series 1 has 4 digits, so 1001 splits into series 1 and number 001, with its zeros kept.
    // This filter takes the place of the dates, which are passed empty.
    EXPECT_TRUE(
        servidor.Peticion(3)
            .value(QStringLiteral("cuerpo"))
            .toString()
            .contains(QStringLiteral("<CabeceraFactura><SerieFactura>1</SerieFactura><NumFactura>001</NumFactura>")));
    // Under the simulation nothing is asked.
    ParametrosAplicacion.ModoDemo = QStringLiteral("TicketBAIDemo");
    // Here an empty list comes with an empty msg, unlike the failures above, and the previous
    // error text must be gone. TearDown clears the mode.
    EXPECT_TRUE(tbai->ConsultarTicketBAI(2025, 1001, QString(), QString(), msg).isEmpty());
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(servidor.Peticiones(), 3);
}
