/*
 * Runs TADOQuery, alone and behind a provider with a TClientDataSet, against a SQL engine whose
 * database lives in a temporary folder. The fixture creates the tables anew for each test. A test
 * typically opens a query, changes rows through its fields and posts, then reads the table through
 * Scalar, which bypasses the dataset and shows what was really stored. Conflicts are staged by a
 * second connection that writes between the query's read and its post. Errors are compared as text
 * through MessageOf, where "no exception" stands for success.
 */
#include <platform/data/ADOQuery.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Provider.h>
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <map>

using namespace qvn;

namespace {

// A company database with an article table (text key) and a movement table (identity key).
class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sql::Engine &engine = sql::Engine::Instance();
        // The folder has to be set before the database is created, since the engine keeps its data
        // there.
        engine.SetDataFolder(folder.Path());
        engine.CreateDatabase("Emp1");
        db = engine.Open("Emp1");
        db->Execute("CREATE TABLE ARTICULO (Codigo VARCHAR(10) NOT NULL, Descripcion VARCHAR(40) NULL, "
                    "Familia INT NULL, Precio DECIMAL(18,4) NULL, Alta DATETIME NULL, Notas TEXT NULL, "
                    "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))");
        db->Execute("CREATE TABLE MOVIMIENTO (Id INT IDENTITY(1,1), Articulo VARCHAR(10) NULL, "
                    "Cantidad INT NULL DEFAULT 1, CONSTRAINT MOVIMIENTO_Clave1 PRIMARY KEY (Id))");
        const char *rows[][5] = {{"A1", "Tornillo", "1", "0.5", "2024-01-10"},
                                 {"B2", "Tuerca", "1", "0.25", "2024-02-01"},
                                 {"C3", "Taladro", "2", "89.9", "2024-03-05"}};
        for (auto &r : rows)
            db->Execute("INSERT INTO ARTICULO (Codigo, Descripcion, Familia, Precio, Alta) VALUES (?, ?, ?, ?, ?)",
                        {r[0], r[1], QString(r[2]).toInt(), QString(r[3]).toDouble(),
                         QDateTime(QDate::fromString(r[4], Qt::ISODate), QTime(0, 0))});
        // D4 has a key and nothing else, so it serves as the row of Nulls in the tests below.
        db->Execute("INSERT INTO ARTICULO (Codigo) VALUES ('D4')");
    }
    // Runs before the fixture's members are destroyed, so the engine closes its databases while
    // the temporary folder still exists.
    void TearDown() override { sql::Engine::Instance().CloseAll(); }

    // The query belongs to owner, so callers never delete it and may create several in one test.
    // It comes back closed, with its connection and text set.
    TADOQuery *Query(const QString &text)
    {
        auto *q = new TADOQuery(&owner);
        q->SetConnection(db);
        q->SetSQL(text);
        return q;
    }

    // Opens Emp1 by itself, binds the parameters by position from 0 and returns the first column
    // of the first row. Without a row the result is an invalid QVariant, which reads as 0 or an
    // empty text, so a missing row and a Null look alike to the caller.
    QVariant Scalar(const QString &text, const QVariantList &params = {})
    {
        auto statement = sql::Engine::Instance().Open("Emp1")->Prepare(text);
        for (int i = 0; i < params.size(); ++i)
            statement->Bind(i, params[i]);
        statement->Execute();
        return statement->Next() ? statement->Value(0) : QVariant();
    }

    // The current row's values in the order of its field definitions, as a provider hands a row over.
    static QVariantList RowValues(TADOQuery &Q)
    {
        QVariantList values;
        // Looks values up by name, so the query's columns need distinct names.
        for (const TFieldDef &def : Q.FieldDefs())
            values.append(Q.FieldByName(def.Name)->Value());
        return values;
    }

    // Gives the message of an exception of type E, or "no exception" when the action returns. An
    // exception of another type passes through and fails the test.
    template <class E = EDatabaseError> QString MessageOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const E &e) {
            return e.Message();
        }
        return "no exception";
    }

    // Members are destroyed in reverse order: owner with its queries first, then the connection,
    // and the folder last.
    test::TempFolder folder;
    std::shared_ptr<sql::Connection> db;
    TComponent owner;
};

} // namespace

TEST_F(QueryTest, OpensWithFieldsOfTheColumnTypesAndNullReads)
{
    TADOQuery *q = Query("SELECT * FROM ARTICULO ORDER BY Codigo");
    q->Open();
    ASSERT_EQ(q->RecordCount(), 4);
    struct Case
    {
        QString name;
        TFieldType type;
        int size;
    };
    // Size is set for the text column alone; the others report 0. The DECIMAL column comes as a
    // float field, not as a BCD one.
    for (const Case &c : {Case{"Codigo", TFieldType::ftString, 10}, Case{"Familia", TFieldType::ftInteger, 0},
                          Case{"Precio", TFieldType::ftFloat, 0}, Case{"Alta", TFieldType::ftDateTime, 0},
                          Case{"Notas", TFieldType::ftMemo, 0}}) {
        EXPECT_EQ(q->FieldByName(c.name)->DataType(), c.type) << c.name.toStdString();
        EXPECT_EQ(q->FieldByName(c.name)->Size(), c.size) << c.name.toStdString();
    }
    // Codigo is NOT NULL in the table, and the field takes that over.
    EXPECT_TRUE(q->FieldByName("Codigo")->Required());
    EXPECT_DOUBLE_EQ(q->FieldByName("Precio")->AsFloat(), 0.5);
    EXPECT_EQ(q->FieldByName("Alta")->AsDateTime(), QDateTime(QDate(2024, 1, 10), QTime(0, 0)));
    // D4 is last by key. Its Nulls read as an empty text, 0 and the empty date, so IsNull is the
    // way to tell them from real values.
    q->Last();
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "D4");
    EXPECT_TRUE(q->FieldByName("Precio")->IsNull());
    EXPECT_EQ(q->FieldByName("Descripcion")->AsString(), "");
    EXPECT_EQ(q->FieldByName("Familia")->AsInteger(), 0);
    EXPECT_EQ(q->FieldByName("Alta")->AsDateTime(), TField::EmptyDate());
    q->Close();
    EXPECT_EQ(q->FieldCount(), 0); // dynamic fields go with the rows
    // The engine's message must name the missing table.
    EXPECT_EQ(MessageOf([&] { Query("SELECT * FROM NOEXISTE")->Open(); }).contains("NOEXISTE"), true);
}

// Columns without a name, or of one name, each read their own value (by position), also on a re-read.
TEST_F(QueryTest, ColumnsOfOneNameOrNoneReadTheirOwnValues)
{
    struct Case
    {
        const char *sql;
        QStringList values;
    };
    // Without D4 three rows count, and C3 alone is not of family 1: 3 and 1. With D4 there are
    // four rows, but its Null family fails the comparison and adds 0, so the sum is 2. In the
    // third query a lookup by name would give B2 twice.
    for (const Case &c :
         {Case{"SELECT COUNT(*), SUM(CASE WHEN Familia <> 1 THEN 1 ELSE 0 END) FROM ARTICULO WHERE Codigo <> 'D4'",
               {"3", "1"}},
          Case{"SELECT COUNT(*), SUM(CASE WHEN Familia = 1 THEN 1 ELSE 0 END), MAX(Codigo) FROM ARTICULO",
               {"4", "2", "D4"}},
          Case{"SELECT Codigo, Descripcion AS Codigo, Familia FROM ARTICULO WHERE Codigo = 'B2'",
               {"B2", "Tuerca", "1"}}}) {
        TADOQuery *q = Query(c.sql);
        for (int round = 0; round < 2; ++round) {
            // The second round re-reads while open, which must fill the same columns again by
            // position.
            round == 0 ? q->Open() : q->Refresh();
            ASSERT_EQ(q->FieldCount(), c.values.size()) << c.sql;
            QStringList values;
            for (int i = 0; i < q->FieldCount(); ++i)
                values << q->Fields(i)->AsString();
            EXPECT_EQ(values.join("|").toStdString(), c.values.join("|").toStdString()) << c.sql << " round " << round;
        }
    }
}

