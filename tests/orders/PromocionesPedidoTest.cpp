// Promotions applied to an order: units split onto a free line, thresholds
// (X = Y fits only that quantity), cumulative promotions each from what the
// earlier ones left (line and order discounts add up), only applied codes
// recorded, the latest exclusive global promotion alone, gifts after the last
// user line, eco-tax lines kept, filters that take memo values as values, and
// a run that fails changing nothing.
#include "PedidosFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Gives each test an order numbered 1 dated 10 March 2026, helpers that insert promotions and
// lines, and a text dump of the order lines to compare against.
class PromocionesPedido : public PedidosFixture
{
protected:
    void SetUp() override
    {
        PedidosFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PROMCION")}));
        // Amounts come from this hook, so expected values can be worked out by hand. Each discount
        // is taken from what the one before left, with 10 decimals in between and 2 at the end: 4
        // x 10 with Dto3 17 gives 40 - 6.8 = 33.20.
        TMDPedidos::Ganchos().CalculaImporteLinea = [](const Decimal &Cantidad, const Decimal &Precio,
                                                       const Decimal &Dto1, const Decimal &Dto2, const Decimal &Dto3,
                                                       int) {
            Decimal Importe = Cantidad * Precio;
            for (const Decimal &Dto : {Dto1, Dto2, Dto3})
                Importe = Importe - (Importe * Dto).Divided(Decimal(100), 10);
            return Importe.Rescaled(2);
        };
        // The date falls inside the default promotion period, and the initial DtoEspecial of 2
        // shows whether global discounts add to the header value or replace it.
        Pedido(1, QStringLiteral("Fecha = '2026-03-10', DtoEspecial = 2"));
    }
    void TearDown() override
    {
        // The hook is reached through a static accessor and would outlive this test, so it is
        // cleared before the base fixture is torn down.
        TMDPedidos::Ganchos().CalculaImporteLinea = nullptr;
        PedidosFixture::TearDown();
    }
    // A promotion valid in March 2026: "Codigo|Tipo|Comportamiento|X|Y|Descuento|Precio|Regalo|FiltroObjetivos".
    void Promocion(const QString &Datos, const QString &Inicio = QStringLiteral("2026-03-01"))
    {
        // Empty fields are kept by split, so positions stay fixed. The first eight fields must be
        // present because they are indexed directly; only the filter may be missing, as value(8)
        // then gives an empty string.
        const QStringList D = Datos.split(u'|');
        Empresa("INSERT INTO PROMCION (Codigo, Tipo, Comportamiento, CantidadX, CantidadY, Descuento, Precio, "
                "CodigoArticuloRegalo, FiltroObjetivos, Situacion, Origen, FechaInicio, FechaFinal) VALUES (?, ?, ?, "
                "?, ?, ?, ?, ?, ?, 'Activa', 'ERP', ?, '2026-03-31')",
                {D[0].toInt(), D[1], D[2], D[3], D[4], D[5], D[6], D[7], D.value(8), Inicio});
    }
    // "Linea:Cantidad:Precio:Dto3:CodigoPromocion" of each line, in order.
    QString Lineas()
    {
        auto Consulta = Conexion(ConexionDatabase)
                            ->Prepare("SELECT Linea, Cantidad, Precio, Dto3, CodigoPromocion, CodigoArticulo FROM "
                                      "LPEDIDO WHERE NumeroRegistro = 1 ORDER BY Linea");
        Consulta->Execute();
        QStringList Filas;
        while (Consulta->Next()) {
            QStringList F;
            for (int i = 0; i < 6; ++i) {
                const auto D = Decimal::FromVariant(Consulta->Value(i));
                // Quantity, price and discount are normalized so that stored trailing zeros do not
                // matter (5.00 reads as 5). The line number, the codes and anything that does not
                // parse as a decimal stay as plain text. The article comes as a sixth field.
                F << (i > 0 && i < 4 && D ? D->Normalized().ToString() : Consulta->Value(i).toString());
            }
            Filas << F.join(u':');
        }
        return Filas.join(u' ');
    }
    void LineaPedido(int L, const char *Cantidad, const char *Precio, const char *Dto3 = "0")
    {
        Linea(1, L, Cantidad, "0", "21", "0", QStringLiteral("Pendiente"), QStringLiteral("A-001"));
        // Sets price and discount on the row just inserted, so it has to run second. Importe is
        // not touched here; a test that depends on it sets it itself.
        Empresa("UPDATE LPEDIDO SET Precio = ?, Dto3 = ? WHERE NumeroRegistro = 1 AND Linea = ?",
                {QString::fromLatin1(Precio), QString::fromLatin1(Dto3), L});
    }
};

