// The engine's contract beyond single statements: shared sessions and their
// transactions, parameters, column metadata and the registry.
#include <platform/os/Clock.h>
#include <platform/rtl/Decimal.h>
#include <platform/sql/Interrupt.h>
#include <platform/sql/SchemaVersion.h>
#include <platform/sql/SqlEngine.h>
#include <platform/sql/SqliteValues.h>
#include <platform/sql/Transaction.h>
#include <support/TempFolder.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>
#include <thread>
#include <tuple>

using namespace qvn::sql;

namespace {

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Instance().SetDataFolder(folder_.Path());
        Engine::Instance().CreateDatabase(QStringLiteral("Empresa"));
        a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
        b_ = Engine::Instance().Open(QStringLiteral("EMPRESA"));
        a_->Execute(QStringLiteral("CREATE TABLE T (K INTEGER DEFAULT 0 NULL, V VARCHAR(10) DEFAULT '' NULL, "
                                   "CONSTRAINT T_Clave1 PRIMARY KEY (K))"));
    }
    void TearDown() override
    {
        a_.reset();
        b_.reset();
        Engine::Instance().CloseAll();
    }
    int Count(Connection &c)
    {
        auto s = c.Prepare(QStringLiteral("SELECT COUNT(*) FROM T"));
        s->Execute();
        s->Next();
        return s->Value(0).toInt();
    }

    qvn::test::TempFolder folder_;
    std::shared_ptr<Connection> a_, b_;
};

TEST_F(EngineTest, TwinsShareOneTransaction)
{
    a_->BeginTransaction();
    b_->BeginTransaction(); // joins
    EXPECT_TRUE(b_->InTransaction());
    a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (1)"));
    b_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (2)"));
    EXPECT_EQ(Count(*b_), 2); // the twin sees the uncommitted rows and does not block
    b_->Commit();             // the inner commit only leaves the joined transaction
    EXPECT_TRUE(a_->InTransaction());
    a_->Rollback();
    EXPECT_FALSE(b_->InTransaction());
    EXPECT_EQ(Count(*a_), 0);
}

// Twins are one database with one schema version; any DDL moves it, rows do not.
TEST_F(EngineTest, TheSchemaVersionMovesWithEveryChangeOfTheSchemaOnly)
{
    const SchemaVersion antes = SchemaVersionOf(*a_);
    ASSERT_GE(antes.version, 0);
    EXPECT_EQ(SchemaVersionOf(*b_).database, antes.database);
    a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (1)"));
    EXPECT_EQ(SchemaVersionOf(*b_).version, antes.version);
    qint64 anterior = antes.version;
    for (const char *ddl : {"CREATE INDEX T_Clave2 ON T (V)", "ALTER TABLE T ADD W INT NULL",
                            "DROP INDEX T_Clave2 ON T", "CREATE TABLE U (K INT NULL)"}) {
        b_->Execute(QString::fromUtf8(ddl));
        const qint64 ahora = SchemaVersionOf(*a_).version;
        EXPECT_NE(ahora, anterior) << ddl;
        anterior = ahora;
    }
    Engine::Instance().CreateDatabase(QStringLiteral("Otra"));
    EXPECT_NE(SchemaVersionOf(*Engine::Instance().Open(QStringLiteral("Otra"))).database, antes.database);
}

TEST_F(EngineTest, AScopedTransactionRollsBackUnlessCommitted)
{
    try {
        Transaction transaction(*a_);
        a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (1)"));
        throw std::runtime_error("failure before the commit");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(a_->InTransaction());
    EXPECT_EQ(Count(*a_), 0);
    {
        Transaction transaction(*a_);
        a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (2)"));
        transaction.Commit();
        EXPECT_FALSE(transaction.Active());
    }
    EXPECT_EQ(Count(*a_), 1);
    {
        Transaction outer(*a_);
        a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (3)"));
        {
            Transaction inner(*b_); // joins, and leaving it uncommitted ends the whole transaction
            b_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (4)"));
        }
        EXPECT_FALSE(a_->InTransaction());
        EXPECT_THROW(outer.Commit(), SqlError);
    }
    EXPECT_EQ(Count(*a_), 1);
}

TEST_F(EngineTest, CommitAfterTheTwinRolledBackIsAnError)
{
    a_->BeginTransaction();
    b_->BeginTransaction();
    a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (1)"));
    b_->Rollback();
    EXPECT_THROW(a_->Commit(), SqlError);
    EXPECT_EQ(Count(*a_), 0);
}

TEST_F(EngineTest, FailedDdlInsideATransactionRollsBackAlone)
{
    a_->BeginTransaction();
    a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (1)"));
    // the second column definition fails after the first statement of the batch ran
    EXPECT_THROW(a_->Execute(QStringLiteral("CREATE TABLE U (Id INTEGER IDENTITY(1,1), X NOSUCHTYPE)")), SqlError);
    EXPECT_THROW(a_->Execute(QStringLiteral("CREATE TABLE T (K INTEGER IDENTITY(1,1))")), SqlError);
    EXPECT_TRUE(a_->InTransaction());
    a_->Commit();
    EXPECT_EQ(Count(*a_), 1);
    a_->Execute(QStringLiteral("CREATE TABLE U (Id INTEGER IDENTITY(1,1), X INT NULL)"));
}

TEST_F(EngineTest, ParametersByNameAndPosition)
{
    auto insert = a_->Prepare(QStringLiteral("INSERT INTO T (K, V) VALUES (@K, :V)"));
    EXPECT_EQ(insert->ParameterNames(), (QStringList{QStringLiteral("K"), QStringLiteral("V")}));
    insert->Bind(QStringLiteral("K"), 7);
    insert->Bind(QStringLiteral("@V"), QStringLiteral("o'clock"));
    insert->Execute();
    EXPECT_EQ(insert->RowsAffected(), 1);
    auto select = a_->Prepare(QStringLiteral("SELECT V FROM T WHERE K = ? AND V = ?"));
    select->Bind(0, 7);
    select->Bind(1, QStringLiteral("O'CLOCK"));
    select->Execute();
    ASSERT_TRUE(select->Next());
    EXPECT_EQ(select->Value(0).toString(), QStringLiteral("o'clock"));
    EXPECT_THROW(select->Bind(QStringLiteral("Nada"), 1), SqlError);
}

// The typed names of stored queries: the type character is part of the name,
// a name used twice is one parameter, and a ':' in a time literal is no parameter.
TEST_F(EngineTest, TypedParameterNames)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, '10:30'), (2, 'dos'), (3, 'tres')"));
    auto select = a_->Prepare(QStringLiteral(
        "SELECT K FROM T WHERE (K = :#Cli OR K = :#cli + 1) AND V <> :$Nombre AND V <> '10:30' ORDER BY K"));
    EXPECT_EQ(select->ParameterNames(), (QStringList{QStringLiteral("#Cli"), QStringLiteral("$Nombre")}));
    select->Bind(QStringLiteral("#CLI"), 2);
    select->Bind(QStringLiteral(":$Nombre"), QStringLiteral("dos"));
    select->Execute();
    ASSERT_TRUE(select->Next());
    EXPECT_EQ(select->Value(0).toInt(), 3);
    EXPECT_FALSE(select->Next());
    auto fecha = a_->Prepare(QStringLiteral("SELECT :&Fecha"));
    EXPECT_EQ(fecha->ParameterNames(), QStringList{QStringLiteral("&Fecha")});
}

// Clauses are translated out of text order and literals are lifted out beside the '?': each
// '?' must still take the value of its place in the text, first run and cached alike.
TEST_F(EngineTest, PositionalParametersFollowTheirPlaceInTheText)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'uno'), (2, 'dos'), (3, 'tres')"));
    struct Case
    {
        const char *sql;
        QVariantList params;
        int rows;
    };
    const Case cases[] = {
        {"UPDATE T SET V = ? WHERE K = ?", {QStringLiteral("x"), 1}, 1},
        {"UPDATE T SET V = ? WHERE K = ?", {QStringLiteral("y"), 2}, 1},
        {"UPDATE T SET V = 'z', K = ? WHERE K = ? AND V <> 'q'", {30, 3}, 1},
        {"UPDATE T SET V = ? WHERE K > 5 AND V = ? AND K < ?", {QStringLiteral("w"), QStringLiteral("z"), 40}, 1},
        {"DELETE FROM T WHERE K = ? AND V = ?", {2, QStringLiteral("y")}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(a_->Execute(QString::fromLatin1(c.sql), c.params), c.rows) << c.sql;
    auto select = a_->Prepare(QStringLiteral("SELECT ?, V, ? FROM T WHERE K = ? ORDER BY K"));
    select->Bind(0, QStringLiteral("a"));
    select->Bind(1, QStringLiteral("b"));
    select->Bind(2, 30);
    select->Execute();
    ASSERT_TRUE(select->Next());
    EXPECT_EQ(select->Value(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(select->Value(1).toString(), QStringLiteral("w"));
    EXPECT_EQ(select->Value(2).toString(), QStringLiteral("b"));
    EXPECT_EQ(Count(*a_), 2);
}

// Work tables are dropped and made again while the session's earlier queries are still held,
// read part-way: the schema change goes through and each query keeps the rows it had left.
TEST_F(EngineTest, SchemaChangesWhileQueriesAreHeldPartRead)
{
    a_->Execute(QStringLiteral("CREATE TABLE #Trabajo (N INT NULL)"));
    a_->Execute(QStringLiteral("INSERT INTO #Trabajo (N) VALUES (1), (2), (3)"));
    auto partRead = a_->Prepare(QStringLiteral("SELECT N FROM #Trabajo ORDER BY N"));
    partRead->Execute();
    ASSERT_TRUE(partRead->Next());
    auto onlyExecuted = b_->Prepare(QStringLiteral("SELECT N FROM #Trabajo WHERE N > 1 ORDER BY N"));
    onlyExecuted->Execute();
    auto empty = a_->Prepare(QStringLiteral("SELECT K FROM T"));
    empty->Execute();
    auto count = b_->Prepare(QStringLiteral("SELECT COUNT(*) FROM #Trabajo"));
    count->Execute();
    ASSERT_TRUE(count->Next());

    b_->Execute(QStringLiteral("DROP TABLE #Trabajo"));
    a_->Execute(QStringLiteral("CREATE TABLE #Trabajo (N INT NULL, M INT NULL)"));
    a_->Execute(QStringLiteral("ALTER TABLE T ADD Z INT NULL"));
    a_->Execute(QStringLiteral("DROP TABLE T"));

    EXPECT_EQ(partRead->Value(0).toInt(), 1);
    ASSERT_TRUE(partRead->Next());
    EXPECT_EQ(partRead->Value(0).toInt(), 2);
    ASSERT_TRUE(partRead->Next());
    EXPECT_EQ(partRead->Value(0).toInt(), 3);
    EXPECT_FALSE(partRead->Next());
    ASSERT_TRUE(onlyExecuted->Next());
    EXPECT_EQ(onlyExecuted->Value(0).toInt(), 2);
    EXPECT_EQ(count->Value(0).toInt(), 3);
    EXPECT_FALSE(count->Next());
    EXPECT_FALSE(empty->Next());
    // a parked statement runs afresh on its next Execute
    partRead->Execute();
    EXPECT_FALSE(partRead->Next());
}

// Lines renumbered through each other's numbers while the same rows are being read: the read goes on with
// the rows as they were, the renumbering is checked when it ends, as the server checks keys.
TEST_F(EngineTest, KeysMovedThroughEachOtherWhileTheTableIsRead)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'a'), (2, 'b'), (100, 'c')"));
    auto partRead = a_->Prepare(QStringLiteral("SELECT K FROM T ORDER BY K"));
    partRead->Execute();
    ASSERT_TRUE(partRead->Next());
    EXPECT_EQ(a_->Execute(QStringLiteral("UPDATE T SET K = K * 100")), 3);
    ASSERT_TRUE(partRead->Next());
    EXPECT_EQ(partRead->Value(0).toInt(), 2);
    auto keys = b_->Prepare(QStringLiteral("SELECT SUM(K), COUNT(*) FROM T"));
    keys->Execute();
    ASSERT_TRUE(keys->Next());
    EXPECT_EQ(keys->Value(0).toInt(), 10300);
    EXPECT_EQ(keys->Value(1).toInt(), 3);
    EXPECT_THROW(a_->Execute(QStringLiteral("UPDATE T SET K = 100 WHERE K > 100")), SqlError);
    EXPECT_EQ(Count(*b_), 3);
}

// A kept UPDATE run again with some of its values: each run, whether its keys move through each other (checked
// at its end), are refused or simply change, leaves the rows a statement prepared for it alone would.
TEST_F(EngineTest, AKeptUpdateMovingKeysWritesWhatAFreshOneWould)
{
    a_->Execute(QStringLiteral("CREATE TABLE U (K INTEGER NOT NULL, V VARCHAR(10) NULL, CONSTRAINT U_Clave1 PRIMARY "
                               "KEY (K))"));
    for (const char *table : {"T", "U"})
        a_->Execute(QStringLiteral("INSERT INTO ") + QLatin1String(table) +
                    QStringLiteral(" (K, V) VALUES (1, 'a'), (2, 'b'), (3, 'c'), (10, 'd')"));
    const QString update = QStringLiteral(" SET K = K + ?, V = ? WHERE K >= ?");
    // Each run: the values given to the kept statement (place, value); the others stay as given before.
    const std::vector<std::vector<std::pair<int, QVariant>>> runs = {
        {{0, 1}, {1, QStringLiteral("x")}, {2, 1}}, // 1..3 move through each other: checked at the end
        {{0, 100}},                                 // nothing met on the way: row by row
        {{0, -1}, {2, 103}},                        // 103 onto 102, which stays: refused
        {{1, QStringLiteral("y")}, {0, 1}},         // 103 through 104: checked at the end
        {{0, 0}},                                   // the keys stay
        {{2, 0}, {0, -1}},                          // every row down by one onto nothing
    };
    auto kept = a_->Prepare(QStringLiteral("UPDATE T") + update);
    QVariantList values(3);
    const auto rows = [this](const char *table) {
        auto s =
            a_->Prepare(QStringLiteral("SELECT K, V FROM ") + QLatin1String(table) + QStringLiteral(" ORDER BY K"));
        s->Execute();
        QStringList read;
        while (s->Next())
            read << s->Value(0).toString() + u'=' + s->Value(1).toString();
        return read.join(u' ').toStdString();
    };
    for (size_t k = 0; k < runs.size(); ++k) {
        for (const auto &[place, value] : runs[k]) {
            values[place] = value;
            kept->Bind(place, value);
        }
        bool refused = false, refusedAlone = false;
        try {
            kept->Execute();
        } catch (const SqlError &) {
            refused = true;
        }
        auto fresh = a_->Prepare(QStringLiteral("UPDATE U") + update);
        for (int i = 0; i < values.size(); ++i)
            fresh->Bind(i, values[i]);
        try {
            fresh->Execute();
        } catch (const SqlError &) {
            refusedAlone = true;
        }
        EXPECT_EQ(refused, refusedAlone) << "run " << k;
        EXPECT_EQ(rows("T"), rows("U")) << "run " << k;
    }
    EXPECT_EQ(rows("T"), "101=y 103=y 104=y 111=y");
}

TEST_F(EngineTest, ColumnMetadataForTheDatasetLayer)
{
    a_->Execute(
        QStringLiteral("CREATE TABLE M (Serie VARCHAR(3) DEFAULT '' NULL, Numero INTEGER DEFAULT 0 NULL, "
                       "Id INTEGER IDENTITY(1,1), Importe DECIMAL(18,4) DEFAULT 0 NULL, Fecha DATETIME NULL, "
                       "Notas TEXT NULL, Largo VARCHAR(MAX) NULL, CONSTRAINT M_Clave1 PRIMARY KEY (Serie, Numero))"));
    auto s =
        a_->Prepare(QStringLiteral("SELECT M.*, CAST(Importe AS VARCHAR(20)) AS Texto, COUNT(*) OVER () AS N FROM M"));
    s->Execute();
    ASSERT_EQ(s->ColumnCount(), 9);
    struct Expected
    {
        const char *name, *type;
        QMetaType::Type meta;
        int size;
        bool key, identity;
    };
    const Expected expected[] = {
        {"Serie", "varchar", QMetaType::QString, 3, true, false},
        {"Numero", "int", QMetaType::Int, 0, true, false},
        {"Id", "int", QMetaType::Int, 0, false, true},
        {"Importe", "decimal", static_cast<QMetaType::Type>(qMetaTypeId<qvn::Decimal>()), 18, false, false},
        {"Fecha", "datetime", QMetaType::QDateTime, 0, false, false},
        {"Notas", "text", QMetaType::QString, 2147483647, false, false},
        {"Largo", "varchar", QMetaType::QString, -1, false, false},
        {"Texto", "varchar", QMetaType::QString, 20, false, false},
    };
    for (int i = 0; i < 8; ++i) {
        const ColumnInfo &c = s->Column(i);
        EXPECT_EQ(c.name, QLatin1String(expected[i].name));
        EXPECT_EQ(c.declaredType, QLatin1String(expected[i].type)) << expected[i].name;
        EXPECT_EQ(c.type, expected[i].meta) << expected[i].name;
        EXPECT_EQ(c.size, expected[i].size) << expected[i].name;
        EXPECT_EQ(c.primaryKey, expected[i].key) << expected[i].name;
        EXPECT_EQ(c.identity, expected[i].identity) << expected[i].name;
    }
    EXPECT_EQ(s->Column(0).table, QStringLiteral("M"));
    EXPECT_EQ(s->Column(3).scale, 4);
    EXPECT_TRUE(s->Column(7).table.isEmpty());
}

// Each column of a join names the table and column it is read from, whatever the columns beside it read.
TEST_F(EngineTest, EachColumnOfAJoinNamesItsOwnTableAndColumn)
{
    a_->Execute(QStringLiteral("CREATE TABLE JP (K INT NOT NULL, A VARCHAR(5) NULL, B INT NULL)"));
    a_->Execute(QStringLiteral("CREATE TABLE JQ (K INT NOT NULL, A VARCHAR(5) NULL)"));
    auto s = a_->Prepare(QStringLiteral(
        "SELECT JP.K, JP.A, JQ.A, JQ.K AS QK, JP.B AS A2, JP.B, 1 AS Uno, JQ.A FROM JP JOIN JQ ON JQ.K = JP.K"));
    s->Execute();
    const struct
    {
        const char *name, *table, *column;
    } expected[] = {{"K", "JP", "K"},  {"A", "JP", "A"}, {"A", "JQ", "A"}, {"QK", "JQ", "K"},
                    {"A2", "JP", "B"}, {"B", "JP", "B"}, {"Uno", "", ""},  {"A", "JQ", "A"}};
    ASSERT_EQ(s->ColumnCount(), int(std::size(expected)));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const ColumnInfo &c = s->Column(i);
        EXPECT_EQ(c.name, QLatin1String(expected[i].name)) << i;
        EXPECT_EQ(c.table, QLatin1String(expected[i].table)) << i;
        EXPECT_EQ(c.column, QLatin1String(expected[i].column)) << i;
    }
}