TEST_F(QueryTest, NamedParametersParsedFromTheTextOrCreatedInCode)
{
    TADOQuery *q = Query("SELECT Codigo FROM ARTICULO WHERE Familia = :Familia AND Descripcion <> ':NoEs' "
                         "AND Precio > :Minimo ORDER BY Codigo");
    // The colon inside the quoted ':NoEs' belongs to the literal, so the text yields two
    // parameters and not three.
    ASSERT_EQ(q->Parameters().Count(), 2);
    EXPECT_EQ(q->Parameters().Items(0)->Name(), "Familia");
    // The name is found whatever its case.
    q->Parameters().ParamByName("familia")->SetValue(1);
    // Prices of family 1 are 0.5 and 0.25: above 0.3 A1 alone is found, above 0.1 both rows are.
    q->Parameters().ParamByName("Minimo")->SetValue(0.3);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "A1");
    q->Close();
    q->Parameters().ParamByName("Minimo")->SetValue(0.1);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(MessageOf([&] { q->Parameters().ParamByName("Nada"); }), "Parameter 'Nada' not found");

    TADOQuery *exec = Query("");
    // Set before the text, so that SetSQL does not create parameters from it; the two made below
    // are then the whole list.
    exec->SetParamCheck(false);
    exec->SetSQL("UPDATE ARTICULO SET Familia = :Nueva WHERE Familia = :Vieja");
    exec->Parameters().CreateParameter("Nueva", TFieldType::ftInteger, TParameterDirection::pdInput, 0, 7);
    exec->Parameters().CreateParameter("Vieja", TFieldType::ftInteger, TParameterDirection::pdInput, 0, 1);
    // A1 and B2 are of family 1, so two rows change, and RowsAffected keeps that number after the
    // call.
    EXPECT_EQ(exec->ExecSQL(), 2);
    EXPECT_EQ(exec->RowsAffected(), 2);
    // Zero, the default, sets no limit.
    EXPECT_EQ(exec->CommandTimeout(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ARTICULO WHERE Familia = 7").toInt(), 2);
    EXPECT_EQ(MessageOf([&] { Query("")->ExecSQL(); }), "No SQL statement available");
}

// Stored queries name their parameters with a type character; a name used
// twice is one parameter, each occurrence taking its value.
TEST_F(QueryTest, TypedParameterNamesKeepTheirTypeCharacter)
{
    TADOQuery *q = Query("SELECT Codigo FROM ARTICULO WHERE (Familia = :#Fam OR Familia = :#Fam + 1) "
                         "AND Descripcion <> :$Nombre AND Alta >= :&Desde ORDER BY Codigo");
    // The text has four markers, but #Fam occurs twice and counts once. The list follows first
    // appearance in the text.
    ASSERT_EQ(q->Parameters().Count(), 3);
    EXPECT_EQ(q->Parameters().Items(0)->Name(), "#Fam");
    EXPECT_EQ(q->Parameters().Items(1)->Name(), "$Nombre");
    EXPECT_EQ(q->Parameters().Items(2)->Name(), "&Desde");
    q->Parameters().ParamByName("#Fam")->SetValue(1);
    q->Parameters().ParamByName("$Nombre")->SetValue("Tuerca");
    q->Parameters().ParamByName("&Desde")->SetValue(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    q->Open();
    // With #Fam as 1 the condition takes families 1 and 2, that is A1, B2 and C3. The name drops
    // B2, and D4 fails through its Nulls, which leaves A1 and C3.
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "A1");
    q->Last();
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "C3");
}

TEST_F(QueryTest, PostsChangedAndNewRowsAndDeletes)
{
    TADOQuery *q = Query("SELECT Codigo, Descripcion, Precio, Alta FROM ARTICULO ORDER BY Codigo");
    q->Open();
    q->Locate("Codigo", "B2");
    q->Edit();
    q->FieldByName("Descripcion")->SetAsString("Tuerca M6");
    q->FieldByName("Precio")->SetAsFloat(0.3);
    q->Post();
    // Read from the table, not from the dataset, so this proves that Post wrote at once.
    EXPECT_EQ(Scalar("SELECT Descripcion FROM ARTICULO WHERE Codigo = 'B2'").toString(), "Tuerca M6");
    EXPECT_DOUBLE_EQ(Scalar("SELECT Precio FROM ARTICULO WHERE Codigo = 'B2'").toDouble(), 0.3);

    q->Append();
    q->FieldByName("Codigo")->SetAsString("E5");
    q->FieldByName("Descripcion")->SetAsString("Broca d'acero"); // an apostrophe travels as a value
    q->FieldByName("Alta")->SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    q->Post();
    EXPECT_EQ(Scalar("SELECT Descripcion FROM ARTICULO WHERE Codigo = 'E5'").toString(), "Broca d'acero");
    EXPECT_EQ(Scalar("SELECT Alta FROM ARTICULO WHERE Codigo = 'E5'").toDateTime(),
              QDateTime(QDate(2024, 5, 1), QTime(8, 0)));

    q->Locate("Codigo", "A1");
    q->Delete();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ARTICULO WHERE Codigo = 'A1'").toInt(), 0);
    // Four rows, plus E5, minus A1.
    EXPECT_EQ(q->RecordCount(), 4);

    // A duplicate key is the engine's error, with the text the program matches.
    q->Append();
    q->FieldByName("Codigo")->SetAsString("C3");
    EXPECT_TRUE(MessageOf([&] { q->Post(); }).toUpper().contains("PRIMARY KEY"));
    // A refused post leaves the new row in insertion, to be corrected or, as here, cancelled.
    EXPECT_EQ(q->State(), TDataSetState::dsInsert);
    q->Cancel();
}

