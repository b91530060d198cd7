// The tool's rules without a window: the authorised users, the trailing
// comma, the outer ORDER BY a title click edits, and the chart's texts.
#include <genew/consultas/ConsultasSQL.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <support/ImprimirQString.h>

#include <gtest/gtest.h>

namespace qvn::test {

using namespace qvn;

TEST(ConsultasSQL, AuthorisedUsersCompareTheUsersOwnCode)
{
    // An empty list restricts nobody, so the call answers true whoever asks. With entries, the
    // user has to be among them, whether or not the last one ends in a comma.
    EXPECT_TRUE(UsuarioAutorizadoConsulta("", "ANA"));
    EXPECT_TRUE(UsuarioAutorizadoConsulta("ANA,", "ANA"));
    EXPECT_TRUE(UsuarioAutorizadoConsulta("LUIS,ANA", "ANA"));
    EXPECT_FALSE(UsuarioAutorizadoConsulta("LUIS,", "ANA"));
    // Codes are compared whole: ANA is a prefix of ANAS, so a plain substring search would wrongly
    // accept her here.
    EXPECT_FALSE(UsuarioAutorizadoConsulta("ANAS,", "ANA"));
}

TEST(ConsultasSQL, TheTrailingCommaOfTheLastLineGoes)
{
    // Only the comma goes and the blank after it stays, so a clause appended next is still
    // separated from the field.
    EXPECT_EQ(QuitarComaFinal("SELECT T0.Codigo, "), "SELECT T0.Codigo ");
    EXPECT_EQ(QuitarComaFinal("SELECT A,\nT0.Codigo, "), "SELECT A,\nT0.Codigo ");
    // The comma ends the first line, not the last one, so the text comes back unchanged.
    EXPECT_EQ(QuitarComaFinal("SELECT A,\nFROM T"), "SELECT A,\nFROM T");
    EXPECT_EQ(QuitarComaFinal(","), ",");
}

TEST(ConsultasSQL, ATitleClickEditsOnlyTheOuterOrderBy)
{
    // One statement, the column clicked, and the statement expected with the new order and with
    // none. An added clause starts on its own line, because on the same line a closing "--"
    // comment would swallow it. It also goes before a final semicolon, and a column name with a
    // blank gets brackets.
    struct Caso
    {
        const char *sentencia;
        const char *campo;
        const char *ordenada;
        const char *sinOrden;
    } casos[] = {
        {"SELECT * FROM T ORDER BY A", "B", "SELECT * FROM T ORDER BY B", "SELECT * FROM T"},
        {"SELECT *\nFROM T\nORDER BY A DESC, C\n", "B", "SELECT *\nFROM T\nORDER BY B\n", "SELECT *\nFROM T\n"},
        {"SELECT * FROM T", "B", "SELECT * FROM T\nORDER BY B", "SELECT * FROM T"},
        {"SELECT * FROM T;", "B", "SELECT * FROM T\nORDER BY B;", "SELECT * FROM T;"},
        {"SELECT * FROM (SELECT TOP 5 * FROM T ORDER BY A) X", "B",
         "SELECT * FROM (SELECT TOP 5 * FROM T ORDER BY A) X\nORDER BY B",
         "SELECT * FROM (SELECT TOP 5 * FROM T ORDER BY A) X"},
        {"SELECT 'ORDER BY A' AS Texto FROM T -- ORDER BY A", "Texto",
         "SELECT 'ORDER BY A' AS Texto FROM T -- ORDER BY A\nORDER BY Texto",
         "SELECT 'ORDER BY A' AS Texto FROM T -- ORDER BY A"},
        {"SELECT A, [ORDER BY] FROM T ORDER BY A", "Total Euros", "SELECT A, [ORDER BY] FROM T ORDER BY [Total Euros]",
         "SELECT A, [ORDER BY] FROM T"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(SentenciaOrdenadaPor(c.sentencia, c.campo), QString::fromUtf8(c.ordenada)) << c.sentencia;
        EXPECT_EQ(SentenciaSinOrdenadoPor(c.sentencia), QString::fromUtf8(c.sinOrden)) << c.sentencia;
    }
}

namespace {

// A result of a label and five numeric columns, three rows.
std::unique_ptr<TClientDataSet> Resultado()
{
    auto Datos = std::make_unique<TClientDataSet>(nullptr);
    Datos->AddFieldDef("Serie", TFieldType::ftString, 5);
    for (const char *Nombre : {"Uno", "Dos", "Tres", "Cuatro", "Cinco"})
        Datos->AddFieldDef(Nombre, TFieldType::ftInteger);
    Datos->CreateDataSet();
    for (int Fila = 1; Fila <= 3; ++Fila) {
        Datos->Append();
        Datos->FieldByName("Serie")->SetAsString(QString(QChar(u'A' + Fila - 1)));
        // Field 0 is the label, so the numbers start at 1. Each value tells its row and column:
        // row 2 of "Dos" holds 2 * 10 + 2 = 22.
        for (int k = 1; k < Datos->FieldCount(); ++k)
            Datos->Fields(k)->SetAsInteger(Fila * 10 + k);
        Datos->Post();
    }
    return Datos;
}

} // namespace

TEST(ConsultasSQL, AFiveFieldPieSumsTheRestIntoOtros)
{
    auto Datos = Resultado();
    const TTextosGrafico T = TextosGrafico(*Datos, 2, true, "Ventas", {});
    EXPECT_EQ(T.Parametros, "Titulo=Ventas;Medidas=450x300;PanelControl=SI;StatusBar=SI;Leyenda=SI;");
    const QStringList Lineas = T.Datos.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(Lineas.size(), 5);
    // With N = 2 the first two rows keep their own labels and the rest are added up as "Otros",
    // here just row 3 with 31.
    EXPECT_EQ(Lineas[0], "Titulo=Uno;Tipo=Tarta;Color=Rojo;IncluirEnLeyenda=SI;Valores=1:11:A:/2:21:B:/3:31:Otros:/");
    EXPECT_TRUE(Lineas[1].startsWith("Titulo=Dos;Tipo=Tarta;Color=Verde;"));
    EXPECT_TRUE(Lineas[2].contains("Color=Azul;"));
    EXPECT_TRUE(Lineas[3].contains("Color=Amarillo;"));
    EXPECT_TRUE(Lineas[4].contains("Color=Magenta;"));
}

TEST(ConsultasSQL, BarsChartEveryRowWhenNIsLargerAndLeaveHiddenFieldsOut)
{
    auto Datos = Resultado();
    // The predicate answers true for a hidden field. It hides "Serie" too, which is why the labels
    // between the colons are empty below. N = 10 exceeds the three rows, so no "Otros" appears.
    const TTextosGrafico T =
        TextosGrafico(*Datos, 10, false, "Ventas", [](const QString &Campo) { return Campo != "Uno"; });
    EXPECT_TRUE(T.Parametros.contains("Medidas=400x300;"));
    EXPECT_EQ(T.Datos, "Titulo=Uno;Tipo=Barras;Color=;Marcas=SI;IncluirEnLeyenda=SI;Valores=1:11::/2:21::/3:31::/\r\n");
}

} // namespace qvn::test
