// The auxiliary routes of quotation lines without a window: what an
// operation, a component and the margin rows cost, the simulator's figures,
// a route imported from production or copied from another quotation, pasted
// rows, a route code its rows follow, and deletions that keep every row when
// they cannot be done whole.
#include "OfertasFixture.h"

#include <support/ImportePrueba.h>
#include <support/ImprimirQString.h>

#include <genew/core/Transacciones.h>
#include <quotations/CosteRutaAuxiliar.h>
#include <quotations/RutasAuxiliares.h>
#include <warehouse/MDAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Each row names the operation's type, unit, set-up, run, price, margin and lot, and the amount
// expected for one piece. In hours the set-up is shared over the lot and added to the run: 2/10 +
// 0.5 = 0.7 hours at 30 is 21, and 10 % on top gives 23.1.
TEST(CosteRutaAuxiliar, OperationAmounts)
{
    const struct
    {
        // The rows pin the edges of the formula. Lot 0 must not divide, so the whole set-up
        // counts: 2.5 hours at 30 is 75, with 10 % 82.5. The external row adds 1 x 8 of set-up to
        // the price 8, giving 16. With a run of 0 pieces an hour only the set-up share is left:
        // 2/10 x 40 = 8.
        const char *Tipo, *Unidad, *Preparacion, *Ejecucion, *Precio, *Margen, *Lote, *Importe;
    } casos[] = {
        {"Interna", "Horas", "2", "0.5", "30", "10", "10", "23.1"}, // a tenth of the set-up
        {"Interna", "Horas", "2", "0.5", "30", "10", "0", "82.5"},  // lot 0: the whole set-up
        {"Externa", "Horas", "1", "0", "8", "0", "0", "16"},        // set-up and the price a piece
        {"Interna", "P/Hora", "0", "20", "40", "0", "0", "2"},      // 40 an hour, 20 pieces an hour
        {"Interna", "P/Hora", "2", "0", "40", "0", "10", "8"},      // run 0: the set-up share only
        {"Interna", "Horas", "0", "3", "0", "50", "1", "0"},        // no price
    };
    for (const auto &c : casos) {
        const TOperacionRuta operacion{QString::fromLatin1(c.Tipo),
                                       QString::fromLatin1(c.Unidad),
                                       D(c.Preparacion),
                                       D(c.Ejecucion),
                                       D(c.Precio),
                                       D(c.Margen)};
        // The comparison is exact, without a tolerance, and the streamed type, unit and lot tell
        // which row failed, since the loop reports them all from the same line.
        EXPECT_EQ(ImporteOperacion(operacion, D(c.Lote)), D(c.Importe)) << c.Tipo << ' ' << c.Unidad << ' ' << c.Lote;
    }
    // 3 x 2.345 is 7.035, and 10 % more is 7.7385. Comparing the text rather than the value proves
    // that the amount comes back rounded to two decimals.
    EXPECT_EQ(ImporteComponente(D("3"), D("2.345"), D("10")).ToString(), QStringLiteral("7.74"));
}

// The costs travel to the evaluator as "name=value" texts, so this test checks both halves: how
// the figures are written and how an expression reads them back. A decimal point lost on the way
// would change the result by powers of ten.
TEST(CosteRutaAuxiliar, MarginExpressionsReadTheNumbersAsWritten)
{
    TCostesRuta costes;
    costes.PrecioOperacionesInt = D("100.5");
    costes.PrecioOperacionesExt = D("50");
    costes.PrecioComponentes = D("1234.25");
    // List equality also fixes the order of the entries: the row's own variable first, then
    // internal operations, external operations and components.
    const QStringList variables = VariablesCoste(D("2.5"), costes);
    EXPECT_EQ(variables, (QStringList{QStringLiteral("VARIABLE=2.5"), QStringLiteral("PrecioOperacionesInternas=100.5"),
                                      QStringLiteral("PrecioOperacionesExternas=50"),
                                      QStringLiteral("PrecioComponentes=1234.25")}));
    // 100.5 x 2.5 = 251.25. The next expression, 1234.25 x 10 / 100, must keep its third decimal,
    // so margins are not rounded at this stage.
    EXPECT_EQ(EvaluarMargen(QStringLiteral("PrecioOperacionesInternas*VARIABLE"), variables), D("251.25"));
    EXPECT_EQ(EvaluarMargen(QStringLiteral("PrecioComponentes*10/100"), variables), D("123.425"));
    // An expression with an unclosed parenthesis yields zero instead of stopping the caller. The
    // margin test further down relies on this when one broken row sits beside a good one.
    EXPECT_EQ(EvaluarMargen(QStringLiteral("(PrecioComponentes*10"), variables), Decimal());
}

