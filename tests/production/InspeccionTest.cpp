// Inspection reports of order 500's operations, purchase-order lines and
// goods receipts: which reports a reference gets and in what state, their
// posting to the document, their states, non-conformities and deletion.
#include "ProduccionFixture.h"

#include <genew/core/Transacciones.h>
#include <quality/MDCalidad.h>

namespace qvn::test {
namespace {

// Tests either let produccion generate reports from the ranges set up here, or insert a finished
// report with Informe and post it. The results are read back from the tables as text, with the
// columns joined by "|".
class Inspeccion : public ProduccionFixture
{
protected:
    void SetUp() override
    {
        ProduccionFixture::SetUp();
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body but still
        // runs TearDown, where resetting an empty calidad does no harm.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("GCNTROL"), QStringLiteral("LGCNTROL"), QStringLiteral("INSPECC"),
                                QStringLiteral("LINSPECC"), QStringLiteral("NOCONFM"), QStringLiteral("NIVINSP"),
                                QStringLiteral("LNIVINSP"), QStringLiteral("PARACALI"), QStringLiteral("LPEDIDOC"),
                                QStringLiteral("PROVEEDR")}));
        calidad = std::make_unique<TMDCalidad>();
        // A fixed clock, later than the March days the tests use for orders, receipts and reports,
        // keeps the results independent of the day of the run.
        Clock::Set(QDateTime(QDate(2025, 3, 10), QTime(11, 30)));
        // The goods-receipt tables, as the receipts module keeps them.
        Empresa(QStringLiteral("CREATE TABLE ENTRADA (NumeroRegistro INT PRIMARY KEY, CodigoProveedor INT, Fecha "
                               "DATETIME)"));
        // NumeroMovimiento links a receipt line to its stock movement, and NumeroPedido with
        // LineaPedido to the purchase-order line it fulfils.
        Empresa(QStringLiteral("CREATE TABLE LENTRADA (NumeroRegistro INT, Linea SMALLINT, NumeroPedido INT, "
                               "LineaPedido SMALLINT, CodigoArticulo VARCHAR(30), Cantidad FLOAT, NumeroLote "
                               "VARCHAR(20), Destino VARCHAR(20), NumeroMovimiento INT, PRIMARY KEY (NumeroRegistro, "
                               "Linea))"));
        // The ranges differ in what generation does with them: GA is Auto with two Normal
        // characteristics, GS is SemiAuto with its first characteristic Auto, GD is a Documento
        // range, and GC has one characteristic and counted pieces.
        Gama(QStringLiteral("GA"), QStringLiteral("Auto"), {QStringLiteral("Normal"), QStringLiteral("Normal")});
        Gama(QStringLiteral("GN"), QStringLiteral("Normal"), {QStringLiteral("Normal"), QStringLiteral("Normal")});
        Gama(QStringLiteral("GS"), QStringLiteral("SemiAuto"), {QStringLiteral("Auto"), QStringLiteral("Normal")});
        Gama(QStringLiteral("GD"), QStringLiteral("Documento"), {QStringLiteral("Normal")});
        Gama(QStringLiteral("GC"), QStringLiteral("Normal"), {QStringLiteral("Normal")}, QStringLiteral("SI"));
        // Operator 7 is the inspector the tests answer with; the rate of 12 reappears in the work
        // report of an internal operation.
        Empresa(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, TarifaHoraria) VALUES (7, 'Inspector', 12)"));
        // The order's batch is what the lines of an operation's report carry, where those of a
        // receipt line carry LR.
        Empresa(QStringLiteral("UPDATE ORDEN SET NumeroLote = 'L500'"));
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('B', 'Comprado')"));
        // Recepcion books its receipts to supplier 40, and the account column of the reports shows
        // this code.
        Empresa(QStringLiteral("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (40, 'Proveedor')"));
    }
    void TearDown() override
    {
        // calidad is released before the base fixture takes down what it was created on.
        calidad.reset();
        ProduccionFixture::TearDown();
    }

