// Values written to DECIMAL and MONEY columns, in every form a statement
// writes them: each stored as its column's shape (its exact text at the
// column's scale, trailing zeros dropped) in one write of the row, and what the
// column cannot hold refused with the server's message and nothing written.
#include <platform/rtl/Decimal.h>
#include <platform/sql/Functions.h>
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>

#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qvn::sql;

namespace {

class DecimalWritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Instance().SetDataFolder(folder_.Path());
        Engine::Instance().CreateDatabase(QStringLiteral("Empresa"));
        c_ = Engine::Instance().Open(QStringLiteral("Empresa"));
        c_->Execute(QStringLiteral("CREATE TABLE D (K INT NOT NULL, A DECIMAL(10,2) NULL, B DECIMAL(28,8) NULL, "
                                   "M MONEY NULL, F FLOAT NULL, CONSTRAINT D_Clave1 PRIMARY KEY (K))"));
        // Beside the engine: every UPDATE of a row of D counted, the shaping trigger's second writes included.
        sqlite3_open_v2((folder_.Path() + QStringLiteral("/empresa.db")).toUtf8().constData(), &raw_,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(raw_, 5000);
        Raw("CREATE TABLE Escrituras (n INTEGER); INSERT INTO Escrituras VALUES (0); "
            "CREATE TRIGGER Contar AFTER UPDATE ON D BEGIN UPDATE Escrituras SET n = n + 1; END");
    }
    void TearDown() override
    {
        sqlite3_close_v2(raw_);
        c_.reset();
        Engine::Instance().CloseAll();
    }
    void Raw(const char *sql)
    {
        ASSERT_EQ(sqlite3_exec(raw_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw_);
    }
    // The stored texts of row k as the file holds them ("null" for NULL), read by a query of the row's key.
    std::string Stored(int k, const char *query = "SELECT A, B, M FROM D WHERE K = ?1")
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(raw_, query, -1, &s, nullptr);
        sqlite3_bind_int(s, 1, k);
        std::string row;
        if (sqlite3_step(s) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                row += i ? " | " : "";
                row += sqlite3_column_type(s, i) == SQLITE_NULL ? "null"
                       : sqlite3_column_type(s, i) == SQLITE_TEXT
                           ? reinterpret_cast<const char *>(sqlite3_column_text(s, i))
                           : "not text";
            }
        sqlite3_finalize(s);
        return row;
    }
    int Writes()
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(raw_, "SELECT n FROM Escrituras", -1, &s, nullptr);
        sqlite3_step(s);
        const int n = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return n;
    }

    struct WriteCase
    {
        const char *sql;
        QVariantList values;
        int row;
        const char *stored;
    };
    // Each statement stores its row as given and writes no row but those it updates itself.
    void ExpectStoredInOneWrite(const std::vector<WriteCase> &cases, const char *query)
    {
        int updates = 0;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.sql);
            c_->Execute(QString::fromUtf8(c.sql), c.values);
            if (QByteArray(c.sql).startsWith("UPDATE"))
                ++updates;
            EXPECT_EQ(Stored(c.row, query), c.stored);
            EXPECT_EQ(Writes(), updates) << "a row written twice";
        }
    }

    qvn::test::TempFolder folder_;
    std::shared_ptr<Connection> c_;
    sqlite3 *raw_ = nullptr;
};

QVariant Exact(const char16_t *text)
{
    return qvn::Decimal::FromString(text).ToVariant();
}