class RutasAuxiliaresTest : public OfertasFixture
{
protected:
    void SetUp() override
    {
        OfertasFixture::SetUp();
        // A fatal failure here ends the set-up and keeps the test body from running, so no test
        // works against a company with half its tables.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("MOVIMTO"), QStringLiteral("RUTAAUX"),
                                      QStringLiteral("OPERAUX"), QStringLiteral("OPALTAUX"), QStringLiteral("COMPOAUX"),
                                      QStringLiteral("MARGNAUX"), QStringLiteral("MARGEN"), QStringLiteral("LMARGEN"),
                                      QStringLiteral("RUTA"), QStringLiteral("OPERCION"), QStringLiteral("OPERALT"),
                                      QStringLiteral("COMPONEN"), QStringLiteral("PROCESO")}));
        Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion) VALUES (1, 'NO', 'NO')");
        // The master data differ on purpose from what the tests put in route rows: the version V2
        // must show up in a new header, the price 0.25 as the "Standard" price, and "Tornillo del
        // maestro" in place of an outdated description.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, Version, PrecioStandard) VALUES "
                "('A-001', 'Armario', 'V2', 0), ('TORN', 'Tornillo del maestro', '', 0.25)");
        Oferta(1250);
        Linea(1250, 3, QStringLiteral("Ofertada"), "10", "0", "21", QStringLiteral("A-001"));
        Modulo().ParamGenerales->Refresh();
        almacen = new TMDAlmacen(&dueno);
    }
    // Inserts an operation of article A-001 with no set-up, a run of one hour, a price of 10 and
    // no margin, so it costs 10 whatever the lot. A test that needs another article or price
    // updates the row afterwards.
    void Operacion(const QString &Documento, const QString &Ruta, int Numero, const char *Tipo = "Interna",
                   const char *Proceso = "C1")
    {
        // The values are passed apart from the statement, in the order of the question marks. Keep
        // both orders in step when adding a column.
        Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
                "CodigoProceso, TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, Precio, PorcentajeMargen) "
                "VALUES (?, 'A-001', ?, ?, ?, ?, 0, 1, 'Horas', 10, 0)",
                {Documento, Ruta, Numero, QString::fromLatin1(Tipo), QString::fromLatin1(Proceso)});
    }
    // Runs a query and returns its rows as one text, with "|" between fields and ";" between rows,
    // so a whole table can be compared with a literal. No rows give an empty text. The query needs
    // an ORDER BY wherever it can return several rows and their order matters.
    QString Filas(const QString &Sentencia, const QVariantList &Valores = {})
    {
        QStringList filas;
        auto q = Conexion(QStringLiteral("Database"))->Prepare(Sentencia);
        for (int i = 0; i < Valores.size(); ++i)
            q->Bind(i, Valores[i]);
        q->Execute();
        while (q->Next()) {
            QStringList campos;
            for (int i = 0; i < q->ColumnCount(); ++i) {
                const QVariant valor = q->Value(i);
                // Text columns are taken as they are, so a code made of digits is not reformatted.
                // Other values go through Decimal and are normalized, which lets the expected
                // literal say 10 whatever numeric type the column has; what cannot be read as a
                // number falls back to its plain text.
                const auto numero = valor.typeId() == QMetaType::QString ? std::nullopt : Decimal::FromVariant(valor);
                campos << (numero ? numero->Normalized().ToString() : valor.toString());
            }
            filas << campos.join(u'|');
        }
        return filas.join(u';');
    }
    // Every route row of the company, to compare before and after a failure.
    QString Todo()
    {
        // Sorting by the first four columns keeps two snapshots equal when the same rows are
        // merely stored in another order. A table added to this list needs at least four columns,
        // or its query fails. The "#" keeps the tables apart, so a row cannot pass for one of its
        // neighbour's.
        QStringList todo;
        for (const char *tabla : {"RUTAAUX", "OPERAUX", "OPALTAUX", "COMPOAUX", "MARGNAUX"})
            todo << Filas(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(tabla) +
                          QStringLiteral(" ORDER BY 1, 2, 3, 4"));
        return todo.join(u'#');
    }
    TMDAlmacen *almacen = nullptr;
};