public:
    // The helpers from here on are public because the case lambdas call them through an Inspeccion
    // reference: the class TEST_F derives may not reach protected members that way.
    void Gama(const QString &Codigo, const QString &Modalidad, const QStringList &Lineas,
              const QString &Piezas = QStringLiteral("NO"))
    {
        Empresa(QStringLiteral("INSERT INTO GCNTROL (Codigo, Descripcion, NivelModificacion, PiezasContables, "
                               "Observaciones, Modalidad) VALUES (?, ?, 'N1', ?, 'Ver plano', ?)"),
                {Codigo, QStringLiteral("Gama ") + Codigo, Piezas, Modalidad});
        for (int i = 0; i < Lineas.size(); ++i)
            Empresa(QStringLiteral("INSERT INTO LGCNTROL (Codigo, Linea, Descripcion, Modalidad) VALUES (?, ?, ?, ?)"),
                    {Codigo, i + 1, QStringLiteral("Cota %1").arg(i + 1), Lineas[i]});
    }
    // Gamas may hold several codes separated by CR LF; an empty text leaves the operation without
    // ranges.
    void GamasOperacion(const QString &Gamas, int Secuencia = 10)
    {
        Empresa(QStringLiteral("UPDATE OORDEN SET CodigoGama = ? WHERE NumeroSecuencia = ?"), {Gamas, Secuencia});
    }
    void GamasArticulo(const QString &Articulo, const QString &Gamas)
    {
        Empresa(QStringLiteral("UPDATE ARTICULO SET CodigoGama = ? WHERE Codigo = ?"), {Gamas, Articulo});
    }
    // Each list holds line, article, quantity, destination and movement number. The last two may
    // be left out and become an empty text and 0. The purchase order is stored as 0/0, so a test
    // that needs one updates the row afterwards.
    void Recepcion(int Registro, const QList<QVariantList> &Lineas)
    {
        Empresa(QStringLiteral("INSERT INTO ENTRADA (NumeroRegistro, CodigoProveedor, Fecha) VALUES (?, 40, ?)"),
                {Registro, DiaMarzo(4)});
        for (const QVariantList &v : Lineas) {
            Empresa(QStringLiteral("INSERT INTO LENTRADA (NumeroRegistro, Linea, CodigoArticulo, Cantidad, NumeroLote, "
                                   "Destino, NumeroMovimiento, NumeroPedido, LineaPedido) VALUES (?, ?, ?, ?, 'LR', ?, "
                                   "?, 0, 0)"),
                    {Registro, v.value(0), v.value(1), v.value(2), v.value(3, QString()), v.value(4, 0)});
        }
    }
    // Supplier 40's article B in range GA is exempt (its second inspection of every two).
    void Exenta()
    {
        // Supplier, article and range must match those of the receipt line and of its article's
        // range, or the exemption does not apply to it.
        Empresa(QStringLiteral("INSERT INTO NIVINSP (CodigoProveedor, CodigoArticulo, CodigoGama, "
                               "InspeccionesIniciales) VALUES (40, 'B', 'GA', 2)"));
        Empresa(QStringLiteral("INSERT INTO LNIVINSP (CodigoProveedor, CodigoArticulo, CodigoGama, Linea, "
                               "NumInspeccionesMin, FrecuenciaInspeccion) VALUES (40, 'B', 'GA', 1, 0, 2)"));
    }
    // Report header: document, range, state, quantity, account, article; lines' states.
    QStringList Informes()
    {
        // Ordering by report number gives the order of generation, which tests rely on when
        // several ranges are reported.
        return Filas(
            QStringLiteral("SELECT NumeroDocumento, CodigoGama, Estado, Cantidad, CodigoCuenta, CodigoArticulo "
                           "FROM INSPECC ORDER BY NumeroInforme"));
    }
    QStringList Lineas()
    {
        return Filas(QStringLiteral("SELECT NumeroInforme, Linea, LineaGamaControl, Descripcion, NumeroLote, Estado "
                                    "FROM LINSPECC ORDER BY NumeroInforme, Linea"));
    }
    // Inserts a report directly, without generation: it has no characteristic lines, no operator
    // and no progress. Tests fill in what the posting would otherwise ask for, or leave it out to
    // provoke the question.
    int Informe(const QString &Documento, const QString &Gama, const QString &Estado = QStringLiteral("Terminado"),
                const QString &Piezas = QStringLiteral("NO"))
    {
        // The next free number, 1 on an empty table.
        const int numero =
            EscalarEmpresa(QStringLiteral("SELECT ISNULL(MAX(NumeroInforme), 0) + 1 FROM INSPECC")).toInt();
        Empresa(
            QStringLiteral("INSERT INTO INSPECC (NumeroInforme, Fecha, NumeroDocumento, Cantidad, "
                           "CantidadDefectuosas, CantidadRetenida, CantidadRecuperable, CodigoGama, PiezasContables, "
                           "CodigoOperario, GradoAvance, Tiempo, Importe, Estado) VALUES (?, ?, ?, 10, 0, 0, 0, ?, "
                           "?, 0, '', 0, 0, ?)"),
            {numero, DiaMarzo(6), Documento, Gama, Piezas, Estado});
        return numero;
    }

    std::unique_ptr<TMDCalidad> calidad;
};

