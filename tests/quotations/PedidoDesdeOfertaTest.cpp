// A customer order from quotation lines: the header from the quotation's,
// the chosen lines with their link back and amounts, those lines accepted,
// all in one unit of work; a line already ordered is found; a failure
// leaves the company file as it was.
#include "OfertasFixture.h"

#include <support/ImprimirQString.h>

#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <quotations/PedidoDesdeOferta.h>
#include <warehouse/MDAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs GenerarPedidoDesdeOferta against quotation 5, which SetUp writes with three identical
// priced lines, and reads the resulting tables back with plain SQL. Filas turns a query into
// comparable text, so a test checks header, lines and states as stored rather than through the
// modules. The modules are built on the shared owner and must exist before an order is generated;
// the tests then call free functions only.
class PedidoDesdeOfertaTest : public OfertasFixture
{
protected:
    void SetUp() override
    {
        OfertasFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA")}));
        Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion) VALUES (1, 'NO', 'NO')");
        Empresa("INSERT INTO PARAPEDI (IdRegistro, Series, SituacionPedido) VALUES (1, 'NO', 'Pendiente')");
        almacen = new TMDAlmacen(&dueno);
        comercial = new TMDCommonComercial(&dueno);
        comercial->SetConnection(QStringLiteral("ON"), {});
        pedidos = new TMDPedidos(&dueno);
        // The double quotes inside the reference are deliberate: the order must carry them
        // unchanged into SuPedido.
        Oferta(5, QStringLiteral("SuReferencia = 'Ref. Hierros \"El Norte\"', DtoComercial = 10, TipoPortes = "
                                 "'Debidos'"));
        // Set only on the customer, so the CIF expected in the order header has to come from
        // there.
        Empresa("UPDATE CLIENTE SET CIF = 'B12345678'");
        // Each line is 10 x 10 less 5 %, so its order line must amount to 95.00. The header's 10 %
        // stays out of that figure: with it the line would be 85.50.
        for (int l : {1, 2, 3})
            Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, CodigoCliente, CodigoArticulo, Descripcion, Cantidad, "
                    "Precio, Dto1, PorcentajeIVA, Estado) VALUES (5, ?, 1, ?, 'Tubo', 10, 10, 5, 21, 'Ofertada')",
                    {l, QStringLiteral("A-00") + QString::number(l)});
    }
    // One string per row, columns joined with "|". Values go through toString, which is why the
    // queries format decimals with printf, and row order is whatever the statement asks for.
    QStringList Filas(const QString &Sentencia)
    {
        QStringList f;
        auto q = Conexion(QStringLiteral("Database"))->Prepare(Sentencia);
        q->Execute();
        while (q->Next()) {
            QStringList c;
            for (int i = 0; i < q->ColumnCount(); ++i)
                c << q->Value(i).toString();
            f << c.join(u'|');
        }
        return f;
    }

    TMDAlmacen *almacen = nullptr;
    TMDCommonComercial *comercial = nullptr;
    TMDPedidos *pedidos = nullptr;
};

TEST_F(PedidoDesdeOfertaTest, ChosenLinesBecomeAnOrder)
{
    // An order 7 already on file makes the next number 8.
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente) VALUES (7, 1)");
    const TPedidoDesdeOferta R = GenerarPedidoDesdeOferta(5, {1, 3});
    ASSERT_EQ(R.NumeroRegistro, 8) << qPrintable(R.Motivo);
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoCliente, SuPedido, CIF, printf('%.2f', DtoComercial), TipoPortes, "
                                   "Estado FROM PEDIDO WHERE NumeroRegistro = 8")),
              QStringList{QStringLiteral("1|Ref. Hierros \"El Norte\"|B12345678|10.00|Debidos|Pendiente")});
    // Order lines are numbered 1, 2 without gaps, while LineaOferta keeps the source numbers 1 and
    // 3.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT Linea, CodigoArticulo, printf('%.2f', Importe), NumeroOferta, LineaOferta, "
                             "Estado FROM LPEDIDO ORDER BY Linea")),
        (QStringList{QStringLiteral("1|A-001|95.00|5|1|Pendiente"), QStringLiteral("2|A-003|95.00|5|3|Pendiente")}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Estado FROM LOFERTA ORDER BY Linea")),
              (QStringList{QStringLiteral("1|Aceptada"), QStringLiteral("2|Ofertada"), QStringLiteral("3|Aceptada")}));
    // The answer is the number of the line already ordered, here 3 out of 2 and 3; 0 means none of
    // those asked about.
    EXPECT_EQ(LineaConPedido(5, {2, 3}), 3);
    EXPECT_EQ(LineaConPedido(5, {2}), 0);
}

