// The Odette labels of a packing list without a window: numbering from the
// EDI-Odette counter per package, article unit and container (its own labels,
// then one per article), the values each label carries, the lot option, the
// typed line range (whole numbers only), a label row that cannot be written,
// and two workstations numbering at once (the second is this test program
// started again, SegundoPuesto).
#include <support/ImprimirQString.h>
#include <support/SegundoPuesto.h>
#include <support/datos/ModuloFixture.h>

#include <sales/SentenciasVentas.h>
#include <shipping/EtiquetasOdette.h>

#include <QSet>

using namespace qvn;
using namespace qvn::test;

namespace {

// Labels each process makes in the concurrency test. Both its packing rows and its expected totals
// derive from this constant, so 50 gives 100 codes and a counter that ends at 220.
constexpr int EtiquetasPorProceso = 50;

// Fixture whose helpers write the packing rows a test needs and read back the three traces a run
// leaves: the ODETTE rows, the marks on LPACKING and the counter in PARAODET.
class EtiquetasOdetteTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // A fatal assertion here leaves SetUp at once, and the test body is then not run, so no
        // test works on tables that could not be made.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("ARTICULO"),
                                      QStringLiteral("CLIENTE"), QStringLiteral("LPACKING"), QStringLiteral("PARAODET"),
                                      QStringLiteral("ODETTE")}));
        Modulo();
    }
    // Note 1 of customer 1 (an Odette customer), articles A (mass 2.5) and B,
    // note lines 1 (A), 2 (B) and 3 (A); the counter at 120.
    void Datos()
    {
        // 'Con Numero' is what makes a label's NumeroSerie repeat its own code. The lot option
        // starts empty, and the test that needs one sets it afterwards.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, OpcNumeroSerie, OpcNumeroLote, CodigoProveedor) VALUES (1, "
                "'Cliente', 'Con Numero', '', 'PRV-9')");
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Nombre, RazonSocial, Direccion, CodigoPostal, "
                "Poblacion, Provincia, Pais) VALUES (1, 1, 'Talleres Norte', 'Talleres Norte SA', 'Calle 1', '48001', "
                "'Bilbao', 'Bizkaia', 'España')");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, MasaNeta, UnidadMedida, Version) VALUES ('A', 'Eje', "
                "2.5, 'UD', 'V2'), ('B', 'Buje', 1, 'UD', '')");
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad) VALUES (1, 1, 'A', 10), (1, 2, "
                "'B', 10), (1, 3, 'A', 10)");
        // The counter holds the next number to give, not the last one given: the first label
        // becomes 00000120, and three labels leave it at 123.
        Empresa("INSERT INTO PARAODET (IdRegistro, ContadorEtiquetas, DireccionProveedor) VALUES (1, 120, 'Prov')");
    }
    // This overload hides the base one, so calls that pass a QString or bound values must name
    // ModuloFixture::Empresa. Reading the text as UTF-8 keeps the ñ of 'España' whole.
    void Empresa(const char *Sentencia) { ModuloFixture::Empresa(QString::fromUtf8(Sentencia)); }
    // A packing row: line, note line, container, package, quantity, net
    // weight and label counts (container, package, article).
    void Fila(int Linea, int LineaAlbaran, int Contenedor, int Envase, double Cantidad, double PesoNeto,
              int EtiqContenedor, int EtiqEnvase, int EtiqArticulo)
    {
        // Both gross weights derive from the net one, 0.5 more with the package and 20 more with
        // the container. A net weight of 10 gives 10.5 and 30, so an expected value tells which
        // column a label took.
        ModuloFixture::Empresa(
            QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvaseContenedor, "
                           "NumeroEnvase, Cantidad, PesoNeto, PesoBrutoConEnvase, PesoBrutoConContenedor, "
                           "CantidadEtiqContenedor, CantidadEtiqEnvase, CantidadEtiqArticulo) VALUES (1, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?)"),
            {Linea, LineaAlbaran, Contenedor, Envase, Cantidad, PesoNeto, PesoNeto + 0.5, PesoNeto + 20, EtiqContenedor,
             EtiqEnvase, EtiqArticulo});
    }
    // Each label: code|NumeroBultos|PesoNeto|PesoBruto|Cantidad.
    QStringList Etiquetas()
    {
        QStringList etiquetas;
        // Ordering by code is what lets the tests compare whole lists, as rows have no order of
        // their own.
        auto consulta = database->Conexion()->Prepare(
            QStringLiteral("SELECT CodigoEtiqueta, NumeroBultos, PesoNeto, PesoBruto, Cantidad FROM ODETTE ORDER BY "
                           "CodigoEtiqueta"));
        consulta->Execute();
        // Weights and quantity pass through a double, so 3 prints as "3" whatever decimals the
        // column keeps, and a column never filled prints as "0".
        while (consulta->Next())
            etiquetas << QStringList{consulta->Value(0).toString(), consulta->Value(1).toString(),
                                     QString::number(consulta->Value(2).toDouble()),
                                     QString::number(consulta->Value(3).toDouble()),
                                     QString::number(consulta->Value(4).toDouble())}
                             .join(u'|');
        return etiquetas;
    }
    int Contador() { return EscalarEmpresa(QStringLiteral("SELECT ContadorEtiquetas FROM PARAODET")).toInt(); }
    // A column name cannot be a bound value, so it is joined to the text, while the line is bound.
    // A NULL mark comes back as an empty string, which the tests read as "not labelled".
    QString Marca(const char *Columna, int Linea)
    {
        return EscalarEmpresa(QStringLiteral("SELECT ") + QString::fromLatin1(Columna) +
                                  QStringLiteral(" FROM LPACKING WHERE NumeroAlbaran = 1 AND Linea = ?"),
                              {Linea})
            .toString();
    }
    static QString Rango(const TRangoEtiquetasOdette &R)
    {
        return QString::number(R.Primera) + u'-' + QString::number(R.Ultima);
    }
};