TEST_F(Inspeccion, EachSourceGetsTheReportsOfItsRanges)
{
    // Datos prepares the tables after they have been emptied; Informes and Lineas are the rows
    // expected afterwards, in the format of the fixture methods of the same names.
    struct Caso
    {
        const char *Nombre;
        std::function<void(Inspeccion &)> Datos;
        QString Documento, Modo;
        QStringList Informes, Lineas;
        int Posteados; // work reports or transfers that posting made
    };
    // The mode is a comma-separated list: "Generar" creates reports, "Cumplimentar por Frecuencia"
    // fills in those that the inspection frequency exempts.
    const QList<Caso> casos{
        {"an operation's Auto range is skipped, its Normal one reported",
         [](Inspeccion &t) { t.GamasOperacion(QStringLiteral("GA\r\nGN")); },
         QStringLiteral("OF:500/10"),
         QStringLiteral("Generar"),
         {QStringLiteral("OF:500/10|GN|Pendiente|10|0|")},
         {QStringLiteral("1|1|1|Cota 1|L500|Pendiente"), QStringLiteral("1|2|2|Cota 2|L500|Pendiente")},
         0},
        {"an exempt receipt line of an Auto range is finished, posted and accepted",
         [](Inspeccion &t) {
             // Being exempt, both characteristics are accepted although they are Normal, the
             // report is finished, and posting it asks for the inspector.
             t.GamasArticulo(QStringLiteral("B"), QStringLiteral("GA"));
             t.Exenta();
             t.Recepcion(1200, {QVariantList{1, QStringLiteral("B"), 5}});
         },
         QStringLiteral("1200/1"),
         QStringLiteral("Generar,Cumplimentar por Frecuencia"),
         {QStringLiteral("1200/1|GA|Terminado|5|40|B")},
         {QStringLiteral("1|1|1|Cota 1|LR|Aceptado"), QStringLiteral("1|2|2|Cota 2|LR|Aceptado")},
         1},
        {"the same line not exempt stays pending",
         [](Inspeccion &t) {
             // Here NIVINSP has no row for the supplier, article and range, so filling in by
             // frequency finds no exemption.
             t.GamasArticulo(QStringLiteral("B"), QStringLiteral("GA"));
             t.Recepcion(1200, {QVariantList{1, QStringLiteral("B"), 5}});
         },
         QStringLiteral("1200/1"),
         QStringLiteral("Generar,Cumplimentar por Frecuencia"),
         {QStringLiteral("1200/1|GA|Pendiente|5|40|B")},
         {QStringLiteral("1|1|1|Cota 1|LR|Pendiente"), QStringLiteral("1|2|2|Cota 2|LR|Pendiente")},
         0},
        {"a receipt line of an operation is filled in but stays pending",
         [](Inspeccion &t) {
             // The line names an operation as its article, so the range comes from the operation.
             // The quantity is 10, as in the operation's own report, not the line's 0, and there
             // is no supplier account or article.
             t.GamasOperacion(QStringLiteral("GN"));
             t.Recepcion(1200, {QVariantList{1, QStringLiteral("OF:500/10"), 0}});
         },
         QStringLiteral("1200/1"),
         QStringLiteral("Generar,Cumplimentar por Frecuencia"),
         {QStringLiteral("1200/1|GN|Pendiente|10|0|")},
         {QStringLiteral("1|1|1|Cota 1|LR|Aceptado"), QStringLiteral("1|2|2|Cota 2|LR|Aceptado")},
         0},
        {"a whole receipt is one report of its summed quantity for its last article",
         [](Inspeccion &t) {
             t.GamasArticulo(QStringLiteral("B"), QStringLiteral("GD"));
             t.GamasArticulo(QStringLiteral("M1"), QStringLiteral("GN"));
             t.Recepcion(1200, {QVariantList{1, QStringLiteral("B"), 3}, QVariantList{2, QStringLiteral("M1"), 4}});
         },
         QStringLiteral("1200"),
         QStringLiteral("Generar"),
         {QStringLiteral("1200|GN|Pendiente|7|40|M1")},
         {QStringLiteral("1|1|1|Cota 1||Pendiente"), QStringLiteral("1|2|2|Cota 2||Pendiente")},
         0},
        {"a purchase-order line has no supplier; a Documento range ends the article's list",
         [](Inspeccion &t) {
             // GC is reported, GD stops the list without a report of its own, and GN behind it is
             // not reached.
             t.GamasArticulo(QStringLiteral("B"), QStringLiteral("GC\r\nGD\r\nGN"));
             // The order line names supplier 40, yet the report is expected with account 0.
             t.Empresa(QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoProveedor, CodigoArticulo, "
                                      "Cantidad, Fecha) VALUES (12, 3, 40, 'B', 6, ?)"),
                       {DiaMarzo(2)});
         },
         QStringLiteral("PP:12/3"),
         QStringLiteral("Generar"),
         {QStringLiteral("PP:12/3|GC|Pendiente|6|0|B")},
         {QStringLiteral("1|1|1|Cota 1||Pendiente")},
         0},
        {"a mode that neither generates nor fills in does nothing",
         [](Inspeccion &t) { t.GamasOperacion(QStringLiteral("GN")); },
         QStringLiteral("OF:500/10"),
         QStringLiteral("Opcional"),
         {},
         {},
         0},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        // Emptying the report tables makes numbering start again at 1, which the expected rows of
        // each case count on.
        for (const char *tabla : {"INSPECC", "LINSPECC", "ENTRADA", "LENTRADA", "LPEDIDOC", "NIVINSP", "LNIVINSP"})
            Empresa(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
        Empresa(QStringLiteral("UPDATE ARTICULO SET CodigoGama = NULL"));
        GamasOperacion({});
        caso.Datos(*this);
        // Answers for a case that posts: the inspector's code first, then the confirmation.
        // Assigning the list, not appending to it, drops answers the previous case left unused.
        mensajes.Respuestas = {QStringLiteral("7"), QStringLiteral("SI")};
        const int numero = produccion->GenerarInformeInspeccion(caso.Documento, caso.Modo);
        // The call returns the number of the report, or 0 when it made none.
        EXPECT_EQ(numero, caso.Informes.isEmpty() ? 0 : 1);
        EXPECT_EQ(Informes(), caso.Informes);
        EXPECT_EQ(Lineas(), caso.Lineas);
        // Operator 7 can get into a report here only through the queued answer, so this count
        // shows whether the report was posted.
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM INSPECC WHERE CodigoOperario = 7")).toInt(),
                  caso.Posteados)
            << mensajes.Lineas().join(u'\n');
    }
}

