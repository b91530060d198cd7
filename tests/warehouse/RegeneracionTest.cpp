// Running balances: the rule of each movement type against a reference table,
// inventories under each set of controlled dimensions, where a regeneration
// starts, that regenerating from any row changes nothing, and that changes
// whose regenerations are gathered, or a document's postings, leave the same
// figures, also when another workstation appends a row between two of them.
#include "AlmacenFixture.h"

#include <platform/os/Clock.h>
#include <platform/sql/Functions.h>
#include <platform/sql/SqlEngine.h>

#include <QRandomGenerator>
#include <sqlite3.h>

using namespace qvn;
using namespace qvn::test;

namespace {

struct TPaso
{
    const char *Tipo;
    const char *Cantidad;
    const char *Precio;
    const char *Importe;
};

// A ledger of steps in posting order with the figures expected on its last row.
struct TCaso
{
    const char *Nombre;
    QList<TPaso> Pasos;
    // The last row's figures after the regeneration.
    const char *Stock;
    // Compared with PrecioMedio, the running cost. Precio and Importe are the row's own figures,
    // which several types overwrite with the cost.
    const char *Coste;
    const char *Precio;
    const char *Importe;
};

// Starts every test with two articles, A and B, and the fixture's default parameters; tests that
// need a controlled dimension switch it on themselves.
class RegeneracionTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        Parametros();
        Articulo(QStringLiteral("A"));
        Articulo(QStringLiteral("B"));
    }

    // One article's rows in ledger order, each its figures without its number.
    QStringList BalancesArticulo(const QString &Codigo)
    {
        // The row number is left out, so the ledgers of two articles can be compared even though
        // their rows are numbered differently.
        return Figuras(QStringLiteral("StockArticulo, PrecioMedio, Precio, Importe, StockAlmacen, StockLote, "
                                      "StockVersion, StockUbicacion"),
                       QStringLiteral("CodigoArticulo = ?"), {Codigo});
    }
};

TEST_F(RegeneracionTest, EachTypeMovesStockAndCostByItsRule)
{
    // The averages can be checked by hand. Two purchases give (40 + 50) / 20 = 4.5. A return takes
    // its own amount out: (40 - 10) / 8 = 3.75. A purchase that lifts stock from -5 to 5 sets the
    // cost to its price of 6, as there is nothing to average with. A sale of 3 ignores its own 9
    // and is valued at the cost of 4, so 12. A regularisation of -2 keeps its sign in the amount,
    // -8.
    const QList<TCaso> casos{
        {"purchase averages", {{"EC", "10", "4", "40"}, {"EC", "10", "5", "50"}}, "20", "4.5", "5", "50"},
        {"purchase on negative stock takes its price",
         {{"SV", "5", "0", "0"}, {"EC", "10", "6", "60"}},
         "5",
         "6",
         "6",
         "60"},
        {"purchase leaving stock negative keeps the cost",
         {{"EC", "10", "4", "40"}, {"SV", "20", "0", "0"}, {"EC", "5", "7", "35"}},
         "-5",
         "4",
         "7",
         "35"},
        {"purchase return takes its amount out",
         {{"EC", "10", "4", "40"}, {"SDC", "2", "5", "10"}},
         "8",
         "3.75",
         "5",
         "10"},
        {"purchase return emptying the stock keeps the cost",
         {{"EC", "10", "4", "40"}, {"SDC", "10", "3", "30"}},
         "0",
         "4",
         "3",
         "30"},
        {"sale at cost", {{"EC", "10", "4", "40"}, {"SV", "3", "9", "27"}}, "7", "4", "4", "12"},
        {"sale amount rounded half away from zero",
         {{"EC", "2", "1.005", "2.01"}, {"SV", "1", "0", "0"}},
         "1",
         "1.005",
         "1.005",
         "1.01"},
        {"defectives leave every balance", {{"EC", "10", "4", "40"}, {"EDF", "3", "2", "6"}}, "10", "4", "2", "6"},
        {"outside entry at cost, no stock", {{"EC", "10", "4", "40"}, {"EEX", "3", "2", "6"}}, "10", "4", "4", "12"},
        {"outside exit at cost, no stock", {{"EC", "10", "4", "40"}, {"SEX", "3", "2", "6"}}, "10", "4", "4", "12"},
        {"waste and returns enter at cost", {{"EC", "10", "4", "40"}, {"EDV", "2", "9", "18"}}, "12", "4", "4", "8"},
        {"no dimension: a count sets the stock and cost",
         {{"EC", "10", "4", "40"}, {"I", "7", "3", "21"}},
         "7",
         "3",
         "3",
         "21"},
        {"regularisation enters by its sign", {{"EC", "10", "4", "40"}, {"R", "-2", "4", "-8"}}, "8", "4", "4", "-8"},
    };
    for (const TCaso &caso : casos) {
        // Each case needs an empty ledger, since any earlier row would feed the running stock and
        // cost.
        Empresa(QStringLiteral("DELETE FROM MOVIMTO"));
        int numero = 0;
        int minuto = 0;
        // Every step gets its own minute, so ledger order is posting order. After the loop numero
        // holds the last row, the one whose figures are checked.
        for (const TPaso &p : caso.Pasos)
            numero = Post(
                Mov(QString::fromLatin1(p.Tipo), D(p.Cantidad), D(p.Precio), D(p.Importe), Dia(), Hora(9, minuto++)));
        SCOPED_TRACE(caso.Nombre);
        EXPECT_EQ(Cifra(numero, QStringLiteral("StockArticulo")), D(caso.Stock));
        EXPECT_EQ(Cifra(numero, QStringLiteral("PrecioMedio")), D(caso.Coste));
        EXPECT_EQ(Cifra(numero, QStringLiteral("Precio")), D(caso.Precio));
        EXPECT_EQ(Cifra(numero, QStringLiteral("Importe")), D(caso.Importe));
    }
}

