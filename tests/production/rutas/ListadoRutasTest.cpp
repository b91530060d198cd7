// The route sheets' print tables: the order and kinds of a route's lines, a
// route without lines, an internal operation timed in pieces an hour valued
// at its centre's rate, a component's operation and quantity text, and the
// situations left out.
#include "RutasFixture.h"

#include <production/rutas/ListadoRutas.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fills the route sheet's header and line tables from seeded routes and compares the rows with the
// expected layout, figures and choice of routes. A test writes routes through the fixture's Ruta
// or plain SQL, sets the selection, calls RellenarListadoRutas and then walks or searches the two
// tables. The line table holds the lines of several routes together, numbered from 1 within each,
// so a row is found by route and line unless a single route was listed.
class ListadoRutasTest : public RutasFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RutasFixture::SetUp());
        cabecera = TablaTemporal(QStringLiteral("TMPRUTA"), EstructuraCabeceraRutas());
        lineas = TablaTemporal(QStringLiteral("TMPLRUTA"), EstructuraLineasRutas());
        ASSERT_TRUE(cabecera && lineas);
    }
    // Each line of the route: number, kind column, description's first line, and Campo when given.
    QStringList Lineas(const QString &Ruta, const char *Campo = nullptr)
    {
        // Walks the whole table and leaves it at the end, so a caller that wants a field
        // afterwards has to Locate its row again.
        QStringList filas;
        for (lineas->First(); !lineas->Eof(); lineas->Next()) {
            if (Texto(lineas, "CodigoRuta") != Ruta)
                continue;
            // Descriptions can run over several lines separated by CR LF; the first is enough to
            // tell the rows apart.
            QString linea = Texto(lineas, "Linea") + u'|' + Texto(lineas, "NumeroOperacion") + u'|' +
                            Texto(lineas, "Descripcion").section(QStringLiteral("\r\n"), 0, 0);
            if (Campo)
                linea += u'|' + lineas->FieldByName(QString::fromLatin1(Campo))->AsBCD().Normalized().ToString();
            filas << linea;
        }
        return filas;
    }
    TQVNTable *cabecera = nullptr, *lineas = nullptr;
};

TEST_F(ListadoRutasTest, TheLinesOfARoute)
{
    // Operations 10 and 20, an alternative for 10, and two components given as sequence and
    // operation. R2 has none of these.
    Ruta(QStringLiteral("R1"), {10, 20}, {10}, {{10, 10}, {20, 20}});
    Ruta(QStringLiteral("R2"), {});
    // Just the first component gets a quantity of 2; the unit belongs to the article, so both
    // components share it.
    Empresa("UPDATE COMPONEN SET Cantidad = 2 WHERE NumeroSecuencia = 10");
    Empresa("UPDATE ARTICULO SET UnidadMedida = 'UD' WHERE Codigo = 'C1'");
    TSeleccionRutas seleccion;
    seleccion.DesdeArticulo = seleccion.HastaArticulo = QStringLiteral("A");
    seleccion.Valorado = false;
    EXPECT_EQ(RellenarListadoRutas(*cabecera, *lineas, seleccion), 2);
    // An alternative follows its operation, marked Alt in place of a number, and a blank line
    // closes each group. Another blank and the materials heading come before the components.
    EXPECT_EQ(Lineas(QStringLiteral("R1")),
              (QStringList{QStringLiteral("1|10|Torno"), QStringLiteral("2|Alt|Torno"), QStringLiteral("3||"),
                           QStringLiteral("4|20|Torno"), QStringLiteral("5||"), QStringLiteral("6||"),
                           QStringLiteral("7||M A T E R I A L E S"), QStringLiteral("8||C1  Pieza uno"),
                           QStringLiteral("9||C1  Pieza uno")}));
    // A route with no operations or components still gets the blank line and the heading, numbered
    // from 1 again.
    EXPECT_EQ(Lineas(QStringLiteral("R2")),
              (QStringList{QStringLiteral("1||"), QStringLiteral("2||M A T E R I A L E S")}));
    ASSERT_TRUE(lineas->Locate(QStringLiteral("CodigoRuta;Linea"), QVariantList{QStringLiteral("R1"), 8}));
    // Fixed widths: the operation right-aligned in 4 places, 4 spaces, the quantity right-aligned
    // in 8, then the unit.
    EXPECT_EQ(Texto(lineas, "Observaciones"),
              QStringLiteral("  10") + QString(4, u' ') + QString(7, u' ') + QStringLiteral("2UD"));
    // Values too long for their places lose their right-hand digits: 123456 becomes 1234 and
    // 1234567890 becomes 12345678. An empty unit adds nothing.
    EXPECT_EQ(OperacionCantidadComponente(123456, QStringLiteral("1234567890"), QString()),
              QStringLiteral("1234    12345678"));
}

