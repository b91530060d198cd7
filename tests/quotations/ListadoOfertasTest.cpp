// "Listado de Documento de Oferta": the print engine's tables a quotation
// fills (prices by the customer's word, the route's rows numbered on with
// the lines, the customer's e-mail format), the ranges a caller presets, and
// a quotation mailed as the PDF of its document through the loopback SMTP
// peer, a refused send answering false.
#include "OfertasFixture.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/StdCtrls.h>
#include <quotations/DocumentoOferta.h>
#include <quotations/Oclildof.h>
#include <quotations/RegistroOfertas.h>
#include <sales/RegistroVentas.h>
#include <sales/SentenciasVentas.h>
#include <support/datos/CorreoPrueba.h>
#include <support/ventanas/NegocioFixture.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

// The day has no leading zero and the Spanish month name starts with a capital. December checks
// the far end of the month names.
TEST(FechaEnLetras, DayMonthNameAndYear)
{
    EXPECT_EQ(FechaEnLetras(QDate(2025, 3, 5)), QStringLiteral("5 de Marzo de 2025"));
    EXPECT_EQ(FechaEnLetras(QDate(2024, 12, 31)), QStringLiteral("31 de Diciembre de 2024"));
}

TEST(EstructurasOferta, ColumnsAndKeysOfBothTables)
{
    const QStringList cabecera = EstructuraCabeceraOferta().split(QStringLiteral("\r\n"));
    EXPECT_EQ(cabecera.first(), QStringLiteral("Tabla Temporal"));
    EXPECT_EQ(cabecera[1], QStringLiteral("/C/1/NumeroOferta/ftInteger/0/*/"));
    EXPECT_EQ(cabecera[88], QStringLiteral("/C/88/FechaEnLetras/ftString/50/"));
    EXPECT_EQ(cabecera.size(), 90);
    const QStringList lineas = EstructuraLineasOferta().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lineas.first(), QStringLiteral("Tabla Temporal 1"));
    EXPECT_EQ(lineas[3], QStringLiteral("/C/3/LineaMemo/ftSmallint/0/*/"));
    EXPECT_EQ(lineas[27], QStringLiteral("/C/27/CodigoEnvase/ftString/30/"));
    EXPECT_EQ(lineas.last(), QStringLiteral("/I/1/<Primary>/NumeroOferta;Linea;LineaMemo"));
}