TEST_F(EtiquetasOdetteTest, PackageLabelsGoToTheLastRowOfEachPackage)
{
    Datos();
    // Rows 1 and 2 share package 1, so the 9 labels asked for on row 1 must not appear: 2 from row
    // 2 and 1 from row 3 make three.
    Fila(1, 1, 0, 1, 2, 5, 0, 9, 0);  // A: not the last of package 1, its count unused
    Fila(2, 2, 0, 1, 3, 3, 0, 2, 0);  // B
    Fila(3, 3, 0, 2, 4, 10, 0, 1, 0); // C
    const TRangoEtiquetasOdette rango =
        GenerarEtiquetasOdette(1, QStringLiteral("Envase"), QStringLiteral("0"), QStringLiteral("9999"));
    // "1/2" is package 1 of the two on the note. The labels of package 1 carry the weight and
    // quantity of row 2 alone (3, 3.5 and 3), not the sum with row 1.
    EXPECT_EQ(Etiquetas(), QStringList({QStringLiteral("00000120|1/2|3|3.5|3"), QStringLiteral("00000121|1/2|3|3.5|3"),
                                        QStringLiteral("00000122|2/2|10|10.5|4")}));
    EXPECT_EQ(Marca("NumeroEtiquetaEnvase", 1), QString());
    // One mark stands for both labels of the row, and it keeps the last number: 120 and 121 leave
    // 121.
    EXPECT_EQ(Marca("NumeroEtiquetaEnvase", 2), QStringLiteral("00000121"));
    EXPECT_EQ(Marca("NumeroEtiquetaEnvase", 3), QStringLiteral("00000122"));
    EXPECT_EQ(Contador(), 123);
    EXPECT_EQ(Rango(rango), QStringLiteral("120-122"));
    // The label's own values: recipient, the series number its option asks for,
    // the article's unit and version, the customer's supplier code.
    const QVariantMap etiqueta =
        bd::Fila(QStringLiteral("SELECT Receptor, NumeroSerie, OpcCantidad, ModalidadIngenieria, CodigoProveedor, "
                                "DireccionProveedor FROM ODETTE WHERE CodigoEtiqueta = '00000122'"));
    QStringList valores;
    for (const char *c :
         {"Receptor", "NumeroSerie", "OpcCantidad", "ModalidadIngenieria", "CodigoProveedor", "DireccionProveedor"})
        valores << etiqueta.value(QString::fromLatin1(c)).toString();
    EXPECT_EQ(valores.join(u'#'),
              QStringLiteral("Talleres Norte\r\nCalle 1\r\n48001 Bilbao Bizkaia España#00000122#UD#V2#PRV-9#Prov"));
}

TEST_F(EtiquetasOdetteTest, ArticleLabelsAreOneUnitAtTheArticlesMass)
{
    Datos();
    // Three units with three article labels. The row's gross weights are 8 and 27.5, so the 2.5
    // expected below as gross shows that no packaging weight is added to an article label.
    Fila(1, 1, 0, 1, 3, 7.5, 0, 0, 3);
    const TRangoEtiquetasOdette rango =
        GenerarEtiquetasOdette(1, QStringLiteral("Articulo"), QStringLiteral("0"), QStringLiteral("9999"));
    EXPECT_EQ(Etiquetas(), QStringList({QStringLiteral("00000120|1|2.5|2.5|1"), QStringLiteral("00000121|1|2.5|2.5|1"),
                                        QStringLiteral("00000122|1|2.5|2.5|1")}));
    // The article mark follows the same rule as the package one: of 120 to 122 it keeps the last.
    EXPECT_EQ(Marca("NumeroEtiquetaArticulo", 1), QStringLiteral("00000122"));
    EXPECT_EQ(Rango(rango), QStringLiteral("120-122"));
}

