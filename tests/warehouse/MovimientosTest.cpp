// Posting, changing and deleting movements: what each article behaviour and
// option writes, warehouses asked for and registered, batches and serial
// numbers, a failure leaving nothing of the call, and the caller's transaction.
#include "AlmacenFixture.h"

#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <platform/sql/SqlEngine.h>

#include <sqlite3.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks what posting, changing and deleting movements leave in MOVIMTO and in the tables of
// articles and warehouses. SetUp gives each test default parameters and a plain article A; tests
// then switch on options, post through the fixture's Post or call almacen directly, and read
// single figures back by movement number. Many expectations rest on running balances: rows of an
// article are ordered by date and hour, and a row put in, moved or removed rewrites the balances
// after it. The hour passed to Compra is therefore what places a row in that order, whatever the
// order of the calls.
class MovimientosTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        Parametros();
        Articulo(QStringLiteral("A"));
    }
    // Price 4 and the matching amount, so the default is 10 units for 40. Figures are given as
    // text and turned into decimals, which lets them be compared exactly.
    TDatosMovimiento Compra(const char *Cantidad = "10", int H = 9)
    {
        return Mov(QStringLiteral("EC"), D(Cantidad), D("4"), D(Cantidad) * D("4"), Dia(), Hora(H));
    }
};

TEST_F(MovimientosTest, TheArticlesBehaviourDecidesWhatIsWritten)
{
    Articulo(QStringLiteral("NADA"), QStringLiteral("Sin Movimientos"));
    Articulo(QStringLiteral("SINSTOCK"), QStringLiteral("Sin Stock"));
    int numero = -1;
    TDatosMovimiento m = Compra();
    // An article without movements, an empty code and an OF: code all count as success with
    // nothing to write: the call returns true, sets the number to 0 and adds no row.
    for (const QString &codigo : {QStringLiteral("NADA"), QString(), QStringLiteral("OF:1234")}) {
        m.CodigoArticulo = codigo;
        EXPECT_TRUE(almacen->InsertarMovimiento(m, {}, numero));
        EXPECT_EQ(numero, 0);
    }
    EXPECT_EQ(Filas(), 0);

    m.CodigoArticulo = QStringLiteral("SINSTOCK");
    // An article without stock still gets its row; only the balance stays at 0.
    const int sinStock = Post(m);
    EXPECT_EQ(Cifra(sinStock, QStringLiteral("StockArticulo")), D("0"));
    EXPECT_EQ(Campo(sinStock, QStringLiteral("Auto")).toString(), QStringLiteral("SI"));

    const int primero = Post(Compra("10", 9));
    // This entry lies an hour before the previous one. A regeneration would give 5 here and 15 in
    // the 9 o'clock row; without it the new row keeps 0 and the other its 10.
    const int sinRegenerar = Post(Compra("5", 8), QStringLiteral("SinRegeneracion"));
    EXPECT_EQ(Cifra(sinRegenerar, QStringLiteral("StockArticulo")), D("0"));
    EXPECT_EQ(Cifra(primero, QStringLiteral("StockArticulo")), D("10"));
    EXPECT_EQ(sinRegenerar, primero + 1);
}

TEST_F(MovimientosTest, TheMainRoadsStockEntry)
{
    Articulo(QStringLiteral("A-001"));
    const int numero =
        Post(Mov(QStringLiteral("EC"), D("100"), D("6.00"), D("600.00"), Dia(), Hora(10), QStringLiteral("A-001")));
    EXPECT_EQ(numero, 1);
    EXPECT_EQ(Campo(1, QStringLiteral("TipoMovimiento")).toString(), QStringLiteral("EC"));
    EXPECT_EQ(Cifra(1, QStringLiteral("Cantidad")), D("100"));
    EXPECT_EQ(Cifra(1, QStringLiteral("Importe")), D("600.00"));
    EXPECT_EQ(Cifra(1, QStringLiteral("StockArticulo")), D("100"));
    // The average price comes from amount over quantity: 600 / 100 = 6.
    EXPECT_EQ(Cifra(1, QStringLiteral("PrecioMedio")), D("6"));
}

