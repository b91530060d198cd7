// The commercial irregularity search: the report of an empty company (first
// line and ten "No hay" sections), the default start date, rebuilt headers
// (with the customer's common columns and the state call, or bare), deleted
// empty headers, inserted and de-duplicated movements with the balances
// regenerated, one unit of work per item (a failing second write leaves the
// item whole), a failing search corrected nothing, and the linked boxes. The
// tables of offers, orders, delivery notes and movements belong to modules
// still to come: the tests create them with the columns the searches read.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/forms/Lanzador.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>
#include <sales/Factbirr.h>
#include <sales/IrregularidadesComercial.h>
#include <sales/RegistroVentas.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fills a company with damaged sales documents and checks what each search reports, corrects and
// leaves alone. Most tests build a TIrregularidadesComercial through Busqueda and run one check
// with Comprobar, then compare its HTML text, the tables and the recorded hook calls; the first
// three drive the form instead. The hooks take the place of the state, regeneration and movement
// routines and answer with text, where an error text makes the item fail. Rows are dated around
// this start date, since older documents must stay out of the header searches.
const QDateTime Desde{QDate(2025, 1, 1), QTime(0, 0)};

QDateTime Dia(int Anio, int Mes, int D)
{
    return QDateTime(QDate(Anio, Mes, D), QTime(0, 0));
}

// SetUp creates the tables and Busqueda the search; its hooks write to the two lists at the end,
// so a test can check which calls were made, in what order and with what data.
class IrregularidadesComercialTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the module and the tables below need what it
        // prepares.
        ModuloFixture::SetUp();
        Modulo();
        // CLIENTE is created from the program's own definition, so the columns copied to a rebuilt
        // header are the real ones. If this fails, the test body is not run.
        ASSERT_TRUE(CreacionTablaSQLOk(QStringLiteral("CLIENTE"), QStringLiteral("Database")));
        // Header columns with the same name as one in CLIENTE, such as Nombre and Idioma, are
        // those a rebuilt header takes from the customer. Estado has a default, which shows when
        // no hook writes a state.
        for (const char *Sentencia : {
                 "CREATE TABLE OFERTA (NumeroOferta INTEGER NOT NULL, CodigoCliente INTEGER NULL, FechaOferta DATETIME "
                 "NULL, FechaSolicitud DATETIME NULL, Nombre VARCHAR(40) NULL, Idioma VARCHAR(15) NULL, Estado "
                 "VARCHAR(10) NULL DEFAULT 'Pendiente', CONSTRAINT OFERTA_Clave1 PRIMARY KEY (NumeroOferta))",
                 "CREATE TABLE LOFERTA (NumeroOferta INTEGER NOT NULL, Linea INTEGER NOT NULL, CodigoCliente INTEGER "
                 "NULL, FechaOferta DATETIME NULL, FechaSolicitud DATETIME NULL, CONSTRAINT LOFERTA_Clave1 PRIMARY KEY "
                 "(NumeroOferta, Linea))",
                 "CREATE TABLE PEDIDO (NumeroRegistro INTEGER NOT NULL, CodigoCliente INTEGER NULL, Fecha DATETIME "
                 "NULL, "
                 "Nombre VARCHAR(40) NULL, CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (NumeroRegistro))",
                 "CREATE TABLE LPEDIDO (NumeroRegistro INTEGER NOT NULL, Linea INTEGER NOT NULL, CodigoCliente INTEGER "
                 "NULL, Fecha DATETIME NULL, CONSTRAINT LPEDIDO_Clave1 PRIMARY KEY (NumeroRegistro, Linea))",
                 "CREATE TABLE ALBARAN (NumeroAlbaran INTEGER NOT NULL, CodigoCliente INTEGER NULL, Fecha DATETIME "
                 "NULL, "
                 "Hora DATETIME NULL, CodigoAlmacenEntrada VARCHAR(5) NULL, Nombre VARCHAR(40) NULL, CONSTRAINT "
                 "ALBARAN_Clave1 PRIMARY KEY (NumeroAlbaran))",
                 "CREATE TABLE LALBARAN (NumeroAlbaran INTEGER NOT NULL, Linea INTEGER NOT NULL, CodigoCliente INTEGER "
                 "NULL, CodigoArticulo VARCHAR(20) NULL, NumeroMovimiento INTEGER NULL, CodigoAlmacenSalida VARCHAR(5) "
                 "NULL, Cantidad DECIMAL(12,3) NULL, Cantidad2 DECIMAL(12,3) NULL, Importe DECIMAL(12,2) NULL, "
                 "NumeroLote VARCHAR(20) NULL, Version INTEGER NULL, CONSTRAINT LALBARAN_Clave1 PRIMARY KEY "
                 "(NumeroAlbaran, Linea))",
                 "CREATE TABLE MOVIMTO (Numero INTEGER NOT NULL, TipoMovimiento VARCHAR(5) NULL, NumeroDocumento "
                 "INTEGER "
                 "NULL, LineaDocumento INTEGER NULL, Fecha DATETIME NULL, CodigoArticulo VARCHAR(20) NULL, CONSTRAINT "
                 "MOVIMTO_Clave1 PRIMARY KEY (Numero))",
             })
            Empresa(QString::fromUtf8(Sentencia));
        // Customer 3 is the one that exists; lines naming 99 stand for a deleted customer.
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Idioma) VALUES (3, 'ACME', 'Inglés')"));
    }

    // The hooks record the call and return an empty text, which means success. They hold the
    // fixture's this, not the search, so returning B by value leaves them valid.
    // InsertarMovimientoAlbaran is not set here: the test that reaches it must supply it.
    TIrregularidadesComercial Busqueda(bool Corregir)
    {
        TIrregularidadesComercial B(Conexion(QStringLiteral("Database")), Desde, Corregir);
        B.Ganchos.AsignaEstadoOferta = [this](const QVariant &N) {
            Llamadas << QStringLiteral("AsignaEstadoOferta ") + N.toString();
            return QString();
        };
        B.Ganchos.AsignaEstadoPedido = [this](const QVariant &N) {
            Llamadas << QStringLiteral("AsignaEstadoPedido ") + N.toString();
            return QString();
        };
        // Articles are kept apart from the call text so that their dates can be compared as
        // values; repeated calls add up in the same list.
        B.Ganchos.RegeneraMovimientos = [this](const QList<TArticuloFecha> &Articulos, const QString &Opciones) {
            Regenerados += Articulos;
            Llamadas << QStringLiteral("RegeneraMovimientos ") + Opciones;
            return QString();
        };
        return B;
    }
    QVariant Escalar(const QString &Sentencia, const QVariantList &Valores = {})
    {
        return EscalarEmpresa(Sentencia, Valores);
    }
    // The default condition keeps the WHERE valid when the whole table is counted.
    int Cuenta(const QString &Tabla, const QString &Condicion = QStringLiteral("1 = 1"))
    {
        return Escalar(QStringLiteral("SELECT COUNT(*) FROM ") + Tabla + QStringLiteral(" WHERE ") + Condicion).toInt();
    }

    // Hook calls as name and argument, in the order they happened.
    QStringList Llamadas;
    // Articles with the date from which their movements are to be regenerated.
    QList<TArticuloFecha> Regenerados;
};

