// The model's queries: formatted for the SQL tool, the stored result sets a
// question names, and the read-only run on the company database that no
// answer of the model can turn into a write.
#include <support/ImprimirQString.h>
#include <support/datos/CarpetaDatos.h>

#include <genew/assistant/ConsultasIA.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Cleaning puts a query on one line and formatting spreads it over several, and both leave names
// and values as written.
TEST(ConsultasIA, AQueryIsCleanedAndEachClauseGoesOnItsOwnLine)
{
    // The tags go in either letter case while the text between them stays, and a run of blanks,
    // tabs and line breaks becomes one space.
    EXPECT_EQ(CleanSqlText(QStringLiteral(" SELECT <ins class=\"x\">A</INS>,\r\n\t B  FROM T ")),
              QStringLiteral("SELECT A, B FROM T"));
    // Keywords come out in capitals; ON, AND and OR are indented by two spaces, also inside
    // brackets.
    EXPECT_EQ(FormatSqlText(QStringLiteral("SELECT P.A, C.Nombre from PEDIDO P inner join CLIENTE C on C.Codigo = "
                                           "P.Cliente where P.A > 1 and (P.B = 2 or P.B = 3) group by C.Nombre "
                                           "order by 1")),
              QStringLiteral("SELECT P.A, C.Nombre\r\nFROM PEDIDO P\r\nINNER JOIN CLIENTE C\r\n  ON C.Codigo = "
                             "P.Cliente\r\nWHERE P.A > 1\r\n  AND (P.B = 2\r\n  OR P.B = 3)\r\nGROUP BY "
                             "C.Nombre\r\nORDER BY 1"));
    // A lone line feed and a lone carriage return each become a pair, and an existing pair is not
    // doubled.
    EXPECT_EQ(NormalizeLineBreaks(QStringLiteral("a\nb\r\nc\rd")), QStringLiteral("a\r\nb\r\nc\r\nd"));
}

TEST(ConsultasIA, AQuestionGetsTheStoredSetsItNamesEachOnceInOrder)
{
    const QList<TStoredDataSet> conjuntos{
        {"@1", "¿Cuántos pedidos?", "Pedidos\r\n2"}, {"@2", "¿Clientes?", "Codigo\r\n7"}, {"@10", "¿Diez?", "X\r\n10"}};
    struct Caso
    {
        QString Texto;
        QString Esperado;
    };
    // The sets come in the text order of their ids, neither as mentioned nor as stored: "@10"
    // sorts before "@2". The 10 is read whole, so @10 does not bring in @1 as well.
    const Caso casos[] = {
        {"Compara @2 con @1 y @2", "@1 | ¿Cuántos pedidos?\r\nPedidos\r\n2\r\n\r\n@2 | ¿Clientes?\r\nCodigo\r\n7"},
        {"@2 y @10", "@10 | ¿Diez?\r\nX\r\n10\r\n\r\n@2 | ¿Clientes?\r\nCodigo\r\n7"},
        {"@3 y @4", ""},
        {"sin referencias", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(DataSetsForReferences(c.Texto, conjuntos), c.Esperado) << c.Texto;
    // A set is found only in the list handed over, which here holds just @1.
    EXPECT_EQ(DataSetsForReferences(QStringLiteral("@2"), {conjuntos[0]}), QString());
}

TEST(ConsultasIA, OnlyOneReadingStatementRunsAndNothingTheModelWritesChangesData)
{
    test::CarpetaDatos datos;
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("MONEDA")}));
    datos.Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion) VALUES (1, 'Euro'), (2, 'Dólar')"));
    // A result is the column headings followed by the rows, each on its own line.
    EXPECT_EQ(EjecutarConsultaIA(QStringLiteral("SELECT COUNT(*) AS Monedas FROM MONEDA")),
              QStringLiteral("Monedas\r\n2"));
    EXPECT_EQ(EjecutarConsultaIA(QStringLiteral("WITH M AS (SELECT Codigo FROM MONEDA) SELECT MAX(Codigo) AS Mayor "
                                                "FROM M")),
              QStringLiteral("Mayor\r\n2"));
    // No rows give an empty text without even the heading, so a caller can tell this from an
    // error.
    EXPECT_EQ(EjecutarConsultaIA(QStringLiteral("SELECT Codigo FROM MONEDA WHERE Codigo = 9")), QString());
    // Several of these begin like a reading query, with SELECT or WITH, so looking at the first
    // word would not be enough.
    for (const QString &escritura :
         {QStringLiteral("UPDATE MONEDA SET Descripcion = 'x'"), QStringLiteral("DELETE FROM MONEDA"),
          QStringLiteral("SELECT 1; DELETE FROM MONEDA"), QStringLiteral("SELECT * INTO COPIA FROM MONEDA"),
          QStringLiteral("WITH M AS (SELECT 1 AS A) DELETE FROM MONEDA"), QStringLiteral("DROP TABLE MONEDA"),
          QStringLiteral("  insert into MONEDA (Codigo) values (3)")}) {
        EXPECT_TRUE(EjecutarConsultaIA(escritura).startsWith(QLatin1String("Error"))) << escritura;
        // Both rows must still have their description: an UPDATE or a DELETE that got through
        // would bring this count down to 0.
        EXPECT_EQ(datos.EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MONEDA WHERE Descripcion <> 'x'")).toInt(),
                  2)
            << escritura;
    }
    // Refusals come back as text to the caller and no message is shown to the user.
    EXPECT_TRUE(datos.mensajes.Mostrados.isEmpty());
}

} // namespace
