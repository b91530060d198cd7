// What a caller may rely on when a text fails or is refused: the kind of every
// failure, a read-only run that refuses every writing form before anything runs
// (the files stay as they were), a one-statement run that refuses a second
// statement spliced into a condition, and a column policy that hides columns
// and refuses tables however a statement reaches them.
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>

#include <QCryptographicHash>
#include <QFile>
#include <memory>

#include <gtest/gtest.h>

using namespace qvn::sql;

namespace {

// Every test starts with two databases in its own temporary folder and one connection open on
// Empresa. The tests hand RunLimits to Prepare or Execute, catch the SqlError, and then compare
// the files through Files() and the stored rows through Rows(), so a refusal counts only if the
// data also stayed as it was. Rows() runs without limits and so also shows that the connection is
// usable again afterwards.
class RunLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine &engine = Engine::Instance();
        // The engine is one object for the whole process, so each test points it at its own folder
        // before it creates or opens a database.
        engine.SetDataFolder(folder_.Path());
        engine.CreateDatabase(QStringLiteral("Empresa"));
        engine.CreateDatabase(QStringLiteral("General"));
        c_ = engine.Open(QStringLiteral("Empresa"));
        // One Execute runs three statements with nothing between them. The tests count on exactly
        // these rows, codes 1 and 2; a third row here would change results such as "1,2" and
        // COUNT(*) = 2.
        c_->Execute(QStringLiteral(
            "CREATE TABLE CLIENTE (Codigo INTEGER NOT NULL, Nombre VARCHAR(10) NULL, Importe DECIMAL(10,2) NULL, "
            "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo)) "
            "INSERT INTO CLIENTE (Codigo, Nombre, Importe) VALUES (1, 'Uno', 10) "
            "INSERT INTO CLIENTE (Codigo, Nombre, Importe) VALUES (2, 'Dos', 20)"));
        // The table in the other database is made through the Empresa connection by its three-part
        // name. Its only code is 1, so a join with CLIENTE on Codigo gives a single row.
        c_->Execute(
            QStringLiteral("CREATE TABLE General.dbo.USUARIO (Codigo INTEGER NOT NULL, Nombre VARCHAR(10) NULL, "
                           "CONSTRAINT USUARIO_Clave1 PRIMARY KEY (Codigo)) "
                           "INSERT INTO General.dbo.USUARIO (Codigo, Nombre) VALUES (1, 'Ana')"));
        // The write sits in C++ code, so the text of an EXEC shows no writing statement and the
        // procedure has to be refused as such. The lambda captures nothing of the fixture, because
        // the registration outlasts the test.
        Registry::RegisterProcedure(QStringLiteral("spPrueba_Borra"), [](Connection &c, const QVariantList &) {
            c.Execute(QStringLiteral("DELETE FROM CLIENTE"));
        });
    }
    void TearDown() override
    {
        // The test's own hold on the connection goes first, then the engine closes its databases.
        // Both happen before folder_ is destroyed, since members are destroyed only after TearDown
        // has returned.
        c_.reset();
        Engine::Instance().CloseAll();
    }

    // The bytes of both database files and their logs.
    QByteArray Files() const
    {
        // A file that cannot be opened adds only its name, so a log that does not exist is no
        // error. The name after each content keeps bytes that move from one file to another from
        // giving the same hash. The names must match the ones on disk: with a wrong name the
        // content is left out and the comparison proves less.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char *name : {"empresa.db", "empresa.db-wal", "general.db", "general.db-wal"}) {
            QFile file(folder_.File(QString::fromLatin1(name)));
            if (file.open(QIODevice::ReadOnly))
                hash.addData(file.readAll());
            hash.addData(QByteArray(name));
        }
        return hash.result();
    }

    // Joins the first column of each row with commas, in the order the engine returns them;
    // without a row the result is an empty string. Texts that need a fixed order have to carry
    // their own ORDER BY.
    QString Rows(const QString &sql)
    {
        auto s = c_->Prepare(sql);
        s->Execute();
        QStringList rows;
        while (s->Next())
            rows << s->Value(0).toString();
        return rows.join(QLatin1Char(','));
    }

    qvn::test::TempFolder folder_;
    std::shared_ptr<Connection> c_;
};

