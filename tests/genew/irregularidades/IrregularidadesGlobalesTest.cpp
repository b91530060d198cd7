// The global irregularity search: keys read as their columns' types (a
// date- or decimal-keyed attachment of an existing record is no orphan, a key
// that does not read is listed apart and kept), owner tables only when they
// exist, deletion only after the user confirms the list, a failing search
// reported as such, overlapping series listed from both sides, and the form's
// run and report.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/forms/Lanzador.h>
#include <genew/irregularidades/Genebirr.h>
#include <genew/irregularidades/IrregularidadesGlobales.h>
#include <genew/irregularidades/RegistroIrregularidades.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Sets up two attachment tables, DOCUTRON and BLOBTAB, and three owner tables whose keys differ in
// shape: one integer, a date with a decimal, and two integers. The tests add attachments whose
// text keys do or do not match the single record of each owner table.
class IrregularidadesGlobalesTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        // A failed assertion here ends the set-up, and GoogleTest then does not run the test body,
        // so no test works on missing attachment tables.
        ASSERT_TRUE(CreacionTablaSQLOk(QStringLiteral("DOCUTRON"), QStringLiteral("Database")));
        ASSERT_TRUE(CreacionTablaSQLOk(QStringLiteral("BLOBTAB"), QStringLiteral("Database")));
        Empresa(QStringLiteral("CREATE TABLE PEDIDO (NumeroRegistro INTEGER NOT NULL, "
                               "CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (NumeroRegistro))"));
        Empresa(QStringLiteral("CREATE TABLE CAMBIO (Fecha DATETIME NOT NULL, Tipo DECIMAL(10,2) NOT NULL, "
                               "CONSTRAINT CAMBIO_Clave1 PRIMARY KEY (Fecha, Tipo))"));
        Empresa(QStringLiteral("CREATE TABLE LIBRO (Ejercicio INTEGER NOT NULL, Numero INTEGER NOT NULL, "
                               "CONSTRAINT LIBRO_Clave1 PRIMARY KEY (Ejercicio, Numero))"));
        Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro) VALUES (1500)"));
        // The date is bound as a value, so the record does not depend on how a date text would be
        // read.
        Empresa(QStringLiteral("INSERT INTO CAMBIO (Fecha, Tipo) VALUES (?, 1.5)"),
                {QDateTime(QDate(2026, 12, 13), QTime(0, 0))});
        Empresa(QStringLiteral("INSERT INTO LIBRO (Ejercicio, Numero) VALUES (2024, 16)"));
    }

    // A second row for the same key is made by passing another Nombre, as the deletion test does
    // with "otro".
    void Documento(const QString &Tabla, const QString &Clave, const QString &Nombre = QStringLiteral("doc"))
    {
        Empresa(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) VALUES (?, ?, ?)"),
                {Tabla, Clave, Nombre});
    }
    // Creacion is the date that the search compares with Desde when it chooses owner tables.
    void Objeto(const QString &Tabla, const QString &Clave, const QString &Id, const QDate &Creacion)
    {
        Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, FechaCreacion) VALUES (?, ?, "
                               "?, ?)"),
                {Tabla, Clave, Id, QDateTime(Creacion, QTime(0, 0))});
    }
    // A table name cannot be bound as a parameter, so it is joined to the text; the callers pass
    // fixed names only.
    int Filas(const QString &Tabla) { return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + Tabla).toInt(); }
    // Each call builds a new search, so a test that searches twice sees the rows as they are now
    // and nothing kept from the first run.
    TIrregularidadesGlobales Busqueda() { return TIrregularidadesGlobales(Conexion(QStringLiteral("Database"))); }

    // Start date for the searches. Documento stores no date, and its rows are searched all the
    // same; for BLOBTAB the date decides which owner tables are looked at.
    const QDateTime Desde{QDate(2025, 1, 1), QTime(0, 0)};
};