TEST_F(RegeneracionTest, AnUnknownCodesStoredFiguresBecomeTheRunningOnes)
{
    // Written straight to the table, so its stock of 50 and cost of 2 come from no rule. Its
    // quantity of 3 must not be added to them.
    Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, Cantidad, "
                           "StockArticulo, PrecioMedio) VALUES (1, 'A', ?, ?, 'XX', 3, 50, 2)"),
            {Dia(), Hora(8)});
    // Continues from the stored figures: 50 + 10 = 60 in stock, at (50 x 2 + 50) / 60 = 2.5.
    const int compra = Post(Mov(QStringLiteral("EC"), D("10"), D("5"), D("50"), Dia(), Hora(9)));
    EXPECT_EQ(Cifra(compra, QStringLiteral("StockArticulo")), D("60"));
    EXPECT_EQ(Cifra(compra, QStringLiteral("PrecioMedio")), D("2.5"));
    // Starts at hour 0, before the unknown row, so the walk passes over that row too and must
    // leave its 50 as it is.
    ASSERT_TRUE(almacen->RegeneraMovimientos(QStringLiteral("A"), {}, {}, {}, {}, Dia(), Hora(0), 0, {}));
    EXPECT_EQ(Cifra(1, QStringLiteral("StockArticulo")), D("50"));
}

TEST_F(RegeneracionTest, WarehouseCountsAtOneMomentAreOneCount)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI'"));
    // Posts for a given warehouse at price 1; equal minutes produce movements at one and the same
    // moment.
    auto enAlmacen = [&](const char *Tipo, const char *Cantidad, const char *Almacen, int Minuto) {
        TDatosMovimiento m = Mov(QString::fromLatin1(Tipo), D(Cantidad), D("1"), D(Cantidad), Dia(), Hora(9, Minuto));
        m.CodigoAlmacen = QString::fromLatin1(Almacen);
        return Post(m);
    };
    enAlmacen("EC", "6", "A", 0);
    enAlmacen("EC", "14", "B", 1);
    // The article holds 6 + 14 = 20. Counting 5 in A replaces only A's 6, so the article ends at
    // 19 and B's 14 remain.
    const int primero = enAlmacen("I", "5", "A", 2);
    // Same warehouse and same moment as the first count, so its 3 are added instead of replacing
    // the 5: 8 in the warehouse and 22 in the article.
    TDatosMovimiento segundo = Mov(QStringLiteral("I"), D("3"), D("1"), D("3"), Dia(), Hora(9, 2));
    segundo.CodigoAlmacen = QStringLiteral("A");
    const int n2 = Post(segundo);
    EXPECT_EQ(Cifra(primero, QStringLiteral("StockAlmacen")), D("5"));
    EXPECT_EQ(Cifra(primero, QStringLiteral("StockArticulo")), D("19"));
    EXPECT_EQ(Cifra(n2, QStringLiteral("StockAlmacen")), D("8"));
    EXPECT_EQ(Cifra(n2, QStringLiteral("StockArticulo")), D("22"));
}