// A refusal must come with the kind ReadOnly, and one hash taken before the loop is compared after
// it, so it covers all the texts together. A mismatch there does not tell which text wrote.
TEST_F(RunLimitsTest, ReadOnlyRunRefusesEveryWritingFormBeforeAnythingRuns)
{
    // Besides the plain writes the list has a write behind a harmless SELECT, inside an IF or ELSE
    // block, into a temporary table, through a procedure and into the other database. A new
    // writing form of the engine belongs here too.
    const char *writes[] = {
        "INSERT INTO CLIENTE (Codigo) VALUES (3)",
        "UPDATE CLIENTE SET Nombre = 'X'",
        "DELETE FROM CLIENTE",
        "DELETE CLIENTE WHERE Codigo = 1",
        "TRUNCATE TABLE CLIENTE",
        "CREATE TABLE NUEVA (X INTEGER NULL)",
        "CREATE INDEX CLIENTE_Nombre ON CLIENTE (Nombre)",
        "DROP TABLE CLIENTE",
        "ALTER TABLE CLIENTE ADD Nueva INTEGER NULL",
        "ALTER TABLE CLIENTE ALTER COLUMN Nombre VARCHAR(20) NULL",
        "ALTER TABLE CLIENTE ADD CONSTRAINT DF_CLIENTE_Nombre DEFAULT '' FOR Nombre",
        "ALTER TABLE CLIENTE ADD CONSTRAINT UQ_CLIENTE_Nombre UNIQUE (Nombre)",
        "ALTER TABLE CLIENTE DROP CONSTRAINT CLIENTE_Clave1",
        "EXEC sp_rename 'CLIENTE.Nombre', 'RazonSocial', 'COLUMN'",
        "CREATE VIEW vwClientes AS SELECT Codigo FROM CLIENTE",
        "SELECT Codigo INTO COPIA FROM CLIENTE",
        "SELECT Codigo INTO #COPIA FROM CLIENTE",
        "SELECT COUNT(*) FROM CLIENTE; DELETE FROM CLIENTE WHERE Codigo = 2",
        "SELECT * FROM CLIENTE SELECT 1 UPDATE CLIENTE SET Importe = 0",
        "IF EXISTS (SELECT * FROM CLIENTE) DELETE FROM CLIENTE",
        "IF 1 = 0 SELECT 1 ELSE BEGIN SELECT 2 DELETE FROM CLIENTE END",
        "EXEC spPrueba_Borra",
        "EXEC dbo.spPrueba_Borra 1, 'a'",
        "UPDATE General.dbo.USUARIO SET Nombre = 'Eva'",
        "DELETE FROM General..USUARIO",
        "INSERT INTO General.dbo.USUARIO (Codigo) SELECT Codigo + 10 FROM CLIENTE",
        "CREATE DATABASE Otra",
        "BACKUP DATABASE Empresa TO DISK = 'copia.bak'",
    };
    const QByteArray before = Files();
    for (const char *text : writes) {
        const QString sql = QString::fromUtf8(text);
        try {
            c_->Execute(sql, {}, {.readOnly = true});
            // A text that runs is recorded as a failure and the loop goes on, so one accepted form
            // does not hide the result of the next.
            ADD_FAILURE() << text << ": ran";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::ReadOnly) << text << ": " << e.what();
        }
    }
    EXPECT_EQ(Files(), before);
    // A change still held by the open connection need not have reached the files, so the rows are
    // read through that connection as well.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM CLIENTE ORDER BY Codigo")), QStringLiteral("1,2"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM General.dbo.USUARIO")), QStringLiteral("Ana"));
    // Files() hashes only the files of Empresa and General, so a database newly created would not
    // show there and the engine is asked for it.
    EXPECT_FALSE(Engine::Instance().DatabaseExists(QStringLiteral("Otra")));
}

