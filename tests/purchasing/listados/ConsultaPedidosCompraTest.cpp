// The purchase order line query without its window: delivery-date boxes,
// the situations, an operation's line under its component, the consent past
// 1000 lines, typed values that never change the statement, and the totals
// that count a planned line only while its whole order is planned.
#include "../ComprasFixture.h"

#include <support/ImprimirQString.h>

#include <genew/core/ConexionInicial.h>
#include <purchasing/listados/ConsultaPedidosCompra.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class ConsultaPedidosCompraTest : public ComprasFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ComprasFixture::SetUp());
        TablasEntrada();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("OORDEN")}));
        Pedido(1);
        Linea(1, 1, "50", "250");
        Linea(1, 2, "10", "20");
        Empresa("UPDATE LPEDIDOC SET Fecha = '2025-03-01'");
        // The order form stores a line without delivery date as no date at all.
        Empresa("UPDATE LPEDIDOC SET FechaEntrega = NULL");
        Empresa("UPDATE LPEDIDOC SET FechaEntrega = '2025-05-10' WHERE Linea = 2");
        Empresa("INSERT INTO LENTRADA (NumeroRegistro, Linea, Cantidad, NumeroPedido, LineaPedido) VALUES (1, 1, 20, "
                "1, 1)");
    }
    // "order/line shown-article received pending" of each line loaded, in order.
    static QStringList Lineas(const QList<QVariantMap> &Filas)
    {
        QStringList l;
        for (const QVariantMap &f : Filas)
            l << f.value(QStringLiteral("NumeroPedido")).toString() + u'/' +
                     f.value(QStringLiteral("Linea")).toString() + u' ' +
                     f.value(QStringLiteral("CodigoArticulo2")).toString() + u' ' +
                     Dos(Decimal::FromVariant(f.value(QStringLiteral("CantidadRecibida"))).value_or(Decimal())) + u' ' +
                     Dos(Decimal::FromVariant(f.value(QStringLiteral("CantidadPendiente"))).value_or(Decimal()));
        // Sorted as text, so the expected lists do not depend on the order in which the query
        // returns its rows.
        l.sort();
        return l;
    }
};

TEST_F(ConsultaPedidosCompraTest, FechasDeEntregaYSituaciones)
{
    struct Caso
    {
        const char *Desde, *Hasta;
        QStringList Esperado;
    };
    // With both boxes empty only the undated line shows; an upper limit alone takes dated and
    // undated lines; a lower limit leaves the undated one out.
    const QList<Caso> casos{
        {"", "", {QStringLiteral("1/1 A-001 20.00 30.00")}},
        {"", "31/12/2025", {QStringLiteral("1/1 A-001 20.00 30.00"), QStringLiteral("1/2 A-001 0.00 10.00")}},
        {"01/05/2025", "31/05/2025", {QStringLiteral("1/2 A-001 0.00 10.00")}},
    };
    for (const Caso &c : casos) {
        TRangosPedidosCompra r;
        r.DesdeFEntrega = QString::fromLatin1(c.Desde);
        r.HastaFEntrega = QString::fromLatin1(c.Hasta);
        ASSERT_TRUE(RangosPedidosCompraValidos(r));
        EXPECT_EQ(Lineas(CargarPedidosCompra(r)), c.Esperado) << c.Desde << "-" << c.Hasta;
    }
    // These two situations are on in a new range, so both must be switched off to have none
    // selected.
    TRangosPedidosCompra ninguna;
    ninguna.Previstos = ninguna.Pendientes = false;
    mensajes.Mostrados.clear();
    EXPECT_FALSE(RangosPedidosCompraValidos(ninguna));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar al menos una Situación!")});

    // A typed article range is a value, never part of the statement.
    TRangosPedidosCompra comillas;
    // Pasted into the statement, this text would make the condition true for every line. As a
    // value it is just a lower limit that A-001 sorts before, so nothing is found.
    comillas.DesdeArticulo = QStringLiteral("x' OR '1'='1");
    comillas.HastaFEntrega = QStringLiteral("31/12/2025");
    EXPECT_TRUE(CargarPedidosCompra(comillas).isEmpty());
}