// A DECIMAL(28,8) holds 28 digits: they reach AsBCD without a double on the way, and an exact amount
// written back (and the row found again by its values as read) keeps every digit.
TEST_F(QueryTest, ExactAmountsFromTheEngineToTheFieldsAndBack)
{
    db->Execute("CREATE TABLE IMPORTE (Codigo VARCHAR(5) NOT NULL, Cantidad DECIMAL(28,8) NULL, Precio MONEY NULL, "
                "CONSTRAINT IMPORTE_Clave1 PRIMARY KEY (Codigo))");
    // 28 significant digits, well beyond the 15 to 17 of a double, so any passage through one
    // would show in the last digits.
    const Decimal large = Decimal::FromString(u"12345678901234567890.12345678");
    db->Execute("INSERT INTO IMPORTE (Codigo, Cantidad, Precio) VALUES ('A', ?, ?)",
                {large.ToVariant(), Decimal::FromString(u"1.2345").ToVariant()});
    TADOQuery *q = Query("SELECT Codigo, Cantidad, Precio FROM IMPORTE");
    q->Open();
    TField *cantidad = q->FieldByName("Cantidad");
    TField *precio = q->FieldByName("Precio");
    EXPECT_EQ(cantidad->DataType(), TFieldType::ftFloat);
    EXPECT_EQ(precio->DataType(), TFieldType::ftCurrency);
    EXPECT_EQ(cantidad->AsBCD().ToString(), "12345678901234567890.12345678");
    // Value() rounds to a double while AsBCD above still gives all digits, so exact amounts must
    // be taken from AsBCD.
    EXPECT_EQ(cantidad->Value().typeId(), QMetaType::Double); // a float field's face stays a double
    EXPECT_EQ(precio->Value().metaType(), QMetaType::fromType<Decimal>());
    EXPECT_EQ(precio->AsCurrency().ToString(), "1.2345");

    q->Edit();
    // One unit in the eighth decimal, the column's smallest step: the ending 678 becomes 679. A
    // double could not hold this difference.
    cantidad->SetAsBCD(cantidad->AsBCD() + Decimal::FromString(u"0.00000001"));
    // Typed text takes the decimal comma.
    precio->SetAsString("2,5");
    q->Post();
    EXPECT_EQ(Scalar("SELECT CAST(Cantidad AS VARCHAR(40)) FROM IMPORTE").toString(), "12345678901234567890.12345679");
    // MONEY keeps four decimals, so 2,5 comes back as 2.5000.
    EXPECT_EQ(Scalar("SELECT Precio FROM IMPORTE").value<Decimal>().ToString(), "2.5000");
    // The value stays a Decimal after being set from text and posted.
    EXPECT_EQ(precio->Value().metaType(), QMetaType::fromType<Decimal>());
}

TEST_F(QueryTest, ChangedKeyIsFoundByItsOriginalValue)
{
    TADOQuery *q = Query("SELECT Codigo, Descripcion FROM ARTICULO WHERE Codigo = 'C3'");
    q->Open();
    q->Edit();
    q->FieldByName("Codigo")->SetAsString("C9");
    q->Post();
    // The update has to search for C3, the key as read. Searching for C9 would find no row, as
    // that key does not exist until the update has run.
    EXPECT_EQ(Scalar("SELECT Descripcion FROM ARTICULO WHERE Codigo = 'C9'").toString(), "Taladro");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ARTICULO WHERE Codigo = 'C3'").toInt(), 0);
}

TEST_F(QueryTest, ConflictWhenAnotherHandleChangedOrDeletedTheRow)
{
    TADOQuery *q = Query("SELECT Codigo, Descripcion, Precio FROM ARTICULO ORDER BY Codigo");
    q->Open();
    // The query has already read its rows, so what this handle writes makes them outdated without
    // the query knowing.
    auto other = sql::Engine::Instance().Open("Emp1");
    other->Execute("UPDATE ARTICULO SET Descripcion = 'Otro' WHERE Codigo = 'A1'");
    other->Execute("DELETE FROM ARTICULO WHERE Codigo = 'B2'");

    q->Edit();
    q->FieldByName("Descripcion")->SetAsString("Mío");
    // The update looks for A1 with Descripcion still Tornillo. The table now says Otro, so no row
    // matches and the post is refused instead of overwriting the other user's text.
    EXPECT_TRUE(MessageOf([&] { q->Post(); }).contains("Record locked by another user"));
    // The refused post left the row in edit; cancelling also restores the values as read.
    q->Cancel();
    EXPECT_EQ(Scalar("SELECT Descripcion FROM ARTICULO WHERE Codigo = 'A1'").toString(), "Otro");

    // A change to a column the other user did not touch still goes through.
    q->Edit();
    // The criteria hold the key and the changed columns, so the outdated Descripcion in memory
    // plays no part.
    q->FieldByName("Precio")->SetAsFloat(0.6);
    q->Post();
    EXPECT_DOUBLE_EQ(Scalar("SELECT Precio FROM ARTICULO WHERE Codigo = 'A1'").toDouble(), 0.6);

    // On to B2, which the other handle deleted but this query still shows.
    q->Next();
    q->Edit();
    q->FieldByName("Descripcion")->SetAsString("Mía");
    QString seen;
    q->SetOnPostError([&](TDataSet *, EDatabaseError &e, TDataAction &) { seen = e.Message(); });
    // The handler sees the error first. It leaves the action as it was, so the exception still
    // reaches the caller of Post.
    EXPECT_THROW(q->Post(), EDatabaseError);
    // A missing key gets a message of its own, distinct from the one for a row that is there with
    // other values.
    EXPECT_TRUE(seen.contains("Record/Key Deleted"));
    q->Cancel();
    EXPECT_TRUE(MessageOf([&] { q->Delete(); }).contains("Record/Key Deleted"));
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "B2"); // a failed delete keeps the row
}

// A field given again the value it holds (a value of its own, equal to the one read) is no change: the post
// neither writes nor checks it, so another user's change of that column stands. A field given another value
// is written, however little it differs.
TEST_F(QueryTest, OnlyFieldsGivenAnotherValueAreWrittenAndChecked)
{
    const QDateTime alta(QDate(2024, 2, 1), QTime(0, 0));
    // The new values differ from the stored ones by little: one letter, 1 in the family, 0.0001 in
    // the price and a single millisecond in the date. A comparison that rounds would miss some of
    // them.
    const struct
    {
        const char *column;
        QVariant same;    // the value it holds, made anew
        QVariant theirs;  // what another user writes meanwhile
        QVariant changed; // another value of ours
    } cases[] = {
        {"Descripcion", QString("Tuer") + QString("ca"), QString("Tuerca larga"), QString("Tuercb")},
        {"Familia", 1, 7, 2},
        {"Precio", Decimal::FromString(u"0.2500").ToVariant(), 0.75, Decimal::FromString(u"0.2501").ToVariant()},
        {"Alta", QDateTime(alta.date(), alta.time()), alta.addDays(300), alta.addMSecs(1)},
    };
    const QString restore = "UPDATE ARTICULO SET Descripcion = 'Tuerca', Familia = 1, Precio = 0.25, Alta = ? "
                            "WHERE Codigo = 'B2'";
    auto other = sql::Engine::Instance().Open("Emp1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        // Counts 1 when the column of B2 holds exactly the bound value, else 0.
        const QString holds =
            QStringLiteral("SELECT COUNT(*) FROM ARTICULO WHERE Codigo = 'B2' AND %1 = ?").arg(c.column);
        db->Execute(restore, {alta});
        TADOQuery *q =
            Query("SELECT Codigo, Descripcion, Familia, Precio, Alta, Notas FROM ARTICULO WHERE Codigo = 'B2'");
        q->Open();
        // Written after q has read the row, so q still holds the old value as its original.
        other->Execute(QStringLiteral("UPDATE ARTICULO SET %1 = ? WHERE Codigo = 'B2'").arg(c.column), {c.theirs});
        q->Edit();
        q->FieldByName(c.column)->SetValue(c.same);
        // A real change beside the repeated value, so that the post has something to write. Were
        // the repeated column checked too, this post would fail on the other user's value.
        q->FieldByName("Notas")->SetAsString("revisado");
        q->Post();
        // The other user's value still stands: the repeated one was not sent.
        EXPECT_EQ(Scalar(holds, {c.theirs}).toInt(), 1);
        EXPECT_EQ(Scalar("SELECT Notas FROM ARTICULO WHERE Codigo = 'B2'").toString(), "revisado");

        // Back to the starting values and read again, so the second half meets no conflict and
        // shows just that a small difference is written.
        db->Execute(restore, {alta});
        q->Close();
        q->Open();
        q->Edit();
        q->FieldByName(c.column)->SetValue(c.changed);
        q->Post();
        EXPECT_EQ(Scalar(holds, {c.changed}).toInt(), 1);
    }
}