// Decimals reach the caller as exact Decimals at their column's scale, and Decimal parameters are
// written exactly: 28 digits go through, where a double keeps 15.
TEST_F(EngineTest, DecimalsTravelExactly)
{
    a_->Execute(QStringLiteral("CREATE TABLE D (K INT NULL, Cantidad DECIMAL(28,8) NULL, Precio MONEY NULL)"));
    const qvn::Decimal large = qvn::Decimal::FromString(u"12345678901234567890.12345678");
    a_->Execute(QStringLiteral("INSERT INTO D (K, Cantidad, Precio) VALUES (1, :C, :P), (2, 0.1, 2)"),
                {large.ToVariant(), qvn::Decimal::FromString(u"1.2345").ToVariant()});
    auto s = a_->Prepare(QStringLiteral("SELECT Cantidad, Precio, Cantidad * 2, SUM(Cantidad) OVER () FROM D "
                                        "WHERE Cantidad = :C OR K = 2 ORDER BY K"));
    s->Bind(0, large.ToVariant());
    s->Execute();
    const struct
    {
        const char *cantidad, *precio, *doble, *suma;
    } expected[] = {
        {"12345678901234567890.12345678", "1.2345", "24691357802469135780.2469136", "12345678901234567890.22345678"},
        {"0.10000000", "2.0000", "0.2000000", "12345678901234567890.22345678"}};
    for (const auto &row : expected) {
        ASSERT_TRUE(s->Next());
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(s->Value(i).metaType(), QMetaType::fromType<qvn::Decimal>()) << i;
        EXPECT_EQ(s->Value(0).value<qvn::Decimal>().ToString(), QLatin1String(row.cantidad));
        EXPECT_EQ(s->Value(1).value<qvn::Decimal>().ToString(), QLatin1String(row.precio));
        EXPECT_EQ(s->Value(2).value<qvn::Decimal>().ToString(), QLatin1String(row.doble));
        EXPECT_EQ(s->Value(3).value<qvn::Decimal>().ToString(), QLatin1String(row.suma));
    }
    EXPECT_FALSE(s->Next());
}

// A stored decimal reads at its column's scale whether its digits fit a 64-bit integer at that scale or not.
TEST_F(EngineTest, StoredDecimalsReadAtTheirColumnsScale)
{
    a_->Execute(QStringLiteral("CREATE TABLE DS (K INT NULL, Ocho DECIMAL(28,8) NULL, Dos DECIMAL(38,2) NULL)"));
    const struct
    {
        const char *written, *ocho, *dos;
    } cases[] = {
        {"12.5", "12.50000000", "12.50"},
        {"-0.1", "-0.10000000", "-0.10"},
        {"0", "0.00000000", "0.00"},
        {"1234567890.12345678", "1234567890.12345678", "1234567890.12"},
        {"12345678901.5", "12345678901.50000000", "12345678901.50"},
        {"-9999999999999999.99", "-9999999999999999.99000000", "-9999999999999999.99"},
        {"123456789012345678", "123456789012345678.00000000", "123456789012345678.00"},
    };
    int k = 0;
    for (const auto &c : cases)
        a_->Execute(QStringLiteral("INSERT INTO DS (K, Ocho, Dos) VALUES (%1, %2, %2)").arg(++k).arg(c.written));
    auto s = a_->Prepare(QStringLiteral("SELECT Ocho, Dos FROM DS ORDER BY K"));
    s->Execute();
    for (const auto &c : cases) {
        ASSERT_TRUE(s->Next());
        EXPECT_EQ(s->Value(0).value<qvn::Decimal>().ToString(), QLatin1String(c.ocho)) << c.written;
        EXPECT_EQ(s->Value(1).value<qvn::Decimal>().ToString(), QLatin1String(c.dos)) << c.written;
    }
    EXPECT_FALSE(s->Next());
}

TEST_F(EngineTest, RegisteredFunctionsViewsAndProcedures)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'uno'), (2, 'dos'), (3, 'tres')"));
    Registry::RegisterScalarFunction(QStringLiteral("fnPrueba_Doble"), 1,
                                     [](const QVariantList &args) { return QVariant(args[0].toLongLong() * 2); });
    Registry::RegisterTableFunction(QStringLiteral("fnPrueba_Desde"), {QStringLiteral("@Desde")},
                                    QStringLiteral("SELECT K, V FROM T WHERE K >= @Desde"));
    Registry::RegisterView(QStringLiteral("vwPrueba_Pares"), QStringLiteral("SELECT K FROM T WHERE K % 2 = 0"));
    QVariantList received;
    Registry::RegisterProcedure(QStringLiteral("spPrueba_Anotar"), [&](Connection &c, const QVariantList &args) {
        received = args;
        c.Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (:K, :V)"), args);
    });
    auto s = a_->Prepare(QStringLiteral("SELECT dbo.fnPrueba_Doble(F.K), F.V FROM dbo.fnPrueba_Desde(2) F "
                                        "WHERE F.K IN (SELECT K FROM vwPrueba_Pares) ORDER BY F.K"));
    s->Execute();
    ASSERT_TRUE(s->Next());
    EXPECT_EQ(s->Value(0).toInt(), 4);
    EXPECT_EQ(s->Value(1).toString(), QStringLiteral("dos"));
    EXPECT_FALSE(s->Next());
    a_->Execute(QStringLiteral("EXEC dbo.spPrueba_Anotar 9, 'nueve'"));
    EXPECT_EQ(received, (QVariantList{9, QStringLiteral("nueve")}));
    EXPECT_EQ(Count(*b_), 4);
    EXPECT_THROW(a_->Execute(QStringLiteral("EXEC spNoExiste")), SqlError);
}

// A registered view is read in place as a derived table: its computed decimals keep their type, whatever
// the storage of the first row read (a REAL up to 15 digits, the exact text past them).
TEST_F(EngineTest, RegisteredViewsKeepTheirComputedDecimalsExact)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, '0.5'), (2, ''), (3, '-7')"));
    Registry::RegisterView(QStringLiteral("vwPrueba_Importes"),
                           QStringLiteral("SELECT K, CAST(CASE K WHEN 2 THEN '1234567890.12345678' ELSE V END "
                                          "AS DECIMAL(28,8)) + 0 AS Importe FROM T"));
    auto s = a_->Prepare(
        QStringLiteral("SELECT K, Importe FROM vwPrueba_Importes WHERE Importe > -1 ORDER BY Importe DESC"));
    s->Execute();
    QStringList rows;
    while (s->Next()) {
        EXPECT_EQ(s->Value(1).metaType(), QMetaType::fromType<qvn::Decimal>());
        rows << s->Value(0).toString() + QLatin1Char('|') + s->Value(1).value<qvn::Decimal>().ToString();
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2|1234567890.12345678"), QStringLiteral("1|0.50000000")}));
}

// SQLite types a view's computed column by its values; the view's own decimal types are kept in the file, so a
// later opening (another process alike) reads a long value after a short one exactly, at the view's scale.
TEST_F(EngineTest, ViewsKeepTheirComputedDecimalsExactInTheFile)
{
    a_->Execute(QStringLiteral("CREATE TABLE P (K INT NULL, Precio DECIMAL(28,8) NULL)"));
    a_->Execute(QStringLiteral("INSERT INTO P (K, Precio) VALUES (1, 0.5), (2, '12345678901234567890.12345678')"));
    a_->Execute(QStringLiteral("CREATE VIEW vwPrecio AS SELECT K, -Precio + 0 AS Neto FROM P"));
    a_.reset();
    b_.reset();
    Engine::Instance().CloseAll();
    a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
    auto s = a_->Prepare(QStringLiteral("SELECT * FROM vwPrecio ORDER BY K"));
    s->Execute();
    EXPECT_EQ(s->Column(1).declaredType, QLatin1String("decimal"));
    EXPECT_EQ(s->Column(1).scale, 8);
    QStringList rows;
    while (s->Next()) {
        EXPECT_EQ(s->Value(1).metaType(), QMetaType::fromType<qvn::Decimal>());
        rows << s->Value(1).value<qvn::Decimal>().ToString();
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("-0.50000000"), QStringLiteral("-12345678901234567890.12345678")}));
}

TEST_F(EngineTest, TheCatalogueListsTheRegistrysObjects)
{
    Registry::RegisterView(QStringLiteral("vwPrueba_Catalogo"), QStringLiteral("SELECT K FROM T"));
    Registry::RegisterTableFunction(QStringLiteral("fnPrueba_CatalogoTabla"), {QStringLiteral("@K")},
                                    QStringLiteral("SELECT K FROM T WHERE K = @K"));
    Registry::RegisterScalarFunction(QStringLiteral("fnPrueba_CatalogoValor"), 0,
                                     [](const QVariantList &) { return QVariant(1); });
    Registry::RegisterProcedure(QStringLiteral("spPrueba_Catalogo"), [](Connection &, const QVariantList &) {});
    const struct
    {
        const char *sql;
        const char *value;
    } cases[] = {
        {"SELECT xtype FROM SYSOBJECTS WHERE name = 'VWPRUEBA_CATALOGO'", "V"},
        {"SELECT name FROM sysobjects WHERE id = OBJECT_ID('dbo.fnPrueba_CatalogoTabla')", "fnPrueba_CatalogoTabla"},
        {"SELECT type_desc FROM sys.objects WHERE name = 'fnPrueba_CatalogoTabla'", "SQL_INLINE_TABLE_VALUED_FUNCTION"},
        {"SELECT type FROM sys.objects WHERE name = 'fnPrueba_CatalogoValor'", "FN"},
        {"SELECT COUNT(*) FROM sysobjects WHERE name = 'spPrueba_Catalogo' AND type = 'P'", "1"},
        {"SELECT TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'vwPrueba_Catalogo'", "VIEW"},
        {"SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME LIKE 'fnPrueba_Catalogo%'", "0"},
        {"SELECT CASE WHEN OBJECT_ID('vwPrueba_Catalogo', 'V') IS NOT NULL THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN OBJECT_ID('dbo.spPrueba_Catalogo') = OBJECT_ID('spPrueba_Catalogo', 'P') THEN 1 END", "1"},
        {"SELECT CASE WHEN OBJECT_ID('vwPrueba_Catalogo', 'U') IS NULL THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN OBJECT_ID('vwPrueba_NoExiste') IS NULL THEN 1 ELSE 0 END", "1"},
        {"IF EXISTS (SELECT * FROM sysobjects WHERE name = 'fnPrueba_CatalogoValor') SELECT 'S' ELSE SELECT 'N'", "S"},
    };
    for (const auto &c : cases) {
        auto s = a_->Prepare(QString::fromUtf8(c.sql));
        s->Execute();
        ASSERT_TRUE(s->Next()) << c.sql;
        EXPECT_EQ(s->Value(0).toString(), QString::fromUtf8(c.value)) << c.sql;
    }
}

// The columns of registered views and table functions, as their queries give them, follow the tables they read.
TEST_F(EngineTest, TheCatalogueListsTheColumnsOfRegisteredViewsAndFunctions)
{
    Registry::RegisterView(QStringLiteral("vwPrueba_Columnas"),
                           QStringLiteral("SELECT K, V AS Nombre, K * 2 AS Doble, CAST(K AS DECIMAL(10,2)) AS Importe "
                                          "FROM T"));
    Registry::RegisterTableFunction(QStringLiteral("fnPrueba_ColumnasTabla"), {QStringLiteral("@K")},
                                    QStringLiteral("SELECT V FROM T WHERE K = @K"));
    Registry::RegisterView(QStringLiteral("vwPrueba_Rota"), QStringLiteral("SELECT X FROM NOEXISTE"));
    Registry::RegisterView(QStringLiteral("vwPrueba_Primeras"), QStringLiteral("SELECT DISTINCT TOP 5 V FROM T"));
    auto rows = [&](const char *sql) {
        auto s = a_->Prepare(QString::fromUtf8(sql));
        s->Execute();
        QStringList read;
        while (s->Next()) {
            QStringList row;
            for (int i = 0; i < s->ColumnCount(); ++i)
                row << (s->Value(i).isNull() ? QStringLiteral("NULL") : s->Value(i).toString());
            read << row.join(QLatin1Char('|'));
        }
        return read.join(QLatin1Char('/')).toStdString();
    };
    const char *const columns = "SELECT C.name, T.name, C.length, C.prec, C.scale FROM SYSCOLUMNS C JOIN SYSOBJECTS O "
                                "ON C.id = O.id JOIN SYSTYPES T ON C.xtype = T.xtype WHERE O.name = "
                                "'vwPrueba_Columnas' ORDER BY C.colid";
    EXPECT_EQ(rows(columns), "K|int|4|10|0/Nombre|varchar|10|NULL|NULL/Doble|int|4|10|0/Importe|decimal|9|10|2");
    // as the table's own column reads
    EXPECT_EQ(rows("SELECT C.name, T.name, C.length, C.prec, C.scale FROM SYSCOLUMNS C JOIN SYSTYPES T ON C.xtype = "
                   "T.xtype WHERE C.id = OBJECT_ID('T') AND C.name = 'V'"),
              "V|varchar|10|NULL|NULL");
    EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE FROM "
                   "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'vwPrueba_Columnas' AND ORDINAL_POSITION = 2"),
              "Nombre|varchar|10|YES");
    EXPECT_EQ(rows("SELECT C.name FROM SYSCOLUMNS C JOIN SYSOBJECTS O ON C.id = O.id "
                   "WHERE O.name = 'fnPrueba_ColumnasTabla'"),
              "V");
    // a table function's columns are no table's columns
    EXPECT_EQ(rows("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'fnPrueba_ColumnasTabla'"), "0");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SYSCOLUMNS WHERE id = OBJECT_ID('vwPrueba_Rota')"), "0");
    EXPECT_EQ(rows("SELECT name FROM SYSCOLUMNS WHERE id = OBJECT_ID('vwPrueba_Primeras')"), "V");
    // a view over another database's table, first asked for inside a transaction (where that database
    // cannot be reached for the first time), shows its columns once it can be read
    Engine::Instance().CreateDatabase(QStringLiteral("Otra"));
    Engine::Instance().Open(QStringLiteral("Otra"))->Execute(QStringLiteral("CREATE TABLE G (A INT NULL)"));
    Registry::RegisterView(QStringLiteral("vwPrueba_Otra"), QStringLiteral("SELECT A FROM Otra.dbo.G"));
    const char *const other = "SELECT C.name FROM SYSCOLUMNS C WHERE C.id = OBJECT_ID('vwPrueba_Otra')";
    a_->BeginTransaction();
    EXPECT_EQ(rows(other), "");
    a_->Rollback();
    EXPECT_EQ(rows(other), "A");
    // the view reads the table in its new shape
    a_->Execute(QStringLiteral("ALTER TABLE T ALTER COLUMN V VARCHAR(30) NULL"));
    EXPECT_EQ(rows("SELECT C.length FROM SYSCOLUMNS C WHERE C.id = OBJECT_ID('vwPrueba_Columnas') AND C.name = "
                   "'Nombre'"),
              "30");
}

