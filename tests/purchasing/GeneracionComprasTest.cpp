// Purchase orders generated from name=value texts: a new order (also for
// NumeroPedido=0), a header alone, an operation bought from its process's
// supplier with a price per batch, a list of articles as one order, silence,
// and a line that cannot be written taking its new header with it.
#include "ComprasFixture.h"

#include <genew/modulo/ModuloDatos.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks how a text of fields becomes rows in PEDIDOC and LPEDIDOC. SetUp adds suppliers, articles
// and one manufacturing operation to the base company; each test then calls GeneraPedidoCompras
// and compares the returned order and line numbers with what the tables hold. Expected order
// numbers such as 1 and 2 rely on each test starting without orders. Failures are recognised by
// order number 0 together with the messages recorded in mensajes.
class GeneracionCompras : public ComprasFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that function alone; the macro makes
        // this one stop as well.
        ASSERT_NO_FATAL_FAILURE(ComprasFixture::SetUp());
        // Supplier 2 is the articles' own supplier, and 7 has the same number as the operation's
        // CodigoProceso below. That lets a test see which source decided the order's supplier.
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre, ModalidadIVA, CodigoMoneda) VALUES (2, 'Dos', 'Normal', 1), "
                "(7, 'Taller', 'Normal', 1)");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, CodigoProveedor) VALUES ('A-001', 'Tornillo', 1, "
                "2), ('B-002', 'Tuerca', 1, 2)");
        Empresa("CREATE TABLE OORDEN (NumeroOrden INT, NumeroSecuencia INT, CodigoProceso INT, CodigoComponente "
                "VARCHAR(30), NumeroOperacion INT, Cantidad FLOAT, FactorConversionCompra FLOAT, Precio FLOAT)");
        // No column list is given, so the values follow the column order of the CREATE TABLE above
        // and both must change together. This is operation 1200/3, for 250 units at process 7.
        Empresa("INSERT INTO OORDEN VALUES (1200, 3, 7, 'A-001', 10, 250, 0, 30)");
        // Index 1 is the TipoIVA of both articles; the rate is set directly in the module's memory
        // instead of through a table.
        Modulo().PorcentajeIVA[1] = Decimal(21);
    }
    // A number the statement answers, without the scale it is stored with.
    QString Cifra(const QString &Sentencia)
    {
        // Normalising makes 10.00 read as "10". A result that is not a number becomes a default
        // Decimal instead of stopping the test.
        return Decimal::FromVariant(EscalarEmpresa(Sentencia)).value_or(Decimal()).Normalized().ToString();
    }
};