TEST_F(MovimientosTest, AWarehouseIsAskedForAndANewOneRegistered)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI'"));
    // The movement names no warehouse, so posting has to ask. The code answered is not on file,
    // which makes the same posting create the warehouse and also the article's row in ALMACEN.
    mensajes.Respuestas = {QStringLiteral("NUEVO")};
    const int numero = Post(Compra());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("P")),
              QStringList{QStringLiteral(
                  "El movimiento del artículo A no tiene el almacén asignado. Introduzca el código por favor: ")});
    EXPECT_EQ(Campo(numero, QStringLiteral("CodigoAlmacen")).toString(), QStringLiteral("NUEVO"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM NALMACEN WHERE Codigo = 'NUEVO'")).toString(),
              QStringLiteral("Almacén NUEVO"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ALMACEN WHERE CodigoArticulo = 'A'")).toInt(), 1);

    // An unanswered prompt (or a silent process) ends the posting, nothing written.
    int otro = -1;
    // The only queued answer was used by the first posting. This one gets none, so otro goes from
    // -1 to 0 and the row count stays at 1.
    EXPECT_FALSE(almacen->InsertarMovimiento(Compra(), {}, otro));
    EXPECT_EQ(otro, 0);
    EXPECT_EQ(Filas(), 1);
}

TEST_F(MovimientosTest, AnExistingWarehouseInsideTheCallersTransactionStillCommits)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI'"));
    Empresa(QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre) VALUES ('W', 'W')"));
    mensajes.Respuestas = {QStringLiteral("W")};
    {
        // The posting runs inside a transaction it does not own and must leave it able to commit.
        // The counts are read after the block closes; one warehouse means that W was found and not
        // added again.
        TTransaccion transaccion(ConexionServicio(ConexionDatabase));
        Post(Compra());
        ASSERT_TRUE(transaccion.Finalizar());
    }
    EXPECT_EQ(Filas(), 1);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM NALMACEN")).toInt(), 1);
}

TEST_F(MovimientosTest, AMissingArticleIsCreatedWhenRegisteredInAWarehouse)
{
    ASSERT_TRUE(almacen->AltaArticuloAlmacen(QStringLiteral("NUEVO"), QStringLiteral("W")));
    // The repeated call must succeed too and add no second ALMACEN row, so callers need not check
    // first whether the article is registered.
    ASSERT_TRUE(almacen->AltaArticuloAlmacen(QStringLiteral("NUEVO"), QStringLiteral("W")));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = 'NUEVO'")).toString(),
              QStringLiteral("Descripción auto NUEVO"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ALMACEN")).toInt(), 1);
}

TEST_F(MovimientosTest, SerialNumbersOfAProductionEntry)
{
    Parametros(QStringLiteral("ControlNumeroLote = 'SI', PrefijoNLote = '', ContadorNLote = 0"));
    Empresa(QStringLiteral("UPDATE ARTICULO SET ControlNumerosSerie = 'SI' WHERE Codigo = 'A'"));
    Empresa(QStringLiteral("CREATE TABLE ORDEN (Numero INTEGER PRIMARY KEY, NumeroLote VARCHAR(20))"));
    Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, NumeroLote) VALUES (7, '0098-0100'), (8, 'A')"));
    TDatosMovimiento usado = Compra("1");
    // Takes 0099, a number in the middle of the range that order 7 carries, before the production
    // entry is posted.
    usado.NumeroLote = QStringLiteral("0099");
    Post(usado);

    TDatosMovimiento entrada = Mov(QStringLiteral("EOF"), D("3"), D("2"), D("6"), Dia(), Hora(10));
    entrada.NumeroDocumento = 7;
    // Three units become three rows of quantity 1 and amount 6 / 3 = 2. They take 0098, 0100 and
    // 0101: the used 0099 is skipped, which pushes the last one past the end of the range. The
    // number returned is that of the row with the first serial.
    const int primero = Post(entrada);
    EXPECT_EQ(Filas(QStringLiteral("TipoMovimiento = 'EOF' AND Cantidad = 1 AND Importe = 2")), 3);
    EXPECT_EQ(Campo(primero, QStringLiteral("NumeroLote")).toString(), QStringLiteral("0098"));
    EXPECT_EQ(Filas(QStringLiteral("NumeroLote IN ('0100', '0101')")), 2);
    // A negative quantity is not split by unit: one row of -2 joins the three entries, making
    // four.
    entrada.Cantidad = D("-2");
    const int devuelta = Post(entrada);
    EXPECT_EQ(Cifra(devuelta, QStringLiteral("Cantidad")), D("-2"));
    EXPECT_EQ(Filas(QStringLiteral("TipoMovimiento = 'EOF'")), 4);

    // Automatic numbering from the order's own batch; a negative entry is one row in either path.
    Empresa(QStringLiteral("DELETE FROM MOVIMTO"));
    // Order 8 carries the batch A, with no range, so the serials are that batch followed by a
    // four-digit counter starting at 0001.
    entrada.NumeroDocumento = 8;
    entrada.Cantidad = D("3");
    Post(entrada);
    EXPECT_EQ(Filas(QStringLiteral("NumeroLote IN ('A0001', 'A0002', 'A0003')")), 3);
    entrada.Cantidad = D("-2");
    // Even when automatic numbering is requested, the negative entry stays a single row and takes
    // the order's batch A with no counter. With the three serials before it, that makes four rows.
    entrada.NumeroLote = QStringLiteral("AUTOMATICO");
    const int negativo = Post(entrada);
    EXPECT_EQ(Cifra(negativo, QStringLiteral("Cantidad")), D("-2"));
    EXPECT_EQ(Campo(negativo, QStringLiteral("NumeroLote")).toString(), QStringLiteral("A"));
    EXPECT_EQ(Filas(), 4);
}

TEST_F(MovimientosTest, AManualBatchIsProposedForTheUserToChange)
{
    Parametros(QStringLiteral("ControlNumeroLote = 'SI', PrefijoNLote = 'DOC:0', ContadorNLote = 0"));
    TDatosMovimiento m = Compra();
    m.NumeroDocumento = 98;
    // This value makes posting ask for the batch. With the prefix set above, the proposal is the
    // document number, 98; the test queues no answer of its own and the row ends up with the
    // proposed text.
    m.NumeroLote = QStringLiteral("MANUAL");
    const int numero = Post(m);
    ASSERT_EQ(mensajes.Mostrados.size(), 1);
    EXPECT_EQ(mensajes.Mostrados[0].Texto, QStringLiteral("Introduzca el Número de Lote para el Artículo: A: "));
    EXPECT_EQ(mensajes.Mostrados[0].Entrada, QStringLiteral("98"));
    EXPECT_EQ(Campo(numero, QStringLiteral("NumeroLote")).toString(), QStringLiteral("98"));
}

TEST_F(MovimientosTest, DeletingRegeneratesFromTheRowsPlace)
{
    const int primero = Post(Compra("10", 9));
    const int segundo = Post(Compra("5", 10));
    const int tercero = Post(Mov(QStringLiteral("SV"), D("3"), D("0"), D("0"), Dia(), Hora(11)));
    // Number 0 counts as nothing to delete and succeeds, while a number that is not on file fails.
    // Neither touches a row.
    EXPECT_TRUE(almacen->EliminarMovimiento(0));
    EXPECT_FALSE(almacen->EliminarMovimiento(999));
    // The balances were 10, 15 and 12. Without the 5 in the middle, the exit's becomes 10 - 3 = 7,
    // and the row before the deleted one keeps its 10.
    ASSERT_TRUE(almacen->EliminarMovimiento(segundo));
    EXPECT_EQ(Filas(), 2);
    EXPECT_EQ(Cifra(tercero, QStringLiteral("StockArticulo")), D("7"));
    EXPECT_EQ(Cifra(primero, QStringLiteral("StockArticulo")), D("10"));
}

// Within a document, a posting takes the behaviour its article's deletion
// read, blanks aside; an article not on file then is read again when posted.
TEST_F(MovimientosTest, InADocumentAPostingTakesTheBehaviourItsDeletionRead)
{
    // Each case posts 10 and 5 units of its own article, then deletes the 5 and posts an exit of 3
    // within one document.
    struct TCaso
    {
        const char *Nombre;
        QString Comportamiento; // the article's when its old row is deleted
        bool NoEnFichero;       // the article is missing then, and created "Sin Movimientos" before the posting
        int Filas;              // the article's rows after the posting
        Decimal Stock;          // the new row's balance
    };
    // The normal article ends at 10 - 3 = 7. The blanks after "Sin Stock" must not hide the
    // behaviour, so its balance is 0. In the last case the posting writes nothing, which leaves
    // only the first entry.
    const QList<TCaso> casos{
        {"normal", QString(), false, 2, D("7")},
        {"without stock, stored with blanks", QStringLiteral("Sin Stock  "), false, 2, D("0")},
        {"created between", QString(), true, 1, D("0")},
    };
    int caso = 0;
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        // A fresh code for each case (D1, D2, D3) keeps rows of earlier cases out of the count, as
        // the table is not emptied between them.
        const QString articulo = QStringLiteral("D") + QString::number(++caso);
        Articulo(articulo);
        Post(Mov(QStringLiteral("EC"), D("10"), D("4"), D("40"), Dia(), Hora(9), articulo));
        const int viejo = Post(Mov(QStringLiteral("EC"), D("5"), D("4"), D("20"), Dia(), Hora(10), articulo));
        // Changed only after both entries are posted, so they are written as normal stock and just
        // the deletion and the exit meet the new behaviour.
        Empresa(QStringLiteral("UPDATE ARTICULO SET Comportamiento = ? WHERE Codigo = ?"),
                {c.Comportamiento, articulo});
        if (c.NoEnFichero)
            Empresa(QStringLiteral("DELETE FROM ARTICULO WHERE Codigo = ?"), {articulo});
        int nuevo = 0;
        {
            // The document has to span both the deletion and the posting, since what the first
            // reads about the article is reused by the second. It ends before the rows are
            // checked.
            TMDAlmacen::TContabilizacionDocumento documento(*almacen);
            ASSERT_TRUE(almacen->EliminarMovimiento(viejo));
            if (c.NoEnFichero)
                Articulo(articulo, QStringLiteral("Sin Movimientos"));
            nuevo = Post(Mov(QStringLiteral("SV"), D("3"), D("0"), D("0"), Dia(), Hora(11), articulo));
        }
        EXPECT_EQ(Filas(QStringLiteral("CodigoArticulo = '") + articulo + u'\''), c.Filas);
        // A single row means that the exit was not written, so there is no new balance to compare
        // and the number must be 0.
        if (c.Filas == 1)
            EXPECT_EQ(nuevo, 0);
        else
            EXPECT_EQ(Cifra(nuevo, QStringLiteral("StockArticulo")), c.Stock);
    }
}

