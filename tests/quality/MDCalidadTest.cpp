// The quality rules other modules ask for: the supplier category from the
// demerit points of its receipt inspections, the exemption by inspection
// level, the pieces-counting inspections of an operation and the equipment
// due for calibration; the receipt and order tables, which other modules
// keep, are made here with the columns the rules read.
#include <support/datos/ModuloFixture.h>

#include <quality/MDCalidad.h>

#include <platform/os/Clock.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the quality rules of TMDCalidad against real tables filled by SQL, so each expected value
// can be traced back to a few rows. SetUp builds the tables, stores the parameter row and then
// creates the module, in that order. A test adds its rows through the helpers or Empresa and asks
// the module for a category, an exemption, a list or a date. The cases of one test share a single
// database, so tests that run several cases empty the tables they use in between.
class MDCalidadTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // ASSERT stops SetUp here if a table is missing, since the inserts below would otherwise
        // fail with less telling errors.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARACALI"), QStringLiteral("INSPECC"), QStringLiteral("NIVINSP"),
                                      QStringLiteral("LNIVINSP"), QStringLiteral("GCNTROL"), QStringLiteral("EQUIPO"),
                                      QStringLiteral("CALIBRAC")}));
        Empresa(QStringLiteral("CREATE TABLE ENTRADA (NumeroRegistro INTEGER PRIMARY KEY, Fecha TEXT, "
                               "CodigoProveedor INTEGER)"));
        Empresa(QStringLiteral("CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea INTEGER, Cantidad REAL, "
                               "PRIMARY KEY (NumeroRegistro, Linea))"));
        Empresa(QStringLiteral("CREATE TABLE OORDEN (NumeroOrden INTEGER, NumeroSecuencia INTEGER, CodigoGama TEXT, "
                               "PRIMARY KEY (NumeroOrden, NumeroSecuencia))"));
        // The parameter row goes in before the module is created, so it is there whenever the
        // module reads it. The four limits decide the categories in the supplier test: 90 for A,
        // 75 for B, 50 for C and 0 for D. Columns left out, such as GenerarInfInspPedidoC, stay
        // unset on purpose, and a test reads one of them.
        Empresa(QStringLiteral("INSERT INTO PARACALI (IdRegistro, GenerarInfInspRecepcion, NivelCategoriaProveedorA, "
                               "NivelCategoriaProveedorB, NivelCategoriaProveedorC, NivelCategoriaProveedorD) "
                               "VALUES (1, 'SI', 90, 75, 50, 0)"));
        Modulo();
        // Creating the module also sets the global MDCalidad, which the first test compares with
        // this pointer.
        calidad = std::make_unique<TMDCalidad>();
    }
    void TearDown() override
    {
        // The module goes before the base fixture is torn down, so it never outlives the database
        // set up there.
        calidad.reset();
        Clock::Reset();
        ModuloFixture::TearDown();
    }

public:
    // A receipt of supplier 1 in March 2026 with lines of these quantities.
    void Entrada(int Registro, const QList<double> &Cantidades)
    {
        // The date falls inside the range of March 2026 that Categoria asks for, and the supplier
        // is the same number 1. A receipt with another date or supplier would need its own insert.
        Empresa(QStringLiteral("INSERT INTO ENTRADA VALUES (?, '2026-03-10 00:00:00.000', 1)"), {Registro});
        // Lines count from 1, so the first quantity belongs to the document "1/1" when Registro is
        // 1.
        for (int i = 0; i < Cantidades.size(); ++i)
            Empresa(QStringLiteral("INSERT INTO LENTRADA VALUES (?, ?, ?)"), {Registro, i + 1, Cantidades[i]});
    }
    void Informe(int Numero, const QString &Documento, int Puntos)
    {
        Empresa(QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, PuntosDemerito) VALUES (?, ?, ?)"),
                {Numero, Documento, Puntos});
    }
    // Asks for the category of supplier 1 in March 2026. The letter is returned and the score
    // comes back in IQS, so a caller has to make this call before it looks at the score.
    QString Categoria(double &IQS)
    {
        return calidad->CategoriaProveedor(1, TDateTime::FromQDate(QDate(2026, 3, 1)),
                                           TDateTime::FromQDate(QDate(2026, 3, 31)), IQS);
    }
    std::unique_ptr<TMDCalidad> calidad;
};

TEST_F(MDCalidadTest, LosParametrosSonLosDeLaPrimeraFila)
{
    // The module registers itself when it is constructed; code that reaches it through the global
    // gets this same object.
    EXPECT_EQ(MDCalidad, calidad.get());
    EXPECT_EQ(calidad->GenerarInfInspRecepcion(), u"SI");
    // A column that the parameter row leaves unset reads as an empty text and not as an error.
    EXPECT_EQ(calidad->GenerarInfInspPedidoC(), QString());
}