// Follows the margin rows through their two steps: generating writes the expressions of the
// document, calculating fills in their results, and the total adds the results up. The order
// matters, because calculating works on whatever rows were generated last.
TEST_F(RutasAuxiliaresTest, MarginRowsFromAModelOrTheSimpleRowsReplaceTheOldOnesWhole)
{
    // These percentages end up as literals inside the generated expressions, which is why a later
    // change of the parameters leaves existing rows alone.
    Empresa("UPDATE PARAGENE SET MargenBeneficioManoObra = 20, MargenBeneficioExternos = 10, "
            "MargenBeneficioMaterial = 5, ModoMargenBeneficio = 'Simple'");
    // The parameters are read through the module's data set, so a direct UPDATE has to be followed
    // by a refresh before generating.
    Modulo().ParamGenerales->Refresh();
    ASSERT_TRUE(CrearCabeceraRuta(QStringLiteral("1250/3"), QStringLiteral("A-001")));
    Operacion(QStringLiteral("1250/3"), {}, 10);                          // 1 hour at 10
    Operacion(QStringLiteral("1250/3"), {}, 20, "Externa", "7");          // 10 a piece
    // With a run of one hour, operation 10 now costs 90 and operation 30, added below, costs 10:
    // 100 internal. The external operation makes 50 and the component 200, three different bases,
    // so a percentage applied to the wrong one would show.
    Empresa("UPDATE OPERAUX SET Precio = 90 WHERE NumeroOperacion = 10"); // internal 90 + ...
    Empresa("UPDATE OPERAUX SET Precio = 50 WHERE NumeroOperacion = 20"); // external 50
    Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
            "TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, Precio, PorcentajeMargen) VALUES "
            "('1250/3', 'A-001', '', 30, 'Interna', 0, 1, 'Horas', 10, 0)"); // internal 100 in all
    Empresa("INSERT INTO COMPOAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
            "Cantidad, Precio, Importe) VALUES ('1250/3', 'A-001', '', 10, 'TORN', 1, 200, 200)");

    ASSERT_TRUE(GenerarMargenesAuxiliares(QStringLiteral("Simple"), QStringLiteral("1250/3")));
    ASSERT_TRUE(CalcularMargenesRutaAuxiliar(QStringLiteral("1250/3")));
    // 20 % of 100 is 20, 10 % of 50 is 5 and 5 % of 200 is 10, in all the 35 checked next.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Descripcion, Expresion, Resultado FROM MARGNAUX ORDER BY Linea")),
              QStringLiteral("1|Operaciones internas|PrecioOperacionesInternas*20/100|20;"
                             "2|Operaciones externas|PrecioOperacionesExternas*10/100|5;"
                             "3|Materiales|PrecioComponentes*5/100|10"));
    EXPECT_EQ(TotalMargenesRutaAuxiliar(QStringLiteral("1250/3")), Decimal(35));

    // A new percentage counts only once the rows are loaded again.
    Empresa("UPDATE PARAGENE SET MargenBeneficioMaterial = 50");
    Modulo().ParamGenerales->Refresh();
    // Calculates again without generating: the stored expression still says 5, so the total stays
    // at 35.
    ASSERT_TRUE(CalcularMargenesRutaAuxiliar(QStringLiteral("1250/3")));
    EXPECT_EQ(TotalMargenesRutaAuxiliar(QStringLiteral("1250/3")), Decimal(35));
    ASSERT_TRUE(GenerarMargenesAuxiliares(QStringLiteral("Simple"), QStringLiteral("1250/3")));
    ASSERT_TRUE(CalcularMargenesRutaAuxiliar(QStringLiteral("1250/3")));
    // The material row is now 200 x 50 / 100 = 100, and with the unchanged 20 and 5 the total is
    // 125. Had the old rows been left beside the new ones, it would be higher.
    EXPECT_EQ(TotalMargenesRutaAuxiliar(QStringLiteral("1250/3")), Decimal(125));

    // A model's rows, a broken expression among them, replace the simple ones.
    Empresa("INSERT INTO LMARGEN (CodigoMargen, Linea, Descripcion, Expresion) VALUES ('M1', 1, 'Fijo', "
            "'VARIABLE*2'), ('M1', 2, 'Roto', 'PrecioComponentes*(2')");
    ASSERT_TRUE(GenerarMargenesAuxiliares(QStringLiteral("M1"), QStringLiteral("1250/3")));
    Empresa("UPDATE MARGNAUX SET Variable = 7.5 WHERE Linea = 1");
    // The broken second line gets 0 and the calculation still succeeds, so one bad expression does
    // not cost the document its other margins.
    ASSERT_TRUE(CalcularMargenesRutaAuxiliar(QStringLiteral("1250/3")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Resultado FROM MARGNAUX ORDER BY Linea")),
              QStringLiteral("1|15;2|0"));

    // The old rows stay when the new ones cannot be written whole.
    const QString antes = Todo();
    Empresa("INSERT INTO LMARGEN (CodigoMargen, Linea, Descripcion, Expresion) VALUES ('M2', 1, 'a', '1')");
    // The table is built again with a CHECK that refuses the expression '1', the one row of model
    // M2. The same two rows are then put back by hand, columns in the same order, so that the
    // snapshot taken before still matches.
    Empresa("DROP TABLE MARGNAUX");
    Empresa("CREATE TABLE MARGNAUX (NumeroDocumento VARCHAR(20), Linea SMALLINT, Descripcion VARCHAR(40), Variable "
            "FLOAT, Expresion VARCHAR(255) CHECK (Expresion <> '1'), Resultado FLOAT)");
    Empresa("INSERT INTO MARGNAUX VALUES ('1250/3', 1, 'Fijo', 7.5, 'VARIABLE*2', 15), ('1250/3', 2, 'Roto', 0, "
            "'PrecioComponentes*(2', 0)");
    mensajes.Mostrados.clear();
    // The new row is refused by the database. If the old rows have already been deleted by then,
    // only a rollback can bring them back.
    EXPECT_FALSE(GenerarMargenesAuxiliares(QStringLiteral("M2"), QStringLiteral("1250/3")));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No ha sido posible actualizar los márgenes.")});
    EXPECT_EQ(Todo(), antes);
    // A failed call must also close its transaction; one left open would take in whatever is
    // written next.
    EXPECT_FALSE(TransaccionIniciada);
}