// A table made before CHAR(n) values were padded: its values as written, no check, no trigger to pad them.
TEST_F(EngineTest, CharValuesOfTablesMadeBeforeArePaddedOnceWhenTheFileOpens)
{
    a_.reset();
    b_.reset();
    Engine::Instance().CloseAll();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((folder_.Path() + QStringLiteral("/empresa.db")).toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE FIJO (\"Codigo\" CHAR(4), \"Importe\" DECIMAL(10,2), \"Nota\" VARCHAR(4)); "
                           "INSERT INTO FIJO VALUES ('AB', 1.5, 'AB'); PRAGMA user_version = 0",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
    a_->Execute(QStringLiteral("INSERT INTO FIJO VALUES ('C', 2.555, 'C')"));
    auto s = a_->Prepare(QStringLiteral("SELECT REPLACE(Codigo, ' ', '.'), Importe, Nota FROM FIJO ORDER BY Codigo"));
    s->Execute();
    QStringList rows;
    while (s->Next())
        rows << s->Value(0).toString() + QLatin1Char('|') + s->Value(1).toString() + QLatin1Char('|') +
                    s->Value(2).toString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("AB..|1.50|AB"), QStringLiteral("C...|2.56|C")}));
}

// A file made before DECIMAL values were kept exact: NUMERIC affinity, doubles, triggers that round them.
class EarlierDecimalsTest : public EngineTest
{
protected:
    QString Path() const { return folder_.Path() + QStringLiteral("/empresa.db"); }
    // Closes the engine's sessions and opens a new empty file in place of the fixture's one.
    sqlite3 *NewFile()
    {
        a_.reset();
        b_.reset();
        Engine::Instance().CloseAll();
        QFile::remove(Path());
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(Path().toUtf8().constData(), &db), SQLITE_OK);
        return db;
    }
    // The engine's collations as plain byte orders, for a file written without the engine.
    static void ByteCollations(sqlite3 *Db)
    {
        for (const char *collation : {"QVN_DECIMAL", "QVN_CI_AI"})
            sqlite3_create_collation(Db, collation, SQLITE_UTF8, nullptr,
                                     [](void *, int n, const void *a, int m, const void *b) {
                                         const int c = std::memcmp(a, b, static_cast<size_t>(std::min(n, m)));
                                         return c != 0 ? c : n - m;
                                     });
    }
    // The values the statements give, read from the file with the engine's sessions closed.
    QStringList FileValues(const char *Sql)
    {
        a_.reset();
        Engine::Instance().CloseAll();
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(Path().toUtf8().constData(), &db), SQLITE_OK);
        QStringList found;
        sqlite3_exec(
            db, Sql,
            [](void *out, int count, char **values, char **) {
                for (int i = 0; i < count; ++i)
                    *static_cast<QStringList *>(out) << QString::fromUtf8(values[i]);
                return 0;
            },
            &found, nullptr);
        sqlite3_close(db);
        return found;
    }
    // Writes the earlier file over the fixture's one.
    void MakeEarlierFile(const char *moreSql = "")
    {
        sqlite3 *db = NewFile();
        const QByteArray sql =
            QByteArray("CREATE TABLE \"__qvn_identity\"(tbl TEXT PRIMARY KEY, seq INTEGER, incr INTEGER); "
                       "CREATE TABLE \"LINEA\" (\"Id\" INTEGER NOT NULL, \"Cantidad\" DECIMAL(28,8) DEFAULT 0 NULL, "
                       "\"Precio\" MONEY NULL, \"Importe\" NUMERIC(10,2) DEFAULT 0 NOT NULL, "
                       "CONSTRAINT \"LINEA_Clave1\" PRIMARY KEY (\"Id\")); "
                       "CREATE INDEX \"IX_LINEA_Cantidad\" ON \"LINEA\" (\"Cantidad\"); "
                       "INSERT INTO LINEA VALUES (1, 0.1, 1.5, 2.675), (2, 12345678.12345678, 0.0001, -1.005), "
                       "(3, -0.5, NULL, 0), (4, 1e-9, 3, 7); "
                       "CREATE TRIGGER \"LINEA__decimals_insert\" AFTER INSERT ON \"LINEA\" FOR EACH ROW "
                       "WHEN NEW.\"Cantidad\" IS NOT round(NEW.\"Cantidad\", 8) BEGIN UPDATE \"LINEA\" "
                       "SET \"Cantidad\" = round(\"Cantidad\", 8) WHERE rowid = NEW.rowid; END; ") +
            moreSql + " PRAGMA user_version = 1";
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // What plain SQLite finds in the file: each column's declared type, then the storage of every value.
    QStringList Stored()
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(Path().toUtf8().constData(), &db), SQLITE_OK);
        QStringList found;
        auto collect = [](void *out, int count, char **values, char **) {
            QStringList row;
            for (int i = 0; i < count; ++i)
                row << QString::fromUtf8(values[i] ? values[i] : "NULL");
            *static_cast<QStringList *>(out) << row.join(QLatin1Char('|'));
            return 0;
        };
        sqlite3_exec(db,
                     "SELECT group_concat(type, ',') FROM pragma_table_info('LINEA'); "
                     "SELECT Id, typeof(Cantidad), Cantidad, typeof(Precio), typeof(Importe), Importe FROM LINEA "
                     "ORDER BY Id; SELECT (SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'), "
                     "(length(sql) - length(replace(sql, 'qvn_decimal_check', ''))) / 17 FROM sqlite_schema "
                     "WHERE name = 'LINEA'; PRAGMA user_version",
                     collect, &found, nullptr);
        sqlite3_close(db);
        return found;
    }
    QStringList Rows(const QString &sql)
    {
        auto s = a_->Prepare(sql);
        s->Execute();
        QStringList rows;
        while (s->Next()) {
            QStringList row;
            for (int i = 0; i < s->ColumnCount(); ++i)
                row << (s->Value(i).isNull() ? QStringLiteral("NULL") : s->Value(i).toString());
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    }
};

// Once, when the file opens: the columns become exact text columns, each value the double's shortest text
// rounded to the column's scale (2.675 is 2.68, 12345678.12345678 keeps its 16 digits), keys, defaults,
// NOT NULL and the index kept, the earlier rounding trigger replaced by the checks of a table made now.
TEST_F(EarlierDecimalsTest, DecimalColumnsBecomeExactOnceWhenTheFileOpens)
{
    MakeEarlierFile();
    a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT Id, CAST(Cantidad AS VARCHAR(40)), Precio, CAST(Importe AS VARCHAR(20)) "
                            "FROM LINEA ORDER BY Id")),
        (QStringList{QStringLiteral("1|0.10000000|1.5000|2.68"), QStringLiteral("2|12345678.12345678|0.0001|-1.01"),
                     QStringLiteral("3|-0.50000000|NULL|0.00"), QStringLiteral("4|0.00000000|3.0000|7.00")}));
    a_->Execute(QStringLiteral("INSERT INTO LINEA (Id, Cantidad, Precio) VALUES (5, '12345678901234567890.123456789', "
                               "1.23456)"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Id, CAST(Cantidad AS VARCHAR(40)), Precio, Importe FROM LINEA "
                                  "WHERE Cantidad > 12345678 ORDER BY Cantidad DESC")),
              (QStringList{QStringLiteral("5|12345678901234567890.12345679|1.2346|0.00"),
                           QStringLiteral("2|12345678.12345678|0.0001|-1.01")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Id FROM LINEA ORDER BY Cantidad")),
              (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("5")}));
    EXPECT_THROW(a_->Execute(QStringLiteral("INSERT INTO LINEA (Id, Importe) VALUES (6, NULL)")), SqlError);
    EXPECT_THROW(a_->Execute(QStringLiteral("INSERT INTO LINEA (Id) VALUES (5)")), SqlError);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM sysindexes WHERE name = 'IX_LINEA_Cantidad'")),
              QStringList{QStringLiteral("1")});
    a_.reset();
    Engine::Instance().CloseAll();
    EXPECT_EQ(Stored(), (QStringList{QStringLiteral("INTEGER,DECIMAL TEXT(28,8),MONEY TEXT,NUMERIC TEXT(10,2)"),
                                     QStringLiteral("1|text|0.1|text|text|2.68"),
                                     QStringLiteral("2|text|12345678.12345678|text|text|-1.01"),
                                     QStringLiteral("3|text|-0.5|null|text|0"), QStringLiteral("4|text|0|text|text|7"),
                                     QStringLiteral("5|text|12345678901234567890.12345679|text|text|0"),
                                     QStringLiteral("0|3"), QStringLiteral("4")}));
}

