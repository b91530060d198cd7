// The launch of manufacturing orders from the routes of a small structure:
// P (route R) made of C1, the sub-assembly S and C2, with two operations;
// S (route R) made of C3, C4 and C5, with two operations of its own.
#include "LanzamientoFixture.h"

#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <production/MDProduccion.h>
#include <production/RegistroProduccion.h>
#include <production/lanzamiento/Prodlanz.h>
#include <quality/MDCalidad.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

namespace qvn::test {
namespace {

QDateTime Marzo(int Dia)
{
    return QDateTime(QDate(2026, 3, Dia), QTime(0, 0));
}

// These tests skip the dialog and hand a filled TDatosLanzamiento to LanzamientoOrden. The launch
// is then judged by the rows it leaves in ORDEN (headers), CORDEN (components) and OORDEN
// (operations).
class Lanzamiento : public LanzamientoFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LanzamientoFixture::SetUp());
        // Only P and S get a route here. C1 to C5 are plain pieces, B stays without operations, V
        // borrows another article's route, and Q and Z receive their structure in the test that
        // uses them.
        for (const char *codigo : {"P", "S", "C1", "C2", "C3", "C4", "C5", "Q", "Z", "B", "V"})
            Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, ?)"),
                    {QString::fromLatin1(codigo), QStringLiteral("Articulo ") + QString::fromLatin1(codigo)});
        // The centre's 30 and the operator's 12 add up to the 42 expected as the rate of an
        // internal operation.
        Empresa(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('CT', 'Centro', 30)"));
        Empresa(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, TarifaHoraria) VALUES (5, 'Operario', 12)"));
        Ruta(QStringLiteral("P"), QStringLiteral("V1"));
        Ruta(QStringLiteral("S"), QStringLiteral("V2"));
        // The quantities are for one P, so an order of 5 needs 5 x 3 = 15 of S. The sequences 1,
        // 2, 3 are the route's own; the launch numbers them again in steps of 10.
        Componente(QStringLiteral("P"), 1, QStringLiteral("C1"), QStringLiteral("2"), QStringLiteral("Pieza"));
        Componente(QStringLiteral("P"), 2, QStringLiteral("S"), QStringLiteral("3"), QStringLiteral("Conjunto"));
        Componente(QStringLiteral("P"), 3, QStringLiteral("C2"), QStringLiteral("1"), QStringLiteral("Desperdicio"));
        // Gives S one C3, two C4 and three C5. The different quantities make a swapped or
        // multiplied component visible.
        for (int i = 1; i <= 3; ++i)
            Componente(QStringLiteral("S"), i, QStringLiteral("C%1").arg(i + 2), QString::number(i),
                       QStringLiteral("Pieza"));
        for (const char *articulo : {"P", "S"}) {
            Operacion(QString::fromLatin1(articulo), 10);
            Operacion(QString::fromLatin1(articulo), 20);
        }
    }

