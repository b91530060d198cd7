// The reader the translator is made of, private to its files: a recursive-descent
// reader of the T-SQL the system writes. It emits SQLite text while it reads,
// keeping for each expression the type it can tell (from the schema of the tables
// in scope, CAST targets, literals and functions) so that '+', date literals and
// text comparisons get the server's meaning. Names are always emitted in double
// quotes (the session turns off SQLite's double-quoted-string fallback), so no
// name is taken for a keyword. Its sections live apart: Translator.cpp (entry
// points, literals, names), TranslatorStatements.cpp (queries and the statement
// switch), TranslatorFrom.cpp, TranslatorExpressions.cpp, TranslatorKeys.cpp (the
// table component's key conditions), TranslatorDml.cpp, TranslatorDdl.cpp,
// TranslatorBatches.cpp and TranslatorWords.cpp (the word index, WordIndex.h).
#pragma once

#include "SqlEngine.h"
#include "Translator.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace qvn::sql::translator {

// Precision and scale of a literal written with a point and no exponent.
std::optional<std::pair<int, int>> DecimalLiteralShape(QStringView text);

// " COLLATE <the database's collation>"
extern const QString kCollate;

// A named collation: the case- and accent-sensitive ones (_CS_AS, _BIN) compare exactly, trailing blanks
// aside; the others as the database's own (case- and accent-insensitive).
QString CollateClause(const QString &name);

TypeInfo TypeOf(ValueClass c, const char *name = nullptr);

// The name as QString::toLower gives it, the columns' types and the batch's variables being keyed so:
// a name of ASCII letters, as most are, is lowered without Unicode's tables.
QString Lowered(const QString &name);

bool IsNumeric(const TypeInfo &t);

// The type the server gives a number literal: 2 is an int, 12.50 a decimal(4,2); 1e3 stays a decimal(28,8).
TypeInfo LiteralType(const QString &text);

struct Expr
{
    QString sql;
    TypeInfo type;
    bool column = false; // a plain column reference: carries affinity and collation
    int lifted = -1;     // index among lifted literals when the expression is one
    int parameter = -1;  // index of the parameter when the expression is one
    bool stringLiteral = false;
    bool numberLiteral = false;
    bool null = false;
    bool collated = false; // carries its own COLLATE
    bool scaled = false;   // a decimal whose type has the server's scale (not only a column's)
    bool derived = false;  // a column of a derived table that a computed decimal fills: no affinity, no collation
    QString decimalCall;   // sql is this exact decimal operation, "qvn_dadd(a, b, 8)", when equal to it
    QString call;          // sql is this one call of a row of operators, which needs no parentheses, when equal to it
};

// A DECIMAL column as stored: its collation and affinity compare it exactly, and its index serves.
bool StoredDecimal(const Expr &e);

// An expression whose decimal type carries the server's scale: a CAST writes it out with its decimals.
Expr Scaled(Expr e);

// An item of a select list: its alias (if any) and its expression.
struct SelectItem
{
    QString alias;
    QString sql;
    bool exactDecimal = false; // a computed decimal of known scale, whose type a derived table's column keeps
    TypeInfo column;           // a plain column's declared type, which its derived table's column keeps too
};

struct Source
{
    bool derived = false; // a derived table: columns holds the types of its decimals (DerivedDecimals)
    QString alias;        // name by which columns are qualified (the alias or the table)
    QString database;     // empty: the session's own
    QString table;
    std::shared_ptr<const TableColumns> columns;
};

struct Scope
{
    std::vector<Source> sources;
    const Scope *parent = nullptr;
};

// A FROM item kept apart so UPDATE/DELETE can take their target out of it.
struct FromItem
{
    QString join; // "" for the first, "," or "LEFT JOIN" etc.
    QString sql;  // the table reference as emitted
    QString on;   // ON condition, emitted
    Source source;
};

