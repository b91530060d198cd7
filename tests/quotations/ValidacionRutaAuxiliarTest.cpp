// The editing rules of auxiliary route rows without a window: the production
// parameters new rows take, times typed in each mode, the operation and
// component checks with their messages and the fields the masters complete.
#include "OfertasFixture.h"

#include <support/ImportePrueba.h>
#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <quotations/ValidacionRutaAuxiliar.h>
#include <warehouse/MDAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Needs no fixture, since ConvertirTiempo works on the mode and the typed value alone. In
// "Sexagesimal" the two digits after the point are minutes, so 1.30 is 1 + 30/60 = 1.5 hours and
// 0.45 is 45/60 = 0.75. "Minutos" divides by 60 and rounds to three decimals: 10/60 gives 0.167.
// "Centesimal" and an empty mode leave the value as typed.
TEST(ValidacionRutaAuxiliar, TimesInEachMode)
{
    const struct
    {
        const char *Modo, *Valor, *Horas;
    } casos[] = {{"Sexagesimal", "1.30", "1.5"}, {"Sexagesimal", "0.45", "0.75"}, {"Minutos", "90", "1.5"},
                 {"Minutos", "10", "0.167"},     {"Centesimal", "1.30", "1.3"},   {"", "2.5", "2.5"}};
    for (const auto &c : casos)
        EXPECT_EQ(ConvertirTiempo(QString::fromLatin1(c.Modo), D(c.Valor)), D(c.Horas)) << c.Modo << ' ' << c.Valor;
}

// Gives every test one quotation line with its auxiliary route and one record in most masters, so
// that any other code is an unknown one. The prices differ by source (0.25, 0.3, 25 and 42), which
// lets an assertion tell where a price was taken from.
class ValidacionRutaTest : public OfertasFixture
{
protected:
    void SetUp() override
    {
        OfertasFixture::SetUp();
        // A failed ASSERT leaves SetUp at once and Google Test then skips the test body, so no
        // test runs on a half-built company. PARAPROD is created but gets no row here, because the
        // parameter test starts from the empty table.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("MOVIMTO"), QStringLiteral("RUTAAUX"),
                                      QStringLiteral("OPERAUX"), QStringLiteral("OPALTAUX"), QStringLiteral("COMPOAUX"),
                                      QStringLiteral("PROCESO"), QStringLiteral("CODIGOOP"), QStringLiteral("GCNTROL"),
                                      QStringLiteral("UTILLAJE"), QStringLiteral("OPERARIO"),
                                      QStringLiteral("PROVEEDR"), QStringLiteral("PARAPROD")}));
        Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion) VALUES (1, 'NO', 'NO')");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, PrecioStandard) VALUES ('A-001', 'Armario', 0), "
                "('TORN', 'Tornillo', 0.25)");
        // The average price of TORN comes from this movement. It is 0.3 against the standard 0.25
        // above, so the two price sources cannot be confused in the component test.
        Empresa("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, PrecioMedio) VALUES "
                "(1, 'TORN', '2024-01-01', '1899-12-30 10:00:00', 0.3)");
        Empresa("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('C1', 'Corte', 42)");
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (7, 'Taller Siete')");
        Empresa("INSERT INTO GCNTROL (Codigo, Descripcion) VALUES ('G1', 'Gama')");
        Empresa("INSERT INTO UTILLAJE (Codigo, Descripcion) VALUES ('U1', 'Util')");
        // Carries its own price of 25, different from the tariff of 42 of its centre C1, to show
        // which of the two ends up in a row.
        Empresa("INSERT INTO CODIGOOP (Codigo, Tipo, Descripcion, CodigoProceso, TiempoPreparacionPrev, "
                "TiempoEjecucionPrev, UnidadTiempo, Precio, CodigoGama) VALUES ('SOLD', 'Interna', 'Soldar', 'C1', "
                "1.3, 0.45, 'Horas', 25, 'G1')");
        Oferta(1250);
        Linea(1250, 3, QStringLiteral("Ofertada"), "10", "0", "21", QStringLiteral("A-001"));
        Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta) VALUES ('1250/3', 'A-001', '')");
        Modulo();
        almacen = new TMDAlmacen(&dueno);
        operaciones = TablaEmpresa(QStringLiteral("OPERAUX"));
        alternativas = TablaEmpresa(QStringLiteral("OPALTAUX"));
        componentes = TablaEmpresa(QStringLiteral("COMPOAUX"));
    }
    // Leaves the table in insert state with an unposted row under the fixture's route, so the
    // caller must end with Post or Cancel. Each entry of Valores is "Field=value" and is applied
    // in list order.
    void Nueva(TQVNTable *Tabla, const QStringList &Valores)
    {
        Tabla->Append();
        Tabla->FieldByName(QStringLiteral("NumeroDocumento"))->SetAsString(QStringLiteral("1250/3"));
        Tabla->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("A-001"));
        Tabla->FieldByName(QStringLiteral("CodigoRuta"))->SetAsString(QString());
        // Only the first "=" separates: section 0 is the field name and everything from section 1
        // on is the value, so a value may itself contain "=".
        for (const QString &v : Valores)
            Tabla->FieldByName(v.section(u'=', 0, 0))->SetAsString(v.section(u'=', 1));
    }
    // Decimals come back with a comma ("1,3"), which is why the expected texts are written that
    // way although the tests type them with a point.
    QString V(TQVNTable *Tabla, const char *Campo)
    {
        return Tabla->FieldByName(QString::fromLatin1(Campo))->AsString();
    }
    TMDAlmacen *almacen = nullptr;
    TQVNTable *operaciones = nullptr, *alternativas = nullptr, *componentes = nullptr;
    // Built anew for each test along with the fixture. Anterior holds the field values from before
    // an edit and keeps them between calls, so a test that reuses the object has to reset it.
    TValidacionRuta reglas;
};