TEST(LeerClave, EachPartReadsAsItsKeyColumnsType)
{
    const QStringList Entero{QStringLiteral("int")};
    const QStringList Dos{QStringLiteral("int"), QStringLiteral("smallint")};
    const QStringList FechaTipo{QStringLiteral("datetime"), QStringLiteral("decimal")};
    // Parts may be split by ";" or "|", decimals may use a comma or a point, and dates may be day
    // first or year first with a time. A key is refused when a part does not fit its type, when
    // the day does not exist (31/02/2026), when there are more parts than columns, or when it is
    // empty.
    const struct
    {
        const char *clave;
        QStringList tipos;
        bool lee;
        QVariantList valores;
    } casos[] = {
        {"1500", Entero, true, {1500LL}},
        {"2024;17", Dos, true, {2024LL, 17LL}},
        {"2024|17", Dos, true, {2024LL, 17LL}},
        {"2024;17;", Dos, true, {2024LL, 17LL}}, // the program's key texts end each value with ";"
        {"13/12/2026;1,50", FechaTipo, true, {QDateTime(QDate(2026, 12, 13), QTime(0, 0)), 1.5}},
        {"2026-12-13 00:00:00.000;1.5", FechaTipo, true, {QDateTime(QDate(2026, 12, 13), QTime(0, 0)), 1.5}},
        {"abc", Entero, false, {}},
        {"31/02/2026;1", FechaTipo, false, {}},
        {"1;2;3", Dos, false, {}},
        {"", Entero, false, {}},
    };
    for (const auto &c : casos) {
        QVariantList valores;
        EXPECT_EQ(LeerClave(QString::fromUtf8(c.clave), c.tipos, valores), c.lee) << c.clave;
        // The values are compared only after a successful read; what the list holds after a
        // refusal is not part of the contract checked here.
        if (c.lee) {
            EXPECT_EQ(valores, c.valores) << c.clave;
        }
    }
}

TEST_F(IrregularidadesGlobalesTest, OrphansAreLookedUpByTypedKeyAndUnreadableKeysListedApart)
{
    // Of the three PEDIDO keys, 1500 has a record, 1507 has none, and "abc" cannot be an integer,
    // so it cannot be looked up at all.
    Documento(QStringLiteral("PEDIDO"), QStringLiteral("1500"));
    Documento(QStringLiteral("PEDIDO"), QStringLiteral("1507"));
    Documento(QStringLiteral("PEDIDO"), QStringLiteral("abc"));
    // Compared as text, "13/12/2026;1,50" would match nothing; read as a date and a decimal it is
    // the stored pair of 13 December 2026 and 1.5.
    Documento(QStringLiteral("CAMBIO"), QStringLiteral("13/12/2026;1,50")); // an existing record
    Documento(QStringLiteral("CAMBIO"), QStringLiteral("14/12/2026;1,50"));
    Documento(QStringLiteral("LIBRO"), QStringLiteral("2024;16"));
    Documento(QStringLiteral("LIBRO"), QStringLiteral("2024;17"));
    // These two rows name no existing table, so there is nothing to look their keys up in: they
    // appear neither among the orphans nor among the unreadable keys.
    Documento(QStringLiteral("NOEXISTE"), QStringLiteral("5"));
    Documento(QStringLiteral("PEDIDO X; DROP TABLE PEDIDO"), QStringLiteral("5"));

    const TResultadoHuerfanos r = Busqueda().BuscarHuerfanos(AdjuntosDocumentacion(), Desde);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    // The list is ordered by table name and not by insertion: CAMBIO comes before PEDIDO, although
    // PEDIDO's rows were added first.
    EXPECT_EQ(r.Huerfanos, (QList<TRegistroAdjunto>{{QStringLiteral("CAMBIO"), QStringLiteral("14/12/2026;1,50")},
                                                    {QStringLiteral("LIBRO"), QStringLiteral("2024;17")},
                                                    {QStringLiteral("PEDIDO"), QStringLiteral("1507")}}));
    EXPECT_EQ(r.Ilegibles, (QList<TRegistroAdjunto>{{QStringLiteral("PEDIDO"), QStringLiteral("abc")}}));

    // With false as the last argument the search only reports. The nine rows counted below are the
    // nine inserted above.
    const QString Texto = Busqueda().ComprobarHuerfanos(AdjuntosDocumentacion(), Desde, false);
    EXPECT_TRUE(Texto.startsWith(
        QStringLiteral("<font color=\"red\">Los siguientes registros de Documentación Electrónica son huérfanos: "
                       "CAMBIO/14/12/2026;1,50, LIBRO/2024;17, PEDIDO/1507</font>")))
        << Texto.toStdString();
    EXPECT_TRUE(Texto.contains(QStringLiteral("PEDIDO/abc"))) << Texto.toStdString();
    EXPECT_EQ(Filas(QStringLiteral("DOCUTRON")), 9);
}

