// Two processes on one data folder: the test binary runs itself again as the
// second process (SegundoPuesto; its mode names what the child does).
#include <platform/sql/SqlEngine.h>
#include <support/SegundoPuesto.h>
#include <support/TempFolder.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace qvn::sql;
using qvn::test::SegundoPuesto;

namespace {

// Starts the child on the folder in the mode.
std::unique_ptr<SegundoPuesto> StartChild(const QString &mode, const QString &folder)
{
    return std::make_unique<SegundoPuesto>(QStringLiteral("TwoProcessChild.Run"), folder, mode);
}

// What the child printed, once it has run through.
QString ChildOutput(SegundoPuesto &child)
{
    EXPECT_EQ(child.Esperar(20), 0) << child.Salida().toStdString();
    return QString::fromUtf8(child.Salida());
}

int CountRows(Connection &c, const QString &sql)
{
    auto s = c.Prepare(sql);
    s->Execute();
    return s->Next() ? s->Value(0).toInt() : -1;
}

void WriteRows(Connection &c, const QString &prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            c.BeginTransaction();
            c.Execute(QStringLiteral("INSERT INTO T (K, Origen) VALUES (:K, :O)"),
                      {prefix + QString::number(i), prefix});
            c.Commit();
        } else {
            c.Execute(QStringLiteral("INSERT INTO T (K, Origen) VALUES (:K, :O)"),
                      {prefix + QString::number(i), prefix});
        }
    }
}

} // namespace

// The second process's side of every test.
TEST(TwoProcessChild, Run)
{
    SOLO_SEGUNDO_PUESTO();
    const QString mode = SegundoPuesto::Modo();
    if (mode == QLatin1String("pass"))
        return;
    if (mode == QLatin1String("skip"))
        GTEST_SKIP();
    if (mode == QLatin1String("fail"))
        FAIL() << "told to fail";
    if (mode == QLatin1String("die"))
        ::kill(::getpid(), SIGKILL);
    Engine &engine = Engine::Instance();
    engine.SetDataFolder(SegundoPuesto::Carpeta());
    ConnectionOptions options;
    options.busyTimeoutMs = mode == QLatin1String("locked") ? 200 : 5000;
    auto c = engine.Open(QStringLiteral("Empresa"), options);
    printf("SPID %d\n", c->Spid());
    if (mode.startsWith(QLatin1String("twofiles"))) {
        // Writes both files in each transaction until it is killed (or its parent is gone for long);
        // "twofilesunsynced" in unsynced transactions.
        CountRows(*c, QStringLiteral("SELECT COUNT(*) FROM General.dbo.G"));
        printf("READY\n");
        fflush(stdout);
        QElapsedTimer alive;
        alive.start();
        while (alive.elapsed() < 60000) {
            if (mode == QLatin1String("twofilesunsynced"))
                c->BeginUnsyncedTransaction();
            else
                c->BeginTransaction();
            c->Execute(QStringLiteral("UPDATE C SET N = N + 1"));
            c->Execute(QStringLiteral("UPDATE General.dbo.G SET N = N + 1"));
            c->Commit();
        }
    }
    if (mode == QLatin1String("read")) {
        auto keys = c->Prepare(QStringLiteral("SELECT K FROM T ORDER BY K"));
        keys->Execute();
        QStringList read;
        while (keys->Next())
            read << keys->Value(0).toString();
        printf("KEYS %s\n", qPrintable(read.join(QLatin1Char(','))));
    } else if (mode == QLatin1String("write")) {
        WriteRows(*c, QStringLiteral("C"), 300);
    } else if (mode == QLatin1String("locked")) {
        QElapsedTimer timer;
        timer.start();
        try {
            c->Execute(QStringLiteral("INSERT INTO T (K, Origen) VALUES ('X', 'X')"));
            printf("INSERTED\n");
        } catch (const SqlError &e) {
            printf("ERROR %lld %s\n", static_cast<long long>(timer.elapsed()), e.what());
        }
    } else if (mode == QLatin1String("terminate")) {
        c->BeginTransaction();
        c->Execute(QStringLiteral("INSERT INTO T (K, Origen) VALUES ('Z', 'Z')"));
        engine.Terminate();
        try {
            c->Execute(QStringLiteral("INSERT INTO T (K, Origen) VALUES ('W', 'W')"));
            printf("INSERTED\n");
        } catch (const SqlError &e) {
            printf("REFUSED %d\n", e.kind() == SqlError::Kind::Terminated ? 1 : 0);
        }
        printf("READ %d\n", CountRows(*c, QStringLiteral("SELECT COUNT(*) FROM T")));
        // Once every session is closed the ended run is over: a new start writes.
        c.reset();
        engine.CloseAll();
        c = engine.Open(QStringLiteral("Empresa"), options);
        c->Execute(QStringLiteral("INSERT INTO T (K, Origen) VALUES ('V', 'V')"));
        printf("AGAIN %d\n", CountRows(*c, QStringLiteral("SELECT COUNT(*) FROM T")));
    }
    fflush(stdout);
    engine.CloseAll();
}