// A zero amount given again at another scale is the value the row holds: neither written nor checked, so another
// user's amount meanwhile stands; any other amount is written and checked.
TEST_F(QueryTest, AZeroAtAnotherScaleIsTheSameAmount)
{
    const struct
    {
        const char *given, *message;
    } cases[] = {
        {"0", "no exception"},
        {"0.00", "no exception"},
        {"-0.000000", "no exception"},
        {"0.0001", "Row cannot be located for updating: Record locked by another user."},
        {"-0.0001", "Row cannot be located for updating: Record locked by another user."},
    };
    auto other = sql::Engine::Instance().Open("Emp1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        db->Execute("UPDATE ARTICULO SET Precio = 0 WHERE Codigo = 'A1'");
        TADOQuery *q = Query("SELECT Codigo, Precio FROM ARTICULO WHERE Codigo = 'A1'");
        q->Open();
        // After the open, so q still holds 0 as the original amount.
        other->Execute("UPDATE ARTICULO SET Precio = 0.75 WHERE Codigo = 'A1'");
        q->Edit();
        // -0.000000 is still zero, so its sign and its six decimals don't make a change. 0.0001 is
        // one: the update looks for a price of 0, finds 0.75 and is refused.
        q->FieldByName("Precio")->SetValue(Decimal::FromString(QString::fromLatin1(c.given)).ToVariant());
        EXPECT_EQ(MessageOf([&] { q->Post(); }), c.message);
        // The same amount for all cases, for two reasons: a repeated zero is not written, and
        // another amount is refused.
        EXPECT_EQ(Scalar("SELECT Precio FROM ARTICULO WHERE Codigo = 'A1'").toString(), "0.7500");
        // Needed by the refused cases, whose row is still in edit.
        q->Cancel();
    }
}

// Null and the value its type starts from (an empty text, a zero) are different values: a Null column given
// that value is written, checked as still Null (another user's value meanwhile is not overwritten), and a
// Null of the type given to the column holding it is written too.
TEST_F(QueryTest, NullIsAnotherValueThanAnEmptyTextOrAZero)
{
    const struct
    {
        const char *column;
        QVariant given;
    } cases[] = {
        {"Descripcion", QString("")},
        {"Familia", 0},
        {"Precio", Decimal().ToVariant()},
    };
    auto other = sql::Engine::Instance().Open("Emp1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        // Counts 1 when the column of D4 holds a value and 0 when it is Null. A plain read would
        // not do, since a Null and an empty text or zero look alike once converted.
        const QString stored =
            QStringLiteral("SELECT COUNT(*) FROM ARTICULO WHERE Codigo = 'D4' AND %1 IS NOT NULL").arg(c.column);
        TADOQuery *q = Query("SELECT Codigo, Descripcion, Familia, Precio FROM ARTICULO WHERE Codigo = 'D4'");
        q->Open();
        q->Edit();
        // The column is Null and the field is given its type's starting value. Taking the two as
        // equal would skip the write and leave the Null.
        q->FieldByName(c.column)->SetValue(c.given);
        q->Post();
        EXPECT_EQ(Scalar(stored).toInt(), 1);

        db->Execute(QStringLiteral("UPDATE ARTICULO SET %1 = NULL WHERE Codigo = 'D4'").arg(c.column));
        q->Close();
        q->Open();
        // The other user stores the very value that q is about to give.
        other->Execute(QStringLiteral("UPDATE ARTICULO SET %1 = ? WHERE Codigo = 'D4'").arg(c.column), {c.given});
        q->Edit();
        q->FieldByName(c.column)->SetValue(c.given);
        // The check asks for a column that is still Null, so it fails even though both users want
        // the same value.
        EXPECT_TRUE(MessageOf([&] { q->Post(); }).contains("Record locked by another user"));
        q->Cancel();

        // And back through the resolver, as a provider hands a row over: a Null of the value's type replaces it.
        q->Close();
        q->Open();
        const std::vector<TFieldDef> defs = q->FieldDefs();
        QVariantList original = RowValues(*q);
        QVariantList values = original;
        // FieldNo counts from 1 and the list from 0. A QVariant built from a type alone is Null
        // yet keeps that type, unlike an invalid QVariant; both have to count as Null.
        values[q->FieldByName(c.column)->FieldNo() - 1] = QVariant(c.given.metaType());
        // The original holds the value stored by the other handle, read in by the reopening above,
        // so the row is found and the Null replaces it.
        q->ResolveUpdate(defs, values, original);
        EXPECT_EQ(Scalar(stored).toInt(), 0);
        // and that Null, handed over as the original, is found as the column's Null
        std::swap(values, original);
        // After the swap the typed Null is the original. It has to be matched as a Null column;
        // compared by equality it would find no row, since in SQL nothing equals Null.
        EXPECT_EQ(MessageOf([&] { q->ResolveUpdate(defs, values, original); }), "no exception");
        EXPECT_EQ(Scalar(stored).toInt(), 1);
    }
}

TEST_F(QueryTest, NullOriginalValuesTakePartInTheCriteria)
{
    TADOQuery *q = Query("SELECT Codigo, Descripcion FROM ARTICULO WHERE Codigo = 'D4'");
    q->Open();
    auto other = sql::Engine::Instance().Open("Emp1");
    // Fills the column that q has read as Null.
    other->Execute("UPDATE ARTICULO SET Descripcion = 'Ya' WHERE Codigo = 'D4'");
    q->Edit();
    q->FieldByName("Descripcion")->SetAsString("Nueva");
    // The check must include the Null as read. Left out of the criteria, it would let the update
    // find D4 by its key alone and overwrite 'Ya'.
    EXPECT_TRUE(MessageOf([&] { q->Post(); }).contains("Record locked by another user"));
}