public:
    void Ruta(const QString &Articulo, const QString &Version)
    {
        Empresa(QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Descripcion, Version) VALUES (?, 'R', "
                               "'Ruta', ?)"),
                {Articulo, Version});
    }
    // Only a component of type "Conjunto" points to a route of its own, which is what lets a
    // launch go down into it. Every component is tied to operation 10.
    void Componente(const QString &Articulo, int Secuencia, const QString &Codigo, const QString &Cantidad,
                    const QString &Tipo)
    {
        Empresa(
            QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
                           "CodigoRutaComponente, Cantidad, Tipo, NumeroOperacion, DescuentoManual) VALUES (?, 'R', "
                           "?, ?, ?, ?, ?, 10, 'NO')"),
            {Articulo, Secuencia, Codigo, Tipo == u"Conjunto" ? QStringLiteral("R") : QString(), Cantidad, Tipo});
    }
    // The purchase conversion factor is stored as 0 on purpose for the tests: the order's
    // operation must come out with 1.
    void Operacion(const QString &Articulo, int Numero, const QString &Tipo = QStringLiteral("Interna"),
                   const QString &Proceso = QStringLiteral("CT"))
    {
        Empresa(QStringLiteral("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, CodigoOperacion, "
                               "TipoOperacion, CodigoProceso, Descripcion, TiempoPreparacionPrev, TiempoEjecucionPrev, "
                               "UnidadTiempo, Precio, CodigoOperario, FactorConversionCompra) VALUES (?, 'R', ?, 'OP', "
                               "?, ?, ?, 0.5, 0.2, 'Horas', 4, 5, 0)"),
                {Articulo, Numero, Tipo, Proceso, QStringLiteral("Op %1 %2").arg(Articulo).arg(Numero)});
    }
    // NumeroOrden is left at its default so that the launch picks the number. Tests change single
    // fields of the result, such as the order line, the situation or the number.
    TfPRODLANZ::TDatosLanzamiento Datos(const QString &Articulo, const QString &Tipo)
    {
        TfPRODLANZ::TDatosLanzamiento d;
        d.OrigenLLamada = QStringLiteral("Lanzamiento Ordenes");
        d.TipoLanzamiento = Tipo;
        d.CodigoArticulo = Articulo;
        d.CodigoRuta = QStringLiteral("R");
        d.Cantidad = Decimal(5);
        d.FechaOrden = Marzo(1);
        d.FechaEntrega = Marzo(12);
        return d;
    }
    // The last column is the order this one hangs from, 0 for an order launched directly.
    QStringList Ordenes()
    {
        return Filas(
            QStringLiteral("SELECT Numero, CodigoArticulo, Cantidad, Situacion, OrdenPrincipal FROM ORDEN ORDER "
                           "BY Numero"));
    }
    // The article is part of the sorting because one order can hold the components of several
    // assemblies, each numbered from 10 again.
    QStringList Componentes()
    {
        return Filas(QStringLiteral("SELECT NumeroOrden, CodigoArticulo, NumeroSecuencia, CodigoComponente, Cantidad, "
                                    "Tipo FROM CORDEN ORDER BY NumeroOrden, CodigoArticulo, NumeroSecuencia"));
    }
    // CodigoComponente is the article the operation belongs to, P or S, not a part it consumes.
    // The sequence runs through the whole order, so it is enough to sort by.
    QStringList Operaciones()
    {
        return Filas(QStringLiteral("SELECT NumeroOrden, NumeroSecuencia, CodigoComponente, NumeroOperacion, Cantidad "
                                    "FROM OORDEN ORDER BY NumeroOrden, NumeroSecuencia"));
    }
    // Starting from -1 shows that the number was really set by the launch: a refused or failed one
    // must give 0, not leave the variable alone. The check is not fatal, so the caller goes on to
    // compare the tables as well.
    int Lanzar(const TfPRODLANZ::TDatosLanzamiento &D, bool Esperado = true)
    {
        int numero = -1;
        EXPECT_EQ(lanzamiento->LanzamientoOrden(D, numero), Esperado) << mensajes.Lineas().join(u'\n');
        return numero;
    }
};

