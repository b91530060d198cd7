// The locations a movement takes by default under each combination of the
// location and warehouse controls, and where an article's stock lies.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fixture in which each source of a default location has a value of its own: E- marks entry and S-
// exit, and the ending names the warehouse, the centre or the parameters. An expected text such as
// S-PR thus shows which rule was followed.
class UbicacionesTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"),
                                      QStringLiteral("NALMACEN")}));
        Empresa("INSERT INTO NALMACEN (Codigo, Nombre, UbicacionEntrada, UbicacionSalida) VALUES ('W1', 'Uno', 'E-W1', "
                "'S-W1'), ('PROD', 'Produccion', 'E-PR', 'S-PR'), ('FAB', 'Fabricacion', 'E-FA', 'S-FA')");
        Empresa("CREATE TABLE PROCESO (Codigo VARCHAR(10), UbicacionEntrada VARCHAR(20), UbicacionSalida VARCHAR(20))");
        // C2 exists with empty locations, so it shows what a centre falls back on when it has none
        // of its own.
        Empresa("INSERT INTO PROCESO VALUES ('C1', 'E-C1', 'S-C1'), ('C2', '', '')");
        Empresa("CREATE TABLE ORDEN (Numero INTEGER, CodigoAlmacen VARCHAR(8))");
        // Order 1 names its warehouse and order 2 leaves it empty, which sends the lookup to the
        // production warehouse when warehouses are controlled.
        Empresa("INSERT INTO ORDEN VALUES (1, 'W1'), (2, '')");
    }
    // Sets the two switches under test and writes the other parameters again with the same values,
    // so a difference between cases comes from the switches alone.
    void Controles(const char *Ubicaciones, const char *Almacenes)
    {
        Parametros(QStringLiteral("ControlUbicaciones = '%1', ControlAlmacenes = '%2', UbicacionEntrada = 'E-PAR', "
                                  "UbicacionSalida = 'S-PAR', AlmacenProduccion = 'PROD', AlmacenFabricacion = 'FAB'")
                       .arg(QString::fromLatin1(Ubicaciones), QString::fromLatin1(Almacenes)));
    }
};

} // namespace

TEST_F(UbicacionesTest, DefaultsByTheControls)
{
    const struct
    {
        const char *ubicaciones, *almacenes;
        const char *esperado; // warehouse in/out, centre C1 in/out, C2 in/out, order 1, order 2, work order
    } casos[] = {
        {"NO", "NO", "||E-PAR|S-PAR|E-PAR|S-PAR|||"},
        {"NO", "SI", "||E-PR|S-PR|E-PR|S-PR|||"},
        {"SI", "NO", "E-PAR|S-PAR|E-C1|S-C1|E-PAR|S-PAR|S-PAR|S-PAR|S-PAR"},
        {"SI", "SI", "E-W1|S-W1|E-C1|S-C1|E-PR|S-PR|S-W1|S-PR|S-FA"},
    };
    // Without location control, warehouses and orders give nothing, while centres still take a
    // default. With it, C1 uses its own and C2 falls back: on the parameters, or on PROD if
    // warehouses are controlled. Under SI and SI, order 2 takes S-PR from PROD and the work order
    // S-FA from FAB.
    for (const auto &c : casos) {
        Controles(c.ubicaciones, c.almacenes);
        // The order of the calls must match the columns described beside esperado, since the
        // results are compared as one joined text.
        const QStringList valores{almacen->UbicacionEntradaAlmacen(QStringLiteral("W1")),
                                  almacen->UbicacionSalidaAlmacen(QStringLiteral("W1")),
                                  almacen->UbicacionEntradaProceso(QStringLiteral("C1")),
                                  almacen->UbicacionSalidaProceso(QStringLiteral("C1")),
                                  almacen->UbicacionEntradaProceso(QStringLiteral("C2")),
                                  almacen->UbicacionSalidaProceso(QStringLiteral("C2")),
                                  almacen->UbicacionSalidaOF(QStringLiteral("1")),
                                  almacen->UbicacionSalidaOF(QStringLiteral("2")),
                                  almacen->UbicacionSalidaOT(QStringLiteral("1"))};
        EXPECT_EQ(valores.join(u'|'), c.esperado) << c.ubicaciones << " " << c.almacenes;
    }
    EXPECT_EQ(almacen->UbicacionEntrada(QStringLiteral("W1")), "E-W1");
    // The controls are still SI and SI from the last case. A warehouse that does not exist gives
    // an empty text and does not fall back on the parameters.
    EXPECT_EQ(almacen->UbicacionEntradaAlmacen(QStringLiteral("NADA")), "");
    EXPECT_EQ(almacen->UbicacionSalida(QStringLiteral("1")), "");
}

