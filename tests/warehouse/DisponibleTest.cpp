// Availability by the configured formula, in the article and in a warehouse,
// and the texts that show availability and pending quantities with units.
#include "AlmacenFixture.h"

#include <orders/MDCommonComercial.h>
#include <platform/rtl/Exceptions.h>
#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Article A: 100 in warehouse G and 10 in the customers' consignment
// warehouse C1; 5 still to manufacture, 20 to receive, 6 to ship (10
// ordered, 4 shipped) and 2 reserved by production.
class DisponibleTest : public AlmacenFixture
{
protected:
    // Each test starts from these rows, and the figures expected below are worked from them: 100
    // in G, 10 in C1, 5 to make, 20 to come, 6 to go and 2 reserved.
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("CLIENTE"), QStringLiteral("MONEDA"), QStringLiteral("PARAGENE"),
                                      QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("LALBARAN"),
                                      QStringLiteral("ALMACEN")}));
        // This row has to exist before a test calls Generales, whose UPDATE only changes rows
        // already there and has no WHERE.
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase) VALUES (1, 1)"));
        Modulo().AbrirEIniciarTablaOK(Modulo().ParamGenerales);
        RegistrarFuncionesEstadoPedido();
        Parametros(QStringLiteral("ControlAlmacenes = 'SI'"));
        Articulo(QStringLiteral("A"));
        // Customer 1 owns C1 through CodigoAlmacenConsignacion, which is why the article's stock
        // is 100 and not 110. Customer 2 has an empty code, so no second consignment warehouse
        // comes into play.
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CodigoAlmacenConsignacion) VALUES (1, 'Uno', "
                               "'C1'), (2, 'Dos', '')"));
        TDatosMovimiento general = Mov(QStringLiteral("EC"), D("100"), D("1"), D("100"), Dia(1), Hora(9));
        general.CodigoAlmacen = QStringLiteral("G");
        Post(general);
        TDatosMovimiento consignado = Mov(QStringLiteral("EC"), D("10"), D("1"), D("10"), Dia(1), Hora(10));
        consignado.CodigoAlmacen = QStringLiteral("C1");
        Post(consignado);

        // The delivery line below points back to this order line through NumeroRegistro and
        // LineaRegistro, both 1, so 10 ordered less 4 delivered leaves 6 to ship. The order line
        // names no warehouse, yet the figures for G count it too.
        Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Cantidad, "
                               "Estado, FechaEntrega) VALUES (1, 1, 1, 'A', 10, 'Pendiente', '2024-03-01')"));
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, "
                               "CodigoArticulo, Cantidad, Cantidad2) VALUES (1, 1, 1, 1, 'A', 4, 4)"));
        // The purchasing and production tables are created here with just the columns these tests
        // need. The INSERTs into them give no column names, so their values must follow the order
        // of the columns in each CREATE TABLE.
        Empresa(QStringLiteral("CREATE TABLE LPEDIDOC (NumeroPedido INTEGER, Linea INTEGER, CodigoArticulo "
                               "VARCHAR(30), Cantidad DECIMAL(18,6), Estado VARCHAR(10), FechaEntrega DATETIME)"));
        Empresa(QStringLiteral("CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea INTEGER, NumeroPedido INTEGER, "
                               "LineaPedido INTEGER, Cantidad DECIMAL(18,6))"));
        // LENTRADA stays empty, so nothing has been received against this line and all 20 are
        // still to come.
        Empresa(QStringLiteral("INSERT INTO LPEDIDOC VALUES (1, 1, 'A', 20, 'Pendiente', '2024-03-01')"));
        Empresa(QStringLiteral("CREATE TABLE OORDEN (NumeroOrden INTEGER, NumeroSecuencia INTEGER, NumeroOperacion "
                               "INTEGER, CodigoComponente VARCHAR(30), Cantidad DECIMAL(18,6), SituacionOrden "
                               "VARCHAR(10))"));
        Empresa(QStringLiteral("CREATE TABLE CORDEN (NumeroOrden INTEGER, CodigoArticulo VARCHAR(30), NumeroOperacion "
                               "INTEGER, CodigoComponente VARCHAR(30), Cantidad DECIMAL(18,6), SituacionOrden "
                               "VARCHAR(10))"));
        Empresa(QStringLiteral("CREATE TABLE PARTE (NumeroOrden INTEGER, NumeroSecuencia INTEGER, GradoAvance "
                               "VARCHAR(1))"));
        // Order 10 makes 5 of A. Order 20 makes P, so it adds nothing to what is pending of A, but
        // its component line below takes 2 of A. PARTE stays empty: no work has been reported on
        // either order.
        Empresa(QStringLiteral("INSERT INTO OORDEN VALUES (10, 1, 1, 'A', 5, 'Abierta'), (20, 1, 1, 'P', 1, "
                               "'Abierta')"));
        Empresa(QStringLiteral("INSERT INTO CORDEN VALUES (20, 'P', 1, 'A', 2, 'Abierta')"));
        // The template belongs to the session and outlives the test, so the old one is kept here,
        // before it is overwritten, for TearDown to put back. The texts with two decimals further
        // down depend on the new one.
        mascara_ = SesionAplicacion.PlantillasNumericas[1];
        SesionAplicacion.PlantillasNumericas[1] = QStringLiteral("#,##0.00");
    }
    void TearDown() override
    {
        SesionAplicacion.PlantillasNumericas[1] = mascara_;
        AlmacenFixture::TearDown();
    }
    // Writes straight to the company table and then refreshes the open ParamGenerales, which would
    // otherwise still hold the values read before the UPDATE. Columns not named in Asignaciones
    // keep what an earlier call gave them.
    void Generales(const QString &Asignaciones)
    {
        Empresa(QStringLiteral("UPDATE PARAGENE SET ") + Asignaciones);
        TModuloDatos::RefrescarTabla(Modulo().ParamGenerales);
    }
    // Normalizing drops trailing zeros, so a figure compares by value whatever number of decimals
    // the sum left: 114.000000 reads as 114.
    static QString T(const Decimal &Valor) { return Valor.Normalized().ToString(); }

    QString mascara_;
};

