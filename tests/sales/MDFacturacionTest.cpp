// The sales-document data module: its seedings, the hook list, numbering of
// delivery notes and invoices by series, the invoiced state of a note (lines
// that cannot be read raise, never passing for not invoiced), the totals of
// a note as its invoice would have them, the reading of a totals reply and
// the values of the masters' instruction memos.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/db/QVNTable.h>
#include <platform/sql/SqlEngine.h>
#include <sales/MDFacturacionExt.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Drives the sales-document module against a small company database and checks its answers and the
// rows it leaves behind. SetUp creates the tables, stores the parameter row with series switched
// on and then builds the module; the helpers insert bare series, notes, invoices and lines. Tests
// mostly alternate inserting rows and asking the module again, so the order of statements within a
// test matters. Where the module already holds a table open, a change made by SQL has to be
// followed by a refresh.
class MDFacturacionTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // A failed assertion here ends SetUp with md still null and the test body is not run;
        // TearDown copes, as resetting an empty pointer does nothing.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAFACT"), QStringLiteral("SERIE"), QStringLiteral("ALBARAN"),
                                      QStringLiteral("LALBARAN"), QStringLiteral("FACTURA"), QStringLiteral("FACTURA2"),
                                      QStringLiteral("MONEDA"), QStringLiteral("AGRPCION"), QStringLiteral("PARAGENE"),
                                      QStringLiteral("ARTICULO")}));
        Modulo();
        // Stored before the module is built, so its first reading of the parameters finds series
        // switched on.
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'SI')"));
        md = std::make_unique<TMDFacturacion>();
    }
    void TearDown() override
    {
        // The module goes before the base fixture takes down the database and data module it works
        // on.
        md.reset();
        ModuloFixture::TearDown();
    }
    void Serie(int Codigo, int Digitos)
    {
        Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos) VALUES (?, 'S', ?)"),
                {Codigo, Digitos});
    }
    // Customer 1 is fixed for these notes; the tests on the last accepted shipment ask for that
    // same customer.
    void Albaranes(const QList<int> &Numeros)
    {
        for (int numero : Numeros)
            Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente) VALUES (?, 1)"), {numero});
    }
    // The table is a parameter because definitive invoices are kept in FACTURA and provisional
    // ones in FACTURA2.
    void Facturas(const QString &Tabla, const QList<int> &Numeros)
    {
        for (int numero : Numeros)
            Empresa(QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (NumeroFactura) VALUES (?)"), {numero});
    }
    // A zero in Factura or Provisional stands for a line without an invoice of that kind. The
    // article is fixed as A-001.
    void Linea(int Albaran, int Linea, int Factura, int Provisional)
    {
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroFactura, "
                               "NumeroFacturaProvisional) VALUES (?, ?, 'A-001', ?, ?)"),
                {Albaran, Linea, Factura, Provisional});
    }
    std::unique_ptr<TMDFacturacion> md;
};

TEST_F(MDFacturacionTest, NumeraLosAlbaranesDentroDeSuSerie)
{
    Serie(12, 6);
    Serie(13, 3);
    Serie(14, 12);
    Serie(7, 4);
    // With no notes yet, series 12 of six digits starts at its code padded with zeros, 120000,
    // plus one.
    EXPECT_EQ(md->NuevoNumeroAlbaran(12), 120001);
    Albaranes({120004, 130000, 7999});
    // Series 12 covers 120000 to 129999, so the next number follows 120004; 130000 is higher but
    // lies outside and must not count.
    EXPECT_EQ(md->NuevoNumeroAlbaran(12), 120005);
    // Digit counts outside 4..9 count as nine.
    EXPECT_EQ(md->NuevoNumeroAlbaran(13), 130000001);
    EXPECT_EQ(md->NuevoNumeroAlbaran(14), 140000001);
    // A full series has no number left; an unknown one has none either.
    EXPECT_EQ(md->NuevoNumeroAlbaran(7), -1);
    EXPECT_EQ(md->NuevoNumeroAlbaran(99), -1);
}