// A file another program is writing is left for a later opening; one whose values do not fit their columns
// (written before the engine refused them) is used as it is, unchanged.
TEST_F(EarlierDecimalsTest, FilesThatCannotChangeNowAreUsedAsTheyAre)
{
    MakeEarlierFile();
    const QStringList before = Stored();
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(Path().toUtf8().constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Importe FROM LINEA WHERE Id = 2")), QStringList{QStringLiteral("-1.01")});
    a_.reset();
    Engine::Instance().CloseAll();
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_EQ(Stored(), before);
    a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
    a_.reset();
    Engine::Instance().CloseAll();
    EXPECT_EQ(Stored().last(), QStringLiteral("4")); // once free, the file changed

    MakeEarlierFile("CREATE TABLE \"ANCHO\" (\"Importe\" DECIMAL(5,2) NULL); INSERT INTO ANCHO VALUES (12345.5);");
    const QStringList wide = Stored();
    a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Importe FROM ANCHO")), QStringList{QStringLiteral("12345.50")});
    a_.reset();
    Engine::Instance().CloseAll();
    EXPECT_EQ(Stored(), wide);
}

// A file whose tables kept their values' shape by triggers after each write: once, when it opens, each such
// table is made again with a check per DECIMAL and CHAR(n) column instead (rows, defaults, index kept), and
// the values written from then on are shaped by their writers.
TEST_F(EarlierDecimalsTest, ShapingTriggersGiveWayToChecksOnce)
{
    sqlite3 *db = NewFile();
    ByteCollations(db);
    sqlite3_create_function(
        db, "qvn_column_check", 3, SQLITE_UTF8, nullptr,
        [](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_int(ctx, 1); }, nullptr, nullptr);
    const char *shape = "FOR EACH ROW WHEN NOT qvn_shaped(NEW.\"Total\", 10, 2) OR length(NEW.\"Serie\") <> 3 BEGIN "
                        "UPDATE \"CAB\" SET \"Total\" = qvn_decimal(NEW.\"Total\", 10, 2), \"Serie\" = "
                        "substr(\"Serie\" || '   ', 1, 3) WHERE rowid = NEW.rowid; END; ";
    const QByteArray sql =
        QByteArray(
            "CREATE TABLE \"__qvn_identity\"(tbl TEXT PRIMARY KEY, seq INTEGER, incr INTEGER); "
            "CREATE TABLE \"CAB\" (\"Id\" INTEGER NOT NULL, \"Total\" DECIMAL TEXT(10,2) COLLATE QVN_DECIMAL "
            "DEFAULT 0 NULL, \"Serie\" CHAR(3) COLLATE QVN_CI_AI DEFAULT 'A  ' NULL CHECK (length(\"Serie\") <= 3 "
            "OR qvn_column_check(\"Serie\", 'char', 3)), CONSTRAINT \"CAB_Clave1\" PRIMARY KEY (\"Id\")); "
            "CREATE INDEX \"IX_CAB_Total\" ON \"CAB\" (\"Total\"); "
            "INSERT INTO CAB VALUES (1, '2.5', 'B  '), (2, '-0.01', NULL); "
            "CREATE TRIGGER \"CAB__decimals_insert\" AFTER INSERT ON \"CAB\" ") +
        shape + "CREATE TRIGGER \"CAB__decimals_update\" AFTER UPDATE OF \"Total\", \"Serie\" ON \"CAB\" " + shape +
        "PRAGMA user_version = 2";
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
    a_->Execute(QStringLiteral("INSERT INTO CAB (Id, Total) VALUES (3, 1.005)"));
    a_->Execute(QStringLiteral("INSERT INTO CAB (Id, Serie) VALUES (4, 'z')"));
    a_->Execute(QStringLiteral("UPDATE CAB SET Total = Total / 3, Serie = 'y' WHERE Id = 1"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Id, Total, REPLACE(Serie, ' ', '.') FROM CAB ORDER BY Id")),
              (QStringList{QStringLiteral("1|0.83|y.."), QStringLiteral("2|-0.01|NULL"), QStringLiteral("3|1.01|A.."),
                           QStringLiteral("4|0.00|z..")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM sysindexes WHERE name = 'IX_CAB_Total'")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(FileValues("SELECT (SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'), "
                         "instr(sql, 'qvn_decimal_check') > 0, instr(sql, 'qvn_pad_check') > 0 FROM sqlite_schema "
                         "WHERE name = 'CAB'; PRAGMA user_version"),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("4")}));
}

// A file whose columns' checks call their function on every row: once, when it opens, each table with such
// checks is made again with the checks of a table made now (rows, index and the table's own checks kept),
// which refuse the same values.
TEST_F(EarlierDecimalsTest, ChecksThatCallAFunctionOnEveryRowGiveWayOnce)
{
    sqlite3 *db = NewFile();
    ByteCollations(db);
    for (const auto &[check, arguments] :
         {std::pair("qvn_decimal_check", 3), std::pair("qvn_column_check", 3), std::pair("qvn_pad_check", 2)})
        sqlite3_create_function(
            db, check, arguments, SQLITE_UTF8, nullptr,
            [](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_int(ctx, 1); }, nullptr, nullptr);
    const char *sql =
        "CREATE TABLE \"__qvn_identity\"(tbl TEXT PRIMARY KEY, seq INTEGER, incr INTEGER); "
        "CREATE TABLE \"CAB\" (\"Id\" INTEGER NOT NULL CHECK (\"Id\" BETWEEN -2147483648 AND 2147483647 OR "
        "qvn_column_check(\"Id\", 'int', 0)), \"Total\" DECIMAL TEXT(10,2) COLLATE QVN_DECIMAL DEFAULT '0' NULL "
        "CHECK (qvn_decimal_check(\"Total\", 10, 2)), \"Serie\" CHAR(3) COLLATE QVN_CI_AI NULL "
        "CHECK (length(\"Serie\") = 3 OR qvn_pad_check(\"Serie\", 3)), \"Nota\" VARCHAR(5) COLLATE QVN_CI_AI NULL "
        "CHECK (length(\"Nota\") <= 5 OR qvn_column_check(\"Nota\", 'varchar', 5)) CHECK (\"Nota\" <> 'nada'), "
        "CONSTRAINT \"CAB_Clave1\" PRIMARY KEY (\"Id\")); "
        "CREATE INDEX \"IX_CAB_Total\" ON \"CAB\" (\"Total\"); "
        "INSERT INTO CAB VALUES (1, '2.5', 'B  ', 'uno'), (2, '-0.01', NULL, NULL); "
        "CREATE TABLE \"OTRA\" (\"K\" INTEGER NULL); PRAGMA user_version = 3";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
    for (const char *refused :
         {"INSERT INTO CAB (Id, Nota) VALUES (3, 'abcdef')", "INSERT INTO CAB (Id, Nota) VALUES (3, 'nada')",
          "INSERT INTO CAB (Id, Serie) VALUES (3, 'abcd')", "UPDATE CAB SET Total = 123456789 WHERE Id = 1"})
        EXPECT_THROW(a_->Execute(QString::fromLatin1(refused)), SqlError) << refused;
    a_->Execute(QStringLiteral("INSERT INTO CAB (Id, Total, Serie, Nota) VALUES (3, 1.005, 'z', 'tres')"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Id, Total, REPLACE(Serie, ' ', '.'), Nota FROM CAB ORDER BY Id")),
              (QStringList{QStringLiteral("1|2.50|B..|uno"), QStringLiteral("2|-0.01|NULL|NULL"),
                           QStringLiteral("3|1.01|z..|tres")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM sysindexes WHERE name = 'IX_CAB_Total'")),
              QStringList{QStringLiteral("1")});
    const QStringList found = FileValues(
        "SELECT instr(sql, 'length(') > 0, "
        "instr(sql, '\"Total\" = '''' COLLATE QVN_SHAPE_DECIMAL_10_2 OR qvn_decimal_check(\"Total\", 10, 2)') > 0, "
        "instr(sql, '\"Serie\" = '''' COLLATE QVN_SHAPE_CHAR_3 OR qvn_pad_check(\"Serie\", 3)') > 0, "
        "instr(sql, '\"Nota\" = '''' COLLATE QVN_SHAPE_VARCHAR_5 OR qvn_column_check(\"Nota\", ''varchar'', 5)') > 0, "
        "instr(sql, 'CHECK (\"Nota\" <> ''nada'')') > 0 FROM sqlite_schema WHERE name = 'CAB'; "
        "SELECT sql FROM sqlite_schema WHERE name = 'OTRA'; PRAGMA user_version");
    EXPECT_EQ(found, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                  QStringLiteral("1"), QStringLiteral("CREATE TABLE \"OTRA\" (\"K\" INTEGER NULL)"),
                                  QStringLiteral("4")}));
}

TEST_F(EngineTest, RegisteredFunctionsReturnIntegersOfAnyWidthAsNumbers)
{
    const QVariantList results = {QVariant::fromValue<short>(-7), QVariant::fromValue<ushort>(7),
                                  QVariant::fromValue<long>(7), QVariant::fromValue<signed char>(7)};
    for (const QVariant &result : results) {
        Registry::RegisterScalarFunction(QStringLiteral("fnPrueba_Entero"), 0,
                                         [result](const QVariantList &) { return result; });
        auto s = a_->Prepare(QStringLiteral("SELECT dbo.fnPrueba_Entero() + 1"));
        s->Execute();
        ASSERT_TRUE(s->Next());
        EXPECT_EQ(s->Value(0).toLongLong(), result.toLongLong() + 1) << result.typeName();
        EXPECT_EQ(s->Column(0).type, QMetaType::Int) << result.typeName();
    }
}

// A function's argument list is reused from row to row: what a call kept of its arguments, and
// the arguments of a call whose own SQL calls the same function again, stay as they were.
TEST_F(EngineTest, RegisteredFunctionsKeepEachCallsArguments)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'uno'), (2, NULL), (3, 'tres')"));
    std::vector<QVariantList> kept;
    Registry::RegisterScalarFunction(QStringLiteral("fnPrueba_Guarda"), 2, [&](const QVariantList &args) {
        kept.push_back(args);
        return QVariant(args[1]);
    });
    auto s = a_->Prepare(QStringLiteral("SELECT dbo.fnPrueba_Guarda(V, K) FROM T ORDER BY K"));
    s->Execute();
    while (s->Next()) {
    }
    const std::vector<QVariantList> expected = {
        {QStringLiteral("uno"), 1LL}, {QVariant(), 2LL}, {QStringLiteral("tres"), 3LL}};
    EXPECT_EQ(kept, expected);

    // n * 10 + the same function of n - 1, read through SQL on the calling connection
    Registry::RegisterReadingScalarFunction(
        QStringLiteral("fnPrueba_Anidada"), 1, [](Connection &c, const QVariantList &args) -> QVariant {
            const qlonglong n = args[0].toLongLong();
            if (n <= 0)
                return 0;
            auto inner = c.Prepare(QStringLiteral("SELECT dbo.fnPrueba_Anidada(:N)"));
            inner->Bind(0, n - 1);
            inner->Execute();
            const qlonglong below = inner->Next() ? inner->Value(0).toLongLong() : -1000;
            return args[0].toLongLong() * 10 + below;
        });
    auto nested = a_->Prepare(QStringLiteral("SELECT K, dbo.fnPrueba_Anidada(K) FROM T ORDER BY K"));
    nested->Execute();
    for (const qlonglong sum : {10, 30, 60}) {
        ASSERT_TRUE(nested->Next());
        EXPECT_EQ(nested->Value(1).toLongLong(), sum) << nested->Value(0).toInt();
    }

    // a failing call leaves the list free for the next statement
    Registry::RegisterScalarFunction(QStringLiteral("fnPrueba_Falla"), 1, [](const QVariantList &args) -> QVariant {
        if (args[0].toLongLong() == 2)
            throw std::runtime_error("falla");
        return args[0];
    });
    EXPECT_THROW(
        {
            auto f = a_->Prepare(QStringLiteral("SELECT dbo.fnPrueba_Falla(K) FROM T ORDER BY K"));
            f->Execute();
            while (f->Next()) {
            }
        },
        SqlError);
    auto again = a_->Prepare(QStringLiteral("SELECT SUM(dbo.fnPrueba_Falla(K)) FROM T WHERE K <> 2"));
    again->Execute();
    ASSERT_TRUE(again->Next());
    EXPECT_EQ(again->Value(0).toLongLong(), 4);
}

// A column nothing but its values types is typed by each run's first value, its description kept from
// run to run only while that value is of the same kind.
TEST_F(EngineTest, AColumnTypedByItsFirstValueFollowsEachRunsFirstValue)
{
    Registry::RegisterScalarFunction(QStringLiteral("fnPrueba_Eco"), 1,
                                     [](const QVariantList &args) { return args[0]; });
    auto s = a_->Prepare(QStringLiteral("SELECT dbo.fnPrueba_Eco(?)"));
    const std::vector<std::tuple<QVariant, QMetaType::Type>> cases = {
        {7, QMetaType::Int},
        {8, QMetaType::Int},
        {QStringLiteral("abc"), QMetaType::QString},
        {2.5, QMetaType::Double},
        {QVariant(QMetaType::fromType<QString>()), QMetaType::QString},
        {9, QMetaType::Int},
        {QByteArray("\x01\x02", 2), QMetaType::QByteArray}};
    for (const auto &[value, type] : cases) {
        s->Bind(0, value);
        s->Execute();
        ASSERT_TRUE(s->Next());
        EXPECT_EQ(s->Column(0).type, type) << value.toString().toStdString();
        EXPECT_EQ(s->Value(0), value) << value.toString().toStdString();
    }
}

// The same for such a column beside declared ones: its own first value decides, whatever theirs are.
TEST_F(EngineTest, AColumnTypedByItsFirstValueBesideDeclaredOnesFollowsItsOwnFirstValue)
{
    Registry::RegisterScalarFunction(QStringLiteral("fnPrueba_Eco"), 1,
                                     [](const QVariantList &args) { return args[0]; });
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'a')"));
    auto s = a_->Prepare(QStringLiteral("SELECT K, V, dbo.fnPrueba_Eco(?) FROM T"));
    const std::vector<std::tuple<QVariant, QMetaType::Type>> cases = {{7, QMetaType::Int},
                                                                      {QStringLiteral("abc"), QMetaType::QString},
                                                                      {2.5, QMetaType::Double},
                                                                      {9, QMetaType::Int}};
    for (const auto &[value, type] : cases) {
        s->Bind(0, value);
        s->Execute();
        ASSERT_TRUE(s->Next());
        EXPECT_EQ(s->Value(0), 1);
        EXPECT_EQ(s->Column(2).type, type) << value.toString().toStdString();
        EXPECT_EQ(s->Value(2), value) << value.toString().toStdString();
    }
}

// A statement keeps what each column gave last by the text it was read of: a text read again gives the
// value of that text in the column's type of this run, and never the value of another text.
TEST_F(EngineTest, TheSameStoredTextReadAgainGivesItsValueInTheColumnsTypeOfTheRun)
{
    a_->Execute(QStringLiteral("CREATE TABLE L (N INT NOT NULL, C VARCHAR(10) NULL, F DATETIME NULL, "
                               "I DECIMAL(12, 2) NULL)"));
    a_->Execute(QStringLiteral(
        "INSERT INTO L VALUES (1, 'A-001', '2025-03-03', 1.5), (2, 'A-002', '2025-03-03', 1.5), (3, 'A-001', "
        "'2025-03-04', 2.5), (4, NULL, NULL, NULL), (5, '', '2025-03-04', 2.5), (6, 'A-002', '2025-03-03', 0)"));
    using qvn::Decimal;
    const auto date = [](int day) { return QDateTime(QDate(2025, 3, day), QTime(0, 0)); };
    const auto amount = [](const char *text) {
        return QVariant::fromValue(Decimal::Parse(QString::fromLatin1(text)).value());
    };
    const std::vector<std::array<QVariant, 3>> rows = {{QStringLiteral("A-001"), date(3), amount("1.50")},
                                                       {QStringLiteral("A-002"), date(3), amount("1.50")},
                                                       {QStringLiteral("A-001"), date(4), amount("2.50")},
                                                       {QVariant(QMetaType::fromType<QString>()),
                                                        QVariant(QMetaType::fromType<QDateTime>()),
                                                        QVariant(QMetaType::fromType<Decimal>())},
                                                       {QStringLiteral(""), date(4), amount("2.50")},
                                                       {QStringLiteral("A-002"), date(3), amount("0.00")}};
    auto s = a_->Prepare(QStringLiteral("SELECT C, F, I FROM L ORDER BY N"));
    for (int run = 0; run < 2; ++run) {
        s->Execute();
        for (size_t k = 0; k < rows.size(); ++k) {
            ASSERT_TRUE(s->Next());
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(s->Value(i).typeId(), rows[k][i].typeId()) << "row " << k << ", column " << i;
                EXPECT_EQ(s->Value(i), rows[k][i]) << "row " << k << ", column " << i;
                EXPECT_EQ(s->Value(i).isNull(), rows[k][i].isNull()) << "row " << k << ", column " << i;
            }
        }
        EXPECT_FALSE(s->Next());
    }

    // A column typed by its first value: "5" read as a number in a run whose first value was one, and as
    // the text it is in the next run, whose first value is a text.
    Registry::RegisterScalarFunction(QStringLiteral("fnPrueba_Eco"), 1,
                                     [](const QVariantList &args) { return args[0]; });
    auto typed = a_->Prepare(QStringLiteral("SELECT dbo.fnPrueba_Eco(?) UNION ALL SELECT dbo.fnPrueba_Eco('5')"));
    const std::vector<std::tuple<QVariant, QVariant>> runs = {
        {7, 5}, {QStringLiteral("abc"), QStringLiteral("5")}, {8, 5}};
    for (const auto &[first, second] : runs) {
        typed->Bind(0, first);
        typed->Execute();
        ASSERT_TRUE(typed->Next());
        EXPECT_EQ(typed->Value(0), first);
        ASSERT_TRUE(typed->Next());
        EXPECT_EQ(typed->Value(0).typeId(), second.typeId()) << first.toString().toStdString();
        EXPECT_EQ(typed->Value(0), second) << first.toString().toStdString();
    }
}

// A column whose texts keep changing is read for a while without looking at the value kept: whatever the order of
// changes, repeats, NULLs and texts too long to keep, every row gives its own value, in every run.
TEST_F(EngineTest, AColumnWhoseTextsKeepChangingGivesEachRowItsOwnValue)
{
    a_->Execute(QStringLiteral("CREATE TABLE M (N INT NOT NULL, C VARCHAR(60) NULL, I DECIMAL(12, 2) NULL)"));
    const QString largo = QString(45, u'x'), otroLargo = QString(45, u'y');
    const QVariant nulo{QMetaType::fromType<QString>()};
    QVariantList distintos;
    for (int k = 0; k < 70; ++k)
        distintos << QStringLiteral("A-%1").arg(k, 3, 10, QLatin1Char('0'));
    QVariantList alternos;
    for (int k = 0; k < 20; ++k)
        alternos << (k % 2 ? QStringLiteral("B") : QStringLiteral("A"));
    const QVariantList primeroOtraVez = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                         QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                         QStringLiteral("G"), QStringLiteral("A"), QStringLiteral("A"),
                                         QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")};
    const struct
    {
        const char *nombre;
        QVariantList textos;
    } casos[] = {
        {"every row its own", distintos + distintos.mid(0, 5)},
        {"changes, then the first again", primeroOtraVez},
        {"Nulls between",
         {QStringLiteral("A"), nulo, QStringLiteral("B"), nulo, QStringLiteral("B"), QStringLiteral("B"), nulo,
          QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("A")}},
        {"texts too long to keep",
         {largo, QStringLiteral("A"), otroLargo, largo, QStringLiteral("A"), QStringLiteral("A"), largo, largo,
          otroLargo, QStringLiteral("A")}},
        {"alternate", alternos},
    };
    using qvn::Decimal;
    const auto importe = [](int k) {
        return k % 6 == 5 ? QVariant(QMetaType::fromType<Decimal>())
                          : QVariant::fromValue(Decimal::FromUnits((k * 7) % 5 * 100 + 25, 2));
    };
    auto inserta = a_->Prepare(QStringLiteral("INSERT INTO M VALUES (?, ?, ?)"));
    auto lee = a_->Prepare(QStringLiteral("SELECT C, I FROM M ORDER BY N"));
    for (const auto &caso : casos) {
        a_->Execute(QStringLiteral("DELETE FROM M"));
        for (int k = 0; k < caso.textos.size(); ++k) {
            inserta->Bind(0, k);
            inserta->Bind(1, caso.textos[k]);
            inserta->Bind(2, importe(k));
            inserta->Execute();
        }
        for (int run = 0; run < 2; ++run) {
            lee->Execute();
            for (int k = 0; k < caso.textos.size(); ++k) {
                ASSERT_TRUE(lee->Next()) << caso.nombre;
                const QVariant texto = lee->Value(0), cantidad = lee->Value(1);
                EXPECT_EQ(texto, caso.textos[k]) << caso.nombre << ", run " << run << ", row " << k;
                EXPECT_EQ(texto.isNull(), caso.textos[k].isNull()) << caso.nombre << ", row " << k;
                EXPECT_EQ(cantidad, importe(k)) << caso.nombre << ", run " << run << ", row " << k;
                EXPECT_EQ(cantidad.isNull(), importe(k).isNull()) << caso.nombre << ", row " << k;
            }
            EXPECT_FALSE(lee->Next()) << caso.nombre;
        }
    }
}

// A row read whole gives each column's value, whether the statement reads its own rows, a dynamic text's, or the
// rows it kept when a schema change made it let go of its file; a column past its own is Null.
TEST_F(EngineTest, ARowReadWholeGivesEachColumnsValue)
{
    a_->Execute(QStringLiteral("CREATE TABLE R (N INT NOT NULL, C VARCHAR(10) NULL, I DECIMAL(12, 2) NULL)"));
    a_->Execute(QStringLiteral("INSERT INTO R VALUES (1, 'A', 1.5), (2, 'A', NULL), (3, NULL, 2.25), (4, 'B', 2.25)"));
    using qvn::Decimal;
    const auto importe = [](qint64 centimos) { return QVariant::fromValue(Decimal::FromUnits(centimos, 2)); };
    const QVariant sinTexto{QMetaType::fromType<QString>()}, sinImporte{QMetaType::fromType<Decimal>()};
    const std::vector<QVariantList> filas = {{1, QStringLiteral("A"), importe(150), QVariant()},
                                             {2, QStringLiteral("A"), sinImporte, QVariant()},
                                             {3, sinTexto, importe(225), QVariant()},
                                             {4, QStringLiteral("B"), importe(225), QVariant()}};
    const auto comprueba = [&filas](Statement &s, size_t desde, const char *caso) {
        for (size_t k = desde; k < filas.size(); ++k) {
            ASSERT_TRUE(s.Next()) << caso << ", row " << k;
            QVariantList fila(4);
            s.ReadRow(fila.data(), 4);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(fila[i].typeId(), filas[k][i].typeId()) << caso << ", row " << k << ", column " << i;
                EXPECT_EQ(fila[i], filas[k][i]) << caso << ", row " << k << ", column " << i;
                EXPECT_EQ(fila[i].isNull(), filas[k][i].isNull()) << caso << ", row " << k << ", column " << i;
            }
        }
        EXPECT_FALSE(s.Next()) << caso;
    };
    for (const char *texto : {"SELECT N, C, I FROM R ORDER BY N", "EXEC ('SELECT N, C, I FROM R ORDER BY N')"}) {
        auto s = a_->Prepare(QString::fromLatin1(texto));
        for (int run = 0; run < 2; ++run) {
            s->Execute();
            comprueba(*s, 0, texto);
        }
    }
    auto guardada = a_->Prepare(QStringLiteral("SELECT N, C, I FROM R ORDER BY N"));
    guardada->Execute();
    ASSERT_TRUE(guardada->Next());
    a_->Execute(QStringLiteral("ALTER TABLE T ADD Z INT NULL"));
    QVariantList primera(4);
    guardada->ReadRow(primera.data(), 4);
    EXPECT_EQ(primera, filas[0]);
    comprueba(*guardada, 1, "kept by a schema change");
}