TEST_F(Inspeccion, OptionalRangesAreThoseTheUserPicks)
{
    // The order of the codes matters: it is the order in which they are offered and later
    // reported.
    GamasArticulo(QStringLiteral("B"), QStringLiteral("GN\r\nGC\r\nGS"));
    Recepcion(1200, {QVariantList{1, QStringLiteral("B"), 5}});
    QStringList ofrecidas;
    // The hook is global and the lambda below captures locals by reference, so the former one is
    // put back before the test goes on.
    const auto anterior = TModuloDatos::Ganchos().SeleccionOpciones;
    TModuloDatos::Ganchos().SeleccionOpciones = [&](const QString &Parametros, const QStringList &Opciones) {
        EXPECT_TRUE(Parametros.contains(u"Modo=Multiple"));
        ofrecidas = Opciones;
        // The user's pick, by range code; the two ranges not returned get no report.
        return QStringLiteral("GC");
    };
    EXPECT_EQ(produccion->GenerarInformeInspeccion(QStringLiteral("1200/1"), QStringLiteral("Generar,Opcional")), 1);
    TModuloDatos::Ganchos().SeleccionOpciones = anterior;
    EXPECT_EQ(ofrecidas, (QStringList{QStringLiteral("GN"), QStringLiteral("GC"), QStringLiteral("GS")}));
    EXPECT_EQ(Informes(), QStringList{QStringLiteral("1200/1|GC|Pendiente|5|40|B")});
    // Without the option every range; the SemiAuto one has its Auto characteristic accepted.
    EXPECT_EQ(produccion->GenerarInformeInspeccion(QStringLiteral("1200/1"), QStringLiteral("Generar")), 4);
    // GC is reported a second time, since report 1 for the same receipt line does not hold it
    // back. The three new reports are 2 to 4, and the call returned the last number.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoGama FROM INSPECC WHERE NumeroInforme > 1 ORDER BY NumeroInforme")),
              (QStringList{QStringLiteral("GN"), QStringLiteral("GC"), QStringLiteral("GS")}));
    // Report 4 is the one of GS, whose first characteristic is Auto and whose second is Normal.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Estado FROM LINSPECC WHERE NumeroInforme = 4 ORDER BY Linea")),
              (QStringList{QStringLiteral("Aceptado"), QStringLiteral("Pendiente")}));
    // Filling in alone accepts no more of it: the report stays pending and unposted.
    Empresa(QStringLiteral("UPDATE LINSPECC SET Estado = 'Pendiente' WHERE NumeroInforme = 4"));
    // Without "Generar" no report is added; the call works on the existing ones and returns 4
    // again.
    EXPECT_EQ(produccion->GenerarInformeInspeccion(QStringLiteral("1200/1"), QStringLiteral("Cumplimentar")), 4);
    EXPECT_EQ(Filas(QStringLiteral("SELECT Estado FROM LINSPECC WHERE NumeroInforme = 4 ORDER BY Linea")),
              (QStringList{QStringLiteral("Aceptado"), QStringLiteral("Pendiente")}));
    // One pending characteristic is enough to keep the whole report pending.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Estado FROM INSPECC WHERE NumeroInforme = 4")).toString(),
              QStringLiteral("Pendiente"));
}