TEST_F(RegeneracionTest, BatchCountsOfOneDateAddUpPastTheMovementsBetweenThem)
{
    Parametros(QStringLiteral("ControlNumeroLote = 'SI'"));
    // Posts for a given batch; the minute sets the row's place in the ledger.
    auto conLote = [&](const char *Tipo, const char *Cantidad, const char *Lote, int Minuto) {
        TDatosMovimiento m = Mov(QString::fromLatin1(Tipo), D(Cantidad), D("1"), D(Cantidad), Dia(), Hora(9, Minuto));
        m.NumeroLote = QString::fromLatin1(Lote);
        return Post(m);
    };
    conLote("EC", "40", "L1", 0);
    // With batches as the controlled dimension, the count opens a new article total: 40 becomes
    // 10.
    const int l1 = conLote("I", "10", "L1", 1);
    conLote("SV", "4", "L1", 2);
    // A count of another batch on the same date adds to the first one, so the article goes to 10 +
    // 5 = 15. The sale of 4 in between is left out of that sum; had it counted, the result would
    // be 11.
    const int l2 = conLote("I", "5", "L2", 3);
    EXPECT_EQ(Cifra(l1, QStringLiteral("StockArticulo")), D("10"));
    EXPECT_EQ(Cifra(l1, QStringLiteral("StockLote")), D("10"));
    EXPECT_EQ(Cifra(l2, QStringLiteral("StockArticulo")), D("15"));
    EXPECT_EQ(Cifra(l2, QStringLiteral("StockLote")), D("5"));
}

TEST_F(RegeneracionTest, AnEmptyWarehouseArgumentLeavesTheWarehouseBalance)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI'"));
    TDatosMovimiento m = Mov(QStringLiteral("EC"), D("10"), D("1"), D("10"), Dia(), Hora(9));
    m.CodigoAlmacen = QStringLiteral("A");
    const int n = Post(m);
    // Plants figures that no rule would produce, so the check shows which column the regeneration
    // wrote.
    Empresa(QStringLiteral("UPDATE MOVIMTO SET StockAlmacen = 77, StockArticulo = 0"));
    // With no warehouse given, only the article's balance is rebuilt, to 10. The planted 77 stays,
    // so a caller that wants warehouse balances corrected has to name the warehouse.
    ASSERT_TRUE(almacen->RegeneraMovimientos(QStringLiteral("A"), {}, {}, {}, {}, Dia(), Hora(0), 0, {}));
    EXPECT_EQ(Cifra(n, QStringLiteral("StockAlmacen")), D("77"));
    EXPECT_EQ(Cifra(n, QStringLiteral("StockArticulo")), D("10"));
}

TEST_F(RegeneracionTest, RowsInTheSameSecondOrOneSecondBeforeThePointAreRecomputed)
{
    // The offsets are milliseconds: a point in the row's own second, and one a full second later.
    for (int desfase : {0, 1000}) {
        Empresa(QStringLiteral("DELETE FROM MOVIMTO"));
        // Stored without computing balances, so a stock of 10 can only come from the regeneration
        // that follows.
        const int previo = Post(Mov(QStringLiteral("EC"), D("10"), D("1"), D("10"), Dia(), Hora(9)),
                                QStringLiteral("SinRegeneracion"));
        const QDateTime punto = Hora(9).addMSecs(desfase);
        ASSERT_TRUE(almacen->RegeneraMovimientos(QStringLiteral("A"), {}, {}, {}, {}, Dia(), punto, 0, {}));
        EXPECT_EQ(Cifra(previo, QStringLiteral("StockArticulo")), D("10")) << desfase;
    }
}

