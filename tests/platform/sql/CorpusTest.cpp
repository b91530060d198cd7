// Runs the statement corpus: each file of corpus/ against a fresh data folder
// (the file format is in CorpusFile.h).
#include "CorpusFile.h"
#include <platform/rtl/Decimal.h>
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace qvn::sql;
using qvn::test::Case;
using qvn::test::CorpusFiles;
using qvn::test::CorpusFolder;
using qvn::test::ReadCorpus;

namespace {

// Gives a value the text a corpus file writes for it. NULL is settled first, since a null variant
// still has a type and would otherwise be rendered as a value of that type.
QString Render(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Milliseconds show only when they are not zero: half a second past ten ends in
        // 10:00:00.500, ten sharp in 10:00:00.
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Double:
        // Fifteen significant digits leave out the noise of binary fractions: 0.1 + 0.2 gives 0.3,
        // not 0.30000000000000004.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        // a decimal as its exact value, trailing zeros aside ("scale n" checks the decimals)
        if (v.metaType() == QMetaType::fromType<qvn::Decimal>())
            return v.value<qvn::Decimal>().Normalized().ToString();
        return v.toString();
    }
}

class Corpus : public ::testing::TestWithParam<std::string>
{
};

// The cases of a file share one data folder but each opens its own connection, so what a statement
// leaves in a database is there for the cases below it, and their order matters.
TEST_P(Corpus, Runs)
{
    const QString path = CorpusFolder() + QLatin1Char('/') + QString::fromStdString(GetParam());
    qvn::test::TempFolder folder;
    Engine &engine = Engine::Instance();
    engine.SetDataFolder(folder.Path());
    for (const char *db : {"Empresa", "General", "Modelo"})
        engine.CreateDatabase(QString::fromLatin1(db));
    for (const Case &c : ReadCorpus(path)) {
        const std::string where = GetParam() + ":" + std::to_string(c.line) + ": " + c.sql.toStdString();
        ConnectionOptions options;
        options.dateFormat = c.dateFormat;
        QStringList rows;
        QStringList types;
        int affected = -1;
        try {
            auto connection = engine.Open(c.database, options);
            auto statement = connection->Prepare(c.sql);
            statement->Execute();
            for (int i = 0; i < statement->ColumnCount(); ++i)
                types << statement->Column(i).declaredType;
            // Rows are fetched inside the try as well, so an error that only appears while reading
            // them counts as the statement's error.
            while (statement->Next()) {
                QStringList values;
                for (int i = 0; i < statement->ColumnCount(); ++i)
                    values << Render(statement->Value(i));
                rows << values.join(QStringLiteral(" | "));
            }
            affected = statement->RowsAffected();
        } catch (const SqlError &e) {
            // An expected error needs only to contain the case's text. Either way the case ends
            // here, with no result left to compare.
            if (c.error.isEmpty())
                ADD_FAILURE() << where << "\n  failed: " << e.what();
            else
                EXPECT_TRUE(e.text().contains(c.error)) << where << "\n  error: " << e.what();
            continue;
        }
        if (!c.error.isEmpty()) {
            ADD_FAILURE() << where << "\n  succeeded, expected error " << c.error.toStdString();
            continue;
        }
        if (c.expectRows) {
            EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(), c.rows.join(QLatin1Char('\n')).toStdString())
                << where;
        }
        // Only what the case states is checked: -1 stands for no "rows" line, so "rows 0" is still
        // compared.
        if (c.rowsAffected >= 0) {
            EXPECT_EQ(affected, c.rowsAffected) << where;
        }
        if (!c.types.isEmpty()) {
            EXPECT_EQ(types.join(QStringLiteral(" | ")).toStdString(), c.types.toStdString()) << where;
        }
    }
    // The engine is a single instance that outlives this test, so it is closed while the temporary
    // folder still exists.
    engine.CloseAll();
}

// Test names may hold only letters, digits and underscores: "date-add.txt" becomes "date_add".
// Names must also be unique, so two files may not differ just in their punctuation or in what
// follows the first dot.
std::string CaseName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name = info.param.substr(0, info.param.find('.'));
    for (char &ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(CorpusFiles()), CaseName);

// The reader refuses what would let a corpus file pass without being run as written.
TEST(CorpusReader, RefusesWhatItCannotRun)
{
    qvn::test::TempFolder folder;
    // The second line is a stray result, the fourth belongs to the statement on the third: the
    // reader has to report the one and still return the other.
    const QString early =
        folder.Write(QStringLiteral("early.txt"), "# a result with no statement above it\n= 1\n> SELECT 1\n= 1\n");
    std::vector<Case> cases;
    // The macro catches the failure ReadCorpus adds, and passes only if there is exactly one and
    // it contains this text.
    EXPECT_NONFATAL_FAILURE(cases = ReadCorpus(early), "result line before the first statement");
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_EQ(cases[0].rows, QStringList{QStringLiteral("1")});

    EXPECT_NONFATAL_FAILURE(ReadCorpus(folder.File(QStringLiteral("missing.txt"))), "cannot be opened");
}