namespace {

// Quotation 100 of customer 1 ("O'NEIL"): a line of 10 A-001 at 9.00 and a
// freight line of quantity 0, two print formats of the quotation types.
template <class Base> class ConDatosOfertas : public Base
{
protected:
    // Kept apart from SetUp because the tables need an open company: each derived fixture calls it
    // once its own base has started.
    void Datos()
    {
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("OFERTA"),   QStringLiteral("LOFERTA"),  QStringLiteral("PARAOCLI"),
                                QStringLiteral("CLIENTE"),  QStringLiteral("ARTICULO"), QStringLiteral("MONEDA"),
                                QStringLiteral("PARAGENE"), QStringLiteral("PARAFACT"), QStringLiteral("IMPRESO"),
                                QStringLiteral("AGENTE"),   QStringLiteral("FPAGO"),    QStringLiteral("TRANSPRT"),
                                QStringLiteral("RESPDOC"),  QStringLiteral("PARAALMA"), QStringLiteral("MOVIMTO"),
                                QStringLiteral("RUTA"),     QStringLiteral("RUTAAUX"),  QStringLiteral("OPERAUX"),
                                QStringLiteral("OPALTAUX"), QStringLiteral("COMPOAUX"), QStringLiteral("MARGNAUX"),
                                QStringLiteral("MARGEN"),   QStringLiteral("LMARGEN"),  QStringLiteral("EMAILFMT"),
                                QStringLiteral("PERSONAL")}));
        // The this-> is required: Base is a template parameter, and the compiler does not look for
        // inherited names in it otherwise. The row is added when the table is empty, as the two
        // bases may have left different rows behind.
        this->Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion) SELECT 1, 'NO', 'NO' WHERE "
                      "NOT EXISTS (SELECT 1 FROM PARAALMA)");
        this->Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) SELECT 1, 'EURO', "
                      "'EUR', 1, 2 WHERE NOT EXISTS (SELECT 1 FROM MONEDA)");
        this->Empresa(
            "INSERT INTO CLIENTE (Codigo, CIF) SELECT 1, 'B12345678' WHERE NOT EXISTS (SELECT 1 FROM CLIENTE)");
        // A-001 carries the codes the printed line must pick up and an empty extended text. PLET
        // does have an extended text, yet its component row prints the short description.
        this->Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoAlternativo, CodigoMercancia, CodigoEnvase, "
                      "DescripcionAmpliada) VALUES ('A-001', 'Tubo', 'ALT-1', '7307', 'CAJA', ''), ('PLET', "
                      "'Pletina', '', '', '', 'Pletina de acero')");
        // With no WHERE the change reaches whichever customer was already there. The apostrophe,
        // doubled for SQL, checks that the name passes through the later statements and the PDF
        // intact.
        this->Empresa("UPDATE CLIENTE SET Nombre = 'O''NEIL', Idioma = 'ES', DirecCorreoElectronico = "
                      "'compras@oneil.es'");
        this->Empresa("INSERT INTO OFERTA (NumeroOferta, CodigoCliente, CodigoMoneda, Cambio, EstadoGlobal, Nombre, "
                      "FechaOferta, NumeroOfertaOrigen) VALUES (100, 1, 1, 1, 'Ofertada', 'O''NEIL', '2025-03-05', 0)");
        // The amounts add up to 90 + 15 = 105, and with 21 % VAT to 127.05, the total expected in
        // the tests below. The freight's 15 stands in Importe alone: with quantity and price 0 it
        // cannot be worked out from them.
        this->Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, "
                      "Importe, PorcentajeIVA, PorcentajeRgo, Estado) VALUES (100, 1, 'A-001', 'Tubo', 10, 9, 90, 21, "
                      "0, 'Ofertada'), (100, 2, '', 'Portes', 0, 0, 15, 21, 0, 'Ofertada')");
        // The two layouts differ on purpose: 'OF' prints the number and the descriptions, while
        // '7' adds name and total, so a PDF shows which one was used. They are bound as parameters
        // because of their line breaks.
        this->Empresa(
            "INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES ('OF', "
            "'Oferta', 'Oferta Cliente', 'Grafico', 'A4', ?), ('7', 'Oferta correo', 'Oferta E-Mail', 'Grafico', "
            "'A4', ?)",
            {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroOferta\r\n[LINEAS]\r\nCamp=10;40;0;Descripcion"),
             QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroOferta\r\nCamp=10;20;0;Nombre\r\n"
                            "Camp=10;30;0;TotalOferta;;#,##0.00\r\n[LINEAS]\r\nCamp=10;40;0;Descripcion")});
        // The presets are globals that outlive a test. They are reset here and again in TearDown,
        // so that a range left by one test does not narrow the next one's listing.
        InicializaParametrosListadoOfertas();
    }
    void TearDown() override
    {
        InicializaParametrosListadoOfertas();
        Base::TearDown();
    }
};

// Tests the filling of the two print tables directly, without the listing's window. Rellenar
// creates and fills them, then Cabecera and Lineas read them back by SQL. Both readers use the
// name of the table last created, so Rellenar has to be called first.
class ListadoOfertas : public ConDatosOfertas<OfertasFixture>
{
protected:
    void SetUp() override
    {
        OfertasFixture::SetUp();
        Datos();
        almacen = new TMDAlmacen(&dueno);
        // Set before any Rellenar, which passes the user's code on when it creates the tables.
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        temporal = new TQVNTable(&dueno);
        ltemporal = new TQVNTable(&dueno);
    }