TEST_F(Inspeccion, AFailedGenerationLeavesNoReport)
{
    GamasOperacion(QStringLiteral("GN"));
    // A stray line under the next report's number: its second line cannot be stored, which fails the whole call.
    Empresa(QStringLiteral("INSERT INTO LINSPECC (NumeroInforme, Linea, Estado) VALUES (1, 2, 'Suelta')"));
    EXPECT_EQ(produccion->GenerarInformeInspeccion(QStringLiteral("OF:500/10"), QStringLiteral("Generar")), 0);
    EXPECT_TRUE(Informes().isEmpty());
    // The stray row was there before the call and must survive its rollback.
    EXPECT_EQ(Lineas(), QStringList{QStringLiteral("1|2|0|||Suelta")});
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡Línea del Informe de Inspección no registrada!")));
}

TEST_F(Inspeccion, PostingAnOperationsReportWritesAWorkReport)
{
    struct Caso
    {
        const char *Nombre;
        QString Tipo;
        QString Parte; // operator, progress, operator time, rate, amount, inspection
    };
    // Both cases post the same report data. The internal operation takes operator, time 1.5 and
    // the operator's rate 12, and leaves the amount at 0; the external one takes the amount 45 and
    // leaves operator, time and rate at 0.
    for (const Caso &caso : QList<Caso>{
             {"internal", QStringLiteral("Interna"), QStringLiteral("7|3|1.5|12|0|1")},
             {"external", QStringLiteral("Externa"), QStringLiteral("0|3|0|0|45|1")},
         }) {
        SCOPED_TRACE(caso.Nombre);
        // With the table empty the report is number 1 again, the last field of the expected work
        // report.
        Empresa(QStringLiteral("DELETE FROM INSPECC"));
        Empresa(QStringLiteral("UPDATE OORDEN SET TipoOperacion = ? WHERE NumeroSecuencia = 10"), {caso.Tipo});
        const int numero = Informe(QStringLiteral("OF:500/10"), QStringLiteral("GN"));
        Empresa(QStringLiteral("UPDATE INSPECC SET CodigoOperario = 7, Tiempo = 1.5, Importe = 45"));
        // One answer is enough: the operator is already in the report, so what remains to be asked
        // is whether the operation is finished.
        mensajes.Respuestas = {QStringLiteral("SI")};
        EXPECT_TRUE(produccion->ActualizaInspeccion(numero)) << mensajes.Lineas().join(u'\n');
        EXPECT_TRUE(
            mensajes.Textos(QStringLiteral("C")).contains(QStringLiteral("¿Desea que la operación queda terminada?")));
        EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoOperario, GradoAvance, ISNULL(TiempoOperario, 0), "
                                       "ISNULL(TarifaOperario, 0), ISNULL(Importe, 0), NumeroInformeInspeccion FROM "
                                       "PARTE")),
                  QStringList{caso.Parte});
        // The answer SI becomes progress 3, written back to the report as well as to the work
        // report.
        EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoOperario, GradoAvance FROM INSPECC")),
                  QStringList{QStringLiteral("7|3")});
        EXPECT_EQ(produccion->GradoAvanceOperacion(500, 10), QStringLiteral("3"));
        // Undoing it removes the work report and what its posting made.
        EXPECT_TRUE(produccion->DesactualizaInspeccion(numero, {}));
        // This also leaves the next case without work reports, so its query finds a single row.
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARTE")).toInt(), 0);
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM BONO")).toInt(), 0);
    }
}

