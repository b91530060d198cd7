// The cost simulation of article X (route R): two B a piece (average price
// 4.00) and 0.1 of waste W (0.50), internal operation 10 at centre CT (30 an
// hour) by operator 15 (15 an hour), set-up 0.5 h and 0.1 h a piece, and
// operation 20 bought from supplier 77 at 1.50 a piece.
#include <production/ProduccionFixture.h>

#include <genew/data/FuncionesValores.h>
#include <platform/ui/Grids.h>
#include <platform/ui/StdCtrls.h>
#include <production/lanzamiento/Prodvsup.h>
#include <production/lanzamiento/SimulacionCostes.h>

namespace qvn::test {
namespace {

// The tests run a cost simulation over a small route stored in the tables and check its rows,
// totals and warnings. SetUp writes the articles, stock prices, centre, operator, supplier,
// components and operations; a test then alters a few of those rows and calls Simular, which must
// come after the changes to the route that it is meant to see. Totales and Filas read the result
// of that last run from the shared simulacion object. The final test goes through the form instead
// and compares its panels with the same totals.
class SimulacionCostes : public ProduccionFixture
{
protected:
    void SetUp() override
    {
        ProduccionFixture::SetUp();
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("RUTA"), QStringLiteral("COMPONEN"), QStringLiteral("OPERCION"),
                                QStringLiteral("OPERALT"), QStringLiteral("CODIGOOP"), QStringLiteral("PROVEEDR")}));
        // The standard activity is the base for the times: work simulated at 125 against this 100
        // takes 100/125 of its time.
        Produccion(QStringLiteral("ActividadStandard = 100"));
        for (const char *codigo : {"X", "B", "W", "Y"})
            Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, ?)"),
                    {QString::fromLatin1(codigo), QString::fromLatin1(codigo)});
        // Average prices come from the entries: 40 for 10 units of B is 4.00 each, and 5 for 10
        // units of W is 0.50.
        Entrada(QStringLiteral("B"), D("10"), D("40"));
        Entrada(QStringLiteral("W"), D("10"), D("5"));
        Empresa(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, Abreviatura, TarifaCTS) VALUES ('CT', "
                               "'Centro', 'CT', 30)"));
        Empresa(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, TarifaHoraria) VALUES (15, 'Op', 15)"));
        Empresa(QStringLiteral("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (77, 'Taller')"));
        Componente(QStringLiteral("X"), 1, QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("Pieza"));
        Componente(QStringLiteral("X"), 2, QStringLiteral("W"), QStringLiteral("0.1"), QStringLiteral("Desperdicio"));
        // CodigoProceso has two uses: the centre for the internal operation and the supplier's
        // code, as text, for the external one.
        Empresa(
            QStringLiteral("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
                           "CodigoProceso, CodigoOperario, Descripcion, TiempoPreparacionPrev, TiempoEjecucionPrev, "
                           "UnidadTiempo, Precio, CantidadLote) VALUES ('X', 'R', 10, 'Interna', 'CT', 15, 'Cortar', "
                           "0.5, 0.1, 'Horas', 0, 0), ('X', 'R', 20, 'Externa', '77', 0, 'Pintar', 0, 0, 'Horas', "
                           "1.5, 0)"));
    }

public:
    // Parent and component both get route 'R', so a component that has rows of its own is expanded
    // further. The circular structure below depends on this.
    void Componente(const QString &Articulo, int Secuencia, const QString &Codigo, const QString &Cantidad,
                    const QString &Tipo)
    {
        Empresa(QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
                               "CodigoRutaComponente, Cantidad, Tipo) VALUES (?, 'R', ?, ?, 'R', ?, ?)"),
                {Articulo, Secuencia, Codigo, Cantidad, Tipo});
    }
    // Article and route are fixed to X and R. The result is false when the structure cannot be
    // simulated, so tests assert it before they read the totals.
    bool Simular(const QString &Cantidad, const QString &Actividad = QStringLiteral("100"))
    {
        return simulacion.Simular(QStringLiteral("X"), QStringLiteral("R"), Decimal::FromString(Cantidad),
                                  Decimal::FromString(Actividad), {});
    }
    // The operation rows' quantities (execution time or pieces), in order.
    QStringList Cantidades(bool Estructura)
    {
        QStringList cantidades;
        // With Estructura true the rows that have a level are taken, which are the article and its
        // components. With false the rows without a level are taken, and only those with an
        // observation, which leaves the operations.
        for (const TFilaSimulacion &f : simulacion.Filas())
            if (Estructura != f.Nivel.isEmpty() && (Estructura || !f.Observacion.isEmpty()))
                cantidades << f.Codigo.trimmed() + u'=' + f.Cantidad.Normalized().ToString();
        return cantidades;
    }

    TSimulacionCostes simulacion;
};