// Read-only forbids writing, not batches: SET, IF and a join with another database must still pass
// under the same limit that refuses the texts above.
TEST_F(RunLimitsTest, ReadOnlyRunReadsBatchesAndOtherDatabases)
{
    const RunLimits readOnly{.readOnly = true};
    // Row 2 exists, so the IF lets the SELECT run. The join matches only code 1, the one code
    // USUARIO has, which gives "Uno/Ana".
    auto s = c_->Prepare(QStringLiteral("SET NOCOUNT ON IF EXISTS (SELECT * FROM CLIENTE WHERE Codigo = 2) "
                                        "SELECT C.Nombre + '/' + U.Nombre FROM CLIENTE C, General.dbo.USUARIO U "
                                        "WHERE C.Codigo = U.Codigo"),
                         readOnly);
    s->Execute();
    // Only one row is fetched, so s is neither read to its end nor released when the DELETE below
    // runs on the same connection. The write must work even then.
    ASSERT_TRUE(s->Next());
    EXPECT_EQ(s->Value(0).toString(), QStringLiteral("Uno/Ana"));
    // The connection writes again once the read-only run is over.
    c_->Execute(QStringLiteral("DELETE FROM CLIENTE WHERE Codigo = 2"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM CLIENTE")), QStringLiteral("1"));
}

TEST_F(RunLimitsTest, ReadOnlyRunReadsEveryRowOfACompoundQuery)
{
    // The second part opens its table after the run's guard has been lifted.
    auto s = c_->Prepare(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = 1 UNION ALL SELECT Nombre FROM "
                                        "General.dbo.USUARIO UNION ALL SELECT Nombre FROM CLIENTE WHERE Codigo = 2"),
                         {.readOnly = true});
    s->Execute();
    QStringList rows;
    while (s->Next())
        rows << s->Value(0).toString();
    // The query has no ORDER BY, so the expected text also relies on the parts coming back in the
    // order they are written.
    EXPECT_EQ(rows.join(QLatin1Char(',')), QStringLiteral("Uno,Ana,Dos"));
}

// Here the refusal can come only during the run, so the test looks for "read-only" in the message
// and does not ask for a kind, as the tests of refusals before the run do.
TEST_F(RunLimitsTest, ReadOnlyRunRefusesAWriteMadeWhileItRuns)
{
    // A function whose body writes on the calling statement's connection: no check can see it beforehand.
    Registry::RegisterReadingScalarFunction(QStringLiteral("fnPrueba_Borra"), 0,
                                            [](Connection &c, const QVariantList &) {
                                                // This inner Execute is given no limits of its own.
                                                // It has to be stopped by the read-only state of the
                                                // outer run, which therefore must hold for the
                                                // connection and not just for the outer statement.
                                                c.Execute(QStringLiteral("DELETE FROM CLIENTE"));
                                                return QVariant(1);
                                            });
    const QByteArray before = Files();
    try {
        c_->Execute(QStringLiteral("SELECT dbo.fnPrueba_Borra()"), {}, {.readOnly = true});
        ADD_FAILURE() << "ran";
    } catch (const SqlError &e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("read-only"))) << e.what();
    }
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringLiteral("2"));
}

TEST_F(RunLimitsTest, ReadOnlyRunRefusesAWriteItsConnectionKeptFromAPlainRun)
{
    // Each text runs plainly first, so its compiled statement is kept; a read-only run's function then runs it.
    const char *writes[] = {
        "UPDATE CLIENTE SET Nombre = 'X' WHERE Codigo = 1",
        "DELETE FROM CLIENTE WHERE Codigo = 2",
        "INSERT INTO CLIENTE (Codigo, Nombre) VALUES (9, 'Nueve')",
    };
    // The function outlives the test in the process's registry: it holds the text it runs itself.
    const auto write = std::make_shared<QString>();
    // One registration serves all the texts: the function reads the shared string at each call, so
    // the loop changes what it runs by assigning to it.
    Registry::RegisterReadingScalarFunction(
        QStringLiteral("fnPrueba_Escribe"), 0,
        [write](Connection &c, const QVariantList &) { return QVariant(c.Execute(*write)); });
    for (const char *text : writes) {
        *write = QString::fromUtf8(text);
        // The plain run is rolled back so that its statement has been compiled and run while the
        // rows stay. Without the rollback the last plain run in the loop would find row 2 already
        // deleted, or key 9 already taken, and could not report one row.
        c_->Execute(QStringLiteral("BEGIN TRANSACTION"));
        c_->Execute(*write);
        c_->Execute(QStringLiteral("ROLLBACK TRANSACTION"));
        // The rows are read anew in each pass because the pass before it ended with a real write.
        // The DELETE, for example, starts from "1X" and "2Dos", no longer from "1Uno".
        const QString rows = Rows(QStringLiteral("SELECT CAST(Codigo AS VARCHAR) + Nombre FROM CLIENTE"));
        // The hash is taken after the rollback, so whatever the plain run left in the logs is
        // already part of it and only the read-only run can change it.
        const QByteArray before = Files();
        try {
            c_->Execute(QStringLiteral("SELECT dbo.fnPrueba_Escribe()"), {}, {.readOnly = true});
            ADD_FAILURE() << text << ": ran";
        } catch (const SqlError &e) {
            EXPECT_TRUE(e.text().contains(QLatin1String("read-only"))) << text << ": " << e.what();
        }
        EXPECT_EQ(Files(), before) << text;
        EXPECT_EQ(Rows(QStringLiteral("SELECT CAST(Codigo AS VARCHAR) + Nombre FROM CLIENTE")), rows) << text;
        // Once the read-only run is over the same text writes again.
        EXPECT_EQ(c_->Execute(*write), 1) << text;
    }
    // The three writes add up: the UPDATE turns "1Uno" into "1X", the DELETE removes "2Dos" and
    // the INSERT adds "9Nueve".
    EXPECT_EQ(Rows(QStringLiteral("SELECT CAST(Codigo AS VARCHAR) + Nombre FROM CLIENTE")),
              QStringLiteral("1X,9Nueve"));
}