TEST_F(ConsultaPedidosCompraTest, OperacionBajoSuComponente)
{
    // Order and sequence make up the article code of an operation's line: OF:1234/20 finds this
    // row and is listed as C-100, while OF:99/1 has no row.
    Empresa("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente) VALUES (1234, 20, 'C-100')");
    Pedido(2);
    Linea(2, 1, "5", "0");
    Linea(2, 2, "5", "0");
    Empresa("UPDATE LPEDIDOC SET CodigoArticulo = 'OF:1234/20', Fecha = '2025-03-01' WHERE NumeroPedido = 2 AND "
            "Linea = 1");
    Empresa("UPDATE LPEDIDOC SET CodigoArticulo = 'OF:99/1', Fecha = '2025-03-01' WHERE NumeroPedido = 2 AND "
            "Linea = 2");
    struct Caso
    {
        const char *Desde, *Hasta;
        QStringList Esperado;
    };
    // The range is compared with the component, not with the OF: code. In the last case C-100
    // falls beyond "B", and the line of the missing operation has an empty article, hence the two
    // spaces in its text.
    const QList<Caso> casos{
        {"C-100", "C-100", {QStringLiteral("2/1 C-100 0.00 5.00")}},
        {"X", "Y", {}},
        // An operation that does not exist shows only while "Desde Artículo" is empty.
        {"",
         "B",
         {QStringLiteral("1/1 A-001 20.00 30.00"), QStringLiteral("1/2 A-001 0.00 10.00"),
          QStringLiteral("2/2  0.00 5.00")}},
    };
    for (const Caso &c : casos) {
        TRangosPedidosCompra r;
        r.DesdeArticulo = QString::fromLatin1(c.Desde);
        r.HastaArticulo = QString::fromLatin1(c.Hasta);
        EXPECT_EQ(Lineas(CargarPedidosCompra(r)), c.Esperado) << c.Desde << "-" << c.Hasta;
    }
}

TEST_F(ConsultaPedidosCompraTest, TotalesConLineasPrevistas)
{
    Pedido(5);
    Linea(5, 1, "7", "0", "21", QStringLiteral("Previsto"));
    Pedido(6);
    Linea(6, 1, "3", "0", "21", QStringLiteral("Previsto"));
    Linea(6, 2, "4", "0");
    Empresa("UPDATE LPEDIDOC SET Fecha = '2025-03-01'");
    const TRangosPedidosCompra r;
    const QList<QVariantMap> filas = CargarPedidosCompra(r);
    ASSERT_EQ(filas.size(), 5);
    // The rule for planned lines is passed in as a function, so the totals ask the purchasing
    // module about an order and line.
    const TTotalesPedidosCompra t = TotalizarPedidosCompra(
        filas, [this](int Pedido, int Linea) { return compras->EsPedidoPrevistoComputable(Pedido, Linea); });
    // 50 and 10 of order 1, the planned 7 of order 5, the pending 4 of order 6; not its planned 3.
    EXPECT_EQ(Dos(t.Cantidad), u"71.00");
    EXPECT_EQ(Dos(t.CantidadRecibida), u"20.00");
    // 30 + 10 + 7 + 4, which is also the 71 ordered less the 20 received.
    EXPECT_EQ(Dos(t.CantidadPendiente), u"51.00");
}

TEST_F(ConsultaPedidosCompraTest, MasDeMilLineasPreguntan)
{
    Empresa("BEGIN TRANSACTION");
    for (int linea = 3; linea <= 1001; ++linea)
        Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoProveedor, CodigoArticulo, Cantidad, Importe, "
                "Estado, Fecha) VALUES (1, ?, 1, 'A-001', 1, 1, 'Pendiente', '2025-03-01')",
                {linea});
    Empresa("COMMIT TRANSACTION");
    TRangosPedidosCompra r;
    r.HastaFEntrega = QStringLiteral("31/12/2025");
    mensajes.Respuestas = {QStringLiteral("NO")};
    mensajes.Mostrados.clear();
    // Answering no gives an empty list, not the first thousand lines.
    EXPECT_TRUE(CargarPedidosCompra(r).isEmpty());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¡El número de registros es demasiado grande!. Debería ajustar la selección "
                                         "a un rango menor. ¿Desea continuar en cualquier caso?")});
    mensajes.Respuestas = {QStringLiteral("SI")};
    // After a yes the whole selection comes back, with nothing cut off at the limit.
    EXPECT_EQ(CargarPedidosCompra(r).size(), 1001);
}

} // namespace