TEST_F(DecimalWritesTest, EveryFormOfAWrittenValueIsStoredInItsColumnsShapeInOneWrite)
{
    ExpectStoredInOneWrite(
        {
            {"INSERT INTO D (K, A, B, M) VALUES (1, 1.005, 2.123456789, 1.23456)", {}, 1, "1.01 | 2.12345679 | 1.2346"},
            {"INSERT INTO D (K, A, B, M) VALUES (2, :A, :B, :M)", {4.25, 5.0, -2.675}, 2, "4.25 | 5 | -2.675"},
            {"INSERT INTO D (K, A, B, M) VALUES (3, :A, :B, :M)",
             {Exact(u"-0.005"), Exact(u"12345678901234567890.12345678"), Exact(u"0.10")},
             3,
             "-0.01 | 12345678901234567890.12345678 | 0.1"},
            {"INSERT INTO D (K, A, B, M, F) VALUES (4, '0.50', ' 7 ', 12, 2.5)", {}, 4, "0.5 | 7 | 12"},
            {"INSERT INTO D (K, A, B, M) VALUES (5, NULL, 1.5 + 2.25, 10 / 4.0)", {}, 5, "null | 3.75 | 2.5"},
            {"UPDATE D SET A = B, B = A * 3, M = (B - 0.125) WHERE K = 2", {}, 2, "5 | 12.75 | 4.875"},
            {"UPDATE D SET A = A + :N, B = B / 3, M = M * M WHERE K = 1", {0.004}, 1, "1.01 | 0.70781893 | 1.5242"},
            {"UPDATE D SET B = B + 0.00000001 WHERE K = 3", {}, 3, "-0.01 | 12345678901234567890.12345679 | 0.1"},
            {"UPDATE D SET A = F / 3, B = CAST(F AS DECIMAL(10,4)) WHERE K = 4", {}, 4, "0.83 | 2.5 | 12"},
            {"INSERT INTO D (K, A, B, M) SELECT K + 10, B * 2, (A / 3), B - A FROM D WHERE K = 2",
             {},
             12,
             "25.5 | 1.66666667 | 7.75"},
            {"INSERT INTO D SELECT 13, A, B, 1.00005, NULL FROM D WHERE K = 3",
             {},
             13,
             "-0.01 | 12345678901234567890.12345679 | 1.0001"},
        },
        "SELECT A, B, M FROM D WHERE K = ?1");
}

// A value bound alone to a decimal column of a one-row INSERT or of an UPDATE is stored, or refused, exactly as
// an INSERT of two rows (whose statement shapes it) stores or refuses it; a value bound where the statement also
// reads it as it is stays so there.
TEST_F(DecimalWritesTest, BoundValuesAreStoredAsEveryStatementStoresThem)
{
    const QVariant values[] = {
        4.25,
        0.1 + 0.2,
        -2.675,
        1e-9,
        5,
        qint64(1000000000000000000),
        std::numeric_limits<qint64>::min(),
        Exact(u"12345678901234567890.123456789"),
        Exact(u"0.10"),
        Exact(u"2.675"),
        Exact(u"-0.005"),
        Exact(u"-1234567.12345678"),
        Exact(u"99999999.995"),
        Exact(u"123456789012.123"),
        Exact(u"0.000000000000001"),
        Exact(u"0.0000000000000001"),
        Exact(u"1234567890123456.78"),
        Exact(u"12.100000000000000000"),
        Exact(u"0"),
        QStringLiteral("4.250"),
        QStringLiteral("12.5"),
        QStringLiteral(" 7 "),
        QStringLiteral("x"),
        1e30,
        123456789.5,
        QVariant(),
        QVariant(QMetaType::fromType<qvn::Decimal>()), // a Null of the type, holding a zero
        QByteArray("1.5"),
    };
    const auto outcome = [&](const QString &sql, const QVariantList &params, int k) {
        try {
            c_->Execute(sql, params);
            return Stored(k);
        } catch (const SqlError &e) {
            return "refused (" + std::to_string(static_cast<int>(e.kind())) + "): " + e.text().toStdString();
        }
    };
    int k = 100;
    for (const QString &column : {QStringLiteral("A"), QStringLiteral("B")})
        for (const QVariant &value : values) {
            SCOPED_TRACE((column + QLatin1Char(' ') + value.toString()).toStdString());
            ++k;
            const std::string inserted =
                outcome(QStringLiteral("INSERT INTO D (K, %1) VALUES (:K, :V)").arg(column), {k, value}, k);
            c_->Execute(QStringLiteral("INSERT INTO D (K) VALUES (:K)"), {++k});
            const std::string updated =
                outcome(QStringLiteral("UPDATE D SET %1 = :V WHERE K = :K").arg(column), {value, k}, k);
            k += 2;
            const std::string shapedByStatement =
                outcome(QStringLiteral("INSERT INTO D (K, %1) VALUES (:K, :V), (:L, NULL)").arg(column),
                        {k - 1, value, k}, k - 1);
            EXPECT_EQ(inserted, shapedByStatement);
            EXPECT_EQ(updated, shapedByStatement);
            if (inserted.starts_with("refused")) {
                EXPECT_EQ(Stored(k - 3), "") << "a refused row was written";
                EXPECT_EQ(Stored(k - 1), "") << "a refused row was written";
            }
        }
    // the same parameter read as it is by another column, and by the rows of a VALUES of several
    c_->Execute(QStringLiteral("INSERT INTO D (K, B, F) VALUES (1, :V, :V)"), {0.5});
    c_->Execute(QStringLiteral("INSERT INTO D (K, B) VALUES (2, :V), (3, :W)"), {1.125, QStringLiteral("2.50")});
    EXPECT_EQ(Stored(1, "SELECT B, typeof(F) FROM D WHERE K = ?1"), "0.5 | real");
    c_->Execute(QStringLiteral("UPDATE D SET B = :V, F = :V WHERE K = 1"), {0.25});
    EXPECT_EQ(Stored(1, "SELECT B, typeof(F) FROM D WHERE K = ?1"), "0.25 | real");
    EXPECT_EQ(Stored(2, "SELECT B FROM D WHERE K = ?1"), "1.125");
    EXPECT_EQ(Stored(3, "SELECT B FROM D WHERE K = ?1"), "2.5");
}

