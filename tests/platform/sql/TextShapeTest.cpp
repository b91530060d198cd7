// The translation cache's reading of a text: texts share a key only when
// they differ in nothing but their literals' values (never in a literal's kind,
// a name, or which literals repeat), and the literals it finds are exactly the
// tokenizer's, for the corpus statements and every text cut from them.
#include "CorpusFile.h"

#include <platform/sql/SqlEngine.h>
#include <platform/sql/Translator.h>

#include <gtest/gtest.h>

using namespace qvn::sql;

namespace {

QString KeyOf(const QString &text)
{
    TextShape shape;
    ReadShape(text, shape);
    return shape.key;
}

TEST(TextShape, KeyTellsApartWhatDecidesATranslation)
{
    const struct
    {
        const char *a;
        const char *b;
        bool same;
    } cases[] = {
        {"SELECT 7", "SELECT 8", true},
        {"SELECT 7", "SELECT 'abc'", false},
        {"SELECT 'a'", "SELECT N'a'", false},
        {"SELECT 'it''s'", "SELECT 'abc'", true},
        {"SELECT 1.5", "SELECT 2.5", true},
        {"SELECT 1.5", "SELECT 1.50", false},
        {"SELECT 1.5", "SELECT 15", false},
        {"SELECT 1e5", "SELECT 2E7", true},
        {"SELECT 1e5", "SELECT 1.5", false},
        {"SELECT 1 -- 'x'", "SELECT 2 /* 'y' */", true},
        {"SELECT a FROM T WHERE a = 'x' AND b = 'x'", "SELECT a FROM T WHERE a = 'x' AND b = 'y'", false},
        {"SELECT a FROM T WHERE a = 'x' AND b = 'x'", "SELECT a FROM T WHERE a = 'y' AND b = 'y'", true},
        {"SELECT a FROM T WHERE a = 1 AND b = '1'", "SELECT a FROM T WHERE a = 1 AND b = '2'", true},
        {"SELECT [a'b] FROM T", "SELECT [a'c] FROM T", false},
        {"SELECT \"1\" FROM T", "SELECT \"2\" FROM T", false},
        {"SELECT T1 FROM T", "SELECT T2 FROM T", false},
        {"SELECT :p1, @v1", "SELECT :p2, @v1", false},
        {"SELECT @@SPID1", "SELECT @@SPID2", false},
        {"SELECT a FROM T", "SELECT  a\n FROM T", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyOf(QString::fromUtf8(c.a)) == KeyOf(QString::fromUtf8(c.b)), c.same) << c.a << " / " << c.b;
}

// Past a few literals repeats are found another way: the same answers, far in the list too.
TEST(TextShape, RepeatsAreFoundInLongLists)
{
    auto list = [](int count, const QString &last) {
        QStringList items;
        for (int i = 0; i < count; ++i)
            items << QStringLiteral("'v%1'").arg(i);
        return QStringLiteral("SELECT a FROM T WHERE a IN (%1, %2)").arg(items.join(QStringLiteral(", ")), last);
    };
    for (int count : {5, 31, 32, 33, 200}) {
        EXPECT_NE(KeyOf(list(count, QStringLiteral("'v3'"))), KeyOf(list(count, QStringLiteral("'w'")))) << count;
        EXPECT_NE(KeyOf(list(count, QStringLiteral("'v3'"))), KeyOf(list(count, QStringLiteral("'v4'")))) << count;
        EXPECT_EQ(KeyOf(list(count, QStringLiteral("'w'"))), KeyOf(list(count, QStringLiteral("'z'")))) << count;
    }
}

// Every literal the key leaves out is one of the tokenizer's, in its order, of its kind and text;
// and a text the tokenizer refuses is refused the same way.
TEST(TextShape, LiteralsAreTheTokenizersForTheCorpusAndItsCuts)
{
    QStringList texts = {QStringLiteral("SELECT N'a''b', 'c''', 0x1F, .5, 1.2.3, 1e+5x, 1e, T.5, [x]'y'")};
    for (const std::string &file : qvn::test::CorpusFiles())
        for (const qvn::test::Case &c :
             qvn::test::ReadCorpus(qvn::test::CorpusFolder() + QLatin1Char('/') + QString::fromStdString(file)))
            for (qsizetype cut = 0; cut <= c.sql.size(); cut += 3)
                texts << c.sql.left(cut);
    ASSERT_GT(texts.size(), 1000);
    for (const QString &text : texts) {
        std::vector<Token> tokens;
        TextShape shape;
        bool tokenized = true, read = true;
        try {
            tokens = Tokenize(text);
        } catch (const SqlError &) {
            tokenized = false;
        }
        try {
            ReadShape(text, shape);
        } catch (const SqlError &) {
            read = false;
        }
        ASSERT_EQ(read, tokenized) << text.toStdString();
        if (!tokenized)
            continue;
        size_t k = 0;
        for (const Token &t : tokens) {
            if (t.kind != Token::String && t.kind != Token::Number)
                continue;
            ASSERT_LT(k, shape.literals.size()) << text.toStdString();
            EXPECT_EQ(shape.literals[k].kind, t.kind) << text.toStdString();
            EXPECT_EQ(shape.LiteralText(text, k), t.text) << text.toStdString();
            ++k;
        }
        EXPECT_EQ(k, shape.literals.size()) << text.toStdString();
    }
}

} // namespace