// Past SQLite's limit of bound values, and where binding them all would cost time quadratic in their number.
TEST_F(EngineTest, TextsWithManyLiteralsRunWithTheirValues)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'uno'), (2, 'dos'), (3, 'it''s')"));
    auto count = [&](const QString &sql) {
        auto s = a_->Prepare(sql);
        s->Execute();
        return s->Next() ? s->Value(0).toInt() : -1;
    };
    QStringList numbers, texts;
    for (int i = 2; i < 40000; ++i) {
        numbers << QString::number(i);
        texts << QStringLiteral("'it''s%1'").arg(i);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T WHERE K IN (%1)").arg(numbers.join(QLatin1Char(',')))), 2);
    texts << QStringLiteral("'IT''S'") << QStringLiteral("'?1'");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T WHERE V IN (%1)").arg(texts.join(QLatin1Char(',')))), 1);
    for (QString &n : numbers) // the same shape, other values
        n = QString::number(n.toInt() + 100000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T WHERE K IN (%1)").arg(numbers.join(QLatin1Char(',')))), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T WHERE K IN (?, %1) AND V <> '?2'")
                        .arg(numbers.join(QLatin1Char(',')))),
              0);
}

// Texts of one shape past the bounds of the session's caches (texts lately seen, exact texts): each runs
// with its own values, one that comes again gives the same answer, and a literal of another kind in the
// same place makes a shape of its own.
TEST_F(EngineTest, TextsOfOneShapeRunWithTheirOwnValues)
{
    constexpr int kTexts = 5000;
    a_->BeginTransaction();
    for (int k = 1; k <= kTexts; ++k)
        a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (%1, 'v''%2')").arg(k).arg(k % 97));
    a_->Commit();
    auto value = [&](const QString &sql) {
        auto s = a_->Prepare(sql);
        s->Execute();
        return s->Next() ? s->Value(0) : QVariant();
    };
    for (int k : {1, 2, 1000, 4999, 5000, 2, 2, 1000})
        EXPECT_EQ(value(QStringLiteral("SELECT V FROM T WHERE K = %1").arg(k)).toString(),
                  QStringLiteral("v'%1").arg(k % 97))
            << k;
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(K) FROM T")).toLongLong(), qint64(kTexts) * (kTexts + 1) / 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T WHERE V = 'v''5'")).toInt(), 52);
    EXPECT_EQ(value(QStringLiteral("SELECT V FROM T WHERE K = '17'")).toString(), QStringLiteral("v'17"));
}

// Texts run one after another, each most often the one before but for its literals: each keeps its own
// values, the kinds of its literals (and so its columns' types) and which of them repeat.
TEST_F(EngineTest, TextsRunInTurnKeepTheirOwnLiterals)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'x')"));
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (2, 'y')"));
    const struct
    {
        const char *sql;
        const char *value;
        const char *declaredType;
    } cases[] = {
        {"SELECT 7", "7", "int"},
        {"SELECT 8", "8", "int"},
        {"SELECT 'abc'", "abc", "varchar"},
        {"SELECT 'it''s'", "it's", "varchar"},
        {"SELECT 7", "7", "int"},
        {"SELECT 1.5", "1.5", "decimal"},
        {"SELECT 22.75", "22.75", "decimal"},
        {"SELECT 9", "9", "int"},
        {"SELECT V FROM T WHERE K = 1", "x", "varchar"},
        {"SELECT V FROM T WHERE K = 2", "y", "varchar"},
        {"SELECT V FROM T WHERE K = '1'", "x", "varchar"},
        {"SELECT COUNT(*) FROM T WHERE V = 'x' OR V = 'x'", "1", "int"},
        {"SELECT COUNT(*) FROM T WHERE V = 'x' OR V = 'y'", "2", "int"},
        {"SELECT COUNT(*) FROM T WHERE V = 'y' OR V = 'y'", "1", "int"},
        {"SELECT COUNT(*) FROM T WHERE V=N'x' OR K=2", "2", "int"},
        {"SELECT COUNT(*) FROM T WHERE V='x' OR K=2", "2", "int"},
        {"SELECT COUNT(*) FROM T WHERE V='z' OR K=1.0", "1", "int"},
    };
    for (const auto &c : cases) {
        auto s = a_->Prepare(QString::fromUtf8(c.sql));
        s->Execute();
        ASSERT_TRUE(s->Next()) << c.sql;
        EXPECT_EQ(s->Value(0).toString(), QString::fromUtf8(c.value)) << c.sql;
        EXPECT_EQ(s->Column(0).declaredType, QString::fromUtf8(c.declaredType)) << c.sql;
    }
}

// More texts than the session keeps at hand, run in turn round after round as a document's lines run theirs:
// texts of one length that differ only in a word or a literal, each from its own buffer or from one changed in
// place, each give their own answer, the first round and every later one alike.
TEST_F(EngineTest, TextsOfOneLengthRunInTurnGiveTheirOwnAnswers)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'x'), (2, 'y'), (3, 'z')"));
    const struct
    {
        const char *sql;
        const char *value;
    } cases[] = {
        {"SELECT MAX(K) FROM T", "3"},          {"SELECT MIN(K) FROM T", "1"},
        {"SELECT SUM(K) FROM T", "6"},          {"SELECT AVG(K) FROM T", "2"},
        {"SELECT V FROM T WHERE K = 1", "x"},   {"SELECT V FROM T WHERE K = 2", "y"},
        {"SELECT V FROM T WHERE K = 3", "z"},   {"SELECT K FROM T WHERE V = 'x'", "1"},
        {"SELECT K FROM T WHERE V = 'y'", "2"}, {"SELECT K FROM T WHERE V = 'z'", "3"},
        {"SELECT MAX(V) FROM T", "z"},          {"SELECT MIN(V) FROM T", "x"},
    };
    auto value = [&](const QString &sql) {
        auto s = a_->Prepare(sql);
        s->Execute();
        return s->Next() ? s->Value(0).toString() : QStringLiteral("(no row)");
    };
    for (int round = 0; round < 3; ++round)
        for (const auto &c : cases)
            EXPECT_EQ(value(QString::fromUtf8(c.sql)), QString::fromUtf8(c.value)) << c.sql << " round " << round;
    QString sql = QStringLiteral("SELECT V FROM T WHERE K = 0");
    sql.detach();
    for (const char k : {'1', '2', '3', '2', '1'}) {
        sql[sql.size() - 1] = QLatin1Char(k);
        EXPECT_EQ(value(sql), QString(QChar(u'x' + (k - '1')))) << sql.toStdString();
    }
}

// A text whose translation follows its columns' types (strings joined, numbers added) is translated again
// after the table changes, however lately it was run.
TEST_F(EngineTest, ATextRunLatelyFollowsItsTablesNewColumns)
{
    const QString sum = QStringLiteral("SELECT A + B FROM S");
    const struct
    {
        const char *create;
        const char *insert;
        const char *value;
    } cases[] = {
        {"CREATE TABLE S (A INT NULL, B INT NULL)", "INSERT INTO S VALUES (1, 2)", "3"},
        {"CREATE TABLE S (A VARCHAR(5) NULL, B VARCHAR(5) NULL)", "INSERT INTO S VALUES ('1', '2')", "12"},
        {"CREATE TABLE S (A INT NULL, B INT NULL)", "INSERT INTO S VALUES (4, 5)", "9"},
    };
    for (const auto &c : cases) {
        a_->Execute(QStringLiteral("IF OBJECT_ID('S') IS NOT NULL DROP TABLE S"));
        a_->Execute(QString::fromUtf8(c.create));
        a_->Execute(QString::fromUtf8(c.insert));
        auto s = a_->Prepare(sum);
        s->Execute();
        ASSERT_TRUE(s->Next()) << c.create;
        EXPECT_EQ(s->Value(0).toString(), QString::fromUtf8(c.value)) << c.create;
    }
}

// One prepared statement run row after row binds each row's own values: texts short and long, ASCII
// and not, empty, and numbers at the edges of their types.
TEST_F(EngineTest, BoundValuesTravelExactlyRowAfterRow)
{
    a_->Execute(QStringLiteral("CREATE TABLE B (K INTEGER NOT NULL, V NVARCHAR(MAX) NULL, N BIGINT NULL, "
                               "D FLOAT NULL, CONSTRAINT B_Clave1 PRIMARY KEY (K))"));
    const std::vector<std::tuple<QVariant, qint64, double>> rows = {
        {QString(), 0, 0.0},
        {QStringLiteral("a"), 1, 0.1},
        {QString(256, u'x'), std::numeric_limits<qint64>::max(), -2.5},
        {QString(257, u'y'), std::numeric_limits<qint64>::min(), 1e300},
        {QStringLiteral("A\u00f1o \u00f1 \u20ac o'clock"), -1, 3.0},
        {QString(255, u'z') + QStringLiteral("\u00e9"), 42, 0.25},
        {QString::fromUtf16(u"\U0001D11E"), std::numeric_limits<int>::max(), 7.0},
        {QVariant(), 5, 5.5},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), 6, 6.5},
        {QString(), 7, 7.5},
        {QVariant(QMetaType::fromType<QString>()), 8, 8.5}, // a Null of the type
        {QVariant::fromValue<QObject *>(nullptr), 9, 9.5},  // a null pointer
    };
    auto insert = a_->Prepare(QStringLiteral("INSERT INTO B (K, V, N, D) VALUES (:K, :V, :N, :D)"));
    for (size_t k = 0; k < rows.size(); ++k) {
        insert->Bind(0, static_cast<int>(k));
        insert->Bind(1, std::get<0>(rows[k]));
        insert->Bind(2, std::get<1>(rows[k]));
        insert->Bind(3, std::get<2>(rows[k]));
        insert->Execute();
    }
    auto select = a_->Prepare(QStringLiteral("SELECT V, N, D FROM B ORDER BY K"));
    select->Execute();
    for (const auto &[text, number, real] : rows) {
        ASSERT_TRUE(select->Next());
        EXPECT_EQ(select->Value(0).isNull(), text.isNull()) << text.toString().toStdString();
        EXPECT_EQ(select->Value(0).toString(), text.toString());
        EXPECT_EQ(select->Value(1).toLongLong(), number);
        EXPECT_EQ(select->Value(2).toDouble(), real);
    }
    EXPECT_FALSE(select->Next());
}

// A text column's stored values come back as stored: an empty text is empty but no NULL, a NULL is a null
// text, whichever comes first.
TEST_F(EngineTest, StoredTextsReadBackEmptyApartFromNull)
{
    a_->Execute(QStringLiteral("CREATE TABLE E (K INT, V VARCHAR(10) NULL)"));
    const struct
    {
        const char *stored; // nullptr: NULL
        bool null;
    } cases[] = {{"", false}, {nullptr, true}, {"a", false}, {"", false}, {" ", false}, {nullptr, true}, {"", false}};
    for (int k = 0; k < int(std::size(cases)); ++k)
        a_->Execute(QStringLiteral("INSERT INTO E VALUES (?, ?)"),
                    {k, cases[k].stored ? QVariant(QString::fromUtf8(cases[k].stored)) : QVariant()});
    auto s = a_->Prepare(QStringLiteral("SELECT V FROM E ORDER BY K"));
    s->Execute();
    for (const auto &c : cases) {
        const QString expected = c.stored ? QString::fromUtf8(c.stored) : QString();
        ASSERT_TRUE(s->Next());
        const QVariant read = s->Value(0);
        EXPECT_EQ(read.typeId(), QMetaType::QString) << c.stored;
        EXPECT_EQ(read.toString().isNull(), c.null) << (c.stored ? c.stored : "NULL");
        EXPECT_EQ(read.toString(), expected) << (c.stored ? c.stored : "NULL");
    }
    EXPECT_FALSE(s->Next());
}

// Texts come back as written whatever their characters and wherever in the text the first one beyond ASCII
// stands, read from a column or into a batch's variable.
TEST_F(EngineTest, StoredTextsReadBackAsWrittenWhateverTheirCharacters)
{
    a_->Execute(QStringLiteral("CREATE TABLE E (K INT, V VARCHAR(40) NULL)"));
    const QString cases[] = {QStringLiteral("Tornillo 12"),
                             QStringLiteral("Añil"),
                             QStringLiteral("ABCDEFGHñ"),
                             QStringLiteral("ABCDEFGHIJKLMNOPé"),
                             QStringLiteral("ñABCDEFGHIJKLMNOP"),
                             QStringLiteral("12345678"),
                             QStringLiteral("€ 5"),
                             QStringLiteral("ABCDEFG日本")};
    for (int k = 0; k < int(std::size(cases)); ++k)
        a_->Execute(QStringLiteral("INSERT INTO E VALUES (?, ?)"), {k, cases[k]});
    auto s = a_->Prepare(QStringLiteral("SELECT V FROM E ORDER BY K"));
    s->Execute();
    for (const QString &text : cases) {
        ASSERT_TRUE(s->Next());
        EXPECT_EQ(s->Value(0).toString(), text);
    }
    EXPECT_FALSE(s->Next());
    auto batch = a_->Prepare(QStringLiteral("DECLARE @v VARCHAR(40)\nSELECT @v = V FROM E WHERE K = ?\nSELECT @v"));
    for (int k = 0; k < int(std::size(cases)); ++k) {
        batch->Bind(0, k);
        batch->Execute();
        ASSERT_TRUE(batch->Next());
        EXPECT_EQ(batch->Value(0).toString(), cases[k]);
    }
}

// Each table a text names is described by its own columns, whichever table was described before it in the session.
TEST_F(EngineTest, EachTableATextNamesIsReadWithItsOwnColumns)
{
    const QString sums[] = {QStringLiteral("SELECT A + B FROM S1"), QStringLiteral("SELECT A + B FROM S2"),
                            QStringLiteral("SELECT A + B FROM S3")};
    a_->Execute(QStringLiteral("CREATE TABLE S1 (A INT NULL, B INT NULL)"));
    a_->Execute(QStringLiteral("CREATE TABLE S2 (A VARCHAR(5) NULL, B VARCHAR(5) NULL)"));
    a_->Execute(QStringLiteral("CREATE TABLE S3 (B INT NULL, A INT NULL)"));
    for (const char *table : {"S1", "S2", "S3"})
        a_->Execute(QStringLiteral("INSERT INTO %1 (A, B) VALUES (1, 2)").arg(QLatin1String(table)));
    const char *expected[] = {"3", "12", "3"};
    for (int i = 0; i < int(std::size(sums)); ++i) {
        auto s = a_->Prepare(sums[i]);
        s->Execute();
        ASSERT_TRUE(s->Next()) << sums[i].toStdString();
        EXPECT_EQ(s->Value(0).toString(), QString::fromUtf8(expected[i])) << sums[i].toStdString();
    }
}

// A text bound to a query stays its value while the query is read, whatever the statement or others bind meanwhile.
TEST_F(EngineTest, BoundTextsHoldWhileTheirQueryIsRead)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'uno'), (2, 'dos'), (3, 'uno'), (4, 'tres')"));
    const QString sql = QStringLiteral("SELECT K, :V FROM T WHERE V = :V ORDER BY K");
    auto first = a_->Prepare(sql);
    first->Bind(0, QStringLiteral("UNO"));
    first->Execute();
    ASSERT_TRUE(first->Next());
    auto second = a_->Prepare(sql);
    second->Bind(0, QStringLiteral("tres"));
    second->Execute();
    ASSERT_TRUE(second->Next());
    EXPECT_EQ(second->Value(0).toInt(), 4);
    EXPECT_EQ(second->Value(1).toString(), QStringLiteral("tres"));
    first->Bind(0, QStringLiteral("dos")); // for its next run
    QList<int> keys;
    do {
        keys << first->Value(0).toInt();
        EXPECT_EQ(first->Value(1).toString(), QStringLiteral("UNO"));
    } while (first->Next());
    EXPECT_EQ(keys, (QList<int>{1, 3}));
    first->Execute();
    ASSERT_TRUE(first->Next());
    EXPECT_EQ(first->Value(0).toInt(), 2);
    EXPECT_EQ(first->Value(1).toString(), QStringLiteral("dos"));
    EXPECT_FALSE(first->Next());
    // A text too long for its column is refused, bound or not.
    auto insert = a_->Prepare(QStringLiteral("INSERT INTO T (K, V) VALUES (:K, :V)"));
    insert->Bind(0, 5);
    insert->Bind(1, QString(11, u'x'));
    try {
        insert->Execute();
        ADD_FAILURE() << "a text longer than its column was stored";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::Conversion);
    }
    insert->Bind(1, QString(10, u'x'));
    insert->Execute();
    EXPECT_EQ(Count(*a_), 5);
}

