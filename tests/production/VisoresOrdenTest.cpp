// The detail viewers of an order: their captions, columns and the rows
// their statements give.
#include "ProduccionFixture.h"

#include <genew/modulo/VisorConsulta.h>

namespace qvn::test {
namespace {

// Checks what the order's detail viewers would show without opening a window. The hook returned by
// VisorConsulta is replaced by one that keeps the title and the column list and runs the statement
// at once, so each call to produccion leaves its result in titulo, columnas and filas. Those
// members keep the last viewer's values until another one is asked for.
class VisoresOrden : public ProduccionFixture
{
protected:
    void SetUp() override
    {
        ProduccionFixture::SetUp();
        VisorConsulta() = [this](const QString &Titulo, const QString &Sentencia, const QString &Columnas,
                                 const QString &) {
            titulo = Titulo;
            columnas = Columnas.split(QStringLiteral("\r\n"));
            filas = Filas(Sentencia);
        };
    }
    void TearDown() override
    {
        // The hook holds this and is reached through a function outside the fixture, so it must be
        // emptied before the test object goes away.
        VisorConsulta() = nullptr;
        ProduccionFixture::TearDown();
    }
    QString titulo;
    QStringList columnas, filas;
};

TEST_F(VisoresOrden, WorkAndMaterialReports)
{
    GrabarR1();
    GrabarR2();
    ASSERT_TRUE(Actualizar(R1()));
    // A sequence narrows the rows to one operation and appears in the title, so its column is left
    // out. Sequence 0 means the whole order, and the Sec column comes back in third place to tell
    // the rows apart.
    produccion->VerDetalledePartesdeTrabajo(500, 10);
    EXPECT_EQ(titulo, QStringLiteral("Detalle de Partes de Trabajo de la Orden/Secuencia: 500/10"));
    EXPECT_FALSE(columnas.contains(QStringLiteral("Sec,NumeroSecuencia,33")));
    EXPECT_EQ(filas.size(), 1);
    produccion->VerDetalledePartesdeTrabajo(500, 0);
    EXPECT_EQ(titulo, QStringLiteral("Detalle de Partes de Trabajo de la Orden: 500"));
    EXPECT_EQ(columnas.value(2), QStringLiteral("Sec,NumeroSecuencia,33"));
    EXPECT_EQ(filas.size(), 2);
    // The quote must reach the title unchanged and still leave a statement that runs. No component
    // has that code, so the list is empty.
    produccion->VerDetalledePartesdeMateriales(500, QStringLiteral("A'B"));
    EXPECT_EQ(titulo, QStringLiteral("Detalle de Partes de Materiales de la Orden/Componente: 500/A'B"));
    EXPECT_TRUE(filas.isEmpty());
    produccion->VerDetalledePartesdeMateriales(500, QStringLiteral("A"));
    EXPECT_EQ(filas.size(), 2);
}

TEST_F(VisoresOrden, CustomerOrderLinesServedByTheOrder)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("LPEDIDO"), QStringLiteral("CLIENTE")}));
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')"));
    // Registration 12 has two lines, so a list naming 12/1 must not bring in 12/2.
    Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, Cantidad) VALUES (12, 1, 1, 4), "
                           "(15, 3, 1, 6), (12, 2, 1, 9)"));
    struct Caso
    {
        QString NumeroPedido;
        QStringList Lineas; // registration/line of the rows listed, "" when no viewer is shown
        QString Aviso;
    };
    // Each entry between commas must be a registration/line pair. A bad one is told and dropped
    // while the others are still listed; if none is left, no viewer appears. An empty list says
    // nothing.
    for (const Caso &c : QList<Caso>{
             {QStringLiteral("12/1,15/3"), {QStringLiteral("12|1"), QStringLiteral("15|3")}, {}},
             {QStringLiteral("12/x,15/3"),
              {QStringLiteral("15|3")},
              QStringLiteral("¡La línea de pedido 12/x no es válida!")},
             {QStringLiteral("12/1 OR 1=1"), {}, QStringLiteral("¡La línea de pedido 12/1 OR 1=1 no es válida!")},
             {QString(), {}, {}},
         }) {
        Empresa(QStringLiteral("UPDATE ORDEN SET NumeroPedido = ?"), {c.NumeroPedido});
        // A case that shows no viewer would otherwise be judged by the rows of the one before.
        filas.clear();
        mensajes.Mostrados.clear();
        produccion->VerDetalledePedidosdeClienteOrden(500);
        QStringList lineas;
        // Keeps the first two fields of each row, the registration and the line.
        for (const QString &fila : filas)
            lineas << fila.section(u'|', 0, 1);
        // Sorting makes the comparison independent of the order in which the statement returns its
        // rows.
        lineas.sort();
        EXPECT_EQ(lineas, c.Lineas) << c.NumeroPedido;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).value(0), c.Aviso) << c.NumeroPedido;
    }
}

TEST_F(VisoresOrden, ComponentsAndPurchaseLines)
{
    Componente(30, QStringLiteral(""), D("1"), QStringLiteral("Pieza"), 2);
    produccion->VerDetalledeComponentesOrden(500, QStringLiteral("A"), 0);
    EXPECT_EQ(titulo, QStringLiteral("Detalle de Componentes de la Orden/Componente: 500/A"));
    // The material that is not an article does not appear.
    EXPECT_EQ(filas.size(), 2);
    // The only material added at operation 2 is the one without an article code, so narrowing to
    // that operation leaves nothing.
    produccion->VerDetalledeComponentesOrden(500, QStringLiteral("A"), 2);
    EXPECT_EQ(titulo, QStringLiteral("Detalle de Componentes de la Orden/Componente/Op: 500/A/2"));
    EXPECT_TRUE(filas.isEmpty());
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("LPEDIDOC"), QStringLiteral("PROVEEDR")}));
    Empresa(QStringLiteral("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (77, 'Taller')"));
    // Both lines belong to order 500 but to different sequences, so asking for 20 must give order
    // 3 and not order 4.
    Empresa(QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoArticulo, CodigoProveedor, Cantidad) "
                           "VALUES (3, 1, 'OF:500/20', 77, 10), (4, 1, 'OF:500/10', 77, 5)"));
    produccion->VerDetalledePedidosaProveedorOrden(500, 20);
    EXPECT_EQ(titulo, QStringLiteral("Detalle de Pedidos a Proveedor de la Orden: 500"));
    // Must stop the test when there is no row, since the next line reads filas[0].
    ASSERT_EQ(filas.size(), 1);
    EXPECT_TRUE(filas[0].startsWith(QStringLiteral("3|1|77|Taller|"))) << filas[0];
}

} // namespace
} // namespace qvn::test
