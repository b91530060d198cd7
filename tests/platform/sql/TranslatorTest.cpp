// The translator on hostile text: statements cut short, nesting past any
// sensible depth, and a bounded run of mutated corpus statements. Every text
// either translates or fails with a syntax error; none crashes or runs away.
#include "CorpusFile.h"

#include <platform/sql/SqlEngine.h>
#include <platform/sql/Translator.h>
#include <platform/sql/TranslatorParser.h>

#include <gtest/gtest.h>
#include <random>

using namespace qvn::sql;

namespace {

// A schema where every table has one column of each kind the translator tells apart.
std::shared_ptr<const TableColumns> AnyTable(const QString &, const QString &table)
{
    // Null stands for a table the schema does not know. Any other name, also one that a mutation
    // makes up, gets the same six columns, so a text is not refused just for its table names.
    if (table.startsWith(QLatin1String("NOEXISTE"), Qt::CaseInsensitive))
        return nullptr;
    // Built on the first call and shared by all later ones. It is handed out as const; a test that
    // needs a table to differ, as the subquery test does for keys, copies it first.
    static const auto columns = [] {
        auto c = std::make_shared<TableColumns>();
        const char *const declared[][2] = {{"Codigo", "varchar(20)"}, {"Numero", "int"},   {"Importe", "decimal(28,8)"},
                                           {"Fecha", "datetime"},     {"Factor", "float"}, {"Activo", "bit"}};
        for (const auto &d : declared) {
            c->names << QString::fromLatin1(d[0]);
            // Types are filed under the lowered name while the list of names keeps the declared
            // spelling: "Codigo" is listed as such, but its type is found under "codigo".
            c->types.insert(QString::fromLatin1(d[0]).toLower(), ParseDeclaredType(QString::fromLatin1(d[1])));
        }
        return c;
    }();
    return columns;
}

// Two registered texts: a function reading a table and a view that names itself.
std::optional<TableFunctionText> AnyFunction(const QString &name)
{
    if (name.compare(QLatin1String("fnPrueba"), Qt::CaseInsensitive) == 0)
        return TableFunctionText{
            {QStringLiteral("@a")}, QStringLiteral("SELECT Codigo FROM T WHERE Numero = @a"), false};
    // Expanding this view meets the view again, so the expansion has no end of its own. The
    // nesting test counts on the depth limit to stop it.
    if (name.compare(QLatin1String("vwBucle"), Qt::CaseInsensitive) == 0)
        return TableFunctionText{{}, QStringLiteral("SELECT * FROM vwBucle"), true};
    return std::nullopt;
}

// Returned by value, so a test can replace one part, as the subquery test does with the schema,
// without touching what other tests get.
TranslatorContext Context()
{
    TranslatorContext context;
    context.schema = AnyTable;
    context.tableFunction = AnyFunction;
    context.database = QStringLiteral("Empresa");
    context.dateFormat = QStringLiteral("mm/dd/yyyy");
    return context;
}

// The syntax error of a text, or "" when it translates.
QString SyntaxError(const QString &text)
{
    try {
        // The steps are thrown away: only whether the text gets through matters. Tokenizing stands
        // inside the try as well, so a text refused there is reported the same way as one the
        // translator refuses.
        Translate(Tokenize(text), Context());
    } catch (const SqlError &e) {
        // An error of another kind is recorded as a failure, yet its text is still returned for
        // the caller to check. An ASSERT could not stand here, as it needs a function that returns
        // void.
        EXPECT_EQ(e.kind(), SqlError::Kind::Syntax) << text.toStdString() << ": " << e.what();
        return e.text();
    }
    return QString();
}

TEST(Translator, TextsEndingEarlyNameWhereTheyStopped)
{
    // A text that runs out names the last token read, and one with a token out of place names that
    // token: "LEFT OUTER" stops after 'OUTER', while "INNER B JOIN" is stopped near 'B'. A
    // trailing "a NOT" belongs to the second sort, although the text ends there too.
    const struct
    {
        const char *text;
        const char *where;
    } cases[] = {
        {"SELECT * FROM A INNER", "the end of the statement after 'INNER'"},
        {"SELECT * FROM A LEFT", "the end of the statement after 'LEFT'"},
        {"SELECT * FROM A LEFT OUTER", "the end of the statement after 'OUTER'"},
        {"SELECT * FROM A INNER B JOIN C ON 1 = 1", "near 'B'"},
        {"CREATE TABLE T (a VARCHAR(", "the end of the statement after '('"},
        {"CREATE TABLE T (a INT PRIMARY", "the end of the statement after 'PRIMARY'"},
        {"CREATE TABLE T (a INT, PRIMARY", "the end of the statement after 'PRIMARY'"},
        {"CREATE TABLE T (a INT PRIMARY FOO)", "near 'FOO'"},
        {"SELECT CAST(1 AS VARCHAR(", "the end of the statement after '('"},
        {"SELECT CAST(1 AS DECIMAL(INT,", "near 'INT'"},
        {"SELECT CAST(1 AS DECIMAL(10,", "the end of the statement after ','"},
        {"SELECT", "the end of the statement after 'SELECT'"},
        {"SELECT TOP", "the end of the statement after 'TOP'"},
        {"SELECT a FROM", "the end of the statement after 'FROM'"},
        {"SELECT a FROM T WHERE a IS", "the end of the statement after 'IS'"},
        {"SELECT a FROM T WHERE a NOT", "near 'NOT'"},
        {"SELECT T.", "the end of the statement after '.'"},
        {"UPDATE T SET", "the end of the statement after 'SET'"},
        {"INSERT INTO T (a) VALUES (", "the end of the statement after '('"},
        {"EXEC spX @a =", "the end of the statement after '='"},
        {"BEGIN SELECT 1", "the end of the statement after '1'"},
    };
    for (const auto &c : cases) {
        const QString error = SyntaxError(QString::fromLatin1(c.text));
        EXPECT_TRUE(error.startsWith(QLatin1String("Incorrect syntax"))) << c.text << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.where))) << c.text << ": " << error.toStdString();
    }
}