// Shaped values compare and sort as texts: DISTINCT, UNION and ORDER BY see the values as read.
TEST_F(DecimalWritesTest, InsertSelectKeepsItsDistinctRowsAndItsOrder)
{
    c_->Execute(QStringLiteral("CREATE TABLE E (Id INT IDENTITY(1,1) NOT NULL, A DECIMAL(10,2) NULL)"));
    c_->Execute(QStringLiteral("INSERT INTO D (K, B) VALUES (1, 1.004), (2, 1.001), (3, 10), (4, 9)"));
    // the identity's own update left aside: only the shaping's second writes counted
    Raw("CREATE TRIGGER ContarE AFTER UPDATE OF A ON E BEGIN UPDATE Escrituras SET n = n + 1; END");
    c_->Execute(QStringLiteral("INSERT INTO E (A) SELECT DISTINCT B FROM D WHERE K <= 2"));
    c_->Execute(QStringLiteral("INSERT INTO E (A) SELECT B FROM D WHERE K = 1 UNION SELECT B FROM D WHERE K = 2"));
    c_->Execute(QStringLiteral("INSERT INTO E (A) SELECT B FROM D WHERE K >= 3 ORDER BY 1"));
    auto s = c_->Prepare(QStringLiteral("SELECT Id, A FROM E ORDER BY Id"));
    s->Execute();
    QStringList rows;
    while (s->Next())
        rows << s->Value(0).toString() + QLatin1Char('=') + s->Value(1).toString();
    EXPECT_EQ(rows.join(QLatin1Char(' ')).toStdString(), "1=1.00 2=1.00 3=1.00 4=1.00 5=9.00 6=10.00");
    EXPECT_EQ(Writes(), 0) << "a row written twice";
}

