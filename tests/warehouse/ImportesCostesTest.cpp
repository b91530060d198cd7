// Line amounts in exact decimals, batch sizes, rates that follow the cost,
// and the cost of a quoted item and of an assembly.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

#include <genew/modulo/ModuloDatos.h>

#include <QScopedValueRollback>

using namespace qvn;
using namespace qvn::test;

namespace {

// Parameters, two currencies, one article costing 10.275 and five rates that differ in margin,
// VAT, rounding and recalculation mode. Results are compared as normalized decimal text, so
// trailing zeros do not matter but a difference in the last place fails.
class ImportesCostesTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("PARAGENE"), QStringLiteral("ARTICULO"),
                              QStringLiteral("TARIFA"), QStringLiteral("MOVIMTO"), QStringLiteral("MONEDA")}));
        // The article below has TipoIVA 1, which picks IVA1, 21 %.
        Empresa("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, IVA1, IVA2, IVA3) VALUES (1, 1, 21, 10, 4)");
        Empresa(
            "INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2), (2, 'JPY', 1, 0)");
        // Dropped with the user before its module and made again the other way round, so that both
        // start with the rows above already in place.
        almacen.reset();
        modulo.reset();
        Modulo();
        almacen = std::make_unique<TMDAlmacen>();
        Parametros(QStringLiteral("RecalculoTarifaAuto = 'SI', TipoPrecioRecalculoTarifa = 'Precio Standard', "
                                  "PorcentajeMargenTarifa = 20"));
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, PrecioStandard) VALUES ('A', 'A', 1, 10.275)");
        // Rate 1 has margin 0 and falls back on the parameters' 20 %; rates 2 and 5 use their own.
        // RedondeoA 0 leaves the price unrounded.
        Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio, PorcentajeMargen, AplicarIVA, "
                "RecalculoTarifaAuto, RedondeoA) VALUES ('A', 1, 1, 0, 'NO', 'SI', 0.05), ('A', 2, 2, 10, 'SI', 'SI', "
                "0), ('A', 3, 3, 0, 'NO', 'NO', 0), ('A', 4, 4, 0, 'NO', '', 0), ('A', 5, 5, 50, 'NO', 'I', 0.1)");
    }
    // -1 stands for a price that is missing or cannot be read, a value no rate here has.
    QString Precio(int Tarifa)
    {
        return Decimal::FromVariant(
                   EscalarEmpresa(QStringLiteral("SELECT Precio FROM TARIFA WHERE CodigoArticulo = 'A' AND "
                                                 "NumeroTarifa = ?"),
                                  {Tarifa}))
            .value_or(Decimal(-1))
            .Normalized()
            .ToString();
    }
};

} // namespace

TEST_F(ImportesCostesTest, LineAmountsRoundAfterEveryStep)
{
    // The first case shows the stepwise rounding: in one go, 30.015 x 0.9 = 27.0135 would give
    // 27.01. Halves move away from zero, 24.5 to 25 and -30.015 to -30.02. Three discounts of 10 %
    // run 100, 90, 81, 72.9.
    const struct
    {
        const char *cantidad, *precio, *dto1, *dto2, *dto3;
        int moneda;
        const char *importe;
    } casos[] = {
        {"3", "10.005", "10", "0", "0", 1, "27.02"}, // 30.015 -> 30.02, 27.018 -> 27.02
        {"-3", "10.005", "10", "0", "0", 1, "-27.02"},
        {"3", "10.005", "0", "0", "0", 1, "30.02"},
        {"1", "100", "10", "10", "10", 1, "72.9"}, // cascaded, not 70
        {"1", "0.015", "0", "0", "0", 1, "0.02"},
        {"7", "3.5", "0", "0", "0", 2, "25"}, // a currency without decimals: 24.5 -> 25
    };
    for (const auto &c : casos)
        EXPECT_EQ(almacen->CalculaImporteLinea(D(c.cantidad), D(c.precio), D(c.dto1), D(c.dto2), D(c.dto3), c.moneda)
                      .Normalized()
                      .ToString(),
                  c.importe)
            << c.cantidad << " x " << c.precio;
}