// A statement run again binds only the values it was given since: each run still writes what a statement
// prepared for it alone, bound whole, writes, whichever statements of the same text ran between, whatever
// value of another kind (NULL, an empty text, 0, 0.0) replaced an equal-looking one, and in the date format
// of the run.
TEST_F(EngineTest, AStatementRunAgainWritesWhatAFreshOneWould)
{
    a_->Execute(QStringLiteral("CREATE TABLE R (K INTEGER NOT NULL, V VARCHAR(20) NULL, N INT NULL, D FLOAT NULL, "
                               "I DECIMAL(12,2) NULL, F DATETIME NULL, CONSTRAINT R_Clave1 PRIMARY KEY (K))"));
    a_->Execute(QStringLiteral("CREATE TABLE E (K INTEGER NOT NULL, V VARCHAR(20) NULL, N INT NULL, D FLOAT NULL, "
                               "I DECIMAL(12,2) NULL, F DATETIME NULL, CONSTRAINT E_Clave1 PRIMARY KEY (K))"));
    const QString columns = QStringLiteral(" (K, V, N, D, I, F) VALUES (?, ?, ?, ?, ?, ?)");
    const QString insert = QStringLiteral("INSERT INTO R") + columns;
    // Each run: which statement runs (0, 1: two kept all along; 2: one made for the run), the date format, and
    // the values given to it (column, value); the others are those it was given before.
    struct Run
    {
        int statement;
        const char *dateFormat;
        std::vector<std::pair<int, QVariant>> given;
    };
    const QVariant none;
    const auto decimal = [](const char *text) {
        return QVariant::fromValue(qvn::Decimal::Parse(QString::fromLatin1(text)).value());
    };
    // a Null of a type holds that type's zero, and binds as Null all the same
    const auto typedNull = [](QMetaType type) { return QVariant(type); };
    const QMetaType decimalType = QMetaType::fromType<qvn::Decimal>();
    const std::vector<Run> runs = {
        {0, "mm/dd/yyyy", {{1, QStringLiteral("a")}, {2, 7}, {3, 1.5}, {4, QStringLiteral("12.5")}, {5, none}}},
        {0, "mm/dd/yyyy", {{1, QStringLiteral("a")}, {2, 7}}},
        {1, "mm/dd/yyyy", {{1, QStringLiteral("b")}, {2, 8}, {3, 2.5}, {4, 3}, {5, QStringLiteral("03/04/2024")}}},
        {0, "mm/dd/yyyy", {{4, 9}}},
        {2, "mm/dd/yyyy", {{2, 1}}},
        {0, "mm/dd/yyyy", {{1, QString()}, {2, 0}, {3, 0.0}, {4, QStringLiteral("0")}}},
        {0, "mm/dd/yyyy", {{1, QStringLiteral("")}, {2, none}, {3, 0}, {4, 0.0}}},
        {0, "mm/dd/yyyy", {{1, none}, {2, QStringLiteral("0")}, {3, -0.0}, {4, none}}},
        {0, "mm/dd/yyyy", {{1, QStringLiteral("0")}, {2, 0LL}, {3, QStringLiteral("0")}, {4, 0}}},
        {1, "mm/dd/yyyy", {{2, true}}},
        {1, "dd/mm/yyyy", {}},
        {0, "mm/dd/yyyy", {{5, QStringLiteral("03/04/2024")}}},
        {0, "dd/mm/yyyy", {}},
        {1, "mm/dd/yyyy", {{1, QStringLiteral("c")}}},
        {0, "mm/dd/yyyy", {{1, QString(30, u'x')}}}, // refused: too long for V
        {0, "mm/dd/yyyy", {{1, QStringLiteral("d")}}},
        {0, "mm/dd/yyyy", {{4, decimal("12.50")}}},
        {0, "mm/dd/yyyy", {{4, decimal("12.5")}}},
        {1, "mm/dd/yyyy", {{4, decimal("3.001")}}},
        {1, "mm/dd/yyyy", {{4, decimal("3")}}},
        {1, "mm/dd/yyyy", {{4, 3}}},
        {0, "mm/dd/yyyy", {{2, typedNull(QMetaType::fromType<int>())}, {4, typedNull(decimalType)}}},
        {0, "mm/dd/yyyy", {{2, 0}, {4, decimal("0")}}},
        {0, "mm/dd/yyyy", {{2, typedNull(QMetaType::fromType<int>())}, {4, typedNull(decimalType)}}},
        {0, "mm/dd/yyyy", {{5, QDateTime(QDate(2024, 3, 4), QTime(10, 0))}}},
        {0, "mm/dd/yyyy", {{5, QDateTime(QDate(2024, 3, 4), QTime(10, 0))}}},
        {0, "mm/dd/yyyy", {{5, QDateTime(QDate(2024, 3, 4), QTime(10, 0, 0, 1))}}},
        {0, "mm/dd/yyyy", {{5, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0, 1))}}},
        {0, "mm/dd/yyyy", {{5, QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0, 1), Qt::UTC)}}},
        {0, "mm/dd/yyyy", {{5, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0, 1), Qt::OffsetFromUTC, 3600)}}},
        {0, "mm/dd/yyyy", {{5, typedNull(QMetaType::fromType<QDateTime>())}}},
        {0, "mm/dd/yyyy", {{5, QDateTime()}}},
        {1, "mm/dd/yyyy", {{5, QDate(2024, 3, 4)}}},
        {1, "mm/dd/yyyy", {{5, QDate(2024, 3, 5)}}},
        {1, "mm/dd/yyyy", {{5, QTime(10, 0)}}},
        {1, "mm/dd/yyyy", {{5, QTime(10, 0, 1)}}},
    };
    std::array<std::shared_ptr<Statement>, 2> kept = {a_->Prepare(insert), a_->Prepare(insert)};
    std::array<QVariantList, 3> values;
    values.fill(QVariantList(6));
    const auto write = [](Statement &statement, const QVariantList &row) {
        for (int i = 0; i < row.size(); ++i)
            statement.Bind(i, row[i]);
        statement.Execute();
    };
    for (size_t k = 0; k < runs.size(); ++k) {
        const Run &run = runs[k];
        ConnectionOptions options = a_->Options();
        options.dateFormat = QString::fromLatin1(run.dateFormat);
        a_->SetOptions(options);
        std::shared_ptr<Statement> statement =
            run.statement < 2 ? kept[static_cast<size_t>(run.statement)] : a_->Prepare(insert);
        QVariantList &row = values[static_cast<size_t>(run.statement)];
        row[0] = static_cast<int>(k);
        statement->Bind(0, row[0]);
        for (const auto &[column, value] : run.given) {
            row[column] = value;
            statement->Bind(column, value);
        }
        bool refused = false;
        try {
            statement->Execute();
        } catch (const SqlError &) {
            refused = true;
        }
        bool refusedAlone = false;
        try {
            write(*a_->Prepare(QStringLiteral("INSERT INTO E") + columns), row);
        } catch (const SqlError &) {
            refusedAlone = true;
        }
        EXPECT_EQ(refused, refusedAlone) << "run " << k;
    }
    const auto rows = [this](const char *table) {
        auto s = a_->Prepare(QStringLiteral("SELECT K, V, N, D, I, F, ISNULL(V, '?'), DATALENGTH(V) FROM ") +
                             QLatin1String(table) + QStringLiteral(" ORDER BY K"));
        s->Execute();
        QList<QVariantList> read;
        while (s->Next()) {
            QVariantList row;
            for (int i = 0; i < s->ColumnCount(); ++i)
                row << s->Value(i);
            read << row;
        }
        return read;
    };
    const QList<QVariantList> written = rows("R"), expected = rows("E");
    ASSERT_EQ(written.size(), expected.size());
    for (qsizetype k = 0; k < expected.size(); ++k)
        for (qsizetype i = 0; i < expected[k].size(); ++i) {
            EXPECT_EQ(written[k][i].typeId(), expected[k][i].typeId()) << "row " << k << ", column " << i;
            EXPECT_EQ(written[k][i].isNull(), expected[k][i].isNull()) << "row " << k << ", column " << i;
            EXPECT_EQ(written[k][i], expected[k][i]) << "row " << k << ", column " << i;
        }
}

// The same for a query read between runs: each run reads its own values back, of their own kind.
TEST_F(EngineTest, AQueryRunAgainReadsTheValuesOfItsRun)
{
    const QVariantList values = {QVariant(),
                                 QStringLiteral(""),
                                 0,
                                 QStringLiteral("0"),
                                 0.0,
                                 -0.0,
                                 0LL,
                                 true,
                                 QVariant(),
                                 QString(),
                                 QStringLiteral("x"),
                                 QStringLiteral("x"),
                                 7,
                                 QVariant::fromValue(qvn::Decimal::Parse(QStringLiteral("1.50")).value()),
                                 QVariant::fromValue(qvn::Decimal::Parse(QStringLiteral("1.5")).value()),
                                 QVariant::fromValue(qvn::Decimal::Parse(QStringLiteral("2")).value()),
                                 2};
    const QString sql = QStringLiteral("SELECT :V, 1");
    auto kept = a_->Prepare(sql);
    const auto read = [](Statement &s) {
        s.Execute();
        EXPECT_TRUE(s.Next());
        return s.Value(0);
    };
    for (const QVariant &value : values) {
        kept->Bind(0, value);
        auto fresh = a_->Prepare(sql);
        fresh->Bind(0, value);
        const QVariant expected = read(*fresh);
        const QVariant got = read(*kept);
        EXPECT_EQ(got.typeId(), expected.typeId()) << value.toString().toStdString();
        EXPECT_EQ(got, expected) << value.toString().toStdString();
        EXPECT_EQ(std::signbit(got.toDouble()), std::signbit(expected.toDouble()));
    }
}

// Whole number literals are read as the integers they write, up to the largest, whatever type the
// first text of their shape gave the column (an int is never cut to 32 bits).
TEST_F(EngineTest, WholeNumberLiteralsKeepTheirValues)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("007"), QStringLiteral("7")},
        {QStringLiteral("999999999999999999"), QStringLiteral("999999999999999999")},
        {QStringLiteral("9223372036854775807"), QStringLiteral("9223372036854775807")},
        {QStringLiteral("-9223372036854775807"), QStringLiteral("-9223372036854775807")},
    };
    for (const auto &[literal, value] : cases) {
        auto s = a_->Prepare(QStringLiteral("SELECT ") + literal);
        s->Execute();
        ASSERT_TRUE(s->Next()) << literal.toStdString();
        EXPECT_EQ(s->Value(0).toString(), value) << literal.toStdString();
    }
}

TEST_F(EngineTest, SetDateFormatHoldsForTheConnection)
{
    auto month = [](Connection &c) {
        auto s = c.Prepare(QStringLiteral("SELECT MONTH('02/03/2025'), MONTH(:Fecha)"));
        s->Bind(0, QStringLiteral("04/05/2025"));
        s->Execute();
        s->Next();
        return std::pair{s->Value(0).toInt(), s->Value(1).toInt()};
    };
    EXPECT_EQ(month(*a_), std::pair(2, 4));
    a_->Execute(QStringLiteral("SET DATEFORMAT dmy"));
    EXPECT_EQ(a_->Options().dateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(month(*a_), std::pair(3, 5));
    EXPECT_EQ(month(*b_), std::pair(2, 4)); // another connection keeps its own
    a_->Execute(QStringLiteral("SET DATEFORMAT 'mdy';"));
    EXPECT_EQ(month(*a_), std::pair(2, 4));
}

TEST_F(EngineTest, DatabaseNamesNeverLeaveTheDataFolder)
{
    for (const char *name : {"../fuera", "a/b", "", "x y", "C:\\x"})
        EXPECT_THROW(Engine::Instance().CreateDatabase(QString::fromLatin1(name)), SqlError) << name;
    EXPECT_THROW(Engine::Instance().Open(QStringLiteral("NoExiste")), SqlError);
    EXPECT_FALSE(Engine::Instance().DatabaseExists(QStringLiteral("../Empresa")));
    EXPECT_TRUE(Engine::Instance().DatabaseExists(QStringLiteral("empresa")));
    EXPECT_EQ(Engine::Instance().Open(QStringLiteral("msdb"))->DatabaseName(), QStringLiteral("msdb"));
}

TEST_F(EngineTest, MessagesAUserMeetsAreSpanish)
{
    try {
        Engine::Instance().CreateDatabase(QString());
        ADD_FAILURE() << "an empty name was accepted";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("'' no es un nombre de base de datos válido: sólo se admiten letras, "
                                           "dígitos y '_'."));
    }
    // A database that cannot be written.
    EXPECT_TRUE(MakeError(SQLITE_READONLY, QStringLiteral("attempt to write a readonly database"))
                    .text()
                    .startsWith(QStringLiteral("No se puede escribir en la base de datos")));
}

} // namespace

namespace {

TEST_F(EngineTest, CommandTimeoutStopsALongStatement)
{
    ConnectionOptions options;
    options.commandTimeoutMs = 100;
    auto c = Engine::Instance().Open(QStringLiteral("Empresa"), options);
    try {
        // a recursion without a bound: endless
        c->Execute(QStringLiteral(
            "WITH N AS (SELECT 1 AS I UNION ALL SELECT I + 1 FROM N) SELECT COUNT(*) FROM N OPTION (MAXRECURSION 0)"));
        FAIL() << "no timeout";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::Timeout);
        EXPECT_TRUE(e.text().contains(QStringLiteral("tiempo de espera"))) << e.what();
    }
    EXPECT_EQ(Count(*c), 0); // the session is usable again
}

// Another thread stops the running statement (a cancel button's), or the running thread's own watch does
// (a window's cancel key): it fails as cancelled, and what it was writing is undone whole: the statement's
// own rows, or the transaction it ran in.
TEST_F(EngineTest, AStatementStoppedFromAnotherThreadLeavesNothingHalfWritten)
{
    a_->BeginTransaction();
    for (int k = 1; k <= 1000; ++k)
        a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (?)"), {k});
    a_->Commit();
    a_->Execute(QStringLiteral("CREATE TABLE U (N BIGINT NULL)"));
    struct Caso
    {
        const char *sentencia;
        bool transaccion; // a row written before it in the same transaction
    };
    const Caso casos[] = {
        {"SELECT COUNT(*) FROM T a, T b, T c", false},
        {"INSERT INTO U (N) SELECT a.K * 1000000 + b.K * 1000 + c.K FROM T a, T b, T c", false},
        {"INSERT INTO U (N) SELECT a.K * 1000000 + b.K * 1000 + c.K FROM T a, T b, T c", true},
        {"UPDATE T SET V = 'x' WHERE K IN (SELECT a.K FROM T a, T b, T c WHERE a.K + b.K + c.K < 0)", true},
    };
    for (const bool vigilancia : {false, true})
        for (const Caso &caso : casos) {
            SCOPED_TRACE(caso.sentencia);
            SCOPED_TRACE(vigilancia ? "stopped by its own thread's watch" : "stopped from another thread");
            if (caso.transaccion) {
                a_->BeginTransaction();
                a_->Execute(QStringLiteral("INSERT INTO U (N) VALUES (-1)"));
            }
            // Either way it is asked to stop some 150 ms into the run, rows already written.
            std::thread cancelar;
            int preguntas = 0;
            const auto hilo = std::this_thread::get_id();
            if (vigilancia)
                WatchStatements([&] {
                    EXPECT_EQ(std::this_thread::get_id(), hilo);
                    return ++preguntas == 3;
                });
            else
                cancelar = std::thread([this] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    Interrupt(*a_);
                });
            try {
                a_->Execute(QString::fromLatin1(caso.sentencia));
                ADD_FAILURE() << "not stopped";
            } catch (const SqlError &e) {
                EXPECT_EQ(e.kind(), SqlError::Kind::Timeout) << e.what();
                EXPECT_EQ(e.text(), QStringLiteral("Sentencia SQL cancelada por el usuario."));
            }
            if (vigilancia)
                WatchStatements({});
            else
                cancelar.join();
            if (caso.transaccion && a_->InTransaction())
                a_->Rollback(); // a read leaves the transaction to its owner
            EXPECT_FALSE(a_->InTransaction());
            auto filas =
                a_->Prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM U), (SELECT COUNT(*) FROM T WHERE V = 'x')"));
            filas->Execute(); // the session runs the next statement as usual
            ASSERT_TRUE(filas->Next());
            EXPECT_EQ(filas->Value(0).toInt(), 0);
            EXPECT_EQ(filas->Value(1).toInt(), 0);
        }
    Interrupt(*a_); // with nothing running it stops nothing
    EXPECT_EQ(Count(*a_), 1000);
}

