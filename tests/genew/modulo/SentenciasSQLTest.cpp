// Typed parameters of stored statements, the stored queries and reports a
// user may run, and the questions about statements and database objects.
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNQuery.h>
#include <platform/rtl/Exceptions.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Two details of this statement matter to the tests. The colon in '10:30' sits inside a quoted
// literal and must not be read as a parameter. :#Cli comes twice, so the second use needs a name
// of its own.
const QString SentenciaTipada =
    QStringLiteral("SELECT * FROM T WHERE F >= :&Desde(01/01/2025) AND H > '10:30' AND (A = :#Cli OR B = :#Cli)");

class SentenciasSQL : public ModuloFixture
{
protected:
    // Splits the CRLF list into one entry per parameter. The check demands a CRLF after the last
    // name too, and SkipEmptyParts then drops the empty piece which that ending leaves.
    QStringList Parametros(const QString &sentencia, const QString &opciones = {})
    {
        const QString texto = TModuloDatos::GetParametrosSentenciaSQL(sentencia, opciones);
        EXPECT_TRUE(texto.isEmpty() || texto.endsWith(QStringLiteral("\r\n")));
        return texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    TQVNQuery *Consulta(const QString &sentencia)
    {
        auto *consulta = new TQVNQuery(&dueno);
        consulta->SetDatabaseName(QStringLiteral("QVNPDX"));
        consulta->SetSQL(sentencia);
        return consulta;
    }
    // Stores one row whose Instrucciones holds two lines, each closed by a comma and CRLF.
    // "Pedidos,Facturas" with "VENTAS" becomes "AplicacionesContenedoras=Pedidos,Facturas," and
    // "UsuariosAutorizados=VENTAS,". An empty usuarios leaves "UsuariosAutorizados=,", which the
    // queries below treat as open to everyone.
    void Filtro(const QString &grupo, const QString &descripcion, const QString &aplicaciones, const QString &usuarios)
    {
        Empresa(QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, Instrucciones) VALUES (?, ?, ?)"),
                {grupo, descripcion,
                 QStringLiteral("AplicacionesContenedoras=") + aplicaciones +
                     QStringLiteral(",\r\nUsuariosAutorizados=") + usuarios + QStringLiteral(",\r\n")});
    }
};

TEST_F(SentenciasSQL, ParametersAreListedByTypeAndRepeatedNamesNumbered)
{
    EXPECT_EQ(Parametros(SentenciaTipada), (QStringList{"&Desde", "#Cli", "#Cli_1"}));
    EXPECT_EQ(Parametros(SentenciaTipada, "ConValoresPorDefecto"),
              (QStringList{"&Desde(01/01/2025)", "#Cli", "#Cli_1"}));
    // A repeat is recognised without regard to case but keeps its own spelling. Its suffix is its
    // zero-based place in the list less one, not a count of repeats: $A at place 1 gets _0 and the
    // last $a at place 3 gets _2.
    const struct
    {
        const char *sentencia;
        QStringList nombres;
    } casos[] = {
        {"SELECT * FROM T WHERE C IN (:#A, :#B)", {"#A", "#B"}},
        {"SELECT * FROM T WHERE N = :$Nombre\r\nAND X = :*Libre", {"$Nombre", "*Libre"}},
        {"SELECT CAST(X AS INT), '12:00' FROM T", {}},
        {"SELECT :$a, :$A, :$b, :$a", {"$a", "$A_0", "$b", "$a_2"}},
        {"SELECT :#A::#B", {"#A"}}, // the scan ends at an empty piece
    };
    for (const auto &c : casos)
        EXPECT_EQ(Parametros(c.sentencia), c.nombres) << c.sentencia;
}