TEST_F(Inspeccion, WithoutAnInspectorNothingIsPosted)
{
    // Informe stores operator 0, which is what makes posting ask for the inspector.
    const int numero = Informe(QStringLiteral("OF:500/10"), QStringLiteral("GN"));
    // A wrong code is told and asked again; no answer (or a silent process) ends it.
    mensajes.Respuestas = {QStringLiteral("99"), QStringLiteral("abc")};
    EXPECT_FALSE(produccion->ActualizaInspeccion(numero));
    // Two wrong answers give two warnings; the third question finds no answer left and the posting
    // gives up.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{QStringLiteral("¡No existe el operario!"), QStringLiteral("¡No existe el operario!")}));
    mensajes.Grado = QStringLiteral("Silenciosa");
    EXPECT_FALSE(produccion->ActualizaInspeccion(numero));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARTE")).toInt(), 0);
    // The report must not keep a rejected code either.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT CodigoOperario FROM INSPECC")).toInt(), 0);
}

TEST_F(Inspeccion, APurchaseOrderReportIsBoundToItsReceiptLine)
{
    const int numero = Informe(QStringLiteral("PP:12/3"), QStringLiteral("GN"), QStringLiteral("Pendiente"));
    // With the inspector already set, the missing receipt is what makes the posting fail.
    Empresa(QStringLiteral("UPDATE INSPECC SET CodigoOperario = 7"));
    EXPECT_FALSE(produccion->ActualizaInspeccion(numero));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡Debe realizar la recepción del pedido previamente!")});
    // The failed posting leaves both reference and state as they were.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroDocumento, Estado FROM INSPECC")),
              QStringList{QStringLiteral("PP:12/3|Pendiente")});

    Recepcion(1200, {QVariantList{1, QStringLiteral("B"), 10}});
    Empresa(QStringLiteral("UPDATE LENTRADA SET NumeroPedido = 12, LineaPedido = 3"));
    // NO declines choosing another receipt line, so the one proposed is kept.
    mensajes.Respuestas = {QStringLiteral("NO")};
    EXPECT_TRUE(produccion->ActualizaInspeccion(numero));
    EXPECT_TRUE(
        mensajes.Textos(QStringLiteral("C"))
            .contains(QStringLiteral("El Documento de Registro de Entrada asociado es el 1200/1. ¿Desea escoger "
                                     "otro en su lugar?")));
    // The report now refers to the receipt line in place of the purchase-order line.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroDocumento FROM INSPECC")), QStringList{QStringLiteral("1200/1")});
}