// CHAR(n) values are kept padded with blanks to n characters, whatever form writes them, in one write.
TEST_F(DecimalWritesTest, FixedTextsAreStoredPaddedInOneWrite)
{
    c_->Execute(QStringLiteral("CREATE TABLE P (K INT NOT NULL, C CHAR(4) NULL, N NCHAR(3) NULL, V VARCHAR(10) NULL, "
                               "CONSTRAINT P_Clave1 PRIMARY KEY (K))"));
    Raw("CREATE TRIGGER ContarP AFTER UPDATE ON P BEGIN UPDATE Escrituras SET n = n + 1; END");
    const char *query = "SELECT quote(C) || ' ' || quote(N) FROM P WHERE K = ?1";
    ExpectStoredInOneWrite(
        {
            {"INSERT INTO P (K, C, N, V) VALUES (1, 'ab', N'ñ', 'xyz  ')", {}, 1, "'ab  ' 'ñ  '"},
            {"INSERT INTO P (K, C, N) VALUES (2, :C, :N)", {QStringLiteral("abcd  "), 7}, 2, "'abcd' '7  '"},
            {"INSERT INTO P (K, C, N) VALUES (3, NULL, 'abc')", {}, 3, "NULL 'abc'"},
            {"UPDATE P SET C = V, N = C WHERE K = 1", {}, 1, "'xyz ' 'ab '"},
            {"UPDATE P SET C = N + 'z' WHERE K = 3", {}, 3, "'abcz' 'abc'"},
            {"INSERT INTO P (K, C, N) SELECT K + 10, N, V FROM P WHERE K = 1", {}, 11, "'ab  ' 'xyz'"},
            {"INSERT INTO P (K, C) SELECT DISTINCT 20, 'q' FROM P", {}, 20, "'q   ' NULL"},
            {"INSERT INTO P (K, C) SELECT 21, 'r' UNION SELECT 22, 's ' ORDER BY 1", {}, 22, "'s   ' NULL"},
        },
        query);
    EXPECT_THROW(c_->Execute(QStringLiteral("INSERT INTO P (K, C) VALUES (30, 'abcde')")), SqlError);
    EXPECT_THROW(c_->Execute(QStringLiteral("INSERT INTO P (K, C) SELECT 30, 'x' UNION SELECT 31, 'abcde'")), SqlError);
    EXPECT_EQ(Stored(30, query), "");
}

// Files not yet brought up to date (another program was writing them) keep the shaping triggers of their time:
// those still shape what reaches them unshaped (here a column the writers leave as it is).
TEST_F(DecimalWritesTest, TablesWithTheEarlierShapingTriggersStillShape)
{
    Raw("CREATE TABLE O (K INTEGER, B TEXT); CREATE TRIGGER \"O__decimals_insert\" AFTER INSERT ON \"O\" FOR EACH "
        "ROW WHEN NEW.\"B\" COLLATE BINARY IS NOT qvn_decimal(NEW.\"B\", 28, 8) BEGIN UPDATE \"O\" SET \"B\" = "
        "qvn_decimal(NEW.\"B\", 28, 8) WHERE rowid = NEW.rowid; END; CREATE TRIGGER \"O__decimals_update\" AFTER "
        "UPDATE OF \"B\" ON \"O\" FOR EACH ROW WHEN NOT qvn_shaped(NEW.\"B\", 28, 8) BEGIN UPDATE \"O\" SET "
        "\"B\" = qvn_decimal(NEW.\"B\", 28, 8) WHERE rowid = NEW.rowid; END");
    const char *query = "SELECT B FROM O WHERE K = ?1";
    c_->Execute(QStringLiteral("INSERT INTO O (K, B) SELECT 1, 2.50 UNION SELECT 2, '-0.000000005'"));
    EXPECT_EQ(Stored(1, query), "2.5");
    EXPECT_EQ(Stored(2, query), "-0.00000001");
    c_->Execute(QStringLiteral("UPDATE O SET B = '0.10' WHERE K = 1"));
    EXPECT_EQ(Stored(1, query), "0.1");
    EXPECT_THROW(c_->Execute(QStringLiteral("INSERT INTO O (K, B) SELECT 3, 'x' UNION SELECT 4, 1")), SqlError);
    EXPECT_EQ(Stored(3, query), "");
}