// A row is found by its key's original value wherever the key stands among the columns, each row by its own; a
// Null key finds none, and the rows after it of that change do not take its statement; a row read without its
// key is refused and left as it was.
TEST_F(QueryTest, RowsAreFoundByTheirKeyWhereverItStands)
{
    // Each step hands one row to ResolveUpdate. codigo is the row looked at afterwards, message
    // the expected outcome and stored the text its Descripcion must then hold.
    const struct
    {
        const char *select, *codigo, *descripcion; // descripcion: as read
        bool nullKey;
        const char *message, *stored;
    } steps[] = {
        {"SELECT Descripcion, Familia, Codigo FROM ARTICULO", "B2", "Tuerca", true,
         "Row cannot be located for updating: Record/Key Deleted.", "Tuerca"},
        {"SELECT Descripcion, Familia, Codigo FROM ARTICULO", "A1", "Tornillo", false, "no exception", "Nueva"},
        {"SELECT Descripcion, Familia, Codigo FROM ARTICULO", "B2", "Tuerca", false, "no exception", "Nueva"},
        {"SELECT Descripcion, Familia, Codigo FROM ARTICULO", "C3", "Taladro", false, "no exception", "Nueva"},
        {"SELECT Descripcion, Familia FROM ARTICULO", "D4", nullptr, false,
         "Insufficient key column information for updating or refreshing.", nullptr},
    };
    // One query per text, so the first four steps go through the same open query. The refused
    // first step must not spoil what that query keeps for the three after it.
    std::map<QString, TADOQuery *> queries;
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.select) + " " + s.codigo);
        TADOQuery *&q = queries[s.select];
        if (!q) {
            q = Query(s.select);
            q->Open();
        }
        // Familia is given as 1 for all rows, though C3 holds 2. It is the same in both lists, so
        // it is neither written nor checked and the difference does no harm.
        QVariantList original{s.descripcion ? QVariant(QString(s.descripcion)) : QVariant(), 1};
        // Adds the key when the query has a third column. The last step's query has two, so its
        // row goes without a key.
        if (original.size() < int(q->FieldDefs().size()))
            original.append(s.nullKey ? QVariant() : QVariant(QString(s.codigo)));
        QVariantList values = original;
        // Descripcion is the one column that changes.
        values[0] = QString("Nueva");
        // A Null key is reported like a deleted row, while a query that does not select the key is
        // refused for lack of key information.
        EXPECT_EQ(MessageOf([&] { q->ResolveUpdate(q->FieldDefs(), values, original); }), s.message);
        EXPECT_EQ(Scalar("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?", {s.codigo}).toString(),
                  QString(s.stored));
    }
    // A1, B2 and C3 took the new text; an update without a usable key would have raised this
    // count.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ARTICULO WHERE Descripcion = 'Nueva'").toInt(), 3);
}

// Rows given the same kind of change share one statement: each writes its own new values and is checked
// against its own values as read (Null, negative and long amounts included), so only the row another user
// changed meanwhile fails.
TEST_F(QueryTest, RowsOfOneKindOfChangeWriteAndCheckTheirOwnValues)
{
    const struct
    {
        const char *codigo, *descripcion, *precio, *again; // again: the price of a second round
    } rows[] = {{"A1", "Tornillo M4", "0.55", "0.6"},
                {"B2", "Tuerca M4", "0.3", "0.35"},
                {"C3", "Taladro 2", "12345678901234.5678", "-95.125"},
                {"D4", "Nuevo", "-1.5", "1.75"}};
    TADOQuery *q = Query("SELECT Codigo, Descripcion, Familia, Precio FROM ARTICULO ORDER BY Codigo");
    // Changes the same two columns of the current row, so that consecutive posts are of one kind,
    // and returns the outcome as text.
    const auto post = [&](const char *descripcion, const char *precio) {
        q->Edit();
        q->FieldByName("Descripcion")->SetAsString(descripcion);
        q->FieldByName("Precio")->SetAsBCD(Decimal::FromString(QString::fromLatin1(precio)));
        return MessageOf([&] { q->Post(); });
    };
    // Joins what the table holds for a row as text/price, for instance Tornillo M4/0.5500.
    const auto stored = [&](const char *codigo) {
        return Scalar("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?", {codigo}).toString() + u'/' +
               Scalar("SELECT CAST(Precio AS VARCHAR(40)) FROM ARTICULO WHERE Codigo = ?", {codigo}).toString();
    };
    q->Open();
    // D4 starts from Null in both columns, in contrast to the rows before it, so its check differs
    // in form though the same columns are written.
    for (const auto &r : rows) {
        ASSERT_EQ(q->FieldByName("Codigo")->AsString(), r.codigo);
        EXPECT_EQ(post(r.descripcion, r.precio), "no exception") << r.codigo;
        q->Next();
    }
    // Amounts are brought to the four decimals of the column before they are compared, so 0.3 is
    // expected as 0.3000.
    for (const auto &r : rows)
        EXPECT_EQ(stored(r.codigo),
                  QStringLiteral("%1/%2").arg(
                      r.descripcion, Decimal::FromString(QString::fromLatin1(r.precio)).Rescaled(4).ToString()))
            << r.codigo;

    // Reads the first round's values in as the originals for the second.
    q->Close();
    q->Open();
    // Changed after the reopening, so B2 alone is outdated in q.
    sql::Engine::Instance().Open("Emp1")->Execute("UPDATE ARTICULO SET Precio = 0.31 WHERE Codigo = 'B2'");
    for (const auto &r : rows) {
        // The second round writes the code itself as Descripcion, which tells its texts from those
        // of the first.
        const QString seen = post(r.codigo, r.again);
        if (QLatin1String(r.codigo) == QLatin1String("B2")) {
            EXPECT_TRUE(seen.contains("Record locked by another user")) << seen.toStdString();
            // Ends the edit that the refused post left open before moving to the next row.
            q->Cancel();
        } else {
            EXPECT_EQ(seen, "no exception") << r.codigo;
        }
        q->Next();
    }
    // B2 keeps the text of the first round and the other user's price, since a refused update
    // writes neither column. The others show their code and second price, such as C3/-95.1250.
    for (const auto &r : rows)
        EXPECT_EQ(stored(r.codigo),
                  QLatin1String(r.codigo) == QLatin1String("B2")
                      ? QStringLiteral("Tuerca M4/0.3100")
                      : QStringLiteral("%1/%2").arg(
                            r.codigo, Decimal::FromString(QString::fromLatin1(r.again)).Rescaled(4).ToString()))
            << r.codigo;
}

TEST_F(QueryTest, IdentityComesBackAndDefaultsApply)
{
    TADOQuery *q = Query("SELECT Id, Articulo, Cantidad FROM MOVIMIENTO");
    q->Open();
    // The engine assigns the identity, so the field can't be set by hand. It is not required
    // either, although it is the key, or a new row could not be posted without it.
    EXPECT_TRUE(q->FieldByName("Id")->ReadOnly());
    EXPECT_FALSE(q->FieldByName("Id")->Required());
    for (const char *article : {"A1", "B2"}) {
        q->Append();
        q->FieldByName("Articulo")->SetAsString(article);
        q->Post();
    }
    // The second row's number, read back into the dataset after the insert.
    EXPECT_EQ(q->FieldByName("Id")->AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("Cantidad")->AsInteger(), 1); // the table's default, read back
    EXPECT_EQ(Scalar("SELECT Cantidad FROM MOVIMIENTO WHERE Id = 2").toInt(), 1);
    q->Edit();
    q->FieldByName("Cantidad")->SetAsInteger(5);
    // This update finds its row by the Id that came back; without it the new row would have no key
    // to search for.
    q->Post();
    EXPECT_EQ(Scalar("SELECT Cantidad FROM MOVIMIENTO WHERE Id = 2").toInt(), 5);
}

