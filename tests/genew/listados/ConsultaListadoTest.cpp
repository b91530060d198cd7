/*
 * Checks the SQL of a listing and the parts it is built from. The caller fills a query object with
 * the table, the chosen fields, the field descriptions, the analysis group categories and a
 * filter, and stores in it the range condition worked out from those same descriptions; the
 * generator then joins everything into one statement. The other tests take the parts alone: the
 * sort limit, filter lines by type, ranges, and the structure text of a temporary table. Literals
 * are checked to the character, because dates and decimals are written differently for SQL than
 * for the screen.
 */
#include <support/datos/ConServicioMensajes.h>
#include <genew/listados/ConsultaListado.h>

#include <gtest/gtest.h>

namespace qvn {
namespace {

using ConsultaListado = test::ConServicioMensajes;

TEST_F(ConsultaListado, TheListingQueryOfTheExample)
{
    TConsultaListado C;
    C.Tabla = QStringLiteral("CLIENTE");
    C.Seleccionados = {QStringLiteral("Codigo"), QStringLiteral("Nombre")};
    // The values stand in this order: name, type, whether the field is calculated, whether it can
    // be sorted by, size, and the lower and upper ends of its range.
    C.CamposTabla = {{QStringLiteral("Codigo"), QStringLiteral("ftInteger"), false, true, 0, QStringLiteral("100"), {}},
                     {QStringLiteral("Nombre"), QStringLiteral("ftString"), false, true, 40, {}, {}}};
    // Each category becomes a subquery column, here GA_ZONA. The inner SELECT is wrapped as
    // "Tabla" because SQL does not let a WHERE use a column alias of its own SELECT; from outside,
    // GA_ZONA can be used like a table field.
    C.CategoriasGA = {QStringLiteral("ZONA")};
    C.NombreTablaGA = QStringLiteral("CLIENTE");
    C.Filtro = QStringLiteral("(Nombre > 'B')");
    C.Rangos = CondicionRangos(C.CamposTabla, false);
    EXPECT_EQ(
        SentenciaListado(C),
        QStringLiteral("SELECT Codigo,Nombre FROM (SELECT *\r\n"
                       ", (SELECT TOP 1 GT.GrupoAnalisis FROM GRANTAB GT    INNER JOIN GRANALIS GR ON GR.Codigo = "
                       "GT.GrupoAnalisis AND GR.CategoriaGrupo = 'ZONA'   WHERE GT.NombreTabla = 'CLIENTE' AND "
                       "GT.ClaveTabla = CLIENTE.Codigo) AS GA_ZONA\r\n"
                       "FROM CLIENTE\r\n"
                       ") Tabla\r\n"
                       "WHERE ((Nombre > 'B')) AND ((Codigo >= '100'))\r\n"
                       "ORDER BY Codigo,Nombre"));
}

TEST_F(ConsultaListado, SortsByTheFirstTenSortableSelectedFields)
{
    TConsultaListado C;
    C.Tabla = QStringLiteral("ARTICULO");
    // C3 is the one field that cannot be sorted by. The limit of ten counts chosen fields,
    // including C3 and the group column: C1, GA_ZONANORTE, C2, C3 and C4 to C9 fill the ten
    // places, C3 is then left out, and nine names remain in ORDER BY.
    for (int i = 1; i <= 11; ++i) {
        const QString Nombre = QStringLiteral("C%1").arg(i);
        C.Seleccionados.append(Nombre);
        C.CamposTabla.push_back({Nombre, QStringLiteral("ftString"), false, i != 3, 10, {}, {}});
    }
    // The group column has no entry among the field descriptions and still counts as sortable. Its
    // name is the category without spaces, so that it is a valid column name.
    C.Seleccionados.insert(1, NombreCampoGA(QStringLiteral("ZONA NORTE")));
    EXPECT_EQ(NombreCampoGA(QStringLiteral("ZONA NORTE")), QStringLiteral("GA_ZONANORTE"));
    const QString Sentencia = SentenciaListado(C);
    EXPECT_TRUE(Sentencia.endsWith(QStringLiteral("\r\nORDER BY C1,GA_ZONANORTE,C2,C4,C5,C6,C7,C8,C9")));
    EXPECT_TRUE(Sentencia.startsWith(QStringLiteral("SELECT C1,GA_ZONANORTE,C2,C3,")));
    C.Clasificado = false;
    EXPECT_FALSE(SentenciaListado(C).contains(QStringLiteral("ORDER BY")));
}

TEST_F(ConsultaListado, FilterLinesByType)
{
    struct TCaso
    {
        QString Tipo, Operador, Valor;
        bool ModoTabla;
        QString Linea, Mostrado;
    };
    // Decimals may be typed with a point or a comma; they go into the condition with a point and
    // six decimals and are shown with a comma. Dates are month first for SQL and day first in
    // table mode. Quotes in texts are doubled. A date that cannot be read, or an empty value,
    // gives no condition.
    const TCaso Casos[] = {
        {"ftFloat", ">=", "12.5", false, "(Campo >= '12.500000')", "12,5"},
        {"ftFloat", "=", "3,25", true, "(Campo = '3.250000')", "3,25"},
        {"ftDate", "<", "31/12/2024", false, "(Campo < '12/31/2024')", "31/12/2024"},
        {"ftDateTime", "<", "31/12/2024", true, "(Campo < '31/12/2024')", "31/12/2024"},
        {"ftDate", "<", "no es fecha", false, "", "no es fecha"},
        {"ftString", "=", "O'Neill", false, "(Campo = 'O''Neill')", "O'Neill"},
        {"ftString", "=", "", false, "", ""},
    };
    for (const TCaso &C : Casos) {
        // A copy, because the call rewrites the value into the form to be shown: "12.5" comes back
        // as "12,5".
        QString Valor = C.Valor;
        EXPECT_EQ(CondicionFiltroListado(QStringLiteral("Campo"), C.Tipo, C.Operador, Valor, C.ModoTabla), C.Linea)
            << C.Tipo.toStdString() << " " << C.Valor.toStdString();
        EXPECT_EQ(Valor, C.Mostrado);
    }
    QStringList Memo;
    // The " AND" is added to the previous line only when another condition arrives, so the last
    // line never ends in one. An empty condition changes nothing.
    AgregarCondicionFiltro(Memo, QStringLiteral("(Codigo >= '100')"));
    AgregarCondicionFiltro(Memo, {});
    AgregarCondicionFiltro(Memo, QStringLiteral("(FechaAlta < '12/31/2024')"));
    EXPECT_EQ(Memo,
              (QStringList{QStringLiteral("(Codigo >= '100') AND"), QStringLiteral("(FechaAlta < '12/31/2024')")}));
}

TEST_F(ConsultaListado, RangesOverDataAndCalculatedFields)
{
    // Codigo has both ends and Alta only the upper one. The lower end of Baja is no date, and the
    // whole field is left out, even its readable upper end. Saldo is calculated, so it is missing
    // from the data condition and appears only in the one for calculated fields.
    std::vector<TCampoListado> Campos{
        {QStringLiteral("Codigo"), QStringLiteral("ftString"), false, true, 10, QStringLiteral("100"),
         QStringLiteral("199")},
        {QStringLiteral("Alta"), QStringLiteral("ftDate"), false, true, 0, {}, QStringLiteral("31/01/2024")},
        {QStringLiteral("Baja"), QStringLiteral("ftDate"), false, true, 0, QStringLiteral("mal"),
         QStringLiteral("01/01/2024")},
        {QStringLiteral("Saldo"), QStringLiteral("ftFloat"), true, true, 0, QStringLiteral("5"), {}},
    };
    EXPECT_EQ(CondicionRangos(Campos, false),
              QStringLiteral("((Codigo >= '100') AND (Codigo <= '199') AND (Alta <= '01/31/2024'))"));
    EXPECT_EQ(CondicionRangosCalculados(Campos, true), QStringLiteral("Saldo >= '5'"));
    EXPECT_EQ(CondicionRangos({}, true), QString());
}

TEST_F(ConsultaListado, TheSortedCopyIsKeyedByTenFieldsAndTheCounter)
{
    std::vector<TCampoListado> Campos;
    for (int i = 1; i <= 15; ++i)
        Campos.push_back({QStringLiteral("F%1").arg(i), QStringLiteral("ftString"), false, true, 20, {}, {}});
    // The memo stands third among the fields but cannot be part of a key, so it is moved behind
    // all the others and the key goes on with F3.
    Campos.insert(Campos.begin() + 2, {QStringLiteral("Notas"), QStringLiteral("ftMemo"), false, false, 0, {}, {}});
    const QStringList Lineas = EstructuraTablaTemporalListado(Campos).split(QStringLiteral("\r\n"));
    EXPECT_EQ(Lineas.first(), QStringLiteral("Tabla Temporal"));
    EXPECT_EQ(Lineas[1], QStringLiteral("/C/1/F1/ftString/20/*/"));
    EXPECT_EQ(Lineas[10], QStringLiteral("/C/10/F10/ftString/20/*/"));
    // The counter follows the ten key fields and closes the key, which keeps rows apart when all
    // ten values are equal. F11 to F15 come after it as plain fields, and Notas ends up as number
    // 17.
    EXPECT_EQ(Lineas[11], QStringLiteral("/C/11/ContadorAutoLP/ftInteger/0/*/"));
    EXPECT_EQ(Lineas[12], QStringLiteral("/C/12/F11/ftString/20/"));
    EXPECT_EQ(Lineas[17], QStringLiteral("/C/17/Notas/ftMemo/0/"));
    EXPECT_EQ(Lineas.last(), QStringLiteral("/I/1/<Primary>/F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;ContadorAutoLP"));

    // With F1 as the only field that can be a key, the counter moves up to second place.
    const QStringList Pocos = EstructuraTablaTemporalListado({Campos[0], Campos[2]}).split(QStringLiteral("\r\n"));
    EXPECT_EQ(Pocos,
              (QStringList{QStringLiteral("Tabla Temporal"), QStringLiteral("/C/1/F1/ftString/20/*/"),
                           QStringLiteral("/C/2/ContadorAutoLP/ftInteger/0/*/"), QStringLiteral("/C/3/Notas/ftMemo/0/"),
                           QStringLiteral("/I/1/<Primary>/F1;ContadorAutoLP")}));
}

} // namespace
} // namespace qvn