    // The quotations the ranges select, written into fresh tables.
    void Rellenar(const TOpcionesDocumentoOferta &Opciones, TSeleccionOfertas Seleccion = {})
    {
        // The tables are created anew on each call, so a test can fill them several times and see
        // just the last result. An assertion that fails here leaves Rellenar alone, not the
        // calling test.
        ASSERT_TRUE(CreacionTablaOK(*temporal, EstructuraCabeceraOferta(), SesionAplicacion.CodigoUsuario));
        ASSERT_TRUE(CreacionTablaOK(*ltemporal, EstructuraLineasOferta(), SesionAplicacion.CodigoUsuario));
        // The dates overwrite any the caller gave. They are fixed at 2025 because quotation 100 is
        // dated 5 March 2025, so the test does not depend on the clock.
        Seleccion.DesdeFecha = QStringLiteral("01/01/2025");
        Seleccion.HastaFecha = QStringLiteral("31/12/2025");
        TDocumentoOferta documento(*temporal, *ltemporal, Opciones);
        // Two steps: the ranges are turned into a selection first, and filling the headers from it
        // also writes their lines.
        documento.RellenarCabecerasOferta(documento.SeleccionarOfertas(Seleccion));
    }
    QVariantMap Cabecera()
    {
        // The print tables are read through the general connection, not the company's. With no
        // header written, value(0) gives an empty map.
        return bd::Filas(QStringLiteral("SELECT * FROM ") + temporal->TableName(), {}, ConexionDatabaseGeneral)
            .value(0);
    }
    // Linea|CodigoArticulo|Descripcion|Cantidad|PrecioNeto of each printed row.
    QStringList Lineas()
    {
        QStringList filas;
        for (const QVariantMap &f :
             bd::Filas(QStringLiteral("SELECT * FROM ") + ltemporal->TableName() + QStringLiteral(" ORDER BY Linea"),
                       {}, ConexionDatabaseGeneral)) {
            QStringList c;
            for (const char *campo : {"Linea", "CodigoArticulo", "Descripcion", "Cantidad", "PrecioNeto"}) {
                const QVariant v = f.value(QLatin1String(campo));
                // Numbers are normalised so that 9.00 and 9 read the same. Text is left as it is
                // even when it looks like a number, since a code must not lose its zeros.
                const std::optional<Decimal> n = Decimal::FromVariant(v);
                c << (n && v.typeId() != QMetaType::QString ? n->Normalized().ToString() : v.toString());
            }
            filas << c.join(u'|');
        }
        return filas;
    }

    TMDAlmacen *almacen = nullptr;
    TQVNTable *temporal = nullptr;
    TQVNTable *ltemporal = nullptr;
};

} // namespace

TEST_F(ListadoOfertas, PricesFollowTheBoxesAndTheCustomersWord)
{
    // Instrucciones is the customer's own text, Valoradas asks for prices, and DependiendoCliente
    // lets the customer's text decide against them.
    struct Caso
    {
        const char *Instrucciones;
        bool Valoradas, DependiendoCliente;
        const char *Total; // 0: printed without prices
    };
    // Prices need the first box ticked. The customer's NO removes them when the second box is
    // ticked too and is ignored when it is not. In the last case a SI does not bring back prices
    // that the first box has turned off.
    const Caso casos[] = {
        {"", true, true, "127.05"},
        {"OfertasValoradas=NO", true, true, "0"},
        {"OfertasValoradas=NO", true, false, "127.05"},
        {"OfertasValoradas=SI", false, true, "0"},
    };
    for (const Caso &c : casos) {
        // Each pass replaces the previous text, so a case does not inherit the word of the one
        // before.
        Empresa("UPDATE CLIENTE SET Instrucciones = ?", {QString::fromLatin1(c.Instrucciones)});
        Rellenar({.Valoradas = c.Valoradas, .ValoradasDependiendoCliente = c.DependiendoCliente});
        const QVariantMap cabecera = Cabecera();
        const bool valorada = QLatin1String(c.Total) != u"0";
        EXPECT_EQ(Decimal::FromVariant(cabecera.value(QStringLiteral("TotalOferta")))->Normalized().ToString(),
                  QLatin1String(c.Total))
            << c.Instrucciones << c.Valoradas << c.DependiendoCliente;
        // A quotation without prices loses the header's amounts as well as the net prices of its
        // lines. Otherwise the sum would give away what the lines hide.
        EXPECT_EQ(Decimal::FromVariant(cabecera.value(QStringLiteral("ImporteBruto")))->Normalized().ToString(),
                  valorada ? QStringLiteral("105") : QStringLiteral("0"));
        const QStringList lineas = Lineas();
        ASSERT_EQ(lineas.size(), 2);
        // The extended text is empty: the description and one line break; quantity 0 has no net price.
        EXPECT_EQ(lineas[0],
                  valorada ? QStringLiteral("1|A-001|Tubo\r\n|10|9") : QStringLiteral("1|A-001|Tubo\r\n|10|0"));
        // The freight line reads the same in the four cases: its amount of 15 counts in the gross
        // 105, but no net price can be shown for quantity 0.
        EXPECT_EQ(lineas[1], QStringLiteral("2||Portes\r\n|0|0"));
    }
    // The tables still hold the last case, which has no prices. Name, currency and tax number must
    // be there all the same.
    const QVariantMap cabecera = Cabecera();
    EXPECT_EQ(cabecera.value(QStringLiteral("Nombre")).toString(), QStringLiteral("O'NEIL"));
    EXPECT_EQ(cabecera.value(QStringLiteral("AbreviaturaMoneda")).toString(), QStringLiteral("EUR"));
    EXPECT_EQ(cabecera.value(QStringLiteral("CIF")).toString(), QStringLiteral("B12345678"));
    const QVariantMap linea =
        bd::Filas(QStringLiteral("SELECT * FROM ") + ltemporal->TableName() + QStringLiteral(" WHERE Linea = 1"), {},
                  ConexionDatabaseGeneral)
            .value(0);
    // These codes are not in LOFERTA's test row. They come from the article, and its
    // CodigoAlternativo goes into the column CodigoAlternativo2.
    EXPECT_EQ(linea.value(QStringLiteral("CodigoAlternativo2")).toString(), QStringLiteral("ALT-1"));
    EXPECT_EQ(linea.value(QStringLiteral("CodigoMercancia")).toString(), QStringLiteral("7307"));
    EXPECT_EQ(linea.value(QStringLiteral("CodigoEnvase")).toString(), QStringLiteral("CAJA"));
}