TEST_F(ValidacionRutaTest, ProductionParametersOrStepTen)
{
    EXPECT_EQ(ParametrosProduccion().IntervaloSecuencia, 10);
    Empresa("INSERT INTO PARAPROD (IdRegistro, IntervaloSecuencia, UnidadTiempo, DescuentoManual) VALUES "
            "(1, 0, 'Horas', 'SI')");
    // A stored step of 0 counts as not set and falls back to 10, while the time unit is still
    // taken from the same row.
    EXPECT_EQ(ParametrosProduccion().IntervaloSecuencia, 10);
    EXPECT_EQ(ParametrosProduccion().UnidadTiempo, QStringLiteral("Horas"));
    Empresa("UPDATE PARAPROD SET IntervaloSecuencia = 5");
    // The changed step is seen without any reload, so each call has to reflect the current row.
    EXPECT_EQ(ParametrosProduccion().IntervaloSecuencia, 5);
}

TEST_F(ValidacionRutaTest, OperationChecks)
{
    const struct
    {
        QStringList Valores;
        // Selects the table the row is added to and is also passed to the rules, so both must
        // agree.
        bool Alternativa;
        // The column being left, or empty to check the whole row as at the post. A named column
        // limits the checks: the CodigoOperario case has no centre either, yet only the operator
        // is reported. TipoOperacion decides where CodigoProceso is looked up, so 7 is valid as
        // the supplier of an external operation. Tool and control codes hold one code per line: in
        // "G1\r\nG9\r\n" only G9 is reported, and the final break adds no empty code.
        const char *Campo;
        QStringList Mensajes;
    } casos[] = {
        {{"NumeroOperacion=10", "TipoOperacion=Interna"}, false, "", {"¡ No existe el Centro de Proceso !"}},
        {{"NumeroOperacion=10", "TipoOperacion=Externa", "CodigoProceso=8"}, false, "", {"¡ No existe el Proveedor !"}},
        {{"NumeroOperacion=10", "TipoOperacion=Externa", "CodigoProceso=7"}, false, "", {}},
        {{"NumeroOperacion=10", "TipoOperacion=Interna", "CodigoProceso=C1", "CodigoOperacion=NO"},
         false,
         "",
         {"¡No existe el código de operación!"}},
        {{"NumeroOperacion=10", "TipoOperacion=Interna", "CodigoProceso=C1", "CodigoGama=G1\r\nG9\r\n"},
         false,
         "CodigoGama",
         {"¡No existe la Gama de Control G9!"}},
        {{"NumeroOperacion=10", "TipoOperacion=Interna", "CodigoProceso=C1", "CodigoUtillaje=U1\r\nU9"},
         false,
         "CodigoUtillaje",
         {"¡No existe el Utillaje U9!"}},
        {{"NumeroOperacion=10", "Linea=1", "TipoOperacion=Interna", "CodigoProceso=C1", "CodigoUtillaje=U9"},
         true,
         "CodigoUtillaje",
         {"¡No existe el Utilleje U9!"}},
        {{"NumeroOperacion=10", "TipoOperacion=Interna", "CodigoOperario=4"},
         false,
         "CodigoOperario",
         {"¡ No existe el Operario !"}},
        // Tabbing out of the precedence column checks nothing.
        {{"NumeroOperacion=10", "TipoOperacion=Interna"}, false, "OperacionPERT", {}},
    };
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        TQVNTable *tabla = c.Alternativa ? alternativas : operaciones;
        Nueva(tabla, c.Valores);
        // Without earlier values no case can be influenced by what another one left in the shared
        // rules object.
        reglas.Anterior.clear();
        const bool correcto = reglas.ValidarOperacion(tabla, QString::fromLatin1(c.Campo), c.Alternativa);
        // The result and the messages must agree: true exactly when nothing is reported.
        EXPECT_EQ(correcto, c.Mensajes.isEmpty()) << c.Valores.join(u',').toStdString();
        EXPECT_EQ(mensajes.Textos(), c.Mensajes) << c.Valores.join(u',').toStdString();
        // Drops the row, so the cases can all use operation 10 without meeting each other's rows.
        tabla->Cancel();
    }
}