TEST_F(EngineTest, ServerTimeComesFromTheClock)
{
    qvn::Clock::Set(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89)));
    auto s = a_->Prepare(QStringLiteral("SELECT GETDATE(), CONVERT(VARCHAR(10), GETDATE(), 103)"));
    s->Execute();
    ASSERT_TRUE(s->Next());
    qvn::Clock::Reset();
    EXPECT_EQ(s->Value(0).toDateTime(), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89)));
    EXPECT_EQ(s->Value(1).toString(), QStringLiteral("04/03/2025"));
    EXPECT_EQ(s->Column(0).declaredType, QStringLiteral("datetime"));
}

// A date column's stored values come back to the millisecond, each field from its own place.
TEST_F(EngineTest, StoredDatesReadBackEachFieldInItsPlace)
{
    a_->Execute(QStringLiteral("CREATE TABLE D (N INT, F DATETIME NULL)"));
    const QDateTime casos[] = {
        QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 123)),   QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1899, 12, 30), QTime(18, 30)),       QDateTime(QDate(1753, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(12, 1, 2, 30)),
    };
    for (int i = 0; i < int(std::size(casos)); ++i)
        a_->Execute(QStringLiteral("INSERT INTO D VALUES (?, ?)"), {i, casos[i]});
    auto s = a_->Prepare(QStringLiteral("SELECT F FROM D ORDER BY N"));
    s->Execute();
    for (const QDateTime &esperada : casos) {
        ASSERT_TRUE(s->Next());
        EXPECT_EQ(s->Value(0).toDateTime(), esperada) << esperada.toString(Qt::ISODateWithMs).toStdString();
    }
    EXPECT_FALSE(s->Next());
}

} // namespace

namespace {

TEST_F(EngineTest, TextParametersMeetingDatesAreReadInTheConnectionsFormat)
{
    a_->Execute(QStringLiteral("CREATE TABLE F (Id INT NULL, Fecha DATETIME NULL)"));
    a_->Execute(QStringLiteral("INSERT INTO F (Id, Fecha) VALUES (1, :F)"), {QStringLiteral("02/03/2024")});
    a_->Execute(QStringLiteral("INSERT INTO F (Id, Fecha) VALUES (2, :F)"),
                {QDateTime(QDate(2024, 2, 3), QTime(12, 0))});
    ConnectionOptions dayFirst;
    dayFirst.dateFormat = QStringLiteral("dd/mm/yyyy");
    auto c = Engine::Instance().Open(QStringLiteral("Empresa"), dayFirst);
    auto s = c->Prepare(QStringLiteral("SELECT Id FROM F WHERE Fecha >= :Desde AND Fecha < :Hasta ORDER BY Id"));
    s->Bind(QStringLiteral("Desde"), QStringLiteral("03/02/2024"));
    s->Bind(QStringLiteral("Hasta"), QStringLiteral("04/02/2024"));
    s->Execute();
    QList<int> ids;
    while (s->Next())
        ids << s->Value(0).toInt();
    EXPECT_EQ(ids, (QList<int>{1, 2}));
}

// A text bound where it meets a DECIMAL column is read as the same text written there as a literal: exactly,
// past the 15 digits a double holds; a text that is no number finds nothing.
TEST_F(EngineTest, TextParametersMeetingDecimalsAreReadAsTheirLiteralsAre)
{
    a_->Execute(QStringLiteral("CREATE TABLE I (Id INT NULL, Importe DECIMAL(18,4) NULL)"));
    a_->Execute(QStringLiteral("INSERT INTO I (Id, Importe) VALUES (1, 12345678901234.5678), "
                               "(2, -12345678901234.5678), (3, 12345678901234.6), (4, 42), (5, 0.5)"));
    const struct
    {
        const char *text;
        QList<int> ids;
    } cases[] = {
        {"12345678901234.5678", {1}},
        {" -12345678901234.5678 ", {2}},
        {"12345678901234.6", {3}},
        {"42", {4}},
        {"0.50", {5}},
        {"no es un importe", {}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QString bound = QStringLiteral("SELECT Id FROM I WHERE Importe = :V ORDER BY Id");
        const QString literal = QStringLiteral("SELECT Id FROM I WHERE Importe = '%1' ORDER BY Id").arg(text);
        for (const QString &sql : {bound, literal}) {
            auto s = a_->Prepare(sql);
            if (sql == bound)
                s->Bind(0, text);
            s->Execute();
            QList<int> ids;
            while (s->Next())
                ids << s->Value(0).toInt();
            EXPECT_EQ(ids, c.ids) << sql.toStdString();
        }
    }
}

// A marker compared with a DECIMAL column finds the rows its number finds, whatever form the number is bound in
// and on whichever side it stands: a value with more decimals than the column's scale is not rounded to it.
TEST_F(EngineTest, AMarkerComparedWithADecimalColumnFindsWhatItsNumberFinds)
{
    using qvn::Decimal;
    a_->Execute(QStringLiteral("CREATE TABLE I (Id INT NULL, Importe DECIMAL(18,4) NULL)"));
    const char *const stored[] = {
        "12345678901234.5678", "-12345678901234.5678", "0", "0.1", "0.5", "1.0001", "100", "-7.25", "0.0001"};
    for (int id = 0; id < static_cast<int>(std::size(stored)); ++id)
        a_->Execute(QStringLiteral("INSERT INTO I (Id, Importe) VALUES (%1, %2)").arg(id).arg(stored[id]));
    a_->Execute(QStringLiteral("INSERT INTO I (Id, Importe) VALUES (99, NULL)"));
    const QVariant values[] = {Decimal::FromString(u"0.5").ToVariant(),
                               0.5,
                               0.1,
                               Decimal::FromString(u"1.00005").ToVariant(),
                               1.00005,
                               100,
                               QStringLiteral("100.00"),
                               Decimal::FromString(u"0.00001").ToVariant(),
                               0.00001,
                               -7.25,
                               Decimal::FromString(u"12345678901234.5678").ToVariant(),
                               QStringLiteral("-12345678901234.5678"),
                               Decimal::FromString(u"123456789012345678901").ToVariant(),
                               1e20,
                               0,
                               QVariant(),
                               QVariant(QMetaType::fromType<Decimal>())}; // a Null of the type, holding a zero
    const struct
    {
        const char *op, *mirrored;
        bool (*holds)(const Decimal &, const Decimal &);
    } ops[] = {
        {"=", "=", [](const Decimal &a, const Decimal &b) { return a == b; }},
        {"<>", "<>", [](const Decimal &a, const Decimal &b) { return !(a == b); }},
        {"<", ">", [](const Decimal &a, const Decimal &b) { return a < b; }},
        {"<=", ">=", [](const Decimal &a, const Decimal &b) { return !(b < a); }},
        {">", "<", [](const Decimal &a, const Decimal &b) { return b < a; }},
        {">=", "<=", [](const Decimal &a, const Decimal &b) { return !(a < b); }},
    };
    for (const auto &op : ops)
        for (const QVariant &value : values) {
            const std::optional<Decimal> number = Decimal::FromVariant(value);
            QList<int> expected;
            for (int id = 0; number && id < static_cast<int>(std::size(stored)); ++id)
                if (op.holds(Decimal::FromString(QString::fromLatin1(stored[id])), *number))
                    expected << id;
            for (const QString &sql :
                 {QStringLiteral("SELECT Id FROM I WHERE Importe %1 :V ORDER BY Id").arg(op.op),
                  QStringLiteral("SELECT Id FROM I WHERE :V %1 Importe ORDER BY Id").arg(op.mirrored)}) {
                auto s = a_->Prepare(sql);
                s->Bind(0, value);
                s->Execute();
                QList<int> ids;
                while (s->Next())
                    ids << s->Value(0).toInt();
                EXPECT_EQ(ids, expected) << sql.toStdString() << " with " << value.toString().toStdString();
            }
        }
}

// The optimistic check of a row's UPDATE (its columns' original values in the WHERE) finds a row whose amount
// has more digits than a double holds, bound in any form, and no row for an amount it does not hold.
TEST_F(EngineTest, ARowIsFoundByItsLongOriginalAmount)
{
    using qvn::Decimal;
    a_->Execute(QStringLiteral("CREATE TABLE L (K INT NOT NULL, Importe DECIMAL(18,4) NULL, "
                               "CONSTRAINT L_Clave1 PRIMARY KEY (K))"));
    a_->Execute(QStringLiteral("INSERT INTO L (K, Importe) VALUES (1, 12345678901234.5678)"));
    const struct
    {
        QVariant original, changed;
        int rows;
        const char *stored;
    } cases[] = {
        {Decimal::FromString(u"12345678901234.5678").ToVariant(), QStringLiteral("12345678901234.5679"), 1,
         "12345678901234.5679"},
        {QStringLiteral("12345678901234.5679"), Decimal::FromString(u"-12345678901234.5678").ToVariant(), 1,
         "-12345678901234.5678"},
        {-12345678901234.5678, 7, 0, "-12345678901234.5678"},
        {QStringLiteral(" -12345678901234.5678"), 7, 1, "7.0000"},
        {Decimal::FromString(u"7.00001").ToVariant(), 8, 0, "7.0000"},
        {7, 8, 1, "8.0000"},
    };
    auto update = a_->Prepare(QStringLiteral("UPDATE L SET Importe = :I WHERE K = :K AND Importe = :O"));
    auto read = a_->Prepare(QStringLiteral("SELECT Importe FROM L WHERE K = 1"));
    for (const auto &c : cases) {
        update->Bind(0, c.changed);
        update->Bind(1, 1);
        update->Bind(2, c.original);
        update->Execute();
        EXPECT_EQ(update->RowsAffected(), c.rows) << c.original.toString().toStdString();
        read->Execute();
        ASSERT_TRUE(read->Next());
        EXPECT_EQ(read->Value(0).value<Decimal>().ToString(), QLatin1String(c.stored));
    }
}

// A marker the statement also reads elsewhere, or that only another statement of the text compares with a
// DECIMAL column, is bound as given: read back, it is what a marker that meets no column gives.
TEST_F(EngineTest, AMarkerReadBesideItsComparisonKeepsItsValue)
{
    a_->Execute(QStringLiteral("CREATE TABLE I (Id INT NULL, Importe DECIMAL(18,4) NULL)"));
    a_->Execute(QStringLiteral("INSERT INTO I (Id, Importe) VALUES (1, 0.5)"));
    const auto read = [&](const QString &sql) {
        auto s = a_->Prepare(sql);
        s->Bind(0, qvn::Decimal::FromString(u"0.5").ToVariant());
        s->Execute();
        return s->Next() ? s->Value(0) : QVariant();
    };
    const QVariant alone = read(QStringLiteral("SELECT :V"));
    ASSERT_TRUE(alone.isValid());
    for (const char *sql :
         {"SELECT :V FROM I WHERE Importe = :V", "SELECT :V FROM I WHERE Importe >= :V AND Importe <= :V",
          "IF EXISTS (SELECT 1 FROM I WHERE Importe = :V) SELECT :V"}) {
        const QVariant value = read(QString::fromLatin1(sql));
        EXPECT_EQ(value.metaType(), alone.metaType()) << sql;
        EXPECT_EQ(value, alone) << sql;
    }
}

// A value bound into a date column is stored in the one stored form, whatever form it came in: a
// date-time, a text already in that form (kept as it is), or one that only looks like it (read as
// the server reads it, or refused).
TEST_F(EngineTest, DatesBoundIntoADateColumnAreStoredInTheStoredForm)
{
    a_->Execute(QStringLiteral("CREATE TABLE F (Id INT NULL, Fecha DATETIME NULL)"));
    const struct
    {
        QVariant valor;
        const char *guardado; // nullptr: refused
    } casos[] = {
        {QDateTime(QDate(2025, 3, 15), QTime(10, 30, 5, 7)), "2025-03-15 10:30:05.007"},
        {QDateTime(QDate(987, 6, 5), QTime(23, 59, 59, 999)), "0987-06-05 23:59:59.999"},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "1899-12-30 00:00:00.000"},
        {QStringLiteral("2024-02-29 08:00:00.000"), "2024-02-29 08:00:00.000"},
        {QStringLiteral("2025-01-01 10:75:00.000"), "2025-01-01 11:15:00.000"},
        {QStringLiteral("2025-02-29 08:00:00.000"), nullptr},
        {QStringLiteral("2025-0a-01 08:00:00.000"), nullptr},
    };
    QStringList esperados;
    for (int id = 0; id < int(std::size(casos)); ++id) {
        SCOPED_TRACE(casos[id].valor.toString().toStdString());
        const auto insertar = [&] {
            a_->Execute(QStringLiteral("INSERT INTO F (Id, Fecha) VALUES (?, ?)"), {id, casos[id].valor});
        };
        if (!casos[id].guardado) {
            EXPECT_THROW(insertar(), SqlError);
            continue;
        }
        insertar();
        esperados << QString::number(id) + u' ' + QString::fromLatin1(casos[id].guardado);
    }
    // The bytes stored, as any tool reads them.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((folder_.Path() + QStringLiteral("/empresa.db")).toUtf8().constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT Id, Fecha FROM F ORDER BY Id", -1, &s, nullptr), SQLITE_OK);
    QStringList guardados;
    while (sqlite3_step(s) == SQLITE_ROW)
        guardados << QString::number(sqlite3_column_int(s, 0)) + u' ' +
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    EXPECT_EQ(guardados, esperados);
}

// Read dates are kept per thread once built: a value read again, from any thread, is the same
// local time as a freshly built one.
TEST_F(EngineTest, DatetimeValuesReadAsLocalTimeAgainAndFromOtherThreads)
{
    a_->Execute(QStringLiteral("CREATE TABLE F (Id INT NULL, Fecha DATETIME NULL)"));
    const QList<QDateTime> written = {QDateTime(QDate(2024, 3, 31), QTime(2, 30)),
                                      QDateTime(QDate(2024, 10, 27), QTime(2, 30, 15, 250)),
                                      QDateTime(QDate(1899, 12, 30), QTime(0, 0))};
    for (int round = 0; round < 2; ++round)
        for (const QDateTime &value : written)
            a_->Execute(QStringLiteral("INSERT INTO F (Id, Fecha) VALUES (1, :F)"), {value});
    auto readAll = [this] {
        QList<QDateTime> read;
        auto s = a_->Prepare(QStringLiteral("SELECT Fecha FROM F"));
        s->Execute();
        while (s->Next())
            read << s->Value(0).toDateTime();
        return read;
    };
    QList<QDateTime> fromThread;
    std::thread other([&] { fromThread = readAll(); });
    other.join();
    const QList<QDateTime> read = readAll();
    ASSERT_EQ(read.size(), 6);
    EXPECT_EQ(fromThread, read);
    for (int i = 0; i < read.size(); ++i) {
        const QDateTime &expected = written[i % written.size()];
        EXPECT_EQ(read[i].timeSpec(), Qt::LocalTime);
        EXPECT_EQ(read[i], QDateTime(expected.date(), expected.time())) << i;
        EXPECT_EQ(read[i].toString(Qt::ISODateWithMs),
                  QDateTime(expected.date(), expected.time()).toString(Qt::ISODateWithMs));
    }
}

} // namespace