TEST_F(RutasAuxiliaresTest, SimulatorFigures)
{
    ASSERT_TRUE(CrearCabeceraRuta(QStringLiteral("1250/3"), QStringLiteral("A-001")));
    Operacion(QStringLiteral("1250/3"), {}, 10);
    Empresa("INSERT INTO COMPOAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
            "Cantidad, Precio, Importe) VALUES ('1250/3', 'A-001', '', 10, 'TORN', 2, 2.5, 5)");
    // Both rows are stored with a result of 0, so the margin expected below can only come from
    // evaluating the expressions: 5 x 10 / 100 = 0.5, plus the fixed 1, is 1.5.
    Empresa("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Descripcion, Variable, Expresion, Resultado) VALUES "
            "('1250/3', 1, 'a', 0, 'PrecioComponentes*10/100', 0), ('1250/3', 2, 'b', 0, '1', 0)");
    TSimulacionRuta unidad;
    // A quantity that is not a number gives an empty optional and a message, so callers must test
    // the result before reading it.
    EXPECT_FALSE(SimularRuta(QStringLiteral("1250/3"), QStringLiteral("abc"), unidad).has_value());
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡El valor de Cantidad es incorrecto! Repita por favor.")});

    // The out parameter receives the figures for one unit and the return value those for the
    // quantity: 10 + 5 + 1.5 = 16.5 a unit, 165 for ten.
    const auto diez = SimularRuta(QStringLiteral("1250/3"), QStringLiteral("10"), unidad);
    ASSERT_TRUE(diez.has_value());
    EXPECT_EQ(unidad.OperacionesInt, Decimal(10));
    EXPECT_EQ(unidad.Componentes, Decimal(5));
    EXPECT_EQ(unidad.Subtotal, Decimal(15));
    EXPECT_EQ(unidad.Margen, D("1.5")); // both margin rows, not the last alone
    EXPECT_EQ(unidad.Total, D("16.5"));
    EXPECT_EQ(diez->Total, Decimal(165));
    EXPECT_EQ(diez->Margen, Decimal(15));

    // Zero is a valid quantity: the totals are zero, but the unit figures are still worked out.
    const auto cero = SimularRuta(QStringLiteral("1250/3"), QStringLiteral("0"), unidad);
    ASSERT_TRUE(cero.has_value());
    EXPECT_EQ(cero->Total, Decimal());
    EXPECT_EQ(cero->Subtotal, Decimal());
    EXPECT_EQ(unidad.Componentes, Decimal(5));
}