TEST_F(IrregularidadesGlobalesTest, DeletionNeedsTheUsersYesAndKeepsEverythingElse)
{
    // Five rows, of which only the two with key 1507 are orphans: 1500 and the CAMBIO key have
    // records, and "abc" is unreadable. A confirmed deletion must therefore leave three.
    Documento(QStringLiteral("PEDIDO"), QStringLiteral("1500"));
    Documento(QStringLiteral("PEDIDO"), QStringLiteral("1507"));
    Documento(QStringLiteral("PEDIDO"), QStringLiteral("1507"), QStringLiteral("otro"));
    Documento(QStringLiteral("PEDIDO"), QStringLiteral("abc"));
    Documento(QStringLiteral("CAMBIO"), QStringLiteral("13/12/2026;1,50"));

    // No answer is the default "NO": nothing goes.
    QString Texto = Busqueda().ComprobarHuerfanos(AdjuntosDocumentacion(), Desde, true);
    EXPECT_EQ(Filas(QStringLiteral("DOCUTRON")), 5);
    EXPECT_TRUE(Texto.contains(QStringLiteral("No ha sido posible corregir la irregularidad. Motivo: ")))
        << Texto.toStdString();
    // The list must not be empty before last() is called on it. The recorded question has to name
    // the orphan, so that the user sees what would be deleted before answering.
    ASSERT_FALSE(mensajes.Mostrados.isEmpty());
    EXPECT_EQ(mensajes.Mostrados.last().Tipo, QStringLiteral("C"));
    EXPECT_EQ(mensajes.Mostrados.last().Defecto, QStringLiteral("NO"));
    EXPECT_TRUE(mensajes.Mostrados.last().Texto.contains(QStringLiteral("PEDIDO/1507")))
        << mensajes.Mostrados.last().Texto.toStdString();

    // The answer has to be in place before the search runs, because the question is asked inside
    // ComprobarHuerfanos.
    mensajes.Respuestas = {QStringLiteral("SI")};
    Texto = Busqueda().ComprobarHuerfanos(AdjuntosDocumentacion(), Desde, true);
    EXPECT_TRUE(Texto.contains(QStringLiteral(
        "<br><br><font color=\"red\">Todos los registros de Documentación Electrónica huérfanos han sido "
        "corregidos.</font>")))
        << Texto.toStdString();
    // 5 - 2 = 3: an orphan is known by its table and key, so both documents of 1507 go, whatever
    // their Nombre.
    EXPECT_EQ(Filas(QStringLiteral("DOCUTRON")), 3);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM DOCUTRON WHERE ClaveTabla = '1507'")).toInt(), 0);
    // A key that cannot be read does not prove that its record is missing, so its row survives
    // even a confirmed deletion.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM DOCUTRON WHERE ClaveTabla = 'abc'")).toInt(), 1);
}