// The sign goes with the term and not with the text before it: Pte.Enviar alone gives -6, and
// "Pte.Fabricar y Res.Fabricar", with no operator at all, gives 5 - 2 = 3. A repeated term is not
// added again, so Stock + Stock stays at 100. With all five terms the sum is 100 + 5 + 20 - 6 - 2
// = 117.
TEST_F(DisponibleTest, EachTermOfTheFormulaCountsOnce)
{
    const struct
    {
        // parametro is the formula stored in the parameters and formula the one passed in the
        // call; disponible and enG are the results for the article and for warehouse G.
        const char *parametro, *formula, *disponible, *enG;
    } casos[] = {
        {"", "Stock + Pte.Recibir - Pte.Enviar", "114", "114"},
        {"", "Pte.Enviar", "-6", "-6"},
        {"", "Stock + Stock", "100", "100"},
        {"", "Stock + Pte.Fabricar + Pte.Recibir - Pte.Enviar - Res.Fabricar", "117", "117"},
        {"", "Pte.Fabricar y Res.Fabricar", "3", "3"},
        // No formula: the parameters', else "Stock - Res.Fabricar".
        {"Stock - Pte.Enviar", "", "94", "94"},
        {"", "", "98", "98"},
    };
    for (const auto &c : casos) {
        // The stored formula is written again for each case, even when empty. Without that, the
        // last case would still find "Stock - Pte.Enviar" and give 94 instead of the 98 of the
        // built-in formula, 100 - 2.
        Parametros(QStringLiteral("ControlAlmacenes = 'SI', ComposicionDisponible = '") +
                   QString::fromLatin1(c.parametro) + u'\'');
        const QString formula = QString::fromLatin1(c.formula);
        EXPECT_EQ(T(almacen->Disponible(QStringLiteral("A"), formula)), QString::fromLatin1(c.disponible)) << c.formula;
        EXPECT_EQ(T(almacen->DisponibleAlmacen(QStringLiteral("A"), QStringLiteral("G"), formula)),
                  QString::fromLatin1(c.enG))
            << c.formula;
    }
    // The consignment warehouse's own stock counts there.
    EXPECT_EQ(T(almacen->DisponibleAlmacen(QStringLiteral("A"), QStringLiteral("C1"), QStringLiteral("Stock"))),
              QStringLiteral("10"));
}

TEST_F(DisponibleTest, NothingForAnArticleOrWarehouseThatIsNotThere)
{
    // An unknown article gives zero and does not throw, and so does an empty warehouse code for an
    // article that has stock.
    EXPECT_TRUE(almacen->Disponible(QStringLiteral("X"), QStringLiteral("Stock - Pte.Enviar")).IsZero());
    EXPECT_TRUE(almacen->DisponibleAlmacen(QStringLiteral("A"), {}, QStringLiteral("Stock")).IsZero());
    // Movements in a warehouse the article is not registered in do not count.
    Empresa(QStringLiteral("DELETE FROM ALMACEN WHERE CodigoAlmacen = 'C1'"));
    // The entry of 10 posted to C1 is still there; only the warehouse's row in ALMACEN has gone,
    // and that is enough to bring the figure from 10 to zero.
    EXPECT_TRUE(
        almacen->DisponibleAlmacen(QStringLiteral("A"), QStringLiteral("C1"), QStringLiteral("Stock")).IsZero());
    // A term whose tables are missing adds nothing; the others stand.
    Empresa(QStringLiteral("DROP TABLE LPEDIDOC"));
    // Pte.Recibir loses its 20 with the table, while the rest of the formula is still worked out:
    // 100 - 6 = 94.
    EXPECT_EQ(T(almacen->Disponible(QStringLiteral("A"), QStringLiteral("Stock + Pte.Recibir - Pte.Enviar"))),
              QStringLiteral("94"));
}