TEST_F(Lanzamiento, AllLevelsWriteTheWholeStructureInOneSequenceRun)
{
    EXPECT_EQ(Lanzar(Datos(QStringLiteral("P"), QStringLiteral("Todos los Niveles"))), 1);
    // The delivery date is the requested 12 March less the two safety days. The version is the
    // route's and the description the article's.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, CodigoArticulo, Cantidad, Situacion, FechaEntrega, Version, "
                                   "Descripcion FROM ORDEN")),
              QStringList{QStringLiteral("1|P|5|Abierta|2026-03-10T00:00:00.000|V1|Articulo P")});
    // Component quantities stay as in the route, for one unit of their parent: S keeps 3 and C5
    // keeps 3, with no multiplication by the order's 5.
    EXPECT_EQ(Componentes(),
              (QStringList{QStringLiteral("1|P|10|C1|2|Pieza"), QStringLiteral("1|P|20|S|3|Conjunto"),
                           QStringLiteral("1|P|30|C2|1|Desperdicio"), QStringLiteral("1|S|10|C3|1|Pieza"),
                           QStringLiteral("1|S|20|C4|2|Pieza"), QStringLiteral("1|S|30|C5|3|Pieza")}));
    // Operation quantities are totals: 5 for P and 5 x 3 = 15 for S. The sequence continues from
    // P's 20 to S's 30, while the operation numbers start again at 10.
    EXPECT_EQ(Operaciones(), (QStringList{QStringLiteral("1|10|P|10|5"), QStringLiteral("1|20|P|20|5"),
                                          QStringLiteral("1|30|S|10|15"), QStringLiteral("1|40|S|20|15")}));
    // Internal operations: the centre's rate and the operator's; the route's times.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DISTINCT Tarifa, TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, "
                                   "FactorConversionCompra, SituacionOrden FROM OORDEN")),
              QStringList{QStringLiteral("42|0.5|0.2|Horas|1|Abierta")});
}

TEST_F(Lanzamiento, TheLaunchKindDecidesWhatASubAssemblyBecomes)
{
    // Each case launches 5 of its article in one launch kind. The expected lists follow the
    // sorting of the three queries, not the order of writing, which is why S comes before Z in the
    // case of quantity 0.
    struct Caso
    {
        const char *Nombre;
        QString Articulo, Tipo;
        QStringList Ordenes, Componentes, Operaciones;
    };
    // Q holds S twice; Z holds S at quantity 0.
    Componente(QStringLiteral("Q"), 1, QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("Conjunto"));
    // With 1 and 2 of S in each Q, the operations of S are written once for 5 x (1 + 2) = 15, not
    // once per appearance.
    Componente(QStringLiteral("Q"), 2, QStringLiteral("S"), QStringLiteral("2"), QStringLiteral("Conjunto"));
    // A zero must carry downwards: C3, C4 and C5 become 0 in spite of the 1, 2 and 3 in S's route,
    // and S's operations get 5 x 0 = 0. The rows are still written.
    Componente(QStringLiteral("Z"), 1, QStringLiteral("S"), QStringLiteral("0"), QStringLiteral("Conjunto"));
    // Without an operation the launch would stop to ask, as it does for B. Neither Q nor Z has a
    // row in RUTA, and the launch goes through without it.
    Operacion(QStringLiteral("Q"), 10);
    Operacion(QStringLiteral("Z"), 10);
    const QList<Caso> casos{
        {"one level: the sub-assembly is a piece, its operations are not the order's",
         QStringLiteral("P"),
         QStringLiteral("Nivel Inmediato"),
         {QStringLiteral("1|P|5|Abierta|0")},
         {QStringLiteral("1|P|10|C1|2|Pieza"), QStringLiteral("1|P|20|S|3|Pieza"),
          QStringLiteral("1|P|30|C2|1|Desperdicio")},
         {QStringLiteral("1|10|P|10|5"), QStringLiteral("1|20|P|20|5")}},
        {"a sub-assembly twice: its components once, its operations for both",
         QStringLiteral("Q"),
         QStringLiteral("Todos los Niveles"),
         {QStringLiteral("1|Q|5|Abierta|0")},
         {QStringLiteral("1|Q|10|S|1|Conjunto"), QStringLiteral("1|Q|20|S|2|Conjunto"),
          QStringLiteral("1|S|10|C3|1|Pieza"), QStringLiteral("1|S|20|C4|2|Pieza"),
          QStringLiteral("1|S|30|C5|3|Pieza")},
         {QStringLiteral("1|10|Q|10|5"), QStringLiteral("1|20|S|10|15"), QStringLiteral("1|30|S|20|15")}},
        {"a parent of quantity 0 gives its components 0",
         QStringLiteral("Z"),
         QStringLiteral("Todos los Niveles"),
         {QStringLiteral("1|Z|5|Abierta|0")},
         {QStringLiteral("1|S|10|C3|0|Pieza"), QStringLiteral("1|S|20|C4|0|Pieza"), QStringLiteral("1|S|30|C5|0|Pieza"),
          QStringLiteral("1|Z|10|S|0|Conjunto")},
         {QStringLiteral("1|10|Z|10|5"), QStringLiteral("1|20|S|10|0"), QStringLiteral("1|30|S|20|0")}},
        {"independent orders: one per assembly under its parent's, components as pieces",
         QStringLiteral("P"),
         QStringLiteral("Ordenes Independientes"),
         {QStringLiteral("1|P|5|Abierta|0"), QStringLiteral("2|S|15|Abierta|1")},
         {QStringLiteral("1|P|10|C1|2|Pieza"), QStringLiteral("1|P|20|S|3|Pieza"),
          QStringLiteral("1|P|30|C2|1|Desperdicio"), QStringLiteral("2|S|10|C3|1|Pieza"),
          QStringLiteral("2|S|20|C4|2|Pieza"), QStringLiteral("2|S|30|C5|3|Pieza")},
         {QStringLiteral("1|10|P|10|5"), QStringLiteral("1|20|P|20|5"), QStringLiteral("2|10|S|10|15"),
          QStringLiteral("2|20|S|20|15")}},
    };
    // In the independent case S leaves order 1 and becomes order 2 for 15 pieces, with 1 as its
    // main order. Both orders number their operations from 10, and S is listed in order 1 as
    // "Pieza", the same as when launching one level.
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        // Emptied so that each case takes number 1 again and its rows are the only ones read.
        for (const char *tabla : {"ORDEN", "CORDEN", "OORDEN"})
            Empresa(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
        EXPECT_EQ(Lanzar(Datos(caso.Articulo, caso.Tipo)), 1);
        EXPECT_EQ(Ordenes(), caso.Ordenes);
        EXPECT_EQ(Componentes(), caso.Componentes);
        EXPECT_EQ(Operaciones(), caso.Operaciones);
    }
}