// The judge of every test of two processes: a second process that failed,
// died, or ran no case (skipped, or a name that matches none, both of which
// gtest ends with 0) is never taken for one that ran through; one that ran
// through is, also where the environment asks gtest for colours.
TEST(SecondProcess, OneThatFailsDiesOrRunsNothingIsNeverTakenForOneThatPassed)
{
    qvn::test::TempFolder folder;
    const QByteArray colores = qgetenv("GTEST_COLOR");
    qputenv("GTEST_COLOR", "yes");
    const struct
    {
        const char *testCase;
        const char *mode;
        int exitCode;
    } cases[] = {
        {"TwoProcessChild.Run", "pass", 0},         // ran through, its summary in colour
        {"TwoProcessChild.Run", "fail", 1},         // failed
        {"TwoProcessChild.Run", "die", -1},         // killed
        {"TwoProcessChild.Run", "skip", -1},        // skipped itself
        {"TwoProcessChild.NoSuchCase", "read", -1}, // no case of that name
    };
    for (const auto &c : cases) {
        SegundoPuesto child(QString::fromLatin1(c.testCase), folder.Path(), QString::fromLatin1(c.mode));
        EXPECT_EQ(child.Esperar(20), c.exitCode) << c.testCase << " " << c.mode;
    }
    if (colores.isNull())
        qunsetenv("GTEST_COLOR");
    else
        qputenv("GTEST_COLOR", colores);
}

class TwoProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Instance().SetDataFolder(folder_.Path());
        Engine::Instance().CreateDatabase(QStringLiteral("Empresa"));
        connection_ = Engine::Instance().Open(QStringLiteral("Empresa"));
        connection_->Execute(QStringLiteral("CREATE TABLE T (K VARCHAR(10) DEFAULT '' NULL, Origen VARCHAR(1) NULL, "
                                            "CONSTRAINT T_Clave1 PRIMARY KEY (K))"));
    }
    void TearDown() override
    {
        connection_.reset();
        Engine::Instance().CloseAll();
    }

    qvn::test::TempFolder folder_;
    std::shared_ptr<Connection> connection_;
};

TEST_F(TwoProcess, BothWriteAndNoRowIsLost)
{
    auto child = StartChild(QStringLiteral("write"), folder_.Path());
    WriteRows(*connection_, QStringLiteral("P"), 300);
    const QString output = ChildOutput(*child);
    EXPECT_EQ(CountRows(*connection_, QStringLiteral("SELECT COUNT(*) FROM T WHERE Origen = 'C'")), 300);
    EXPECT_EQ(CountRows(*connection_, QStringLiteral("SELECT COUNT(*) FROM T WHERE Origen = 'P'")), 300);
    EXPECT_EQ(CountRows(*connection_, QStringLiteral("SELECT @@SPID")), connection_->Spid());
    EXPECT_TRUE(output.contains(QStringLiteral("SPID ")));
    EXPECT_FALSE(output.contains(QStringLiteral("SPID %1\n").arg(connection_->Spid()))) << output.toStdString();
}