// SQLite writes a default as it stands: each is given its column's shape when the table is made or changed.
TEST_F(DecimalWritesTest, DefaultsAreWrittenInTheirColumnsShape)
{
    c_->Execute(QStringLiteral("CREATE TABLE F (K INT NOT NULL, A DECIMAL(10,2) DEFAULT 1.005 NULL, "
                               "B DECIMAL(10,2) DEFAULT '0.50' NULL, C CHAR(4) DEFAULT 'x' NULL, "
                               "G CHAR(30) DEFAULT GETDATE() NULL)"));
    c_->Execute(QStringLiteral("INSERT INTO F (K) VALUES (1)"));
    c_->Execute(QStringLiteral("ALTER TABLE F ADD D DECIMAL(10,2) DEFAULT 2.50 NULL"));
    c_->Execute(QStringLiteral("ALTER TABLE F ADD CONSTRAINT DF_F_K DEFAULT 7 FOR K"));
    c_->Execute(QStringLiteral("ALTER TABLE F ALTER COLUMN C CHAR(6) NULL"));
    c_->Execute(QStringLiteral("INSERT INTO F (A) VALUES (NULL)"));
    const char *query = "SELECT quote(A), quote(B), quote(C), CAST(length(G) AS TEXT), quote(D) FROM F WHERE K = ?1";
    EXPECT_EQ(Stored(1, query), "'1.01' | '0.5' | 'x     ' | 30 | '2.5'");
    EXPECT_EQ(Stored(7, query), "NULL | '0.5' | 'x     ' | 30 | '2.5'");
}

// A value a writer left out of its column's shape is refused by the column's check, never changed: with the
// error of a value the column cannot hold.
TEST_F(DecimalWritesTest, TheColumnsCheckRefusesAValueOutOfItsShape)
{
    const struct
    {
        const char *sql;
        SqlError::Kind kind;
    } cases[] = {
        {"SELECT qvn_decimal_check('1.005', 10, 2)", SqlError::Kind::Arithmetic},
        {"SELECT qvn_decimal_check(2.5, 10, 1)", SqlError::Kind::Arithmetic},
        {"SELECT qvn_decimal_check('x', 10, 2)", SqlError::Kind::Conversion},
        {"SELECT qvn_pad_check('ab', 4)", SqlError::Kind::Conversion},
        {"SELECT qvn_pad_check('abcde', 4)", SqlError::Kind::Conversion},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            c_->Execute(QString::fromLatin1(c.sql));
            ADD_FAILURE() << "accepted";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), c.kind) << e.text().toStdString();
        }
    }
    auto s = c_->Prepare(QStringLiteral("SELECT qvn_decimal_check('1.01', 10, 2), qvn_decimal_check(NULL, 10, 2), "
                                        "qvn_pad_check(NULL, 4)"));
    s->Execute();
    ASSERT_TRUE(s->Next());
    EXPECT_EQ(s->Value(0).toInt() + s->Value(1).toInt() + s->Value(2).toInt(), 3);
}