inline bool Eq(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

const QSet<QString> &StatementWords();

// Words that end a name list item, so they are never taken for an alias.
const QSet<QString> &ReservedWords();

bool IsReserved(const Token &t);

bool IsStatementStart(const Token &t);

const QSet<QString> &TableHints();

// Catalogue objects the system names with a schema prefix.
QString CatalogueView(const QString &schema, const QString &name);

class Parser
{
public:
    Parser(const std::vector<Token> &tokens, const TranslatorContext &context, Translation &out);

    // A parser of a registered function's text: its literals are inlined and its
    // parameters replaced by the caller's argument expressions.
    void SetSubstitutions(const QHash<QString, QString> &substitutions);

    void Batch();

    // A text that is one expression, as a registered parameter's default.
    QString WholeExpression(const Scope *scope);

    QString DerivedSelect(const Scope *parent);

private:
    const std::vector<Token> &t_;
    const TranslatorContext &ctx_;
    Translation &out_;
    // Tables the text itself creates or changes the columns of, by lower-case "database.name": its later
    // statements are translated before the change is made, and write in the new columns' shapes all the same.
    QHash<QString, std::shared_ptr<const TableColumns>> created_;

    static QString CreatedKey(const QString &database, const QString &table);

    // A table's columns as declared: made earlier in this text, or as the database holds them.
    std::shared_ptr<const TableColumns> Columns(const QString &database, const QString &table) const;
    // The reading position; stepping over the end token is a syntax error.
    class Position
    {
    public:
        explicit Position(const Parser &parser) : parser_(parser) {}
        operator size_t() const { return at_; }
        Position &operator=(size_t at)
        {
            at_ = at;
            return *this;
        }
        Position &operator++()
        {
            if (parser_.t_[at_].kind == Token::End)
                parser_.Fail(QStringLiteral("near ") + parser_.Here());
            ++at_;
            return *this;
        }
        size_t operator++(int)
        {
            const size_t was = at_;
            ++*this;
            return was;
        }
        Position &operator+=(size_t n)
        {
            while (n-- > 0)
                ++*this;
            return *this;
        }

    private:
        const Parser &parser_;
        size_t at_ = 0;
    };
    Position p_{*this};

    // Nesting of statements, queries, table references and expressions, bounded twice: by its levels
    // (kMaxDepth), well inside the stack, and by what the translation's levels take of SQLite's parser
    // stack (about 100 symbols), which is far less than its expression depth (1000). Each level counts
    // the symbols its translation keeps on that stack while the levels inside it are read, measured with
    // SQLite itself and rounded up: a parenthesis 1 (SQLite fails at 93 nested), the first argument of a
    // call 3 (ABS, ROUND, ISNULL: 31), another argument, a CASE's part, a unary minus 6 (COALESCE, CAST,
    // CONVERT, DATEADD, CASE, IIF: 18), the right side of an operator 5 ("D + (D + ...": 18), a query 8
    // (subqueries: 15, IN and EXISTS: 11, correlated: 8), a derived table 2 more, any other expression 2.
    // A text past kMaxWeight is refused with NestedTooDeeply, never run; a row of operators
    // ("a + b + c") is no nesting (Run).
    static constexpr int kMaxDepth = 200;
    static constexpr int kMaxWeight = 90;
    static constexpr int kParenthesis = 1, kFirstArgument = 3, kArgument = 6, kRightSide = 5, kQuery = 8, kDerived = 2,
                         kExpression = 2;
    int depth_ = 0;
    int weight_ = 0;
    class Nesting
    {
    public:
        Nesting(Parser &parser, int weight) : parser_(parser), weight_(weight)
        {
            if (parser_.depth_ >= kMaxDepth || parser_.weight_ + weight > kMaxWeight)
                throw NestedTooDeeply(parser_.Here());
            ++parser_.depth_;
            parser_.weight_ += weight;
        }
        ~Nesting()
        {
            --parser_.depth_;
            parser_.weight_ -= weight_;
        }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &parser_;
        int weight_;
    };
    QHash<int, int> literalIndex_;
    int literalCount_ = 0;
    QHash<QString, QString> substitutions_;
    bool inlineAll_ = false;
    bool inView_ = false; // translating the query a CREATE VIEW keeps
    bool inlineNumbers_ = false;
    QStringList attach_;
    QHash<int, int> unnamedOrdinal_;    // token position of each '?' -> its place among the '?' of the text
    QHash<QString, int> variableSlots_; // variables the text declares, by lower-case name
    std::vector<int> assigned_;         // SELECT @a = x, ...: the variables of the list read last
    bool accumulates_ = false;          // ... one of them in its own new value

    // ---- token access ----
    // Reading never goes past the end token: the position refuses to step over it, so a text that
    // ends early fails as a syntax error wherever a rule still expected something.
    const Token &Cur() const { return t_[std::min<size_t>(p_, t_.size() - 1)]; }
    const Token &Peek(int k = 1) const { return t_[std::min<size_t>(p_ + k, t_.size() - 1)]; }
    // Where reading stopped, for messages: the token in quotes, or the end and what came before it.
    QString Here() const
    {
        if (!AtEnd())
            return QLatin1Char('\'') + Cur().text + QLatin1Char('\'');
        if (p_ == 0)
            return QStringLiteral("the end of the statement");
        return QStringLiteral("the end of the statement after '%1'").arg(t_[p_ - 1].text);
    }
    bool AtEnd() const { return Cur().kind == Token::End; }
    bool Accept(const char *word)
    {
        if (Cur().Is(word)) {
            ++p_;
            return true;
        }
        return false;
    }
    bool AcceptPunct(char c)
    {
        if (Cur().IsPunct(c)) {
            ++p_;
            return true;
        }
        return false;
    }
    void Expect(const char *word)
    {
        if (!Accept(word))
            Fail(QStringLiteral("expected %1 near %2").arg(QLatin1String(word), Here()));
    }
    void ExpectPunct(char c)
    {
        if (!AcceptPunct(c))
            Fail(QStringLiteral("expected '%1' near %2").arg(QLatin1Char(c)).arg(Here()));
    }
    [[noreturn]] void Fail(const QString &what) const
    {
        throw SqlError(SqlError::Kind::Syntax, QStringLiteral("Incorrect syntax: %1. Stopped at: %2")
                                                   .arg(what, AtEnd() ? QStringLiteral("the end of the text")
                                                                      : QStringLiteral("\"%1\"").arg(Excerpt(p_))));
    }
    QString Excerpt(size_t from) const { return TokenExcerpt(t_, from); }
    bool IsName(const Token &t) const
    {
        return t.kind == Token::QuotedName || (t.kind == Token::Word && !IsReserved(t));
    }
    QString Name()
    {
        if (Cur().kind != Token::Word && Cur().kind != Token::QuotedName)
            Fail(QStringLiteral("expected a name near %1").arg(Here()));
        return t_[p_++].text;
    }

    // Skips to the first of the given words (or ')' / ';' / end / statement start) at depth 0.
    void SkipTo(std::initializer_list<const char *> words, bool stopAtStatement = true)
    {
        int depth = 0;
        while (!AtEnd()) {
            const Token &tok = Cur();
            if (tok.IsPunct('('))
                ++depth;
            else if (tok.IsPunct(')')) {
                if (depth == 0)
                    return;
                --depth;
            } else if (depth == 0) {
                if (tok.IsPunct(';'))
                    return;
                for (const char *w : words)
                    if (tok.Is(w))
                        return;
                if (stopAtStatement && tok.kind == Token::Word && tok.Is("CASE")) {
                    // CASE ... END holds no statement start of its own
                    int caseDepth = 0;
                    do {
                        if (Cur().Is("CASE"))
                            ++caseDepth;
                        else if (Cur().Is("END"))
                            --caseDepth;
                        ++p_;
                    } while (!AtEnd() && caseDepth > 0);
                    continue;
                }
                if (stopAtStatement && IsStatementStart(tok) && !tok.Is("WITH") && !tok.Is("SET"))
                    return;
            }
            ++p_;
        }
    }

    // ---- literals and parameters ----
    QString Literal(size_t index, LiteralUse use, bool inlineIt, int *liftedIndex);

    void UseLiteralAs(const Expr &e, LiteralUse use);

    QString Parameter(const Token &tok, int *indexOut = nullptr);

    // ---- names ----
    struct ObjectName
    {
        QString database; // empty: own database
        QString name;
        QString sql; // as emitted
        bool catalogue = false;
    };

    // [db.][owner.]name, [db..name]; catalogue names map to the session's views.
    ObjectName Object();

    // ---- statements ----  (TranslatorStatements.cpp)
    Step SqlStep(const QString &sql);

    // Each step keeps where its statement stands in the text.
    void Statement(std::vector<Step> &steps);

    void StatementBody(std::vector<Step> &steps);

    // TRUNCATE TABLE: every row goes and an IDENTITY column starts again from its seed.
    Step Truncate();

    // SET DATEFORMAT dmy | mdy: the order in which the connection reads dates written as text, from the
    // next text on. The literals of a text are read when it is prepared, so it ends its text.
    Step DateFormat();

    // SET IDENTITY_INSERT T ON | OFF: while on (for one table of the session at a time) an INSERT may give
    // T's IDENTITY column its value; IdentityTable is how the SET and the INSERT name the table.
    Step IdentityInsert();
    static QString IdentityTable(const ObjectName &o);

    Step SelectStatement();

    std::vector<TypeInfo> lastResultTypes_;
    std::vector<SelectItem> lastItems_; // of the select list read last
    // INSERT ... SELECT: the columns written, by position, for the query's first select list; its items
    // going to shaped columns are marked, and the statement gives them their column's shape in the list when
    // the query allows it, else around the query (DISTINCT, UNION and ORDER BY would meet the shaped texts).
    const std::vector<TypeInfo> *insertColumns_ = nullptr, *listColumns_ = nullptr;
    struct MarkedItem
    {
        QString written, shaped; // the item as written and in its column's shape
        size_t position;         // in the select list
        TypeInfo type, column;   // the item's and its column's
    };
    std::vector<MarkedItem> markedItems_;
    bool shapeMarkedItems_ = false, insertDistinct_ = false;
    size_t insertItems_ = 0; // items of the first select list, 0 when it has a '*'
    static QString ItemMarker(size_t index) { return QStringLiteral("\x01qvn_item%1\x01").arg(index); }
    QHash<QString, TypeInfo> lastNamedTypes_;

    // A full query: [WITH ...] core [UNION core ...] [ORDER BY ...], TOP turned into LIMIT.
    QString Query(Scope *scope, QString *into);

    QStringList ctes_;
    // A recursive CTE counts its levels in a column of its own, under a name of its own; the CTE's name
    // reads it without that column. recursiveCte_: the one whose body is read; levelOf_: the CTE whose
    // level the next select list carries (taken by Core).
    QString recursiveCte_, levelOf_;
    static QString RecursiveName(const QString &cte) { return QStringLiteral("__qvn_recursive_") + cte; }
    bool NamesItself(const QString &cte) const;
    QString Options(QString sql);
    QHash<QString, std::shared_ptr<const TableColumns>> cteDecimals_; // DerivedDecimals of each CTE
    // The TOP ... WITH TIES of the query block read last, for the ORDER BY that follows it.
    struct Ties
    {
        bool on = false;
        QString top;
        QString source;                // FROM ... WHERE ... GROUP BY ... HAVING ...
        std::vector<SelectItem> items; // none when the list has a *
        // The item an ORDER BY term names by its position or by its alias (the name as one token).
        const SelectItem *Item(const Expr &term, const Token &name) const
        {
            if (term.numberLiteral) {
                const int position = term.sql.toInt();
                return position >= 1 && position <= static_cast<int>(items.size()) ? &items[position - 1] : nullptr;
            }
            if (name.kind == Token::Word || name.kind == Token::QuotedName)
                for (const SelectItem &item : items)
                    if (item.alias.compare(name.text, Qt::CaseInsensitive) == 0)
                        return &item;
            return nullptr;
        }
    };
    Ties ties_;

    // The server reads a table's columns in position order; the catalogue views make it explicit.
    static QString CatalogueOrder(const Scope &scope);

    enum class Ordering
    {
        Window,  // within OVER (...)
        Query,   // after a select list, whose aliases and positions it may name
        Compound // after a UNION, EXCEPT or INTERSECT: it may only name the columns as they are
    };

    // The select item an ORDER BY term names by its position or by its alias (the name as one token); -1 for none.
    int NamedItem(const Expr &e, const Token &name) const;

    // A computed decimal orders by its exact text under the decimal collation (KeyedComparison); empty
    // for another term. In a query's ORDER BY the alias or the position of a select item stands for the
    // item (before a column of the same name, as on the server), whose expression is then ordered so.
    QString DecimalOrder(const Expr &e, const Token &name, Ordering ordering);

    // The ORDER BY of a UNION, EXCEPT or INTERSECT names a computed decimal column of the first branch by
    // its alias or position: that column, keyed, orders the compound's rows taken as a CTE whose columns
    // are numbered (compoundKeyed_, CompoundColumn).
    QString CompoundDecimalOrder(const Expr &e, const Token &name);
    bool compoundKeyed_ = false;
    static QString CompoundColumn(size_t at) { return QStringLiteral("\"__qvn_c%1\"").arg(at + 1); }

    // A branch of a UNION, EXCEPT or INTERSECT: the operator before it (none for the first), its text, its
    // select list and the types of its computed items.
    struct CompoundBranch
    {
        QString op;
        QString sql;
        std::vector<SelectItem> items;
        std::vector<TypeInfo> types;
    };
    // SQLite finds a compound's duplicates by the values as they are, and a DECIMAL column's text never
    // equals another branch's number: where a decimal meets anything but other stored DECIMAL columns, the
    // server's comparison by the decimal type is made by keying every branch's column (qvn_dkey under the
    // decimal collation). The decimal type of each keyed column (Unknown for the others); empty for none.
    static std::vector<TypeInfo> ValueKeyedColumns(const std::vector<CompoundBranch> &branches);
    // A branch whose keyed columns are read through qvn_dkey, named as the first branch's.
    static QString ValueKeyedBranch(const QString &branchSql, const std::vector<TypeInfo> &keyed,
                                    const std::vector<SelectItem> &names);

    // The name SQLite gives a select item's column: its alias, a column's own name, or none for a computed value.
    static QString ResultName(const SelectItem &item);

    // The ORDER BY of a query; for TOP ... WITH TIES also the same order where the ties are counted,
    // a window of the query's rows that knows neither the select list's aliases nor its positions:
    // those stand for their expressions there.
    QString OrderList(const Scope *scope, Ordering ordering, const Ties *ties = nullptr, QString *rankOrder = nullptr);

    // SELECT [DISTINCT] [TOP n [PERCENT]] list [INTO t] [FROM ...] [WHERE] [GROUP BY] [HAVING]
    QString Core(Scope *scope, QString *into, QString *limit);

    // Whether the select block (coreOneRow_) or the query (queryOneRow_) read last gives one row at most by its
    // shape: TOP 1, an aggregate without GROUP BY, no FROM, or each column of its one table's integer primary
    // key equal to a value from elsewhere. Used as a scalar, such a query needs no check for a second row.
    bool coreOneRow_ = false, queryOneRow_ = false;
    bool aggregate_ = false; // an aggregate (not a window) read in the select block being read
    // Whether the condition between tokens from and to sets each column of source's integer primary key
    // equal to a literal, a parameter, a variable or another source's column, joined by AND.
    bool WholeKeyEquality(const Source &source, size_t from, size_t to) const;

    // The computed decimals of the derived tables and views a '*' (or 'alias.*') lists, for the result's types by
    // name.
    static void StarDecimals(const Scope *scope, const QString &qualifier, QHash<QString, TypeInfo> &named);

    // The column a (perhaps qualified) quoted column reference names: "D"."N" is N.
    static QString ColumnNameOf(const QString &sql);

    QString SelectList(const Scope *scope);

    // ---- FROM ----  (TranslatorFrom.cpp)
    std::vector<FromItem> FromList(Scope *scope);

    static QString FromSql(const std::vector<FromItem> &items);

    void Hints();

    QString Alias();

    // The decimals of the select list read last, by name: the columns of a derived table that keep their type,
    // the computed ones (and compared and ordered exactly, KeyedComparison) and the DECIMAL columns selected as
    // they are; nullptr for none. A list with a '*' passes on those it named by alias and those of the derived
    // tables and views the '*' lists.
    // A CTE's column list (renamed) names the columns by position instead.
    std::shared_ptr<const TableColumns> DerivedDecimals(const QStringList &renamed = {}) const;

    FromItem TableRef(Scope *scope, const QString &join);

    // A registered table-valued function or view read in place as a derived table; decimals: the
    // computed decimals of its result (DerivedDecimals).
    QString TableFunction(const Scope *scope, const QString &name, const TableFunctionText &fn,
                          std::shared_ptr<const TableColumns> *decimals);

    // An argument written `default`: the declared default of the routine's parameter at that position,
    // translated in place.
    std::optional<QString> DefaultArgument(const QString &routine, int position, const Scope *scope);

    static int DeclaredPosition(const QString &routine, const std::vector<ParameterDecl> &decls, const QString &name);

    std::vector<ParameterDecl> Declared(const QString &routine) const;

    QString DeclaredDefault(const QString &routine, int position, const Scope *scope);

    // ---- column resolution ----  (TranslatorFrom.cpp)
    static const TypeInfo *FindColumn(const Scope *scope, const QString &qualifier, const QString &column,
                                      bool *derived = nullptr);

    // ---- expressions ----  (TranslatorExpressions.cpp)
    Expr Expression(const Scope *scope, int weight = kExpression) { return Binary(scope, 0, weight); }

    static int Precedence(const Token &tok);

    // weight: what the expression's level takes of SQLite's parser stack (Nesting).
    Expr Binary(const Scope *scope, int minPrec, int weight);

    static Expr Plain(const QString &sql, const TypeInfo &type);

    // Sets what a literal becomes when it meets the other side of a comparison.
    // Arithmetic keeps its numbers: "Fecha + 1" adds a day.
    void Meet(const Expr &a, const Expr &b, bool numbersAsDays = true);

    // A text (no literal) meeting a number becomes that number, as on the server ("ClaveTabla >= 100",
    // "ClaveTabla IN (7, 10)", "CASE ClaveTabla WHEN 10"); a text that is none fails with the server's
    // conversion error instead of comparing as text. The number is the widest of the given ones; none
    // leaves the text as it is.
    static void NumberedText(Expr &text, const std::vector<const Expr *> &numbers);

    // Text comparisons follow the collation also where neither side is a column.
    static QString Collated(const Expr &left, const Expr &right);

    // A DECIMAL column compares as a number through its collation (and its index serves); a computed
    // decimal, which may be an exact text, compares as a number through qvn_dcmp.
    static bool ExactComparison(const Expr &left, const Expr &right);

    // Where SQLite compares values itself (IN lists, CASE x WHEN, BETWEEN), a computed decimal, a REAL or
    // past 15 digits its exact text, would compare as text with the numbers, or be made a double by a
    // column's affinity: when a decimal enters and the first side is no DECIMAL column (whose collation
    // and affinity already compare exactly, and whose index serves), every side goes as its exact text
    // under the decimal collation (qvn_dkey).
    static bool KeyedComparison(const Expr &first, const std::vector<const Expr *> &others);
    static QString DecimalKey(const Expr &e) { return e.null ? e.sql : QStringLiteral("qvn_dkey(%1)").arg(e.sql); }
    static QString KeyedFirst(const Expr &e);

    // leftFrom: the token the left operand starts at.
    Expr Predicate(const Scope *scope, Expr left, const Token &op, size_t leftFrom);
    // ---- word index (TranslatorWords.cpp, WordIndex.h) ----
    // The condition that takes a LIKE's candidate rows from a word index, to stand before it: the LIKE's
    // text the tokens from..to, its pattern the literal at patternAt. Empty when no index serves it.
    QString WordCandidates(const Scope *scope, size_t from, size_t to, size_t patternAt);
    struct WordText;
    bool ReadWordText(const Scope *scope, size_t &at, size_t to, WordText &text) const;
    bool ReadWordTerm(const Scope *scope, size_t &at, size_t to, WordText &text) const;
    bool ReadWordColumn(const Scope *scope, size_t &at, size_t to, WordText &text) const;
    bool ReadWordColumnName(const Scope *scope, size_t &at, size_t to, WordText &text, const TypeInfo *&type) const;
    // CREATE FULLTEXT INDEX ON T (columns) ..., DROP FULLTEXT INDEX ON T (after FULLTEXT)
    Step CreateWordIndex();
    Step DropWordIndex();

    // Precision and scale of a number type in decimal arithmetic; std::nullopt for what is none.
    static std::optional<std::pair<int, int>> DecimalShape(const TypeInfo &t);

    // One operator on two operands, written out.
    Expr Arithmetic(const QString &op, const Expr &l, const Expr &r);

    // Arithmetic operators met in a row at one level ("a + b + c - d"), each step's result the next one's
    // left operand, written out once when the row ends: one step as the operator's own form, more as one
    // flat call (qvn_dchain, qvn_chain) or one infix expression of a single operator, so that neither the
    // translation's nesting nor its cost grows with the number of terms.
    struct Run
    {
        enum Form
        {
            None,
            Infix,   // "(a + b + c)": integers, texts joined; one operator
            Generic, // qvn_add, qvn_sub, qvn_mul, qvn_div
            Decimal  // qvn_dadd, qvn_dsub, qvn_dmul, qvn_ddiv with each step's scale
        } form = None;
        QString op;           // Infix: its operator ("+", "||"); else the first step's function
        QStringList operands; // Infix: the operands; calls: the first, then each step's operator, operand (and scale)
        int steps = 0;
    };
    // The form and result of one step of Arithmetic, its sql left to the run.
    struct Operation
    {
        Run::Form form = Run::None;
        QString op; // Infix: the operator; calls: the step's function
        QChar sign; // calls: '+', '-', '*', '/'
        int scale = -1;
        Expr result;
    };
    Operation OperationOf(const QString &op, const Expr &l, const Expr &r);
    // Decimal arithmetic is exact, its result typed by the server's rules: a + b keeps the larger scale,
    // a * b adds the scales, a / b has max(6, s1 + p2 + 1) decimals; past 38 digits the scale gives way
    // to the integer part (down to 6 decimals). An operand of unknown type (a parameter) keeps the
    // exact result. std::nullopt where no decimal enters or another type decides (float, text, date).
    static std::optional<Operation> DecimalOperation(QChar op, const Expr &l, const Expr &r);
    // Adds the step to the run left ends (a run of another form is written out first).
    void Extend(Run &run, Expr &left, const QString &op, const Expr &right);
    // Writes the run out into left's sql.
    static void Close(Run &run, Expr &left);

    static TypeInfo Wider(const TypeInfo &a, const TypeInfo &b);

    Expr Unary(const Scope *scope);

    Expr Primary(const Scope *scope);

    // ---- the table component's key conditions ----  (TranslatorKeys.cpp)
    // ((K1 = X1 AND K2 > X2) OR ((K1 > X1))) and its longer and ">=" forms read a
    // block after a key. Written as a row-value comparison, SQLite seeks the key's
    // index instead of walking it from the start; the meaning is the same.
    struct KeyNode
    {
        enum Kind
        {
            Or,
            And,
            Compare
        } kind = Compare;
        std::vector<KeyNode> children;
        QStringList name;
        QString op;
        size_t literal = 0;
    };

    bool KeyAtom(size_t &q, KeyNode &node, int depth) const;

    bool KeyList(size_t &q, KeyNode &node, KeyNode::Kind kind, const char *word,
                 bool (Parser::*item)(size_t &, KeyNode &, int) const, int depth) const;

    bool KeyAnd(size_t &q, KeyNode &node, int depth) const;
    bool KeyOr(size_t &q, KeyNode &node, int depth) const;

    bool SameLiteral(size_t a, size_t b) const { return t_[a].kind == t_[b].kind && t_[a].text == t_[b].text; }

    std::optional<Expr> KeyCondition(const Scope *scope);

    // ---- calls, CASE and casts  (TranslatorExpressions.cpp) ----

    // "(" subquery ")", "(" expression ")" or a list "(" a, b ")".
    Expr Group(const Scope *scope);

    Expr Variable(const QString &name);

    Expr NameOrCall(const Scope *scope);

    Expr Case(const Scope *scope);

    // A length, precision or scale of a declared type: a whole number or MAX.
    QString TypeArgument();

    // CAST/CONVERT target: "varchar(10)", "datetime", "decimal(10,2)"...
    TypeInfo TargetType(QString *text);

    // The value's own scale travels along: a DECIMAL written as text keeps its decimals, as on the server
    // (-2: a decimal of unknown scale, whose exact text is still a number).
    static QString CastTo(const TypeInfo &type, const Expr &value, const QString &style);

    Expr Call(const Scope *scope, const QString &rawName);

    // The math functions whose result type the server takes from a number argument: FLOOR and CEILING of
    // a decimal(p,s) are a decimal(p,0) (money stays money), ROUND keeps the type and fails past its
    // integer digits, POWER of a decimal(p,s) is a decimal(38,s) computed exactly for a whole exponent and
    // POWER of an integer an integer (SQRT, and POWER of a float or a text, stay float). std::nullopt for
    // the others, which the function table types.
    std::optional<Expr> DecimalMath(const QString &name, const std::vector<Expr> &args, TypeInfo type, bool scaled);

    Expr Function(const QString &name, const QString &rawName, const std::vector<Expr> &args, bool distinct);

    // ---- INSERT ----  (TranslatorDml.cpp)
    Step Insert();

    // A parameter or a lifted literal written alone to an exact DECIMAL column, which the statement would shape with
    // qvn_decimal once per run: the binder can give it that shape instead (Step::shapedParameters), sparing the
    // statement a function call and the copies of its result.
    static std::optional<ShapedParameter> ShapedByBinder(const Expr &e, const TypeInfo &column, const QString &shaped);

    static QString DecimalCall(const QString &value, int precision, int scale);

    // Of the values ShapedByBinder found, those the statement reads once, taken out of its text into
    // Step::shapedParameters.
    static void GiveShapesToBinder(Step &S, const std::vector<ShapedParameter> &Shaped);

    // The n of an expression that is a parameter or a lifted literal bound alone, "?n".
    static std::optional<int> MarkerIndex(const Expr &e);

    // A marker compared with a stored DECIMAL column (=, <>, <, <=, >, >=): the column's TEXT affinity makes
    // text of a number bound there at every comparison, which its collation compares as a number, so the
    // binder may give it that text once. Noted per comparison (comparedMarkers_) for the statement's step.
    void NoteDecimalComparison(const Expr &column, const Expr &marker);
    // The noted markers that the step's statement uses in those comparisons alone, given to the binder
    // (Step::comparedDecimals); the notes are dropped.
    void GiveComparisonsToBinder(Step &S);
    std::vector<int> comparedMarkers_;

    // The rows of an INSERT ... SELECT whose query compares or sorts its values (DISTINCT, UNION, ORDER BY) or
    // lists them by '*', shaped once the query has them: it keeps its rows and their order as its values make
    // them. The columns written are the query's, by position.
    QString ShapedRows(const QString &query, const std::vector<TypeInfo> &columns) const;

    // A value written to an exact DECIMAL or a CHAR(n) column, given the column's shape before it is written (the
    // column's check refuses any other); a decimal operation gives its result in that shape itself. Integers
    // and values of a column of the same shape are in it already.
    static QString ShapedValueSql(const Expr &e, const TypeInfo &column);

    // A changed table of the own database is named with its schema: SQLite looks a bare name up in
    // the databases the session has attached too, so a table missing here would be another file's.
    // A table read by a bare name is the own database's too, for the same reason. A common table
    // expression, the session's own catalogue and a view's kept text (read wherever its database
    // is attached) name theirs bare.
    bool OwnTable(const ObjectName &o) const;

    QString TargetSql(const ObjectName &o);

    // ---- UPDATE ----  (TranslatorDml.cpp)
    QString TopLimit();
    QStringList DeferredKeys(const ObjectName &real, const QString &alias, const TableColumns &columns,
                             const QHash<QString, QString> &newValues, const std::vector<FromItem> &from,
                             const QString &where);

    // Takes the target out of a FROM list: the target's own conditions move to WHERE.
    static QString DetachTarget(std::vector<FromItem> &items, const QString &target, Source *found,
                                QStringList *conditions);

    Step Update();

    // ---- DELETE ----  (TranslatorDml.cpp)
    Step Delete();

    // ---- DDL ----  (TranslatorDdl.cpp)
    struct ColumnDef
    {
        QString sql;
        QString name;
        TypeInfo type;
        bool identity = false;
        qint64 seed = 1, increment = 1;
        bool unique = false; // UNIQUE: an index made after the table, as a table's unique constraint
        QString uniqueName;  // the constraint's name when one was given
    };

    // name type [(n[,m]|MAX)] [IDENTITY[(s,i)]] [NULL|NOT NULL] [COLLATE c] and constraints, each
    // [CONSTRAINT n] DEFAULT x | PRIMARY KEY | UNIQUE | CHECK (c) | [FOREIGN KEY] REFERENCES T (c), the
    // names kept in the definition (a UNIQUE is made as an index of its name). In ALTER COLUMN (altered: the column as
    // it stands) IDENTITY cannot be written, and an IDENTITY column keeps its identity.
    ColumnDef Column(const ObjectName &o, const TypeInfo *altered = nullptr);

    // An IDENTITY column given a new type keeps its identity, its seed and its step (the counter
    // and its trigger stay as they are); as on the server, the type must hold whole numbers and the
    // column cannot take NULL.
    void KeepIdentity(ColumnDef &c, const TypeInfo &altered, QString &typeText, bool nullable) const;

    qint64 SignedNumber();

    QString DefaultValue(const TypeInfo &type);

public:
    // SQLite writes a default as it stands, past the writers' shaping: a literal default of a DECIMAL or
    // CHAR(n) column is given its column's shape once, here. One out of range is left for the check to refuse.
    static QString ShapedDefault(const QString &sql, const TypeInfo &type);

private:
    QString KeyColumns();

    // The table where an IDENTITY column's last value lives: the database's own, or for a temporary table
    // one the connection keeps with its temporary tables (the file's would outlive them).
    static QString IdentityTableName(bool Temporary);

    // The steps that give an IDENTITY column its values: the server never reuses a value, so the
    // last one lives in a table of the database, not in max(rowid).
    static QStringList IdentitySql(const QString &schema, const QString &table, const ColumnDef &c);

    // A column's type as the file declares it: a DECIMAL as exact text.
    static TypeInfo StoredType(TypeInfo type);

    // Columns whose values are kept in their column's shape (ShapeCheck).
    static bool Shaped(const TypeInfo &type) { return type.valueClass == ValueClass::Decimal || type.IsPadded(); }

public:
    // DECIMAL(p,s) values are kept as their exact text rounded to s places and CHAR(n) values padded with blanks
    // to n characters (the blanks past n the column accepts dropped), as the server keeps them. Every writer
    // gives its values that shape; the column's check refuses a value out of it instead of changing it, with
    // the error of a value the column cannot hold (a per-row trigger would cost about as much as the row).
    // The first test of each check is a comparison under a collation named after the shape (Collation.h), which
    // costs a row far less than a function call; the function only sees the values that fail it.
    static QString ShapeCheck(const QString &column, const TypeInfo &type);

    // A text longer than its column's n characters refused; empty for columns of no such length.
    static QString LengthCheck(const QString &column, const TypeInfo &type);

    // What the server refuses to store in a column, refused here too instead of kept as other data: a value
    // out of its DECIMAL's or CHAR(n)'s shape, a text longer than its VARCHAR(n), a text that is no number or a
    // number out of range in an integer column. The cheap test runs on every row; qvn_column_check only sees
    // the failures, and names them.
    static QString ValueCheck(const QString &column, const TypeInfo &type, bool identity = false);

private:
    void Create(std::vector<Step> &steps);

    // The view's definition from its AS on.
    QString CreateView(const ObjectName &o);

    void Drop(std::vector<Step> &steps);

private:
    // The table's columns as this text leaves them: Change applied to a copy of what they are so far.
    void Reshape(const ObjectName &o, const std::function<void(TableColumns &)> &Change);

    void Alter(std::vector<Step> &steps);

    Step RebuildStep(const std::shared_ptr<TableChange> &change, const QStringList &attach, const QString &sql = {});

    // ALTER TABLE T ALTER COLUMN c type [NULL | NOT NULL] [COLLATE c]: the column takes its new
    // definition and keeps its default; values are converted as CAST converts them, and a value
    // the new definition refuses (too long, no number, NULL) fails the change, leaving the table as it was.
    Step AlterColumn(const ObjectName &o);

    bool IsTableConstraint() const;

    // [CONSTRAINT name] PRIMARY KEY [CLUSTERED] (cols) | UNIQUE (cols) | CHECK (condition) |
    // FOREIGN KEY (cols) REFERENCES T [(cols)] [ON DELETE | ON UPDATE action] | DEFAULT x FOR column.
    // A unique constraint is a unique index of its name, as the server keeps it.
    void TableConstraint(const ObjectName &o, TableChange &change, QStringList &indexes);

    // T [(cols)] [ON DELETE | ON UPDATE action] [NOT FOR REPLICATION] after REFERENCES, as SQLite keeps it.
    QString References();

    // [NOT FOR REPLICATION] (condition) of a CHECK constraint of the table, as SQLite keeps it.
    QString CheckCondition(const ObjectName &o);

    // The index a unique constraint is kept as; one without a name takes UQ_<table>_<n>.
    static QString UniqueIndex(const ObjectName &o, QString name, const QString &keys, const QStringList &indexes);

    void NotForReplication();

    // ---- backups ----  (TranslatorDdl.cpp)
    // BACKUP DATABASE d TO DISK = f [WITH ...]; RESTORE DATABASE d FROM DISK = f [WITH ...];
    // RESTORE FILELISTONLY FROM DISK = f. A backup is one file, the copy of the database's file,
    // with the logical files "Data" and "Log"; WITH options (FORMAT, REPLACE, MOVE) need nothing more.
    Step BackupOrRestore();

    void SkipWith();

    // ---- IF and EXEC ----  (TranslatorBatches.cpp)
    Step If();

    // ---- batches (Batch.h) ----  (TranslatorBatches.cpp)
    bool IsVariable(const Token &tok) const;
    int Slot(const Token &tok) const { return variableSlots_.value(Lowered(tok.text), -1); }

    // A value assigned to a variable becomes the variable's declared type, as on the server.
    QString AsVariable(int slot, const Expr &value);

    Step BatchStep(Step::Kind kind, const QString &sql = QString());

    // The batch statements; false when the current one is none of them.
    bool BatchStatement(std::vector<Step> &steps);

    // DECLARE @a type [= x] [, @b type [= y]]...
    Step Declare();

    // SET @v = x, and the compound forms SET @v += x (-=, *=, /=, %=, &=, |=, ^=).
    Step SetVariable();

    // BEGIN TRY ... END TRY BEGIN CATCH ... END CATCH
    Step Try();

    // RAISERROR (message, severity, state [, argument]...) [WITH option]
    Step Raiserror();

    // THROW number, message, state; or THROW alone in a CATCH block: the error caught, again.
    Step Throw();

    // ERROR_MESSAGE() and its kin read the error a CATCH block caught.
    std::optional<Expr> Caught(const QString &name);

    // EXEC (text [+ text]...): the text is translated and run when the statement runs.
    Step DynamicExec();

    // sp_executesql text [, definitions [, @p = value | value]...]
    Step ExecuteSql();

    Step Exec();
};

} // namespace qvn::sql::translator