TEST(Translator, NestingDeeperThanTheLimitIsRefused)
{
    // Wraps a 1 in the given number of openings and closings: depth 2 with "ABS(" and ")" gives
    // "SELECT ABS(ABS(1))".
    auto nested = [](int depth, const QString &open, const QString &close) {
        return QStringLiteral("SELECT ") + open.repeated(depth) + QStringLiteral("1") + close.repeated(depth);
    };
    // Each entry nests by a different construct, since a limit kept for one of them would not
    // prove it for the others. The minus signs are spaced because two together would begin a
    // comment. The 100000 parentheses are never closed, so the depth must be refused before the
    // missing end is noticed. The last entry is short and becomes deep only as the view is
    // expanded.
    const QStringList deep = {
        nested(3000, QStringLiteral("("), QStringLiteral(")")),
        nested(3000, QStringLiteral("ABS("), QStringLiteral(")")),
        nested(3000, QStringLiteral("COALESCE(NULL, "), QStringLiteral(")")),
        nested(3000, QStringLiteral("(SELECT "), QStringLiteral(")")),
        nested(3000, QStringLiteral("CASE WHEN 1 = 1 THEN "), QStringLiteral(" END")),
        QStringLiteral("SELECT ") + QStringLiteral("- ").repeated(3000) + QStringLiteral("1"),
        QStringLiteral("SELECT * FROM ") + QStringLiteral("(").repeated(3000) + QStringLiteral("T") +
            QStringLiteral(")").repeated(3000),
        QStringLiteral("SELECT * FROM T WHERE ") + QStringLiteral("(").repeated(100000) + QStringLiteral("a = 1"),
        QStringLiteral("BEGIN ").repeated(3000) + QStringLiteral("SELECT 1") + QStringLiteral(" END").repeated(3000),
        QStringLiteral("SELECT * FROM vwBucle"),
    };
    // Only the first 60 characters go into the message, as these texts run to many thousands.
    for (const QString &text : deep)
        EXPECT_TRUE(SyntaxError(text).contains(QLatin1String("nested too deeply"))) << text.left(60).toStdString();
    // Depths that real statements reach still translate (what SQLite takes: NestingTest.cpp).
    EXPECT_EQ(SyntaxError(nested(12, QStringLiteral("("), QStringLiteral(")"))), QString());
    EXPECT_EQ(SyntaxError(nested(12, QStringLiteral("ABS("), QStringLiteral(")"))), QString());
    // A row of operators is no nesting, however long.
    EXPECT_EQ(SyntaxError(QStringLiteral("SELECT Importe") + QStringLiteral(" + Importe").repeated(3000)), QString());
}