TEST_F(Lanzamiento, AnArticleWithoutOperationsIsAskedBeforeAnythingIsWritten)
{
    Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, NumeroOrden) VALUES (120, 1, "
                           "'B', 0)"));
    auto datos = Datos(QStringLiteral("B"), QStringLiteral("Todos los Niveles"));
    datos.NumeroPedido = QStringLiteral("120/1");
    mensajes.Respuestas = {QStringLiteral("NO")};
    // Declining gives false and number 0, with no header written.
    EXPECT_EQ(Lanzar(datos, false), 0);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¡El Artículo B no tiene definidas operaciones!. ¿Desea lanzar la Orden?")});
    EXPECT_TRUE(Ordenes().isEmpty());
    // The order line must not point to an order that was never made, so it keeps its 0.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOrden FROM LPEDIDO")), QStringList{QStringLiteral("0")});
    // Launched after all: the header alone, and the order line marked.
    mensajes.Respuestas = {QStringLiteral("SI")};
    EXPECT_EQ(Lanzar(datos), 1);
    EXPECT_EQ(Ordenes(), QStringList{QStringLiteral("1|B|5|Abierta|0")});
    EXPECT_TRUE(Componentes().isEmpty());
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOrden FROM LPEDIDO")), QStringList{QStringLiteral("1")});
    // Independent orders of it: nothing to launch, the number it would have taken given back.
    EXPECT_EQ(Lanzar(Datos(QStringLiteral("B"), QStringLiteral("Ordenes Independientes"))), 2);
    // The last launch returned true and number 2, yet only order 1 is in the table. For
    // independent orders a true result does not prove that a header was written.
    EXPECT_EQ(Ordenes().size(), 1);
}