TEST_F(MDFacturacionTest, SinSeriesLosAlbaranesSiguenAlMayorYLasFacturasSuSerie)
{
    // An empty value stops notes from being numbered by series but leaves invoices in theirs; the
    // value NO, set further down, stops that too.
    Empresa(QStringLiteral("UPDATE PARAFACT SET Series = ''"));
    Serie(7, 4);
    EXPECT_EQ(md->NuevoNumeroAlbaran(7), 1);
    Albaranes({41, 120004});
    // The series asked for is ignored: the highest note in the table, 120004, plus one.
    EXPECT_EQ(md->NuevoNumeroAlbaran(7), 120005);

    EXPECT_EQ(md->SiguienteFacturaDisponible(7), 7001);
    Facturas(QStringLiteral("FACTURA"), {7041, 120});
    // Invoice 120 lies outside 7000 to 7999 and does not count, so 7041 decides.
    EXPECT_EQ(md->SiguienteFacturaDisponible(7), 7042);
    Facturas(QStringLiteral("FACTURA2"), {7100});
    // The provisional numbering looks at FACTURA2, where 7100 is the highest; FACTURA alone would
    // have given 7042.
    EXPECT_EQ(md->SiguienteFacturaDisponible(7, QStringLiteral("Provisional")), 7101);
    Facturas(QStringLiteral("FACTURA"), {7999});
    // Invoice 7999 uses up the last number of the series, although most of the numbers below it
    // are free: gaps are not filled.
    EXPECT_EQ(md->SiguienteFacturaDisponible(7), -1);
    // An unknown series numbers after the whole table.
    EXPECT_EQ(md->SiguienteFacturaDisponible(8), 8000);

    Empresa(QStringLiteral("UPDATE PARAFACT SET Series = 'NO'"));
    // The parameter table has been read by now, so the change to NO is unseen until it is
    // refreshed.
    TModuloDatos::RefrescarTabla(md->Parametros, QStringLiteral("Apertura/Cierre"));
    // The same call gave -1 a moment ago; without series the answer is the highest invoice in the
    // table, 7999, plus one.
    EXPECT_EQ(md->SiguienteFacturaDisponible(7), 8000);
}

TEST_F(MDFacturacionTest, UnaLineaSoloProvisionalNoFacturaElAlbaranDefinitivamente)
{
    Albaranes({5, 6, 7});
    // Note 5 gets one line of each kind: invoiced definitively, invoiced provisionally and not
    // invoiced.
    Linea(5, 1, 7001, 0);
    Linea(5, 2, 0, 9001);
    Linea(5, 3, 0, 0);
    EXPECT_FALSE(md->EsAlbaranFacturado(5, 0));
    EXPECT_TRUE(md->EsAlbaranFacturado(5, 1));
    // Asked about by itself, a line with just a provisional number does count as invoiced.
    EXPECT_TRUE(md->EsAlbaranFacturado(5, 2));
    EXPECT_FALSE(md->EsAlbaranFacturado(5, 3));
    EXPECT_FALSE(md->EsAlbaranFacturado(5, 4));
    EXPECT_EQ(md->SituacionAlbaran(5), u"ParcialmenteFacturado");

    Linea(6, 1, 0, 9001);
    Linea(6, 2, 7002, 0);
    // Both lines have an invoice of some kind, so the whole note counts as invoiced here.
    EXPECT_TRUE(md->EsAlbaranFacturado(6, 0));
    EXPECT_EQ(md->SituacionAlbaran(6), u"ParcialmenteFacturado");
    // A note without lines is pending and not invoiced.
    EXPECT_FALSE(md->EsAlbaranFacturado(7, 0));
    EXPECT_EQ(md->SituacionAlbaran(7), u"Pendiente");
    Linea(7, 1, 7003, 0);
    EXPECT_EQ(md->SituacionAlbaran(7), u"Facturado");
}