namespace {

TEST_F(EngineTest, BackupAndRestoreAsTheServiceFormWritesThem)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'antes')"));
    const QString file = folder_.File(QStringLiteral("dbb_Empresa_20250305140709.bak"));
    auto msdb = Engine::Instance().Open(QStringLiteral("msdb"));
    msdb->Execute(QStringLiteral("BACKUP DATABASE Empresa  TO DISK = '%1'  WITH FORMAT").arg(file));
    msdb->Execute(QStringLiteral("BACKUP DATABASE Empresa  TO DISK = '%1'  WITH FORMAT").arg(file)); // replaces it
    a_->Execute(QStringLiteral("UPDATE T SET V = 'despues'"));
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (2, 'nuevo')"));

    auto files = msdb->Prepare(QStringLiteral("RESTORE FILELISTONLY FROM DISK='%1'").arg(file));
    files->Execute();
    ASSERT_TRUE(files->Next());
    EXPECT_EQ(files->Value(0).toString(), QStringLiteral("Data"));
    EXPECT_EQ(files->Value(2).toString(), QStringLiteral("D"));
    msdb->Execute(QStringLiteral("RESTORE DATABASE Empresa  FROM DISK = '%1'WITH REPLACE ").arg(file));

    auto s = b_->Prepare(QStringLiteral("SELECT K, V FROM T"));
    s->Execute();
    ASSERT_TRUE(s->Next());
    EXPECT_EQ(s->Value(1).toString(), QStringLiteral("antes"));
    EXPECT_FALSE(s->Next());
    EXPECT_THROW(msdb->Execute(QStringLiteral("RESTORE DATABASE Empresa FROM DISK = '%1'").arg(folder_.File("no.bak"))),
                 SqlError);
    msdb->Execute(QStringLiteral("RESTORE DATABASE Copia FROM DISK = '%1' WITH REPLACE").arg(file));
    EXPECT_TRUE(Engine::Instance().DatabaseExists(QStringLiteral("Copia")));
}

// A backup holds what the database holds: owner-only as the database's file, and an
// older backup stays whole until the new one is.
TEST_F(EngineTest, ABackupIsOwnerOnlyAndReplacesTheOlderOneOnlyWhenWhole)
{
    a_->Execute(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'antes')"));
    const QString file = folder_.File(QStringLiteral("dbb_Empresa_20250305140709.bak"));
    auto msdb = Engine::Instance().Open(QStringLiteral("msdb"));
    const QString backup = QStringLiteral("BACKUP DATABASE Empresa TO DISK = '%1' WITH FORMAT").arg(file);
    msdb->Execute(backup);
    EXPECT_EQ(QFileInfo(file).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const qint64 size = QFileInfo(file).size();
    ASSERT_GT(size, 0);
    ASSERT_TRUE(QDir().mkdir(file + QStringLiteral(".part"))); // the new copy cannot be made
    EXPECT_THROW(msdb->Execute(backup), SqlError);
    EXPECT_EQ(QFileInfo(file).size(), size);
}

} // namespace

// A session that has read another database keeps it attached; a change to a
// table its own database lacks must not reach that other database's table.
TEST_F(EngineTest, ChangesToATableMissingHereNeverReachAnotherDatabasesTable)
{
    Engine::Instance().CreateDatabase(QStringLiteral("Origen"));
    auto origen = Engine::Instance().Open(QStringLiteral("Origen"));
    origen->Execute(QStringLiteral("CREATE TABLE SERIE (Codigo INTEGER NOT NULL, CONSTRAINT SERIE_Clave1 PRIMARY KEY "
                                   "(Codigo))"));
    origen->Execute(QStringLiteral("INSERT INTO SERIE (Codigo) VALUES (1), (2)"));
    auto filas = [&] {
        auto s = origen->Prepare(QStringLiteral("SELECT COUNT(*) FROM SERIE"));
        s->Execute();
        s->Next();
        return s->Value(0).toInt();
    };
    auto leido = a_->Prepare(QStringLiteral("SELECT COUNT(*) FROM Origen.dbo.SERIE"));
    leido->Execute();
    ASSERT_TRUE(leido->Next());
    EXPECT_EQ(leido->Value(0).toInt(), 2);
    leido.reset();
    for (const char *cambio : {"DELETE FROM SERIE", "UPDATE SERIE SET Codigo = Codigo + 10",
                               "INSERT INTO SERIE (Codigo) VALUES (3)", "TRUNCATE TABLE SERIE", "DROP TABLE SERIE"}) {
        SCOPED_TRACE(cambio);
        EXPECT_THROW(a_->Execute(QString::fromLatin1(cambio)), SqlError);
        EXPECT_EQ(filas(), 2);
    }
}

// A statement still being read holds its file against schema changes: a statement of the program left
// part-read must never keep another of its sessions from writing that file. The writer waits for
// no busy file at all here, so any wait would fail it.
TEST_F(EngineTest, AReadLeftOpenNeverKeepsAnotherSessionFromWriting)
{
    Engine::Instance().CreateDatabase(QStringLiteral("General"));
    ConnectionOptions impaciente;
    impaciente.busyTimeoutMs = 0;
    auto general = Engine::Instance().Open(QStringLiteral("General"), impaciente);
    general->Execute(QStringLiteral("CREATE TABLE G (K INTEGER NOT NULL, CONSTRAINT G_Clave1 PRIMARY KEY (K)) "
                                    "INSERT INTO G (K) VALUES (1), (2), (3)"));
    a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (1), (2), (3)"));
    struct Caso
    {
        const char *lectura;   // read on the company's session
        const char *escritura; // written on the general database's session
        bool transaccion;
        QList<int> antes, despues; // what the read gives, and what it gives after the write
    };
    const Caso casos[] = {
        {"SELECT K FROM General.dbo.G ORDER BY K", "INSERT INTO G (K) VALUES (101)", false, {1, 2, 3}, {1, 2, 3, 101}},
        {"SELECT K FROM General.dbo.G ORDER BY K",
         "UPDATE G SET K = 102 WHERE K = 1",
         true,
         {1, 2, 3, 101},
         {2, 3, 101, 102}},
        {"SELECT K FROM T ORDER BY K", "INSERT INTO Empresa.dbo.T (K) VALUES (103)", false, {1, 2, 3}, {1, 2, 3, 103}},
        {"SELECT K FROM T ORDER BY K", "DELETE FROM Empresa.dbo.T WHERE K = 2", true, {1, 2, 3, 103}, {1, 3, 103}},
        // a statement the engine writes as several (a table and its triggers) in one transaction of its own
        {"SELECT K FROM T ORDER BY K",
         "CREATE TABLE Empresa.dbo.N (K INTEGER IDENTITY(1,1) NOT NULL)",
         false,
         {1, 3, 103},
         {1, 3, 103}},
        {"SELECT K FROM T ORDER BY K",
         "SELECT K INTO Empresa.dbo.COPIA FROM Empresa.dbo.T",
         false,
         {1, 3, 103},
         {1, 3, 103}},
    };
    auto leer = [](Statement &lectura, QList<int> filas) {
        while (lectura.Next())
            filas << lectura.Value(0).toInt();
        return filas;
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.escritura);
        auto lectura = a_->Prepare(QString::fromLatin1(caso.lectura));
        lectura->Execute();
        ASSERT_TRUE(lectura->Next());
        const QList<int> primera{lectura->Value(0).toInt()};
        EXPECT_NO_THROW({
            if (caso.transaccion)
                general->BeginTransaction();
            general->Execute(QString::fromLatin1(caso.escritura));
            if (caso.transaccion)
                general->Commit();
        });
        EXPECT_EQ(leer(*lectura, primera), caso.antes); // read on as it stood before the write
        auto otra = a_->Prepare(QString::fromLatin1(caso.lectura));
        otra->Execute();
        EXPECT_EQ(leer(*otra, {}), caso.despues);
    }
}

// SQLite looks a bare name up in every database the session has attached: a read of a table missing here must
// not find another company's table of that name.
TEST_F(EngineTest, ReadsOfATableMissingHereNeverFindAnotherDatabasesTable)
{
    Engine::Instance().CreateDatabase(QStringLiteral("Origen"));
    auto origen = Engine::Instance().Open(QStringLiteral("Origen"));
    origen->Execute(QStringLiteral("CREATE TABLE SERIE (Codigo INTEGER NOT NULL, CONSTRAINT SERIE_Clave1 PRIMARY KEY "
                                   "(Codigo)) INSERT INTO SERIE (Codigo) VALUES (1), (2)"));
    EXPECT_EQ(a_->Execute(QStringLiteral("INSERT INTO T (K) SELECT Codigo FROM Origen.dbo.SERIE")), 2);
    for (const char *lectura :
         {"SELECT COUNT(*) FROM SERIE", "SELECT K FROM T WHERE K IN (SELECT Codigo FROM dbo.SERIE)",
          "SELECT T.K FROM T JOIN SERIE S ON S.Codigo = T.K", "INSERT INTO T (K) SELECT Codigo + 10 FROM SERIE"}) {
        SCOPED_TRACE(lectura);
        try {
            auto s = a_->Prepare(QString::fromLatin1(lectura));
            s->Execute();
            ADD_FAILURE() << "read another database's table";
        } catch (const SqlError &error) {
            EXPECT_EQ(error.kind(), SqlError::Kind::MissingObject);
            EXPECT_TRUE(error.text().contains(QLatin1String("Invalid object name 'SERIE'"))) << error.what();
        }
    }
    EXPECT_EQ(Count(*a_), 2);
    // A view of this database reads its own tables where the other session attaches it too.
    a_->Execute(QStringLiteral("CREATE VIEW VT AS SELECT K FROM T WHERE K > 1"));
    auto vista = origen->Prepare(QStringLiteral("SELECT COUNT(*) FROM Empresa.dbo.VT"));
    vista->Execute();
    ASSERT_TRUE(vista->Next());
    EXPECT_EQ(vista->Value(0).toInt(), 1);
}

// Files an earlier version wrote with a rollback journal move to the write-ahead log when opened; a program
// that still has one open goes on through the log.
TEST_F(EngineTest, FilesWithARollbackJournalMoveToTheLog)
{
    auto conDiario = [&](const QString &database) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(Engine::Instance().PathOf(database).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=TRUNCATE; CREATE TABLE IF NOT EXISTS W (N INTEGER)", nullptr, nullptr,
                     nullptr);
        return db;
    };
    for (const char *name : {"Antigua", "Abierta"}) {
        Engine::Instance().CreateDatabase(QString::fromLatin1(name));
        sqlite3_close_v2(conDiario(QString::fromLatin1(name)));
    }
    sqlite3 *otro = conDiario(QStringLiteral("Abierta")); // another program has it open
    auto antigua = Engine::Instance().Open(QStringLiteral("Antigua"));
    auto abierta = Engine::Instance().Open(QStringLiteral("Abierta"));
    EXPECT_EQ(abierta->Execute(QStringLiteral("INSERT INTO W (N) VALUES (1)")), 1);
    EXPECT_EQ(antigua->Execute(QStringLiteral("INSERT INTO W (N) VALUES (1)")), 1);
    EXPECT_EQ(sqlite3_exec(otro, "INSERT INTO W (N) VALUES (2)", nullptr, nullptr, nullptr), SQLITE_OK);
    auto suma = abierta->Prepare(QStringLiteral("SELECT SUM(N) FROM W"));
    suma->Execute();
    ASSERT_TRUE(suma->Next());
    EXPECT_EQ(suma->Value(0).toInt(), 3);
    for (const char *name : {"Antigua", "Abierta"}) {
        sqlite3 *lector = nullptr;
        sqlite3_open_v2(Engine::Instance().PathOf(QString::fromLatin1(name)).toUtf8().constData(), &lector,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(lector, "PRAGMA journal_mode", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "wal") << name;
        sqlite3_finalize(stmt);
        sqlite3_close_v2(lector);
    }
    sqlite3_close_v2(otro);
}

// A commit over two files stopped after one of them committed (its process killed, the machine off) leaves
// the engine's note beside the files: when they are next used, the file that holds the commit is undone, so
// that neither does. A commit both files hold stays as it is.
TEST_F(EngineTest, ACommitOverTwoFilesLeftHalfDoneIsUndoneWhole)
{
    Engine::Instance().CreateDatabase(QStringLiteral("General"));
    a_->Execute(QStringLiteral("CREATE TABLE C (N INTEGER NOT NULL, S VARCHAR(10) NULL, CONSTRAINT C_Clave1 PRIMARY "
                               "KEY (N)) CREATE TABLE General.dbo.G (N INTEGER NOT NULL)"));
    a_->Execute(QStringLiteral("CREATE FULLTEXT INDEX ON C (S)"));
    const QString empresa = Engine::Instance().PathOf(QStringLiteral("Empresa"));
    const QString general = Engine::Instance().PathOf(QStringLiteral("General"));
    auto filas = [&] {
        auto s = a_->Prepare(QStringLiteral("SELECT STR(N) + S FROM C UNION ALL SELECT STR(N) FROM General.dbo.G"));
        s->Execute();
        QStringList leidas;
        while (s->Next())
            leidas << s->Value(0).toString().simplified();
        return leidas;
    };
    for (const bool entera : {true, false}) {
        SCOPED_TRACE(entera ? "both files committed" : "only the company's file committed");
        a_->Execute(QStringLiteral("DELETE FROM C INSERT INTO C (N, S) VALUES (1, 'uno'), (2, 'dos') "
                                   "DELETE FROM General.dbo.G INSERT INTO General.dbo.G (N) VALUES (0)"));
        a_.reset();
        b_.reset();
        Engine::Instance().CloseAll();
        QFile::remove(general + QStringLiteral(".antes"));
        ASSERT_TRUE(QFile::copy(general, general + QStringLiteral(".antes")));
        a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
        const QStringList antes = filas();
        a_->BeginTransaction();
        a_->Execute(QStringLiteral("UPDATE C SET N = N + 10, S = 'x' WHERE N = 1 DELETE FROM C WHERE N = 2 "
                                   "INSERT INTO C (N, S) VALUES (3, 'tres') UPDATE General.dbo.G SET N = N + 1"));
        a_->Commit();
        const QStringList despues = filas();
        a_.reset();
        Engine::Instance().CloseAll();
        // The state such a stop leaves: the notes, and (half-done) the general file as it was.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(empresa.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT MAX(id) FROM __qvn_undo", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        const QByteArray nota =
            "qvn-commit " + QByteArray::number(sqlite3_column_int64(stmt, 0)) + "\nempresa.db\ngeneral.db\n";
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        for (const QString &file : {empresa, general}) {
            QFile note(file + QStringLiteral("-commit"));
            ASSERT_TRUE(note.open(QIODevice::WriteOnly));
            note.write(nota);
        }
        if (!entera) {
            QFile::remove(general);
            ASSERT_TRUE(QFile::copy(general + QStringLiteral(".antes"), general));
        }
        a_ = Engine::Instance().Open(QStringLiteral("Empresa"));
        EXPECT_EQ(filas(), entera ? despues : antes);
        // the word index answers as the rows stand: filled anew where they were undone
        auto palabras = a_->Prepare(
            QStringLiteral("SELECT N FROM C WHERE ISNULL(S, '') LIKE '%tres%' OR ISNULL(S, '') LIKE '%dos%'"));
        palabras->Execute();
        ASSERT_TRUE(palabras->Next());
        EXPECT_EQ(palabras->Value(0).toInt(), entera ? 3 : 2);
        EXPECT_FALSE(palabras->Next());
        EXPECT_FALSE(QFile::exists(empresa + QStringLiteral("-commit")));
        EXPECT_FALSE(QFile::exists(general + QStringLiteral("-commit")));
        EXPECT_EQ(Engine::Instance().CheckIntegrity(QStringLiteral("Empresa")), QStringList());
    }
}

// The integrity check tests every row against its columns' checks as the engine wrote them: a sound file has
// no problem, a value out of its column's shape written beside the engine is one.
TEST_F(EngineTest, TheIntegrityCheckTestsTheColumnsChecks)
{
    a_->Execute(QStringLiteral("CREATE TABLE C (K INT NOT NULL, Importe DECIMAL(10,2) NULL, Serie CHAR(3) NULL)"));
    a_->Execute(QStringLiteral("INSERT INTO C VALUES (1, 2.5, 'A') INSERT INTO T (K, V) VALUES (1, 'uno')"));
    EXPECT_EQ(Engine::Instance().CheckIntegrity(QStringLiteral("Empresa")), QStringList());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((folder_.Path() + QStringLiteral("/empresa.db")).toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA ignore_check_constraints = 1; INSERT INTO C VALUES (2, '2.50', 'B  ')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    // the check's own refusal ends the run: the value's problem is the one reported
    EXPECT_EQ(Engine::Instance().CheckIntegrity(QStringLiteral("Empresa")),
              QStringList{QStringLiteral("Arithmetic overflow error converting varchar to data type numeric(10,2).")});
}
