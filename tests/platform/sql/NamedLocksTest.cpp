// Named locks of sessions, within one process and across two (the test binary
// runs itself again as the holder, SegundoPuesto, its mode the lock it takes),
// and scalar functions that read the database on the calling connection.
#include <platform/sql/SqlEngine.h>
#include <support/SegundoPuesto.h>
#include <support/TempFolder.h>

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace qvn::sql;
using qvn::test::SegundoPuesto;

namespace {

class NamedLocks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine &engine = Engine::Instance();
        engine.SetDataFolder(folder_.Path());
        engine.CreateDatabase(QStringLiteral("Empresa1"));
        engine.CreateDatabase(QStringLiteral("Empresa2"));
        ConnectionOptions options;
        options.busyTimeoutMs = 150;
        a_ = engine.Open(QStringLiteral("Empresa1"), options);
        b_ = engine.Open(QStringLiteral("Empresa2"), options);
    }
    void TearDown() override
    {
        a_.reset();
        b_.reset();
        Engine::Instance().CloseAll();
    }
    // Milliseconds the refusal took, or -1 when the lock was granted.
    static qint64 RefusedAfter(Connection &c, const QString &name)
    {
        QElapsedTimer timer;
        timer.start();
        try {
            c.GetLock(name);
            return -1;
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::Locked);
            EXPECT_TRUE(e.text().contains(QStringLiteral("Record locked by another user"))) << e.what();
            return timer.elapsed();
        }
    }

    qvn::test::TempFolder folder_;
    std::shared_ptr<Connection> a_, b_;
};

TEST_F(NamedLocks, AnotherSessionIsRefusedAfterTheBusyTimeoutUntilRelease)
{
    a_->GetLock(QStringLiteral("Empresa1Facturación"));
    const qint64 waited = RefusedAfter(*b_, QStringLiteral("EMPRESA1FACTURACION"));
    EXPECT_GE(waited, 140);
    EXPECT_LT(waited, 3000);
    EXPECT_EQ(RefusedAfter(*b_, QStringLiteral("Empresa1Nuevo Contacto")), -1); // other names stay free
    a_->GetLock(QStringLiteral("Empresa1Facturación"));                         // held once, not nested
    EXPECT_TRUE(a_->ReleaseLock(QStringLiteral("empresa1facturacion")));
    EXPECT_FALSE(a_->ReleaseLock(QStringLiteral("Empresa1Facturación")));
    EXPECT_EQ(RefusedAfter(*b_, QStringLiteral("Empresa1Facturación")), -1);
}

TEST_F(NamedLocks, TwinsOfOneSessionShareItsLocks)
{
    a_->GetLock(QStringLiteral("X"));
    auto twin = Engine::Instance().Open(QStringLiteral("EMPRESA1"));
    EXPECT_NO_THROW(twin->GetLock(QStringLiteral("X")));
}

TEST_F(NamedLocks, TheEndOfTheSessionReleasesItsLocks)
{
    a_->GetLock(QStringLiteral("X"));
    a_.reset();
    b_.reset();
    Engine::Instance().CloseAll();
    b_ = Engine::Instance().Open(QStringLiteral("Empresa2"));
    EXPECT_NO_THROW(b_->GetLock(QStringLiteral("X")));
}

TEST_F(NamedLocks, AWaiterGetsTheLockWhenItIsReleasedInTime)
{
    ConnectionOptions patient;
    patient.busyTimeoutMs = 5000;
    b_->SetOptions(patient);
    a_->GetLock(QStringLiteral("X"));
    std::thread releaser([this] {
        QThread::msleep(100);
        a_->ReleaseLock(QStringLiteral("X"));
    });
    EXPECT_NO_THROW(b_->GetLock(QStringLiteral("X")));
    releaser.join();
}

// The holder's side: takes the lock, says so, and waits to be killed or told to release.
TEST(NamedLockChild, Run)
{
    SOLO_SEGUNDO_PUESTO();
    const QString name = SegundoPuesto::Modo();
    Engine &engine = Engine::Instance();
    engine.SetDataFolder(SegundoPuesto::Carpeta());
    auto c = engine.Open(QStringLiteral("Empresa1"));
    c->GetLock(name);
    printf("HELD\n");
    fflush(stdout);
    char line[16];
    if (fgets(line, sizeof line, stdin))
        c->ReleaseLock(name);
    printf("RELEASED\n");
    fflush(stdout);
    QThread::sleep(30); // released: the parent kills the process when done
}

TEST_F(NamedLocks, AnotherProcessHoldsTheLockUntilReleaseOrDeath)
{
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "killed" : "released");
        SegundoPuesto child(QStringLiteral("NamedLockChild.Run"), folder_.Path(), QStringLiteral("Facturación"));
        ASSERT_TRUE(child.EsperarTexto("HELD", 10));
        EXPECT_GT(RefusedAfter(*a_, QStringLiteral("Facturación")), 0);
        EXPECT_EQ(RefusedAfter(*a_, QStringLiteral("Nuevo Contacto")), -1);
        if (kill) {
            child.Matar();
            ASSERT_FALSE(child.EnMarcha());
        } else {
            child.Escribir("release");
            child.EsperarTexto("RELEASED", 10);
        }
        EXPECT_EQ(RefusedAfter(*a_, QStringLiteral("Facturación")), -1);
        a_->ReleaseLock(QStringLiteral("Facturación"));
    }
}

TEST_F(NamedLocks, ReadingScalarFunctionsReadOnTheCallingConnection)
{
    Registry::RegisterReadingScalarFunction(
        QStringLiteral("fnPrueba_Cuenta"), 1, [](Connection &c, const QVariantList &args) -> QVariant {
            auto s = c.Prepare(QStringLiteral("SELECT COUNT(*) FROM T WHERE K >= :Desde"));
            s->Bind(0, args.value(0));
            s->Execute();
            return s->Next() ? s->Value(0) : QVariant();
        });
    a_->Execute(QStringLiteral("CREATE TABLE T (K INTEGER NOT NULL, CONSTRAINT T_Clave1 PRIMARY KEY (K))"));
    a_->BeginTransaction();
    a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (1)"));
    a_->Execute(QStringLiteral("INSERT INTO T (K) VALUES (5)"));
    // Rows not yet committed are seen: the body runs inside the caller's transaction,
    // once per row of the outer statement.
    auto s = a_->Prepare(QStringLiteral("SELECT K, dbo.fnPrueba_Cuenta(K) FROM T ORDER BY K"));
    s->Execute();
    ASSERT_TRUE(s->Next());
    EXPECT_EQ(s->Value(1).toInt(), 2);
    ASSERT_TRUE(s->Next());
    EXPECT_EQ(s->Value(1).toInt(), 1);
    a_->Rollback();
    auto t = b_->Prepare(QStringLiteral("SELECT dbo.fnPrueba_Cuenta(0)")); // Empresa2 has no T
    EXPECT_THROW(
        {
            t->Execute();
            t->Next();
        },
        SqlError);
}

} // namespace