TEST_F(MDFacturacionTest, UnaLecturaFallidaNoDaElAlbaranPorNoFacturado)
{
    Albaranes({5});
    Linea(5, 1, 7001, 0);
    // Lines without their invoice numbers cannot say whether they are invoiced.
    Empresa(QStringLiteral("DROP TABLE LALBARAN"));
    Empresa(QStringLiteral("CREATE TABLE LALBARAN (NumeroAlbaran INT, Linea INT)"));
    // The note keeps a line, so the result cannot be confused with the plain false given for a
    // note without lines.
    Empresa(QStringLiteral("INSERT INTO LALBARAN VALUES (5, 1)"));
    // The whole note and a single line are asked about separately, so the error has to come
    // through in both forms of the call.
    EXPECT_THROW(md->EsAlbaranFacturado(5, 0), sql::SqlError);
    EXPECT_THROW(md->EsAlbaranFacturado(5, 1), sql::SqlError);
}

TEST_F(MDFacturacionTest, ElUltimoEnvioAceptadoQuedaEnUnaSolaLinea)
{
    Albaranes({1, 2});
    Linea(1, 1, 0, 0);
    Linea(2, 1, 0, 0);
    Linea(2, 2, 0, 0);
    md->MarcarUltimoAlbaranEnvioAceptado(QStringLiteral("A-001"), 1, 1);
    EXPECT_EQ(md->UltimoAlbaranEnvioAceptado(QStringLiteral("A-001"), 1), 1);
    // Marking note 2 must also take the mark off note 1, since the article and the second argument
    // are the same.
    md->MarcarUltimoAlbaranEnvioAceptado(QStringLiteral("A-001"), 1, 2);
    EXPECT_EQ(md->UltimoAlbaranEnvioAceptado(QStringLiteral("A-001"), 1), 2);
    // Note 2 has two lines of this article, so the count also proves that one line is marked and
    // not the whole note.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LALBARAN WHERE UltimoEnvioAceptado = 'SI'")).toInt(),
              1);
    // A quote in an article code is a character of the code.
    md->MarcarUltimoAlbaranEnvioAceptado(QStringLiteral("A' OR '1'='1"), 1, 1);
    // Read as SQL, the quoted code would match any article and move the mark to note 1; the answer
    // is still note 2 because no line has that code.
    EXPECT_EQ(md->UltimoAlbaranEnvioAceptado(QStringLiteral("A-001"), 1), 2);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Lineas().join(u"\n").toStdString();
}

TEST_F(MDFacturacionTest, SiembraMonedaYAgrupacionesUnaVezYEnOrden)
{
    // The second turn opens tables that already have rows. Closing them at the end of the first
    // makes it a real opening, and the counts below show whether anything was added twice.
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(ModuloDatos->AbrirEIniciarTablaOK(md->Moneda));
        ASSERT_TRUE(ModuloDatos->AbrirEIniciarTablaOK(md->Agrpcion));
        md->Moneda->Close();
        md->Agrpcion->Close();
    }
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MONEDA")).toInt(), 1);
    // The three columns are joined into one text so that a single scalar query checks the whole
    // row; code and rate are checked by the condition.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Descripcion + '|' + Abreviatura + '|' + Redondeo FROM MONEDA "
                                            "WHERE Codigo = 1 AND Cambio = 1"))
                  .toString(),
              u"Peseta|Pts|SI");
    auto consulta = Conexion(QStringLiteral("Database"))
                        ->Prepare(QStringLiteral("SELECT Codigo, Descripcion, AgruparAlbaranes, AgruparDirecciones "
                                                 "FROM AGRPCION ORDER BY Codigo"));
    consulta->Execute();
    QStringList filas;
    while (consulta->Next())
        filas << QStringList{consulta->Value(0).toString(), consulta->Value(1).toString(),
                             consulta->Value(2).toString(), consulta->Value(3).toString()}
                     .join(u' ');
    // The rows are compared as a list, so a duplicate, a missing row or swapped codes would all
    // fail.
    EXPECT_EQ(filas, QStringList({QStringLiteral("1 Albaran-Factura NO NO"), QStringLiteral("2 Mensual SI NO")}));
}