TEST_F(IrregularidadesComercialTest, AnEmptyCompanyGivesTheFirstLineAndTenNoHaySections)
{
    // The form's class name is known to the launcher only after this registration, so it must come
    // before the check below.
    RegistrarFormsVentas();
    ASSERT_TRUE(ClaseFormRegistrada(QStringLiteral("fFACTBIRR")));
    // The clock is fixed while the form is created because the default start date depends on it:
    // in March 2026 it is 1 January of the year before.
    Clock::Set(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    std::unique_ptr<TfFACTBIRR> form(TForm::Create<TfFACTBIRR>(nullptr));
    Clock::Reset();
    EXPECT_EQ(form->DesdeFecha->Text(), QStringLiteral("01/01/2025"));
    QString Mostrado;
    // Takes the place of the viewer, so the text is captured and no window opens.
    form->Visualizar = [&](const QString &Texto, const QString &Titulo, const QString &) {
        Mostrado = Texto;
        EXPECT_EQ(Titulo, QStringLiteral("Informe de Búsqueda de Irregularidades de Comercial"));
    };
    // Processing asks for confirmation, so the answer must be waiting before the click.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbProcesar->click();

    const QString Informe = form->InformeGlobal.Texto();
    EXPECT_TRUE(Informe.startsWith(TInformeIrregularidades::PrimeraLinea + QStringLiteral("\r\n<hr>")));
    // The shown text may wrap the report in more, so it need only contain it.
    EXPECT_TRUE(Mostrado.contains(Informe));
    EXPECT_EQ(Informe.count(QStringLiteral("<hr>")), NumeroComprobacionesComercial);
    // Each search starts where the last section was found, which checks the order of the sections
    // as well as their presence.
    qsizetype Posicion = 0;
    // The cast needs the checks to be numbered from 0 without gaps.
    for (int i = 0; i < NumeroComprobacionesComercial; ++i) {
        const TTextosComprobacion &T = DescripcionComprobacion(static_cast<TComprobacionComercial>(i)).Textos;
        const qsizetype Seccion = Informe.indexOf(QStringLiteral("<hr>") + T.Titulo + QStringLiteral("\r\n\r\n") +
                                                      T.TextoVacio + QStringLiteral("\r\n"),
                                                  Posicion);
        // Means at or after the previous section. A missing section gives -1, which fails while
        // Posicion is 0 or more.
        EXPECT_GT(Seccion, Posicion - 1) << T.Titulo.toStdString();
        EXPECT_TRUE(T.TextoVacio.startsWith(QStringLiteral("No hay ")));
        Posicion = Seccion;
    }
}

// Offer 5 has no lines and is later than the start date, so the correction must delete it although
// the report is switched off.
TEST_F(IrregularidadesComercialTest, WithoutTheReportNothingIsShownButCorrectionsStillHappen)
{
    Empresa(QStringLiteral("INSERT INTO OFERTA (NumeroOferta, FechaOferta) VALUES (5, ?)"), {Dia(2026, 1, 1)});
    std::unique_ptr<TfFACTBIRR> form(TForm::Create<TfFACTBIRR>(nullptr));
    // Set by hand, since the clock is not fixed here and the default would change with the year.
    form->DesdeFecha->SetText(QStringLiteral("01/01/2025"));
    form->EmitirInforme->SetChecked(false);
    form->CorregirIrregularidades->SetChecked(true);
    bool Mostrado = false;
    form->Visualizar = [&](const QString &, const QString &, const QString &) { Mostrado = true; };
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbProcesar->click();
    EXPECT_FALSE(Mostrado);
    EXPECT_EQ(Cuenta(QStringLiteral("OFERTA")), 0);
    // InformeGlobal is filled even when nothing is shown, so the outcome can still be read from
    // it.
    EXPECT_TRUE(form->InformeGlobal.Texto().contains(
        QStringLiteral("Todas las ofertas sin líneas han sido corregidas (eliminadas).")));
}

TEST_F(IrregularidadesComercialTest, TheLinkedBoxesFollowTheCorrectionAndTheSlowSearch)
{
    std::unique_ptr<TfFACTBIRR> form(TForm::Create<TfFACTBIRR>(nullptr));
    // click() toggles the box and runs its handler, which is where the links between boxes live;
    // setting the state directly might not test them.
    form->CorregirIrregularidades->click();
    EXPECT_FALSE(form->cbBuscarLineasAlbaranSinMovimiento->Checked());
    // While the lines box is clear, the duplicates box can be cleared freely.
    form->cbBuscarMovimientosDuplicadosLineasAlbaran->click();
    EXPECT_FALSE(form->cbBuscarMovimientosDuplicadosLineasAlbaran->Checked());
    // Ticking the lines box ticks the duplicates box with it, and the next click cannot clear it
    // again.
    form->cbBuscarLineasAlbaranSinMovimiento->click();
    EXPECT_TRUE(form->cbBuscarMovimientosDuplicadosLineasAlbaran->Checked());
    form->cbBuscarMovimientosDuplicadosLineasAlbaran->click();
    EXPECT_TRUE(form->cbBuscarMovimientosDuplicadosLineasAlbaran->Checked()); // not while the lines box is ticked
    // Clears the search boxes of its own panel, including ones this test never touched.
    form->pbDesactivar_OpcionesComercial->click();
    EXPECT_FALSE(form->cbBuscarOfertasSinCabecera->Checked());
    EXPECT_TRUE(form->CorregirIrregularidades->Checked()); // the actions lie in another panel
    EXPECT_TRUE(form->EmitirInforme->Checked());
}

TEST_F(IrregularidadesComercialTest, AnOfferWithoutHeaderIsRebuiltWithTheCustomersCommonColumnsAndItsState)
{
    const QList<QVariantList> Lineas{{7, 1, 3, Dia(2026, 2, 10), Dia(2026, 1, 20)},
                                     {7, 2, 3, Dia(2026, 2, 5), Dia(2026, 1, 25)},
                                     {8, 1, 99, Dia(2026, 4, 1), Dia(2026, 3, 1)},
                                     {9, 1, 3, Dia(2024, 4, 1), Dia(2024, 3, 1)}}; // before the start date
    for (const QVariantList &L : Lineas)
        Empresa(QStringLiteral("INSERT INTO LOFERTA (NumeroOferta, Linea, CodigoCliente, FechaOferta, FechaSolicitud) "
                               "VALUES (?, ?, ?, ?, ?)"),
                L);

    // The search without correction runs first, while the headers are still missing; it must list
    // both offers and write nothing.
    EXPECT_EQ(Busqueda(false).Comprobar(TComprobacionComercial::OfertasSinCabecera),
              QStringLiteral("<font color=\"red\">Las siguientes ofertas no tienen cabecera: 7, 8</font>"));
    EXPECT_EQ(Cuenta(QStringLiteral("OFERTA")), 0);

    // The list is the same as before, with the result of the correction added after it.
    EXPECT_EQ(Busqueda(true).Comprobar(TComprobacionComercial::OfertasSinCabecera),
              QStringLiteral("<font color=\"red\">Las siguientes ofertas no tienen cabecera: 7, 8</font><br><br><font "
                             "color=\"red\">Todas las ofertas sin cabecera han sido corregidas.</font>"));
    // One call per rebuilt offer, in number order, and none from the run without correction.
    EXPECT_EQ(Llamadas, (QStringList{QStringLiteral("AsignaEstadoOferta 7"), QStringLiteral("AsignaEstadoOferta 8")}));
    EXPECT_EQ(Escalar(QStringLiteral("SELECT FechaOferta FROM OFERTA WHERE NumeroOferta = 7")).toDateTime(),
              Dia(2026, 2, 5));
    EXPECT_EQ(Escalar(QStringLiteral("SELECT FechaSolicitud FROM OFERTA WHERE NumeroOferta = 7")).toDateTime(),
              Dia(2026, 1, 20));
    // Name and language come from customer 3. Pendiente is the column default, because the hook
    // here writes no state.
    EXPECT_EQ(Escalar(QStringLiteral("SELECT Nombre + '/' + Idioma + '/' + Estado FROM OFERTA WHERE NumeroOferta = 7"))
                  .toString(),
              QStringLiteral("ACME/Inglés/Pendiente"));
    // The customer no longer exists: a bare header.
    EXPECT_TRUE(Escalar(QStringLiteral("SELECT Nombre FROM OFERTA WHERE NumeroOferta = 8")).isNull());
    // The code from the line is kept even though no such customer exists.
    EXPECT_EQ(Escalar(QStringLiteral("SELECT CodigoCliente FROM OFERTA WHERE NumeroOferta = 8")).toInt(), 99);
    // Offers 7 and 8; offer 9 is older than the start date and stays without a header.
    EXPECT_EQ(Cuenta(QStringLiteral("OFERTA")), 2);
}

TEST_F(IrregularidadesComercialTest, AFailureInAnItemsSecondWriteLeavesTheItemWhole)
{
    // Two orders, so that the failure of 40 can be seen not to stop or undo 41.
    Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, Fecha) VALUES (40, 1, 3, ?)"),
            {Dia(2026, 5, 5)});
    Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, Fecha) VALUES (41, 1, 3, ?)"),
            {Dia(2026, 5, 6)});
    TIrregularidadesComercial B = Busqueda(true);
    // Replaces the recording hook with one that really writes, so there is a second write to undo.
    B.Ganchos.AsignaEstadoPedido = [&](const QVariant &N) {
        // The state is written, then the module fails: header and state go back together.
        Empresa(QStringLiteral("UPDATE PEDIDO SET Nombre = 'estado' WHERE NumeroRegistro = ?"), {N});
        // The hook reports failure through its text; an empty one lets the order be committed.
        return N.toInt() == 40 ? QStringLiteral("Error. estado imposible") : QString();
    };
    const QString Texto = B.Comprobar(TComprobacionComercial::PedidosSinCabecera);
    // The reason names the order and then repeats the hook's text.
    EXPECT_TRUE(Texto.contains(QStringLiteral("No ha sido posible corregir la irregularidad. Motivo: Pedido N. 40: "
                                              "Error. estado imposible<br>")))
        << Texto.toStdString();
    // The header was inserted before the hook ran, so its absence shows that the insert was taken
    // back.
    EXPECT_EQ(Cuenta(QStringLiteral("PEDIDO"), QStringLiteral("NumeroRegistro = 40")), 0);
    // The name the hook wrote is still there, so order 41 was committed with both writes.
    EXPECT_EQ(Escalar(QStringLiteral("SELECT Nombre FROM PEDIDO WHERE NumeroRegistro = 41")).toString(),
              QStringLiteral("estado"));
}