TEST_F(PromocionesPedido, UnitsSplitOntoAFreeLine)
{
    Promocion(QStringLiteral("1|Lineal|Acumulable|3|1|0|0||"));
    LineaPedido(1, "7", "10");
    LineaPedido(2, "2", "10");
    Linea(1, 9000, "1", "0.50");
    Linea(1, 9001, "1", "0.25");
    ASSERT_TRUE(pedidos->AplicarPromocionesPedido(1)) << qPrintable(mensajes.Textos().join(u'\n'));
    EXPECT_EQ(Lineas(), "1:5:10:0:1:A-001 2:2:0:0::A-001 3:2:10:0::A-001 9000:1:0:0:: 9001:1:0:0::");
    EXPECT_EQ(Decimal::FromVariant(EscalarEmpresa("SELECT Importe FROM LPEDIDO WHERE NumeroRegistro = 1 AND Linea = 1"))
                  ->Normalized()
                  .ToString(),
              "50");
}

TEST_F(PromocionesPedido, EqualThresholdsFitOnlyThatQuantity)
{
    // Here the promotion sets a price of 5 instead of a discount. Three units must keep price 10,
    // which shows that X = Y is not read as a minimum.
    Promocion(QStringLiteral("1|Lineal|Acumulable|2|2|0|5||"));
    LineaPedido(1, "2", "10");
    LineaPedido(2, "3", "10");
    ASSERT_TRUE(pedidos->AplicarPromocionesPedido(1));
    EXPECT_EQ(Lineas(), "1:2:5:0:1:A-001 2:3:10:0::A-001");
}

// Each cumulative promotion works from the line as the earlier ones left it:
// two discounts add up, and a discount after a split prices the units left.
TEST_F(PromocionesPedido, CumulativeLinePromotionsWorkFromWhatTheEarlierOnesLeft)
{
    struct Caso
    {
        const char *Primera, *Cantidad, *Dto3, *Lineas, *Importe;
    };
    // First case: 2 + 5 + 10 = 17, so 40 becomes 33.2. Second case: 7 units split into 5 charged
    // and 2 free, then 10% off 50 leaves 45, and the free line gets neither discount nor code.
    for (const Caso &c :
         {Caso{"1|Lineal|Acumulable|1|0|5|0||", "4", "2", "1:4:10:17:1+2:A-001", "33.2"},
          Caso{"1|Lineal|Acumulable|3|1|0|0||", "7", "0", "1:5:10:10:1+2:A-001 2:2:0:0::A-001", "45"}}) {
        Empresa("DELETE FROM PROMCION");
        Empresa("DELETE FROM LPEDIDO");
        Promocion(QString::fromLatin1(c.Primera));
        Promocion(QStringLiteral("2|Lineal|Acumulable|1|0|10|0||"));
        LineaPedido(1, c.Cantidad, "10", c.Dto3);
        ASSERT_TRUE(pedidos->AplicarPromocionesPedido(1));
        EXPECT_EQ(Lineas(), c.Lineas) << c.Primera;
        EXPECT_EQ(Decimal::FromVariant(EscalarEmpresa("SELECT Importe FROM LPEDIDO WHERE NumeroRegistro = 1 AND "
                                                      "Linea = 1"))
                      ->Normalized()
                      .ToString(),
                  c.Importe)
            << c.Primera;
    }
}

TEST_F(PromocionesPedido, AnExclusivePromotionKeepsTheOthersOff)
{
    Promocion(QStringLiteral("1|Lineal|Acumulable|1|0|5|0||"));
    // Needs 50 units and the line has 4, yet its presence alone stops promotion 1, which would
    // have fitted.
    Promocion(QStringLiteral("2|Lineal|NoAcumulable|50|0|10|0||")); // does not fit
    LineaPedido(1, "4", "10");
    ASSERT_TRUE(pedidos->AplicarPromocionesPedido(1));
    EXPECT_EQ(Lineas(), "1:4:10:0::A-001");
}