TEST_F(RunLimitsTest, RefusalQuotesTheWritingStatementOfThisText)
{
    // The second text shares the first one's translation; its message quotes its own values.
    for (const char *value : {"7", "8"}) {
        try {
            // The two texts differ only in the value. If the message were kept along with the
            // shared translation, the second pass would quote 7 where its own text says 8.
            c_->Execute(QStringLiteral("SELECT 1; DELETE FROM CLIENTE WHERE Codigo = %1").arg(QLatin1String(value)), {},
                        {.readOnly = true});
            ADD_FAILURE() << "ran";
        } catch (const SqlError &e) {
            EXPECT_TRUE(
                e.text().contains(QStringLiteral("DELETE FROM CLIENTE WHERE Codigo = %1").arg(QLatin1String(value))))
                << e.what();
        }
    }
}

// The typed condition is "1=1); DELETE FROM CLIENTE; --". Its parenthesis closes the one the
// component opened, the semicolon ends the SELECT, and the dashes turn the leftover ") ORDER BY
// Codigo" into a comment. The whole is therefore correct syntax with two statements, and only the
// limit to one statement can refuse it.
TEST_F(RunLimitsTest, OneStatementRunRefusesASpliceAndRunsNothing)
{
    // A condition a user typed into a table component's filter, spliced into its page read.
    const QString spliced =
        QStringLiteral("SELECT * FROM CLIENTE WHERE (Codigo >= 0) AND (1=1); DELETE FROM CLIENTE; --) ORDER BY Codigo");
    try {
        // Prepare and Execute stand in one expression, so a refusal from either is accepted here.
        // The shorter texts below must already be refused by Prepare.
        c_->Prepare(spliced, {.oneStatement = true})->Execute();
        ADD_FAILURE() << "ran";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::Syntax);
        EXPECT_TRUE(e.text().contains(QStringLiteral("DELETE FROM CLIENTE"))) << e.what();
    }
    // No semicolon is needed to make a second statement: one may simply follow another, sit in a
    // BEGIN block or come after GO. A statement under an IF is refused too, although it would be
    // the only one to run.
    for (const char *text : {"SELECT 1 SELECT 2", "BEGIN SELECT 1 DELETE FROM CLIENTE END",
                             "IF 1 = 1 DELETE FROM CLIENTE", "SELECT 1 GO DELETE FROM CLIENTE"})
        EXPECT_THROW(c_->Prepare(QString::fromUtf8(text), {.oneStatement = true}), SqlError) << text;
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM CLIENTE ORDER BY Codigo")), QStringLiteral("1,2"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM CLIENTE WHERE Codigo > 1;")), QStringLiteral("2"));
}

// The policy of a user who may not see access keys and may not touch the access history.
std::shared_ptr<const ColumnPolicy> PolicyOfUser()
{
    // Each call builds a new object, so two runs under the same rules carry different policy
    // pointers. Members not set here, such as refusedDatabase, stay as ColumnPolicy creates them.
    auto policy = std::make_shared<ColumnPolicy>();
    // The first argument is ignored, so the rule holds in whatever table the column stands. A part
    // of the name is enough: a column called ClaveAcceso2 would be hidden as well.
    policy->hidden = [](const QString &, const QString &column) {
        return column.contains(QLatin1String("ClaveAcceso"), Qt::CaseInsensitive);
    };
    // Here the whole name has to match, apart from case. The tests also expect
    // Empresa.dbo.REGACCES to be refused, so the name must arrive without its database and schema.
    policy->refused = [](const QString &table) {
        return table.compare(QLatin1String("REGACCES"), Qt::CaseInsensitive) == 0;
    };
    return policy;
}