// The three checks share one rule and differ in table and column names: orders are numbered by
// NumeroRegistro, and offers are dated by FechaOferta.
TEST_F(IrregularidadesComercialTest, HeadersWithoutLinesAfterTheStartDateAreDeleted)
{
    const struct
    {
        TComprobacionComercial comprobacion;
        const char *cabecera, *lineas, *numero, *fecha, *texto;
    } casos[] = {
        {TComprobacionComercial::OfertasSinLineas, "OFERTA", "LOFERTA", "NumeroOferta", "FechaOferta",
         "Las siguientes ofertas no tienen líneas: 1"},
        {TComprobacionComercial::PedidosSinLineas, "PEDIDO", "LPEDIDO", "NumeroRegistro", "Fecha",
         "Los siguientes pedidos no tienen líneas: 1"},
        {TComprobacionComercial::AlbaranesSinLineas, "ALBARAN", "LALBARAN", "NumeroAlbaran", "Fecha",
         "Los siguientes albaranes no tienen líneas: 1"},
    };
    for (const auto &c : casos) {
        const QString Cabecera = QString::fromLatin1(c.cabecera), Numero = QString::fromLatin1(c.numero);
        // Table and column names go in through arg because SQL cannot bind them; the values stay
        // as parameters.
        const QString Insercion =
            QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(Cabecera, Numero, QString::fromLatin1(c.fecha));
        Empresa(Insercion, {1, Dia(2026, 1, 1)}); // empty
        Empresa(Insercion, {2, Dia(2020, 1, 1)}); // empty, older than the start date
        Empresa(Insercion, {3, Dia(2026, 1, 1)}); // with a line
        Empresa(QStringLiteral("INSERT INTO %1 (%2, Linea) VALUES (3, 1)").arg(QString::fromLatin1(c.lineas), Numero));
        // Of the three headers just 1 is both empty and recent, so 2 and 3 must survive.
        const QString Texto = Busqueda(true).Comprobar(c.comprobacion);
        // The closing tag right after the 1 shows that no other number was listed.
        EXPECT_TRUE(Texto.startsWith(QStringLiteral("<font color=\"red\">") + QString::fromUtf8(c.texto) +
                                     QStringLiteral("</font><br><br>")))
            << Texto.toStdString();
        EXPECT_EQ(Cuenta(Cabecera), 2) << c.cabecera;
        EXPECT_EQ(Cuenta(Cabecera, Numero + QStringLiteral(" = 1")), 0) << c.cabecera;
    }
}