TEST_F(SimulacionCostes, TheTotalsOfMaterialsInternalAndExternalWork)
{
    ASSERT_TRUE(Simular(QStringLiteral("100")));
    const TTotalesSimulacion t = simulacion.Totales();
    // Set-up is 0.5 h at 30 + 15 an hour, 22.5, whatever the quantity. Execution is 100 x 0.1 = 10
    // h at the same 45, 450, and the outside work is 100 x 1.50 = 150.
    EXPECT_EQ(t.CostoPreparacion.Normalized(), D("22.5"));
    EXPECT_EQ(t.CostoEjecucion.Normalized(), D("450"));
    EXPECT_EQ(t.CostoExterior.Normalized(), D("150"));
    // Waste is taken off the material: 200 B at 4.00 make 800, less 10 W at 0.50, 795. The total
    // is 22.5 + 450 + 150 + 795 = 1417.5, or 14.175 a piece.
    EXPECT_EQ(t.CostoMaterial.Normalized(), D("795"));
    EXPECT_EQ(t.CostoTotal.Normalized(), D("1417.5"));
    EXPECT_EQ(t.CostoUnitario.Normalized(), D("14.175"));
    EXPECT_EQ(t.TiempoPreparacion.Normalized(), D("0.5"));
    EXPECT_EQ(t.TiempoEjecucion.Normalized(), D("10"));
    // Waste that does not count in the cost: shown, counted nowhere.
    Produccion(QStringLiteral("IncluirDesperdicioEnCoste = 'NO'"));
    // The setting changed after the run and there was no new Simular, so Totales applies it when
    // it is called. Without the 5 of waste the material is back at 800.
    EXPECT_EQ(simulacion.Totales().CostoMaterial.Normalized(), D("800"));
    // Over no quantity there is no unit cost.
    ASSERT_TRUE(Simular(QStringLiteral("0")));
    EXPECT_EQ(simulacion.Totales().CostoUnitario, Decimal());
}

TEST_F(SimulacionCostes, DefectivesCompoundFromLevelToLevel)
{
    Empresa(QStringLiteral("UPDATE ARTICULO SET PorcentajeDefectuosas = 10 WHERE Codigo = 'X'"));
    Empresa(QStringLiteral("UPDATE ARTICULO SET PorcentajeDefectuosas = 5 WHERE Codigo = 'B'"));
    ASSERT_TRUE(Simular(QStringLiteral("100")));
    // X needs 100 plus 10 %, 110. B starts from those 110, not from 100: 110 x 2 = 220, plus its
    // own 5 %, 231. W has no percentage of its own, so it stays at 110 x 0.1 = 11.
    EXPECT_EQ(Cantidades(true),
              (QStringList{QStringLiteral("X=110"), QStringLiteral("B=231"), QStringLiteral("W=11")}));
}

TEST_F(SimulacionCostes, TimesFollowTheActivityAndBatchesRoundUp)
{
    // In 'P/Hora' the figure is pieces an hour and not time a piece, so the quantity is divided by
    // it: 120 / 60 = 2 h.
    Empresa(QStringLiteral("UPDATE OPERCION SET UnidadTiempo = 'P/Hora', TiempoEjecucionPrev = 60 WHERE "
                           "NumeroOperacion = 10"));
    // With a batch size the external quantity is counted in whole batches: 120 / 50 = 2.4 becomes
    // 3, while 100 / 50 stays exactly 2.
    Empresa(QStringLiteral("UPDATE OPERCION SET CantidadLote = 50 WHERE NumeroOperacion = 20"));
    struct Caso
    {
        const char *Cantidad, *Actividad;
        QStringList Operaciones;
    };
    // Activity changes only the internal time: 2 h x 100 / 125 = 1.6 h, with the batches still 3.
    // An activity of 0 gives a time of 0 instead of a division by zero, and 100 / 60 shows the
    // rounding to ten decimals.
    for (const Caso &caso : {Caso{"120", "100", {QStringLiteral("10 / CT=2"), QStringLiteral("20 / EXT=3")}},
                             Caso{"120", "125", {QStringLiteral("10 / CT=1.6"), QStringLiteral("20 / EXT=3")}},
                             Caso{"100", "100", {QStringLiteral("10 / CT=1.6666666667"), QStringLiteral("20 / EXT=2")}},
                             Caso{"100", "0", {QStringLiteral("10 / CT=0"), QStringLiteral("20 / EXT=2")}}}) {
        SCOPED_TRACE(std::string(caso.Cantidad) + " at " + caso.Actividad);
        ASSERT_TRUE(Simular(QString::fromLatin1(caso.Cantidad), QString::fromLatin1(caso.Actividad)));
        EXPECT_EQ(Cantidades(false), caso.Operaciones);
    }
}

