// The translation cache's reading of a text: texts share a key only when
// they differ in nothing but their literals' values (never in a literal's kind,
// a name, or which literals repeat), and the literals it finds are exactly the
// tokenizer's, for the corpus statements and every text cut from them. A text
// read by its literals alone as one of a known shape reads as it would in full.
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

struct Outcome
{
    bool threw = false;
    bool like = false;
    TextShape shape;
};

Outcome ReadLike(const QString &text, const QString &knownText, const TextShape &known)
{
    Outcome out;
    try {
        out.like = ReadShapeLike(text, knownText, known, out.shape);
    } catch (const SqlError &) {
        out.threw = true;
    }
    return out;
}

// A text read as one of a known shape gives what ReadShape gives it, or is left to ReadShape.
void ExpectReadAsInFull(const QString &text, const QString &knownText, const TextShape &known, const Outcome &like)
{
    TextShape full;
    bool threw = false;
    try {
        ReadShape(text, full);
    } catch (const SqlError &) {
        threw = true;
    }
    const std::string context = knownText.toStdString() + " / " + text.toStdString();
    if (like.threw) {
        EXPECT_TRUE(threw) << context;
        return;
    }
    if (!like.like)
        return;
    ASSERT_FALSE(threw) << context;
    EXPECT_EQ(like.shape.key, full.key) << context;
    EXPECT_EQ(like.shape.key, known.key) << context;
    EXPECT_EQ(known.repeats, full.repeats) << context;
    ASSERT_EQ(like.shape.literals.size(), full.literals.size()) << context;
    for (size_t k = 0; k < full.literals.size(); ++k) {
        const Lexeme &a = like.shape.literals[k], &b = full.literals[k];
        EXPECT_TRUE(a.kind == b.kind && a.from == b.from && a.to == b.to && a.valueFrom == b.valueFrom &&
                    a.valueTo == b.valueTo && a.national == b.national && a.doubledQuotes == b.doubledQuotes)
            << context << " literal " << k;
    }
}

TEST(TextShape, TextsLikeAKnownShapeAreTold)
{
    const struct
    {
        const char *known;
        const char *text;
        bool like;
    } cases[] = {
        {"SELECT 7", "SELECT 8", true},
        {"INSERT INTO T (a, b, c) VALUES (1, 'x', 2.25)", "INSERT INTO T (a, b, c) VALUES (100, 'it''s', 7.75)", true},
        {"SELECT f(1), 1e5, N'a' -- 'c'", "SELECT f(22), 2E7, N'' -- 'c'", true},
        {"SELECT a FROM T WHERE a='x' AND b<>'y'", "SELECT a FROM T WHERE a='p' AND b<>'q'", true},
        {"SELECT 7", "SELECT 'abc'", false},
        {"SELECT 'a'", "SELECT N'a'", false},
        {"SELECT 1.5", "SELECT 1.50", false},
        {"SELECT 1.5", "SELECT 15", false},
        {"SELECT 1e5", "SELECT 1.5", false},
        {"SELECT 1", "SELECT 1 + 1", false},
        {"SELECT 1", "SELECT  1", false}, // one key, told by a full reading
        {"SELECT a FROM T WHERE a = 'x' AND b = 'x'", "SELECT a FROM T WHERE a = 'x' AND b = 'y'", false},
        {"SELECT a FROM T WHERE a = 'x' AND b = 'y'", "SELECT a FROM T WHERE a = 'z' AND b = 'z'", false},
        {"SELECT 'a' 'b'", "SELECT 'a''b'", false},
        {"SELECT a.5", "SELECT a0.5", false}, // a word would take the literal's first characters
        {"SELECT :'a'", "SELECT :1", false},
        {"SELECT 1 FROM T", "SELECT 1 FROM U", false},
        {"SELECT 'x'", "SELECT 'x", false},
    };
    for (const auto &c : cases) {
        const QString known = QString::fromUtf8(c.known), text = QString::fromUtf8(c.text);
        TextShape shape;
        ReadShape(known, shape);
        const Outcome like = ReadLike(text, known, shape);
        EXPECT_EQ(like.like, c.like) << c.known << " / " << c.text;
        ExpectReadAsInFull(text, known, shape, like);
    }
}

// Each corpus statement with its literals' values changed, alone and all together, into values of every
// kind, a repeat of another literal, and the characters around them; and cut short.
TEST(TextShape, TextsReadByTheirLiteralsReadAsInFull)
{
    const QStringList values = {QStringLiteral("7"),      QStringLiteral("0.5"),  QStringLiteral(".5"),
                                QStringLiteral("5."),     QStringLiteral("1e5"),  QStringLiteral("00"),
                                QStringLiteral("'z'"),    QStringLiteral("N'z'"), QStringLiteral("''"),
                                QStringLiteral("'a''b'"), QStringLiteral("x"),    QStringLiteral(" 7"),
                                QStringLiteral("'z"),     QStringLiteral("7e")};
    int like = 0;
    for (const std::string &file : qvn::test::CorpusFiles())
        for (const qvn::test::Case &c :
             qvn::test::ReadCorpus(qvn::test::CorpusFolder() + QLatin1Char('/') + QString::fromStdString(file))) {
            TextShape known;
            try {
                ReadShape(c.sql, known);
            } catch (const SqlError &) {
                continue;
            }
            const auto &literals = known.literals;
            auto replaced = [&](size_t k, const QString &value) {
                return c.sql.left(literals[k].from) + value + c.sql.mid(literals[k].to);
            };
            QStringList texts;
            for (size_t k = 0; k < literals.size(); ++k) {
                for (const QString &value : values)
                    texts << replaced(k, value);
                texts << replaced(k, c.sql.mid(literals[0].from, literals[0].to - literals[0].from));
            }
            for (const QString &value : values) {
                QString all = c.sql;
                for (size_t k = literals.size(); k-- > 0;)
                    all = all.left(literals[k].from) + value + all.mid(literals[k].to);
                texts << all;
            }
            for (qsizetype cut = 0; cut < c.sql.size(); cut += 7)
                texts << c.sql.left(cut);
            for (const QString &text : texts) {
                const Outcome outcome = ReadLike(text, c.sql, known);
                like += outcome.like;
                ExpectReadAsInFull(text, c.sql, known, outcome);
            }
        }
    EXPECT_GT(like, 1000);
}

} // namespace