TEST_F(Lanzamiento, AReservedOrderIsAHeaderReplacedByItsLaunch)
{
    auto datos = Datos(QStringLiteral("P"), QStringLiteral("Todos los Niveles"));
    // The situation alone turns the launch into a reservation: same article, route and kind as a
    // full launch, but neither components nor operations are written.
    datos.Situacion = QStringLiteral("Reservada");
    EXPECT_EQ(Lanzar(datos), 1);
    EXPECT_EQ(Ordenes(), QStringList{QStringLiteral("1|P|5|Reservada|0")});
    EXPECT_TRUE(Componentes().isEmpty());
    EXPECT_TRUE(Operaciones().isEmpty());
    // Relaunched under its number: declined, the reservation stays.
    datos.Situacion = QStringLiteral("Abierta");
    // Both fields are needed: NumeroOrden asks for the number, and OrdenReservada names the
    // reservation that may be replaced. A taken number given without the second moves the order to
    // another number.
    datos.NumeroOrden = 1;
    datos.OrdenReservada = 1;
    // B has no operations, so the launch asks, and "NO" gives a way to stop it while a reservation
    // is at stake.
    datos.CodigoArticulo = QStringLiteral("B");
    datos.CodigoRuta = QString();
    mensajes.Respuestas = {QStringLiteral("NO")};
    EXPECT_EQ(Lanzar(datos, false), 0);
    EXPECT_EQ(Ordenes(), QStringList{QStringLiteral("1|P|5|Reservada|0")});
    datos.CodigoArticulo = QStringLiteral("P");
    datos.CodigoRuta = QStringLiteral("R");
    EXPECT_EQ(Lanzar(datos), 1);
    // The number is kept and there is one row, so the reserved header was replaced by the open
    // one.
    EXPECT_EQ(Ordenes(), QStringList{QStringLiteral("1|P|5|Abierta|0")});
    // Two operations of P and two of S: this time the full structure is written.
    EXPECT_EQ(Operaciones().size(), 4);
}

TEST_F(Lanzamiento, ATakenNumberMovesTheOrderOnOnce)
{
    Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, Situacion) VALUES (7, 'X', 'Abierta'), (8, 'X', "
                           "'Abierta')"));
    auto datos = Datos(QStringLiteral("P"), QStringLiteral("Nivel Inmediato"));
    // Both 7 and its successor 8 are taken, so trying just the next number would fail too. The
    // order has to land on 9.
    datos.NumeroOrden = 7;
    EXPECT_EQ(Lanzar(datos), 9);
    // Comparing the whole list proves that the user is told once, with the final number, and not
    // for each number passed over.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("La orden será reasignada con el número: 9")});
}

TEST_F(Lanzamiento, AFailedLaunchLeavesNothingAndItsNumberFree)
{
    // A stray operation row under the number the launch takes makes its third operation fail.
    Empresa(
        QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, NumeroOperacion) VALUES "
                       "(1, 30, 'X', 1)"));
    // The launch would write sequences 10, 20, 30 and 40 under order 1, and the stray row already
    // holds 30. By then the first two operations have been written, so the failure has to undo
    // them together with the header.
    EXPECT_EQ(Lanzar(Datos(QStringLiteral("P"), QStringLiteral("Todos los Niveles")), false), 0);
    EXPECT_TRUE(Ordenes().isEmpty());
    EXPECT_TRUE(Componentes().isEmpty());
    // Only the stray row is left; its quantity reads 0 because the insert gave none.
    EXPECT_EQ(Operaciones(), QStringList{QStringLiteral("1|30|X|1|0")});
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .join(u'\n')
                    .contains(QStringLiteral("¡No ha sido posible grabar la operacion de la orden 1/30!")));
    Empresa(QStringLiteral("DELETE FROM OORDEN"));
    // With the stray row gone the same launch gets number 1, so the failed attempt did not use it
    // up.
    EXPECT_EQ(Lanzar(Datos(QStringLiteral("P"), QStringLiteral("Todos los Niveles"))), 1);
}