TEST_F(UbicacionesTest, WhereTheStockLies)
{
    Parametros(QStringLiteral("ControlUbicaciones = 'SI', ControlAlmacenes = 'SI', ControlNumeroLote = 'SI'"));
    Articulo(QStringLiteral("A"));
    Articulo(QStringLiteral("B"));
    int minuto = 0;
    // Posts one movement at price 1, so the amount equals the quantity. The minute grows with each
    // call, which keeps movements of the same day in the order they are written.
    const auto mover = [&](const char *Articulo, const char *Tipo, const char *Cantidad, const char *Almacen,
                           const char *Lote, const char *Ubicacion, const QDateTime &Fecha) {
        TDatosMovimiento m = Mov(QString::fromLatin1(Tipo), D(Cantidad), D("1"), D(Cantidad), Fecha, Hora(9, minuto++),
                                 QString::fromLatin1(Articulo));
        m.CodigoAlmacen = QString::fromLatin1(Almacen);
        m.NumeroLote = QString::fromLatin1(Lote);
        m.Ubicacion = QString::fromLatin1(Ubicacion);
        Post(m);
    };
    const QDateTime antiguo(QDate(1950, 3, 1), QTime(0, 0));
    // The balances by location are 5 in U0, 7 - 3 + 2 - 2 = 4 in U1 and 3 - 4 = -1 in U2. L1 lies
    // in two warehouses and is counted apart in each.
    mover("A", "EC", "5", "W1", "L1", "U0", antiguo);
    mover("A", "EC", "7", "W1", "L2", "U1", Dia(2));
    mover("A", "EC", "3", "W2", "L1", "U2", Dia(2));
    mover("A", "SV", "4", "W2", "L1", "U2", Dia(3));
    mover("A", "SV", "3", "W1", "L2", "U1", Dia(3));
    mover("A", "EC", "2", "W1", "L2", "U1", Dia(4));
    mover("A", "SV", "2", "W1", "L2", "U1", Dia(4));
    // B is in stock but has no location, for the last check.
    mover("B", "EC", "9", "W1", "L9", "", Dia(2));
    // Negative stock is listed, a combination at zero is not; the movements
    // of 1950 count from a start before 1900.
    EXPECT_EQ(almacen->CalculaUbicacionesArticulo(QStringLiteral("A"), {}),
              "U0|W1|L1||5|\r\nU1|W1|L2||4|\r\nU2|W2|L1||-1|\r\n");
    // A start long before the first movement gives the same list as no start at all.
    EXPECT_EQ(almacen->CalculaUbicacionesArticulo(QStringLiteral("A"), QStringLiteral("DesdeFecha=01/01/1800")),
              "U0|W1|L1||5|\r\nU1|W1|L2||4|\r\nU2|W2|L1||-1|\r\n");
    // The dates choose which locations are listed, not what is added up. Only U1 moved on that
    // day, by 2 - 2 = 0, and it is still listed with its full balance of 4.
    EXPECT_EQ(almacen->CalculaUbicacionesArticulo(QStringLiteral("A"),
                                                  QStringLiteral("DesdeFecha=04/01/2024\r\nHastaFecha=04/01/2024")),
              "U1|W1|L2||4|\r\n");
    // Stock without any location: nothing.
    EXPECT_EQ(almacen->CalculaUbicacionesArticulo(QStringLiteral("B"), {}), "");
}