TEST_F(IrregularidadesGlobalesTest, SectionTextsWithoutRowsWithoutOrphansAndOnAFailingSearch)
{
    // Deletion is asked for in both calls, yet the text only says there is nothing to do. An empty
    // attachment table and one without orphans have different texts, so the order matters: first
    // no rows, then one row with an existing owner.
    EXPECT_EQ(Busqueda().ComprobarHuerfanos(AdjuntosDocumentacion(), Desde, true),
              QStringLiteral("No hay registros de Documentación Electrónica."));
    Documento(QStringLiteral("PEDIDO"), QStringLiteral("1500"));
    EXPECT_EQ(Busqueda().ComprobarHuerfanos(AdjuntosDocumentacion(), Desde, true),
              QStringLiteral("No hay registros de Documentación Electrónica huérfanos."));

    // Without its table the search statement fails. The "SI" is set beforehand so that a missing
    // answer cannot be the reason why nothing is deleted or reported as corrected.
    Empresa(QStringLiteral("DROP TABLE BLOBTAB"));
    mensajes.Respuestas = {QStringLiteral("SI")};
    const QString Texto = Busqueda().ComprobarHuerfanos(AdjuntosObjetosBinarios(), Desde, true);
    EXPECT_TRUE(Texto.startsWith(
        QStringLiteral("<font color=\"red\">Error. No es posible ejecutar la sentencia SQL. Motivo: ")))
        << Texto.toStdString();
    // A failed search also finds no orphans to keep, and must not be taken for a completed
    // correction.
    EXPECT_FALSE(Texto.contains(QStringLiteral("huérfanos han sido corregidos")));
    EXPECT_EQ(Filas(QStringLiteral("DOCUTRON")), 1);
}

TEST_F(IrregularidadesGlobalesTest, BinaryObjectsChooseOwnerTablesByDateAndDeleteEveryRowOfTheKey)
{
    // The date picks tables, not rows. The 2026 row brings PEDIDO into the search, and once 1507
    // is found to be an orphan its 2020 row is deleted as well.
    Objeto(QStringLiteral("PEDIDO"), QStringLiteral("1507"), QStringLiteral("a"), QDate(2026, 3, 1));
    Objeto(QStringLiteral("PEDIDO"), QStringLiteral("1507"), QStringLiteral("b"), QDate(2020, 3, 1));
    Objeto(QStringLiteral("LIBRO"), QStringLiteral("2020;1"), QStringLiteral("c"), QDate(2020, 3, 1));
    mensajes.Respuestas = {QStringLiteral("SI")};
    const QString Texto = Busqueda().ComprobarHuerfanos(AdjuntosObjetosBinarios(), Desde, true);
    // Two rows share the key, but the report names it once.
    EXPECT_TRUE(Texto.contains(QStringLiteral("son huérfanos: PEDIDO/1507</font>"))) << Texto.toStdString();
    EXPECT_EQ(Filas(QStringLiteral("BLOBTAB")), 1); // LIBRO's table was not chosen: its rows are older
}

TEST_F(IrregularidadesGlobalesTest, OverlappingSeriesAreListedFromBothSides)
{
    Empresa(QStringLiteral("CREATE TABLE SERIE (Codigo INTEGER NOT NULL, NumeroDigitos SMALLINT NULL, "
                           "CONSTRAINT SERIE_Clave1 PRIMARY KEY (Codigo))"));
    // Checked while SERIE is still empty, so a table without rows gives the plain text and no
    // error.
    EXPECT_EQ(Busqueda().ComprobarSeriesSolapadas(), QStringLiteral("No hay series solapadas."));
    // Only 2 and 21 overlap, and the pair is written twice, once from each series. The series 3,
    // with 0 digits, and 5 take part in no pair.
    for (const QVariantList &s : QList<QVariantList>{{2, 4}, {21, 4}, {3, 0}, {5, 3}})
        Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (?, ?)"), s);
    EXPECT_EQ(Busqueda().ComprobarSeriesSolapadas(),
              QStringLiteral("<font color=\"red\">Las siguientes series están solapadas: 2 con 21, 21 con 2</font>"));
}

