// Procedures of the registry as the business modules call them: with EXEC and
// parameters or values, named first in a batch without EXEC, returning rows
// read through Statement, and feeding INSERT ... EXEC.
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

using namespace qvn::sql;

namespace {

class ProcedureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine &engine = Engine::Instance();
        engine.SetDataFolder(folder_.Path());
        engine.CreateDatabase(QStringLiteral("Empresa"));
        c_ = engine.Open(QStringLiteral("Empresa"));
        c_->Execute(QStringLiteral(
            "CREATE TABLE PEDIDOC (NumeroPedido INTEGER NOT NULL, Cliente VARCHAR(10) NULL, Estado INTEGER NULL, "
            "CONSTRAINT PEDIDOC_Clave1 PRIMARY KEY (NumeroPedido)) "
            "CREATE TABLE COPIA (Numero INTEGER NULL, Cliente VARCHAR(10) NULL) "
            "INSERT INTO PEDIDOC VALUES (123, 'A', 0) INSERT INTO PEDIDOC VALUES (124, 'A', 0) "
            "INSERT INTO PEDIDOC VALUES (125, 'B', 0)"));
        Registry::RegisterProcedure(QStringLiteral("spPrueba_SetEstadoPedidoC"),
                                    [](Connection &c, const QVariantList &args) {
                                        c.Execute(QStringLiteral("UPDATE PEDIDOC SET Estado = ISNULL(Estado, 0) + 1 "
                                                                 "WHERE NumeroPedido = :N"),
                                                  {args.value(0)});
                                    });
        Registry::RegisterProcedure(
            QStringLiteral("spPrueba_PedidosCliente"), {QStringLiteral("@Cliente"), QStringLiteral("@Desde")},
            QStringLiteral("DECLARE @n INT\n"
                           "SELECT @n = COUNT(*) FROM PEDIDOC WHERE Cliente = @Cliente\n"
                           "IF @n = 0 RAISERROR ('El cliente %s no tiene pedidos', 16, 1, @Cliente)\n"
                           "SELECT NumeroPedido, Cliente FROM PEDIDOC WHERE Cliente = @Cliente "
                           "AND NumeroPedido >= @Desde ORDER BY NumeroPedido"));
    }
    void TearDown() override
    {
        c_.reset();
        Engine::Instance().CloseAll();
    }

    QString Rows(Statement &s)
    {
        QStringList rows;
        while (s.Next()) {
            QStringList values;
            for (int i = 0; i < s.ColumnCount(); ++i)
                values << s.Value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char(','));
    }
    QString Rows(const QString &sql)
    {
        auto s = c_->Prepare(sql);
        s->Execute();
        return Rows(*s);
    }

    qvn::test::TempFolder folder_;
    std::shared_ptr<Connection> c_;
};

TEST_F(ProcedureTest, CalledWithExecParametersValuesOrNamedFirstInABatch)
{
    auto s = c_->Prepare(QStringLiteral("EXEC dbo.spPrueba_SetEstadoPedidoC :Numero"));
    s->Bind(QStringLiteral("Numero"), 123);
    s->Execute();
    c_->Execute(QStringLiteral("EXEC spPrueba_SetEstadoPedidoC 124"));
    c_->Execute(QStringLiteral("dbo.spPrueba_SetEstadoPedidoC 125\nUPDATE PEDIDOC SET Estado = Estado * 10"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM PEDIDOC ORDER BY NumeroPedido")), QStringLiteral("10,10,10"));
    // Only the first statement of a batch may leave out EXEC.
    EXPECT_THROW(c_->Execute(QStringLiteral("SELECT 1 dbo.spPrueba_SetEstadoPedidoC 125")), SqlError);
}

TEST_F(ProcedureTest, ProcedureWrittenInTsqlReturnsTheRowsOfItsLastStatement)
{
    auto s = c_->Prepare(QStringLiteral("EXEC spPrueba_PedidosCliente 'A', 124"));
    s->Execute();
    ASSERT_EQ(s->ColumnCount(), 2);
    EXPECT_EQ(s->Column(0).name, QStringLiteral("NumeroPedido"));
    EXPECT_EQ(Rows(*s), QStringLiteral("124|A"));
    // Its own errors reach the caller.
    try {
        c_->Execute(QStringLiteral("EXEC spPrueba_PedidosCliente 'Z', 0"));
        ADD_FAILURE() << "no error";
    } catch (const SqlError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("El cliente Z no tiene pedidos"))) << e.what();
    }
}

TEST_F(ProcedureTest, InsertExecInsertsTheRowsAProcedureReturns)
{
    const int inserted =
        c_->Execute(QStringLiteral("INSERT INTO COPIA (Numero, Cliente) EXEC spPrueba_PedidosCliente 'A', 0"));
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Cliente FROM COPIA ORDER BY Numero")), QStringLiteral("123|A,124|A"));
}