TEST_F(PedidoDesdeOfertaTest, TheCopiesAskedForGoWithTheOrder)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("DOCUTRON")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, DescripcionAmpliada) VALUES ('A-001', 'Tubo', 'antes'), "
            "('A-002', 'Tubo', 'antes'), ('A-003', 'Tubo', 'antes')");
    Empresa("UPDATE LOFERTA SET DescripcionAmpliada = ? WHERE Linea = 1", {QStringLiteral("Tubo 1/2\" 'inox'")});
    // The document of quotation 50 is there to catch a key compared by its beginning: only the one
    // keyed exactly '5' may be copied.
    Empresa("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) VALUES ('OFERTA', '5', 'plano.pdf', "
            "'/docs/plano.pdf'), ('OFERTA', '50', 'otro.pdf', '/docs/otro.pdf')");
    // Without the copies nothing but the order is written.
    ASSERT_NE(GenerarPedidoDesdeOferta(5, {3}).NumeroRegistro, 0);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM DOCUTRON WHERE NombreTabla = 'PEDIDO'"), "0");
    // A line with an extended description gives it to its article; one without leaves the article's.
    const int pedido = GenerarPedidoDesdeOferta(5, {1, 2}, -1, {true, true}).NumeroRegistro;
    ASSERT_NE(pedido, 0);
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo, DescripcionAmpliada FROM ARTICULO ORDER BY Codigo")),
              (QStringList{QStringLiteral("A-001|Tubo 1/2\" 'inox'"), QStringLiteral("A-002|antes"),
                           QStringLiteral("A-003|antes")}));
    // The copy is keyed by the new order's number and keeps name and location.
    EXPECT_EQ(Filas(QStringLiteral("SELECT ClaveTabla, Nombre, Ubicacion FROM DOCUTRON WHERE NombreTabla = 'PEDIDO'")),
              QStringList{QString::number(pedido) + QStringLiteral("|plano.pdf|/docs/plano.pdf")});
}

TEST_F(PedidoDesdeOfertaTest, AFailureLeavesTheFileAsItWas)
{
    // The order lines cannot be written (a column they fill is gone): no header stays, no quotation line is
    // accepted.
    Empresa("ALTER TABLE LPEDIDO DROP COLUMN DescripcionAmpliada");
    const TPedidoDesdeOferta R = GenerarPedidoDesdeOferta(5, {1, 2});
    // Number 0 is how a failure is told, with the reason in Motivo.
    EXPECT_EQ(R.NumeroRegistro, 0);
    EXPECT_TRUE(R.Motivo.startsWith(QStringLiteral("¡ El pedido no ha sido generado !"))) << qPrintable(R.Motivo);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDO"), "0");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOFERTA WHERE Estado = 'Aceptada'"), "0");

    // An unknown series writes nothing.
    Empresa("UPDATE PARAPEDI SET Series = 'SI'");
    // LPEDIDO still lacks its column here, yet the answer is the series message: the series is
    // checked before the lines are written.
    EXPECT_EQ(GenerarPedidoDesdeOferta(5, {1}, 99).Motivo, QStringLiteral("¡ No existe la Serie !"));
}

} // namespace