TEST_F(PromocionesPedido, GlobalDiscountsAndGifts)
{
    Empresa("INSERT INTO ARTICULO (Codigo) VALUES ('REGALO')");
    Promocion(QStringLiteral("1|Global|Acumulable|10|0|5|0||"));
    Promocion(QStringLiteral("2|Global|Acumulable|10|0|3|0||"));
    Promocion(QStringLiteral("3|Global|Acumulable|1000|0|9|0||")); // threshold not reached: not applied
    Promocion(QStringLiteral("4|Global|Acumulable|0|0|0|0|REGALO|"));
    LineaPedido(1, "4", "10");
    Empresa("UPDATE LPEDIDO SET Importe = 40 WHERE NumeroRegistro = 1");
    Linea(1, 9000, "1", "0.50");
    // Promotion 3 is listed although its threshold is not reached: this call only gathers
    // candidates, and thresholds are checked when they are applied.
    EXPECT_EQ(pedidos->GetPromocionesGlobales(1, QDateTime(QDate(2026, 3, 10), QTime())),
              "1:|Descuento|CantidadX|Global|\r\n2:|Descuento|CantidadX|Global|\r\n3:|Descuento|CantidadX|Global|"
              "\r\n4:|CodigoArticuloRegalo|Global|\r\n");
    ASSERT_TRUE(pedidos->AplicarPromocionesPedido(1));
    // 2 to start with, 5 and 3 more; only the codes applied are recorded.
    EXPECT_EQ(Texto("SELECT CAST(DtoEspecial AS INT) FROM PEDIDO WHERE NumeroRegistro = 1"), "10");
    EXPECT_EQ(Texto("SELECT CodigoPromocion FROM PEDIDO WHERE NumeroRegistro = 1"), "1+2+4");
    // The gift takes number 2, right after the last user line and ahead of 9000, at price 0 and
    // without a promotion code.
    EXPECT_EQ(Lineas(), "1:4:10:0::A-001 2:1:0:0::REGALO 9000:1:0:0::");

    // The latest starting exclusive promotion alone.
    Promocion(QStringLiteral("5|Global|NoAcumulable|0|0|4|0||"), QStringLiteral("2026-03-02"));
    // Both exclusive promotions are valid on 10 March; 6 starts a day later than 5, so it wins and
    // also displaces 1 to 4.
    Promocion(QStringLiteral("6|Global|NoAcumulable|0|0|6|0||"), QStringLiteral("2026-03-03"));
    EXPECT_EQ(pedidos->GetPromocionesGlobales(1, QDateTime(QDate(2026, 3, 10), QTime())), "6:|Descuento|Global|");
}

TEST_F(PromocionesPedido, FiltersTakeMemoValuesAsValues)
{
    // Read as SQL this condition would hold for every row; taken as one value it matches nothing.
    // In promotion 3 the comma separates alternatives, and 1 is enough to match.
    Promocion(QStringLiteral("1|Lineal|Acumulable|0|0|5|0||Codigo=1 OR 1=1"));
    Promocion(QStringLiteral("2|Lineal|Acumulable|0|0|5|0||Codigo=2..9"));
    Promocion(QStringLiteral("3|Lineal|Acumulable|0|0|5|0||Codigo=3,1"));
    QList<TPromocion> Lista;
    pedidos->GetPromocionesLineales(1, QStringLiteral("A-001"), QDateTime(QDate(2026, 3, 10), QTime()), Lista);
    // Fatal on purpose, since the next line indexes the first element.
    ASSERT_EQ(Lista.size(), 1);
    EXPECT_EQ(Lista[0].Codigo, 3);
}

TEST_F(PromocionesPedido, AFailedRunChangesNothingAndSaysWhy)
{
    // X = 0 with Y = 2 asks for free units out of groups of zero, which cannot be worked out, so
    // the whole run has to fail.
    Promocion(QStringLiteral("7|Lineal|Acumulable|0|2|0|0||"));
    LineaPedido(1, "4", "10");
    LineaPedido(2, "1", "10");
    // A snapshot of both lines, so a partial change to either would show up after the failure.
    const QString Antes = Lineas();
    EXPECT_FALSE(pedidos->AplicarPromocionesPedido(1));
    EXPECT_EQ(Lineas(), Antes);
    // Stops here if there is no message, because last() needs a non-empty list. The text must name
    // the code of the promotion that failed.
    ASSERT_FALSE(mensajes.Textos().isEmpty());
    EXPECT_TRUE(mensajes.Textos().last().contains(QStringLiteral("promoción 7")));
}

} // namespace