// The rows are written as any other values: each in its column's shape, their count the columns'.
TEST_F(ProcedureTest, InsertExecShapesItsValuesForTheirColumns)
{
    c_->Execute(QStringLiteral("CREATE TABLE FORMA (Numero DECIMAL(10,2) NULL, Cliente CHAR(4) NULL)"));
    c_->Execute(QStringLiteral("INSERT INTO FORMA (Numero, Cliente) EXEC spPrueba_PedidosCliente 'A', 0"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT CAST(Numero AS VARCHAR(10)), REPLACE(Cliente, ' ', '.') FROM FORMA "
                                  "ORDER BY Numero")),
              QStringLiteral("123.00|A...,124.00|A..."));
    EXPECT_THROW(c_->Execute(QStringLiteral("INSERT INTO FORMA (Numero) EXEC spPrueba_PedidosCliente 'A', 0")),
                 SqlError);
}

TEST_F(ProcedureTest, RowProcedureOfCppReturnsItsStatement)
{
    Registry::RegisterRowProcedure(QStringLiteral("spPrueba_Cuenta"), [](Connection &c, const QVariantList &args) {
        auto s = c.Prepare(QStringLiteral("SELECT COUNT(*) AS N FROM PEDIDOC WHERE Cliente = :C"));
        s->Bind(0, args.value(0));
        s->Execute();
        return s;
    });
    EXPECT_EQ(Rows(QStringLiteral("SET NOCOUNT ON EXEC spPrueba_Cuenta 'A'")), QStringLiteral("2"));
}

TEST_F(ProcedureTest, ArgumentsWrittenDefaultTakeTheDeclaredDefaults)
{
    Registry::RegisterScalarFunction(QStringLiteral("fnPrueba_UltimaOperacion"), 2, [](const QVariantList &args) {
        return QVariant(args[0].toString() + QLatin1Char('/') +
                        (args[1].isNull() ? QStringLiteral("NULL") : args[1].toString()));
    });
    Registry::DeclareParameters(QStringLiteral("fnPrueba_UltimaOperacion"),
                                {QStringLiteral("@Numero INT"), QStringLiteral("@Programa VARCHAR(10) = 'GEN'")});
    Registry::RegisterTableFunction(QStringLiteral("fnPrueba_PedidosDesde"),
                                    {QStringLiteral("@Cliente"), QStringLiteral("@Desde = 124")},
                                    QStringLiteral("SELECT NumeroPedido FROM PEDIDOC WHERE Cliente = @Cliente "
                                                   "AND NumeroPedido >= @Desde"));
    Registry::RegisterProcedure(QStringLiteral("spPrueba_PedidosDesde"),
                                {QStringLiteral("@Cliente = 'B'"), QStringLiteral("@Desde INT = NULL")},
                                QStringLiteral("SELECT NumeroPedido FROM PEDIDOC WHERE Cliente = @Cliente "
                                               "AND NumeroPedido >= ISNULL(@Desde, 0) ORDER BY NumeroPedido"));
    const struct
    {
        const char *sql;
        const char *rows;
    } cases[] = {
        {"SELECT dbo.fnPrueba_UltimaOperacion(7, default)", "7/GEN"},
        {"SELECT dbo.fnPrueba_UltimaOperacion(7, 'OBRAS')", "7/OBRAS"},
        {"SELECT dbo.fnPrueba_UltimaOperacion(NumeroPedido, DEFAULT) FROM PEDIDOC WHERE Cliente = 'B'", "125/GEN"},
        {"SELECT NumeroPedido FROM dbo.fnPrueba_PedidosDesde('A', default)", "124"},
        {"SELECT COUNT(*) FROM PEDIDOC WHERE NumeroPedido IN (SELECT NumeroPedido FROM "
         "dbo.fnPrueba_PedidosDesde('A', 0))",
         "2"},
        {"EXEC spPrueba_PedidosDesde 'A', default", "123,124"},
        {"EXEC spPrueba_PedidosDesde default, 125", "125"},
        {"EXEC spPrueba_PedidosDesde 'A'", "123,124"}, // trailing arguments left out
        {"EXEC spPrueba_PedidosDesde", "125"},
        {"EXEC spPrueba_PedidosDesde @Desde = 124, @Cliente = 'A'", "124"}, // named: by their declared places
        {"EXEC spPrueba_PedidosDesde @Desde = 125", "125"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Rows(QString::fromUtf8(c.sql)), QString::fromUtf8(c.rows)) << c.sql;
    // A parameter declared without a default refuses `default`, naming it; a name not declared is refused.
    const struct
    {
        const char *sql;
        const char *error;
    } refused[] = {
        {"SELECT dbo.fnPrueba_UltimaOperacion(default, 'X')", "expects parameter '@Numero'"},
        {"EXEC spPrueba_PedidosDesde @Hasta = 1", "@Hasta is not a parameter for procedure spPrueba_PedidosDesde"},
    };
    for (const auto &c : refused) {
        try {
            Rows(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error: " << c.sql;
        } catch (const SqlError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.error))) << e.what();
        }
    }
}

} // namespace