TEST_F(ListadoOfertas, APdfTakesTheCustomersEmailFormatOnly)
{
    // On paper the customer's text names the format and CopiasOferta gives the number of copies.
    Empresa("UPDATE CLIENTE SET Instrucciones = 'ImpresoOfertaCliente=OF', CopiasOferta = 3");
    Rellenar({});
    EXPECT_EQ(Cabecera().value(QStringLiteral("CodigoImpreso")).toString(), QStringLiteral("OF"));
    EXPECT_EQ(Cabecera().value(QStringLiteral("NumeroCopias")).toInt(), 3);
    // For a PDF the paper format is not a substitute: with no e-mail format named, the code stays
    // empty.
    Rellenar({.SalidaPDF = true});
    EXPECT_EQ(Cabecera().value(QStringLiteral("CodigoImpreso")).toString(), QString());
    // Each setting takes a line of its own in the customer's text. With both present the e-mail
    // one wins for a PDF, although the other comes first.
    Empresa("UPDATE CLIENTE SET Instrucciones = ?",
            {QStringLiteral("ImpresoOfertaCliente=OF\r\nImpresoOfertaClienteEMail=7")});
    Rellenar({.SalidaPDF = true});
    EXPECT_EQ(Cabecera().value(QStringLiteral("CodigoImpreso")).toString(), QStringLiteral("7"));
}

TEST_F(ListadoOfertas, RouteRowsNumberOnWithTheLines)
{
    // The document number '100/1' is quotation and line, and the three inserts must share it with
    // the article to be found together.
    Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta) VALUES ('100/1', 'A-001', ?)",
            {almacen->VersionARuta(QStringLiteral("A-001"), {}, {})});
    Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, Descripcion) VALUES "
            "('100/1', 'A-001', '', 10, 'Cortar'), ('100/1', 'A-001', '', 20, 'Soldar')");
    Empresa("INSERT INTO COMPOAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
            "Descripcion, Cantidad) VALUES ('100/1', 'A-001', '', 1, 'PLET', 'Pletina', 2)");
    Rellenar({.DetallarOperaciones = true});
    EXPECT_EQ(Lineas(), (QStringList{
                            QStringLiteral("1|A-001|Tubo\r\n|10|9"),
                            QStringLiteral("2|||0|0"),
                            QStringLiteral("3||Desglose de Operaciones:|0|0"),
                            QStringLiteral("4|Op:10|Cortar|0|0"),
                            QStringLiteral("5|Op:20|Soldar|0|0"),
                            QStringLiteral("6||Portes\r\n|0|0"),
                        }));
    // Operations are not asked for this time and leave no rows. The block of components also
    // closes with a blank row, so with a single component the freight lands on 6 again.
    Rellenar({.DetallarComponentes = true});
    const QStringList lineas = Lineas();
    ASSERT_EQ(lineas.size(), 6);
    EXPECT_EQ(lineas[2], QStringLiteral("3||Desglose de Componentes:|0|0"));
    // 10 units of the line × 2 per unit = 20.
    EXPECT_EQ(lineas[3], QStringLiteral("4||Pletina|20|0")) << "line quantity times component quantity";
    EXPECT_EQ(lineas[4], QStringLiteral("5|||0|0"));
    EXPECT_EQ(lineas[5], QStringLiteral("6||Portes\r\n|0|0"));
}