TEST_F(GeneracionCompras, NewOrderOrHeaderAlone)
{
    // Starting at -1, a value no assertion expects, shows that the call really filled in both
    // results.
    int numero = -1, linea = -1;
    // No supplier is named, so the order takes supplier 2 from the article. The price uses a
    // decimal comma: 4 × 2,5 gives the amount 10 checked below.
    compras->GeneraPedidoCompras(QStringLiteral("NumeroPedido=0\r\nCodigoArticulo=A-001\r\nCantidad=4\r\nPrecio=2,5"),
                                 numero, linea);
    EXPECT_EQ(numero, 1);
    EXPECT_EQ(linea, 1);
    EXPECT_EQ(Texto("SELECT CodigoProveedor FROM PEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("2"));
    EXPECT_EQ(Cifra("SELECT Importe FROM LPEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("10"));
    // A second line of the same order.
    compras->GeneraPedidoCompras(QStringLiteral("NumeroPedido=1\r\nCodigoArticulo=B-002\r\nCantidad=1"), numero, linea);
    EXPECT_EQ(numero, 1);
    EXPECT_EQ(linea, 2);
    // With no article there is a header but no line, so linea comes back as 0. numero still holds
    // 1 from the previous call, and the result 2 shows that a new order was opened.
    compras->GeneraPedidoCompras(QStringLiteral("CodigoProveedor=1"), numero, linea);
    EXPECT_EQ(numero, 2);
    EXPECT_EQ(linea, 0);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LPEDIDOC WHERE NumeroPedido = 2"), QStringLiteral("0"));
    EXPECT_EQ(Texto("SELECT Estado FROM PEDIDOC WHERE NumeroPedido = 2"), QStringLiteral("Pendiente"));
    EXPECT_EQ(Texto("SELECT TipoPedido FROM PEDIDOC WHERE NumeroPedido = 2"), QStringLiteral("Normal"));
}

TEST_F(GeneracionCompras, OperationGoesToItsProcessPricedPerBatch)
{
    QStringList partes;
    // The hook stands in for the code that creates work reports: it records order, sequence and
    // mode, and answers true. It captures a local list by reference, so it must not stay installed
    // after this test.
    TMDCompras::Ganchos().GenerarPartePorDefecto = [&partes](int, int Orden, int Secuencia, const QDateTime &,
                                                             const QDateTime &, const QDateTime &, const QDateTime &,
                                                             const QString &Modo) {
        partes << QString::number(Orden) + u'/' + QString::number(Secuencia) + u' ' + Modo;
        return true;
    };
    int numero = 0, linea = 0;
    // Supplier 2 is asked for, yet the order is expected at 7, the operation's process. The price
    // of 30 with batches of 100 is stored as 10 per unit, and 250 × 10 gives the amount 2500.
    compras->GeneraPedidoCompras(QStringLiteral("CodigoProveedor=2\r\nCodigoArticulo=OF:1200/3\r\nCantidad=250\r\n"
                                                "CantidadLote=100\r\nPrecio=30\r\nDestino=OF:1200/3"),
                                 numero, linea);
    // Cleared before the ASSERT below, which could leave the test early and keep a hook pointing
    // at the destroyed list. The assignment removes all hooks, not just this one.
    TMDCompras::Ganchos() = {};
    ASSERT_EQ(numero, 1);
    EXPECT_EQ(Texto("SELECT CodigoProveedor FROM PEDIDOC"), QStringLiteral("7"));
    EXPECT_EQ(Cifra("SELECT Precio FROM LPEDIDOC"), QStringLiteral("10"));
    EXPECT_EQ(Cifra("SELECT Importe FROM LPEDIDOC"), QStringLiteral("2500"));
    // Comparing the whole list also proves that the hook ran exactly once.
    EXPECT_EQ(partes, QStringList{QStringLiteral("1200/3 Iniciar Operacion")});
}

TEST_F(GeneracionCompras, ListOfArticlesIsOneOrder)
{
    // Each text line is one article with fields split by "|". Both articles end up in order 1,
    // which the line count below confirms.
    EXPECT_EQ(compras->GeneraPedidoCompras(1, 0, QStringLiteral("N-77"), QStringLiteral("A-001||3\r\nB-002|x|2,5"),
                                           QString()),
              1);
    EXPECT_EQ(Texto("SELECT NuestroPedido FROM PEDIDOC"), QStringLiteral("N-77"));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LPEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("2"));
    // An empty list creates no order and returns 0.
    EXPECT_EQ(compras->GeneraPedidoCompras(1, 0, QString(), QString(), QString()), 0);
}

TEST_F(GeneracionCompras, FailuresTellAndLeaveNothing)
{
    int numero = -1, linea = -1;
    struct Caso
    {
        // The texts hold accented letters and "¡", so they are converted with fromUtf8 wherever
        // they are used.
        const char *Datos, *Aviso;
    } casos[] = {
        {"CodigoProveedor=99\r\nCodigoArticulo=A-001", "¡No ha sido definido el Proveedor!"},
        {"NumeroPedido=55\r\nCodigoArticulo=A-001", "¡No se ha encontrado el Número de Pedido: 55!"},
        {"CodigoArticulo=A-001\r\nCantidad=diez", "¡El valor \"diez\" de Cantidad no es un número!"},
        // The line cannot take its delivery date: its new header goes with it.
        {"CodigoArticulo=A-001\r\nCantidad=1\r\nFechaEntrega=mañana",
         "¡No ha sido posible grabar la línea del pedido!"},
    };
    for (const Caso &c : casos) {
        // Emptying the record before each call means the comparison sees the messages of that call
        // alone.
        mensajes.Mostrados.clear();
        compras->GeneraPedidoCompras(QString::fromUtf8(c.Datos), numero, linea);
        EXPECT_EQ(numero, 0) << c.Datos;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QString::fromUtf8(c.Aviso)}) << c.Datos;
        // Silent, the same happens and nothing is shown.
        mensajes.Mostrados.clear();
        // The same text is sent again with "Silencioso": the outcome must still be 0, but now no
        // message of any kind may be recorded.
        compras->GeneraPedidoCompras(QString::fromUtf8(c.Datos), numero, linea, QStringLiteral("Silencioso"));
        EXPECT_EQ(numero, 0) << c.Datos;
        EXPECT_EQ(mensajes.Textos(), QStringList()) << c.Datos;
    }
    // Checked after all the cases, loud and silent, so a header left behind by any of them would
    // show up here.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDOC"), QStringLiteral("0"));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LPEDIDOC"), QStringLiteral("0"));
    // An operation that does not exist: nothing, and no message.
    compras->GeneraPedidoCompras(QStringLiteral("CodigoArticulo=OF:9/9"), numero, linea);
    // OORDEN holds just 1200/3, so 9/9 finds no operation and the order number is 0.
    EXPECT_EQ(numero, 0);
}

} // namespace