TEST_F(ListadoRutasTest, AnOperationInPiecesAnHourValuedAtItsCentresRate)
{
    Ruta(QStringLiteral("R1"), {10});
    // Has no WHERE, so it must run before operation 20 is inserted, which keeps its own unit and
    // times.
    Empresa("UPDATE OPERCION SET UnidadTiempo = 'P/Hora', TiempoEjecucionPrev = 20, TiempoPreparacionPrev = 0.5");
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso, "
            "UnidadTiempo, TiempoEjecucionPrev, Precio) VALUES ('A', 'R1', 20, 'Externa', '12', 'Horas', 0, 4)");
    TSeleccionRutas seleccion;
    RellenarListadoRutas(*cabecera, *lineas, seleccion);
    ASSERT_TRUE(lineas->Locate(QStringLiteral("Linea"), 1));
    const auto cifra = [this](const char *Campo) {
        return lineas->FieldByName(QString::fromLatin1(Campo))->AsBCD().Normalized().ToString();
    };
    // 20 pieces an hour are 1 / 20 = 0.05 h a piece. With 0.5 h of preparation that is 0.55 h, and
    // at 30 an hour the valuation below is 16.5.
    EXPECT_EQ(cifra("TiempoEjecucionPrev"), QStringLiteral("0.05"));
    EXPECT_EQ(cifra("ProduccionHoraPrev"), QStringLiteral("20"));
    EXPECT_EQ(cifra("Valoracion"), QStringLiteral("16.5"));
    // Hours a piece of 0 make no pieces an hour; outside, the price.
    ASSERT_TRUE(lineas->Locate(QStringLiteral("Linea"), 3));
    EXPECT_EQ(cifra("ProduccionHoraPrev"), QStringLiteral("0"));
    EXPECT_EQ(cifra("Valoracion"), QStringLiteral("4"));
    // The external operation takes its description from supplier 12, the code in its process
    // column.
    EXPECT_EQ(Texto(lineas, "Descripcion").section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("Tratamientos"));
}

TEST_F(ListadoRutasTest, SituationsLeftOut)
{
    Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Situacion) VALUES ('A', 'R1', NULL), ('A', 'R2', 'En "
            "Vigor'), ('A', 'R3', 'Discontinuada'), ('A', 'R4', 'Prototipo')");
    const struct
    {
        bool enVigor, discontinuadas;
        // R1, with a null situation, goes out together with R2 when enVigor is false, so null
        // counts as in force. The prototype R4 stays in all three cases.
        const char *rutas;
    } casos[] = {{true, true, "R1 R2 R3 R4"}, {false, true, "R3 R4"}, {true, false, "R1 R2 R4"}};
    for (const auto &c : casos) {
        TSeleccionRutas seleccion;
        seleccion.DesdeArticulo = seleccion.HastaArticulo = QStringLiteral("A");
        seleccion.EnVigor = c.enVigor;
        seleccion.Discontinuadas = c.discontinuadas;
        // The same two tables are filled again for each case, so the expected lists also depend on
        // the rows of the case before being gone.
        RellenarListadoRutas(*cabecera, *lineas, seleccion);
        QStringList rutas;
        for (cabecera->First(); !cabecera->Eof(); cabecera->Next())
            rutas << Texto(cabecera, "CodigoRuta");
        EXPECT_EQ(rutas.join(u' '), QString::fromLatin1(c.rutas));
    }
}

} // namespace
