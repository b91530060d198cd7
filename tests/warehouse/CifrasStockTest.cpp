// Stock figures and the warehouse's database functions: running balances,
// the walk over the ledger, the functions per row in SQL, the explosion of a
// structure and the last purchase price.
#include "AlmacenFixture.h"

#include <orders/MDCommonComercial.h>
#include <platform/base/Exception.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <support/ImprimirQString.h>
#include <warehouse/FuncionesAlmacen.h>

#include <QRandomGenerator>

using namespace qvn;
using namespace qvn::test;

namespace {

// Pins down with worked numbers what the stock balances, purchase prices and pending order figures
// must be, asking both the C++ methods of the warehouse module and the dbo functions that SQL
// statements call. A typical test sets the control switches with Parametros, posts movements built
// by En or Mov, and compares the answers as text through Texto or Funcion. With a dimension's
// switch on the figure comes from a running balance, with it off from a walk over the ledger, and
// several tests put the same question both ways. The fixtures further down derive from this one
// and add tables for structures, receipts and orders, so their SetUp has to run this one first.
class CifrasStockTest : public AlmacenFixture
{
protected:
    // The base fixture goes first because the company tables, the parameters and article A are all
    // built on what it prepares. A failed ASSERT leaves this function at once, so neither the
    // parameters nor the article are written over an incomplete set of tables.
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("CLIENTE"), QStringLiteral("MONEDA"), QStringLiteral("PARAGENE"),
                                      QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("LALBARAN"),
                                      QStringLiteral("OFERTA"), QStringLiteral("LOFERTA")}));
        Parametros();
        Articulo(QStringLiteral("A"));
    }

    // Builds a movement at unit price 1, so its amount equals its quantity. The minute goes up
    // with each call, which puts movements of the same day in the order they were built: the first
    // is at 8:01, the second at 8:02. Warehouse, batch and version stay empty unless given.
    TDatosMovimiento En(const char *Tipo, const char *Cantidad, int Dia_, const QString &Almacen = {},
                        const QString &Lote = {}, const QString &Version = {})
    {
        TDatosMovimiento m =
            Mov(QString::fromLatin1(Tipo), D(Cantidad), D("1"), D(Cantidad), Dia(Dia_), Hora(8, ++minuto_));
        m.CodigoAlmacen = Almacen;
        m.NumeroLote = Lote;
        m.Version = Version;
        return m;
    }
    // Normalising first makes the comparison one of value and not of scale, so a figure held as
    // 4.50 reads as 4.5.
    QString Texto(const Decimal &Valor) { return Valor.Normalized().ToString(); }
    // Asks through a SELECT, the way a report or another statement would. A result that can't be
    // read as a number, such as NULL, becomes -999, so it can't pass for an expected 0.
    QString Funcion(const QString &Llamada)
    {
        const QVariant valor = EscalarEmpresa(QStringLiteral("SELECT dbo.") + Llamada);
        return Decimal::FromVariant(valor).value_or(Decimal(-999)).Normalized().ToString();
    }

    // Starts again at 0 in every test, because GoogleTest builds a new fixture object for each
    // one.
    int minuto_ = 0;
};

TEST_F(CifrasStockTest, FunctionsAnswerPerRowOnTheCallersStatement)
{
    Post(Mov(QStringLiteral("EC"), D("10"), D("4"), D("40"), Dia(1), Hora(9)));
    Post(Mov(QStringLiteral("EC"), D("10"), D("5"), D("50"), Dia(2), Hora(9)));
    const int venta = Post(Mov(QStringLiteral("SV"), D("3"), D("0"), D("0"), Dia(3), Hora(9)));
    // The sale was posted with price and amount 0 and takes the average cost: (40 + 50) / 20 =
    // 4.5, and 3 x 4.5 = 13.5.
    EXPECT_EQ(Texto(Cifra(venta, QStringLiteral("Precio"))), QStringLiteral("4.5"));
    EXPECT_EQ(Texto(Cifra(venta, QStringLiteral("Importe"))), QStringLiteral("13.5"));
    EXPECT_EQ(Texto(almacen->StockArticulo(QStringLiteral("A"))), QStringLiteral("17"));
    // An article with no movements must still give a row with 0. A NULL would fail the >= 0
    // condition below and drop B from the list.
    Articulo(QStringLiteral("B"));

    QStringList filas;
    auto consulta = Conexion(QStringLiteral("Database"))
                        ->Prepare(QStringLiteral("SELECT Codigo, dbo.fnZembro_StockArticulo(Codigo) FROM ARTICULO "
                                                 "WHERE dbo.fnZembro_StockArticulo(Codigo) >= 0 ORDER BY Codigo"));
    consulta->Execute();
    while (consulta->Next())
        filas << consulta->Value(0).toString() + u'=' + Texto(*Decimal::FromVariant(consulta->Value(1)));
    EXPECT_EQ(filas, (QStringList{"A=17", "B=0"}));
    // The function also decides which rows count: A has 17 and passes, B has 0 and doesn't.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ARTICULO WHERE dbo.fnZembro_StockArticulo(Codigo) "
                                            "> 10"))
                  .toInt(),
              1);
}