TEST_F(Inspeccion, CountedPiecesCorrectTheReceiptItsMovementAndMaterialLine)
{
    // 100 of M1 received for operation 500/10 on 4 March and consumed there.
    const int movimiento = Entrada(QStringLiteral("M1"), D("100"), D("500"));
    // The receipt line points to its movement, which lets the posting correct both.
    Recepcion(1200, {QVariantList{1, QStringLiteral("M1"), 100, QStringLiteral("OF:500/10"), movimiento}});
    // The material line has movement number 0, so it cannot be found through the movement of the
    // receipt.
    Empresa(
        QStringLiteral("INSERT INTO PARTMAT (NumeroOrden, CodigoComponente, Linea, NumeroOperacion, CodigoMaterial, "
                       "Fecha, Hora, Cantidad, NumeroMovimiento) VALUES (500, 'A', 1, 1, 'M1', ?, ?, 100, 0)"),
        {DiaMarzo(4), HoraDia(9)});
    const int numero =
        Informe(QStringLiteral("1200/1"), QStringLiteral("GC"), QStringLiteral("Terminado"), QStringLiteral("SI"));
    // Five pieces fewer than the 100 received. Operator and progress are set beforehand, so
    // posting has nothing to ask about them.
    Empresa(QStringLiteral("UPDATE INSPECC SET Cantidad = 95, CodigoOperario = 7, GradoAvance = '3'"));
    ASSERT_TRUE(produccion->ActualizaInspeccion(numero)) << mensajes.Lineas().join(u'\n');
    // Receipt line, movement and material line must all go from 100 to 95; correcting only some of
    // them would leave stock and consumption apart.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Cantidad FROM LENTRADA")).toInt(), 95);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Cantidad FROM MOVIMTO WHERE Numero = ?"), {movimiento}).toInt(),
              95);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Cantidad FROM PARTMAT")).toInt(), 95);
    // The correction changes the existing movement and adds no warehouse transfer.
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO WHERE TipoMovimiento IN ('ST', 'ET')")).toInt(), 0);
}

TEST_F(Inspeccion, AcceptedGoodsLeaveTheQualityWarehouseOnce)
{
    // Warehouse control is on: goods are received in CAL, and accepted ones go on to EXP.
    Almacen(QStringLiteral("ControlAlmacenes = 'SI', AlmacenCalidad = 'CAL', AlmacenSalida = 'EXP'"));
    TDatosMovimiento recepcion;
    recepcion.CodigoArticulo = QStringLiteral("B");
    recepcion.Fecha = DiaMarzo(4);
    recepcion.Hora = HoraDia(8);
    recepcion.TipoMovimiento = QStringLiteral("EC");
    recepcion.CodigoAlmacen = QStringLiteral("CAL");
    recepcion.Cantidad = D("10");
    recepcion.Precio = D("3");
    recepcion.Importe = D("30");
    recepcion.NumeroDocumento = 1200;
    recepcion.LineaDocumento = 1;
    int numeroRecepcion = 0;
    ASSERT_TRUE(almacen->InsertarMovimiento(recepcion, {}, numeroRecepcion));
    // The fifth value links the receipt line to the movement that put the 10 pieces into CAL.
    Recepcion(1200, {QVariantList{1, QStringLiteral("B"), 10, QString(), numeroRecepcion}});
    const int numero =
        Informe(QStringLiteral("1200/1"), QStringLiteral("GC"), QStringLiteral("Terminado"), QStringLiteral("SI"));
    // Another document's transfer under the same number.
    TDatosMovimiento otro = recepcion;
    // It shares type, article and warehouse with the transfer under test, and its document number
    // equals the report's. What tells it apart is the missing "II:" reference in Observaciones.
    otro.TipoMovimiento = QStringLiteral("ST");
    otro.NumeroDocumento = numero;
    otro.LineaDocumento = 0;
    otro.Cantidad = D("1");
    int numeroOtro = 0;
    ASSERT_TRUE(almacen->InsertarMovimiento(otro, {}, numeroOtro));
    Empresa(QStringLiteral("UPDATE INSPECC SET CodigoOperario = 7, GradoAvance = '3'"));
    const QString traspasos = QStringLiteral("SELECT TipoMovimiento, CodigoAlmacen, Cantidad, Importe, Observaciones "
                                             "FROM MOVIMTO WHERE TipoMovimiento IN ('ST', 'ET') ORDER BY Numero");
    // The second posting must not move the goods again: one pair of transfers is expected after
    // both.
    for (int vez = 0; vez < 2; ++vez)
        ASSERT_TRUE(produccion->ActualizaInspeccion(numero)) << mensajes.Lineas().join(u'\n');
    // The transfer is an exit ST from CAL and an entry ET into EXP, each of 10 pieces worth 10 x 3
    // = 30 and marked with the report number.
    EXPECT_EQ(Filas(traspasos), (QStringList{QStringLiteral("ST|CAL|1|3|"), QStringLiteral("ST|CAL|10|30|II:1"),
                                             QStringLiteral("ET|EXP|10|30|II:1")}));
    // Deletion goes by that mark, so the unrelated exit of 1 piece stays.
    EXPECT_TRUE(produccion->EliminaTraspasosMaterialInspeccionado(numero, QStringLiteral("B")));
    EXPECT_EQ(Filas(traspasos), QStringList{QStringLiteral("ST|CAL|1|3|")});
}

