// The batches proposed for an exit, the batches of a production order, the
// statement of an article's batches with stock and the stock alert.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Holds one stock of batches shared by the tests: 69 units of article A in W1 spread over five
// batches, 50 more in W2, and 24 units of B. Most expected lists are sums over these figures.
class PropuestaLotesTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"),
                                      QStringLiteral("ALMACEN")}));
        Parametros(QStringLiteral("ControlAlmacenes = 'SI', ControlNumeroLote = 'SI'"));
        Articulo(QStringLiteral("A"));
        Articulo(QStringLiteral("B"));
        // Twelve stock units of B make one sale unit; no purchase conversion is set here.
        Empresa("UPDATE ARTICULO SET UnidadAlternativaVenta = 'CAJ', FactorConversionVenta = 12 WHERE Codigo = 'B'");
        // Starts without rows, so no batch is reserved until a test inserts an order.
        Empresa("CREATE TABLE ORDEN (Numero INTEGER, Situacion VARCHAR(20), NumerosLoteReservados TEXT)");
        // L1 without expiry, "10" and XL1 (whose texts hold another batch's or a quantity's).
        Entrada("A", "L1", "10", {});
        Entrada("A", "L2", "15", QDate(2025, 5, 31));
        Entrada("A", "L3", "35", QDate(2025, 3, 31));
        Entrada("A", "XL1", "5", QDate(2026, 1, 31));
        Entrada("A", "10", "4", QDate(2026, 2, 28));
        // This has the earliest expiry of all of A's batches but lies in W2, so a proposal for W1
        // that showed it would have ignored the warehouse.
        Entrada("A", "OTRO", "50", QDate(2024, 1, 1), QStringLiteral("W2"));
        Entrada("B", "B1", "24", QDate(2025, 1, 31));
    }
    // Posts an entry at price 1, so amount and quantity match. Each call takes the next minute,
    // which keeps the ledger in the order of the calls. An invalid expiry is stored as a null
    // date, meaning a batch that does not expire.
    int Entrada(const char *Articulo, const char *Lote, const char *Cantidad, const QDate &Caducidad,
                const QString &Almacen = QStringLiteral("W1"), const QString &Tipo = QStringLiteral("EC"))
    {
        TDatosMovimiento m =
            Mov(Tipo, D(Cantidad), D("1"), D(Cantidad), Dia(2), Hora(9, minuto++), QString::fromLatin1(Articulo));
        m.CodigoAlmacen = Almacen;
        m.NumeroLote = QString::fromUtf8(Lote);
        m.FechaCaducidad = Caducidad.isValid() ? QDateTime(Caducidad, QTime(0, 0)) : QDateTime();
        return Post(m);
    }
    // Asks for a proposal in W1 and joins its lines with bars. Each line reads
    // batch;quantity;expiry;warehouse.
    QString Lista(const char *Defecto, const char *Cantidad, const char *Unidad = "",
                  const QString &Articulo = QStringLiteral("A"))
    {
        return almacen
            ->ListaNumerosLote(QStringLiteral("W1"), Articulo, QString::fromUtf8(Defecto), D(Cantidad),
                               QString::fromUtf8(Unidad))
            .replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    }
    int minuto = 0;
};

} // namespace