// Stock is held in the stock unit, so pending quantities kept in pallets or boxes have to be
// multiplied by their factor before they can be added to it.
TEST_F(DisponibleTest, PendingQuantitiesInAnAlternativeUnitCountInTheStockUnit)
{
    Empresa(QStringLiteral("UPDATE ARTICULO SET UnidadMedida = 'UD', UnidadAlternativaCompra = 'PAL', "
                           "FactorConversionCompra = 5, UnidadAlternativaVenta = 'CAJ', FactorConversionVenta = 12"));
    const struct
    {
        // The parameters to set for the case, then the results for the article and for warehouse
        // G. The two differ only in the last case.
        const char *generales, *disponible, *enG;
    } casos[] = {
        // Factors without the parameters: every quantity is in the stock unit.
        {"CantidadUdAltCompra = 'NO', CantidadUdAltVenta = 'NO', UdAltVentaEnPedido = 'NO'", "114", "114"},
        // 20 pallets of 5 to come, 6 boxes of 12 to go.
        {"CantidadUdAltCompra = 'SI', CantidadUdAltVenta = 'SI', UdAltVentaEnPedido = 'SI'", "128", "128"},
        // Orders not in the sales unit: the warehouse figure converts all the same.
        {"CantidadUdAltCompra = 'SI', CantidadUdAltVenta = 'SI', UdAltVentaEnPedido = 'NO'", "194", "128"},
    };
    for (const auto &c : casos) {
        // Each case sets all three parameters, so none carries over from the case before. With all
        // of them on, 100 + 20 x 5 - 6 x 12 = 128. With UdAltVentaEnPedido off, the article takes
        // the 6 as stock units, 100 + 100 - 6 = 194, while the warehouse still subtracts 72.
        Generales(QString::fromLatin1(c.generales));
        const QString formula = QStringLiteral("Stock + Pte.Recibir - Pte.Enviar");
        EXPECT_EQ(T(almacen->Disponible(QStringLiteral("A"), formula)), QString::fromLatin1(c.disponible))
            << c.generales;
        EXPECT_EQ(T(almacen->DisponibleAlmacen(QStringLiteral("A"), QStringLiteral("G"), formula)),
                  QString::fromLatin1(c.enG))
            << c.generales;
    }
}

TEST_F(DisponibleTest, QuantityTextsCarryTheirUnits)
{
    Articulo(QStringLiteral("V"));
    // There is no WHERE, so A and V both get the units and factors. V has stock and nothing
    // pending; A has the pending orders, and the texts below need both.
    Empresa(QStringLiteral("UPDATE ARTICULO SET UnidadMedida = 'UD', UnidadAlternativaCompra = 'PAL', "
                           "FactorConversionCompra = 5, UnidadAlternativaVenta = 'CAJ', FactorConversionVenta = 12"));
    TDatosMovimiento entrada =
        Mov(QStringLiteral("EC"), D("150"), D("1"), D("150"), Dia(2), Hora(9), QStringLiteral("V"));
    entrada.CodigoAlmacen = QStringLiteral("G");
    Post(entrada);
    // Having a factor is not enough: until the parameters are switched on, the text shows the
    // stock unit alone.
    EXPECT_EQ(almacen->TextoDisponible(QStringLiteral("V"), QStringLiteral("Venta")), QStringLiteral("150,00  UD"));
    Generales(QStringLiteral("CantidadUdAltCompra = 'SI', CantidadUdAltVenta = 'SI', UdAltVentaEnPedido = 'SI'"));
    // Available stock is divided by the factor to reach the alternative unit: 150 / 12 = 12.50
    // boxes here and 150 / 5 = 30 pallets for purchases below.
    EXPECT_EQ(almacen->TextoDisponible(QStringLiteral("V"), QStringLiteral("Venta")),
              QStringLiteral("12,50  CAJ / 150,00  UD"));
    EXPECT_EQ(almacen->TextoDisponible(QStringLiteral("V"), QStringLiteral("Compra")),
              QStringLiteral("30,00  PAL / 150,00  UD"));
    // A mode that is neither sale nor purchase gives an empty text, not the quantity in the stock
    // unit.
    EXPECT_EQ(almacen->TextoDisponible(QStringLiteral("V"), QStringLiteral("Otro")), QString());
    // Pending quantities go the other way from available stock. They are already in the
    // alternative unit and are multiplied to reach the stock unit: 6 x 12 = 72 and 20 x 5 = 100.
    EXPECT_EQ(almacen->TextoPteEnviar(QStringLiteral("A")), QStringLiteral("6,00  CAJ / 72,00  UD"));
    EXPECT_EQ(almacen->TextoPteRecibir(QStringLiteral("A")), QStringLiteral("20,00  PAL / 100,00  UD"));
    // A zero is written as a plain 0, without the template's decimals, and both units still
    // appear.
    EXPECT_EQ(almacen->TextoPteEnviar(QStringLiteral("V")), QStringLiteral("0  CAJ / 0  UD"));
    // TextoCantidad converts nothing: it formats the number as given and adds the unit that the
    // mode calls for. The minus sign and the thousands separator come through together.
    EXPECT_EQ(almacen->TextoCantidad(QStringLiteral("A"), D("-1234.5"), QStringLiteral("Venta")),
              QStringLiteral("-1.234,50  CAJ"));
    EXPECT_EQ(almacen->TextoCantidad(QStringLiteral("A"), D("3"), QStringLiteral("Medida")),
              QStringLiteral("3,00  UD"));
    // CantidadUdAltVenta is left at 'SI' by the previous call, so it is UdAltVentaEnPedido alone
    // that brings the quantity to ship back to the stock unit.
    Generales(QStringLiteral("CantidadUdAltCompra = 'NO', UdAltVentaEnPedido = 'NO'"));
    EXPECT_EQ(almacen->TextoPteEnviar(QStringLiteral("A")), QStringLiteral("6,00  UD"));
    EXPECT_EQ(almacen->TextoPteRecibir(QStringLiteral("A")), QStringLiteral("20,00  UD"));
    EXPECT_EQ(almacen->TextoCantidad(QStringLiteral("A"), D("3"), QStringLiteral("Compra")),
              QStringLiteral("3,00  UD"));
    EXPECT_EQ(almacen->TextoDisponible(QStringLiteral("V"), QStringLiteral("Compra")), QStringLiteral("150,00  UD"));
    // An article that is not there: 0 and no units.
    EXPECT_EQ(almacen->TextoDisponible(QStringLiteral("Z"), QStringLiteral("Venta")), QStringLiteral("0  "));
}