TEST_F(RutasAuxiliaresTest, ComponentPriceBySource)
{
    // The movement's average price, 0.3, differs from the standard 0.25, so each expectation shows
    // which source was used. An empty source behaves like "Medio", and an unknown article costs
    // zero.
    Empresa("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, PrecioMedio) VALUES "
            "(1, 'TORN', '2024-01-01', '1899-12-30 10:00:00', 0.3)");
    EXPECT_EQ(PrecioComponente(QStringLiteral("TORN"), QStringLiteral("Standard"), Decimal(1)), D("0.25"));
    EXPECT_EQ(PrecioComponente(QStringLiteral("TORN"), QStringLiteral("Medio"), Decimal(1)), D("0.3"));
    EXPECT_EQ(PrecioComponente(QStringLiteral("TORN"), QString(), Decimal(1)), D("0.3"));
    EXPECT_EQ(PrecioComponente(QStringLiteral("NADA"), QStringLiteral("Standard"), Decimal(1)), Decimal());

    // "Tarifa": the terms of the article's own customer, not another's.
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("CLIEARTI"), QStringLiteral("TARIFA")}));
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (7, 'Siete'), (8, 'Ocho')");
    Empresa("UPDATE ARTICULO SET CodigoCliente = 7 WHERE Codigo = 'TORN'");
    // Customer 8's terms are inserted first, so a search by article alone could come upon 0.9. The
    // article belongs to customer 7, whose net price is 0.4.
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta, EsPrecioNeto) VALUES "
            "(8, 'TORN', 0.9, 'SI'), (7, 'TORN', 0.4, 'SI')");
    EXPECT_EQ(PrecioComponente(QStringLiteral("TORN"), QStringLiteral("Tarifa"), Decimal(1)), D("0.4"));
}

// Imports a production route of article OTRO under A-001, the article of the quotation line.
// Header, operations, alternatives and components must all change article on the way.
TEST_F(RutasAuxiliaresTest, ImportFromProductionTakesTheLineArticleAndTheCentresRate)
{
    Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Descripcion, CantidadLote) VALUES ('OTRO', 'R1', "
            "'Ruta de otro', 5)");
    Empresa("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('C1', 'Corte', 42)");
    // The three operations cover the choice of price: centre C1 exists, so its rate 42 replaces
    // 30; NOHAY has no centre row and the last has no code, so they keep 31 and 32.
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso, Precio) "
            "VALUES ('OTRO', 'R1', 10, 'Interna', 'C1', 30), ('OTRO', 'R1', 20, 'Interna', 'NOHAY', 31), "
            "('OTRO', 'R1', 30, 'Interna', '', 32)");
    Empresa("INSERT INTO OPERALT (CodigoArticulo, CodigoRuta, NumeroOperacion, Linea, TipoOperacion, Precio) VALUES "
            "('OTRO', 'R1', 10, 1, 'Externa', 5)");
    // The first component is in the article master, so description and price come from there:
    // "viejo" becomes "Tornillo del maestro" at 0.25. The second is not, so it keeps its own text
    // and costs 0; its quotation marks also check that such codes get through intact.
    Empresa("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, Descripcion, "
            "Cantidad) VALUES ('OTRO', 'R1', 10, 'TORN', 'viejo', 4), ('OTRO', 'R1', 20, 'Tubo 1/2\" ''inox''', "
            "'Tubo 1/2\" ''inox''', 1)");
    ASSERT_TRUE(ImportarRutaProduccion(QStringLiteral("1250/3"), QStringLiteral("A-001"), QStringLiteral("OTRO"),
                                       QStringLiteral("R1"), QStringLiteral("Standard")));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroDocumento, CodigoArticulo, CodigoRuta, Descripcion, CantidadLote "
                                   "FROM RUTAAUX")),
              QStringLiteral("1250/3|A-001|R1|Ruta de otro|5"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, NumeroOperacion, Precio FROM OPERAUX ORDER BY 2")),
              QStringLiteral("A-001|10|42;A-001|20|31;A-001|30|32"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, NumeroOperacion, Linea, Precio FROM OPALTAUX")),
              QStringLiteral("A-001|10|1|5"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroSecuencia, CodigoComponente, Descripcion, Precio FROM COMPOAUX "
                                   "ORDER BY 1")),
              QStringLiteral("10|TORN|Tornillo del maestro|0.25;20|Tubo 1/2\" 'inox'|Tubo 1/2\" 'inox'|0"));

    mensajes.Mostrados.clear();
    EXPECT_FALSE(ImportarRutaProduccion(QStringLiteral("1250/3"), QStringLiteral("A-001"), QStringLiteral("OTRO"),
                                        QStringLiteral("R9"), {}));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡No existe la Ruta!")});
    // The same route again: its header is taken.
    mensajes.Mostrados.clear();
    EXPECT_FALSE(ImportarRutaProduccion(QStringLiteral("1250/3"), QStringLiteral("A-001"), QStringLiteral("OTRO"),
                                        QStringLiteral("R1"), {}));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡No ha sido posible copiar la Ruta!")});
}