TEST_F(PropuestaLotesTest, DefaultsFirstThenTheEarliestExpiryUpToTheQuantity)
{
    // In the first case the default L1 gives its 10 and L3, the next to expire, gives 20 of its
    // 35. In the second all five batches add up to 69, so 31 of the 100 stay uncovered. A default
    // is listed without a date even when it has one, as L2 shows, and an unknown default such as
    // NADA is passed over.
    const struct
    {
        const char *defecto, *cantidad, *unidad, *lista;
    } casos[] = {
        {"L1", "30", "", "L1;10;;W1; | L3;20;31/03/2025;W1;"},
        // What no batch covers closes the list.
        {"L1", "100", "",
         "L1;10;;W1; | L3;35;31/03/2025;W1; | L2;15;31/05/2025;W1; | XL1;5;31/01/2026;W1; | "
         "10;4;28/02/2026;W1; | ;31;;W1"},
        // Quantity 0: every batch whole, the one without expiry first at day
        // zero; a default is listed once, "10" and "L1" in spite of the texts before them.
        {"XL1", "0", "",
         "XL1;5;;W1; | L1;10;30/12/1899;W1; | L3;35;31/03/2025;W1; | L2;15;31/05/2025;W1; | "
         "10;4;28/02/2026;W1;"},
        {"NADA\r\nL2", "20", "", "L2;15;;W1; | L1;5;30/12/1899;W1;"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Lista(c.defecto, c.cantidad, c.unidad), c.lista) << c.defecto << " " << c.cantidad;
    // An article with no stock rows gives an empty list, without even a line for the uncovered 3.
    EXPECT_EQ(Lista("", "3", "", QStringLiteral("NADA")), "");
}

TEST_F(PropuestaLotesTest, OnlyASaleTakesAReservedBatchAndUnitsConvert)
{
    // Reservations are article;batch pairs separated by commas, so this order holds batch L3 of
    // article A, and the blank before the A must not hide it.
    Empresa("INSERT INTO ORDEN VALUES (7, 'Lanzada', 'X;Y, A;L3')");
    // L3 is skipped although it expires first: 10 + 15 + 5 makes up the 30.
    EXPECT_EQ(Lista("", "30", ""), "L1;10;30/12/1899;W1; | L2;15;31/05/2025;W1; | XL1;5;31/01/2026;W1;");
    // Naming the reserved batch as the default does not bring it back.
    EXPECT_EQ(Lista("L3", "30", ""), "L1;10;30/12/1899;W1; | L2;15;31/05/2025;W1; | XL1;5;31/01/2026;W1;");
    // For a sale the reservation does not count, so L3 is offered again and gives the last 20.
    EXPECT_EQ(Lista("", "30", "Venta"), "L1;10;30/12/1899;W1; | L3;20;31/03/2025;W1;");
    // 24 stock units of a 12-unit sale box are 2 boxes.
    EXPECT_EQ(Lista("", "0", "Venta", QStringLiteral("B")), "B1;2;31/01/2025;W1;");
    // The sale factor must not touch a purchase, so B stays in stock units.
    EXPECT_EQ(Lista("", "0", "Compra", QStringLiteral("B")), "B1;24;31/01/2025;W1;");
}

TEST_F(PropuestaLotesTest, AnArticleWithoutBatchesOffersItsStockUnnamed)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI', ControlNumeroLote = 'NO'"));
    Articulo(QStringLiteral("S"));
    Entrada("S", "", "8", {});
    EXPECT_EQ(Lista("", "5", "", QStringLiteral("S")), ";5;30/12/1899;W1;");
    // The uncovered 2 form a closing line with neither date nor final semicolon, unlike the line
    // for stock that exists.
    EXPECT_EQ(Lista("", "10", "", QStringLiteral("S")), ";8;30/12/1899;W1; | ;2;;W1");
}

TEST_F(PropuestaLotesTest, AProductionOrdersBatchesAndTheBatchStatement)
{
    for (const char *lote : {"P-1", "P-2"}) {
        TDatosMovimiento m = Mov(QStringLiteral("EOF"), D("1"), D("1"), D("1"), Dia(3), Hora(8, minuto++));
        m.CodigoAlmacen = QStringLiteral("W1");
        m.NumeroDocumento = 120;
        m.NumeroLote = QString::fromLatin1(lote);
        Post(m);
    }
    EXPECT_EQ(almacen->ListaNumerosLoteOF(120), "P-1\r\nP-2");
    // Order number 0 gives an empty list, the same as an order without movements.
    EXPECT_EQ(almacen->ListaNumerosLoteOF(0), "");
    EXPECT_EQ(almacen->ListaNumerosLoteOF(121), "");

    // Runs the generated statement and reads it by position: column 2 is the batch and column 5
    // its stock. Reordering the columns of that statement breaks this helper.
    const auto lotes = [&](const QString &Almacen) {
        QStringList filas;
        auto consulta =
            Conexion(QStringLiteral("Database"))->Prepare(almacen->SentenciaSQLMovLote(QStringLiteral("A"), Almacen));
        consulta->Execute();
        while (consulta->Next())
            filas << consulta->Value(2).toString() + u'=' +
                         Decimal::FromVariant(consulta->Value(5)).value_or(Decimal()).Normalized().ToString();
        return filas.join(u' ');
    };
    EXPECT_EQ(lotes({}), "10=4 L1=10 L2=15 L3=35 OTRO=50 P-1=1 P-2=1 XL1=5");
    EXPECT_EQ(lotes(QStringLiteral("W2")), "OTRO=50");
    // A batch emptied no longer shows; an inventory hides what moved before it.
    TDatosMovimiento salida = Mov(QStringLiteral("SV"), D("4"), D("1"), D("4"), Dia(4), Hora(9));
    salida.CodigoAlmacen = QStringLiteral("W1");
    salida.NumeroLote = QStringLiteral("10");
    Post(salida);
    EXPECT_EQ(lotes({}), "L1=10 L2=15 L3=35 OTRO=50 P-1=1 P-2=1 XL1=5");
    // Only L2 is counted, and on a later day than all the other rows, so every other batch drops
    // out of the statement.
    TDatosMovimiento inventario = Mov(QStringLiteral("I"), D("6"), D("1"), D("6"), Dia(5), Hora(9));
    inventario.CodigoAlmacen = QStringLiteral("W1");
    inventario.NumeroLote = QStringLiteral("L2");
    Post(inventario);
    EXPECT_EQ(lotes({}), "L2=6");
    // The quote must come out doubled inside the literal, and exactly once in the statement.
    EXPECT_EQ(almacen->SentenciaSQLMovLote(QStringLiteral("O'NEIL"), {}).count(QStringLiteral("'O''NEIL'")), 1);
}