namespace {

// Runs the whole way from MDOfertas to a received message. The application starts with its
// modules, printing goes to a recorder, the PDF is written in a private folder and the mail goes
// to a peer on this machine. A test calls Peer before sending, because that is what points the
// mail settings at the peer.
class EnvioOfertas : public ConDatosOfertas<NegocioFixture>
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarModulosOfertas();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        Datos();
        mensajes.Mostrados.clear();
        // The tests call straight through this global, so a module that was not created must stop
        // them here.
        ASSERT_NE(MDOfertas, nullptr);
        // The recorder is a member of the fixture, so TearDown has to take it out of the print
        // system before the object is destroyed.
        SetPrintSystem(&impresoras);
        // Temporary files go to a folder of this test's own. Whatever ArchivosTemporales finds
        // there was left behind by the send.
        ParametrosAplicacion.DirectorioTemporal = carpeta.Path() + u'/';
        // The two formats differ in mode and subject, so the subject received shows whether
        // 'Masivo' or 'Normal' was chosen. $NumeroDocumento$ stands for the quotation's number.
        Empresa("INSERT INTO EMAILFMT (Codigo, Idioma, TipoDocumento, Modo, Formato, PrefijoDocumento, Asunto, "
                "Cuerpo) VALUES ('O1', 'ES', 'Oferta Cliente', 'Masivo', 'Texto', 'Oferta', "
                "'Oferta masiva $NumeroDocumento$', 'Adjuntamos la oferta.'), ('O2', 'ES', 'Oferta Cliente', "
                "'Normal', 'Texto', 'Oferta', 'Oferta $NumeroDocumento$', 'Adjuntamos la oferta.')");
    }
    void TearDown() override
    {
        // The peer is closed first, while the rest of the fixture is still in place.
        peer.reset();
        SetPrintSystem(nullptr);
        ConDatosOfertas<NegocioFixture>::TearDown();
    }
    // Starts a new peer in place of any earlier one. Rechazar is the address it must refuse;
    // empty, it refuses none.
    ServidorSMTPPrueba &Peer(const QString &Rechazar = {})
    {
        ServidorSMTPPrueba::Opciones o;
        o.Rechazar = Rechazar;
        peer = std::make_unique<ServidorSMTPPrueba>();
        EXPECT_TRUE(peer->Iniciar(o, registro.Path()));
        // The port can be asked for once the peer has started, so the mail settings come after
        // Iniciar.
        CorreoPorSMTP(peer->Puerto());
        return *peer;
    }
    QStringList ArchivosTemporales() const { return QDir(carpeta.Path()).entryList(QDir::Files); }

    TRecordingPrintSystem impresoras;
    TempFolder carpeta;
    // The peer's files are kept out of carpeta, where they would be counted as leftovers of the
    // send.
    TempFolder registro;
    std::unique_ptr<ServidorSMTPPrueba> peer;
};

} // namespace