TEST_F(EtiquetasOdetteTest, ContainerLabelsThenOnePerArticleListingThose)
{
    Datos();
    // The container's first two rows ask for no labels. The count is taken from its last row,
    // where 2 is set.
    Fila(1, 1, 1, 1, 2, 5, 0, 0, 0);  // A in container 1
    Fila(2, 2, 1, 2, 3, 3, 0, 0, 0);  // B in container 1
    Fila(3, 3, 1, 3, 4, 10, 2, 0, 0); // A again, the container's last row: 2 labels
    const TRangoEtiquetasOdette rango =
        GenerarEtiquetasOdette(1, QStringLiteral("Contenedor"), QStringLiteral("0"), QStringLiteral("9999"));
    // The container's own two labels carry no net weight or quantity, just the gross 10 + 20 = 30
    // of row 3. Article A then has 2 rows, net 5 + 10 = 15 and quantity 2 + 4 = 6, but its gross
    // is row 3's 30, not 25 + 30. B has its single row: net 3, gross 23, quantity 3.
    EXPECT_EQ(Etiquetas(), QStringList({QStringLiteral("00000120|1/1|0|30|0"), QStringLiteral("00000121|1/1|0|30|0"),
                                        QStringLiteral("00000122|2|15|30|6"), QStringLiteral("00000123|1|3|23|3")}));
    // The mark is the last of the container's own labels, 121, and not one of the article labels
    // numbered after it.
    EXPECT_EQ(Marca("NumeroEtiquetaContenedor", 3), QStringLiteral("00000121"));
    // The returned range covers the article labels alone. The container's own 120 and 121 lie
    // outside it, though the counter has moved past all four.
    EXPECT_EQ(Rango(rango), QStringLiteral("122-123"));
    EXPECT_EQ(Contador(), 124);
}