TEST_F(Inspeccion, StatesNonConformitiesAndDeletion)
{
    const int numero = Informe(QStringLiteral("1200/1"), QStringLiteral("GN"), QStringLiteral("Pendiente"));
    // One accepted and one retained line: the retained one decides the state of the report.
    Empresa(QStringLiteral("INSERT INTO LINSPECC (NumeroInforme, Linea, Estado) VALUES (?, 1, 'Aceptado'), (?, 2, "
                           "'Retenido')"),
            {numero, numero});
    EXPECT_TRUE(produccion->AsignaEstadoInspeccion(numero));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Estado FROM INSPECC")).toString(), QStringLiteral("Retenido"));
    // Report number 0 counts as nothing to do and is no failure.
    EXPECT_TRUE(produccion->AsignaEstadoInspeccion(0));

    // The receipt line names the operation, and the non-conformities below carry the ordered
    // article A with supplier 40.
    Recepcion(1200, {QVariantList{1, QStringLiteral("OF:500/10"), 10}});
    // Three quantities, one of them 0: the 2 defective and the 1 recoverable pieces get a
    // non-conformity each, the retained 0 gets none.
    Empresa(
        QStringLiteral("UPDATE INSPECC SET CantidadDefectuosas = 2, CantidadRetenida = 0, CantidadRecuperable = 1"));
    EXPECT_TRUE(produccion->GenerarInformeNoConformidad(QStringLiteral("II:") + QString::number(numero)));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroInforme, TipoNC, Cantidad, Origen, NumeroDocumento, Situacion, "
                                   "CodigoCuenta, CodigoArticulo FROM NOCONFM ORDER BY NumeroInforme")),
              (QStringList{QStringLiteral("1|Inutilidad|2|Proveedor|II:1|No Resuelto|40|A"),
                           QStringLiteral("2|Recuperable|1|Proveedor|II:1|No Resuelto|40|A")}));

    for (const char *documento : {"1200", "1200/2", "12001", "12001/1"})
        Informe(QString::fromLatin1(documento), QStringLiteral("GN"));
    EXPECT_TRUE(produccion->EliminarInformeInspeccion(QStringLiteral("1200")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroDocumento FROM INSPECC ORDER BY NumeroInforme")),
              (QStringList{QStringLiteral("12001"), QStringLiteral("12001/1")}));
    // Informe stores no lines, so the two deleted here are those added to report 1 at the start.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LINSPECC")).toInt(), 0);
}

} // namespace
} // namespace qvn::test