TEST_F(ValidacionRutaTest, TheStandardOperationAndTheCentreCompleteTheRow)
{
    Nueva(operaciones, {QStringLiteral("NumeroOperacion=10"), QStringLiteral("CodigoOperacion=SOLD")});
    // Leaving the operation code copies times, price, centre and type from SOLD; the row itself
    // was given only the number and the code.
    EXPECT_TRUE(reglas.ValidarOperacion(operaciones, QStringLiteral("CodigoOperacion"), false));
    // Times as they are in the standard operation, whatever mode the user types in.
    EXPECT_EQ(V(operaciones, "TiempoPreparacionPrev"), QStringLiteral("1,3"));
    EXPECT_EQ(V(operaciones, "TiempoEjecucionPrev"), QStringLiteral("0,45"));
    EXPECT_EQ(V(operaciones, "Precio"), QStringLiteral("25"));
    EXPECT_EQ(V(operaciones, "CodigoProceso"), QStringLiteral("C1"));
    EXPECT_EQ(V(operaciones, "TipoOperacion"), QStringLiteral("Interna"));
    operaciones->FieldByName(QStringLiteral("CodigoProceso"))->SetAsString(QStringLiteral("C1"));
    // The row already holds C1, so the earlier value C0 is what presents the centre as changed.
    // The tariff 42 of C1 then replaces the 25 that came from the standard operation.
    reglas.Anterior[QStringLiteral("CodigoProceso")] = QStringLiteral("C0");
    EXPECT_TRUE(reglas.ValidarOperacion(operaciones, QStringLiteral("CodigoProceso"), false));
    EXPECT_EQ(V(operaciones, "Precio"), QStringLiteral("42"));
    // Operation 10 must be stored, because the renumbering below edits an existing row.
    operaciones->Post();

    // Renumbering an operation that has alternatives is refused while they exist.
    Empresa("INSERT INTO OPALTAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, Linea) VALUES "
            "('1250/3', 'A-001', '', 10, 1)");
    operaciones->Refresh();
    operaciones->First();
    // The key as it was before the edit. The alternative was stored under operation 10, while the
    // row being checked already says 20, so only these values still lead to it.
    reglas.Anterior = {{QStringLiteral("NumeroDocumento"), QStringLiteral("1250/3")},
                       {QStringLiteral("CodigoArticulo"), QStringLiteral("A-001")},
                       {QStringLiteral("CodigoRuta"), QString()},
                       {QStringLiteral("NumeroOperacion"), 10}};
    operaciones->Edit();
    operaciones->FieldByName(QStringLiteral("NumeroOperacion"))->SetAsInteger(20);
    mensajes.Mostrados.clear();
    EXPECT_FALSE(reglas.ValidarOperacion(operaciones, QStringLiteral("NumeroOperacion"), false));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Hay Operaciones Alternativas asociadas. Debe eliminarlas "
                                                            "antes de cambiar el Número de Operación.")});
    // Abandons the refused number, leaving the stored operation as 10.
    operaciones->Cancel();
}