TEST_F(Lanzamiento, AGenericRouteMakesTheArticleWithAnotherOnesStructure)
{
    auto datos = Datos(QStringLiteral("V"), QStringLiteral("Nivel Inmediato"));
    // After the prefix come the article and the route to borrow, separated by a semicolon: route R
    // of P. V has no components or operations of its own.
    datos.CodigoRuta = QStringLiteral("Generica:P;R");
    EXPECT_EQ(Lanzar(datos), 1);
    EXPECT_EQ(Ordenes(), QStringList{QStringLiteral("1|V|5|Abierta|0")});
    // The borrowed rows must be written under V. Keeping P as their article would leave them
    // unconnected to the header, which is for V.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DISTINCT CodigoArticulo FROM CORDEN")), QStringList{QStringLiteral("V")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT DISTINCT CodigoComponente FROM OORDEN")), QStringList{QStringLiteral("V")});
}

TEST_F(Lanzamiento, CustomerOrderLinesMustBeRegisterAndLine)
{
    Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, NumeroOrden) VALUES (120, 1, "
                           "'P', 0), (121, 3, 'P', 0)"));
    auto datos = Datos(QStringLiteral("P"), QStringLiteral("Nivel Inmediato"));
    datos.NumeroPedido = QStringLiteral("120/x");
    // The bad line is found before anything is written: number 0 and no header.
    EXPECT_EQ(Lanzar(datos, false), 0);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("¡No existe la línea de pedido 120/x!")});
    EXPECT_TRUE(Ordenes().isEmpty());
    // One order can serve several lines, given as register/line and separated by commas, and each
    // of them is marked with its number.
    datos.NumeroPedido = QStringLiteral("120/1,121/3");
    EXPECT_EQ(Lanzar(datos), 1);
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOrden FROM LPEDIDO ORDER BY NumeroRegistro")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
}

TEST_F(Lanzamiento, InternalOperationsGetTheirInspectionReports)
{
    Empresa(QStringLiteral("INSERT INTO PARACALI (IdRegistro, GenerarInfInspOF) VALUES (1, 'SI')"));
    // The quality module was built in SetUp, before this row existed, and would go on with the old
    // parameters without the refresh.
    TModuloDatos::RefrescarTabla(calidad->Parametros);
    Empresa(QStringLiteral("INSERT INTO GCNTROL (Codigo, Modalidad) VALUES ('GN', 'Normal')"));
    // Operation 10 keeps no inspection code, so the single report expected also shows that
    // operations without one get none.
    Empresa(
        QStringLiteral("UPDATE OPERCION SET CodigoGama = 'GN' WHERE CodigoArticulo = 'P' AND NumeroOperacion = 20"));
    EXPECT_EQ(Lanzar(Datos(QStringLiteral("P"), QStringLiteral("Nivel Inmediato"))), 1);
    // The document joins the order number and 20, the operation that has the code, and the report
    // starts as pending.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroDocumento, CodigoGama, Estado FROM INSPECC")),
              QStringList{QStringLiteral("OF:1/20|GN|Pendiente")});
}

// The main road's launch on its own route: P-001 made at centre C1 from two A-001.
TEST_F(Lanzamiento, TheRoadsOrderOfItsManufacturedArticle)
{
    RutaCamino();
    auto datos = Datos(QStringLiteral("P-001"), QStringLiteral("Nivel Inmediato"));
    // Datos fills in route R, but P-001's route has the empty code.
    datos.CodigoRuta = QString();
    EXPECT_EQ(Lanzar(datos), 1);
    // Each statement is paired with its rows, and the statement is printed on a mismatch because
    // the three comparisons share one line of code. The 5 pieces set by Datos are the quantity
    // those rows assume.
    for (const auto &[sentencia, filas] : FilasOrdenCamino())
        EXPECT_EQ(Filas(sentencia), filas) << sentencia.toStdString();
}

} // namespace
} // namespace qvn::test