// The lines of a delivery note hold no date to rebuild from, so the header takes the moment of the
// correction.
TEST_F(IrregularidadesComercialTest, ARebuiltDeliveryNoteIsDatedTodayAtTheTimeOnTheEmptyDate)
{
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoCliente) VALUES (12, 1, 3)"));
    // Fixed to the second because the expected Hora below is compared exactly.
    Clock::Set(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 15)));
    const QString Texto = Busqueda(true).Comprobar(TComprobacionComercial::AlbaranesSinCabecera);
    Clock::Reset();
    EXPECT_TRUE(Texto.endsWith(QStringLiteral("Todos los albaranes sin cabecera han sido corregidos.</font>")))
        << Texto.toStdString();
    // 30 December 1899 is day zero of the Delphi date type: a time without a date is stored on it.
    EXPECT_EQ(Escalar(QStringLiteral("SELECT Hora FROM ALBARAN WHERE NumeroAlbaran = 12")).toDateTime(),
              QDateTime(QDate(1899, 12, 30), QTime(9, 30, 15)));
    EXPECT_EQ(Escalar(QStringLiteral("SELECT Nombre FROM ALBARAN WHERE NumeroAlbaran = 12")).toString(),
              QStringLiteral("ACME"));
    EXPECT_TRUE(Llamadas.isEmpty()); // no state for delivery notes
}