// New rows that leave different columns to the table's defaults, in turns
// and again after the query is reopened: each row writes its own columns.
TEST_F(QueryTest, NewRowsOfDifferentColumnsEachWriteTheirOwn)
{
    TADOQuery *q = Query("SELECT Id, Articulo, Cantidad FROM MOVIMIENTO");
    // Sets four shapes of insert side by side: both columns, one or the other, and in the last row
    // none at all. An unset Articulo stays Null, while an unset Cantidad takes the table's default
    // of 1.
    const struct
    {
        const char *Articulo;
        int Cantidad; // 0: left to the default
    } filas[] = {{"A1", 7}, {"B2", 0}, {nullptr, 3}, {"C3", 9}, {"D4", 0}, {nullptr, 0}};
    const auto escribir = [&] {
        q->Open();
        // A statement kept from the row before must not be used for a row that sets other columns,
        // or a value would land in the wrong one or a default would be lost.
        for (const auto &f : filas) {
            q->Append();
            if (f.Articulo)
                q->FieldByName("Articulo")->SetAsString(f.Articulo);
            if (f.Cantidad)
                q->FieldByName("Cantidad")->SetAsInteger(f.Cantidad);
            q->Post();
        }
        q->Close();
    };
    // Two runs of six rows give the Ids 1 to 12; the query is closed and reopened in between.
    escribir();
    escribir();
    for (int id = 1; id <= 12; ++id) {
        // Maps an Id back to its row. Id 8 gives 7 % 6 = 1, that is B2 with the default quantity
        // of 1.
        const auto &f = filas[(id - 1) % 6];
        EXPECT_EQ(Scalar("SELECT Articulo FROM MOVIMIENTO WHERE Id = ?", {id}).toString(),
                  QString::fromLatin1(f.Articulo))
            << id;
        EXPECT_EQ(Scalar("SELECT Cantidad FROM MOVIMIENTO WHERE Id = ?", {id}).toInt(), f.Cantidad ? f.Cantidad : 1)
            << id;
    }
}

TEST_F(QueryTest, ReadOnlyCalculatedAndJoinedColumnsAreNeverWritten)
{
    TADOQuery *q = Query("SELECT Codigo, Descripcion, Precio FROM ARTICULO WHERE Codigo = 'A1'");
    // Fields made in code before the open. Doble has no column in the SELECT and gets its value
    // from the handler below.
    new TField(&owner, q, "Codigo", TFieldType::ftString, 10);
    auto *text = new TField(&owner, q, "Descripcion", TFieldType::ftString, 40);
    new TField(&owner, q, "Precio", TFieldType::ftFloat);
    new TField(&owner, q, "Doble", TFieldType::ftFloat, 0, TFieldKind::fkCalculated);
    q->SetOnCalcFields(
        [](TDataSet *d) { d->FieldByName("Doble")->SetAsFloat(d->FieldByName("Precio")->AsFloat() * 2); });
    q->Open();
    text->SetReadOnly(true);
    q->Edit();
    q->FieldByName("Precio")->SetAsFloat(1);
    q->Post();
    // Recalculated from the new price: 1 * 2. The post succeeds although the table has no such
    // column, so the calculated field was left out of the update.
    EXPECT_DOUBLE_EQ(q->FieldByName("Doble")->AsFloat(), 2.0);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Precio FROM ARTICULO WHERE Codigo = 'A1'").toDouble(), 1.0);

    TADOQuery *readOnly = Query("SELECT * FROM ARTICULO");
    readOnly->SetLockType(TLockType::ltReadOnly);
    readOnly->Open();
    // Refused at Edit already, before a value can be changed.
    EXPECT_EQ(MessageOf([&] { readOnly->Edit(); }), "Cannot modify a read-only dataset");

    TADOQuery *joined = Query("SELECT A.Codigo, M.Cantidad FROM ARTICULO A JOIN MOVIMIENTO M ON M.Articulo = A.Codigo");
    // The join needs a movement to return a row at all, hence the insert before the open.
    db->Execute("INSERT INTO MOVIMIENTO (Articulo) VALUES ('A1')");
    joined->Open();
    joined->Edit();
    joined->FieldByName("Cantidad")->SetAsInteger(3);
    // The row comes from two tables, so Post has no single one to write to and refuses, even
    // though just one column changed.
    EXPECT_EQ(MessageOf([&] { joined->Post(); }), "Insufficient base table information for updating or refreshing.");
}

// A field made read-only after its value changed keeps its column as stored when the row is posted, wherever it
// stands among the columns that changed; the others are written.
TEST_F(QueryTest, APostWritesNoColumnOfAFieldMadeReadOnly)
{
    // The same columns in two orders, so that the read-only one stands before or after the one
    // that is written.
    const char *descripcionFamilia = "SELECT Codigo, Descripcion, Familia FROM ARTICULO WHERE Codigo = 'B2'";
    const char *familiaDescripcion = "SELECT Codigo, Familia, Descripcion FROM ARTICULO WHERE Codigo = 'B2'";
    // edited is given to the field that becomes read-only, and kept is what its column must still
    // hold. stored is both given to the written column and expected there.
    const struct
    {
        const char *select, *readOnly;
        QVariant edited, kept;
        const char *written;
        QVariant stored;
    } cases[] = {
        {descripcionFamilia, "Descripcion", "Otra", "Tuerca", "Familia", 3},
        {familiaDescripcion, "Descripcion", "Otra", "Tuerca", "Familia", 3},
        {familiaDescripcion, "Familia", 7, 1, "Descripcion", "Otra"},
    };
    const auto stored = [&](const char *column) {
        return Scalar(QStringLiteral("SELECT %1 FROM ARTICULO WHERE Codigo = 'B2'").arg(column))
            .toString()
            .toStdString();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.select) + " / " + c.readOnly);
        TADOQuery *q = Query(c.select);
        q->Open();
        q->Edit();
        q->FieldByName(c.readOnly)->SetValue(c.edited);
        q->FieldByName(c.written)->SetValue(c.stored);
        // Has to follow the assignments, since a read-only field takes no value. At the post both
        // columns differ from the row as read, and one of them must be skipped without shifting
        // the value of the other.
        q->FieldByName(c.readOnly)->SetReadOnly(true);
        q->Post();
        EXPECT_EQ(stored(c.readOnly), c.kept.toString().toStdString());
        EXPECT_EQ(stored(c.written), c.stored.toString().toStdString());
        // The cases share B2, so its starting values are put back for the next one.
        db->Execute("UPDATE ARTICULO SET Descripcion = 'Tuerca', Familia = 1 WHERE Codigo = 'B2'");
    }
}

// A row handed over by a provider writes none of its read-only columns (a computed one, an identity), however
// they differ from the row as read; what else changed is written.
TEST_F(QueryTest, ARowHandedOverWritesNoneOfItsReadOnlyColumns)
{
    // The first movement, so its identity is 1, as the second case expects.
    db->Execute("INSERT INTO MOVIMIENTO (Articulo) VALUES ('A1')");
    const struct
    {
        const char *select, *readOnly, *written, *stored;
    } cases[] = {
        {"SELECT Codigo, Descripcion, Precio * 2 AS Doble FROM ARTICULO WHERE Codigo = 'B2'", "Doble", "Descripcion",
         "SELECT Descripcion FROM ARTICULO WHERE Codigo = 'B2'"},
        {"SELECT Id, Articulo FROM MOVIMIENTO", "Id", "Articulo", "SELECT Articulo FROM MOVIMIENTO WHERE Id = 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.readOnly);
        TADOQuery *q = Query(c.select);
        q->Open();
        const std::vector<TFieldDef> defs = q->FieldDefs();
        QVariantList original = RowValues(*q);
        QVariantList values = original;
        // A value other than the one read, put straight into the list and so past the field's own
        // read-only check. Doble is computed and Id is an identity, so neither may appear in the
        // update.
        values[q->FieldByName(c.readOnly)->FieldNo() - 1] = 7;
        values[q->FieldByName(c.written)->FieldNo() - 1] = QString("B9");
        EXPECT_EQ(MessageOf([&] { q->ResolveUpdate(defs, values, original); }), "no exception");
        // The ordinary change arrives in spite of the other difference in the row.
        EXPECT_EQ(Scalar(c.stored).toString(), "B9");
    }
}

TEST_F(QueryTest, BookmarksSurviveRequeryByKey)
{
    TADOQuery *q = Query("SELECT Codigo, Descripcion FROM ARTICULO ORDER BY Codigo");
    q->Open();
    q->Locate("Codigo", "C3");
    const TBookmark c3 = q->GetBookmark();
    q->First();
    const TBookmark a1 = q->GetBookmark();
    // With A1 gone, C3 moves from third place to second, so a bookmark that kept a position would
    // lead to D4.
    db->Execute("DELETE FROM ARTICULO WHERE Codigo = 'A1'");
    db->Execute("UPDATE ARTICULO SET Descripcion = 'Taladro 2' WHERE Codigo = 'C3'");
    q->Requery();
    EXPECT_EQ(q->RecordCount(), 3);
    // The row of this mark no longer exists, and the mark must say so rather than lead to a
    // neighbour.
    EXPECT_FALSE(q->BookmarkValid(a1));
    ASSERT_TRUE(q->BookmarkValid(c3));
    q->GotoBookmark(c3);
    // The mark leads to the row as read anew, with the text changed meanwhile.
    EXPECT_EQ(q->FieldByName("Descripcion")->AsString(), "Taladro 2");
    q->Refresh(); // keeps the current row
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "C3");
}