TEST_F(EtiquetasOdetteTest, TheLotOptionFollowsTheArticlesQuality)
{
    // Only the option for both symbols is narrowed by the article's quality, to the one symbol
    // that quality names. With both qualities or none it stays as it is; a single-symbol option
    // ignores the quality, and an empty option stays empty.
    const struct
    {
        const char *cliente, *calidad, *esperado;
    } casos[] = {
        {"Con Simbolos VSP y AQP", "VSP", "Con Simbolo VSP"},
        {"Con Simbolos VSP y AQP", "AQP", "Con Simbolo AQP"},
        {"Con Simbolos VSP y AQP", "VSP+AQP", "Con Simbolos VSP y AQP"},
        {"Con Simbolos VSP y AQP", "", "Con Simbolos VSP y AQP"},
        {"Con Simbolo VSP", "AQP", "Con Simbolo VSP"},
        {"Con Simbolo AQP", "VSP+AQP", "Con Simbolo AQP"},
        {"", "VSP", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(OpcionNumeroLoteOdette(QString::fromUtf8(c.cliente), QString::fromUtf8(c.calidad)),
                  QString::fromUtf8(c.esperado))
            << c.cliente << " / " << c.calidad;
}

// The longest lot option a customer can choose is stored on the customer and
// written on its labels whole.
TEST_F(EtiquetasOdetteTest, TheBothSymbolsOptionIsKeptWhole)
{
    Datos();
    // These 22 characters must fit both the customer's column and the label's. Datos gives the
    // article no quality, so the option is not narrowed on its way to the label.
    Empresa("UPDATE CLIENTE SET OpcNumeroLote = 'Con Simbolos VSP y AQP' WHERE Codigo = 1");
    Fila(1, 1, 0, 1, 2, 5, 0, 1, 0);
    GenerarEtiquetasOdette(1, QStringLiteral("Envase"), QStringLiteral("0"), QStringLiteral("9999"));
    // Asking for row 0 by value gives an empty row when no label was written, so that case fails
    // the comparison instead of reading outside the list.
    EXPECT_EQ(bd::Filas(QStringLiteral("SELECT CodigoEtiqueta, OpcNumeroLote FROM ODETTE"))
                  .value(0)
                  .value(QStringLiteral("OpcNumeroLote")),
              QVariant(QStringLiteral("Con Simbolos VSP y AQP")));
}

TEST_F(EtiquetasOdetteTest, TheTypedRangeTakesWholeNumbersOnly)
{
    Datos();
    Fila(1, 1, 0, 1, 1, 1, 0, 1, 0);
    Fila(2, 3, 0, 2, 1, 1, 0, 1, 0);
    // The first text begins with a valid number but is not one as a whole, and would match every
    // row if it were joined to the query. A bad limit at either end labels nothing.
    const struct
    {
        const char *desde, *hasta;
        QStringList marcadas; // the rows labelled
    } casos[] = {
        {"3 OR 1=1", "9999", {}},
        {"0", "x", {}},
        {"3", "3", {QStringLiteral("2")}},
    };
    for (const auto &c : casos) {
        // Labels and marks are cleared before each case, so that one case's result cannot pass for
        // another's. The counter is deliberately left to run on for the check after the loop.
        ModuloFixture::Empresa(QStringLiteral("DELETE FROM ODETTE"));
        ModuloFixture::Empresa(QStringLiteral("UPDATE LPACKING SET NumeroEtiquetaEnvase = NULL"));
        GenerarEtiquetasOdette(1, QStringLiteral("Envase"), QString::fromUtf8(c.desde), QString::fromUtf8(c.hasta));
        QStringList marcadas;
        for (int linea : {1, 2})
            if (!Marca("NumeroEtiquetaEnvase", linea).isEmpty())
                marcadas << QString::number(linea);
        EXPECT_EQ(marcadas, c.marcadas) << c.desde;
        EXPECT_EQ(Etiquetas().size(), c.marcadas.size()) << c.desde;
    }
    // One label over the three cases moves 120 to 121, so a refused range uses up no number.
    EXPECT_EQ(Contador(), 121);
}

TEST_F(EtiquetasOdetteTest, ALabelThatCannotBeWrittenIsToldAndTheRunGoesOn)
{
    Datos();
    // Number 121 is taken beforehand, so of the numbers 120, 121 and 122 the second one collides
    // with an existing row.
    Empresa("INSERT INTO ODETTE (CodigoEtiqueta, NumeroBultos) VALUES ('00000121', 'antes')");
    Fila(1, 1, 0, 1, 3, 7.5, 0, 0, 3);
    GenerarEtiquetasOdette(1, QStringLiteral("Articulo"), QStringLiteral("0"), QStringLiteral("9999"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList({QStringLiteral("¡No ha sido posible grabar la etiqueta Odette Nº 00000121! Revise el "
                                          "contador en los parametros de EDI-Odette")}));
    // The row already there keeps its 'antes', and the label after it takes 122. The number that
    // failed is skipped and not tried again, so the counter still ends at 123.
    EXPECT_EQ(Etiquetas(), QStringList({QStringLiteral("00000120|1|2.5|2.5|1"), QStringLiteral("00000121|antes|0|0|0"),
                                        QStringLiteral("00000122|1|2.5|2.5|1")}));
    EXPECT_EQ(Contador(), 123);
}

// The body for the second process, started by name from the next test. It calls no Datos, because
// it must work on the note, rows and counter that test has already written.
TEST_F(EtiquetasOdetteTest, Hijo)
{
    SOLO_SEGUNDO_PUESTO();
    GenerarEtiquetasOdette(1, QStringLiteral("Articulo"), QStringLiteral("0"), QStringLiteral("9999"));
}

TEST_F(EtiquetasOdetteTest, TwoWorkstationsAtOnceNeverShareANumber)
{
    Datos();
    // Each row is a package of its own with one article label, so one run over the note takes 50
    // numbers, one row at a time.
    for (int linea = 1; linea <= EtiquetasPorProceso; ++linea)
        Fila(linea, 1, 0, linea, 1, 1, 0, 0, 1);
    // The rows must be in place before the second process starts, and it starts before this one
    // generates, so that the two runs can overlap.
    SegundoPuesto hijo(QStringLiteral("EtiquetasOdetteTest.Hijo"), Carpeta());
    GenerarEtiquetasOdette(1, QStringLiteral("Articulo"), QStringLiteral("0"), QStringLiteral("9999"));
    // Waiting comes before any reading: labels the other process had still to write would be
    // missing from the counts. Its output is shown if it ends with anything but 0.
    EXPECT_EQ(hijo.Esperar(), 0) << hijo.Salida().toStdString();
    // A set drops repeated codes, so its size falls short of 100 if two labels share a number or
    // if one is lost.
    QSet<QString> codigos;
    for (const QString &e : Etiquetas())
        codigos.insert(e.section(u'|', 0, 0));
    EXPECT_EQ(codigos.size(), 2 * EtiquetasPorProceso);
    // 120 + 100 = 220 also rules out numbers taken and not used, given the 100 distinct codes
    // above.
    EXPECT_EQ(Contador(), 120 + 2 * EtiquetasPorProceso);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
}

} // namespace