// The line's NumeroMovimiento decides which movement stays. Without one there is no way to choose,
// so the line is reported and nothing of it is deleted.
TEST_F(IrregularidadesComercialTest, DuplicatesGoTheLinesOwnMovementStaysAndALineWithoutOneKeepsThemAll)
{
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Fecha) VALUES (10, 3, ?)"),
            {Dia(2026, 6, 1)});
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroMovimiento) VALUES "
                           "(10, 1, 'A1', 100), (10, 2, 'A2', 0)"));
    const QList<QVariantList> Movimientos{{100, "SV", 10, 1, Dia(2026, 6, 1), "A1"},
                                          {101, "SV", 10, 1, Dia(2026, 6, 3), "A1"},
                                          {102, "SV", 10, 1, Dia(2026, 6, 2), "A1"},
                                          {200, "SV", 10, 2, Dia(2026, 6, 1), "A2"},
                                          {201, "SV", 10, 2, Dia(2026, 6, 1), "A2"}};
    for (const QVariantList &M : Movimientos)
        Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, TipoMovimiento, NumeroDocumento, LineaDocumento, Fecha, "
                               "CodigoArticulo) VALUES (?, ?, ?, ?, ?, ?)"),
                M);
    const QString Texto = Busqueda(true).Comprobar(TComprobacionComercial::MovimientosDuplicadosLineasAlbaran);
    // Both lines are listed as found, although just the first can be corrected.
    EXPECT_TRUE(Texto.startsWith(QStringLiteral(
        "<font color=\"red\">Las siguientes líneas de albarán tienen movimientos duplicados: 10/1, 10/2</font>")))
        << Texto.toStdString();
    // The line that cannot be corrected gets its own reason in the text.
    EXPECT_TRUE(Texto.contains(QStringLiteral("Motivo: Albarán/Línea 10/2: "))) << Texto.toStdString();
    EXPECT_EQ(Cuenta(QStringLiteral("MOVIMTO"), QStringLiteral("LineaDocumento = 1")), 1);
    EXPECT_EQ(Escalar(QStringLiteral("SELECT Numero FROM MOVIMTO WHERE LineaDocumento = 1")).toInt(), 100);
    EXPECT_EQ(Cuenta(QStringLiteral("MOVIMTO"), QStringLiteral("LineaDocumento = 2")), 2);
    // Regeneration starts at the earliest deleted movement, 102 of 2 June, not at the kept one of
    // 1 June. A2 is absent because nothing of it was deleted.
    EXPECT_EQ(Regenerados, (QList<TArticuloFecha>{{QStringLiteral("A1"), Dia(2026, 6, 2)}}));
    EXPECT_EQ(Llamadas.last(), QStringLiteral("RegeneraMovimientos DesdeUltimoInventario"));
}