TEST_F(MDFacturacionTest, LosGanchosSeNombranEnteros)
{
    TMDFacturacionExt ext;
    // Having an extension object is not enough: a hook counts as implemented once the list names
    // it.
    EXPECT_FALSE(md->MetodoExtImplementado(QStringLiteral("CalculaTotalesAlbaran")));
    ListaMetodosExtImplementados = QStringLiteral(":CalculaTotalesAlbaran:");
    EXPECT_TRUE(md->MetodoExtImplementado(QStringLiteral("CalculaTotalesAlbaran")));
    // The name is looked up whole between its colons; a plain substring search would wrongly
    // accept this prefix.
    EXPECT_FALSE(md->MetodoExtImplementado(QStringLiteral("Calcula")));
    // The list is global and would switch the hook on for tests that run later.
    ListaMetodosExtImplementados.clear();
}

TEST_F(MDFacturacionTest, LosTotalesDelAlbaranSonLosDeSuFactura)
{
    Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales, Cambio) VALUES (1, 'Euro', 2, 1)"));
    // The note has a 10 % discount, a rate of 1.1 and 15 of freight of type Debidos, which must
    // stay out of the total.
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, CodigoMoneda, Cambio, DtoComercial, "
                           "TipoPortes, ImportePortes) VALUES (1, 1, 1, 1.1, 10, 'Debidos', 15)"));
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Precio, Importe, "
                           "PorcentajeIVA, PorcentajeRgo) VALUES (1, 1, 'A-001', 10, 10, 100, 21, 0)"));
    TTotalesAlbaran totales{};
    md->CalculaTotalesAlbaran(1, QStringLiteral("To do"), false, totales);
    // From the line's 100: a discount of 10 leaves a base of 90, 21 % of that is 18.90 and the
    // total is 108.90. There is one tax rate, so the second base stays at 0.
    const QList<QPair<int, const char *>> esperados{
        {taImporteDtoComercial, "10"}, {taSubtotal, "100"},        {taBaseImponible, "90"},
        {taImpuestos, "18.90"},        {taTotalAlbaran, "108.90"}, {taBaseImponible1, "90"},
        {taPorcentajeIVA1, "21"},      {taImporteIVA1, "18.90"},   {taBaseImponible2, "0"}};
    for (const auto &[indice, valor] : esperados)
        EXPECT_EQ(totales[size_t(indice)], Decimal::FromString(QString::fromLatin1(valor)))
            << NombresTotalesAlbaran()[size_t(indice)].toStdString() << " "
            << totales[size_t(indice)].ToString().toStdString();
    // In the base currency each amount at the note's rate, the total their sum.
    md->CalculaTotalesAlbaran(1, QStringLiteral("Todo"), true, totales);
    // At the rate of 1.1 the base of 90 becomes 99.00 and the tax of 18.90 becomes 20.79, which
    // add up to 119.79.
    EXPECT_EQ(totales[taBaseImponible], Decimal::FromString(u"99.00"));
    EXPECT_EQ(totales[taImpuestos], Decimal::FromString(u"20.79"));
    EXPECT_EQ(totales[taTotalAlbaran], Decimal::FromString(u"119.79"));
    // Note 0 leaves the figures as they are.
    md->CalculaTotalesAlbaran(0, QStringLiteral("Todo"), false, totales);
    // The figures of the previous call remain, in base currency, even though this call asks for
    // the note's own. A caller that reuses the array must clear it itself.
    EXPECT_EQ(totales[taTotalAlbaran], Decimal::FromString(u"119.79"));
}