// For an article of type 'Sin Stock' the type outranks the ledger: whichever dimension, date or
// route is asked, the answer is zero, even with movements posted and balances written on them.
TEST_F(CifrasStockTest, ArticlesWithoutStockAreZeroEverywhere)
{
    // With the four switches on, the figures by warehouse, batch, version and location can't be
    // zero merely because their dimension is off.
    Parametros(QStringLiteral("ControlAlmacenes = 'SI', ControlNumeroLote = 'SI', ControlVersion = 'SI', "
                              "ControlUbicaciones = 'SI'"));
    Articulo(QStringLiteral("S"), QStringLiteral("Sin Stock"));
    TDatosMovimiento m = En("EC", "5", 1, QStringLiteral("A1"), QStringLiteral("L1"), QStringLiteral("V1"));
    m.CodigoArticulo = QStringLiteral("S");
    m.Ubicacion = QStringLiteral("U1");
    Post(m);
    // Writes 5 by force into the stored balances. Whatever the posting left there, a function that
    // trusted these columns would now answer 5, so a zero can come only from the article's type.
    Empresa(QStringLiteral("UPDATE MOVIMTO SET StockArticulo = 5, StockAlmacen = 5, StockLote = 5, StockVersion = 5, "
                           "StockUbicacion = 5"));
    const QString s = QStringLiteral("S");
    const QDateTime hoy = Dia(9);
    // Starts at -1 so that the 0 checked later proves that StockLote wrote the movement number
    // itself.
    int numero = -1;
    const Decimal cifras[] = {
        almacen->StockArticulo(s),
        almacen->StockArticuloFecha(s, hoy),
        almacen->StockAlmacen(s, QStringLiteral("A1")),
        almacen->StockAlmacenFecha(s, QStringLiteral("A1"), hoy),
        almacen->StockLote(s, QStringLiteral("L1")),
        almacen->StockLote(s, QStringLiteral("L1"), numero),
        almacen->StockLoteFecha(s, QStringLiteral("L1"), hoy),
        almacen->StockVersion(s, QStringLiteral("V1")),
        almacen->StockVersionFecha(s, QStringLiteral("V1"), hoy),
        almacen->StockUbicacion(s, QStringLiteral("U1")),
        almacen->StockUbicacionFecha(s, QStringLiteral("U1"), hoy),
        almacen->StockArticulo(s, QStringLiteral("A1"), QStringLiteral("V1"), QStringLiteral("L1"), {}),
        almacen->StockArticuloFecha(s, QStringLiteral("A1"), {}, QStringLiteral("Todos"), QStringLiteral("Todas"), hoy),
    };
    for (const Decimal &cifra : cifras)
        EXPECT_TRUE(cifra.IsZero()) << cifra.ToString().toStdString();
    EXPECT_EQ(numero, 0);
    // The same rule seen from SQL, including the function that combines warehouse, version and
    // batch.
    for (const char *llamada :
         {"fnZembro_StockArticulo('S')", "fnZembro_StockAlmacen('S', 'A1')", "fnZembro_StockLote('S', 'L1')",
          "fnZembro_StockVersion('S', 'V1')", "fnZembro_Stock('S', 'A1', 'V1', 'L1')"})
        EXPECT_EQ(Funcion(QString::fromLatin1(llamada)), QStringLiteral("0")) << llamada;
}

// Four entries tell the dimensions apart: 10 in A1 with L1 and V1, 4 in A1 with V1, 3 in A2 with
// V1, and 2 in A1 with V2. Each expected figure is the sum of a different choice of them, so a
// filter lost or added shows in the number.
TEST_F(CifrasStockTest, CombinedStockDispatchesOrWalks)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI', ControlNumeroLote = 'SI', ControlVersion = 'SI'"));
    Post(En("EC", "10", 1, QStringLiteral("A1"), QStringLiteral("L1"), QStringLiteral("V1")));
    Post(En("EC", "4", 1, QStringLiteral("A1"), {}, QStringLiteral("V1")));
    Post(En("EC", "3", 1, QStringLiteral("A2"), {}, QStringLiteral("V1")));
    Post(En("EC", "2", 1, QStringLiteral("A1"), {}, QStringLiteral("V2")));
    // Leaves one unbatched row with NULL and the others as they were posted, so the blank batch
    // has to match both forms.
    Empresa(QStringLiteral("UPDATE MOVIMTO SET NumeroLote = NULL WHERE Cantidad = 4"));
    const QString a = QStringLiteral("A");
    // Warehouse and any batch: the warehouse's balance.
    EXPECT_EQ(Texto(almacen->StockArticulo(a, QStringLiteral("A1"), {}, QStringLiteral("Todos"), {})),
              QStringLiteral("16"));
    // Warehouse, version and the empty batch: only rows without batch (NULL included).
    EXPECT_EQ(Texto(almacen->StockArticulo(a, QStringLiteral("A1"), QStringLiteral("V1"), {}, {})),
              QStringLiteral("4"));
    // The SQL function takes article, warehouse, version and batch in that order. A1 with V1
    // leaves the rows of 10 and 4, and the batch argument picks between them: the empty one gives
    // 4, L1 gives 10.
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_Stock('A', 'A1', 'V1', '')")), QStringLiteral("4"));
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_Stock('A', 'A1', 'V1', 'L1')")), QStringLiteral("10"));
    // Only the blank batch: the blank batch's stock.
    EXPECT_EQ(Texto(almacen->StockArticulo(a, {}, {}, QStringLiteral("En Blanco"), {})),
              Texto(almacen->StockLote(a, {})));
    // The blank batch adds up over warehouses and versions: 4 + 3 + 2 = 9.
    EXPECT_EQ(Texto(almacen->StockLote(a, {})), QStringLiteral("9"));
    // A switch off drops its dimension.
    Parametros(QStringLiteral("ControlAlmacenes = 'NO', ControlNumeroLote = 'SI', ControlVersion = 'SI'"));
    // With warehouses off, A1 no longer narrows the figure and the version's whole balance is
    // given: 10 + 4 + 3 = 17. The empty batch doesn't narrow it here either, since the 10 of L1
    // are included.
    EXPECT_EQ(Texto(almacen->StockArticulo(a, QStringLiteral("A1"), QStringLiteral("V1"), {}, {})),
              QStringLiteral("17"));
}