TEST_F(IrregularidadesComercialTest, MissingMovementsAreInsertedOneLineAtATime)
{
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Fecha) VALUES (11, 3, ?)"),
            {Dia(2026, 7, 1)});
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad) VALUES (11, 1, "
                           "'A1', 2), (11, 2, 'A2', 3), (11, 3, '', 1)"));
    TIrregularidadesComercial B = Busqueda(true);
    QList<QVariantMap> Datos;
    // Does both writes of a real insertion, the movement and its number on the line, then returns
    // the number as text, or an error text for the line that must fail.
    B.Ganchos.InsertarMovimientoAlbaran = [&](const QVariantMap &Linea, const QString &Opciones) {
        EXPECT_EQ(Opciones, QStringLiteral("SinRegeneracion,ExcluirMovimientosMontaje"));
        Datos << Linea;
        const int Numero = 300 + Linea.value(QStringLiteral("Linea")).toInt();
        Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, TipoMovimiento, NumeroDocumento, LineaDocumento) VALUES "
                               "(?, 'SV', 11, ?)"),
                {Numero, Linea.value(QStringLiteral("Linea"))});
        Empresa(QStringLiteral("UPDATE LALBARAN SET NumeroMovimiento = ? WHERE NumeroAlbaran = 11 AND Linea = ?"),
                {Numero, Linea.value(QStringLiteral("Linea"))});
        return Numero == 302 ? QStringLiteral("Error: sin almacén") : QString::number(Numero);
    };
    const QString Texto = B.Comprobar(TComprobacionComercial::LineasAlbaranSinMovimiento);
    // This check lists lines as 11|1, while the reason of a failure writes 11/2.
    EXPECT_TRUE(Texto.startsWith(QStringLiteral("<font color=\"red\">Las siguientes líneas de albarán no tienen "
                                                "movimiento asociado (o es incorrecto): 11|1, 11|2</font>")))
        << Texto.toStdString();
    EXPECT_TRUE(Texto.contains(QStringLiteral("Albarán/Línea 11/2: Error: sin almacén<br>"))) << Texto.toStdString();
    // ASSERT rather than EXPECT, because the elements are read by index just below.
    ASSERT_EQ(Datos.size(), 2);
    EXPECT_EQ(Datos[0].value(QStringLiteral("CodigoArticulo")).toString(), QStringLiteral("A1"));
    // The line has no date of its own; Fecha is the header's.
    EXPECT_EQ(Datos[0].value(QStringLiteral("Fecha")).toDateTime(), Dia(2026, 7, 1));
    // The header has no Hora, and this is the value the hook must then receive.
    EXPECT_EQ(Datos[0].value(QStringLiteral("Hora")).toDateTime(), QDateTime(QDate(1753, 1, 1), QTime(10, 0)));
    // Movement 302 was undone with its line, and 301 stays.
    EXPECT_EQ(Cuenta(QStringLiteral("MOVIMTO")), 1);
    EXPECT_TRUE(Escalar(QStringLiteral("SELECT NumeroMovimiento FROM LALBARAN WHERE Linea = 2")).isNull());
    // Both articles are in the list, A2 too, although the insertion for its line was undone.
    EXPECT_EQ(Regenerados, (QList<TArticuloFecha>{{QStringLiteral("A1"), Dia(2026, 7, 1)},
                                                  {QStringLiteral("A2"), Dia(2026, 7, 1)}}));
}