TEST_F(MovimientosTest, ChangesRegenerateOnlyWhenTheFiguresCanMove)
{
    // Starting balances are 10 at 9:00, 7 at 11:00 and 8 at 12:00.
    const int compra = Post(Compra("10", 9));
    const int venta = Post(Mov(QStringLiteral("SV"), D("3"), D("0"), D("0"), Dia(), Hora(11)));
    const int testigo = Post(Compra("1", 12));
    // Returns the number under which the row stands after the change: the same one if it stays in
    // place, a new one if it moves.
    auto cambiar = [&](int Numero, TDatosMovimiento Datos) {
        int nuevo = -1;
        EXPECT_TRUE(almacen->ModificarMovimiento(Numero, Datos, nuevo));
        return nuevo;
    };
    // A sentinel on the last row shows whether a regeneration ran.
    auto marcar = [&] { Empresa(QStringLiteral("UPDATE MOVIMTO SET StockArticulo = 99 WHERE Numero = ?"), {testigo}); };

    marcar();
    // An exit's price and amount change here, along with a note, but not its quantity or hour. No
    // balance or cost depends on that, so the 99 must survive.
    TDatosMovimiento v = Mov(QStringLiteral("SV"), D("3"), D("7"), D("21"), Dia(), Hora(11));
    v.Observaciones = QStringLiteral("otra nota");
    EXPECT_EQ(cambiar(venta, v), venta);
    EXPECT_EQ(Cifra(testigo, QStringLiteral("StockArticulo")), D("99"));
    EXPECT_EQ(Campo(venta, QStringLiteral("Observaciones")).toString(), QStringLiteral("otra nota"));

    // On an entry the price does matter, because it feeds the average cost of the rows that
    // follow. The regeneration replaces the 99 with 10 - 3 + 1 = 8.
    TDatosMovimiento c = Compra("10", 9);
    c.Precio = D("5");
    c.Importe = D("50");
    EXPECT_EQ(cambiar(compra, c), compra);
    EXPECT_EQ(Cifra(testigo, QStringLiteral("StockArticulo")), D("8"));

    marcar();
    // A difference in the sixth decimal still counts as a change of quantity: 10.000001 - 3 + 1 =
    // 8.000001.
    c.Cantidad = D("10.000001");
    EXPECT_EQ(cambiar(compra, c), compra);
    EXPECT_EQ(Cifra(testigo, QStringLiteral("StockArticulo")), D("8.000001"));

    // A new time moves the row: a new number, both places regenerated.
    c.Cantidad = D("10");
    // At 11:30 the purchase falls after the sale, so the sale is left at -3, the purchase at 7 and
    // the last row at 8.
    c.Hora = Hora(11, 30);
    const int movido = cambiar(compra, c);
    EXPECT_GT(movido, testigo);
    EXPECT_EQ(Cifra(venta, QStringLiteral("StockArticulo")), D("-3"));
    EXPECT_EQ(Cifra(movido, QStringLiteral("StockArticulo")), D("7"));
    EXPECT_EQ(Cifra(testigo, QStringLiteral("StockArticulo")), D("8"));

    // Changing a movement that is not on file succeeds and leaves the output number alone, so
    // callers cannot take it as a sign that a row was written.
    int sinCambio = 1234;
    EXPECT_TRUE(almacen->ModificarMovimiento(5000, c, sinCambio));
    EXPECT_EQ(sinCambio, 1234);
}