// A count (I) replaces the balance before it, but a further count on the same day adds to the
// first, as when an article is counted in two places. So day 3 gives 10 + 5 = 15, not 5, and the
// 50 of day 1 are gone.
TEST_F(CifrasStockTest, TheWalkRestartsAtEachCountAndIgnoresWhatMovesNoStock)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI', ControlNumeroLote = 'SI'"));
    const QString a = QStringLiteral("A"), w = QStringLiteral("A1"), l = QStringLiteral("L1");
    Post(En("EC", "50", 1, w, l));
    Post(En("I", "10", 3, w, l));
    Post(En("I", "5", 3, w, l));
    Post(En("SV", "3", 4, w, l));
    // These three types are posted between the sale and the next purchase and must leave the
    // balance alone: day 4 stays at 15 - 3 = 12.
    Post(En("EEX", "5", 4, w, l));
    Post(En("SEX", "2", 4, w, l));
    Post(En("EDF", "2", 4, w, l));
    Post(En("EC", "4", 5, w, l));
    Post(En("I", "7", 6, w, l));
    // Giving warehouse and batch together asks for a combination, and the date cuts the walk at
    // that day. Reading day after day shows the balance after each step: 50, 15, 12, 12 + 4 = 16,
    // and 7 once the last count restarts it.
    const auto en = [&](int D_) { return Texto(almacen->StockArticuloFecha(a, w, {}, l, {}, Dia(D_))); };
    EXPECT_EQ(en(2), QStringLiteral("50"));
    EXPECT_EQ(en(3), QStringLiteral("15"));
    EXPECT_EQ(en(4), QStringLiteral("12"));
    EXPECT_EQ(en(5), QStringLiteral("16"));
    EXPECT_EQ(en(6), QStringLiteral("7"));
    // Each dimension's function without its switch walks the same rows.
    Parametros(QStringLiteral("ControlAlmacenes = 'NO', ControlNumeroLote = 'NO'"));
    // Without a date the walk runs to the end of the ledger, so it gives the 7 of the last count.
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_StockAlmacen('A', 'A1')")), QStringLiteral("7"));
}

// A count in one warehouse must replace that warehouse's share of the article's balance and leave
// the others' stock in place.
TEST_F(CifrasStockTest, InventoryOfAWarehouseWithTheSwitchOnAndOff)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI'"));
    Post(En("EC", "6", 1, QStringLiteral("A1")));
    Post(En("EC", "14", 1, QStringLiteral("A2")));
    TDatosMovimiento cuenta = En("I", "5", 2, QStringLiteral("A1"));
    const int primera = Post(cuenta);
    // The record keeps its day, time and warehouse, so this is a second count of A1 on the same
    // day and adds to the first instead of replacing it.
    cuenta.Cantidad = D("3");
    const int segunda = Post(cuenta);
    // The article had 6 + 14 = 20. The first count turns A1's 6 into 5, giving 19, and the second
    // adds 3, giving 22. Restarting the whole article at the count would have lost the 14 of A2.
    EXPECT_EQ(Texto(Cifra(primera, QStringLiteral("StockArticulo"))), QStringLiteral("19"));
    EXPECT_EQ(Texto(Cifra(segunda, QStringLiteral("StockArticulo"))), QStringLiteral("22"));
    // A1 holds 5 + 3 = 8 by its balance, and the walk with the switch off must reach the same
    // figure.
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_StockAlmacen('A', 'A1')")), QStringLiteral("8"));
    Parametros(QStringLiteral("ControlAlmacenes = 'NO'"));
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_StockAlmacen('A', 'A1')")), QStringLiteral("8"));
}