TEST_F(IrregularidadesComercialTest, AFailingSearchShowsItsErrorAndCorrectsNothing)
{
    // The search needs the header table to find lines without one, so dropping it makes the query
    // itself fail.
    Empresa(QStringLiteral("DROP TABLE OFERTA"));
    // A line that would be reported and corrected if the search worked.
    Empresa(QStringLiteral("INSERT INTO LOFERTA (NumeroOferta, Linea, CodigoCliente, FechaOferta) VALUES (7, 1, 3, ?)"),
            {Dia(2026, 2, 10)});
    const QString Texto = Busqueda(true).Comprobar(TComprobacionComercial::OfertasSinCabecera);
    EXPECT_TRUE(Texto.startsWith(
        QStringLiteral("<font color=\"red\">Error. No es posible ejecutar la sentencia SQL. Motivo: ")))
        << Texto.toStdString();
    // The stem matches the closing sentences about corrected items, so none of them may follow an
    // error.
    EXPECT_FALSE(Texto.contains(QStringLiteral("corregid")));
    EXPECT_TRUE(Llamadas.isEmpty());
    EXPECT_FALSE(mensajes.Textos().isEmpty()); // the error was shown
}

TEST_F(IrregularidadesComercialTest, UnconnectedMovementsAreListedWithTheirDocument)
{
    // Document 77 does not exist. Of the two movements naming it the SV one is reported and the EC
    // one is not; the ST one has document 0 and is not reported either.
    Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, TipoMovimiento, NumeroDocumento, LineaDocumento, Fecha) "
                           "VALUES (500, 'SV', 77, 1, ?), (501, 'EC', 77, 1, ?), (502, 'ST', 0, 1, ?)"),
            {Dia(2026, 1, 2), Dia(2026, 1, 2), Dia(2026, 1, 2)});
    EXPECT_EQ(Busqueda(true).Comprobar(TComprobacionComercial::MovimientosInconexos),
              QStringLiteral("<font color=\"red\">Los siguientes movimientos están asociados a documentos "
                             "inexistentes: 500 (ALB-SV:77/1)</font>"));
    // Correction is switched on, yet the movements stay: this check lists and does not delete.
    EXPECT_EQ(Cuenta(QStringLiteral("MOVIMTO")), 3);
}

} // namespace