TEST_F(ImportesCostesTest, QuantitiesRoundToTheBatchSizes)
{
    // Without a minimum the quantity goes up to a multiple of the optimum: 60 becomes 75, 50
    // stays, and an excess of 0.00003 already takes a whole batch more. With minimum 10 and
    // optimum 25, 60 stays, being 10 + 2 x 25. A minimum alone lifts 60 to 100 but leaves
    // quantities above it, and two zeros change nothing.
    const struct
    {
        const char *minimo, *optimo, *cantidad, *resultado;
    } casos[] = {
        {"0", "25", "60", "75"}, {"10", "25", "60", "60"}, {"100", "0", "60", "100"},     {"0", "25", "50", "50"},
        {"0", "0", "7", "7"},    {"10", "0", "60", "60"},  {"0", "25", "50.00003", "75"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TMDAlmacen::CalcularLoteOptimo(D(c.minimo), D(c.optimo), D(c.cantidad)).Normalized().ToString(),
                  c.resultado)
            << c.minimo << " " << c.optimo << " " << c.cantidad;
}

TEST_F(ImportesCostesTest, RatesFollowTheCost)
{
    QString parametros, datos;
    // The hook is shared by the whole program, and the lambda put into it refers to the two
    // strings above. Declared after them, this is destroyed first and puts the old hook back
    // before they go, whichever way the test ends.
    const QScopedValueRollback restaurar(TModuloDatos::Ganchos().MantenimientoLista);
    // Takes the place of the user's edit: keeps what it is given and answers the row with margin
    // 60 and price 16.5 in its last two fields.
    TModuloDatos::Ganchos().MantenimientoLista = [&](const QString &P, const QString &D) {
        parametros = P;
        datos = D;
        // The user raises the proposed price of rate 5.
        return QStringLiteral("5|10.275|0|5|0|60|16.5");
    };
    almacen->RecalculaTarifaAuto(QStringLiteral("A"));
    // 10.275 + the parameters' 20 % = 12.33, to a multiple of 0.05.
    EXPECT_EQ(Precio(1), "12.35");
    // 10.275 + 10 % + 21 % VAT, not rounded.
    EXPECT_EQ(Precio(2), "13.676025");
    // Neither "SI" nor "I": untouched.
    EXPECT_EQ(Precio(3), "3");
    EXPECT_EQ(Precio(4), "4");
    // "I": proposed (10.275 + 50 % = 15.4125, to 0.1), stored as the user left it.
    EXPECT_EQ(datos, QStringLiteral("5|10.275|0|5|0|50|15.4"));
    EXPECT_TRUE(parametros.startsWith(
        QStringLiteral("Titulo=Nuevas Tarifas Propuestas\r\nFormato=0,0,420,0\r\nNumeroCampos=7\r\n")));
    // The two formulas work in opposite directions, price from margin and margin from price. This
    // one ends in the rate's own rounding, 0.1.
    EXPECT_TRUE(parametros.contains(QStringLiteral(
        "PrecioNuevo->((PrecioCompra*(1-(Descuento/100))*(1+(PorcentajeMargen/100))))*(1+(IVA/100))#0.1")));
    EXPECT_TRUE(parametros.contains(QStringLiteral(
        "PorcentajeMargen->(((PrecioNuevo/(1+(IVA/100)))*100/(PrecioCompra*(1-(Descuento/100))))-100)#0.01")));
    // A margin of 60 % would give 16.44, or 16.4 rounded. 16.5 shows that price and margin are
    // stored as returned, without another calculation.
    EXPECT_EQ(Precio(5), "16.5");
    EXPECT_EQ(
        EscalarEmpresa("SELECT PorcentajeMargen FROM TARIFA WHERE CodigoArticulo = 'A' AND NumeroTarifa = 5").toInt(),
        60);

    // Switched off: nothing changes.
    Parametros(QStringLiteral("RecalculoTarifaAuto = 'NO', TipoPrecioRecalculoTarifa = 'Precio Standard'"));
    // With a cost of 99, a recalculation would push rate 1 far above 12.35.
    Empresa("UPDATE ARTICULO SET PrecioStandard = 99");
    almacen->RecalculaTarifaAuto(QStringLiteral("A"));
    EXPECT_EQ(Precio(1), "12.35");
}

TEST_F(ImportesCostesTest, ARateThatCannotBeStoredIsToldAndTheOthersGoOn)
{
    // Rate 1 refuses any price of 3 or more.
    Empresa("DROP TABLE TARIFA");
    // The new price of 12.35 breaks the check and leaves rate 1 at 1, while rate 2 is exempt and
    // goes to its 13.676025. The INSERT below names no columns and depends on their order here.
    Empresa("CREATE TABLE TARIFA (CodigoArticulo VARCHAR(30), NumeroTarifa SMALLINT, Precio FLOAT, PorcentajeMargen "
            "FLOAT, RedondeoA FLOAT, AplicarIVA VARCHAR(2), RecalculoTarifaAuto VARCHAR(2), CHECK (NumeroTarifa <> 1 "
            "OR Precio < 3))");
    Empresa("INSERT INTO TARIFA VALUES ('A', 1, 1, 0, 0.05, 'NO', 'SI'), ('A', 2, 2, 10, 0, 'SI', 'SI')");
    almacen->RecalculaTarifaAuto(QStringLiteral("A"));
    EXPECT_EQ(Precio(1), "1");
    EXPECT_EQ(Precio(2), "13.676025");
    // One message for the one refused rate, and no exception comes out of the call.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡No ha sido posible grabar la nueva tarifa!")});
}

TEST_F(ImportesCostesTest, CostOfAQuotedItem)
{
    Empresa("CREATE TABLE COMPOAUX (NumeroDocumento VARCHAR(20), Importe FLOAT)");
    Empresa("CREATE TABLE RUTAAUX (NumeroDocumento VARCHAR(20), CantidadLote FLOAT)");
    Empresa("CREATE TABLE OPERAUX (NumeroDocumento VARCHAR(20), CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), "
            "Precio FLOAT, PorcentajeMargen FLOAT, TipoOperacion VARCHAR(10), TiempoPreparacionPrev FLOAT, "
            "TiempoEjecucionPrev FLOAT, UnidadTiempo VARCHAR(10))");
    Empresa("CREATE TABLE MARGNAUX (NumeroDocumento VARCHAR(20), Resultado FLOAT)");
    Empresa("CREATE TABLE LOFERTA (NumeroOferta INT, Linea INT, Cantidad FLOAT)");
    // The materials of 7/1 add up to 60 + 40 = 100; the 5 belongs to another document.
    Empresa("INSERT INTO COMPOAUX VALUES ('7/1', 60), ('7/1', 40), ('8/1', 5)");
    // A batch of 0 counts as 1, so the set-up falls whole on a single unit, whatever quantity is
    // asked for below.
    Empresa("INSERT INTO RUTAAUX VALUES ('7/1', 0)");
    // The price per hour takes its margin first: 30 + 10 % = 33. Set-up gives 2 x 33 = 66 and
    // running 33 / 10 = 3.3, together 69.3. The Externa row adds its 8 as it is.
    Empresa("INSERT INTO OPERAUX VALUES ('7/1', 'A', 'R', 30, 10, 'Interna', 2, 10, 'P/Hora'), ('7/1', 'A', 'R', 8, 0, "
            "'Externa', 0, 0, '')");
    Empresa("INSERT INTO MARGNAUX VALUES ('7/1', 4)");
    Empresa("INSERT INTO LOFERTA VALUES (7, 1, 5)");
    // Filled by the call as a breakdown of the result. The margins have no output of their own:
    // the three add up to 177.3, and the 4 of MARGNAUX makes the total 181.3.
    Decimal materiales, internas, externas;
    // Set-up 2 x 33 over a batch of 1, then 33 / 10 pieces an hour; outside 8; margins 4.
    EXPECT_EQ(almacen->PrecioCostoUnitario(QStringLiteral("7/1"), D("5"), materiales, internas, externas)
                  .Normalized()
                  .ToString(),
              "181.3");
    EXPECT_EQ(QStringList({materiales.Normalized().ToString(), internas.Normalized().ToString(),
                           externas.Normalized().ToString()}),
              QStringList({"100", "69.3", "8"}));
    // Quantity 0 reads the quotation line's.
    EXPECT_EQ(almacen->PrecioCostoUnitario(QStringLiteral("7/1"), Decimal(), materiales, internas, externas)
                  .Normalized()
                  .ToString(),
              "181.3");
    // A document without rows costs 0 rather than failing.
    EXPECT_EQ(almacen->PrecioCostoUnitario(QStringLiteral("9/9"), D("1"), materiales, internas, externas)
                  .Normalized()
                  .ToString(),
              "0");
}

TEST_F(ImportesCostesTest, CostOfAnAssembly)
{
    Empresa("CREATE TABLE COMPONEN (CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), Tipo VARCHAR(20), "
            "CodigoComponente VARCHAR(30), Cantidad FLOAT)");
    Empresa("CREATE TABLE OPERCION (CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), CodigoProceso VARCHAR(10), "
            "TiempoPreparacionPrev FLOAT, TiempoEjecucionPrev FLOAT, UnidadTiempo VARCHAR(10))");
    Empresa("CREATE TABLE PROCESO (Codigo VARCHAR(10), TarifaCTS FLOAT)");
    Empresa("CREATE TABLE PARAPROD (IncluirDesperdicioEnCoste VARCHAR(2))");
    // At the unit cost of 3 set by the entry below, the pieces come to 2 x 3 = 6 and the waste row
    // to 1 x 3 = 3.
    Empresa("INSERT INTO COMPONEN VALUES ('K', 'R', 'Pieza', 'C', 2), ('K', 'R', 'Desperdicio', 'C', 1)");
    // At 40 an hour, set-up takes 0.5 x 40 = 20 and running 0.1 x 40 = 4.
    Empresa("INSERT INTO OPERCION VALUES ('K', 'R', 'CT', 0.5, 0.1, 'Horas')");
    Empresa("INSERT INTO PROCESO VALUES ('CT', 40)");
    Empresa("INSERT INTO PARAPROD VALUES ('SI')");
    Articulo(QStringLiteral("C"));
    Post(Mov(QStringLiteral("EC"), D("10"), D("3"), D("30"), Dia(1), Hora(8), QStringLiteral("C")));
    // With SI the waste row is deducted: 6 + 20 + 4 - 3 = 27.
    EXPECT_EQ(almacen->PrecioCosteMontaje(QStringLiteral("K"), QStringLiteral("R")).Normalized().ToString(), "27");
    // The setting is read again at the next call on the same almacen. With NO the waste row has no
    // effect, and the cost is 30.
    Empresa("UPDATE PARAPROD SET IncluirDesperdicioEnCoste = 'NO'");
    EXPECT_EQ(almacen->PrecioCosteMontaje(QStringLiteral("K"), QStringLiteral("R")).Normalized().ToString(), "30");
    // The unit changes the running time alone: set-up stays at 20, and 6 + 20 + 400 = 426.
    Empresa("UPDATE OPERCION SET UnidadTiempo = 'P/Hora'");
    // 40 / 0.1 pieces an hour.
    EXPECT_EQ(almacen->PrecioCosteMontaje(QStringLiteral("K"), QStringLiteral("R")).Normalized().ToString(), "426");
}