// The unit is found in steps. The reference gives order 120 and sequence 30, OORDEN turns them
// into article P'Q and operation 4, ORDEN gives route R1, and PROVOPE holds the unit for that
// supplier, article, route and operation. If a step finds nothing, the number is shown without a
// unit.
TEST_F(DisponibleTest, ASubcontractedOperationInItsSuppliersUnit)
{
    Empresa(QStringLiteral("CREATE TABLE ORDEN (Numero INTEGER PRIMARY KEY, CodigoRuta VARCHAR(10))"));
    Empresa(QStringLiteral("CREATE TABLE PROVOPE (CodigoProveedor INTEGER, CodigoArticulo VARCHAR(30), CodigoRuta "
                           "VARCHAR(10), NumeroOperacion INTEGER, UnidadMedida VARCHAR(10))"));
    Empresa(QStringLiteral("INSERT INTO ORDEN VALUES (120, 'R1')"));
    // Sequence and operation numbers differ on purpose, 30 against 4 and 40 against 5, so taking
    // one for the other would miss the PROVOPE row. The quote in the article code breaks any
    // lookup that puts it into SQL unescaped.
    Empresa(QStringLiteral("INSERT INTO OORDEN VALUES (120, 30, 4, 'P''Q', 1, 'Abierta'), (120, 40, 5, 'P''Q', 1, "
                           "'Abierta')"));
    Empresa(QStringLiteral("INSERT INTO PROVOPE VALUES (7, 'P''Q', 'R1', 4, 'KG'), (8, 'P''Q', 'R1', 4, '')"));
    const struct
    {
        const char *referencia, *modo, *texto;
    } casos[] = {
        {"OF:120/30", "Subcontratación;7;", "2,50  KG"},
        {"OF:120/30", "Subcontratación;8;", "2,50 "}, // the supplier names no unit
        {"OF:120/40", "Subcontratación;7;", "2,50 "}, // another operation
        {"OF:121/30", "Subcontratación;7;", "2,50 "}, // no such operation
    };
    // The mode and the expected text are read as UTF-8 because of the accented letter in the mode;
    // the reference is plain ASCII.
    for (const auto &c : casos)
        EXPECT_EQ(almacen->TextoCantidad(QString::fromLatin1(c.referencia), D("2.5"), QString::fromUtf8(c.modo)),
                  QString::fromUtf8(c.texto))
            << c.referencia << c.modo;
    // The supplier between the semicolons must be a number. One that cannot be converted throws,
    // unlike a supplier or operation that is simply not found.
    EXPECT_THROW(almacen->TextoCantidad(QStringLiteral("OF:120/30"), D("1"), QStringLiteral("Subcontratación;X;")),
                 EConvertError);
}

} // namespace