// A failure at the walk's third UPDATE, or when a moved row is posted again,
// leaves every row as it was.
TEST_F(MovimientosTest, AFailureHalfWayLeavesNothingOfTheCall)
{
    // Four entries of 10 give balances of 10, 20, 30 and 40. The gap between 9 and 11 leaves room
    // for the insertion below.
    Post(Compra("10", 9));
    Post(Compra("10", 11));
    const int tercero = Post(Compra("10", 12));
    const int cuarto = Post(Compra("10", 13));
    sqlite3 *archivo = nullptr;
    // The triggers are created over a separate SQLite connection to the database file behind the
    // engine, which is closed again before the calls under test.
    ASSERT_EQ(
        sqlite3_open(qvn::sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &archivo),
        SQLITE_OK);
    // arg fills in only %1; the doubled percent signs stay, and LIKE reads them as a plain
    // wildcard. One trigger rejects updates of the third row, the other any new row at 14:00.
    const QByteArray disparadores =
        QStringLiteral("CREATE TRIGGER Rechazo BEFORE UPDATE ON MOVIMTO WHEN NEW.Numero = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'rechazado'); END; "
                       "CREATE TRIGGER RechazoAlta BEFORE INSERT ON MOVIMTO WHEN NEW.Hora LIKE '%%14:00:00%%' "
                       "BEGIN SELECT RAISE(ABORT, 'rechazado'); END;")
            .arg(tercero)
            .toUtf8();
    ASSERT_EQ(sqlite3_exec(archivo, disparadores.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(archivo);
    // Taken once the triggers exist and before either failing call, so both are compared with the
    // same state.
    const QStringList antes = Balances();

    int numero = -1;
    // The entry at 10:00 lies before three rows whose balances must be rewritten. When the 12:00
    // row is refused, the new row and the balances already rewritten have to go as well.
    EXPECT_FALSE(almacen->InsertarMovimiento(Compra("5", 10), {}, numero));
    EXPECT_EQ(numero, 0);
    EXPECT_EQ(Balances(), antes);

    int movido = -1;
    // Moving the last row from 13:00 to 14:00 means taking it out and posting it anew. The
    // insertion is refused, so the removal must be undone too, or the movement would be lost.
    EXPECT_FALSE(almacen->ModificarMovimiento(cuarto, Compra("3", 14), movido));
    EXPECT_EQ(Balances(), antes);
}

} // namespace