TEST_F(EnvioOfertas, TheQuotationGoesAsThePdfOfTheChosenFormat)
{
    // The attachment is checked through its extracted text, so a missing tool must fail here and
    // not as a missing word.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ServidorSMTPPrueba &servidor = Peer();
    // The options travel in one string: print format 7 and the mass mode, which selects the mail
    // format with the subject 'Oferta masiva'.
    EXPECT_TRUE(MDOfertas->EnviarOfertaPorEMail(100, QStringLiteral("CodigoImpreso=7,Masivo")));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    ASSERT_EQ(servidor.Mensajes(), 1);
    EXPECT_EQ(servidor.Leido(1)[QStringLiteral("subject")].toString(), QStringLiteral("Oferta masiva 100"));
    QString nombre;
    const QString texto = TextoAdjunto(servidor, 1, registro, nombre);
    EXPECT_EQ(nombre, QStringLiteral("Oferta_100.pdf"));
    // Format 7 prints the name and the total besides the number and the lines.
    for (const char *esperado : {"100", "O'NEIL", "127,05", "Tubo", "Portes"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_EQ(ArchivosTemporales(), QStringList()) << "nothing left behind";
    // The send presets the listing's globals. They must be back to zero and empty, or the next
    // listing opened would still be limited to quotation 100.
    EXPECT_EQ(NumeroOfertaDesde, 0);
    EXPECT_EQ(CodigoImpresoListadoOferta, QString());
}

TEST_F(EnvioOfertas, ARefusedSendOrNoPdfAnswersFalse)
{
    // The address refused is the customer's own, set in Datos, so the connection works and the
    // failure comes from the recipient.
    ServidorSMTPPrueba &servidor = Peer(QStringLiteral("compras@oneil.es"));
    EXPECT_FALSE(MDOfertas->EnviarOfertaPorEMail(100, {}));
    EXPECT_EQ(servidor.Mensajes(), 0);
    ASSERT_EQ(mensajes.Textos().size(), 1);
    // The start of the message is enough; what follows is printed when the check fails.
    EXPECT_TRUE(mensajes.Textos()[0].startsWith(u"Error en el envío SMTP")) << mensajes.Textos()[0].toStdString();
    // The temporary PDF has to go after a failed send as well as after a good one.
    EXPECT_EQ(ArchivosTemporales(), QStringList());

    // No format to print with: the listing warns and nothing is sent.
    mensajes.Mostrados.clear();
    // Without print formats no PDF can be made. The listing's warning is the one message, and the
    // peer must receive nothing.
    Empresa("DELETE FROM IMPRESO");
    EXPECT_FALSE(MDOfertas->EnviarOfertaPorEMail(100, {}));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe definir el Formato del Impreso")});
    EXPECT_FALSE(MDOfertas->EnviarOfertaPorEMail(999, {})) << "no such quotation";
    EXPECT_EQ(servidor.Mensajes(), 0);
    EXPECT_EQ(ArchivosTemporales(), QStringList());
}

TEST_F(EnvioOfertas, TheFormTakesTheCallersRangesOnce)
{
    // These globals are how a caller passes its ranges to the form. The values differ from the
    // defaults, so a box that ignored its preset would show.
    NumeroOfertaDesde = NumeroOfertaHasta = 100;
    ClienteOfertaDesde = ClienteOfertaHasta = 1;
    AgenteOfertaDesde = 2;
    AgenteOfertaHasta = 3;
    FechaOfertaDesde = QDate(1980, 1, 1);
    FechaOfertaHasta = QDate(3000, 1, 1);
    CodigoImpresoListadoOferta = QStringLiteral("7");
    // The form reads the presets while it is created and clears them at once: NumeroOfertaHasta is
    // 0 with this first form still alive.
    std::unique_ptr<TfOCLILDOF> f(TForm::Create<TfOCLILDOF>(nullptr));
    EXPECT_EQ(f->DesdeOferta->Text(), QStringLiteral("100"));
    EXPECT_EQ(f->HastaAgente->Text(), QStringLiteral("3"));
    EXPECT_EQ(f->HastaFechaOferta->Text(), QStringLiteral("01/01/3000"));
    EXPECT_EQ(f->FormatoElegido(), QStringLiteral("7"));
    EXPECT_EQ(NumeroOfertaHasta, 0);
    // A second form, opened with the presets spent, shows the defaults: quotations from 0 and
    // account managers up to 9999.
    std::unique_ptr<TfOCLILDOF> g(TForm::Create<TfOCLILDOF>(nullptr));
    EXPECT_EQ(g->DesdeOferta->Text(), QStringLiteral("0"));
    EXPECT_EQ(g->HastaResponsableCuenta->Text(), QStringLiteral("9999"));

    // The cases point at boxes of the second form, so they have to be declared after it and used
    // while it exists.
    struct Caso
    {
        TEdit *Edit;
        const char *Texto;
        const char *Aviso;
    };
    const Caso casos[] = {
        {g->HastaOferta, "100 OR 1=1", "¡El valor de Hasta Oferta es incorrecto! Repita por favor."},
        {g->DesdeResponsableCuenta, "x", "¡El valor de Desde Responsable de Cuenta es incorrecto! Repita por favor."},
        {g->DesdeFechaOferta, "32/01/2025", "¡La fecha de Desde Fecha Oferta es incorrecta! Repita por favor."},
    };
    for (const Caso &c : casos) {
        // The valid text is kept and put back after each case. With one wrong box at a time, the
        // single warning must name that box.
        const QString antes = c.Edit->Text();
        mensajes.Mostrados.clear();
        c.Edit->SetText(QString::fromUtf8(c.Texto));
        g->pbListarClick(nullptr);
        EXPECT_EQ(mensajes.Textos(), QStringList{QString::fromUtf8(c.Aviso)});
        c.Edit->SetText(antes);
    }
    // None of the three attempts reached the printer: a wrong range stops the listing before it
    // prints.
    EXPECT_TRUE(impresoras.Jobs.isEmpty());
}