// The expected scores agree with 101 minus the points of each line, at most 100, averaged over the
// lines. Points 50 and 0 give 51 and 100, so 75.5. The average takes no account of the quantities:
// weighted by 5 and 3 pieces it would be about 69.4. The letter is then the highest limit reached,
// so 75.5 is B, 50.5 is C and 41 is D.
TEST_F(MDCalidadTest, CategoriaDelProveedorPorSusPuntosDeDemerito)
{
    struct Caso
    {
        const char *Nombre;
        // Fills the tables for one case. It gets the fixture as an argument, so the lambdas in the
        // list need no capture.
        std::function<void(MDCalidadTest &)> Datos;
        // A score of -1 goes with the category "?" and means that there was nothing to judge,
        // which is different from a poor score.
        double IQS;
        const char *Categoria;
    };
    const QList<Caso> casos{
        {"sin entradas en el periodo", [](MDCalidadTest &) {}, -1, "?"},
        {"entradas sin informes: entregas perfectas",
         [](MDCalidadTest &t) {
             // Neither line has a report, and each counts as a full 100. Lack of inspection does
             // not lower a supplier.
             t.Entrada(1, {5, 3});
         },
         100, "A"},
        {"líneas sin cantidad: nada que juzgar", [](MDCalidadTest &t) { t.Entrada(1, {0}); }, -1, "?"},
        {"50 y 0 puntos",
         [](MDCalidadTest &t) {
             // Two lines with different quantities, so that an average by pieces would give
             // another figure than the average by lines.
             t.Entrada(1, {5, 3});
             t.Informe(1, QStringLiteral("1/1"), 50);
             t.Informe(2, QStringLiteral("1/2"), 0);
         },
         75.5, "B"},
        {"150 puntos cuentan 100, -5 cuentan 0",
         [](MDCalidadTest &t) {
             // Points outside 0 to 100 are brought to the nearest end before they are used. 150
             // gives 101 - 100 = 1 and -5 gives 100, so the average is 50.5, just above the limit
             // of 50 for C.
             t.Entrada(1, {5, 3});
             t.Informe(1, QStringLiteral("1/1"), 150);
             t.Informe(2, QStringLiteral("1/2"), -5);
         },
         101 - 101.0 / 2, "C"},
        {"los informes de línea mandan sobre el de la entrada entera",
         [](MDCalidadTest &t) {
             t.Entrada(1, {5, 3});
             t.Informe(1, QStringLiteral("1"), 100);
             t.Informe(2, QStringLiteral("1/1"), 0);
         },
         100, "A"},
        {"informe de la entrada entera",
         [](MDCalidadTest &t) {
             // With no line reports, the one for the whole receipt decides: 101 - 60 = 41, below
             // the limit of 50, so D.
             t.Entrada(1, {5, 3});
             t.Informe(1, QStringLiteral("1"), 60);
         },
         41, "D"},
    };
    for (const Caso &caso : casos) {
        // Each case starts from empty tables. Receipts and reports reuse the numbers 1 and 2, so
        // rows left from the case before would clash or change the average.
        Empresa(QStringLiteral("DELETE FROM ENTRADA"));
        Empresa(QStringLiteral("DELETE FROM LENTRADA"));
        Empresa(QStringLiteral("DELETE FROM INSPECC"));
        caso.Datos(*this);
        // Zero is none of the expected scores, so a call that leaves the value unwritten is
        // noticed.
        double iqs = 0;
        EXPECT_EQ(Categoria(iqs), QString::fromUtf8(caso.Categoria)) << caso.Nombre;
        EXPECT_DOUBLE_EQ(iqs, caso.IQS) << caso.Nombre;
    }
}