TEST_F(SentenciasSQL, ValuesAreBoundByTypeAndDefaultsLeaveTheText)
{
    Empresa("CREATE TABLE T (Id INT NOT NULL, F DATETIME NULL, H VARCHAR(5) NULL, A INT NULL, B INT NULL, "
            "CONSTRAINT T_Clave1 PRIMARY KEY (Id))");
    // Each losing row fails a single condition: row 3 is dated before 15/01/2025, row 4 has an
    // hour below '10:30' and row 5 has neither A nor B equal to 3. Rows 1 and 2 pass through
    // different sides of the OR, so both #Cli parameters must carry their value.
    Empresa("INSERT INTO T (Id, F, H, A, B) VALUES (1, '2025-01-20', '11:00', 3, 0), (2, '2025-01-20', '11:00', 0, 3), "
            "(3, '2025-01-10', '11:00', 3, 3), (4, '2025-01-20', '09:00', 3, 3), (5, '2025-01-20', '11:00', 4, 4)");
    Modulo();
    TQVNQuery *consulta = Consulta(SentenciaTipada + QStringLiteral(" ORDER BY Id"));
    // Values are separated by bars and taken in order of appearance, one for each parameter, the
    // repeated #Cli included. The date given here replaces the default written in the statement.
    TModuloDatos::AsignaParametrosQuery(consulta, "15/01/2025|3|3");
    EXPECT_FALSE(consulta->SQL().contains("01/01/2025"));
    ASSERT_EQ(consulta->Parameters().Count(), 3);
    EXPECT_EQ(consulta->Parameters().Items(0)->DataType(), TFieldType::ftDateTime);
    EXPECT_EQ(consulta->Parameters().Items(1)->DataType(), TFieldType::ftInteger);
    EXPECT_EQ(consulta->Parameters().Items(1)->Value(), QVariant(3));
    EXPECT_EQ(consulta->Parameters().Items(2)->Name(), "#Cli_1");
    consulta->Open();
    QStringList ids;
    for (consulta->First(); !consulta->Eof(); consulta->Next())
        ids << consulta->FieldByName("Id")->AsString();
    EXPECT_EQ(ids, (QStringList{"1", "2"}));

    // The comma is the decimal separator, so "3,5" binds as 3.5. The same # marker gave an integer
    // for "3" above: the type follows the value. Only row 5, with A = 4, is greater.
    TQVNQuery *real = Consulta("SELECT * FROM T WHERE A > :#Cant");
    TModuloDatos::AsignaParametrosQuery(real, "3,5");
    EXPECT_EQ(real->Parameters().Items(0)->DataType(), TFieldType::ftFloat);
    EXPECT_DOUBLE_EQ(real->Parameters().Items(0)->Value().toDouble(), 3.5);
    real->Open();
    EXPECT_EQ(real->RecordCount(), 1);

    TQVNQuery *mala = Consulta("SELECT * FROM T WHERE F >= :&Desde AND A = :#Cli");
    EXPECT_THROW(TModuloDatos::AsignaParametrosQuery(mala, "32/13/2025|3"), EConvertError);
    EXPECT_EQ(mala->Parameters().Count(), 1); // created before its value failed
    // The query still holds the parameter from the failed call. This time the date converts and
    // the second value is the one that fails.
    EXPECT_THROW(TModuloDatos::AsignaParametrosQuery(mala, "15/01/2025|tres"), EConvertError);
}

