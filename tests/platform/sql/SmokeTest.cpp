/*
 * Takes one path through the shared engine, from a temporary folder to typed values: a database is
 * created, a table declared in the server's dialect, rows inserted by literal and by named
 * parameter, and one row read back through a prepared query. The engine is a single instance, so
 * the folder is set before anything is created in it and all is closed at the end.
 */
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

using namespace qvn::sql;

TEST(EngineSmoke, CreateInsertSelect)
{
    qvn::test::TempFolder folder;
    Engine &engine = Engine::Instance();
    engine.SetDataFolder(folder.Path());
    engine.CreateDatabase(QStringLiteral("Emp1"));
    auto c = engine.Open(QStringLiteral("Emp1"));
    c->Execute(QStringLiteral(
        "CREATE TABLE dbo.CLIENTE (Codigo VARCHAR(10) DEFAULT '' NULL, Nombre VARCHAR(40) DEFAULT '' NULL, "
        "Id INTEGER IDENTITY(1,1), Saldo DECIMAL(28,8) DEFAULT 0 NULL, Alta DATETIME DEFAULT '12/30/1899' NULL, "
        "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))"));
    c->Execute(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Alta) VALUES ('A1', 'García', '01/15/2024')"));
    c->Execute(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (:Codigo, :Nombre)"),
               {QStringLiteral("B2"), QStringLiteral("Núñez")});
    // Brackets, TOP, the dbo prefix and NOLOCK must all be accepted. 'GARCIA' has to find the
    // stored 'García', so equality ignores case and accents, while B2 must stay out.
    auto s = c->Prepare(QStringLiteral("SELECT TOP 10 [Codigo], Nombre, Id, Alta FROM dbo.CLIENTE WITH (NOLOCK) WHERE "
                                       "Nombre = 'GARCIA' ORDER BY Codigo"));
    s->Execute();
    ASSERT_TRUE(s->Next());
    EXPECT_EQ(s->Value(0).toString(), QStringLiteral("A1"));
    EXPECT_EQ(s->Value(2).toInt(), 1);
    EXPECT_EQ(s->Value(3).toDateTime(), QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    EXPECT_EQ(s->Column(0).declaredType, QStringLiteral("varchar"));
    EXPECT_EQ(s->Column(0).size, 10);
    EXPECT_TRUE(s->Column(0).primaryKey);
    EXPECT_TRUE(s->Column(2).identity);
    EXPECT_FALSE(s->Next());
    engine.CloseAll();
}
