/*
 * Checks how a report definition becomes the text of a SELECT, and how that finished text is then
 * read and rewritten. A local helper copies string lists into a definition and passes it through
 * the generator, so the first tests compare plain lists with SQL. The later tests need no
 * definition: they take statement text and list its parameters and titles, replace a parameter, or
 * build a trial statement. The last test works on the sort and group lists before they reach a
 * statement. Nothing here opens a database, so the exact text, with its spaces and \r\n line ends,
 * is what is being held fixed.
 */
#include <genew/informes/DefinicionInforme.h>
#include <genew/informes/SentenciaInforme.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Restrictions and sort entries may be left out; the statement then has no WHERE or ORDER BY line,
// which the join cases rely on in their exact comparison.
QString Sentencia(const QStringList &Tablas, const QStringList &Columnas, const QStringList &Vinculos,
                  const QStringList &Restricciones = {}, const QStringList &Ordenacion = {})
{
    TDefinicionInforme D;
    D.Tablas = Tablas;
    D.Columnas = Columnas;
    D.Vinculos = Vinculos;
    D.Restricciones = Restricciones;
    D.Ordenacion = Ordenacion;
    return GenerarSentenciaSQL(EntradaGeneradorSentencia(D));
}

} // namespace

TEST(SentenciaInforme, FromAndJoinLines)
{
    const QStringList Columnas{"PEDIDO.NumeroPedido", "LPEDIDO.Cantidad"};
    // Links between the same two tables share one JOIN and are put together with AND. A link
    // ending in "(No Restrictivo)" goes into a LEFT JOIN of its own, and the mark itself is
    // dropped from the SQL. With no links at all the tables are simply listed with commas. The two
    // spaces after ON belong to the expected text.
    const struct
    {
        QStringList Tablas;
        QStringList Vinculos;
        QString FromYJoins;
    } Casos[] = {
        {{"PEDIDO", "LPEDIDO"},
         {"PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido"},
         "FROM PEDIDO\r\nJOIN LPEDIDO ON  PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido\r\n"},
        {{"PEDIDO", "LPEDIDO"},
         {"PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido", "PEDIDO.Serie = LPEDIDO.Serie"},
         "FROM PEDIDO\r\nJOIN LPEDIDO ON  PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido AND PEDIDO.Serie = "
         "LPEDIDO.Serie\r\n"},
        {{"PEDIDO", "LPEDIDO"},
         {"PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido", "PEDIDO.Serie = LPEDIDO.Serie (No Restrictivo)"},
         "FROM PEDIDO\r\nJOIN LPEDIDO ON  PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido\r\nLEFT JOIN LPEDIDO ON  "
         "PEDIDO.Serie = LPEDIDO.Serie\r\n"},
        {{"PEDIDO", "LPEDIDO", "ARTICULO"},
         {"ARTICULO.Codigo = LPEDIDO.CodigoArticulo"},
         "FROM PEDIDO\r\nJOIN ARTICULO ON  ARTICULO.Codigo = LPEDIDO.CodigoArticulo\r\n"},
        {{"PEDIDO", "LPEDIDO", "ARTICULO"}, {}, "FROM PEDIDO, LPEDIDO, ARTICULO\r\n"},
    };
    for (const auto &Caso : Casos)
        EXPECT_EQ(Sentencia(Caso.Tablas, Columnas, Caso.Vinculos),
                  "SELECT PEDIDO.NumeroPedido, LPEDIDO.Cantidad\r\n" + Caso.FromYJoins)
            << Caso.FromYJoins.toStdString();
}

TEST(SentenciaInforme, WhereAndOrderBy)
{
    // A sort entry that names a field loses its AS title but keeps DESC, while an "_Expresion"
    // entry sorts by the title, so "_Expresion AS 'Suma' DESC" becomes "'Suma' DESC". The :#Minimo
    // marker passes through unfilled, with its trailing space.
    const QString S = Sentencia({"PEDIDO"}, {"PEDIDO.NumeroPedido AS 'Num'", "(PEDIDO.A + PEDIDO.B) AS 'Suma'"}, {},
                                {"PEDIDO.Serie = 'A'", "PEDIDO.Importe > :#Minimo "},
                                {"PEDIDO.NumeroPedido AS 'Num' DESC", "_Expresion AS 'Suma' DESC", "PEDIDO.Fecha"});
    EXPECT_EQ(S, "SELECT PEDIDO.NumeroPedido AS 'Num', (PEDIDO.A + PEDIDO.B) AS 'Suma'\r\nFROM PEDIDO\r\n"
                 "WHERE PEDIDO.Serie = 'A' AND PEDIDO.Importe > :#Minimo \r\n"
                 "ORDER BY PEDIDO.NumeroPedido DESC, 'Suma' DESC, PEDIDO.Fecha\r\n");
}