TEST_F(ValidacionRutaTest, ComponentChecksAndAmounts)
{
    // Selects PrecioStandard, 0.25 for TORN, as the price to fall back on.
    reglas.TipoPrecioComponentes = QStringLiteral("Standard");
    // A code that is no article is accepted, with the warning.
    Nueva(componentes, {QStringLiteral("NumeroSecuencia=10"), QStringLiteral("CodigoComponente=Tubo 1/2\" 'inox'"),
                        QStringLiteral("Cantidad=3")});
    // The result stays true although a message is shown, so this one is a warning. The code mixes
    // double and single quotes to show that the lookup takes it as plain text.
    EXPECT_TRUE(reglas.ValidarComponente(componentes, QStringLiteral("CodigoComponente")));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No existe el Componente.\r\nSe creará automáticamente "
                                                            "cuando la Ruta Auxiliar pase a Ruta.")});
    // An empty code is refused when its column is left, not at the post.
    mensajes.Mostrados.clear();
    componentes->FieldByName(QStringLiteral("CodigoComponente"))->SetAsString(QString());
    EXPECT_FALSE(reglas.ValidarComponente(componentes, QStringLiteral("CodigoComponente")));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Debe indicar el componente.")});
    // The same empty code passes when no column is named.
    EXPECT_TRUE(reglas.ValidarComponente(componentes, QString()));
    componentes->Cancel();

    // A known code takes the average price at once; the price type only while the price is 0.
    mensajes.Mostrados.clear();
    Nueva(componentes, {QStringLiteral("NumeroSecuencia=10"), QStringLiteral("CodigoComponente=TORN"),
                        QStringLiteral("Cantidad=3"), QStringLiteral("PorcentajeMargen=10")});
    EXPECT_TRUE(reglas.ValidarComponente(componentes, QStringLiteral("CodigoComponente")));
    EXPECT_EQ(V(componentes, "Descripcion"), QStringLiteral("Tornillo"));
    // 0.3 is the average price of the movement, not the standard 0.25 selected above.
    EXPECT_EQ(V(componentes, "Precio"), QStringLiteral("0,3"));
    EXPECT_TRUE(reglas.ValidarComponente(componentes, QStringLiteral("Cantidad")));
    EXPECT_EQ(V(componentes, "Precio"), QStringLiteral("0,3"));
    // 3 x 0.3 = 0.9, plus the 10 % margin, gives 0.99. The price is not 0, so checking the
    // quantity leaves it alone.
    EXPECT_EQ(V(componentes, "Importe"), QStringLiteral("0,99"));
    componentes->FieldByName(QStringLiteral("Precio"))->SetAsString(QStringLiteral("0"));
    EXPECT_TRUE(reglas.ValidarComponente(componentes, QString()));
    EXPECT_EQ(V(componentes, "Precio"), QStringLiteral("0,25"));
    // 3 x 0.25 x 1.10 = 0.825, rounded half up to 0.83.
    EXPECT_EQ(V(componentes, "Importe"), QStringLiteral("0,83"));
    componentes->FieldByName(QStringLiteral("Precio"))->SetAsString(QStringLiteral("2.345"));
    EXPECT_TRUE(reglas.ValidarComponente(componentes, QString()));
    // 3 x 2.345 x 1.10 = 7.7385, hence 7.74. The price keeps its third decimal: rounded first to
    // 2.35 it would give 7.76.
    EXPECT_EQ(V(componentes, "Importe"), QStringLiteral("7,74"));

    componentes->FieldByName(QStringLiteral("NumeroOperacion"))->SetAsInteger(30);
    componentes->FieldByName(QStringLiteral("CodigoRutaComponente"))->SetAsString(QStringLiteral("R1"));
    EXPECT_FALSE(reglas.ValidarComponente(componentes, QString()));
    // Both failures are reported in one pass, the route before the operation. The list was last
    // cleared before the TORN row was added, so this also proves that the checks in between showed
    // nothing.
    EXPECT_EQ(mensajes.Textos(), (QStringList{QStringLiteral("¡ No existe la Ruta del Componente !"),
                                              QStringLiteral("¡ No existe la Operacion !")}));
    componentes->Cancel();
}

} // namespace