TEST_F(IrregularidadesGlobalesTest, TheFormRunsTheTickedChecksAfterConfirmationAndShowsTheReport)
{
    // The form class has to be registered before it can be found by its name.
    RegistrarIrregularidadesGlobales();
    ASSERT_TRUE(ClaseFormRegistrada(QStringLiteral("fGENEBIRR")));
    // The clock is fixed only while the form is built, since that is when the start date gets its
    // default: 14/12/2026 gives 01/01/2025, the first day of the year before. It is reset at once
    // so that later steps run on the real time.
    Clock::Set(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    std::unique_ptr<TfGENEBIRR> form(TForm::Create<TfGENEBIRR>(nullptr));
    Clock::Reset();
    EXPECT_EQ(form->DesdeFecha->Text(), QStringLiteral("01/01/2025"));
    // The check for overlapping series reads this table, which the fixture does not create.
    Empresa(QStringLiteral("CREATE TABLE SERIE (Codigo INTEGER NOT NULL, NumeroDigitos SMALLINT NULL, "
                           "CONSTRAINT SERIE_Clave1 PRIMARY KEY (Codigo))"));
    QStringList Mostrados;
    // Takes the place of the report viewer. Each call adds three texts, so a size of 3 further
    // down means exactly one report, with its title at 1 and its options at 2.
    form->Visualizar = [&](const QString &Texto, const QString &Titulo, const QString &Opciones) {
        Mostrados << Texto << Titulo << Opciones;
    };

    form->pbProcesar->click(); // unanswered: "NO"
    EXPECT_TRUE(Mostrados.isEmpty());
    EXPECT_EQ(mensajes.Mostrados.last().Texto,
              QStringLiteral("El proceso se iniciará a continuación. ¿Desea continuar?"));

    // Unticking this group leaves EmitirInforme alone, as it decides whether a report is shown and
    // not which checks run. The group is ticked again below so that the series check takes part in
    // the run.
    form->pbDesactivar_OpcionesComercial->click();
    EXPECT_FALSE(form->cbBuscarSeriesSolapadas->Checked());
    EXPECT_TRUE(form->EmitirInforme->Checked());
    form->pbActivar_OpcionesComercial->click();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbProcesar->click();
    // Has to stop the test on failure, because the next lines index into the list.
    ASSERT_EQ(Mostrados.size(), 3);
    EXPECT_EQ(Mostrados[1], QStringLiteral("Informe de Búsqueda de Irregularidades Globales"));
    EXPECT_EQ(Mostrados[2], QStringLiteral("Interprete=HTML\r\nFormato=500,400"));
    const QString Informe = form->InformeGlobal.Texto();
    EXPECT_TRUE(Informe.startsWith(TInformeIrregularidades::PrimeraLinea));
    EXPECT_EQ(Informe.count(QStringLiteral("<hr>")), 3);
    EXPECT_TRUE(Informe.contains(QStringLiteral("<hr><b>Informe de Series Solapadas:</b>\r\n\r\nNo hay series "
                                                "solapadas.\r\n")))
        << Informe.toStdString();
    // The button must be usable again after a run, and the next step clicks it once more.
    EXPECT_TRUE(form->pbProcesar->isEnabled());

    // 31 February does not exist, so the run ends with a message before any report. The list is
    // emptied first, as it still holds the three texts of the previous run.
    form->DesdeFecha->SetText(QStringLiteral("31/02/2025"));
    Mostrados.clear();
    form->pbProcesar->click();
    EXPECT_TRUE(Mostrados.isEmpty());
    EXPECT_EQ(mensajes.Mostrados.last().Texto,
              QStringLiteral("¡La fecha de Desde fecha es incorrecta! Repita por favor."));
}

} // namespace