TEST_F(RutasAuxiliaresTest, CopyPasteAndRouteCodeChange)
{
    // Another quotation's route, with margins, copied under this line.
    Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, Descripcion) VALUES "
            "('900/1', 'OTRO', 'R7', 'fuente')");
    Operacion(QStringLiteral("900/1"), QStringLiteral("R7"), 10);
    // The helper writes A-001, so the row is moved to OTRO here. No WHERE is needed while it is
    // the table's only row.
    Empresa("UPDATE OPERAUX SET CodigoArticulo = 'OTRO'");
    Empresa("INSERT INTO COMPOAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
            "Descripcion) VALUES ('900/1', 'OTRO', 'R7', 10, 'TORN', 'viejo')");
    // Margin rows hang on the document and carry no route code. The copy must leave them behind,
    // as the count of 0 below checks.
    Empresa("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Expresion) VALUES ('900/1', 1, '1')");
    ASSERT_TRUE(ImportarRutaAuxiliar({QStringLiteral("900/1"), QStringLiteral("OTRO"), QStringLiteral("R7")},
                                     QStringLiteral("1250/3"), QStringLiteral("A-001")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, CodigoRuta, Descripcion FROM RUTAAUX WHERE "
                                   "NumeroDocumento = '1250/3'")),
              QStringLiteral("A-001|R7|fuente"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, Descripcion FROM COMPOAUX WHERE NumeroDocumento = "
                                   "'1250/3'")),
              QStringLiteral("A-001|Tornillo del maestro"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM MARGNAUX WHERE NumeroDocumento = '1250/3'")),
              QStringLiteral("0"));
    EXPECT_FALSE(ImportarRutaAuxiliar({QStringLiteral("900/1"), QStringLiteral("OTRO"), QStringLiteral("R8")},
                                      QStringLiteral("1250/3"), QStringLiteral("A-001")));

    // Pasting a route onto itself writes nothing and tells each row.
    const TClaveRuta propia{QStringLiteral("1250/3"), QStringLiteral("A-001"), QStringLiteral("R7")};
    mensajes.Mostrados.clear();
    const QString antes = Todo();
    // Source and destination are the same, so the row's key is already taken. The failure is told
    // by operation number and the existing row stays as it was.
    PegarOperaciones(propia, propia);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Se ha producido un error al grabar la operación 10!")});
    EXPECT_EQ(Todo(), antes);

    // A component's sub-route in the same document stays under its own code.
    Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta) VALUES ('1250/3', 'TORN', 'R7')");
    // This sub-route shares document and code with the one about to change and differs only in its
    // article, so an update that filtered by document and code alone would rename it too.
    Empresa("INSERT INTO COMPOAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente) "
            "VALUES ('1250/3', 'TORN', 'R7', 10, 'ACERO')");
    // The apostrophe in the new code would break a statement that had it pasted in unescaped.
    ASSERT_TRUE(CambiarCodigoRuta(propia, QStringLiteral("R'9")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, CodigoRuta FROM RUTAAUX WHERE NumeroDocumento = "
                                   "'1250/3' ORDER BY 1")),
              QStringLiteral("A-001|R'9;TORN|R7"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, CodigoRuta FROM COMPOAUX WHERE NumeroDocumento = "
                                   "'1250/3' ORDER BY 1")),
              QStringLiteral("A-001|R'9;TORN|R7"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoRuta FROM OPERAUX WHERE NumeroDocumento = '1250/3'")),
              QStringLiteral("R'9"));

    // A code change that cannot be written whole leaves every row.
    const QString antesCambio = Todo();
    // The trigger acts on updates, so the insert that follows still goes in. It fires per row and
    // needs that row to act at all. RAISE(ABORT) undoes just the failing statement, so changes
    // already made in other tables stay unless the whole transaction is rolled back.
    ArchivoEmpresa("CREATE TRIGGER NoOpe BEFORE UPDATE ON OPALTAUX BEGIN SELECT RAISE(ABORT, 'no'); END");
    Empresa("INSERT INTO OPALTAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, Linea) VALUES "
            "('1250/3', 'A-001', 'R''9', 10, 1)");
    const QString conAlternativa = Todo();
    EXPECT_FALSE(CambiarCodigoRuta({QStringLiteral("1250/3"), QStringLiteral("A-001"), QStringLiteral("R'9")},
                                   QStringLiteral("R10")));
    EXPECT_EQ(Todo(), conAlternativa);
    // Makes sure the alternative really was inserted and that the snapshot sees it; otherwise the
    // check above would prove nothing.
    EXPECT_NE(antesCambio, conAlternativa);
    EXPECT_FALSE(TransaccionIniciada);
}