TEST_F(PropuestaLotesTest, TheStockAlertOfAnExit)
{
    Articulo(QStringLiteral("C"));
    Articulo(QStringLiteral("N"), QStringLiteral("Sin Movimientos"));
    // Both articles get the same limits and the same 15 in stock, so only N's "Sin Movimientos"
    // can keep it from alerting.
    Empresa("UPDATE ARTICULO SET StockMinimo = 12, PuntoPedido = 10 WHERE Codigo IN ('C', 'N')");
    Entrada("C", "", "15", {});
    Entrada("N", "", "15", {});
    // The comparisons are strict. An exit of 6 leaves 9, under the reorder point of 10, while 5
    // leaves exactly 10 and stays quiet. An exit of 4 leaves 11, under the minimum of 12. "Sin
    // Stock" warns at -1 but not at 0.
    const struct
    {
        const char *alerta, *articulo, *almacen, *salida, *aviso;
    } casos[] = {
        {"Punto Pedido", "C", "W1", "6", "Alerta: Artículo C bajo punto de pedido"},
        {"Punto Pedido", "C", "W1", "5", ""},
        {"Bajo Minimo", "C", "W1", "4", "Alerta: Artículo C bajo stock mínimo"},
        {"Sin Stock", "C", "W1", "16", "Alerta: Artículo C sin stock"},
        {"Sin Stock", "C", "W1", "15", ""},
        {"Ninguna", "C", "W1", "100", ""},
        {"", "C", "W1", "100", ""},
        {"Sin Stock", "N", "W1", "100", ""},
        // Not registered in that warehouse.
        {"Sin Stock", "C", "W9", "100", ""},
    };
    for (const auto &c : casos) {
        Parametros(QStringLiteral("ControlAlmacenes = 'SI', AlertaStockArticulo = ?")
                       .replace(u'?', QStringLiteral("'") + QString::fromUtf8(c.alerta) + u'\''));
        // Clears the previous case's warnings, so an expected empty text really means that nothing
        // was shown.
        mensajes.Mostrados.clear();
        almacen->ComprobacionAlertaStockArticulo(QString::fromLatin1(c.articulo), QString::fromLatin1(c.almacen), {},
                                                 {}, {}, D(c.salida));
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).join(u'/'), QString::fromUtf8(c.aviso))
            << c.alerta << " " << c.salida;
    }
    // A silent process collects the warning instead of showing it.
    Parametros(QStringLiteral("AlertaStockArticulo = 'Punto Pedido'"));
    mensajes.Mostrados.clear();
    mensajes.Grado = QStringLiteral("Silenciosa");
    almacen->ComprobacionAlertaStockArticulo(QStringLiteral("C"), {}, {}, {}, {}, D("6"));
    // Nothing reaches the screen list; the same warning has to be found in the process message.
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());
    EXPECT_TRUE(mensajes.MensajeProceso().contains(QStringLiteral("bajo punto de pedido")));
}