// Adds to the base data a column to hide in each of the two databases, a table to refuse, and a
// view over each kind. Run() reads under the policy and the inherited Rows() reads without it, so
// a test can set one against the other on the same text.
class ColumnPolicyTest : public RunLimitsTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it opens c_, which the statements below use.
        RunLimitsTest::SetUp();
        c_->Execute(
            QStringLiteral("CREATE TABLE CLAVES (Codigo INTEGER NOT NULL, ClaveAcceso VARCHAR(20) NULL, "
                           "CONSTRAINT CLAVES_Clave1 PRIMARY KEY (Codigo)) "
                           "INSERT INTO CLAVES (Codigo, ClaveAcceso) VALUES (1, 'secreta') "
                           "CREATE TABLE General.dbo.CLAVESG (Codigo INTEGER NOT NULL, ClaveAcceso VARCHAR(20) NULL) "
                           "INSERT INTO General.dbo.CLAVESG (Codigo, ClaveAcceso) VALUES (1, 'secreta') "
                           "CREATE TABLE REGACCES (Numero INTEGER NOT NULL, Programa VARCHAR(20) NULL, "
                           "CONSTRAINT REGACCES_Clave1 PRIMARY KEY (Numero)) "
                           "INSERT INTO REGACCES (Numero, Programa) VALUES (1, 'fGENECSQL')"));
        // The view renames the column to K, so a query on it never mentions ClaveAcceso. Hiding
        // works here only if the engine follows the view down to the stored column. In the same
        // way vwAccesos leads to REGACCES under another name.
        c_->Execute(QStringLiteral("CREATE VIEW vwClaves AS SELECT Codigo, ClaveAcceso AS K FROM CLAVES"));
        c_->Execute(QStringLiteral("CREATE VIEW vwAccesos AS SELECT Numero, Programa FROM REGACCES"));
    }

    // Every value of every row of the text run under the policy, joined.
    QString Run(const QString &sql)
    {
        // All three limits are set at once, which also shows that they work together. Unlike
        // Rows(), this reads every column and writes a null as "NULL", so a hidden value can be
        // told from a result without rows, which is "".
        auto s = c_->Prepare(sql, {.oneStatement = true, .readOnly = true, .policy = PolicyOfUser()});
        s->Execute();
        QStringList values;
        while (s->Next())
            for (int i = 0; i < s->ColumnCount(); ++i)
                values << (s->Value(i).isNull() ? QStringLiteral("NULL") : s->Value(i).toString());
        return values.join(QLatin1Char(','));
    }
};