TEST(TotalesAlbaran, UnaClaveQueFaltaOIlegibleValeCero)
{
    const TTotalesAlbaran totales = LeerTotalesAlbaran(
        QStringLiteral("BASEIMPONIBLE=90.00\r\nImpuestos=18.90\r\nTotalAlbaran=108.90\r\nOtra=5\r\nSubtotal=x"));
    // The key was written in capitals, so names are matched without regard to case.
    EXPECT_EQ(totales[taBaseImponible], Decimal::FromString(u"90.00"));
    EXPECT_EQ(totales[taImpuestos], Decimal::FromString(u"18.90"));
    // Compared as text because the final zero must survive; as a number 108.9 would be equal.
    EXPECT_EQ(totales[taTotalAlbaran].ToString(), u"108.90");
    // The weight is missing from the reply and Subtotal holds a letter: both read as zero, and the
    // unknown key Otra is skipped.
    EXPECT_TRUE(totales[taTotalPesoNeto].IsZero());
    EXPECT_TRUE(totales[taSubtotal].IsZero());
}

// One value of each master's instructions memo; a web user without its own
// address or name takes its owner's, by the code's prefix.
TEST_F(MDFacturacionTest, LasInstruccionesDeCadaMaestroYElUsuarioWebConSuTitular)
{
    // These tables are made by hand with just the columns the test needs.
    for (const char *tabla : {"CLIENTE", "AGENTE", "RESPCTA", "TRANSPRT"})
        Empresa(QStringLiteral("CREATE TABLE ") + QString::fromLatin1(tabla) +
                QStringLiteral(" (Codigo INTEGER NOT NULL PRIMARY KEY, Nombre VARCHAR(40) NULL, "
                               "DirecCorreoElectronico VARCHAR(80) NULL, Instrucciones TEXT NULL)"));
    Empresa(QStringLiteral("CREATE TABLE WEBUSER (CodigoUsuarioWeb VARCHAR(30) NOT NULL PRIMARY KEY, Instrucciones "
                           "TEXT NULL)"));
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, DirecCorreoElectronico, Instrucciones) VALUES (7, "
                           "'O''Brien', 'cliente@ejemplo.es', ?)"),
            {QStringLiteral("TipoEmisionFactura=E-Mail GNE\r\nOtro=1")});
    Empresa(QStringLiteral("INSERT INTO AGENTE (Codigo, Nombre, DirecCorreoElectronico, Instrucciones) VALUES (3, "
                           "'Agente', 'agente@ejemplo.es', 'Zona=Norte')"));
    Empresa(QStringLiteral("INSERT INTO RESPCTA (Codigo, Instrucciones) VALUES (4, 'Zona=Sur')"));
    Empresa(QStringLiteral("INSERT INTO TRANSPRT (Codigo, Instrucciones) VALUES (5, 'Zona=Este')"));
    // The prefix names the owner's table and the rest its code: CL7 leads to customer 7 and AG3 to
    // agent 3. XX is no known prefix.
    Empresa(QStringLiteral("INSERT INTO WEBUSER (CodigoUsuarioWeb, Instrucciones) VALUES ('CL7', NULL), ('AG3', "
                           "'Nombre=Comercial Norte'), ('XX1', NULL)"));
    // The value runs to the end of its line, blanks and hyphen included.
    EXPECT_EQ(md->GetValorInstruccionCliente(7, QStringLiteral("TipoEmisionFactura")), u"E-Mail GNE");
    // Customer 8 does not exist, which gives an empty value and not an error.
    EXPECT_EQ(md->GetValorInstruccionCliente(8, QStringLiteral("TipoEmisionFactura")), u"");
    EXPECT_EQ(md->GetValorInstruccionAgente(3, QStringLiteral("Zona")), u"Norte");
    EXPECT_EQ(md->GetValorInstruccionResponsableCuenta(4, QStringLiteral("Zona")), u"Sur");
    EXPECT_EQ(md->GetValorInstruccionTransportista(5, QStringLiteral("Zona")), u"Este");
    // AG3 has a name in its own memo but no address, so the two keys take different paths for the
    // same user. Agent 3 does have a Zona, which shows that this key is not inherited.
    const struct
    {
        const char *Usuario, *Clave, *Valor;
    } casos[] = {
        {"CL7", "DirecCorreoElectronico", "cliente@ejemplo.es"},
        {"CL7", "Nombre", "O'Brien"},
        {"AG3", "Nombre", "Comercial Norte"}, // its own first
        {"AG3", "DirecCorreoElectronico", "agente@ejemplo.es"},
        {"AG3", "Zona", ""},   // only the address and the name come from the owner
        {"XX1", "Nombre", ""}, // no owner
        {"CL9", "Nombre", ""}, // no such user nor customer
    };
    for (const auto &c : casos)
        EXPECT_EQ(md->GetValorInstruccionUsuarioWeb(QString::fromLatin1(c.Usuario), QString::fromLatin1(c.Clave)),
                  QString::fromUtf8(c.Valor))
            << c.Usuario << " " << c.Clave;
}

} // namespace