// Compares two ways of reaching one figure over random ledgers, with no expected numbers written
// down. A change to the rules for running balances that isn't made in the walk as well, or the
// reverse, shows up as two lists that differ.
TEST_F(CifrasStockTest, EachFunctionWithItsSwitchOnEqualsTheWalkWithItOff)
{
    // The random index below is bounded by 15, the length of this list, so a type added or removed
    // needs that bound changed too. Counts (I) are left out; the two tests above cover them.
    const char *tipos[] = {"EC",  "EI", "R",  "EDE", "EDV", "ET",  "EDF", "EEX",
                           "SEX", "SV", "SI", "ST",  "SOF", "SDF", "SDC"};
    const QString almacenes[] = {QStringLiteral("A1"), QStringLiteral("A2")};
    // The empty batch is asked for like the others, and the one with an apostrophe checks that a
    // quote in the data survives both posting and lookup.
    const QString lotes[] = {QString(), QStringLiteral("L1"), QStringLiteral("L'7")};
    const QString versiones[] = {QString(), QStringLiteral("V1")};
    // The fixed seed lets a failure be repeated by running the test again.
    QRandomGenerator azar(50);
    for (int articulo = 0; articulo < 3; ++articulo) {
        const QString codigo = QStringLiteral("P%1").arg(articulo);
        Articulo(codigo);
        // Has to be set again for each article, because the pass before ended with the default
        // parameters.
        Parametros(QStringLiteral("ControlAlmacenes = 'SI', ControlNumeroLote = 'SI', ControlVersion = 'SI'"));
        for (int i = 0; i < 25; ++i) {
            // Days fall between 1 and 20 in no order, so many movements are posted behind later
            // ones. The stored balances agree with the walk only if such an insertion also
            // corrects the rows that follow it.
            TDatosMovimiento m =
                Mov(QString::fromLatin1(tipos[azar.bounded(15)]), Decimal(static_cast<int>(azar.bounded(1, 20))),
                    D("2"), D("10"), Dia(1 + azar.bounded(20)), Hora(azar.bounded(24), azar.bounded(60)), codigo);
            m.CodigoAlmacen = almacenes[azar.bounded(2)];
            m.NumeroLote = lotes[azar.bounded(3)];
            m.Version = versiones[azar.bounded(2)];
            Post(m);
        }
        // The calls are built once and asked twice, so both lists hold the same questions in the
        // same order.
        QStringList llamadas;
        for (const QString &a : almacenes)
            llamadas << QStringLiteral("fnZembro_StockAlmacen('%1', '%2')").arg(codigo, a);
        // The call is SQL text, so the apostrophe is doubled: L'7 goes in as 'L''7'.
        for (const QString &l : lotes)
            llamadas << QStringLiteral("fnZembro_StockLote('%1', '%2')").arg(codigo, QString(l).replace(u'\'', "''"));
        for (const QString &v : versiones)
            llamadas << QStringLiteral("fnZembro_StockVersion('%1', '%2')").arg(codigo, v);
        QStringList conBalance, recorriendo;
        for (const QString &llamada : llamadas)
            conBalance << Funcion(llamada);
        // Back to the default parameters, where the dimension switches are off. Nothing is posted
        // between the two readings, so a difference can come only from the way of calculating.
        Parametros();
        for (const QString &llamada : llamadas)
            recorriendo << Funcion(llamada);
        EXPECT_EQ(conBalance, recorriendo) << codigo.toStdString();
    }
}

// A batch with a tiny remainder counts as used up, and no movement number is given for it. The
// rounding belongs to the batch figure alone: the article still shows 1.00005 - 1 = 0.00005.
TEST_F(CifrasStockTest, BatchFiguresNearZeroAreZero)
{
    Parametros(QStringLiteral("ControlNumeroLote = 'SI'"));
    Post(En("EC", "1.00005", 1, {}, QStringLiteral("L1")));
    const int venta = Post(En("SV", "1", 2, {}, QStringLiteral("L1")));
    int numero = -1;
    EXPECT_TRUE(almacen->StockLote(QStringLiteral("A"), QStringLiteral("L1"), numero).IsZero());
    EXPECT_EQ(numero, 0);
    EXPECT_TRUE(almacen->StockLoteFecha(QStringLiteral("A"), QStringLiteral("L1"), Dia(3), numero).IsZero());
    EXPECT_EQ(numero, 0);
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_StockLote('A', 'L1')")), QStringLiteral("0"));
    EXPECT_EQ(Texto(almacen->StockArticulo(QStringLiteral("A"))), QStringLiteral("0.00005"));
    Post(En("EC", "2", 3, {}, QStringLiteral("L1")));
    // The remainder was hidden, not discarded: with 2 more the batch holds 2.00005. The number
    // given now belongs to a movement later than the sale.
    EXPECT_EQ(Texto(almacen->StockLote(QStringLiteral("A"), QStringLiteral("L1"), numero)), QStringLiteral("2.00005"));
    EXPECT_GT(numero, venta);
}