TEST(SentenciaInforme, RestrictionsWithCommasStayWhole)
{
    const QString S = Sentencia({"PEDIDO"}, {"PEDIDO.Serie"}, {}, {"PEDIDO.Serie IN ('A','B')"});
    EXPECT_TRUE(S.contains("WHERE PEDIDO.Serie IN ('A','B')\r\n"));
}

TEST(SentenciaInforme, NothingSelectedGivesNoStatement)
{
    // Only a definition without tables and columns gives an empty text; one table without columns
    // still yields the SELECT and FROM lines.
    EXPECT_EQ(Sentencia({}, {}, {}), "");
    EXPECT_EQ(Sentencia({"PEDIDO"}, {}, {}), "SELECT \r\nFROM PEDIDO\r\n");
}

TEST(SentenciaInforme, ParametersAreListedOnceInMarkerOrder)
{
    // The result is grouped by marker (#, &, $, *) and not by position: :#Cant comes first
    // although it is fourth in the statement. The "(DiaActual)" suffix stays with its parameter,
    // and :*Cli is kept apart from the longer :*Cliente.
    const QString S = "SELECT A FROM T\r\nWHERE T.F = :$Nombre AND T.G = :$Nombre AND T.D >= :&Desde(DiaActual) "
                      "AND T.N > :#Cant AND T.C IN ( :*Cli ) AND T.E IN ( :*Cliente )";
    EXPECT_EQ(ParametrosSentencia(S), ":#Cant\r\n:&Desde(DiaActual)\r\n:$Nombre\r\n:*Cli\r\n:*Cliente");
    EXPECT_EQ(ParametrosSentencia("SELECT 1"), "");
}

TEST(SentenciaInforme, TitlesAreListedOnce)
{
    EXPECT_EQ(TitulosSentencia("SELECT A AS 'Uno', B AS 'Dos'\r\nORDER BY 'Uno'"), "'Uno'\r\n'Dos'");
}

TEST(SentenciaInforme, WholeTokensAreReplaced)
{
    // :*Cli is also the beginning of :*Cliente, so a plain text replacement would leave "'X'ente"
    // behind. A following "(" makes a different token too, which is why :$A(1) stays.
    EXPECT_EQ(ReemplazarParametro("IN ( :*Cli ) OR IN ( :*Cliente ) OR :*Cli", ":*Cli", "'X'"),
              "IN ( 'X' ) OR IN ( :*Cliente ) OR 'X'");
    EXPECT_EQ(ReemplazarParametro(":$A(1) :$A", ":$A", "''"), ":$A(1) ''");
}

TEST(SentenciaInforme, ValidationTestStatementUsesNeutralValues)
{
    // Each marker gets a value of its kind: a date for &, 0 for #, and an empty text for $ and *.
    // Line breaks turn into spaces, hence the space at the end of the expected text.
    const QString S = "SELECT T.A\r\nFROM T\r\nWHERE T.D >= :&Desde(DiaActual) AND T.N = :#N AND T.S = :$S "
                      "AND T.C IN ( :*Lista )\r\n";
    EXPECT_EQ(SentenciaPruebaInforme(S), "SELECT TOP 1 T.A FROM T WHERE T.D >= '1/1/1900' AND T.N = 0 AND T.S = '' "
                                         "AND T.C IN ( '' ) ");
}

TEST(SentenciaInforme, GroupsLeadTheOrder)
{
    const QStringList Grupos{"PEDIDO.Serie", "PEDIDO.Cliente AS 'Cli'"};
    // DESC does not matter when entries are matched with groups, and further entries may follow
    // the groups.
    EXPECT_TRUE(OrdenacionCoherenteConGrupos({"PEDIDO.Serie DESC", "PEDIDO.Cliente AS 'Cli'", "X"}, Grupos));
    EXPECT_FALSE(OrdenacionCoherenteConGrupos({"PEDIDO.Serie"}, Grupos));
    EXPECT_FALSE(OrdenacionCoherenteConGrupos({"PEDIDO.Fecha", "PEDIDO.Serie"}, Grupos));
    // The groups move to the front in their own order, and what is left, here PEDIDO.Fecha,
    // follows them.
    EXPECT_EQ(OrdenacionCorregidaPorGrupos({"PEDIDO.Fecha", "PEDIDO.Cliente AS 'Cli'", "PEDIDO.Serie"}, Grupos),
              (QStringList{"PEDIDO.Serie", "PEDIDO.Cliente AS 'Cli'", "PEDIDO.Fecha"}));
}