TEST_F(QueryTest, TakesOverTheRowsOfAnotherQueryWithoutClosing)
{
    // table starts with A1 and B2; block, asked for keys after B2, reads C3 and D4.
    TADOQuery *table = Query("SELECT TOP 2 Codigo FROM ARTICULO ORDER BY Codigo");
    TADOQuery *block = Query("SELECT TOP 2 Codigo FROM ARTICULO WHERE Codigo > :Desde ORDER BY Codigo");
    table->Open();
    QStringList events;
    // Set after the open, so that an event logged here could come from the take-over alone.
    table->SetBeforeClose([&](TDataSet *) { events.append("close"); });
    table->SetAfterOpen([&](TDataSet *) { events.append("open"); });
    block->Parameters().ParamByName("Desde")->SetValue("B2");
    block->Open();
    // table now shows the rows of block while staying open, hence no close or open event.
    table->TakeOverRows(*block);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_EQ(table->FieldByName("Codigo")->AsString(), "C3");
    EXPECT_EQ(block->RecordCount(), 2); // the source keeps its rows
    table->Edit();                      // and the rows can still be written back
    table->FieldByName("Codigo")->SetAsString("C7");
    // The update searches for C3, so the original values must have come over together with the
    // rows.
    table->Post();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ARTICULO WHERE Codigo = 'C7'").toInt(), 1);
}

TEST_F(QueryTest, MemoryDatasetThroughAProviderSortsAndAppliesBack)
{
    TADOQuery *q = Query("SELECT Codigo, Descripcion, Precio FROM ARTICULO");
    auto *provider = new TDataSetProvider(&owner);
    // The memory dataset refers to its provider by this name; both have the same owner.
    provider->SetName("dspArticulos");
    provider->SetDataSet(q);
    auto *memory = new TClientDataSet(&owner);
    memory->SetProviderName("dspArticulos");
    memory->SetIndexFieldNames("Descripcion");
    memory->Open();
    EXPECT_FALSE(q->Active()); // the provider opened it for the read only
    QStringList codes;
    for (memory->First(); !memory->Eof(); memory->Next())
        codes.append(memory->FieldByName("Codigo")->AsString());
    // Sorted by Descripcion: the Null of D4 comes first, then Taladro, Tornillo and Tuerca.
    EXPECT_EQ(codes, (QStringList{"D4", "C3", "A1", "B2"}));
    memory->AddIndex("PrecioDesc", "Precio", ixDescending);
    memory->SetIndexName("PrecioDesc");
    memory->First();
    // Descending by price, so C3 leads with 89.9.
    EXPECT_EQ(memory->FieldByName("Codigo")->AsString(), "C3");

    memory->Edit();
    // Setting 99 keeps C3 at the head of the descending index.
    memory->FieldByName("Precio")->SetAsFloat(99);
    memory->Post();
    memory->Append();
    memory->FieldByName("Codigo")->SetAsString("F6");
    memory->Post();
    memory->Locate("Codigo", "D4");
    memory->Delete();
    EXPECT_EQ(Scalar("SELECT Precio FROM ARTICULO WHERE Codigo = 'C3'").toDouble(), 89.9); // nothing written yet
    // Sends the edit, the new row and the deletion together. The result is the number of errors,
    // and with none the list of pending changes is emptied.
    EXPECT_EQ(memory->ApplyUpdates(0), 0);
    EXPECT_EQ(memory->ChangeCount(), 0);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Precio FROM ARTICULO WHERE Codigo = 'C3'").toDouble(), 99.0);
    // F6 was inserted and D4 deleted, so one of the two is found.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ARTICULO WHERE Codigo IN ('F6', 'D4')").toInt(), 1);
}

TEST_F(QueryTest, FailedApplyWritesNothing)
{
    TADOQuery *q = Query("SELECT Codigo, Descripcion FROM ARTICULO");
    // Declared before memory, so the provider outlives the dataset that points to it.
    TDataSetProvider provider(&owner);
    provider.SetDataSet(q);
    TClientDataSet memory(&owner);
    memory.SetProvider(&provider);
    memory.Open();
    memory.Locate("Codigo", "A1");
    memory.Edit();
    memory.FieldByName("Descripcion")->SetAsString("Primero");
    memory.Post();
    memory.Append();
    memory.FieldByName("Codigo")->SetAsString("B2"); // duplicate key
    memory.Post();
    // No error is allowed, so the duplicate B2 also undoes the update of A1, which by itself is
    // valid. Both changes stay pending for another attempt.
    EXPECT_EQ(memory.ApplyUpdates(0), 1);
    EXPECT_EQ(memory.ChangeCount(), 2);
    EXPECT_EQ(Scalar("SELECT Descripcion FROM ARTICULO WHERE Codigo = 'A1'").toString(), "Tornillo");
    // The transaction is closed after the failure too; left open, it would take in the next
    // statements.
    EXPECT_FALSE(db->InTransaction());
    // Allowing errors applies the rest and keeps the failed change.
    EXPECT_EQ(memory.ApplyUpdates(-1), 1);
    // The edit of A1 went through and left the list; the duplicate B2 remains.
    EXPECT_EQ(memory.ChangeCount(), 1);
    EXPECT_EQ(Scalar("SELECT Descripcion FROM ARTICULO WHERE Codigo = 'A1'").toString(), "Primero");
}

TEST_F(QueryTest, PreparedQueryReopensWithNewParameterValues)
{
    TADOQuery *q = Query("SELECT Descripcion FROM ARTICULO WHERE Codigo = :Codigo");
    // Kept prepared over both rounds: closing, setting the parameter and opening again must use
    // the new value and not the first one.
    q->SetPrepared(true);
    for (auto [code, text] : {std::pair{"A1", "Tornillo"}, std::pair{"C3", "Taladro"}}) {
        q->Parameters().ParamByName("Codigo")->SetValue(code);
        q->Open();
        EXPECT_EQ(q->FieldByName("Descripcion")->AsString(), text);
        q->Close();
    }
    q->SetSQL("SELECT COUNT(*) AS N FROM ARTICULO"); // a new text prepares again
    // The statement kept from the old text must not run here, as it has other columns and a
    // parameter that this text lacks.
    q->Open();
    EXPECT_EQ(q->FieldByName("N")->AsInteger(), 4);
}