TEST_F(MDCalidadTest, ExencionPorNivelDeInspeccion)
{
    // Replaces the inspection level with one of the given frequency. It deletes first, so it can
    // be called again within the test; the reports stay as they are, which the steps for frequency
    // 0 and for the missing level rely on.
    const auto nivel = [this](int Frecuencia) {
        Empresa(QStringLiteral("DELETE FROM NIVINSP"));
        Empresa(QStringLiteral("DELETE FROM LNIVINSP"));
        Empresa(QStringLiteral("INSERT INTO NIVINSP VALUES (1, 'A-001', 'GC-01', 0)"));
        Empresa(QStringLiteral("INSERT INTO LNIVINSP VALUES (1, 'A-001', 'GC-01', 1, 2, ?)"), {Frecuencia});
    };
    // Clean, finished inspections, then one defective and so many clean again.
    const auto informes = [this](int Limpias, int DefectuosasEn = -1, const QString &EstadoExtra = {}) {
        // Rebuilds the whole series on each call. Report i is dated day i of March, so number and
        // date give the same order. The default of -1 for DefectuosasEn matches no report, as
        // counting starts at 1, and neither does 0.
        Empresa(QStringLiteral("DELETE FROM INSPECC"));
        for (int i = 1; i <= Limpias; ++i)
            Empresa(QStringLiteral("INSERT INTO INSPECC (NumeroInforme, Fecha, CodigoCuenta, CodigoArticulo, "
                                   "CodigoGama, Estado, CantidadDefectuosas) VALUES (?, ?, 1, 'A-001', 'GC-01', "
                                   "'Terminado', ?)"),
                    {i, QStringLiteral("2026-03-%1 00:00:00.000").arg(i, 2, 10, QLatin1Char('0')),
                     i == DefectuosasEn ? 2 : 0});
        // The extra report, number 99, is dated 30 March, after all the others, and has 5
        // defective pieces. Only its state can keep it from breaking the series.
        if (!EstadoExtra.isEmpty())
            Empresa(QStringLiteral("INSERT INTO INSPECC (NumeroInforme, Fecha, CodigoCuenta, CodigoArticulo, "
                                   "CodigoGama, Estado, CantidadDefectuosas) VALUES (99, '2026-03-30 00:00:00.000', "
                                   "1, 'A-001', 'GC-01', ?, 5)"),
                    {EstadoExtra});
    };
    const auto exenta = [this] {
        return calidad->EsInspeccionExenta(1, QStringLiteral("A-001"), QStringLiteral("GC-01"));
    };
    // With frequency 3 the test fixes the answer for three lengths of the clean series: 6 gives an
    // exemption, while 5 and 2 do not. Other lengths are not covered.
    nivel(3);
    informes(5);
    EXPECT_FALSE(exenta()) << "5 limpias: la sexta se inspecciona";
    informes(6);
    EXPECT_TRUE(exenta()) << "6 limpias: la séptima queda exenta";
    informes(6, 0, QStringLiteral("Pendiente"));
    EXPECT_TRUE(exenta()) << "un informe pendiente no rompe la serie";
    // Report 4 is defective, so only 5 and 6 count as clean since then, although five of the six
    // reports are clean.
    informes(6, 4);
    EXPECT_FALSE(exenta()) << "un informe defectuoso reinicia la cuenta: 2 limpias desde él";
    nivel(1);
    // The clean series is built again, because the defective report left by the previous step
    // would give the same answer for another reason.
    informes(6);
    EXPECT_FALSE(exenta()) << "frecuencia 1: nunca";
    nivel(0);
    EXPECT_FALSE(exenta()) << "frecuencia 0 no decide: se inspecciona";
    Empresa(QStringLiteral("DELETE FROM NIVINSP"));
    nivel(3);
    // Only the header is removed. The level line with frequency 3 and the six clean reports
    // remain, which together gave an exemption above, so the refusal comes from the missing
    // header.
    Empresa(QStringLiteral("DELETE FROM NIVINSP"));
    EXPECT_FALSE(exenta()) << "sin nivel de inspección: nunca";
}

TEST_F(MDCalidadTest, InspeccionConPiezasContables)
{
    Empresa(QStringLiteral("INSERT INTO GCNTROL (Codigo, PiezasContables) VALUES ('G1', 'NO'), ('G2', 'SI')"));
    // CodigoGama can hold several codes, one per line, with a line break after the last one too.
    // Operation 7/1 has G1 and G2, 7/2 has just G1, and 8/1 has no range at all.
    Empresa(QStringLiteral("INSERT INTO OORDEN VALUES (7, 1, ?), (7, 2, 'G1'), (8, 1, '')"),
            {QStringLiteral("G1\r\nG2\r\n")});
    EXPECT_TRUE(calidad->HayInspeccionConPiezasContables(7, 1)) << "una gama de la operación cuenta piezas";
    // G1 exists but does not count pieces, so having a range is not enough.
    EXPECT_FALSE(calidad->HayInspeccionConPiezasContables(7, 2));
    EXPECT_FALSE(calidad->HayInspeccionConPiezasContables(8, 1));
    // Order 0 matches no operation and is answered with false, not with an error.
    EXPECT_FALSE(calidad->HayInspeccionConPiezasContables(0, 1));
    // "OF:8/1" names the operation as order and sequence. Operation 8/1 was false a moment ago and
    // still has no range, so the report by itself turns the answer.
    Empresa(QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, PiezasContables) VALUES (1, "
                           "'OF:8/1', 'SI')"));
    EXPECT_TRUE(calidad->HayInspeccionConPiezasContables(8, 1)) << "un informe de la operación cuenta piezas";
    // A code holding a quote is a value, not SQL.
    Empresa(QStringLiteral("INSERT INTO OORDEN VALUES (9, 1, ?)"), {QStringLiteral("G2') OR ('1'='1")});
    // G2 counts pieces and '1'='1' holds for any row, so if the text were taken apart at its
    // quotes the answer would be true. False shows that it was compared as it stands.
    EXPECT_FALSE(calidad->HayInspeccionConPiezasContables(9, 1));
}