// Mutations of the corpus statements: every cut at a character, and a fixed number of random edits
// (QVN_FUZZ_ITERATIONS sets another number for a long run).
TEST(Translator, MutatedCorpusStatementsTranslateOrFailAsSyntax)
{
    QStringList statements;
    for (const std::string &file : qvn::test::CorpusFiles())
        for (const qvn::test::Case &c :
             qvn::test::ReadCorpus(qvn::test::CorpusFolder() + QLatin1Char('/') + QString::fromStdString(file)))
            statements << c.sql;
    // Stops the test when the corpus was not found, which would otherwise pass with next to
    // nothing checked. The random edits also index this list, and an empty one has no element 0 to
    // give.
    ASSERT_GT(statements.size(), 100);
    // Besides keywords and punctuation there are openings without their end (a quote, a bracket, a
    // comment, a call) and the two names AnyFunction knows, so that edits also reach the expansion
    // of functions and views.
    const QStringList pieces = {
        QStringLiteral("("),         QStringLiteral(")"),        QStringLiteral(","),
        QStringLiteral(";"),         QStringLiteral("."),        QStringLiteral("'"),
        QStringLiteral("["),         QStringLiteral("]"),        QStringLiteral("*"),
        QStringLiteral("="),         QStringLiteral("-"),        QStringLiteral("--"),
        QStringLiteral("/*"),        QStringLiteral("@"),        QStringLiteral("@@"),
        QStringLiteral("?"),         QStringLiteral(":p"),       QStringLiteral("N'x'"),
        QStringLiteral("1.5e"),      QStringLiteral(" SELECT "), QStringLiteral(" FROM "),
        QStringLiteral(" JOIN "),    QStringLiteral(" ON "),     QStringLiteral(" WHERE "),
        QStringLiteral(" AND "),     QStringLiteral(" OR "),     QStringLiteral(" NOT "),
        QStringLiteral(" IN "),      QStringLiteral(" CASE "),   QStringLiteral(" END "),
        QStringLiteral(" TOP "),     QStringLiteral(" UNION "),  QStringLiteral(" AS "),
        QStringLiteral(" CAST("),    QStringLiteral(" INNER "),  QStringLiteral(" PRIMARY "),
        QStringLiteral(" BEGIN "),   QStringLiteral(" IF "),     QStringLiteral(" EXEC "),
        QStringLiteral(" WITH "),    QStringLiteral(" NULL "),   QStringLiteral(" fnPrueba("),
        QStringLiteral(" vwBucle "),
    };
    std::mt19937 random(14); // fixed: a failure repeats
    // Gives a number from 0 to n - 1, and 0 when n is 0 or less. The second case does occur:
    // earlier edits can leave the text empty, and a remainder by zero is undefined.
    auto below = [&](qsizetype n) { return n <= 0 ? 0 : static_cast<qsizetype>(random() % static_cast<quint32>(n)); };
    // A SqlError is an accepted outcome, whatever its kind. Another standard exception is recorded
    // with its text and the run goes on, so one run can show several failures.
    auto check = [](const QString &text) {
        try {
            Translate(Tokenize(text), Context());
        } catch (const SqlError &) {
        } catch (const std::exception &e) {
            ADD_FAILURE() << text.toStdString() << ": " << e.what();
        }
    };
    // Covers the empty text up to the statement less its last character: "SELECT 1" gives eight
    // texts, from "" to "SELECT ".
    for (const QString &statement : statements)
        for (qsizetype cut = 0; cut < statement.size(); ++cut)
            check(statement.left(cut));
    // A value that is set but is not a number reads as 0, which leaves the cuts above and no
    // random edits.
    const qint64 iterations = qEnvironmentVariableIsSet("QVN_FUZZ_ITERATIONS")
                                  ? qEnvironmentVariable("QVN_FUZZ_ITERATIONS").toLongLong()
                                  : 30000;
    for (qint64 i = 0; i < iterations; ++i) {
        // A copy, so the edits below leave the corpus list as it was for later rounds.
        QString text = statements[below(statements.size())];
        // One to three edits, each made on the result of the one before.
        for (int edits = 1 + below(3); edits > 0; --edits) {
            // The size itself is a possible position, so that pieces can also be added at the very
            // end, and an empty text still has position 0.
            const qsizetype at = below(text.size() + 1);
            switch (below(4)) {
            case 0: // delete a span
                // A span reaching past the end is cut to what is there, and at the end itself
                // nothing is removed.
                text.remove(at, 1 + below(8));
                break;
            case 1: // insert a piece
                text.insert(at, pieces[below(pieces.size())]);
                break;
            case 2: // repeat a span
                // The span is copied out by mid before it goes in, so inserting a text into itself
                // works: "SELECT" with its first three characters put at the end becomes
                // "SELECTSEL".
                text.insert(at, text.mid(below(text.size()), 1 + below(12)));
                break;
            default: // splice in part of another statement
                // Takes 1 to 30 characters starting within the first 20 of any statement, possibly
                // the same one. Where the start lies past a short statement's end, mid gives an
                // empty string and the text stays as it is.
                text.insert(at, statements[below(statements.size())].mid(below(20), 1 + below(30)));
                break;
            }
        }
        check(text);
    }
}

} // namespace