// The note lines an IN clause names, each quoted once ("12/1" and "12/2" as
// '12/1','12/2'); blank lines dropped, a quote doubled, none as ''.
TEST(ClausulaLineasAlbaran, CadaLineaEntreComillasUnaVez)
{
    EXPECT_EQ(TMDFacturacion::GetClausulaINLineasAlbaran(QStringLiteral(" 12/1\r\n\r\n12/2 \r\n")), u"'12/1','12/2'");
    EXPECT_EQ(TMDFacturacion::GetClausulaINLineasAlbaran(QStringLiteral("1'2/1")), u"'1''2/1'");
    // An empty pair of quotes keeps the statement valid, since SQL does not accept IN with nothing
    // between its brackets.
    EXPECT_EQ(TMDFacturacion::GetClausulaINLineasAlbaran(QString()), u"''");
}

// Orders that mix freight on the invoice with another kind leave the note's
// header as it was; one kind alone is taken when the orders decide.
TEST_F(MDFacturacionTest, PortesEnFacturaMezcladosConOtrosNoSeAsignan)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PEDIDO"), QStringLiteral("CLIENTE"), QStringLiteral("LPACKING")}));
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')"));
    Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, TipoPortes) VALUES (1, 1, 'En "
                           "Factura'), (2, 1, 'Debidos')"));
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, TipoPortes, ImportePortes) VALUES (5, "
                           "1, 'Debidos', 7)"));
    // The two lines tie the note to both orders, and so to two kinds of freight at once.
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroRegistro) VALUES (5, 1, "
                           "'A-001', 1), (5, 2, 'A-001', 2)"));
    // Reads the header from the database at each call, so it shows what was stored and not what
    // the module may hold in memory.
    const auto cabecera = [this] {
        return EscalarEmpresa(QStringLiteral("SELECT TipoPortes + ' ' + CAST(CAST(ImportePortes AS INT) AS VARCHAR) "
                                             "FROM ALBARAN WHERE NumeroAlbaran = 5"))
            .toString();
    };
    EXPECT_EQ(md->AsignarEmbalajeYTransporte(5, {}), u"Portes incompatibles");
    // Silenciosa drops the message, not the refusal: the header checked next is unchanged after
    // both calls.
    EXPECT_EQ(md->AsignarEmbalajeYTransporte(5, QStringLiteral("Silenciosa")), u"");
    EXPECT_EQ(cabecera(), u"Debidos 7");
    Empresa(QStringLiteral("UPDATE PEDIDO SET TipoPortes = 'En Factura'"));
    EXPECT_EQ(md->AsignarEmbalajeYTransporte(5, QStringLiteral("PortesSegunPedido")), u"");
    // With both orders now on one kind, the header takes their type, while its amount of 7 is
    // kept.
    EXPECT_EQ(cabecera(), u"En Factura 7");
}