// A posting is a regeneration from its own point: a row left unregenerated in
// its second, or in the second before, is recomputed and feeds it. 7 in at 4
// then a sale of 1 leave 6 at a cost of 4, whether the sale ends the ledger or
// a later row follows it.
TEST_F(RegeneracionTest, APostingRecomputesRowsLeftUnregeneratedInItsSecondOrTheOneBefore)
{
    for (const bool conPosterior : {false, true})
        for (const int segundos : {0, 1}) {
            Empresa(QStringLiteral("DELETE FROM MOVIMTO"));
            const int previo = Post(Mov(QStringLiteral("EC"), D("7"), D("4"), D("28"), Dia(), Hora(9)),
                                    QStringLiteral("SinRegeneracion"));
            // This posting starts an hour later, past the unregenerated row, so that row is still
            // waiting when the sale is posted before this one.
            if (conPosterior)
                Post(Mov(QStringLiteral("EC"), D("1"), D("4"), D("4"), Dia(), Hora(10)));
            // The sale carries price and amount 0, so the amount of 4 checked below can only come
            // from the recomputed cost.
            const int venta = Post(Mov(QStringLiteral("SV"), D("1"), D("0"), D("0"), Dia(), Hora(9, 0, segundos)));
            SCOPED_TRACE(testing::Message() << "posterior " << conPosterior << ", +" << segundos << " s");
            EXPECT_EQ(Cifra(previo, QStringLiteral("StockArticulo")), D("7"));
            EXPECT_EQ(Cifra(venta, QStringLiteral("StockArticulo")), D("6"));
            EXPECT_EQ(Cifra(venta, QStringLiteral("PrecioMedio")), D("4"));
            EXPECT_EQ(Cifra(venta, QStringLiteral("Importe")), D("4"));
        }
}

// From the last inventory with a current movement: the inventory row itself is
// recomputed, as the walk starts one second before it.
TEST_F(RegeneracionTest, FromTheLastInventoryTheInventoryRowIsRecomputedWithACurrentMovement)
{
    Parametros(QStringLiteral("ControlNumeroLote = 'SI'"));
    Post(Mov(QStringLiteral("EC"), D("10"), D("4"), D("40"), Dia(), Hora(9)));
    // The count sets 7 units at a cost of 5, whatever the purchase before it left.
    const int inventario = Post(Mov(QStringLiteral("I"), D("7"), D("5"), D("35"), Dia(), Hora(10)));
    // Falls in the same second as the count and follows it only by its higher number.
    const int venta = Post(Mov(QStringLiteral("SV"), D("2"), D("0"), D("0"), Dia(), Hora(10)));
    // With every balance at zero, correct figures on the count show that the walk included it and
    // did not merely read it as a starting point.
    Empresa(QStringLiteral("UPDATE MOVIMTO SET StockArticulo = 0, PrecioMedio = 0"));
    // The hour given is 12, after both rows, yet they are recomputed: with this mode the start
    // comes from the last inventory and not from the arguments.
    ASSERT_TRUE(almacen->RegeneraMovimientos(QStringLiteral("A"), {}, {}, {}, {}, Dia(), Hora(12), venta,
                                             QStringLiteral("DesdeUltimoInventario")));
    EXPECT_EQ(Cifra(inventario, QStringLiteral("StockArticulo")), D("7"));
    EXPECT_EQ(Cifra(inventario, QStringLiteral("PrecioMedio")), D("5"));
    EXPECT_EQ(Cifra(venta, QStringLiteral("StockArticulo")), D("5"));
}

TEST_F(RegeneracionTest, ACurrentDefectivesEntryStopsTheWalk)
{
    Post(Mov(QStringLiteral("EC"), D("10"), D("1"), D("10"), Dia(), Hora(9)));
    const int despues = Post(Mov(QStringLiteral("EC"), D("10"), D("1"), D("10"), Dia(), Hora(11)));
    // A planted stock that any recomputation of this later row would overwrite with 20.
    Empresa(QStringLiteral("UPDATE MOVIMTO SET StockArticulo = 99 WHERE Numero = ?"), {despues});
    // Defective goods enter no balance, so the rows after them keep their figures and the walk can
    // end here. The entry itself takes the running stock of 10.
    const int defectuosas = Post(Mov(QStringLiteral("EDF"), D("2"), D("1"), D("2"), Dia(), Hora(10)));
    EXPECT_EQ(Cifra(defectuosas, QStringLiteral("StockArticulo")), D("10"));
    EXPECT_EQ(Cifra(despues, QStringLiteral("StockArticulo")), D("99"));
}