TEST_F(RutasAuxiliaresTest, DeletionTakesEveryRowOfTheDocumentOrNone)
{
    ASSERT_TRUE(CrearCabeceraRuta(QStringLiteral("1250/3"), QStringLiteral("A-001")));
    // Without a route code the header is created under an empty one, with the version from the
    // article master and a lot of 0.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, CodigoRuta, Version, CantidadLote FROM RUTAAUX")),
              QStringLiteral("A-001||V2|0"));
    EXPECT_TRUE(TieneRutaAuxiliar(QStringLiteral("1250/3")));
    Operacion(QStringLiteral("1250/3"), {}, 10);
    // A row of another document, which has to outlive the deletion.
    Operacion(QStringLiteral("1251/1"), {}, 10);
    Empresa("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Expresion) VALUES ('1250/3', 1, '1')");

    // A failure inside: every row stays, with the reason.
    const QString antes = Todo();
    // Only the margin table refuses deletion, so rows of other tables removed before it must come
    // back through a rollback.
    ArchivoEmpresa("CREATE TRIGGER NoMargen BEFORE DELETE ON MARGNAUX BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    EXPECT_FALSE(EliminarFilasRutaDocumento(QStringLiteral("1250/3"), true, QStringLiteral("1250/3")));
    EXPECT_EQ(Todo(), antes);
    ASSERT_EQ(mensajes.Textos().size(), 2);
    EXPECT_TRUE(mensajes.Textos().first().startsWith(
        QStringLiteral("¡Se ha producido un error eliminando la oferta Nº: 1250/3! Motivo: ")));
    ArchivoEmpresa("DROP TRIGGER NoMargen");

    // Joined to the caller's unit of work: undone with it.
    {
        // The deletion runs inside a transaction opened here and reports success, yet the caller's
        // undo must still restore everything. It would not if the function committed on its own.
        TTransaccion transaccion;
        EXPECT_TRUE(EliminarFilasRutaDocumento(QStringLiteral("1250/3"), true, QStringLiteral("1250/3")));
        transaccion.Deshacer();
    }
    EXPECT_EQ(Todo(), antes);

    // With no outer transaction the same call has to make its changes permanent itself.
    EXPECT_TRUE(EliminarFilasRutaDocumento(QStringLiteral("1250/3"), true, QStringLiteral("1250/3")));
    EXPECT_FALSE(TieneRutaAuxiliar(QStringLiteral("1250/3")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroDocumento FROM OPERAUX")), QStringLiteral("1251/1"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM MARGNAUX")), QStringLiteral("0"));
}

} // namespace