// The checks of a table the engine made, met by values written beside the engine without their writer's
// shaping: a value in its column's shape passes, every other one is refused with the error of a value the
// column cannot hold, whichever of the check's two tests decides.
TEST_F(DecimalWritesTest, TheColumnsChecksPassValuesInShapeOnly)
{
    c_->Execute(QStringLiteral("CREATE TABLE S (K INT NULL, A DECIMAL(10,2) NULL, B DECIMAL(28,8) NULL, "
                               "C CHAR(3) NULL, V VARCHAR(3) NULL)"));
    FunctionHost host;
    InstallFunctions(raw_, &host);
    const char *const truncated = "String or binary data would be truncated.";
    const struct
    {
        const char *column, *value, *refusal; // nullptr: stored
    } cases[] = {
        {"A", "'12345678.99'", nullptr},
        {"A", "'-0.01'", nullptr},
        {"A", "'0'", nullptr},
        {"A", "2.5", nullptr}, // stored as the text '2.5'
        {"A", "7", nullptr},
        {"A", "NULL", nullptr},
        {"A", "'1.50'", "Arithmetic overflow error converting varchar to data type numeric(10,2)."},
        {"A", "'1.005'", "Arithmetic overflow error converting varchar to data type numeric(10,2)."},
        {"A", "'-0'", "Arithmetic overflow error converting varchar to data type numeric(10,2)."},
        {"A", "'007'", "Arithmetic overflow error converting varchar to data type numeric(10,2)."},
        {"A", "'123456789.5'", "Arithmetic overflow error converting numeric to data type numeric."},
        {"A", "'x'", "Error converting data type varchar to numeric."},
        {"A", "''", "Error converting data type varchar to numeric."},
        {"A", "x'31'", "Error converting data type varchar to numeric."},
        {"B", "'12345678901234567890.12345678'", nullptr}, // past 18 digits
        {"B", "'12345678901234567890.123456780'",
         "Arithmetic overflow error converting varchar to data type numeric(28,8)."},
        {"C", "'ab '", nullptr},
        {"C", "'ñé '", nullptr},
        {"C", "x'616263'", nullptr}, // three bytes, as length() counts a blob
        {"C", "''", "Conversion failed when converting the varchar value '' to data type char(3)."},
        {"C", "'ab'", "Conversion failed when converting the varchar value 'ab' to data type char(3)."},
        {"C", "'abcd'", truncated},
        {"C", "'a' || char(0) || 'b'", "Conversion failed when converting the varchar value"},
        {"V", "'abc'", nullptr},
        {"V", "'ñéá'", nullptr},
        {"V", "''", nullptr},
        {"V", "'ab    '", nullptr}, // the blanks past 3 are dropped by the writer, not refused
        {"V", "123", nullptr},
        {"V", "'abcd'", truncated},
        {"V", "'ñéáó'", truncated},
    };
    for (const auto &c : cases) {
        const std::string sql = std::string("INSERT INTO S (") + c.column + ") VALUES (" + c.value + ")";
        SCOPED_TRACE(sql);
        const int rc = sqlite3_exec(raw_, sql.c_str(), nullptr, nullptr, nullptr);
        if (!c.refusal)
            EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(raw_);
        else
            EXPECT_EQ(std::string(sqlite3_errmsg(raw_)).substr(0, std::strlen(c.refusal)), c.refusal);
    }
}

TEST_F(DecimalWritesTest, WhatAColumnCannotHoldIsRefusedAndNothingIsWritten)
{
    c_->Execute(QStringLiteral("INSERT INTO D (K, A, B) VALUES (1, 1, 1)"));
    const struct
    {
        const char *sql;
        QVariantList values;
        const char *message;
    } cases[] = {
        {"INSERT INTO D (K, A) VALUES (2, 123456789.5)", {}, "Arithmetic overflow error converting numeric"},
        {"INSERT INTO D (K, A) VALUES (2, :A)", {Exact(u"99999999.995")}, "Arithmetic overflow error converting"},
        {"INSERT INTO D (K, B) VALUES (2, :B)", {QStringLiteral("x")}, "Error converting data type varchar to numeric"},
        {"UPDATE D SET A = A * 100000000 WHERE K = 1", {}, "Arithmetic overflow error converting numeric"},
        {"UPDATE D SET B = B / 0 WHERE K = 1", {}, "Divide by zero error encountered."},
        // written as it comes (the query's order decides), then shaped by the table's trigger
        {"INSERT INTO D (K, A) SELECT 2, 123456789.5 ORDER BY 1", {}, "Arithmetic overflow error converting numeric"},
        {"INSERT INTO D (K, B) SELECT 2, 'x' UNION SELECT 3, 'y'", {}, "Error converting data type varchar to numeric"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            c_->Execute(QString::fromLatin1(c.sql), c.values);
            ADD_FAILURE() << "accepted";
        } catch (const SqlError &e) {
            EXPECT_TRUE(e.text().contains(QLatin1String(c.message))) << e.text().toStdString();
        }
        EXPECT_EQ(Stored(1), "1 | 1 | null");
        EXPECT_EQ(Stored(2), "");
    }
}

} // namespace