TEST_F(CifrasStockTest, DatedFiguresCountTheWholeDay)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI', ControlVersion = 'SI', ControlUbicaciones = 'SI'"));
    TDatosMovimiento m = En("EC", "5", 2, QStringLiteral("A1"), {}, QStringLiteral("V1"));
    m.Ubicacion = QStringLiteral("U1");
    // Replaces the time set by En with the last second of the day. A cut at the midnight that
    // starts day 2 would miss this entry and give 0.
    m.Hora = Hora(23, 59, 59);
    const int entrada = Post(m);
    Post(En("SV", "1", 3, QStringLiteral("A1"), {}, QStringLiteral("V1")));
    int numero = 0;
    EXPECT_EQ(Texto(almacen->StockArticuloFecha(QStringLiteral("A"), Dia(2))), QStringLiteral("5"));
    EXPECT_EQ(Texto(almacen->StockAlmacenFecha(QStringLiteral("A"), QStringLiteral("A1"), Dia(2))),
              QStringLiteral("5"));
    EXPECT_EQ(Texto(almacen->StockVersionFecha(QStringLiteral("A"), QStringLiteral("V1"), Dia(2), numero)),
              QStringLiteral("5"));
    // Along with the figure comes the number of the movement it stands on, here the entry of day 2
    // and not the sale of day 3.
    EXPECT_EQ(numero, entrada);
    EXPECT_EQ(Texto(almacen->StockUbicacionFecha(QStringLiteral("A"), QStringLiteral("U1"), Dia(2))),
              QStringLiteral("5"));
    // The day before the entry has nothing, while the undated figure below takes in the sale too:
    // 5 - 1 = 4.
    EXPECT_TRUE(almacen->StockArticuloFecha(QStringLiteral("A"), Dia(1)).IsZero());
    EXPECT_EQ(Texto(almacen->StockVersion(QStringLiteral("A"), QStringLiteral("V1"))), QStringLiteral("4"));
}

// Only some types count as a movement for these dates. The count of day 5 and the R of day 6 come
// later but are passed over, so the article's last date is the sale of day 3, and for A1 the
// purchase of day 2, as that sale was in A2.
TEST_F(CifrasStockTest, LastMovementDatesAndBatchAttributes)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI', ControlNumeroLote = 'SI'"));
    TDatosMovimiento m = En("EC", "5", 2, QStringLiteral("A1"), QStringLiteral("L1"), QStringLiteral("V2"));
    m.FechaCaducidad = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
    Post(m);
    Post(En("SV", "1", 3, QStringLiteral("A2"), QStringLiteral("L1"), QStringLiteral("V1")));
    Post(En("I", "4", 5, QStringLiteral("A1"), QStringLiteral("L1")));
    Post(En("R", "1", 6, QStringLiteral("A1"), QStringLiteral("L1")));
    const QString a = QStringLiteral("A");
    EXPECT_EQ(almacen->FechaUltimoMovimiento(a).date(), QDate(2024, 1, 3));
    EXPECT_EQ(almacen->FechaUltimoMovimientoAlmacen(a, QStringLiteral("A1")).date(), QDate(2024, 1, 2));
    EXPECT_EQ(almacen->FechaCaducidadLote(a, QStringLiteral("L1")).date(), QDate(2025, 6, 30));
    // The version comes from the purchase that brought the batch in, not from the later sale with
    // V1 or the later rows without version.
    EXPECT_EQ(almacen->VersionLote(a, QStringLiteral("L1")), QStringLiteral("V2"));
    // An article with no movements gives an invalid date, which callers have to test before using
    // it.
    EXPECT_FALSE(almacen->FechaUltimoMovimiento(QStringLiteral("X")).isValid());
}

TEST_F(CifrasStockTest, ReservedBatchesMatchTheirTextLiterally)
{
    EXPECT_FALSE(almacen->EsLoteReservado(QStringLiteral("A"), QStringLiteral("L1"))); // no production orders yet
    Empresa(QStringLiteral("CREATE TABLE ORDEN (Numero INTEGER PRIMARY KEY, Situacion VARCHAR(20), "
                           "NumerosLoteReservados VARCHAR(200))"));
    // An order holds its reserved batches as one text of article;batch pairs separated by blanks.
    // L1 is there for B and not for A, and L2 belongs to a closed order, so neither is reserved
    // for A.
    Empresa(QStringLiteral("INSERT INTO ORDEN VALUES (1, 'Abierta', 'B;L1 A;L''7 '), (2, 'Cerrada', 'A;L2'), "
                           "(3, 'Abierta', 'A;L_9 A;L[x]')"));
    // The characters %, _ and [ ] would be wildcards in a LIKE and must stand for themselves: L%
    // finds nothing, and LX9 isn't taken for L_9. The plain L is found because the text looked
    // for, A;L, occurs inside A;L'7, so the start of a reserved batch counts as reserved too.
    const struct
    {
        const char *Lote;
        bool Reservado;
    } casos[] = {{"L'7", true}, {"L1", false},  {"L2", false},  {"L%", false},
                 {"L_9", true}, {"LX9", false}, {"L[x]", true}, {"L", true}};
    for (const auto &c : casos)
        EXPECT_EQ(almacen->EsLoteReservado(QStringLiteral("A"), QString::fromUtf8(c.Lote)), c.Reservado) << c.Lote;
    // Without an article there is nothing to look for, although ;L1 does occur in the text of
    // order 1.
    EXPECT_FALSE(almacen->EsLoteReservado({}, QStringLiteral("L1")));
}