TEST_F(TwoProcess, WriterBlockedPastTheBusyTimeoutIsToldTheRecordIsLocked)
{
    connection_->BeginTransaction();
    connection_->Execute(QStringLiteral("INSERT INTO T (K) VALUES ('P')"));
    auto child = StartChild(QStringLiteral("locked"), folder_.Path());
    const QString output = ChildOutput(*child);
    connection_->Rollback();
    EXPECT_TRUE(output.contains(QStringLiteral("Record locked by another user"))) << output.toStdString();
    const int at = output.indexOf(QStringLiteral("ERROR "));
    ASSERT_GE(at, 0);
    const int waited = output.mid(at + 6).section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_GE(waited, 150);
    EXPECT_LT(waited, 3000);
}

// A transaction that writes two database files, its process killed at random points of it: each time the
// files hold both changes or neither, synced or not.
class TwoProcessKilled : public TwoProcess, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(TwoProcessKilled, TransactionOverTwoFilesSurvivesAKillWhole)
{
    Engine::Instance().CreateDatabase(QStringLiteral("General"));
    connection_->Execute(QStringLiteral("CREATE TABLE C (N INTEGER NOT NULL) INSERT INTO C (N) VALUES (0) "
                                        "CREATE TABLE General.dbo.G (N INTEGER NOT NULL) "
                                        "INSERT INTO General.dbo.G (N) VALUES (0)"));
    // About 70 s for 200 rounds; QVN_SQL_KILL_ROUNDS runs fewer (or more) of them.
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("QVN_SQL_KILL_ROUNDS", &given);
    const bool unsynced = std::strcmp(GetParam(), "twofilesunsynced") == 0;
    const int rounds = given ? asked : unsynced ? 50 : 200;
    int previous = 0, advanced = 0;
    for (int round = 0; round < rounds; ++round) {
        auto child = StartChild(QString::fromLatin1(GetParam()), folder_.Path());
        child->EsperarTexto("READY");
        QThread::usleep(QRandomGenerator::global()->bounded(200, 60000));
        child->Matar();
        const int company = CountRows(*connection_, QStringLiteral("SELECT N FROM C"));
        const int general = CountRows(*connection_, QStringLiteral("SELECT N FROM General.dbo.G"));
        ASSERT_EQ(company, general) << "round " << round;
        advanced += company > previous ? 1 : 0;
        previous = company;
    }
    // kills fell after commits too, not only inside the first transaction
    EXPECT_GE(advanced, std::min(10, rounds / 20));
}

INSTANTIATE_TEST_SUITE_P(Commits, TwoProcessKilled, ::testing::Values("twofiles", "twofilesunsynced"));

// An unsynced transaction keeps, undoes and nests as any: only the disk waits less.
TEST_F(TwoProcess, AnUnsyncedTransactionCommitsAndRollsBackAsAny)
{
    connection_->BeginUnsyncedTransaction();
    connection_->Execute(QStringLiteral("INSERT INTO T (K) VALUES ('A')"));
    connection_->Commit();
    connection_->BeginUnsyncedTransaction();
    connection_->Execute(QStringLiteral("INSERT INTO T (K) VALUES ('B')"));
    connection_->Rollback();
    connection_->BeginUnsyncedTransaction();
    connection_->BeginTransaction();
    connection_->Execute(QStringLiteral("INSERT INTO T (K) VALUES ('C')"));
    connection_->Commit();
    EXPECT_TRUE(connection_->InTransaction());
    connection_->Commit();
    connection_->Execute(QStringLiteral("INSERT INTO T (K) VALUES ('D')"));
    auto child = StartChild(QStringLiteral("read"), folder_.Path());
    EXPECT_TRUE(ChildOutput(*child).contains(QStringLiteral("KEYS A,C,D")));
}

TEST_F(TwoProcess, TerminateRollsBackAndRefusesLaterWritesUntilTheRunIsClosed)
{
    auto child = StartChild(QStringLiteral("terminate"), folder_.Path());
    const QString output = ChildOutput(*child);
    EXPECT_TRUE(output.contains(QStringLiteral("REFUSED 1"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("READ 0"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("AGAIN 1"))) << output.toStdString();
    EXPECT_EQ(CountRows(*connection_, QStringLiteral("SELECT COUNT(*) FROM T WHERE K IN ('Z', 'W')")), 0);
}