TEST_F(SentenciasSQL, MainTableSkipsSubQueriesByPosition)
{
    // Names come back in upper case with their qualifier kept. The first case has the same table
    // inside and outside the subquery, so the outer FROM must be found by its position and not by
    // searching for the name. A FROM inside quotes doesn't count, and a statement without FROM
    // gives an empty name.
    const struct
    {
        const char *sentencia;
        const char *tabla;
    } casos[] = {
        {"SELECT (SELECT MAX(F) FROM PEDIDO X WHERE X.C = P.C) AS M, N FROM PEDIDO P", "PEDIDO"},
        {"SELECT (SELECT MAX(F) FROM LPEDIDO) AS M, N FROM PEDIDO", "PEDIDO"},
        {"select a from lpedido where x in (select y from pedido)", "LPEDIDO"},
        {"SELECT 'FROM X' AS T, A FROM\r\nCLIENTE", "CLIENTE"},
        {"(SELECT A FROM ARTICULO)", "ARTICULO"},
        {"SELECT A FROM dbo.ARTICULO", "DBO.ARTICULO"},
        {"SELECT 1", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TModuloDatos::GetMainSQLTable(c.sentencia), c.tabla) << c.sentencia;
}

TEST_F(SentenciasSQL, KindOfObjectsAndCommonColumns)
{
    ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
    TModuloDatos &m = Modulo();
    Empresa("CREATE TABLE UNA (A INT NULL, B INT NULL, C INT NULL, D INT NULL)");
    Empresa("CREATE TABLE OTRA (C INT NULL, B INT NULL, A INT NULL, E INT NULL)");
    // The view is entered in the engine's registry, not created by a statement, and must still be
    // reported as a view.
    sql::Registry::RegisterView("vwZembroPrueba", "SELECT 1 AS X");
    const struct
    {
        const char *nombre;
        const char *tipo;
    } casos[] = {
        {"UNA", "Table"},      {"[dbo].[UNA]", "Table"}, {"vwZembroPrueba", "View"}, {"fnZembro_GetToken", "Function"},
        {"NOEXISTE", "Other"}, {"USUARIO", "Table"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(m.TipoObjetoSQLServer(c.nombre, "Database"), c.tipo) << c.nombre;
    // OTRA declares the shared columns as C, B, A, so the result doesn't follow its order. D and E
    // are left out because one table lacks them, and the excluded "c" matches C in spite of its
    // case.
    EXPECT_EQ(m.GetCommonFields("UNA", "OTRA", "c"), "A,B");
    EXPECT_EQ(m.GetCommonFields("UNA", "OTRA", ""), "A,B,C");
}

TEST_F(SentenciasSQL, StoredFormatsByApplicationAndProfile)
{
    AltaUsuario("ANA", "Normal", {}, "VENTAS");
    AltaUsuario("LUIS");
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FILTRO")}));
    Filtro("SQL", "Ventas por zona", "Pedidos", "");
    Filtro("SQL", "Abonos", "Pedidos,Facturas", "VENTAS");
    Filtro("SQL", "Compras", "Compras", "");
    Filtro("SQL", "Margen", "pedidos", "DIRECCION");
    Filtro("GeneradorInformes", "Informe de pedidos", "Pedidos", "");
    TModuloDatos &m = Modulo();
    // Ana sees "Abonos" through her VENTAS profile and "Ventas por zona" because it names no
    // users. "Margen" matches the application but is kept for DIRECCION. The list is sorted by
    // description, not by order of insertion.
    EXPECT_EQ(m.GetFormatosPersonalizados("ANA", "Pedidos", "ConsultasSQL"), "Abonos\r\nVentas por zona\r\n");
    // One application of the list is enough to match. "Abonos" matches through Facturas but is
    // refused to Luis, who has no VENTAS profile.
    EXPECT_EQ(m.GetFormatosPersonalizados("LUIS", "Facturas,Compras", "ConsultasSQL"), "Compras\r\n");
    // With both user and application empty neither filter applies, so even "Margen" is listed. A
    // named user with an empty application, as in the next call, gets nothing.
    EXPECT_EQ(m.GetFormatosPersonalizados("", "", "ConsultasSQL"),
              "Abonos\r\nCompras\r\nMargen\r\nVentas por zona\r\n");
    EXPECT_EQ(m.GetFormatosPersonalizados("ANA", "", "ConsultasSQL"), "");
    EXPECT_EQ(m.GetFormatosPersonalizados("ANA", "Pedidos", "GeneradorInformes"), "Informe de pedidos\r\n");
}

} // namespace