TEST_F(RegeneracionTest, TheBatchFormTakesEachArticleFromItsEarliestDate)
{
    const int enero = Post(Mov(QStringLiteral("EC"), D("10"), D("1"), D("10"), Dia(10), Hora(9)));
    const int mitad = Post(Mov(QStringLiteral("EC"), D("10"), D("1"), D("10"), Dia(20), Hora(9)));
    // Clears both rows, so each one tells whether the regeneration reached it.
    Empresa(QStringLiteral("UPDATE MOVIMTO SET StockArticulo = 0"));
    // The list names A twice, and the earlier date wins although it comes second. The row of day
    // 10 lies before 15 January and stays at 0; the row of day 20 builds on that stored 0 and gets
    // 10. Starting at 1 February would leave it at 0, and recomputing everything would give 20.
    EXPECT_EQ(almacen->RegeneraMovimientos(QStringLiteral("A|01/02/2024\r\nA|15/01/2024"), {}), QString());
    EXPECT_EQ(Cifra(enero, QStringLiteral("StockArticulo")), D("0"));
    EXPECT_EQ(Cifra(mitad, QStringLiteral("StockArticulo")), D("10"));
}

// A random ledger over every type, ties in one second, warehouses, batches,
// versions and locations, under each switch setting: the balances a full
// regeneration gives are those of posting in any order, regenerating from any
// row (its dimensions, date, time and number) changes nothing, and a movement
// changed or deleted at a random point leaves a full regeneration's figures.
TEST_F(RegeneracionTest, RegeneratingFromAnyRowGivesTheFullRegenerationsFigures)
{
    const QStringList tipos{"EC", "EDE", "EDF", "EDV", "EEX", "EI",  "EOF", "ET", "I",
                            "R",  "SDC", "SDF", "SEX", "SI",  "SOF", "ST",  "SV"};
    // The fixed seed brings the same sequence of draws on each run, so a failure can be repeated.
    // Adding or removing a draw changes every ledger after it.
    QRandomGenerator azar(39);
    // The upper bounds are exclusive, so the dates cover days 1 to 3, minutes 0 to 2 and seconds 0
    // and 1. That is 18 moments for 60 postings, so ties in one second are certain, and order
    // within them rests on the row number.
    auto movimiento = [&] {
        TDatosMovimiento m =
            Mov(tipos[azar.bounded(tipos.size())], Decimal(azar.bounded(1, 20)), Decimal(azar.bounded(1, 9)),
                Decimal(azar.bounded(1, 90)), Dia(azar.bounded(1, 4)), Hora(9, azar.bounded(0, 3), azar.bounded(0, 2)));
        m.CodigoAlmacen = QStringList{"A", "B"}[azar.bounded(2)];
        m.NumeroLote = QStringList{"L1", "L2"}[azar.bounded(2)];
        m.Version = QStringList{"V1", ""}[azar.bounded(2)];
        m.Ubicacion = QStringList{"U1", "U2"}[azar.bounded(2)];
        return m;
    };
    // Rewrites the stored balances of A from the first day and returns them. Callers must take
    // their own snapshot before calling it, or they would compare the result with itself.
    auto regenerado = [&] {
        EXPECT_EQ(almacen->RegeneraMovimientos(QStringLiteral("A|01/01/2024"), {}), QString());
        return Balances();
    };
    const QStringList interruptores{"ControlAlmacenes", "ControlNumeroLote", "ControlVersion", "ControlUbicaciones"};
    // Each bit turns on one switch, so the 16 rounds cover every combination. Round 5, binary
    // 0101, has warehouses and versions on and batches and locations off.
    for (int encendidos = 0; encendidos < 16; ++encendidos) {
        QStringList asignaciones;
        for (int i = 0; i < interruptores.size(); ++i)
            asignaciones << interruptores[i] +
                                (encendidos & (1 << i) ? QStringLiteral(" = 'SI'") : QStringLiteral(" = 'NO'"));
        const QString conmutadores = asignaciones.join(QStringLiteral(", "));
        Parametros(conmutadores);
        // Emptying the table also makes the numbers start at 1 again, which the random choice of
        // rows below relies on.
        Empresa(QStringLiteral("DELETE FROM MOVIMTO"));
        for (int i = 0; i < 60; ++i)
            Post(movimiento());
        // Taken before the full regeneration, so it holds what the postings alone had left.
        const QStringList posteado = Balances();
        const QStringList completo = regenerado();
        EXPECT_EQ(posteado, completo) << conmutadores.toStdString();
        // The ledger is not restored between attempts. Every regeneration has to leave the figures
        // of the full one, so each attempt also starts from correct balances.
        for (int intento = 0; intento < 10; ++intento) {
            // Gives 1 to 60, the numbers of the rows just posted.
            const int numero = azar.bounded(1, 61);
            auto fila = Conexion(QStringLiteral("Database"))
                            ->Prepare(QStringLiteral("SELECT CodigoAlmacen, NumeroLote, Version, Ubicacion, Fecha, "
                                                     "Hora FROM MOVIMTO WHERE Numero = ?"));
            fila->Bind(0, numero);
            fila->Execute();
            ASSERT_TRUE(fila->Next());
            // Uses the row's own dimensions and moment, and passes its number as the current
            // movement.
            ASSERT_TRUE(almacen->RegeneraMovimientos(
                QStringLiteral("A"), fila->Value(0).toString(), fila->Value(1).toString(), fila->Value(2).toString(),
                fila->Value(3).toString(), fila->Value(4).toDateTime(), fila->Value(5).toDateTime(), numero, {}));
            EXPECT_EQ(Balances(), completo) << conmutadores.toStdString() << " from " << numero;
        }
        // Reads the numbers again on every call, because deletions leave gaps and a number drawn
        // from a fixed range might no longer exist. The ledger must not be empty here, as the draw
        // needs at least one row.
        auto cualquiera = [&] {
            QList<int> numeros;
            auto lista = Conexion(QStringLiteral("Database"))
                             ->Prepare(QStringLiteral("SELECT Numero FROM MOVIMTO ORDER BY Numero"));
            lista->Execute();
            while (lista->Next())
                numeros << lista->Value(0).toInt();
            return numeros[azar.bounded(int(numeros.size()))];
        };
        for (int intento = 0; intento < 6; ++intento) {
            const int numero = cualquiera();
            // Even attempts replace a movement with a random one, which may move it to another day
            // or other dimensions; odd attempts delete one.
            if (intento % 2 == 0) {
                int nuevo = 0;
                ASSERT_TRUE(almacen->ModificarMovimiento(numero, movimiento(), nuevo));
            } else {
                ASSERT_TRUE(almacen->EliminarMovimiento(numero));
            }
            // Kept before regenerado() overwrites the balances that the change left.
            const QStringList cambiado = Balances();
            EXPECT_EQ(cambiado, regenerado())
                << conmutadores.toStdString() << (intento % 2 ? " deleting " : " changing ") << numero;
        }
        // Postings and deletions whose regenerations are gathered into one per article and dimensions.
        {
            // While this object lives, the regenerations of the calls inside the block are
            // gathered, so the balances are only worth comparing after Terminar.
            TMDAlmacen::TRegeneracionAgrupada agrupada(*almacen);
            for (int intento = 0; intento < 8; ++intento)
                if (intento % 2 == 0)
                    Post(movimiento());
                else
                    ASSERT_TRUE(almacen->EliminarMovimiento(cualquiera()));
            // Runs what was gathered and must succeed before the balances are read.
            ASSERT_TRUE(agrupada.Terminar());
        }
        const QStringList agrupado = Balances();
        EXPECT_EQ(agrupado, regenerado()) << conmutadores.toStdString() << " gathered";
        // A document's postings: the same article and dimensions twice in a
        // row at the end of the ledger (once before its last rows), with a
        // deletion and a change between them.
        {
            // Lives for the whole run of postings and ends with the block, before the balances are
            // read.
            TMDAlmacen::TContabilizacionDocumento documento(*almacen);
            for (int intento = 0; intento < 12; ++intento) {
                TDatosMovimiento m = movimiento();
                // Day 5 lies after all the random days, so the rows are appended at the end of the
                // ledger. Only attempt 3 goes to day 2, where later rows must be carried along.
                m.Fecha = Dia(intento == 3 ? 2 : 5);
                m.Hora = Hora(10, intento);
                Post(m);
                // The second posting repeats article, dimensions and moment with a new quantity,
                // so it has to follow the row written just before it.
                m.Cantidad = Decimal(azar.bounded(1, 20));
                Post(m);
                // A deletion, and a change at attempt 8, may alter rows anywhere in the ledger, so
                // the postings after them must not go on from balances that no longer hold.
                if (intento == 5) {
                    ASSERT_TRUE(almacen->EliminarMovimiento(cualquiera()));
                }
                if (intento == 8) {
                    int nuevo = 0;
                    ASSERT_TRUE(almacen->ModificarMovimiento(cualquiera(), movimiento(), nuevo));
                }
            }
        }
        const QStringList documento = Balances();
        EXPECT_EQ(documento, regenerado()) << conmutadores.toStdString() << " one document";

        // Rows left unregenerated among the postings: each posting of A leaves
        // what writing it unregenerated and regenerating from its point leaves
        // on B, given the same rows.
        Empresa(QStringLiteral("DELETE FROM MOVIMTO"));
        // Each movement is stored with the choice of whether its posting regenerates, so the same
        // sequence can be played on both articles.
        QList<QPair<TDatosMovimiento, bool>> pasos;
        for (int i = 0; i < 40; ++i) {
            const TDatosMovimiento m = movimiento();
            // A current defectives entry stops its own walk, which a regeneration without one does not.
            pasos.append({m, m.TipoMovimiento != u"EDF" && azar.bounded(3) > 0});
        }
        // All of A's movements go in first, into an empty table, so they take numbers 1 to 40 in
        // the order of pasos. The lookup by number further down depends on this.
        for (const auto &[m, regenerada] : std::as_const(pasos))
            Post(m, regenerada ? QString() : QStringLiteral("SinRegeneracion"));
        for (const auto &[paso, regenerada] : std::as_const(pasos)) {
            // The copy differs from A's movement only in its article, so both ledgers have the
            // same rows in the same order.
            TDatosMovimiento m = paso;
            m.CodigoArticulo = QStringLiteral("B");
            Post(m, QStringLiteral("SinRegeneracion"));
            // The current movement is 0 here, so the walk is started by the point alone, while A's
            // posting did both steps in one call.
            if (regenerada) {
                ASSERT_TRUE(almacen->RegeneraMovimientos(QStringLiteral("B"), m.CodigoAlmacen, m.NumeroLote, m.Version,
                                                         m.Ubicacion, m.Fecha, m.Hora, 0, {}));
            }
        }
        EXPECT_EQ(BalancesArticulo(QStringLiteral("A")), BalancesArticulo(QStringLiteral("B")))
            << conmutadores.toStdString() << " rows left unregenerated";
        // From the last inventory with A's last row as the current movement,
        // against B regenerated from that inventory's point without one.
        Empresa(QStringLiteral("UPDATE MOVIMTO SET StockArticulo = 0, PrecioMedio = 0, StockAlmacen = 0, "
                               "StockLote = 0, StockVersion = 0, StockUbicacion = 0"));
        // Last in ledger order, by date, hour and number, which is not necessarily the last one
        // posted.
        const int ultima =
            EscalarEmpresa(QStringLiteral("SELECT TOP 1 Numero FROM MOVIMTO WHERE CodigoArticulo = 'A' ORDER BY "
                                          "Fecha DESC, Hora DESC, Numero DESC"))
                .toInt();
        // Guards the index below: numbers run from 1 and pasos from 0, so movement 40 is entry 39.
        ASSERT_TRUE(ultima >= 1 && ultima <= pasos.size());
        const TDatosMovimiento &m = pasos[ultima - 1].first;
        ASSERT_TRUE(almacen->RegeneraMovimientos(QStringLiteral("A"), m.CodigoAlmacen, m.NumeroLote, m.Version,
                                                 m.Ubicacion, m.Fecha, m.Hora, ultima,
                                                 QStringLiteral("DesdeUltimoInventario")));
        // B's inventory date is looked up first because the hour is asked for that date; together
        // they give the point that A's call finds by itself.
        const QDateTime inventario = almacen->FechaUltimoInventario(QStringLiteral("B"), Clock::Now());
        ASSERT_TRUE(almacen->RegeneraMovimientos(QStringLiteral("B"), m.CodigoAlmacen, m.NumeroLote, m.Version,
                                                 m.Ubicacion, inventario,
                                                 almacen->HoraInventario(QStringLiteral("B"), inventario), 0, {}));
        EXPECT_EQ(BalancesArticulo(QStringLiteral("A")), BalancesArticulo(QStringLiteral("B")))
            << conmutadores.toStdString() << " from the last inventory";
    }
}