// A scalar subquery is read through the check for a second row unless its shape gives one row at most:
// SQLite would otherwise take the first of several rows where the server refuses them.
TEST(Translator, OnlyASubqueryOfOneRowByItsShapeSkipsTheSecondRowCheck)
{
    TranslatorContext context = Context();
    context.schema = [](const QString &, const QString &table) {
        // Copies the shared columns because the key differs by table. The cases must not name a
        // table beginning with NOEXISTE: AnyTable gives null for it, and that would be
        // dereferenced here.
        auto c = std::make_shared<TableColumns>(*AnyTable(QString(), table));
        // K has a key of one number, KT one of text and K2 one of two columns, all given lowered.
        // T matches none of these and stays without a key.
        if (table.compare(QLatin1String("K"), Qt::CaseInsensitive) == 0)
            c->key = QStringList{QStringLiteral("numero")};
        else if (table.compare(QLatin1String("KT"), Qt::CaseInsensitive) == 0)
            c->key = QStringList{QStringLiteral("codigo")};
        else if (table.compare(QLatin1String("K2"), Qt::CaseInsensitive) == 0)
            c->key = QStringList{QStringLiteral("numero"), QStringLiteral("activo")};
        return std::shared_ptr<const TableColumns>(c);
    };
    // The check is left out where the whole numeric key is set equal to something from outside the
    // row, for a plain aggregate, for TOP 1 and for a SELECT without FROM. It stays where a
    // condition only looks like that: I.Numero = I.Numero holds for many rows, K2 has only half
    // its key fixed, the join with T multiplies the row, GROUP BY gives a row per group and WITH
    // TIES may give more than one.
    const struct
    {
        const char *text;
        bool checked;
    } cases[] = {
        {"SELECT (SELECT Importe FROM K WHERE Numero = 5)", false},
        {"UPDATE T SET Importe = (SELECT I.Importe FROM K I WHERE I.Numero = T.Numero) + 1", false},
        {"SELECT (SELECT Importe FROM K WHERE @n = Numero AND Fecha IS NOT NULL)", false},
        {"SELECT (SELECT MAX(Importe) FROM T), (SELECT TOP 1 Codigo FROM T ORDER BY Fecha DESC), (SELECT 1)", false},
        {"SELECT (SELECT Importe FROM T)", true},
        {"SELECT (SELECT Importe FROM K WHERE Numero > 5)", true},
        {"SELECT (SELECT Importe FROM K WHERE Numero = 5 OR Numero = 6)", true},
        {"SELECT (SELECT I.Importe FROM K I WHERE I.Numero = I.Numero)", true},
        {"SELECT (SELECT Importe FROM K WHERE Numero = Numero)", true},
        {"SELECT (SELECT Importe FROM KT WHERE Codigo = 'a')", true},
        {"SELECT (SELECT Importe FROM K2 WHERE Numero = 5)", true},
        {"SELECT (SELECT Importe FROM K, T WHERE K.Numero = 5)", true},
        {"SELECT (SELECT MAX(Importe) FROM T GROUP BY Codigo)", true},
        {"SELECT (SELECT COUNT(*) OVER () FROM T)", true},
        {"SELECT (SELECT (SELECT MAX(Importe) FROM T) FROM T)", true},
        {"SELECT (SELECT TOP 1 WITH TIES Codigo FROM T ORDER BY Fecha)", true},
        {"SELECT (SELECT 1 UNION SELECT 2)", true},
    };
    for (const auto &c : cases) {
        // A translation can have several steps, so their SQL is joined and the check is found in
        // whichever step it stands.
        QString sql;
        for (const Step &step : Translate(Tokenize(QString::fromUtf8(c.text)), context).steps)
            sql += step.sql;
        // The name qvn_one in the SQL shows that the check is there. One occurrence is enough, so
        // in the case with three subqueries none of them may carry it.
        EXPECT_EQ(sql.contains(QLatin1String("qvn_one")), c.checked) << c.text << "\n" << sql.toStdString();
    }
}