TEST_F(MDCalidadTest, EquiposSinCalibrar)
{
    // One row for each reason to be in or out on 10 March. E1 is due on the 20th less 10 days,
    // which is exactly that day, so the limit is included. E5 is overdue. E2 would be overdue as
    // well but has a withdrawal date, E3 has no next date, and E4 starts on 27 May.
    Empresa(QStringLiteral(
        "INSERT INTO EQUIPO (CodigoEquipo, Descripcion, FechaProximaCalibracion, DiasAntelacion, FechaBaja) VALUES "
        "('E1', 'Calibre', '2026-03-20 00:00:00.000', 10, NULL), "
        "('E2', 'Retirado', '2026-03-05 00:00:00.000', 0, '2026-01-01 00:00:00.000'), "
        "('E3', 'Sin fecha', NULL, 0, NULL), "
        "('E4', 'Lejano', '2026-06-01 00:00:00.000', 5, NULL), "
        "('E5', 'Vencido', '2026-03-01 00:00:00.000', 0, NULL)"));
    const QString lista = calidad->GetEquiposSinCalibrar(TDateTime::FromQDate(QDate(2026, 3, 10)));
    // Rows are parted by a line break with none after the last, or the split would give a third,
    // empty item.
    const QStringList filas = lista.split(QStringLiteral("\r\n"));
    // ASSERT, because the checks below index both rows.
    ASSERT_EQ(filas.size(), 2) << lista.toStdString();
    // E5 comes first although E1 was stored before it, so the list follows neither the code nor
    // the order of insertion.
    EXPECT_TRUE(filas[0].endsWith(u"|E5|Vencido"));
    EXPECT_TRUE(filas[1].endsWith(u"|E1|Calibre")) << "desde su fecha menos sus días de antelación";
}

TEST_F(MDCalidadTest, FechaDeCalibracion)
{
    // Equipment without any calibration, here not even stored, gives an empty date.
    EXPECT_TRUE(calidad->FechaUltimaCalibracion(QStringLiteral("E1")).IsEmpty());
    // The two differ only in FechaProxCalBloqueada, so that flag alone explains why one date moves
    // and the other does not.
    Empresa(QStringLiteral("INSERT INTO EQUIPO (CodigoEquipo, IntervaloCalibracion, FechaProxCalBloqueada) VALUES "
                           "('E1', 3, 'NO'), ('E2', 3, 'SI')"));
    // The newest calibration of E1 is stored before the older one; a rule that took the last row
    // stored would answer June 2025. Its time of 10:00 is there to show that the next date drops
    // it.
    Empresa(QStringLiteral("INSERT INTO CALIBRAC (CodigoEquipo, Fecha) VALUES ('E1', '2026-01-31 10:00:00.000'), "
                           "('E1', '2025-06-01 00:00:00.000'), ('E2', '2026-01-31 00:00:00.000')"));
    EXPECT_EQ(calidad->FechaUltimaCalibracion(QStringLiteral("E1")).ToQDate(), QDate(2026, 1, 31));
    calidad->AjustaFechaProximaCalibracion(QStringLiteral("E1"));
    calidad->AjustaFechaProximaCalibracion(QStringLiteral("E2"));
    // Reads the stored column directly, so the check does not depend on the module that wrote it.
    const auto proxima = [this](const char *Equipo) {
        return EscalarEmpresa(QStringLiteral("SELECT FechaProximaCalibracion FROM EQUIPO WHERE CodigoEquipo = ?"),
                              {QString::fromLatin1(Equipo)})
            .toDateTime();
    };
    // 31 January plus 3 months would be 31 April, which does not exist, so the last day of the
    // month is taken.
    EXPECT_EQ(proxima("E1"), QDateTime(QDate(2026, 4, 30), QTime(0, 0)))
        << "tres meses, el día ajustado al fin de mes y sin hora";
    // The insert gave E2 no next date, and that reads back as 30 December 1899, the zero day of
    // TDateTime. An adjustment would have put 30 April 2026 here.
    EXPECT_EQ(proxima("E2").date(), QDate(1899, 12, 30)) << "una fecha fijada a mano se conserva";
}

} // namespace