// Another workstation's row appended to the article's ledger between two of
// a document's postings, each in its own transaction, is the row the second
// posting follows.
TEST_F(RegeneracionTest, ADocumentsPostingFollowsARowAnotherConnectionAppendedSinceItsLast)
{
    // Stays open across both postings, so anything it remembers from the first one is still there
    // when the second arrives.
    TMDAlmacen::TContabilizacionDocumento documento(*almacen);
    const int primera = Post(Mov(QStringLiteral("EC"), Decimal(10), Decimal(4), Decimal(40), Dia(5), Hora(10)));
    // Declared before the connection and handed to it by pointer, so it must outlive it.
    sql::FunctionHost anfitrion;
    sqlite3 *otra = nullptr;
    // Opens the company's database file directly, so the module hears nothing of what is written
    // here.
    ASSERT_EQ(sqlite3_open_v2(sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &otra,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // Waits up to five seconds for a lock instead of failing at once.
    sqlite3_busy_timeout(otra, 5000);
    // SQLite registers functions for each connection, so this one does not share those of the
    // engine's own connection.
    sql::InstallFunctions(otra, &anfitrion);
    // 5 more at 7 right after it: 15 in stock at a cost of 5.
    const QByteArray alta =
        QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, "
                       "CodigoAlmacen, Cantidad, Precio, Importe, NumeroDocumento, LineaDocumento, NumeroLote, "
                       "Version, Ubicacion, StockArticulo, PrecioMedio, StockAlmacen, StockLote, StockVersion, "
                       "StockUbicacion, Auto) SELECT Numero + 1, CodigoArticulo, Fecha, Hora, 'EC', CodigoCuenta, "
                       "CodigoAlmacen, 5, 7, 35, NumeroDocumento, LineaDocumento, NumeroLote, Version, Ubicacion, "
                       "15, 5, StockAlmacen, StockLote, StockVersion, StockUbicacion, Auto FROM MOVIMTO WHERE "
                       "Numero = %1")
            .arg(primera)
            .toUtf8();
    // The result is kept and checked only after closing, as a failed ASSERT returns at once and
    // would leave the connection open.
    const int resultado = sqlite3_exec(otra, alta.constData(), nullptr, nullptr, nullptr);
    sqlite3_close_v2(otra);
    ASSERT_EQ(resultado, SQLITE_OK);

    const int segunda = Post(Mov(QStringLiteral("SV"), Decimal(3), Decimal(9), Decimal(27), Dia(5), Hora(10, 1)));
    // The number must skip the one taken by the other connection.
    EXPECT_EQ(segunda, primera + 2);
    // 15 - 3 = 12 at a cost of 5, which makes the amount 15. Following the first posting instead
    // would give 7 units at a cost of 4.
    EXPECT_EQ(Cifra(segunda, QStringLiteral("StockArticulo")), Decimal(12));
    EXPECT_EQ(Cifra(segunda, QStringLiteral("PrecioMedio")), Decimal(5));
    EXPECT_EQ(Cifra(segunda, QStringLiteral("Importe")), Decimal(15));
    const QStringList posteado = Balances();
    EXPECT_EQ(almacen->RegeneraMovimientos(QStringLiteral("A|01/01/2024"), {}), QString());
    // A full regeneration changes nothing, so the balances written by hand and those of the second
    // posting agree with the rules.
    EXPECT_EQ(Balances(), posteado);
}

} // namespace