TEST_F(CifrasStockTest, ConsignmentCountsEachCustomersWarehouseOnce)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI', ControlVersion = 'SI'"));
    // Customers 1 and 2 share C1, so adding up customer by customer would give 10 + 10 + 4 = 24
    // instead of 14. Customer 4 has no consignment warehouse, and the 100 in G belong to no
    // customer, so they stay out.
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CodigoAlmacenConsignacion) VALUES (1, 'Uno', 'C1'), "
                           "(2, 'Dos', 'C1'), (3, 'Tres', 'C2'), (4, 'Cuatro', '')"));
    Post(En("EC", "10", 1, QStringLiteral("C1"), {}, QStringLiteral("V1")));
    Post(En("EC", "4", 1, QStringLiteral("C2"), {}, QStringLiteral("V2")));
    Post(En("EC", "100", 1, QStringLiteral("G")));
    EXPECT_EQ(Texto(almacen->StockConsignacion(QStringLiteral("A"), QStringLiteral("Todas"))), QStringLiteral("14"));
    EXPECT_EQ(Texto(almacen->StockConsignacion(QStringLiteral("A"), QStringLiteral("V2"))), QStringLiteral("4"));
}

TEST_F(CifrasStockTest, MissingTablesAnswerZeroAndTheBatchLookupFailsLoudly)
{
    // A function whose tables don't exist answers 0, so a statement that calls it for many rows
    // isn't broken by it.
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_CantidadPteRecibirPedido(1, 1)")), QStringLiteral("0"));
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_ImportePteRecibirPedido(1, 1)")), QStringLiteral("0"));
    EXPECT_EQ(almacen->UltimoDocumentoEntrada(QStringLiteral("A")), 0);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    // Without the ledger the two lookups part ways: the batch one aborts with a message naming the
    // article, while the warehouse one further down answers zero. Neither shows a message to the
    // user.
    Empresa(QStringLiteral("DROP TABLE MOVIMTO"));
    int numero = -1;
    try {
        almacen->StockLote(QStringLiteral("A"), QStringLiteral("L1"), numero);
        ADD_FAILURE() << "no abort";
    } catch (const EAbort &e) {
        EXPECT_STREQ(e.what(), "Error localizando el stock del artículo A");
    }
    // The number is cleared even though the call aborted, so a caller that catches the exception
    // doesn't keep the earlier -1.
    EXPECT_EQ(numero, 0);
    EXPECT_TRUE(almacen->StockAlmacen(QStringLiteral("A"), QStringLiteral("A1")).IsZero());
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

// Adds a structure of two levels: K takes 2 of A and 1 of the sub-assembly S by route R, and S by
// that route takes 3 of B.
class ExplosionTest : public CifrasStockTest
{
protected:
    void SetUp() override
    {
        CifrasStockTest::SetUp();
        Empresa(QStringLiteral("CREATE TABLE COMPONEN (CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), "
                               "NumeroSecuencia INTEGER, CodigoComponente VARCHAR(30), CodigoRutaComponente "
                               "VARCHAR(10), Cantidad DECIMAL(28,8), Tipo VARCHAR(20))"));
        Empresa(QStringLiteral("INSERT INTO COMPONEN VALUES ('K', '', 1, 'A', '', 2, 'Pieza'), "
                               "('K', '', 2, 'S', 'R', 1, 'Conjunto'), ('S', 'R', 1, 'B', '', 3, 'Pieza')"));
    }
    // The condition is appended to the SQL text as it comes, so it has to start with a blank.
    // There is no ORDER BY: the expected lists also fix the order in which the function gives its
    // rows.
    QStringList Explosion(const QString &Condicion = {})
    {
        QStringList filas;
        auto consulta =
            Conexion(QStringLiteral("Database"))
                ->Prepare(
                    QStringLiteral("SELECT CodigoArticulo, Cantidad FROM fnZembro_ExplosionComponentes('K', '')") +
                    Condicion);
        consulta->Execute();
        while (consulta->Next())
            filas << consulta->Value(0).toString() + u' ' + Texto(*Decimal::FromVariant(consulta->Value(1)));
        return filas;
    }
};

TEST_F(ExplosionTest, SubAssembliesAreListedAndExpanded)
{
    // S has its own row ahead of its parts, and B's quantity is carried up to K: 1 x 3 = 3. The
    // condition then works on the finished rows, so leaving out S doesn't lose B.
    EXPECT_EQ(Explosion(), (QStringList{"A 2", "S 1", "B 3"}));
    EXPECT_EQ(Explosion(QStringLiteral(" WHERE Tipo <> 'Conjunto'")), (QStringList{"A 2", "B 3"}));
}

TEST_F(ExplosionTest, AStructureThatHoldsItselfFailsNamingTheArticle)
{
    // Closes the loop K, S, K. The expansion has to notice it and stop with an error, as following
    // the components would have no end.
    Empresa(QStringLiteral("INSERT INTO COMPONEN VALUES ('S', 'R', 2, 'K', '', 1, 'Conjunto')"));
    try {
        Explosion(QStringLiteral(" WHERE Tipo <> 'Conjunto'"));
        ADD_FAILURE() << "no error";
    } catch (const sql::SqlError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("artículo K"))) << e.what();
    }
    // The kit sale that asked for it is refused whole.
    Parametros(QStringLiteral("MontajeAutomatico = 'SI'"));
    // Until now K existed only in the structure; to be sold it needs its article record, with
    // automatic assembly on in both the parameters and the article.
    Articulo(QStringLiteral("K"));
    Empresa(QStringLiteral("UPDATE ARTICULO SET MontajeAutomatico = 'SI' WHERE Codigo = 'K'"));
    TDatosMovimiento m = Mov(QStringLiteral("SV"), D("1"), D("1"), D("1"), Dia(1), Hora(9), QStringLiteral("K"));
    int numero = -1;
    EXPECT_FALSE(almacen->ActualizarMovimiento(0, m, numero));
    // No row at all may remain, neither the sale nor movements of components posted before the
    // loop was found.
    EXPECT_EQ(Filas(), 0);
}