TEST_F(ColumnPolicyTest, AHiddenColumnReadsAsNullWhereverTheStatementUsesIt)
{
    struct Case
    {
        const char *sql;
        // What Run() must return. An empty text means that no row came back: with the column read
        // as NULL, ClaveAcceso = 'secreta' is not true for the stored row, so a condition cannot
        // be used to find out the value.
        const char *values;
    } cases[] = {
        {"SELECT * FROM CLAVES", "1,NULL"},
        {"SELECT * FROM General.dbo.CLAVESG", "1,NULL"},
        {"SELECT ClaveAcceso AS Nada FROM CLAVES", "NULL"},
        {"SELECT UPPER(ClaveAcceso), LEN(ClaveAcceso) FROM CLAVES", "NULL,NULL"},
        {"SELECT Codigo FROM CLAVES WHERE ClaveAcceso = 'secreta'", ""},
        {"SELECT Codigo FROM CLAVES WHERE ClaveAcceso LIKE 's%'", ""},
        {"SELECT (SELECT MAX(ClaveAcceso) FROM CLAVES)", "NULL"},
        {"SELECT K FROM vwClaves", "NULL"},
        {"SELECT C.Nombre, K.ClaveAcceso FROM CLIENTE C JOIN CLAVES K ON K.Codigo = C.Codigo", "Uno,NULL"},
        {"WITH T AS (SELECT ClaveAcceso AS X FROM CLAVES) SELECT X FROM T", "NULL"},
        {"SELECT Nombre FROM CLIENTE WHERE Codigo = 1 UNION ALL SELECT ClaveAcceso FROM CLAVES", "Uno,NULL"},
        {"SELECT CASE WHEN ClaveAcceso IS NULL THEN 'oculta' ELSE 'vista' END FROM CLAVES", "oculta"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Run(QString::fromUtf8(c.sql)), QString::fromUtf8(c.values)) << c.sql;
    }
    // A column read as NULL keeps its column's name.
    auto s = c_->Prepare(QStringLiteral("SELECT ClaveAcceso, K.ClaveAcceso FROM CLAVES K"), {.policy = PolicyOfUser()});
    s->Execute();
    EXPECT_EQ(s->Column(0).name, QStringLiteral("ClaveAcceso"));
    EXPECT_EQ(s->Column(1).name, QStringLiteral("ClaveAcceso"));
    // Outside the policy the column reads as stored, from the same texts' cached statements too.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ClaveAcceso FROM CLAVES")), QStringLiteral("secreta"));
    // The same text runs plainly, under the policy and plainly again. A compiled statement reused
    // across that boundary would show up in either direction, as "secreta" here or as an empty
    // value in the next line.
    EXPECT_EQ(Run(QStringLiteral("SELECT ClaveAcceso FROM CLAVES")), QStringLiteral("NULL"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT ClaveAcceso FROM CLAVES")), QStringLiteral("secreta"));
}

// These runs carry the policy without readOnly, so the refusal of the writing texts comes from the
// table and not from a general ban on writing.
TEST_F(ColumnPolicyTest, ARefusedTableIsFoundThroughViewsAndPartsBeforeAnythingRuns)
{
    const char *refused[] = {
        "SELECT * FROM REGACCES",
        "SELECT COUNT(*) FROM REGACCES",
        "SELECT Programa FROM vwAccesos",
        "SELECT Codigo FROM CLIENTE WHERE EXISTS (SELECT 1 FROM Empresa.dbo.REGACCES)",
        "DELETE FROM REGACCES",
        "UPDATE REGACCES SET Programa = 'otro'",
        "INSERT INTO CLIENTE (Codigo) VALUES (3); DELETE FROM REGACCES",
        "INSERT INTO CLIENTE (Codigo) SELECT Numero + 10 FROM vwAccesos",
        "EXEC ('DELETE FROM REGACCES')",
    };
    const QByteArray before = Files();
    for (const char *text : refused) {
        try {
            // Both calls stand inside the try, so the refusal may come from either one. What
            // counts is that nothing has been written by then.
            auto s = c_->Prepare(QString::fromUtf8(text), {.policy = PolicyOfUser()});
            s->Execute();
            ADD_FAILURE() << text << ": ran";
        } catch (const SqlError &e) {
            // A refused table is reported with the kind ReadOnly even when the text only reads it,
            // so a caller cannot conclude from that kind that the text tried to write.
            EXPECT_EQ(e.kind(), SqlError::Kind::ReadOnly) << text << ": " << e.what();
            // The message has to name the table itself, also for the texts that mention only
            // vwAccesos.
            EXPECT_TRUE(e.text().contains(QLatin1String("REGACCES"))) << text << ": " << e.what();
        }
    }
    // One text has a permitted INSERT before the refused DELETE, and the unchanged files show that
    // the first statement did not run either.
    EXPECT_EQ(Files(), before);
    // The name in a literal or a comment is no use of the table; other tables are written.
    EXPECT_EQ(Run(QStringLiteral("SELECT 'REGACCES' /* REGACCES */")), QStringLiteral("REGACCES"));
    // The policy alone does not make a run read-only: a write to a table it does not refuse goes
    // through.
    c_->Execute(QStringLiteral("UPDATE CLIENTE SET Nombre = 'Otro' WHERE Codigo = 1 -- REGACCES"), {},
                {.policy = PolicyOfUser()});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = 1")), QStringLiteral("Otro"));
    // The refusal belongs to the run and not to the connection, so the same view can be read once
    // the policy is no longer passed.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Programa FROM vwAccesos")), QStringLiteral("fGENECSQL"));
}

// This policy sets only refusedDatabase, so the engine also has to work with hidden and refused
// left unset.
TEST_F(ColumnPolicyTest, ARefusedDatabaseIsReachedByNoThreePartName)
{
    auto policy = std::make_shared<ColumnPolicy>();
    policy->refusedDatabase = [](const QString &database) {
        return database.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
    };
    // The database is reached with a schema, with the schema left out between two dots, and from
    // inside a subquery.
    for (const char *text : {"SELECT * FROM General.dbo.USUARIO", "SELECT COUNT(*) FROM General..CLAVESG",
                             "SELECT Codigo FROM CLIENTE WHERE Codigo IN (SELECT Codigo FROM General.dbo.USUARIO)"}) {
        try {
            auto s = c_->Prepare(QString::fromUtf8(text), {.readOnly = true, .policy = policy});
            s->Execute();
            ADD_FAILURE() << text << ": ran";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::ReadOnly) << text << ": " << e.what();
            EXPECT_TRUE(e.text().contains(QLatin1String("General"))) << text << ": " << e.what();
        }
    }
    // The policy refuses General alone, so under the same limits a table of the connection's own
    // database still gives its two rows.
    auto s = c_->Prepare(QStringLiteral("SELECT COUNT(*) FROM CLIENTE"), {.readOnly = true, .policy = policy});
    s->Execute();
    ASSERT_TRUE(s->Next());
    EXPECT_EQ(s->Value(0).toInt(), 2);
}

struct KindCase
{
    const char *sql;
    SqlError::Kind kind;
    // A piece the message must contain, not the whole message, so wording around it may change
    // without breaking the test.
    const char *text;
};

TEST_F(RunLimitsTest, EveryFailureHasItsKind)
{
    // For syntax errors the message also tells where reading stopped: at the end of the text, or
    // at the first words that do not fit, quoted from there on as in "MERGE CLIENTE". In the date
    // case row 1 exists, so the condition really gets to the CAST, and 31 is no month in whichever
    // order day and month are read.
    const KindCase cases[] = {
        {"INSERT INTO CLIENTE (Codigo) VALUES (1)", SqlError::Kind::KeyViolation, "PRIMARY KEY"},
        {"SELECT * FROM NOEXISTE", SqlError::Kind::MissingObject, "Invalid object name 'NOEXISTE'"},
        {"SELECT NoExiste FROM CLIENTE", SqlError::Kind::MissingObject, "Invalid column name"},
        {"INSERT INTO CLIENTE (Codigo, NoExiste) VALUES (5, 1)", SqlError::Kind::MissingObject,
         "Invalid column name 'NoExiste'"},
        {"SELECT dbo.fnNoExiste(1)", SqlError::Kind::MissingObject, "fnNoExiste"},
        {"EXEC spNoExiste 1", SqlError::Kind::MissingObject, "Could not find stored procedure 'spNoExiste'"},
        {"SELECT * FROM Nada.dbo.X", SqlError::Kind::MissingObject, "Database 'Nada' does not exist"},
        {"SELECT 1 / 0", SqlError::Kind::Arithmetic, "Divide by zero error encountered."},
        {"SELECT Importe / 0 FROM CLIENTE", SqlError::Kind::Arithmetic, "Divide by zero"},
        {"SELECT CAST('x' AS INTEGER)", SqlError::Kind::Conversion, "Conversion failed when converting"},
        {"SELECT * FROM CLIENTE WHERE Codigo = 1 AND CAST('31/31/2020' AS DATETIME) > 0", SqlError::Kind::Conversion,
         "Conversion failed"},
        {"SELECT FROM WHERE", SqlError::Kind::Syntax, "Incorrect syntax"},
        {"SELECT * FROM CLIENTE WHERE", SqlError::Kind::Syntax, "Stopped at: the end of the text"},
        {"SELECT * FROM CLIENTE WHERE Codigo = 1 MERGE CLIENTE", SqlError::Kind::Syntax,
         "Stopped at: \"MERGE CLIENTE\""},
        {"SELECT 'abc", SqlError::Kind::Syntax, "Incorrect syntax"},
    };
    for (const KindCase &c : cases) {
        try {
            auto s = c_->Prepare(QString::fromUtf8(c.sql));
            s->Execute();
            // The loop is empty on purpose. A failure such as Importe / 0 may come only when a row
            // is computed, so the rows have to be fetched for it to appear.
            while (s->Next()) {
            }
            ADD_FAILURE() << c.sql << ": succeeded";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.sql << ": " << e.what();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.text))) << c.sql << ": " << e.what();
        }
    }
}

} // namespace