TEST_F(SimulacionCostes, AnAlternativeCountsOnlyWhenChosen)
{
    // The alternative takes twice the time but has no operator, so only the centre's rate applies:
    // 100 x 0.2 = 20 h at 30 is 600, against 10 h at 45.
    Empresa(QStringLiteral("INSERT INTO OPERALT (CodigoArticulo, CodigoRuta, NumeroOperacion, Linea, TipoOperacion, "
                           "CodigoProceso, CodigoOperario, Descripcion, TiempoPreparacionPrev, TiempoEjecucionPrev, "
                           "UnidadTiempo) VALUES ('X', 'R', 10, 1, 'Interna', 'CT', 0, 'Cortar a mano', 0, 0.2, "
                           "'Horas')"));
    ASSERT_TRUE(Simular(QStringLiteral("100")));
    EXPECT_EQ(simulacion.Totales().CostoEjecucion.Normalized(), D("450"));
    // A choice takes effect on the totals without another Simular. The second call, with QString()
    // as the line, goes back to the route's own operation and its 450.
    simulacion.ElegirOperacion(QStringLiteral("X"), QStringLiteral("R"), QStringLiteral("10"), QStringLiteral("1"));
    EXPECT_EQ(simulacion.Totales().CostoEjecucion.Normalized(), D("600"));
    simulacion.ElegirOperacion(QStringLiteral("X"), QStringLiteral("R"), QStringLiteral("10"), QString());
    EXPECT_EQ(simulacion.Totales().CostoEjecucion.Normalized(), D("450"));
}

TEST_F(SimulacionCostes, AStructureThatHoldsItselfEndsWithAWarning)
{
    // X holds Y and Y holds X, so the loop closes only at the second level. The run fails as a
    // whole: no partial rows remain, and a single warning names the article.
    Componente(QStringLiteral("X"), 3, QStringLiteral("Y"), QStringLiteral("1"), QStringLiteral("Conjunto"));
    Componente(QStringLiteral("Y"), 1, QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("Conjunto"));
    EXPECT_FALSE(Simular(QStringLiteral("1")));
    EXPECT_TRUE(simulacion.Filas().isEmpty());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡La estructura del artículo X se contiene a sí misma!")});
}

TEST_F(SimulacionCostes, ASupplierCodeThatIsNotANumberKeepsTheRoutesPrice)
{
    // The code is text, so it can hold something that is no supplier number. The run still
    // succeeds with the route's 1.50 a piece, 150 in all, and warns once.
    Empresa(QStringLiteral("UPDATE OPERCION SET CodigoProceso = 'T-77' WHERE NumeroOperacion = 20"));
    ASSERT_TRUE(Simular(QStringLiteral("100")));
    EXPECT_EQ(simulacion.Totales().CostoExterior.Normalized(), D("150"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡El proveedor T-77 de la operación 20 no es un código numérico!")});
}

// The form shows the simulation of the article typed; hiding the operations
// hides their rows and changes no total, and a wrong quantity runs nothing.
TEST_F(SimulacionCostes, TheFormShowsTheRowsAndTotalsOfTheArticleTyped)
{
    // The form test adds a RUTA row for the article; the tests that call Simular directly work
    // without one.
    Empresa(QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta) VALUES ('X', 'R')"));
    std::unique_ptr<TfPRODVSUP> form(TForm::Create<TfPRODVSUP>(nullptr));
    form->EditCodigoArticulo->SetText(QStringLiteral("X"));
    form->EditCantidad->SetText(QStringLiteral("100"));
    form->pbAplicarClick(nullptr);
    EXPECT_EQ(form->EditDescripcion->Text(), u"X");
    // The panels show the amount with two decimals and a trailing space, which the comparison has
    // to include.
    EXPECT_EQ(form->PanelCostoTotal->Caption(), TextoImporte(D("1417.5"), 2) + u' ');
    EXPECT_EQ(form->PanelCostoExterior->Caption(), TextoImporte(D("150"), 2) + u' ');
    // The count is taken before the click because the button toggles; operations are shown at
    // first, so the click must leave fewer rows.
    const int conOperaciones = form->DBGrid1->RowCount();
    form->VerOperaciones->click();
    EXPECT_LT(form->DBGrid1->RowCount(), conOperaciones);
    EXPECT_EQ(form->PanelCostoTotal->Caption(), TextoImporte(D("1417.5"), 2) + u' ');
    form->EditCantidad->SetText(QStringLiteral("abc"));
    // Textos() without a kind returns the messages of every kind, so earlier ones are dropped to
    // leave just the one about the quantity.
    mensajes.Mostrados.clear();
    EXPECT_FALSE(form->SimularCostos());
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡El valor de Cantidad es incorrecto! Repita por favor.")});
}

} // namespace
} // namespace qvn::test