// Names and literals come through whatever they hold: each quote inside doubled, nothing else touched.
TEST(Translator, QuotingDoublesTheQuoteAndNothingElse)
{
    // Each text is quoted both ways, and only the quote in use is doubled: O'Brien is unchanged
    // inside a name but becomes 'O''Brien' as a literal. A text of two apostrophes gives six as a
    // literal, four for the doubled pair and two around it.
    const struct
    {
        const char *text;
        const char *name;
        const char *literal;
    } cases[] = {
        {"", "\"\"", "''"},
        {"Codigo", "\"Codigo\"", "'Codigo'"},
        {"a\"b", "\"a\"\"b\"", "'a\"b'"},
        {"O'Brien", "\"O'Brien\"", "'O''Brien'"},
        {"\"", "\"\"\"\"", "'\"'"},
        {"''", "\"''\"", "''''''"},
        {"\"x\"'y'", "\"\"\"x\"\"'y'\"", "'\"x\"''y'''"},
        {"A\u00F1o \u20AC", "\"A\u00F1o \u20AC\"", "'A\u00F1o \u20AC'"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Compared as UTF-8 bytes, so the characters beyond ASCII have to come through unchanged
        // as well.
        EXPECT_EQ(QuoteName(text).toStdString(), c.name);
        EXPECT_EQ(QuoteLiteral(text).toStdString(), c.literal);
    }
}

// A keyword is told in any case, and only a word of exactly its letters is it; a word with letters
// beyond ASCII is it where case folding makes it so.
TEST(Translator, KeywordsAreToldInAnyCase)
{
    // The pairs DEL and _, @ and `, [ and { differ by just the bit that separates upper from lower
    // case in ASCII. A comparison that ignored this bit for every character would take them as
    // equal. The last two rows hold the right letters but are no words: a quoted name or a string
    // is never a keyword.
    const struct
    {
        Token::Kind kind;
        const char *text;
        const char *word;
        bool is;
    } cases[] = {
        {Token::Word, "select", "SELECT", true},
        {Token::Word, "SeLeCt", "SELECT", true},
        {Token::Word, "SELECT", "SELECT", true},
        {Token::Word, "SELEC", "SELECT", false},
        {Token::Word, "SELECTS", "SELECT", false},
        {Token::Word, "", "SELECT", false},
        {Token::Word, "SELECT", "", false},
        {Token::Word, "SELECU", "SELECT", false},
        {Token::Word, "TOP_1", "TOP_1", true},
        {Token::Word, "\x7f", "_", false},
        {Token::Word, "A@", "A`", false},
        {Token::Word, "x[", "X{", false},
        {Token::Word, "\u017Felect", "SELECT", true}, // the long s folds to s
        {Token::Word, "\u212AEY", "KEY", true},       // the Kelvin sign folds to k
        {Token::Word, "S\u00C9LECT", "SELECT", false},
        {Token::Word, "sElEct\u00E9", "SELECT", false},
        {Token::QuotedName, "select", "SELECT", false},
        {Token::String, "select", "SELECT", false},
    };
    for (const auto &c : cases) {
        // The token is filled in by hand instead of tokenized, so that each text, also the empty
        // one, is tried with exactly the kind its row names.
        Token token;
        token.kind = c.kind;
        token.text = QString::fromUtf8(c.text);
        EXPECT_EQ(token.Is(c.word), c.is) << c.text << " / " << c.word;
    }
}

// Names are looked up lowered, as the server's case-insensitive names are: ASCII or not, upper case or not.
TEST(Translator, NamesAreLoweredAsQtLowersThem)
{
    const struct
    {
        const char *name;
        const char *lowered;
    } cases[] = {
        {"", ""},
        {"codigo", "codigo"},
        {"Codigo", "codigo"},
        {"NUMERO_REGISTRO2", "numero_registro2"},
        {"@Z[a]`{", "@z[a]`{"},
        {"DESCRIPCI\u00D3N", "descripci\u00F3n"},
        {"A\u00F1O", "a\u00F1o"},
        {"\u0130NDICE", "i\u0307ndice"}, // the dotted capital I lowers to two characters
    };
    for (const auto &c : cases)
        EXPECT_EQ(translator::Lowered(QString::fromUtf8(c.name)).toStdString(), c.lowered);
}