// The article's purchase price is 9 and its standard price 3, values that no purchase in the test
// uses, so the number returned tells which source it came from.
class PrecioCompraTest : public CifrasStockTest
{
protected:
    void SetUp() override
    {
        CifrasStockTest::SetUp();
        Empresa(QStringLiteral("UPDATE ARTICULO SET PrecioCompra = 9, PrecioStandard = 3 WHERE Codigo = 'A'"));
        Empresa(QStringLiteral("CREATE TABLE ENTRADA (NumeroRegistro INTEGER PRIMARY KEY, Cambio DECIMAL(18,6))"));
        Empresa(QStringLiteral("CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea INTEGER, Cantidad DECIMAL(18,6), "
                               "Cantidad2 DECIMAL(18,6), Precio DECIMAL(18,6), Dto1 DECIMAL(9,2), Dto2 DECIMAL(9,2), "
                               "Dto3 DECIMAL(9,2))"));
    }
    int Compra(int Dia_, int Proveedor, int Documento, const char *Precio)
    {
        TDatosMovimiento m =
            Mov(QStringLiteral("EC"), D("10"), D(Precio), D("10") * D(Precio), Dia(Dia_), Hora(9), QStringLiteral("A"));
        m.CodigoCuenta = Proveedor;
        m.NumeroDocumento = Documento;
        m.LineaDocumento = 1;
        return Post(m);
    }
};

TEST_F(PrecioCompraTest, TheLastPurchaseNetOfTheReceiptLine)
{
    const QString a = QStringLiteral("A");
    // With no purchases yet, the last price falls back on PrecioCompra and the average cost on
    // PrecioStandard.
    EXPECT_EQ(Texto(almacen->UltimoPrecioCompra(a)), QStringLiteral("9"));
    EXPECT_EQ(Texto(almacen->PrecioMedioFecha(a, Dia(1))), QStringLiteral("3"));
    Compra(5, 7, 70, "10");
    Empresa(QStringLiteral("INSERT INTO ENTRADA VALUES (70, 1)"));
    Empresa(QStringLiteral("INSERT INTO LENTRADA VALUES (70, 1, 10, 0, 12, 10, 0, 0)"));
    // The receipt line wins over the entry's own 10: 12 less 10% is 10.8, and PrecioBruto asks for
    // the 12 before the discount.
    EXPECT_EQ(Texto(almacen->UltimoPrecioCompra(a)), QStringLiteral("10.8"));
    EXPECT_EQ(Texto(almacen->UltimoPrecioCompra(a, QStringLiteral("PrecioBruto"))), QStringLiteral("12"));
    EXPECT_EQ(almacen->UltimoDocumentoEntrada(a), 70);
    // A second unit on the line: the price per stock unit.
    Empresa(QStringLiteral("UPDATE LENTRADA SET Cantidad = 100, Cantidad2 = 50, Precio = 2, Dto1 = 0"));
    // The line's amount is 100 x 2 = 200, shared among the 50 of the second quantity: 4 each.
    EXPECT_EQ(Texto(almacen->UltimoPrecioCompra(a)), QStringLiteral("4"));
    // The receipt line gone: the entry's own price.
    Empresa(QStringLiteral("DELETE FROM LENTRADA"));
    EXPECT_EQ(Texto(almacen->UltimoPrecioCompra(a)), QStringLiteral("10"));
    // By date and supplier.
    Compra(8, 8, 80, "11");
    // Two purchases now stand, 10 on day 5 from supplier 7 and 11 on day 8 from supplier 8. Up to
    // day 6 the first is the last one, and supplier 7 also gives 10. Supplier 0 means no filter
    // and gives 11. Supplier 99, or a date before both purchases, finds none and falls back on the
    // article's 9.
    EXPECT_EQ(Texto(almacen->UltimoPrecioCompra(a, Dia(6), QString())), QStringLiteral("10"));
    EXPECT_EQ(Texto(almacen->UltimoPrecioCompra(a, {}, 7, QString())), QStringLiteral("10"));
    EXPECT_EQ(Texto(almacen->UltimoPrecioCompra(a, {}, 0, QString())), QStringLiteral("11"));
    EXPECT_EQ(Texto(almacen->UltimoPrecioCompra(a, {}, 99, QString())), QStringLiteral("9"));
    EXPECT_EQ(Texto(almacen->UltimoPrecioCompra(a, Dia(2), QString())), QStringLiteral("9"));
}