TEST_F(QueryTest, CommandTimeoutOfTheQueryAppliesForItsOwnRunOnly)
{
    // Changes a copy of the options, so the other settings of the connection stay as they are.
    sql::ConnectionOptions limited = db->Options();
    limited.commandTimeoutMs = 50;
    db->SetOptions(limited);
    // The query's default (no limit) lets a long statement finish on a limited connection.
    const QString longCount = "WITH N AS (SELECT 1 AS I UNION ALL SELECT I + 1 FROM N WHERE I < 300000) "
                              "SELECT COUNT(*) AS Total FROM N OPTION (MAXRECURSION 0)";
    // Shows that the statement really exceeds 50 ms; otherwise the open below would prove nothing.
    // MAXRECURSION 0 lifts the engine's limit on recursion depth.
    EXPECT_THROW(db->Execute(longCount), sql::SqlError); // too long for the connection's own limit
    TADOQuery *counted = Query(longCount);
    counted->Open();
    EXPECT_EQ(counted->FieldByName("Total")->AsInteger(), 300000);
    // The query's own limit holds during its run, and the connection's is back afterwards.
    EXPECT_EQ(db->Options().commandTimeoutMs, 50);
    // A time-out of its own stops an endless one with the engine's text.
    TADOQuery *endless = Query("WITH N AS (SELECT 1 AS I UNION ALL SELECT I + 1 FROM N) SELECT COUNT(*) FROM N "
                               "OPTION (MAXRECURSION 0)");
    endless->SetCommandTimeout(1);
    EXPECT_TRUE(MessageOf([&] { endless->Open(); }).contains("tiempo de espera"));
    // Restored after a run that failed as well, not just after one that ended normally.
    EXPECT_EQ(db->Options().commandTimeoutMs, 50);
}

TEST_F(QueryTest, OpeningRunsOneStatementAndEngineFailuresKeepTheirKind)
{
    // A condition typed by a user, spliced into a query that is opened: nothing of it runs.
    TADOQuery *spliced =
        Query("SELECT * FROM ARTICULO WHERE (Familia >= 0) AND (1=1); DELETE FROM ARTICULO; --) ORDER BY Codigo");
    // The text closes the condition, adds a DELETE and turns the rest into a comment. Open accepts
    // a single statement and refuses the text as a syntax error before running any part of it.
    try {
        spliced->Open();
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.ErrorKind(), sql::SqlError::Kind::Syntax) << e.what();
    }
    // All four articles are still there, so the DELETE did not run.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ARTICULO").toInt(), 4);
    // ExecSQL runs a batch, as the services that ask for one expect.
    TADOQuery *batch = Query("INSERT INTO MOVIMIENTO (Articulo) VALUES ('A1') "
                             "INSERT INTO MOVIMIENTO (Articulo) VALUES ('B2')");
    // Two inserts without a separator: ExecSQL runs both, where Open would refuse a second
    // statement.
    batch->ExecSQL();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTO").toInt(), 2);
    try {
        Query("INSERT INTO ARTICULO (Codigo) VALUES ('A1')")->ExecSQL();
        ADD_FAILURE() << "inserted";
    } catch (const EDatabaseError &e) {
        // The engine's kind of error survives in the dataset's exception, so callers can tell a
        // duplicate key from a syntax error without reading the message.
        EXPECT_EQ(e.ErrorKind(), sql::SqlError::Kind::KeyViolation);
        EXPECT_TRUE(e.Message().contains("PRIMARY KEY"));
    }
}

// Each column's value is held as its field's type holds a value given to it, whatever the engine read: a
// date without its time, an exact amount exact, a Null as no value at all.
TEST_F(QueryTest, ReadValuesAreHeldInTheirFieldsTypes)
{
    db->Execute("CREATE TABLE TIPOS (Codigo CHAR(3) NOT NULL, Pequeno SMALLINT NULL, Entero INT NULL, Grande BIGINT "
                "NULL, Marca BIT NULL, Cantidad DECIMAL(18,4) NULL, Precio MONEY NULL, Factor FLOAT NULL, Dia DATE "
                "NULL, Momento DATETIME NULL, Nombre VARCHAR(20) NULL, Notas TEXT NULL, "
                "CONSTRAINT TIPOS_Clave1 PRIMARY KEY (Codigo))");
    // Dia is given a time of 10:30 on purpose, to show that a DATE drops it. 5000000000 does not
    // fit into 32 bits, and -32768 is the lowest SMALLINT.
    db->Execute("INSERT INTO TIPOS VALUES ('ABC', -32768, 7, 5000000000, 1, 1.25, 2.5, 0.5, '2024-01-10 10:30:00.000', "
                "'2024-01-10 10:30:00.000', 'Tornillo', 'Largo')");
    db->Execute("INSERT INTO TIPOS (Codigo) VALUES ('XYZ')");
    TADOQuery *q = Query("SELECT * FROM TIPOS ORDER BY Codigo");
    q->Open();
    struct Case
    {
        QString name;
        QMetaType type;
        QVariant value;
    };
    // SMALLINT and INT share int, while BIGINT needs qlonglong. Dia is held as a date-time at
    // midnight, and Momento keeps its 10:30.
    for (const Case &c :
         {Case{"Codigo", QMetaType::fromType<QString>(), "ABC"}, Case{"Pequeno", QMetaType::fromType<int>(), -32768},
          Case{"Entero", QMetaType::fromType<int>(), 7}, Case{"Grande", QMetaType::fromType<qlonglong>(), 5000000000LL},
          Case{"Marca", QMetaType::fromType<bool>(), true},
          Case{"Cantidad", QMetaType::fromType<Decimal>(), Decimal::FromString(u"1.25").ToVariant()},
          Case{"Precio", QMetaType::fromType<Decimal>(), Decimal::FromString(u"2.5").ToVariant()},
          Case{"Factor", QMetaType::fromType<double>(), 0.5},
          Case{"Dia", QMetaType::fromType<QDateTime>(), QDateTime(QDate(2024, 1, 10), QTime(0, 0))},
          Case{"Momento", QMetaType::fromType<QDateTime>(), QDateTime(QDate(2024, 1, 10), QTime(10, 30))},
          Case{"Nombre", QMetaType::fromType<QString>(), "Tornillo"},
          Case{"Notas", QMetaType::fromType<QString>(), "Largo"}}) {
        // The value as held, not the one Value() shows: a DECIMAL column is a float field whose
        // Value() is a double, but what it holds is the exact Decimal.
        const QVariant held = q->FieldByName(c.name)->StoredValue();
        // Type and value are checked apart, because QVariant compares numbers across types: an int
        // 7 equals a qlonglong 7, so the value alone would not reveal a wrong type.
        EXPECT_EQ(held.metaType(), c.type) << c.name.toStdString() << " " << held.typeName();
        EXPECT_EQ(held, c.value) << c.name.toStdString() << " " << held.toString().toStdString();
    }
    q->Next();
    for (TField *field : q->FieldList()) {
        if (field->FieldName() != "Codigo") {
            // A Null is held as an invalid QVariant and not as a Null that carries a type. Codigo
            // is left out, as it is the one column with a value in this row.
            EXPECT_FALSE(field->StoredValue().isValid()) << field->FieldName().toStdString();
        }
    }
}