// Sets up one order line of 10 at 5 with a 10% discount, of which 4 have been shipped.
class PedidoPendienteTest : public CifrasStockTest
{
protected:
    void SetUp() override
    {
        CifrasStockTest::SetUp();
        RegistrarFuncionesEstadoPedido();
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2)"));
        Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, CodigoMoneda, Cambio) VALUES "
                               "(1, 57, 1, 1)"));
        Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Precio, Dto1, "
                               "Dto2, Dto3, Estado) VALUES (1, 1, 'A', 10, 5, 10, 0, 0, 'Pendiente')"));
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, Cantidad) "
                               "VALUES (1, 1, 1, 1, 4)"));
    }
};

TEST_F(PedidoPendienteTest, PendingAmountAtTheOrdersRate)
{
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_CantidadPteEnviarPedido(1, 1)")), QStringLiteral("6"));
    // What is pending is worth 6 x 5 x 0.9 = 27 in the order's currency. A rate of 2 multiplies it
    // to 54, or divides it to 13.5 when the parameters say rates are inverted. A rate of 0 leaves
    // the 27 as it is, so there is no division by zero.
    const struct
    {
        const char *Cambio;
        const char *Invertido;
        const char *Importe;
    } casos[] = {{"1", "NO", "27"}, {"2", "NO", "54"}, {"2", "SI", "13.5"}, {"0", "SI", "27"}};
    Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase) VALUES (1, 1)"));
    for (const auto &c : casos) {
        Empresa(QStringLiteral("UPDATE PEDIDO SET Cambio = ?"), {QString::fromLatin1(c.Cambio)});
        Empresa(QStringLiteral("UPDATE PARAGENE SET TipoCambioInvertido = ?"), {QString::fromLatin1(c.Invertido)});
        EXPECT_EQ(Texto(almacen->ImportePteEnviarPedido(1, 1)), QString::fromLatin1(c.Importe)) << c.Cambio;
        // In the order's own currency the amount mustn't change with the rate or its direction.
        EXPECT_EQ(Texto(almacen->ImportePteEnviarPedido(1, 1, QStringLiteral("MonedaOriginal"))), QStringLiteral("27"));
    }
    // Shipping 12 of 10 leaves 0 pending and not -2, and the amount follows.
    Empresa(QStringLiteral("UPDATE LALBARAN SET Cantidad = 12"));
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_CantidadPteEnviarPedido(1, 1)")), QStringLiteral("0"));
    EXPECT_TRUE(almacen->ImportePteEnviarPedido(1, 1).IsZero());
    // Goes back to a shipment below the quantity, so that 9 would be pending and the 0 that
    // follows can be due only to the cancelled state.
    Empresa(QStringLiteral("UPDATE LALBARAN SET Cantidad = 1"));
    Empresa(QStringLiteral("UPDATE LPEDIDO SET Estado = 'Anulado'"));
    EXPECT_EQ(Funcion(QStringLiteral("fnZembro_CantidadPteEnviarPedido(1, 1)")), QStringLiteral("0"));
}

// What a line has still to ship, to the decimals of its quantity or of what was shipped, whichever has more,
// alike from variants and from figures held already.
TEST(CantidadPteEnviarLinea, TheQuantityLessWhatWasShippedToTheDecimalsOfEither)
{
    // Besides the plain subtraction, these cases fix that shipping too much and a negative
    // quantity both give 0, that a finished or cancelled line has nothing pending, and that blanks
    // after the state don't matter. 10 less 0.000 gives 10.000, taking its three decimals from
    // what was shipped.
    const struct
    {
        const char *Estado, *Cantidad, *Enviada; // nothing shipped: nullptr
        const char *Pendiente;
    } casos[] = {
        {"Pendiente", "10.50", nullptr, "10.50"}, {"Pendiente", "10.50", "0", "10.50"},
        {"Pendiente", "10", "0.000", "10.000"},   {"Pendiente", "10", "4.5", "5.5"},
        {"Pendiente", "10", "12", "0"},           {"Pendiente", "-3", nullptr, "0"},
        {"Terminado  ", "10", nullptr, "0"},      {"Anulado", "10", "0", "0"},
    };
    for (const auto &c : casos) {
        const Decimal cantidad = Decimal::FromString(QString::fromLatin1(c.Cantidad));
        // Nothing shipped reaches the two overloads in different forms: as a default Decimal here
        // and as a null QVariant below. Both must give the same text.
        const Decimal enviada = c.Enviada ? Decimal::FromString(QString::fromLatin1(c.Enviada)) : Decimal();
        const QString estado = QString::fromLatin1(c.Estado);
        // Compared without normalising, unlike the other tests, because the number of decimals is
        // part of what is checked.
        EXPECT_EQ(CantidadPteEnviarLinea(estado, cantidad, enviada).ToString(), QString::fromLatin1(c.Pendiente))
            << c.Cantidad << " " << (c.Enviada ? c.Enviada : "-");
        EXPECT_EQ(
            CantidadPteEnviarLinea(QVariant(estado), cantidad.ToVariant(), c.Enviada ? enviada.ToVariant() : QVariant())
                .ToString(),
            QString::fromLatin1(c.Pendiente))
            << c.Cantidad << " " << (c.Enviada ? c.Enviada : "-");
    }
}

} // namespace
