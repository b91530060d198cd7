// The translator is a recursive-descent reader of the T-SQL the system writes.
// It emits SQLite text while it reads, keeping for each expression the type it
// can tell (from the schema of the tables in scope, CAST targets, literals and
// functions) so that '+', date literals and text comparisons get the server's
// meaning. Names are always emitted in double quotes (the session turns off
// SQLite's double-quoted-string fallback), so no name is taken for a keyword.
#include "Translator.h"

#include "Batch.h"
#include "Catalogue.h"
#include "Collation.h"
#include "SqlDate.h"
#include "SqlEngine.h"

#include <platform/rtl/Decimal.h>

#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>

namespace qvn::sql {

QString QuoteLiteral(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString QuoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {
// The note's mark; names are percent-encoded, so neither a blank, '=' nor the comment's end appears in one.
constexpr QLatin1StringView kViewDecimals("/*qvn:decimals ");
} // namespace

QString ViewDecimalsNote(const TableColumns &decimals)
{
    QStringList noted;
    for (const QString &name : decimals.names) {
        if (!decimals.computed.contains(name.toLower()))
            continue; // a column's declared type reaches the view's column
        const TypeInfo type = decimals.types.value(name.toLower());
        QString text = type.name;
        if (type.name != QLatin1String("money"))
            text += QStringLiteral("(%1,%2)").arg(type.size).arg(type.scale);
        noted << QString::fromLatin1(name.toUtf8().toPercentEncoding()) + QLatin1Char('=') + text;
    }
    if (noted.isEmpty())
        return QString();
    return kViewDecimals + noted.join(QLatin1Char(' ')) + QStringLiteral("*/");
}

QHash<QString, QString> ViewDecimals(const QString &definition)
{
    QHash<QString, QString> types;
    const qsizetype from = definition.indexOf(kViewDecimals);
    if (from < 0)
        return types;
    const qsizetype start = from + kViewDecimals.size();
    const qsizetype end = definition.indexOf(QLatin1String("*/"), start);
    if (end < 0)
        return types;
    for (const QStringView noted : QStringView(definition).sliced(start, end - start).split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = noted.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(noted.first(eq).toLatin1()));
        types.insert(name.toLower(), noted.sliced(eq + 1).toString());
    }
    return types;
}

namespace {

// What a number literal is read as: an int, or a decimal (written with a point or an exponent) and,
// written with a point and no exponent, its precision and scale ("12.50": 4, 2). The key tells it.
struct NumberMark
{
    bool decimal = false;
    std::optional<std::pair<int, int>> shape;
    bool operator==(const NumberMark &) const = default;
};

NumberMark MarkOf(QStringView number)
{
    const char16_t *chars = number.utf16();
    const qsizetype n = number.size();
    qsizetype point = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (chars[i] == u'e' || chars[i] == u'E')
            return NumberMark{true, std::nullopt};
        if (chars[i] == u'.' && point < 0)
            point = i;
    }
    qsizetype first = 0;
    while (first < (point < 0 ? n : point) && chars[first] == u'0')
        ++first;
    if (point < 0) {
        // A whole number past BIGINT is a NUMERIC of its digits, as on the server, not a clipped integer.
        const QStringView digits = number.sliced(first);
        constexpr QStringView kMaxBigint = u"9223372036854775807";
        if (digits.size() < kMaxBigint.size() || (digits.size() == kMaxBigint.size() && digits <= kMaxBigint))
            return NumberMark{};
        return NumberMark{true, std::pair(static_cast<int>(digits.size()), 0)};
    }
    const int scale = static_cast<int>(n - point - 1);
    return NumberMark{true, std::pair(std::max(1, static_cast<int>(point - first) + scale), scale)};
}

// Precision and scale of a literal written with a point and no exponent.
std::optional<std::pair<int, int>> DecimalLiteralShape(QStringView text)
{
    return MarkOf(text).shape;
}

// The key is written into a buffer on the stack and becomes a QString once.
using KeyBuffer = QVarLengthArray<char16_t, 512>;

void AppendNumber(KeyBuffer &out, qsizetype n)
{
    char16_t digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0)
        out.append(digits[--count]);
}

void Append(KeyBuffer &out, QStringView text)
{
    out.append(reinterpret_cast<const char16_t *>(text.data()), text.size());
}

QStringView ValueOf(QStringView text, const Lexeme &lexeme)
{
    return text.sliced(lexeme.valueFrom, lexeme.valueTo - lexeme.valueFrom);
}

// Literals of a text looked through one by one for a repeat of an earlier one; past them, through a hash.
constexpr size_t kScannedLiterals = 32;

// A token or a skipped blank or comment that ends in `c` ends there whatever literal follows it: no
// literal's first characters (a quote, N, a digit or a point) carry it on.
bool EndsBeforeAnyLiteral(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'(':
    case u')':
    case u',':
    case u';':
    case u'=':
    case u'<':
    case u'>':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'%':
        return true;
    default:
        return false;
    }
}

} // namespace

void ReadShape(QStringView text, TextShape &shape)
{
    // Repeats are looked for among the earlier literals of the same kind by their inside as written
    // (equal insides, doubled quotes included, are equal values); past a few, through a hash.
    QHash<QStringView, qsizetype> firstOf[2]; // strings, numbers
    KeyBuffer key;
    shape.literals.clear();
    shape.repeats.clear();
    shape.literals.reserve(16);
    shape.repeats.reserve(16);
    qsizetype at = 0;
    for (;;) {
        const Lexeme lexeme = NextLexeme(text, at);
        if (lexeme.kind == Token::End)
            break;
        key.append(static_cast<char16_t>(u'0' + lexeme.kind));
        if (lexeme.kind != Token::String && lexeme.kind != Token::Number) {
            // Written as it stands after its kind, so no two token lists give one key: a quoted name
            // ends at its closing character, an operator or a punctuation mark is one or two characters
            // that are no digits, and the names of words, parameters and variables end at a blank.
            Append(key, text.sliced(lexeme.from, lexeme.to - lexeme.from));
            if (lexeme.kind == Token::Word || lexeme.kind == Token::Parameter || lexeme.kind == Token::Variable)
                key.append(u' ');
            continue;
        }
        const QStringView value = ValueOf(text, lexeme);
        if (lexeme.kind == Token::String) {
            key.append(lexeme.national ? u'N' : u'S');
        } else if (const NumberMark mark = MarkOf(value); mark.decimal) {
            key.append(u'D');
            if (mark.shape) {
                AppendNumber(key, mark.shape->first);
                key.append(u',');
                AppendNumber(key, mark.shape->second);
            }
        }
        const qsizetype index = static_cast<qsizetype>(shape.literals.size());
        QHash<QStringView, qsizetype> &hashed = firstOf[lexeme.kind == Token::String ? 0 : 1];
        qsizetype first = -1;
        if (shape.literals.size() < kScannedLiterals) {
            for (qsizetype k = 0; k < index && first < 0; ++k) {
                const Lexeme &earlier = shape.literals[k];
                if (earlier.kind == lexeme.kind && earlier.valueTo - earlier.valueFrom == value.size() &&
                    ValueOf(text, earlier) == value)
                    first = k;
            }
        } else {
            if (shape.literals.size() == kScannedLiterals) // the ones scanned so far join the hash
                for (qsizetype k = kScannedLiterals - 1; k >= 0; --k)
                    firstOf[shape.literals[k].kind == Token::String ? 0 : 1].insert(ValueOf(text, shape.literals[k]),
                                                                                    k);
            first = hashed.value(value, -1);
            if (first < 0)
                hashed.insert(value, index);
        }
        if (first >= 0) {
            key.append(u'=');
            AppendNumber(key, first);
        }
        key.append(u';');
        shape.literals.push_back(lexeme);
        shape.repeats.push_back(first);
    }
    shape.key = QString(reinterpret_cast<const QChar *>(key.constData()), key.size());
}

bool ReadShapeLike(QStringView text, QStringView knownText, const TextShape &known, TextShape &shape)
{
    // Only the literals are read: the text between them must be the known text's, so it reads as the same
    // tokens (a token never looks back, and where one ends before a literal it ends whatever the literal).
    // Repeats are looked for by scanning, so long lists of literals are read in full.
    const size_t count = known.literals.size();
    if (count == 0 || count > kScannedLiterals)
        return false;
    shape.literals.clear();
    shape.literals.reserve(count);
    qsizetype at = 0, knownAt = 0;
    for (size_t k = 0; k < count; ++k) {
        const Lexeme &model = known.literals[k];
        const qsizetype gap = model.from - knownAt;
        if (gap > 0 && (!EndsBeforeAnyLiteral(knownText[model.from - 1]) || text.size() - at < gap ||
                        text.sliced(at, gap) != knownText.sliced(knownAt, gap)))
            return false;
        at += gap;
        qsizetype next = at;
        const Lexeme lexeme = NextLexeme(text, next);
        if (lexeme.from != at || lexeme.kind != model.kind || lexeme.national != model.national)
            return false;
        const QStringView value = ValueOf(text, lexeme);
        if (lexeme.kind == Token::Number && MarkOf(value) != MarkOf(ValueOf(knownText, model)))
            return false;
        qsizetype first = -1;
        for (size_t e = 0; e < k && first < 0; ++e) {
            const Lexeme &earlier = shape.literals[e];
            if (earlier.kind == lexeme.kind && ValueOf(text, earlier) == value)
                first = static_cast<qsizetype>(e);
        }
        if (first != known.repeats[k])
            return false;
        shape.literals.push_back(lexeme);
        at = lexeme.to;
        knownAt = model.to;
    }
    if (text.sliced(at) != knownText.sliced(knownAt))
        return false;
    shape.key = known.key;
    return true;
}

QString TokenExcerpt(const std::vector<Token> &tokens, size_t from, size_t to)
{
    constexpr size_t kWords = 12;
    QString text;
    size_t i = from;
    for (; i < std::min(to, from + kWords) && i < tokens.size() && tokens[i].kind != Token::End; ++i) {
        const Token &tok = tokens[i];
        const QString word = tok.kind == Token::String       ? QuoteLiteral(tok.text)
                             : tok.kind == Token::QuotedName ? QLatin1Char('[') + tok.text + QLatin1Char(']')
                             : tok.kind == Token::Parameter
                                 ? (tok.text.isEmpty() ? QStringLiteral("?") : QLatin1Char(':') + tok.text)
                             : tok.kind == Token::Variable ? QStringLiteral("@@") + tok.text
                                                           : tok.text;
        const bool tight = (tok.kind == Token::Punct && !tok.IsPunct('(')) || text.endsWith(QLatin1Char('(')) ||
                           text.endsWith(QLatin1Char('.'));
        text += (text.isEmpty() || tight ? QString() : QStringLiteral(" ")) + word;
    }
    if (i < std::min(to, tokens.size()) && tokens[i].kind != Token::End)
        text += QStringLiteral(" ...");
    return text;
}

namespace {

const QString kCollate = QStringLiteral(" COLLATE ") + QLatin1String(kCollationName);

// A named collation: the case- and accent-sensitive ones (_CS_AS, _BIN) compare exactly, trailing blanks
// aside; the others as the database's own (case- and accent-insensitive).
QString CollateClause(const QString &name)
{
    if (name.contains(QLatin1String("_CS"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("_BIN"), Qt::CaseInsensitive))
        return QStringLiteral(" COLLATE RTRIM");
    return kCollate;
}

TypeInfo TypeOf(ValueClass c, const char *name = nullptr)
{
    TypeInfo t;
    t.valueClass = c;
    if (name)
        t.name = QString::fromLatin1(name);
    else {
        switch (c) {
        case ValueClass::Integer:
            t.name = QStringLiteral("int");
            break;
        case ValueClass::Decimal:
            t.name = QStringLiteral("decimal");
            t.size = 28;
            t.scale = 8;
            break;
        case ValueClass::Float:
            t.name = QStringLiteral("float");
            break;
        case ValueClass::Text:
            t.name = QStringLiteral("varchar");
            t.size = 8000;
            break;
        case ValueClass::Date:
            t.name = QStringLiteral("datetime");
            break;
        case ValueClass::Binary:
            t.name = QStringLiteral("image");
            break;
        case ValueClass::Boolean:
            t.name = QStringLiteral("bit");
            break;
        case ValueClass::Unknown:
            break;
        }
    }
    return t;
}

bool IsNumeric(const TypeInfo &t)
{
    return t.valueClass == ValueClass::Integer || t.valueClass == ValueClass::Decimal ||
           t.valueClass == ValueClass::Float || t.valueClass == ValueClass::Boolean;
}

// The type the server gives a number literal: 2 is an int, 12.50 a decimal(4,2); 1e3 stays a decimal(28,8).
TypeInfo LiteralType(const QString &text)
{
    const auto shape = DecimalLiteralShape(text);
    if (!shape)
        return TypeOf(text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E')) ? ValueClass::Decimal
                                                                                         : ValueClass::Integer);
    TypeInfo t = TypeOf(ValueClass::Decimal);
    t.size = shape->first;
    t.scale = shape->second;
    return t;
}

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
};

// A DECIMAL column as stored: its collation and affinity compare it exactly, and its index serves.
bool StoredDecimal(const Expr &e)
{
    return e.column && !e.derived && e.type.valueClass == ValueClass::Decimal;
}

// An expression whose decimal type carries the server's scale: a CAST writes it out with its decimals.
Expr Scaled(Expr e)
{
    e.scaled = e.type.valueClass == ValueClass::Decimal;
    return e;
}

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

bool Eq(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

const QSet<QString> &StatementWords()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),   QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),
        QStringLiteral("CREATE"),   QStringLiteral("DROP"),     QStringLiteral("ALTER"),     QStringLiteral("IF"),
        QStringLiteral("BEGIN"),    QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"),  QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"),  QStringLiteral("USE"),      QStringLiteral("SET"),       QStringLiteral("DECLARE"),
        QStringLiteral("PRINT"),    QStringLiteral("TRUNCATE"), QStringLiteral("GO"),        QStringLiteral("ELSE"),
        QStringLiteral("END"),      QStringLiteral("WITH"),     QStringLiteral("WHILE"),     QStringLiteral("BREAK"),
        QStringLiteral("CONTINUE"), QStringLiteral("RETURN"),   QStringLiteral("RAISERROR"), QStringLiteral("THROW")};
    return words;
}

// Words that end a name list item, so they are never taken for an alias.
const QSet<QString> &ReservedWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> w = StatementWords();
        for (const char *k :
             {"FROM",  "WHERE",   "GROUP", "ORDER",  "HAVING", "UNION",   "EXCEPT", "INTERSECT", "ON",       "JOIN",
              "INNER", "LEFT",    "RIGHT", "FULL",   "CROSS",  "OUTER",   "AS",     "INTO",      "AND",      "OR",
              "NOT",   "VALUES",  "BY",    "CASE",   "WHEN",   "THEN",    "ASC",    "DESC",      "LIKE",     "IN",
              "IS",    "BETWEEN", "NULL",  "OPTION", "FOR",    "COLLATE", "ESCAPE", "TOP",       "DISTINCT", "ALL"})
            w.insert(QString::fromLatin1(k));
        return w;
    }();
    return words;
}

bool IsReserved(const Token &t)
{
    return t.kind == Token::Word && ReservedWords().contains(t.text.toUpper());
}
bool IsStatementStart(const Token &t)
{
    return t.kind == Token::Word && StatementWords().contains(t.text.toUpper());
}

const QSet<QString> &TableHints()
{
    static const QSet<QString> hints = {
        QStringLiteral("NOLOCK"),        QStringLiteral("READUNCOMMITTED"), QStringLiteral("ROWLOCK"),
        QStringLiteral("UPDLOCK"),       QStringLiteral("HOLDLOCK"),        QStringLiteral("TABLOCK"),
        QStringLiteral("TABLOCKX"),      QStringLiteral("PAGLOCK"),         QStringLiteral("READPAST"),
        QStringLiteral("XLOCK"),         QStringLiteral("NOWAIT"),          QStringLiteral("SERIALIZABLE"),
        QStringLiteral("READCOMMITTED"), QStringLiteral("REPEATABLEREAD"),  QStringLiteral("INDEX"),
        QStringLiteral("FASTFIRSTROW")};
    return hints;
}

// Catalogue objects the system names with a schema prefix.
QString CatalogueView(const QString &schema, const QString &name)
{
    if (Eq(schema, "INFORMATION_SCHEMA") && Eq(name, "COLUMNS"))
        return QStringLiteral("information_schema_columns");
    if (Eq(schema, "INFORMATION_SCHEMA") && Eq(name, "TABLES"))
        return QStringLiteral("information_schema_tables");
    if (Eq(schema, "sys") && (Eq(name, "objects") || Eq(name, "tables") || Eq(name, "sysaltfiles")))
        return QStringLiteral("sys_") + name.toLower();
    return QString();
}

class Parser
{
public:
    Parser(const std::vector<Token> &tokens, const TranslatorContext &context, Translation &out)
        : t_(tokens), ctx_(context), out_(out), variableSlots_(DeclaredVariables(tokens))
    {
        out_.variables.resize(variableSlots_.size());
        for (int i = 0; i < static_cast<int>(t_.size()); ++i) {
            const Token &tok = t_[i];
            if (tok.kind != Token::Parameter || variableSlots_.contains(tok.text.toLower()))
                continue;
            const QString name = tok.text;
            if (name.isEmpty())
                unnamedOrdinal_.insert(i, static_cast<int>(unnamedOrdinal_.size()));
            if (name.isEmpty() || !out_.parameterNames.contains(name, Qt::CaseInsensitive))
                out_.parameterNames << name;
        }
        out_.parameterUses.assign(out_.parameterNames.size(), LiteralUse::AsIs);
        for (int i = 0; i < static_cast<int>(t_.size()); ++i)
            if (t_[i].kind == Token::String || t_[i].kind == Token::Number)
                literalIndex_.insert(i, literalCount_++);
    }

    // A parser of a registered function's text: its literals are inlined and its
    // parameters replaced by the caller's argument expressions.
    void SetSubstitutions(const QHash<QString, QString> &substitutions)
    {
        substitutions_ = substitutions;
        inlineAll_ = true;
    }

    void Batch()
    {
        while (!AtEnd()) {
            if (Cur().IsPunct(';')) {
                ++p_;
                continue;
            }
            if (++out_.statements == 2)
                out_.secondStatement = static_cast<int>(p_);
            Statement(out_.steps);
        }
    }

    // A text that is one expression, as a registered parameter's default.
    QString WholeExpression(const Scope *scope)
    {
        QString sql = Expression(scope).sql;
        if (!AtEnd())
            Fail(QStringLiteral("near %1").arg(Here()));
        return sql;
    }

    QString DerivedSelect(const Scope *parent)
    {
        Scope scope;
        scope.parent = parent;
        QString sql = Query(&scope, nullptr);
        if (!AtEnd())
            Fail(QStringLiteral("near %1").arg(Here()));
        return sql;
    }

private:
    const std::vector<Token> &t_;
    const TranslatorContext &ctx_;
    Translation &out_;
    // Tables the text itself creates or changes the columns of, by lower-case "database.name": its later
    // statements are translated before the change is made, and write in the new columns' shapes all the same.
    QHash<QString, std::shared_ptr<const TableColumns>> created_;

    static QString CreatedKey(const QString &database, const QString &table)
    {
        return database.toLower() + QLatin1Char('.') + table.toLower();
    }

    // A table's columns as declared: made earlier in this text, or as the database holds them.
    std::shared_ptr<const TableColumns> Columns(const QString &database, const QString &table) const
    {
        if (const auto made = created_.constFind(CreatedKey(database, table)); made != created_.constEnd())
            return *made;
        return ctx_.schema ? ctx_.schema(database, table) : nullptr;
    }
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

    // Nesting of statements, queries, table references and expressions, bounded below SQLite's own
    // expression depth (1000) and well inside the stack: a deeper text is refused, never run.
    static constexpr int kMaxNesting = 200;
    int depth_ = 0;
    class Nesting
    {
    public:
        explicit Nesting(Parser &parser) : parser_(parser)
        {
            if (parser_.depth_ >= kMaxNesting)
                parser_.Fail(QStringLiteral("some part of the statement is nested too deeply (more than %1 levels) "
                                            "near %2; rewrite the query or break it up into smaller queries")
                                 .arg(kMaxNesting)
                                 .arg(parser_.Here()));
            ++parser_.depth_;
        }
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &parser_;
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
    QString Literal(size_t index, LiteralUse use, bool inlineIt, int *liftedIndex)
    {
        const Token &tok = t_[index];
        if (inlineIt || inlineAll_) {
            // SQLite would read a number of more than 15 digits as a double: its exact text goes instead
            if (tok.kind == Token::Number) {
                const auto shape = DecimalLiteralShape(tok.text);
                return shape && shape->first > 15 ? QuoteLiteral(tok.text) : tok.text;
            }
            QString value = tok.text;
            if (use == LiteralUse::Date)
                if (auto d = SqlDate::Parse(value, ctx_.dateFormat))
                    value = d->ToStored();
            return QuoteLiteral(value);
        }
        const int k = static_cast<int>(out_.liftedLiterals.size());
        out_.liftedLiterals.push_back(literalIndex_.value(static_cast<int>(index)));
        out_.literalUses.push_back(use);
        if (liftedIndex)
            *liftedIndex = k;
        return QStringLiteral("?%1").arg(out_.parameterNames.size() + 1 + k);
    }

    void UseLiteralAs(const Expr &e, LiteralUse use)
    {
        if (e.lifted >= 0)
            out_.literalUses[e.lifted] = use;
        if (e.parameter >= 0)
            out_.parameterUses[e.parameter] = use;
    }

    QString Parameter(const Token &tok, int *indexOut = nullptr)
    {
        if (substitutions_.contains(tok.text.toLower()))
            return QLatin1Char('(') + substitutions_.value(tok.text.toLower()) + QLatin1Char(')');
        if (IsVariable(tok))
            return VariableMarker(Slot(tok));
        int index = -1;
        if (tok.text.isEmpty()) {
            // Clauses are not translated in text order (UPDATE reads WHERE before SET, SELECT its FROM
            // before its list): a '?' takes its value by where it stands in the text.
            const int ordinal = unnamedOrdinal_.value(static_cast<int>(&tok - t_.data()), -1);
            int seen = 0;
            for (int i = 0; ordinal >= 0 && i < out_.parameterNames.size(); ++i)
                if (out_.parameterNames[i].isEmpty() && seen++ == ordinal) {
                    index = i;
                    break;
                }
        } else {
            for (int i = 0; i < out_.parameterNames.size(); ++i)
                if (out_.parameterNames[i].compare(tok.text, Qt::CaseInsensitive) == 0) {
                    index = i;
                    break;
                }
        }
        if (index < 0)
            Fail(QStringLiteral("parameter '%1'").arg(tok.text));
        if (indexOut)
            *indexOut = index;
        return QStringLiteral("?%1").arg(index + 1);
    }

    // ---- names ----
    struct ObjectName
    {
        QString database; // empty: own database
        QString name;
        QString sql; // as emitted
        bool catalogue = false;
    };

    // [db.][owner.]name, [db..name]; catalogue names map to the session's views.
    ObjectName Object()
    {
        QStringList parts;
        parts << Name();
        while (Cur().IsPunct('.')) {
            ++p_;
            if (Cur().IsPunct('.')) { // db..name
                parts << QString();
                continue;
            }
            parts << Name();
        }
        ObjectName o;
        o.name = parts.last();
        if (parts.size() >= 2) {
            const QString schema = parts[parts.size() - 2];
            const QString view = CatalogueView(schema, o.name);
            if (!view.isEmpty()) {
                o.name = view;
                o.catalogue = true;
            }
        }
        if (parts.size() >= 3 && !o.catalogue) {
            const QString db = parts[parts.size() - 3];
            if (!Eq(db, "master") && !Eq(db, "msdb") && !Eq(db, "tempdb") &&
                db.compare(ctx_.database, Qt::CaseInsensitive) != 0)
                o.database = db;
        }
        if (!o.database.isEmpty()) {
            if (!attach_.contains(o.database, Qt::CaseInsensitive))
                attach_ << o.database;
            o.sql = QuoteName(o.database) + QLatin1Char('.') + QuoteName(o.name);
        } else {
            o.sql = QuoteName(o.name);
        }
        return o;
    }

    // ---- statements ----
    Step SqlStep(const QString &sql)
    {
        Step s;
        s.kind = Step::Sql;
        s.sql = sql;
        s.attach = attach_;
        attach_.clear();
        return s;
    }

    // Each step keeps where its statement stands in the text.
    void Statement(std::vector<Step> &steps)
    {
        const Nesting nesting(*this);
        const size_t start = p_, first = steps.size();
        StatementBody(steps);
        for (size_t i = first; i < steps.size(); ++i)
            if (steps[i].to == 0) {
                steps[i].from = static_cast<int>(start);
                steps[i].to = static_cast<int>(p_);
            }
    }

    void StatementBody(std::vector<Step> &steps)
    {
        const Token &tok = Cur();
        if (tok.Is("SELECT") || tok.Is("WITH") || tok.IsPunct('(')) {
            steps.push_back(SelectStatement());
        } else if (tok.Is("INSERT")) {
            steps.push_back(Insert());
        } else if (tok.Is("UPDATE")) {
            steps.push_back(Update());
        } else if (tok.Is("DELETE")) {
            steps.push_back(Delete());
        } else if (tok.Is("TRUNCATE")) {
            steps.push_back(Truncate());
        } else if (tok.Is("SET") && Peek().Is("DATEFORMAT")) {
            steps.push_back(DateFormat());
        } else if (tok.Is("CREATE")) {
            Create(steps);
        } else if (tok.Is("DROP")) {
            Drop(steps);
        } else if (tok.Is("ALTER")) {
            Alter(steps);
        } else if (tok.Is("IF")) {
            steps.push_back(If());
        } else if (tok.Is("BEGIN") && Peek().Is("TRY")) {
            steps.push_back(Try());
        } else if (tok.Is("BEGIN")) {
            ++p_;
            if (Accept("TRAN") || Accept("TRANSACTION")) {
                if (IsName(Cur()) && !IsStatementStart(Cur()))
                    ++p_;
                Step s;
                s.kind = Step::Begin;
                steps.push_back(s);
            } else {
                while (!AtEnd() && !Cur().Is("END")) {
                    if (!AcceptPunct(';'))
                        Statement(steps);
                }
                Expect("END");
            }
        } else if (tok.Is("COMMIT") || tok.Is("ROLLBACK")) {
            Step s;
            s.kind = tok.Is("COMMIT") ? Step::Commit : Step::Rollback;
            ++p_;
            if (Accept("TRAN") || Accept("TRANSACTION") || Accept("WORK"))
                if (IsName(Cur()) && !IsStatementStart(Cur()))
                    ++p_;
            steps.push_back(s);
        } else if (tok.Is("EXEC") || tok.Is("EXECUTE")) {
            ++p_;
            steps.push_back(Exec());
        } else if (tok.Is("BACKUP") || tok.Is("RESTORE")) {
            steps.push_back(BackupOrRestore());
        } else if (tok.Is("USE")) {
            ++p_;
            Step s;
            s.kind = Step::Use;
            s.name = Name();
            steps.push_back(s);
        } else if (BatchStatement(steps)) {
        } else if (tok.Is("SET") || tok.Is("PRINT") || tok.Is("GO")) {
            // Session options (NOCOUNT, DATEFORMAT, isolation level, IDENTITY_INSERT): the engine's fixed behaviour
            // covers them.
            ++p_;
            SkipTo({});
            Step s;
            s.kind = Step::Noop;
            steps.push_back(s);
        } else if (p_ == 0 && IsName(tok)) {
            steps.push_back(Exec()); // a procedure named first in a batch needs no EXEC
        } else {
            Fail(QStringLiteral("near %1").arg(Here()));
        }
    }

    // TRUNCATE TABLE: every row goes and an IDENTITY column starts again from its seed.
    Step Truncate()
    {
        Expect("TRUNCATE");
        Expect("TABLE");
        const ObjectName o = Object();
        QStringList parts;
        parts << QStringLiteral("DELETE FROM ") + TargetSql(o);
        if (const auto columns = Columns(o.database, o.name))
            for (const TypeInfo &type : columns->types)
                if (type.identity) {
                    const bool temporary = o.name.startsWith(QLatin1Char('#'));
                    const QString schema = temporary              ? QStringLiteral("temp.")
                                           : o.database.isEmpty() ? QString()
                                                                  : QuoteName(o.database) + QLatin1Char('.');
                    parts << QStringLiteral("UPDATE %1%2 SET seq = %3 - incr WHERE tbl = %4")
                                 .arg(schema, IdentityTableName(temporary))
                                 .arg(type.seed)
                                 .arg(QuoteLiteral(o.name.toLower()));
                }
        Step s = SqlStep(parts.join(QStringLiteral(";\n")));
        s.multiPart = parts.size() > 1;
        return s;
    }

    // SET DATEFORMAT dmy | mdy: the order in which the connection reads dates written as text, from the
    // next text on. The literals of a text are read when it is prepared, so it ends its text.
    Step DateFormat()
    {
        Expect("SET");
        Expect("DATEFORMAT");
        const QString order = (Cur().kind == Token::String ? t_[p_++].text : Name()).toLower();
        Step s;
        s.kind = Step::DateFormat;
        if (order == QLatin1String("dmy"))
            s.name = QStringLiteral("dd/mm/yyyy");
        else if (order == QLatin1String("mdy"))
            s.name = QStringLiteral("mm/dd/yyyy");
        else
            throw SqlError(
                SqlError::Kind::General,
                QStringLiteral("SET DATEFORMAT %1 is not available: dates are read as dmy or mdy.").arg(order));
        while (AcceptPunct(';')) {
        }
        if (!AtEnd())
            Fail(QStringLiteral("SET DATEFORMAT ends its text; the statements after it read their dates before it "
                                "runs, near %1")
                     .arg(Here()));
        return s;
    }

    Step SelectStatement()
    {
        Scope scope;
        QString into;
        QString sql = Query(&scope, &into);
        Step s = SqlStep(sql);
        s.resultTypes = lastResultTypes_;
        s.namedResultTypes = lastNamedTypes_;
        if (!assigned_.empty()) {
            // The server assigns row by row, so "@v = @v + x" adds up over rows; here a statement reads
            // each variable once.
            if (accumulates_ && sql.contains(QStringLiteral(" FROM ")))
                Fail(QStringLiteral("SELECT @v = @v + ... FROM ... adds up over rows, which is not available: "
                                    "use SUM() or a WHILE loop"));
            s.kind = Step::SetVariables;
            s.variables = std::move(assigned_);
            assigned_.clear();
        }
        if (!into.isEmpty()) {
            s.kind = Step::SelectInto;
            s.name = into;
            s.schemaChange = true;
        }
        return s;
    }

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
    QString Query(Scope *scope, QString *into)
    {
        const std::vector<TypeInfo> *insertColumns = std::exchange(insertColumns_, nullptr);
        const Nesting nesting(*this);
        QString sql;
        if (Accept("WITH")) {
            sql += QStringLiteral("WITH ");
            bool first = true;
            do {
                if (!first)
                    sql += QStringLiteral(", ");
                first = false;
                const QString name = Name();
                sql += QuoteName(name);
                ctes_ << name; // before its body, which may name it (a recursive one)
                QStringList renamed, cols;
                if (AcceptPunct('(')) {
                    do {
                        renamed << Name();
                        cols << QuoteName(renamed.last());
                    } while (AcceptPunct(','));
                    ExpectPunct(')');
                    sql += QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
                }
                Expect("AS");
                ExpectPunct('(');
                Scope inner;
                inner.parent = scope;
                sql += QStringLiteral(" AS (") + Query(&inner, nullptr) + QLatin1Char(')');
                cteDecimals_.insert(name.toLower(), DerivedDecimals(renamed));
                ExpectPunct(')');
            } while (AcceptPunct(','));
            sql += QLatin1Char(' ');
        }
        QString limit;
        insertColumns_ = insertColumns;
        const QString first = Core(scope, into, &limit);
        insertColumns_ = nullptr;
        const Ties ties = ties_;
        const std::vector<TypeInfo> firstTypes = lastResultTypes_;
        const QHash<QString, TypeInfo> firstNamedTypes = lastNamedTypes_;
        const std::vector<SelectItem> firstItems = lastItems_;
        const QString catalogueOrder = CatalogueOrder(*scope);
        // The TOP of a branch of a UNION limits that branch alone; the ORDER BY after the last one sorts the whole.
        auto branch = [](const QString &core, const QString &top) {
            return top.isEmpty()
                       ? core
                       : QStringLiteral("SELECT * FROM (") + core + QStringLiteral(" LIMIT ") + top + QLatin1Char(')');
        };
        QString rest;
        bool compound = false;
        while (Cur().Is("UNION") || Cur().Is("EXCEPT") || Cur().Is("INTERSECT")) {
            compound = true;
            rest += QLatin1Char(' ') + Cur().text.toUpper();
            ++p_;
            if (Accept("ALL"))
                rest += QStringLiteral(" ALL");
            Scope other;
            other.parent = scope->parent;
            QString top;
            const QString core = Core(&other, nullptr, &top);
            rest += QLatin1Char(' ') + branch(core, top);
        }
        const qsizetype compoundAt = sql.size(); // after the WITH
        if (compound) {
            sql += branch(first, limit) + rest;
            limit.clear();
            lastResultTypes_ = firstTypes; // the first branch names and types the columns
            lastNamedTypes_ = firstNamedTypes;
            lastItems_ = firstItems;
            // a DECIMAL column of the first branch meets the other branches' values, computed ones perhaps: the
            // compound's column is a computed decimal of the column's type
            for (size_t i = 0; i < lastItems_.size() && i < lastResultTypes_.size(); ++i) {
                SelectItem &item = lastItems_[i];
                if (item.column.valueClass != ValueClass::Decimal)
                    continue;
                if (item.alias.isEmpty())
                    item.alias = ResultName(item);
                item.exactDecimal = true;
                lastResultTypes_[i] = std::exchange(item.column, TypeInfo());
            }
        } else {
            sql += first;
        }
        QString order, rankOrder;
        if (Cur().Is("ORDER")) {
            ++p_;
            Expect("BY");
            compoundKeyed_ = false;
            const std::vector<SelectItem> items = lastItems_;
            order = OrderList(scope, compound ? Ordering::Compound : Ordering::Query,
                              ties.on && !compound ? &ties : nullptr, &rankOrder);
            // SQLite orders a UNION only by its columns as they are: a keyed one orders the UNION's rows, read
            // from a CTE that numbers its columns (their names may be empty or repeated) and names them again
            if (compoundKeyed_) {
                QStringList numbered, named;
                for (size_t i = 0; i < items.size(); ++i) {
                    numbered << CompoundColumn(i);
                    named << CompoundColumn(i) + QStringLiteral(" AS ") + QuoteName(ResultName(items[i]));
                }
                const QString with =
                    compoundAt > 0 ? sql.left(compoundAt - 1) + QStringLiteral(", ") : QStringLiteral("WITH ");
                sql = with + QStringLiteral("\"__qvn_u\"(%1) AS (%2) SELECT %3 FROM \"__qvn_u\"")
                                 .arg(numbered.join(QStringLiteral(", ")), sql.mid(compoundAt),
                                      named.join(QStringLiteral(", ")));
                // SQLite takes the CTE's declared types from its last branch: the first one's columns tell them
                for (size_t i = 0; i < items.size() && i < lastResultTypes_.size(); ++i)
                    if (lastResultTypes_[i].valueClass == ValueClass::Unknown)
                        lastResultTypes_[i] = items[i].column;
            }
        }
        if (!compound && !catalogueOrder.isEmpty())
            order += (order.isEmpty() ? QString() : QStringLiteral(", ")) + catalogueOrder;
        if (ties.on && !compound) {
            // TOP n WITH TIES: as many rows as rank within the first n by the ORDER BY
            if (order.isEmpty())
                Fail(QStringLiteral("TOP WITH TIES needs an ORDER BY"));
            limit = QStringLiteral("(SELECT COUNT(*) FROM (SELECT RANK() OVER (ORDER BY %1) AS \"__qvn_rank\"%2) "
                                   "WHERE \"__qvn_rank\" <= %3)")
                        .arg(rankOrder, ties.source, ties.top);
        }
        if (!order.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + order;
        if (!limit.isEmpty())
            sql += QStringLiteral(" LIMIT ") + limit;
        if (insertColumns)
            shapeMarkedItems_ = !compound && order.isEmpty() && !insertDistinct_;
        return sql;
    }

    QStringList ctes_;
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
    static QString CatalogueOrder(const Scope &scope)
    {
        for (const Source &s : scope.sources) {
            if (s.table.compare(QLatin1String("syscolumns"), Qt::CaseInsensitive) == 0)
                return QuoteName(s.alias) + QStringLiteral(".\"colid\"");
            if (s.table == QLatin1String("information_schema_columns"))
                return QuoteName(s.alias) + QStringLiteral(".\"ORDINAL_POSITION\"");
        }
        return QString();
    }

    enum class Ordering
    {
        Window,  // within OVER (...)
        Query,   // after a select list, whose aliases and positions it may name
        Compound // after a UNION, EXCEPT or INTERSECT: it may only name the columns as they are
    };

    // The select item an ORDER BY term names by its position or by its alias (the name as one token); -1 for none.
    int NamedItem(const Expr &e, const Token &name) const
    {
        if (e.numberLiteral && e.lifted < 0) {
            const int at = e.sql.toInt() - 1;
            return at >= 0 && at < static_cast<int>(lastItems_.size()) ? at : -1;
        }
        if (name.kind == Token::Word || name.kind == Token::QuotedName)
            for (size_t i = 0; i < lastItems_.size(); ++i)
                if (lastItems_[i].alias.compare(name.text, Qt::CaseInsensitive) == 0)
                    return static_cast<int>(i);
        return -1;
    }

    // A computed decimal orders by its exact text under the decimal collation (KeyedComparison); empty
    // for another term. In a query's ORDER BY the alias or the position of a select item stands for the
    // item (before a column of the same name, as on the server), whose expression is then ordered so.
    QString DecimalOrder(const Expr &e, const Token &name, Ordering ordering)
    {
        if (ordering == Ordering::Compound)
            return CompoundDecimalOrder(e, name);
        if (ordering == Ordering::Query && lastItems_.size() == lastResultTypes_.size()) {
            if (const int at = NamedItem(e, name); at >= 0)
                return lastResultTypes_[at].valueClass == ValueClass::Decimal
                           ? KeyedFirst(Plain(lastItems_[at].sql, lastResultTypes_[at]))
                           : QString();
        }
        if (e.type.valueClass == ValueClass::Decimal && !StoredDecimal(e) && !e.numberLiteral && !e.collated)
            return KeyedFirst(e);
        return QString();
    }

    // The ORDER BY of a UNION, EXCEPT or INTERSECT names a computed decimal column of the first branch by
    // its alias or position: that column, keyed, orders the compound's rows taken as a CTE whose columns
    // are numbered (compoundKeyed_, CompoundColumn).
    QString CompoundDecimalOrder(const Expr &e, const Token &name)
    {
        if (lastItems_.size() != lastResultTypes_.size())
            return QString();
        const int at = NamedItem(e, name);
        if (at < 0 || lastResultTypes_[at].valueClass != ValueClass::Decimal)
            return QString();
        compoundKeyed_ = true;
        return KeyedFirst(Plain(CompoundColumn(at), lastResultTypes_[at]));
    }
    bool compoundKeyed_ = false;
    static QString CompoundColumn(size_t at) { return QStringLiteral("\"__qvn_c%1\"").arg(at + 1); }

    // The name SQLite gives a select item's column: its alias, a column's own name, or none for a computed value.
    static QString ResultName(const SelectItem &item)
    {
        if (!item.alias.isEmpty())
            return item.alias;
        static const QRegularExpression column(
            QStringLiteral("^\\((?:\"(?:[^\"]|\"\")*\"\\.)*\"((?:[^\"]|\"\")*)\"\\)$"));
        const auto match = column.match(item.sql);
        return match.hasMatch() ? match.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : QString();
    }

    // The ORDER BY of a query; for TOP ... WITH TIES also the same order where the ties are counted,
    // a window of the query's rows that knows neither the select list's aliases nor its positions:
    // those stand for their expressions there.
    QString OrderList(const Scope *scope, Ordering ordering, const Ties *ties = nullptr, QString *rankOrder = nullptr)
    {
        QStringList items, rankItems;
        do {
            const size_t start = p_;
            const bool saved = inlineNumbers_;
            inlineNumbers_ = true;
            Expr e = Expression(scope);
            inlineNumbers_ = saved;
            QString item = e.sql;
            QString rankItem = e.sql;
            if (ties) {
                if (const SelectItem *named = ties->Item(e, p_ == start + 1 ? t_[start] : Token()))
                    rankItem = named->sql;
            }
            QString suffix;
            if (const QString keyed = DecimalOrder(e, p_ == start + 1 ? t_[start] : Token(), ordering);
                !keyed.isEmpty())
                item = rankItem = keyed;
            else if (!e.column && !e.numberLiteral && !e.collated &&
                     (e.type.valueClass == ValueClass::Text || e.type.valueClass == ValueClass::Unknown))
                suffix = kCollate;
            if (Accept("DESC"))
                suffix += QStringLiteral(" DESC");
            else if (Accept("ASC"))
                suffix += QStringLiteral(" ASC");
            items << item + suffix;
            rankItems << rankItem + suffix;
        } while (AcceptPunct(','));
        if (rankOrder)
            *rankOrder = rankItems.join(QStringLiteral(", "));
        return items.join(QStringLiteral(", "));
    }

    // SELECT [DISTINCT] [TOP n [PERCENT]] list [INTO t] [FROM ...] [WHERE] [GROUP BY] [HAVING]
    QString Core(Scope *scope, QString *into, QString *limit)
    {
        const std::vector<TypeInfo> *insertColumns = std::exchange(insertColumns_, nullptr);
        if (AcceptPunct('(')) {
            QString inner = Query(scope, into);
            ExpectPunct(')');
            return QStringLiteral("SELECT * FROM (") + inner + QLatin1Char(')');
        }
        Expect("SELECT");
        QString sql = QStringLiteral("SELECT ");
        const bool distinct = Accept("DISTINCT");
        if (distinct)
            sql += QStringLiteral("DISTINCT ");
        else
            Accept("ALL");
        QString top;
        bool percent = false, ties = false;
        if (Accept("TOP")) {
            const bool paren = AcceptPunct('(');
            if (Cur().kind == Token::Number) {
                top = Cur().text;
                ++p_;
            } else if (Cur().kind == Token::Parameter) {
                top = Parameter(Cur());
                ++p_;
            } else {
                Fail(QStringLiteral("TOP near %1").arg(Here()));
            }
            if (paren)
                ExpectPunct(')');
            percent = Accept("PERCENT");
            if (Accept("WITH")) {
                Expect("TIES");
                ties = true;
            }
        }
        const size_t listStart = p_;
        SkipTo({"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT", "INTERSECT"});
        const size_t listEnd = p_;
        QString intoName;
        if (Accept("INTO")) {
            if (!into)
                Fail(QStringLiteral("INTO"));
            const ObjectName o = Object();
            intoName = o.sql;
            if (o.name.startsWith(QLatin1Char('#')))
                intoName = QStringLiteral("temp.") + intoName;
        }
        QString from, where, rest;
        if (Accept("FROM"))
            from = QStringLiteral(" FROM ") + FromSql(FromList(scope));
        if (Accept("WHERE"))
            where = QStringLiteral(" WHERE ") + Expression(scope).sql;
        if (Cur().Is("GROUP")) {
            ++p_;
            Expect("BY");
            QStringList items;
            do {
                Expr e = Expression(scope);
                items << (e.column || e.collated || IsNumeric(e.type) ? e.sql : e.sql + kCollate);
            } while (AcceptPunct(','));
            rest += QStringLiteral(" GROUP BY ") + items.join(QStringLiteral(", "));
        }
        if (Accept("HAVING"))
            rest += QStringLiteral(" HAVING ") + Expression(scope).sql;
        const size_t end = p_;
        p_ = listStart;
        listColumns_ = insertColumns;
        if (insertColumns)
            insertDistinct_ = distinct;
        sql += SelectList(scope);
        if (p_ != listEnd)
            Fail(QStringLiteral("near %1").arg(Here()));
        p_ = end;
        if (into)
            *into = intoName;
        sql += from + where + rest;
        ties_ = Ties{ties && !percent, top, from + where + rest, lastItems_};
        if (!top.isEmpty()) {
            if (!percent)
                *limit = top;
            else if (top == QLatin1String("100"))
                ;
            else if (top == QLatin1String("0"))
                *limit = QStringLiteral("0");
            else
                *limit =
                    QStringLiteral("(SELECT CAST((COUNT(*) * %1 + 99) / 100 AS INTEGER)%2%3)").arg(top, from, where);
        }
        return sql;
    }

    // The computed decimals of the derived tables and views a '*' (or 'alias.*') lists, for the result's types by
    // name.
    static void StarDecimals(const Scope *scope, const QString &qualifier, QHash<QString, TypeInfo> &named)
    {
        for (const Source &src : scope->sources)
            if (src.columns && (qualifier.isEmpty() || src.alias.compare(qualifier, Qt::CaseInsensitive) == 0))
                for (auto it = src.columns->types.constBegin(); it != src.columns->types.constEnd(); ++it)
                    if (src.derived || src.columns->computed.contains(it.key()))
                        named.insert(it.key(), it.value());
    }

    // The column a (perhaps qualified) quoted column reference names: "D"."N" is N.
    static QString ColumnNameOf(const QString &sql)
    {
        static const QRegularExpression last(QStringLiteral("\"((?:[^\"]|\"\")*)\"$"));
        const auto match = last.match(sql);
        return match.hasMatch() ? match.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : QString();
    }

    QString SelectList(const Scope *scope)
    {
        const std::vector<TypeInfo> *columns = std::exchange(listColumns_, nullptr);
        QStringList items;
        std::vector<SelectItem> listed;
        // kept apart until the list ends: a subquery within it reads a select list of its own
        std::vector<TypeInfo> types;
        QHash<QString, TypeInfo> named;
        bool star = false;
        do {
            if (Cur().IsOp("*")) {
                ++p_;
                items << QStringLiteral("*");
                star = true;
                StarDecimals(scope, QString(), named);
                continue;
            }
            if (IsName(Cur()) && Peek().IsPunct('.') && Peek(2).IsOp("*")) {
                items << QuoteName(Cur().text) + QStringLiteral(".*");
                StarDecimals(scope, Cur().text, named);
                p_ += 3;
                star = true;
                continue;
            }
            if (IsVariable(Cur()) && Peek().IsOp("=")) {
                const int slot = Slot(Cur());
                p_ += 2;
                const QString value = AsVariable(slot, Expression(scope));
                if (value.contains(QRegularExpression(QRegularExpression::escape(VariableMarker(slot)) +
                                                      QStringLiteral("(?!\\d)"))))
                    accumulates_ = true;
                items << value + QStringLiteral(" AS \"\"");
                listed.push_back({QString(), value, false, TypeInfo()});
                assigned_.push_back(slot);
                continue;
            }
            QString alias;
            if ((IsName(Cur()) || Cur().kind == Token::String) && Peek().IsOp("=")) {
                alias = Cur().text;
                p_ += 2;
            }
            Expr e = Expression(scope);
            if (alias.isEmpty()) {
                if (Accept("AS"))
                    alias = Cur().kind == Token::String ? t_[p_++].text : Name();
                else if (IsName(Cur()))
                    alias = Name();
                else if (Cur().kind == Token::String && !Peek().IsOp("="))
                    alias = t_[p_++].text;
            }
            QString item = e.sql;
            if (columns && !star && static_cast<size_t>(items.size()) < columns->size()) {
                const TypeInfo &column = (*columns)[items.size()];
                const QString shaped = ShapedValueSql(e, column);
                if (shaped != e.sql) {
                    item = ItemMarker(markedItems_.size());
                    markedItems_.push_back({e.sql, shaped, static_cast<size_t>(items.size()), e.type, column});
                }
            }
            // Computed texts compare by the collation as columns do: DISTINCT, UNION, and the columns of a
            // derived table that GROUP BY or a join reads.
            if (!e.column && !e.collated && (e.type.IsText() || e.type.valueClass == ValueClass::Unknown))
                item = QLatin1Char('(') + item + QLatin1Char(')') + kCollate;
            if (!alias.isEmpty())
                item += QStringLiteral(" AS ") + QuoteName(alias);
            else if (!e.column)
                item += QStringLiteral(" AS \"\"");
            items << item;
            const bool computed = !e.column || e.derived;
            // a derived table's column is named by its column (and passes its type on to a derived table around)
            listed.push_back({alias.isEmpty() && e.derived ? ColumnNameOf(e.sql) : alias,
                              QLatin1Char('(') + e.sql + QLatin1Char(')'),
                              computed && e.type.valueClass == ValueClass::Decimal && (e.scaled || e.derived),
                              computed ? TypeInfo() : e.type});
            types.push_back(computed ? e.type : TypeInfo());
            if (computed && !alias.isEmpty())
                named.insert(alias.toLower(), e.type);
        } while (AcceptPunct(','));
        if (star) {
            types.clear();
            listed.clear();
        }
        if (columns)
            insertItems_ = star ? 0 : static_cast<size_t>(items.size());
        lastResultTypes_ = std::move(types);
        lastNamedTypes_ = std::move(named);
        lastItems_ = std::move(listed);
        return items.join(QStringLiteral(", "));
    }

    // ---- FROM ----
    std::vector<FromItem> FromList(Scope *scope)
    {
        std::vector<FromItem> items;
        items.push_back(TableRef(scope, QString()));
        for (;;) {
            QString join;
            if (AcceptPunct(','))
                join = QStringLiteral(",");
            else if (Cur().Is("JOIN") || Cur().Is("INNER") || Cur().Is("LEFT") || Cur().Is("RIGHT") ||
                     Cur().Is("FULL") || Cur().Is("CROSS")) {
                QStringList words;
                while (!Cur().Is("JOIN")) {
                    if (!(Cur().Is("INNER") || Cur().Is("LEFT") || Cur().Is("RIGHT") || Cur().Is("FULL") ||
                          Cur().Is("CROSS") || Cur().Is("OUTER")))
                        Fail(QStringLiteral("expected JOIN near %1").arg(Here()));
                    words << Cur().text.toUpper();
                    ++p_;
                }
                ++p_;
                words << QStringLiteral("JOIN");
                join = words.join(QLatin1Char(' '));
            } else {
                break;
            }
            FromItem item = TableRef(scope, join);
            if (Accept("ON"))
                item.on = Expression(scope).sql;
            items.push_back(item);
        }
        return items;
    }

    static QString FromSql(const std::vector<FromItem> &items)
    {
        QString sql;
        for (const FromItem &item : items) {
            if (item.join.isEmpty())
                sql += item.sql;
            else if (item.join == QLatin1String(","))
                sql += QStringLiteral(", ") + item.sql;
            else
                sql += QLatin1Char(' ') + item.join + QLatin1Char(' ') + item.sql;
            if (!item.on.isEmpty())
                sql += QStringLiteral(" ON ") + item.on;
        }
        return sql;
    }

    void Hints()
    {
        if (Cur().Is("WITH") && Peek().IsPunct('(')) {
            ++p_;
        } else if (!(Cur().IsPunct('(') && Peek().kind == Token::Word &&
                     TableHints().contains(Peek().text.toUpper()))) {
            return;
        }
        ExpectPunct('(');
        int depth = 1;
        while (!AtEnd() && depth > 0) {
            if (Cur().IsPunct('('))
                ++depth;
            else if (Cur().IsPunct(')'))
                --depth;
            ++p_;
        }
    }

    QString Alias()
    {
        if (Accept("AS"))
            return Name();
        if (IsName(Cur()) && !(Cur().Is("WITH")))
            return Name();
        return QString();
    }

    // The decimals of the select list read last, by name: the columns of a derived table that keep their type,
    // the computed ones (and compared and ordered exactly, KeyedComparison) and the DECIMAL columns selected as
    // they are; nullptr for none. A list with a '*' passes on those it named by alias and those of the derived
    // tables and views the '*' lists.
    // A CTE's column list (renamed) names the columns by position instead.
    std::shared_ptr<const TableColumns> DerivedDecimals(const QStringList &renamed = {}) const
    {
        auto columns = std::make_shared<TableColumns>();
        const auto add = [&](const QString &name, const TypeInfo &type, bool computed) {
            columns->names << name;
            columns->types.insert(name.toLower(), type);
            if (computed)
                columns->computed.insert(name.toLower());
        };
        if (lastItems_.empty() && renamed.isEmpty()) {
            // which of them a '*' passed on as stored columns is not known: all are compared as computed ones
            for (auto it = lastNamedTypes_.constBegin(); it != lastNamedTypes_.constEnd(); ++it)
                if (it.value().valueClass == ValueClass::Decimal)
                    add(it.key(), it.value(), true);
        } else if (lastItems_.size() == lastResultTypes_.size()) {
            for (size_t i = 0; i < lastItems_.size(); ++i) {
                const SelectItem &item = lastItems_[i];
                const QString name = renamed.isEmpty() ? ResultName(item) : renamed.value(static_cast<qsizetype>(i));
                if (name.isEmpty())
                    continue;
                if (item.exactDecimal)
                    add(name, lastResultTypes_[i], true);
                else if (item.column.valueClass == ValueClass::Decimal)
                    add(name, item.column, false);
            }
        }
        return columns->names.isEmpty() ? nullptr : columns;
    }

    FromItem TableRef(Scope *scope, const QString &join)
    {
        const Nesting nesting(*this);
        FromItem item;
        item.join = join;
        if (AcceptPunct('(')) {
            if (Cur().Is("SELECT") || Cur().Is("WITH")) {
                Scope inner;
                inner.parent = scope;
                item.sql = QLatin1Char('(') + Query(&inner, nullptr) + QLatin1Char(')');
                item.source.columns = DerivedDecimals();
                item.source.derived = true;
            } else {
                item.sql = QLatin1Char('(') + FromSql(FromList(scope)) + QLatin1Char(')');
            }
            ExpectPunct(')');
            item.source.alias = Alias();
            if (!item.source.alias.isEmpty())
                item.sql += QStringLiteral(" AS ") + QuoteName(item.source.alias);
            scope->sources.push_back(item.source);
            return item;
        }
        ObjectName o = Object();
        if (ctx_.tableFunction) {
            if (auto fn = ctx_.tableFunction(o.name); fn && (fn->view || Cur().IsPunct('('))) {
                item.sql = TableFunction(scope, o.name, *fn, &item.source.columns);
                item.source.derived = true;
                item.source.alias = Alias();
                if (item.source.alias.isEmpty())
                    item.source.alias = o.name;
                item.sql += QStringLiteral(" AS ") + QuoteName(item.source.alias);
                scope->sources.push_back(item.source);
                return item;
            }
        }
        item.sql = o.sql;
        if (o.name.compare(QLatin1String("sysprocesses"), Qt::CaseInsensitive) == 0)
            out_.readsProcesses = true;
        if (o.name.startsWith(QLatin1Char('#')))
            item.sql = QStringLiteral("temp.") + item.sql;
        else if (OwnTable(o))
            item.sql = QStringLiteral("main.") + item.sql;
        Hints();
        const QString alias = Alias();
        Hints();
        item.source.table = o.name;
        item.source.database = o.database;
        item.source.alias = alias.isEmpty() ? o.name : alias;
        if (ctes_.contains(o.name, Qt::CaseInsensitive)) {
            item.source.columns = cteDecimals_.value(o.name.toLower());
            item.source.derived = true;
        } else {
            item.source.columns = Columns(o.database, o.name);
        }
        if (!alias.isEmpty())
            item.sql += QStringLiteral(" AS ") + QuoteName(alias);
        scope->sources.push_back(item.source);
        return item;
    }

    // A registered table-valued function or view read in place as a derived table; decimals: the
    // computed decimals of its result (DerivedDecimals).
    QString TableFunction(const Scope *scope, const QString &name, const TableFunctionText &fn,
                          std::shared_ptr<const TableColumns> *decimals)
    {
        QHash<QString, QString> substitutions;
        if (!fn.view) {
            ExpectPunct('(');
            int i = 0;
            if (!Cur().IsPunct(')')) {
                do {
                    const std::optional<QString> given = DefaultArgument(name, i, scope);
                    const QString arg = given ? *given : Expression(scope).sql;
                    if (i < fn.parameters.size())
                        substitutions.insert(fn.parameters[i].toLower(), arg);
                    ++i;
                } while (AcceptPunct(','));
            }
            ExpectPunct(')');
        }
        const std::vector<Token> tokens = Tokenize(fn.select);
        Translation inner;
        Parser parser(tokens, ctx_, inner);
        parser.depth_ = depth_; // a view naming views nests too
        parser.inView_ = inView_;
        parser.SetSubstitutions(substitutions);
        const QString sql = parser.DerivedSelect(scope);
        *decimals = parser.DerivedDecimals();
        for (const QString &db : parser.attach_)
            if (!attach_.contains(db, Qt::CaseInsensitive))
                attach_ << db;
        return QLatin1Char('(') + sql + QLatin1Char(')');
    }

    // An argument written `default`: the declared default of the routine's parameter at that position,
    // translated in place.
    std::optional<QString> DefaultArgument(const QString &routine, int position, const Scope *scope)
    {
        if (!Cur().Is("DEFAULT") || !(Peek().IsPunct(',') || Peek().IsPunct(')') || Peek().IsPunct(';') ||
                                      Peek().kind == Token::End || IsStatementStart(Peek())))
            return std::nullopt;
        ++p_;
        return DeclaredDefault(routine, position, scope);
    }

    static int DeclaredPosition(const QString &routine, const std::vector<ParameterDecl> &decls, const QString &name)
    {
        for (size_t i = 0; i < decls.size(); ++i)
            if (decls[i].name.compare(QLatin1Char('@') + name, Qt::CaseInsensitive) == 0 ||
                decls[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("@%1 is not a parameter for procedure %2.").arg(name, routine));
    }

    std::vector<ParameterDecl> Declared(const QString &routine) const
    {
        return ctx_.parameters ? ctx_.parameters(routine) : std::vector<ParameterDecl>();
    }

    QString DeclaredDefault(const QString &routine, int position, const Scope *scope)
    {
        const std::vector<ParameterDecl> decls = Declared(routine);
        if (position >= static_cast<int>(decls.size()) || decls[position].defaultValue.isNull())
            throw SqlError(SqlError::Kind::General,
                           QStringLiteral("Procedure or function '%1' expects parameter '%2', which was not supplied.")
                               .arg(routine, position < static_cast<int>(decls.size())
                                                 ? decls[position].name
                                                 : QStringLiteral("#%1").arg(position + 1)));
        const std::vector<Token> tokens = Tokenize(decls[position].defaultValue);
        Translation inner;
        Parser parser(tokens, ctx_, inner);
        parser.SetSubstitutions({});
        return QLatin1Char('(') + parser.WholeExpression(scope) + QLatin1Char(')');
    }

    // ---- column resolution ----
    static const TypeInfo *FindColumn(const Scope *scope, const QString &qualifier, const QString &column,
                                      bool *derived = nullptr)
    {
        const QString key = column.toLower();
        for (const Scope *s = scope; s; s = s->parent) {
            for (const Source &src : s->sources) {
                if (!qualifier.isEmpty() && src.alias.compare(qualifier, Qt::CaseInsensitive) != 0 &&
                    src.table.compare(qualifier, Qt::CaseInsensitive) != 0)
                    continue;
                if (!src.columns)
                    continue;
                auto it = src.columns->types.constFind(key);
                if (it != src.columns->types.constEnd()) {
                    if (derived)
                        *derived = src.columns->computed.contains(key);
                    return &*it;
                }
            }
        }
        return nullptr;
    }

    // ---- expressions ----
    Expr Expression(const Scope *scope) { return Binary(scope, 0); }

    static int Precedence(const Token &tok)
    {
        if (tok.Is("OR"))
            return 1;
        if (tok.Is("AND"))
            return 2;
        if (tok.kind == Token::Operator) {
            const QString &o = tok.text;
            if (o == QLatin1String("*") || o == QLatin1String("/") || o == QLatin1String("%"))
                return 7;
            if (o == QLatin1String("+") || o == QLatin1String("-") || o == QLatin1String("&") ||
                o == QLatin1String("|") || o == QLatin1String("^"))
                return 6;
            return 4; // comparisons
        }
        if (tok.Is("LIKE") || tok.Is("IN") || tok.Is("BETWEEN") || tok.Is("IS") || tok.Is("NOT"))
            return 4;
        return -1;
    }

    Expr Binary(const Scope *scope, int minPrec)
    {
        const Nesting nesting(*this);
        Expr left = Unary(scope);
        for (;;) {
            const Token &op = Cur();
            const int prec = Precedence(op);
            if (prec < 0 || prec < minPrec)
                return left;
            if (op.Is("NOT") && !(Peek().Is("LIKE") || Peek().Is("IN") || Peek().Is("BETWEEN")))
                return left;
            ++p_;
            if (op.Is("OR") || op.Is("AND")) {
                Expr right = Binary(scope, prec + 1);
                left = Plain(left.sql + QLatin1Char(' ') + op.text.toUpper() + QLatin1Char(' ') + right.sql,
                             TypeOf(ValueClass::Integer));
                continue;
            }
            if (prec == 4) {
                left = Predicate(scope, left, op);
                continue;
            }
            Expr right = Binary(scope, prec + 1);
            left = Arithmetic(op.text, left, right);
        }
    }

    static Expr Plain(const QString &sql, const TypeInfo &type)
    {
        Expr e;
        e.sql = sql;
        e.type = type;
        return e;
    }

    // Sets what a literal becomes when it meets the other side of a comparison.
    // Arithmetic keeps its numbers: "Fecha + 1" adds a day.
    void Meet(const Expr &a, const Expr &b, bool numbersAsDays = true)
    {
        if ((b.stringLiteral || (numbersAsDays && b.numberLiteral && b.lifted >= 0)) &&
            a.type.valueClass == ValueClass::Date)
            UseLiteralAs(b, LiteralUse::Date); // a number is a day number: "FechaBaja < 1"
        else if (b.stringLiteral && IsNumeric(a.type))
            UseLiteralAs(b, LiteralUse::NumberIfNumeric);
    }

    // Text comparisons follow the collation also where neither side is a column.
    static QString Collated(const Expr &left, const Expr &right)
    {
        if (left.collated || right.collated)
            return left.sql; // a COLLATE written on either side decides
        const bool textColumn = (left.column && left.type.IsText()) || (right.column && right.type.IsText());
        if (textColumn || IsNumeric(left.type) || IsNumeric(right.type) || left.type.valueClass == ValueClass::Date ||
            right.type.valueClass == ValueClass::Date)
            return left.sql;
        if (left.column && left.type.valueClass == ValueClass::Unknown)
            return left.sql;
        return QLatin1Char('(') + left.sql + QLatin1Char(')') + kCollate;
    }

    // A DECIMAL column compares as a number through its collation (and its index serves); a computed
    // decimal, which may be an exact text, compares as a number through qvn_dcmp.
    static bool ExactComparison(const Expr &left, const Expr &right)
    {
        const auto decimal = [](const Expr &e) { return e.type.valueClass == ValueClass::Decimal; };
        if (!decimal(left) && !decimal(right))
            return false;
        if (StoredDecimal(left) || StoredDecimal(right))
            return false;
        return IsNumeric(left.type) && IsNumeric(right.type) && !left.null && !right.null;
    }

    // Where SQLite compares values itself (IN lists, CASE x WHEN, BETWEEN), a computed decimal, a REAL or
    // past 15 digits its exact text, would compare as text with the numbers, or be made a double by a
    // column's affinity: when a decimal enters and the first side is no DECIMAL column (whose collation
    // and affinity already compare exactly, and whose index serves), every side goes as its exact text
    // under the decimal collation (qvn_dkey).
    static bool KeyedComparison(const Expr &first, const std::vector<const Expr *> &others)
    {
        const auto decimal = [](const Expr &e) { return e.type.valueClass == ValueClass::Decimal; };
        if (StoredDecimal(first))
            return false;
        bool entered = decimal(first);
        for (const Expr *e : others) {
            if (!e->null && !IsNumeric(e->type))
                return false;
            entered = entered || decimal(*e);
        }
        return entered && IsNumeric(first.type) && !first.null;
    }
    static QString DecimalKey(const Expr &e) { return e.null ? e.sql : QStringLiteral("qvn_dkey(%1)").arg(e.sql); }
    static QString KeyedFirst(const Expr &e)
    {
        return DecimalKey(e) + QStringLiteral(" COLLATE ") + QLatin1String(kDecimalCollationName);
    }

    Expr Predicate(const Scope *scope, Expr left, const Token &op)
    {
        const TypeInfo boolean = TypeOf(ValueClass::Integer);
        bool negate = false;
        const Token *word = &op;
        if (op.Is("NOT")) {
            negate = true;
            word = &Cur();
            ++p_;
        }
        if (word->Is("IS")) {
            const bool isNot = Accept("NOT");
            Expect("NULL");
            return Plain(left.sql + (isNot ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")), boolean);
        }
        const QString notText = negate ? QStringLiteral(" NOT") : QString();
        if (word->Is("LIKE")) {
            Expr pattern = Binary(scope, 5);
            QString sql = left.sql + notText + QStringLiteral(" LIKE ") + pattern.sql;
            if (Accept("ESCAPE"))
                sql += QStringLiteral(" ESCAPE ") + Binary(scope, 5).sql;
            return Plain(sql, boolean);
        }
        if (word->Is("BETWEEN")) {
            Expr low = Binary(scope, 5);
            Expect("AND");
            Expr high = Binary(scope, 5);
            Meet(left, low);
            Meet(left, high);
            Meet(low, left);
            if (KeyedComparison(left, {&low, &high}))
                return Plain(KeyedFirst(left) + notText + QStringLiteral(" BETWEEN ") + DecimalKey(low) +
                                 QStringLiteral(" AND ") + DecimalKey(high),
                             boolean);
            return Plain(Collated(left, low) + notText + QStringLiteral(" BETWEEN ") + low.sql +
                             QStringLiteral(" AND ") + high.sql,
                         boolean);
        }
        if (word->Is("IN")) {
            ExpectPunct('(');
            QString list;
            Expr first;
            if (Cur().Is("SELECT") || Cur().Is("WITH")) {
                Scope inner;
                inner.parent = scope;
                list = Query(&inner, nullptr);
                // the subquery's one column keyed too, named by a CTE of its own; a DECIMAL column selected as it
                // is keyed as well where the first side would make its long values doubles by its affinity
                TypeInfo type = lastResultTypes_.size() == 1 ? lastResultTypes_[0] : TypeInfo();
                if (type.valueClass == ValueClass::Unknown && lastItems_.size() == 1)
                    type = lastItems_[0].column;
                const Expr column = Plain(QString(), type);
                if (KeyedComparison(left, {&column})) {
                    ExpectPunct(')');
                    return Plain(
                        QStringLiteral("%1%2 IN (WITH \"__qvn_in\"(v) AS (%3) SELECT qvn_dkey(v) FROM \"__qvn_in\")")
                            .arg(KeyedFirst(left), notText, list),
                        boolean);
                }
            } else {
                std::vector<Expr> items;
                do {
                    items.push_back(Expression(scope));
                    Meet(left, items.back());
                } while (AcceptPunct(','));
                first = items.front();
                std::vector<const Expr *> others;
                for (const Expr &item : items)
                    others.push_back(&item);
                const bool keyed = KeyedComparison(left, others);
                QStringList sqls;
                for (const Expr &item : items)
                    sqls << (keyed ? DecimalKey(item) : item.sql);
                list = sqls.join(QStringLiteral(", "));
                if (keyed) {
                    ExpectPunct(')');
                    return Plain(KeyedFirst(left) + notText + QStringLiteral(" IN (") + list + QLatin1Char(')'),
                                 boolean);
                }
            }
            ExpectPunct(')');
            return Plain(Collated(left, first) + notText + QStringLiteral(" IN (") + list + QLatin1Char(')'), boolean);
        }
        if (word->kind != Token::Operator)
            Fail(QStringLiteral("near '%1'").arg(word->text));
        QString o = word->text;
        if (o == QLatin1String("!="))
            o = QStringLiteral("<>");
        else if (o == QLatin1String("!<"))
            o = QStringLiteral(">=");
        else if (o == QLatin1String("!>"))
            o = QStringLiteral("<=");
        Expr right = Binary(scope, 5);
        Meet(left, right);
        Meet(right, left);
        // A text meeting a number becomes a number, as on the server ("ClaveTabla >= 100"); a text that is
        // none fails with the server's conversion error instead of comparing as text.
        auto numbered = [&](Expr &text, const Expr &number) {
            if (text.type.IsText() && !text.stringLiteral && IsNumeric(number.type) && !number.null) {
                text.sql = CastTo(number.type.valueClass == ValueClass::Integer ? TypeOf(ValueClass::Integer)
                                                                                : TypeOf(ValueClass::Float),
                                  text, QString());
                text.type = number.type;
                text.column = false;
            }
        };
        numbered(left, right);
        numbered(right, left);
        if (ExactComparison(left, right))
            return Plain(QStringLiteral("qvn_dcmp(%1, %2) %3 0").arg(left.sql, right.sql, o), boolean);
        return Plain(Collated(left, right) + QLatin1Char(' ') + o + QLatin1Char(' ') + right.sql, boolean);
    }

    // Precision and scale of a number type in decimal arithmetic; std::nullopt for what is none.
    static std::optional<std::pair<int, int>> DecimalShape(const TypeInfo &t)
    {
        switch (t.valueClass) {
        case ValueClass::Decimal:
            if (t.name == QLatin1String("money"))
                return std::pair(19, 4);
            return std::pair(t.size > 0 ? t.size : 18, t.scale);
        case ValueClass::Integer:
            return std::pair(t.name == QLatin1String("bigint")     ? 19
                             : t.name == QLatin1String("smallint") ? 5
                             : t.name == QLatin1String("tinyint")  ? 3
                                                                   : 10,
                             0);
        case ValueClass::Boolean:
            return std::pair(1, 0);
        default:
            return std::nullopt;
        }
    }

    // Decimal arithmetic is exact, its result typed by the server's rules: a + b keeps the larger scale,
    // a * b adds the scales, a / b has max(6, s1 + p2 + 1) decimals; past 38 digits the scale gives way
    // to the integer part (down to 6 decimals). An operand of unknown type (a parameter) keeps the
    // exact result. std::nullopt where no decimal enters or another type decides (float, text, date).
    static std::optional<Expr> DecimalArithmetic(QChar op, const Expr &l, const Expr &r)
    {
        const ValueClass a = l.type.valueClass, b = r.type.valueClass;
        if (a != ValueClass::Decimal && b != ValueClass::Decimal)
            return std::nullopt;
        const auto fits = [](ValueClass c) {
            return c == ValueClass::Decimal || c == ValueClass::Integer || c == ValueClass::Boolean ||
                   c == ValueClass::Unknown;
        };
        if (!fits(a) || !fits(b))
            return std::nullopt;
        auto left = DecimalShape(l.type), right = DecimalShape(r.type);
        TypeInfo type = a == ValueClass::Decimal ? l.type : r.type;
        int scale = -1;
        if (op == u'/') {
            left = left.value_or(std::pair(18, 0));
            right = right.value_or(std::pair(18, 0));
        }
        if (left && right) {
            const auto [p1, s1] = *left;
            const auto [p2, s2] = *right;
            int p = 0, s = 0;
            if (op == u'*') {
                p = p1 + p2 + 1;
                s = s1 + s2;
            } else if (op == u'/') {
                s = std::max(6, s1 + p2 + 1);
                p = p1 - s1 + s2 + s;
            } else {
                s = std::max(s1, s2);
                p = std::max(p1 - s1, p2 - s2) + s + 1;
            }
            if (p > 38) {
                const int integral = p - s;
                s = integral <= 32 ? std::min(s, 38 - integral) : std::min(s, 6);
                p = 38;
            }
            type = TypeOf(ValueClass::Decimal);
            type.name = QStringLiteral("decimal");
            type.size = p;
            type.scale = s;
            scale = s;
        }
        const char *fn = op == u'+' ? "qvn_dadd" : op == u'-' ? "qvn_dsub" : op == u'*' ? "qvn_dmul" : "qvn_ddiv";
        Expr e = Plain(QStringLiteral("%1(%2, %3, %4)").arg(QLatin1String(fn), l.sql, r.sql).arg(scale), type);
        e.decimalCall = e.sql;
        e.scaled = scale >= 0 && (l.column || l.scaled || l.type.valueClass != ValueClass::Decimal) &&
                   (r.column || r.scaled || r.type.valueClass != ValueClass::Decimal);
        return e;
    }

    Expr Arithmetic(const QString &op, const Expr &l, const Expr &r)
    {
        const ValueClass a = l.type.valueClass, b = r.type.valueClass;
        const bool ints = a == ValueClass::Integer && b == ValueClass::Integer;
        if (op.size() == 1 && QStringLiteral("+-*/").contains(op))
            if (auto exact = DecimalArithmetic(op[0], l, r))
                return *exact;
        if (op == QLatin1String("+")) {
            if (a == ValueClass::Text && b == ValueClass::Text)
                return Plain(QLatin1Char('(') + l.sql + QStringLiteral(" || ") + r.sql + QLatin1Char(')'), l.type);
            if (ints)
                return Plain(QLatin1Char('(') + l.sql + QStringLiteral(" + ") + r.sql + QLatin1Char(')'), l.type);
            Meet(l, r, false);
            Meet(r, l, false);
            TypeInfo type = a == ValueClass::Date || b == ValueClass::Date ? TypeOf(ValueClass::Date)
                            : a == ValueClass::Text || b == ValueClass::Text
                                ? (IsNumeric(l.type)   ? l.type
                                   : IsNumeric(r.type) ? r.type
                                                       : TypeOf(ValueClass::Text))
                                : Wider(l.type, r.type);
            return Plain(QStringLiteral("qvn_add(") + l.sql + QStringLiteral(", ") + r.sql + QLatin1Char(')'), type);
        }
        if (op == QLatin1String("-")) {
            if (ints)
                return Plain(QLatin1Char('(') + l.sql + QStringLiteral(" - ") + r.sql + QLatin1Char(')'), l.type);
            TypeInfo type = a == ValueClass::Date && b == ValueClass::Date ? TypeOf(ValueClass::Float)
                            : a == ValueClass::Date                        ? TypeOf(ValueClass::Date)
                                                                           : Wider(l.type, r.type);
            return Plain(QStringLiteral("qvn_sub(") + l.sql + QStringLiteral(", ") + r.sql + QLatin1Char(')'), type);
        }
        if (op == QLatin1String("*")) {
            if (ints)
                return Plain(QLatin1Char('(') + l.sql + QStringLiteral(" * ") + r.sql + QLatin1Char(')'), l.type);
            return Plain(QStringLiteral("qvn_mul(") + l.sql + QStringLiteral(", ") + r.sql + QLatin1Char(')'),
                         Wider(l.type, r.type));
        }
        if (op == QLatin1String("/"))
            return Plain(QStringLiteral("qvn_div(") + l.sql + QStringLiteral(", ") + r.sql + QLatin1Char(')'),
                         ints ? l.type : Wider(l.type, r.type));
        return Plain(QLatin1Char('(') + l.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + r.sql + QLatin1Char(')'),
                     TypeOf(ValueClass::Integer));
    }

    static TypeInfo Wider(const TypeInfo &a, const TypeInfo &b)
    {
        if (a.valueClass == ValueClass::Float || b.valueClass == ValueClass::Float)
            return TypeOf(ValueClass::Float);
        if (a.valueClass == ValueClass::Decimal)
            return a;
        if (b.valueClass == ValueClass::Decimal)
            return b;
        if (a.valueClass == ValueClass::Integer)
            return b.valueClass == ValueClass::Unknown ? TypeInfo() : a;
        return TypeInfo();
    }

    Expr Unary(const Scope *scope)
    {
        if (Accept("NOT")) {
            Expr e = Binary(scope, 3);
            return Plain(QStringLiteral("NOT ") + e.sql, TypeOf(ValueClass::Integer));
        }
        if (Cur().IsOp("-") || Cur().IsOp("+") || Cur().IsOp("~")) {
            const QString op = Cur().text;
            ++p_;
            Expr e = Binary(scope, 8);
            if (op == QLatin1String("+"))
                return e;
            Expr r = e;
            // SQLite negates a decimal's exact text as a double: a literal past 15 digits (held as its
            // text) and a computed decimal are negated exactly
            const bool exact = op == QLatin1String("-") && e.type.valueClass == ValueClass::Decimal &&
                               (!e.numberLiteral || e.type.size > 15);
            r.sql = exact ? QStringLiteral("qvn_dsub(0, %1, -1)").arg(e.sql) : op + e.sql;
            r.scaled = e.scaled || (e.column && e.type.valueClass == ValueClass::Decimal);
            r.column = false;
            r.derived = false;
            r.numberLiteral = e.numberLiteral && !exact;
            return r;
        }
        if (Accept("EXISTS")) {
            ExpectPunct('(');
            Scope inner;
            inner.parent = scope;
            QString q = Query(&inner, nullptr);
            ExpectPunct(')');
            return Plain(QStringLiteral("EXISTS (") + q + QLatin1Char(')'), TypeOf(ValueClass::Integer));
        }
        Expr e = Primary(scope);
        if (Accept("COLLATE")) {
            e.sql = QLatin1Char('(') + e.sql + QLatin1Char(')') + CollateClause(Name());
            e.collated = true;
            e.column = false;
        }
        return e;
    }

    Expr Primary(const Scope *scope)
    {
        const Token &tok = Cur();
        switch (tok.kind) {
        case Token::Number: {
            const size_t at = p_++;
            Expr e;
            e.numberLiteral = true;
            e.sql = Literal(at, LiteralUse::AsIs, inlineNumbers_, &e.lifted);
            e.type = LiteralType(tok.text);
            e.scaled = DecimalLiteralShape(tok.text).has_value();
            return e;
        }
        case Token::String: {
            const size_t at = p_++;
            Expr e;
            e.stringLiteral = true;
            e.sql = Literal(at, LiteralUse::AsIs, false, &e.lifted);
            e.type = TypeOf(ValueClass::Text);
            return e;
        }
        case Token::Parameter: {
            ++p_;
            if (IsVariable(tok))
                return Plain(VariableMarker(Slot(tok)), out_.variables[Slot(tok)]);
            int index = -1;
            Expr e = Plain(Parameter(tok, &index), TypeInfo());
            e.parameter = index;
            e.stringLiteral = index >= 0; // a text bound to it is read like a literal where it meets a date
            return e;
        }
        case Token::Variable:
            ++p_;
            return Variable(tok.text);
        case Token::Punct:
            if (tok.IsPunct('(')) {
                if (auto key = KeyCondition(scope))
                    return *key;
                return Group(scope);
            }
            break;
        case Token::Operator:
            if (tok.IsOp("*")) {
                ++p_;
                return Plain(QStringLiteral("*"), TypeInfo());
            }
            break;
        case Token::Word:
        case Token::QuotedName:
            return NameOrCall(scope);
        case Token::End:
            break;
        }
        Fail(QStringLiteral("near %1").arg(Here()));
    }

    // ---- the table component's key conditions ----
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

    bool KeyAtom(size_t &q, KeyNode &node, int depth) const
    {
        if (t_[q].IsPunct('(')) {
            if (depth >= kMaxNesting)
                return false; // read as a plain expression, which refuses the depth itself
            ++q;
            if (!KeyOr(q, node, depth + 1) || !t_[q].IsPunct(')'))
                return false;
            ++q;
            return true;
        }
        if (!IsName(t_[q]))
            return false;
        node.kind = KeyNode::Compare;
        node.name << t_[q++].text;
        while (t_[q].IsPunct('.') && IsName(t_[q + 1])) {
            node.name << t_[q + 1].text;
            q += 2;
        }
        const Token &op = t_[q];
        if (op.kind != Token::Operator ||
            !(op.text == QLatin1String("=") || op.text == QLatin1String(">") || op.text == QLatin1String("<") ||
              op.text == QLatin1String(">=") || op.text == QLatin1String("<=")))
            return false;
        node.op = op.text;
        ++q;
        if (t_[q].kind != Token::String && t_[q].kind != Token::Number)
            return false;
        node.literal = q++;
        return true;
    }

    bool KeyList(size_t &q, KeyNode &node, KeyNode::Kind kind, const char *word,
                 bool (Parser::*item)(size_t &, KeyNode &, int) const, int depth) const
    {
        KeyNode first;
        if (!(this->*item)(q, first, depth))
            return false;
        if (!t_[q].Is(word)) {
            node = first;
            return true;
        }
        node = KeyNode();
        node.kind = kind;
        auto add = [&](KeyNode &&child) {
            if (child.kind == kind)
                for (KeyNode &grand : child.children)
                    node.children.push_back(std::move(grand));
            else
                node.children.push_back(std::move(child));
        };
        add(std::move(first));
        while (t_[q].Is(word)) {
            ++q;
            KeyNode next;
            if (!(this->*item)(q, next, depth))
                return false;
            add(std::move(next));
        }
        return true;
    }

    bool KeyAnd(size_t &q, KeyNode &node, int depth) const
    {
        return KeyList(q, node, KeyNode::And, "AND", &Parser::KeyAtom, depth);
    }
    bool KeyOr(size_t &q, KeyNode &node, int depth) const
    {
        return KeyList(q, node, KeyNode::Or, "OR", &Parser::KeyAnd, depth);
    }

    bool SameLiteral(size_t a, size_t b) const { return t_[a].kind == t_[b].kind && t_[a].text == t_[b].text; }

    std::optional<Expr> KeyCondition(const Scope *scope)
    {
        size_t q = p_;
        KeyNode root;
        if (!KeyAtom(q, root, 0) || root.kind != KeyNode::Or)
            return std::nullopt;
        std::vector<std::vector<const KeyNode *>> terms;
        for (const KeyNode &child : root.children) {
            std::vector<const KeyNode *> term;
            if (child.kind == KeyNode::Compare)
                term.push_back(&child);
            else if (child.kind == KeyNode::And)
                for (const KeyNode &c : child.children) {
                    if (c.kind != KeyNode::Compare)
                        return std::nullopt;
                    term.push_back(&c);
                }
            else
                return std::nullopt;
            terms.push_back(term);
        }
        std::sort(terms.begin(), terms.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
        const size_t k = terms.size();
        for (size_t i = 0; i < k; ++i)
            if (terms[i].size() != k - i)
                return std::nullopt;
        const auto &longest = terms[0];
        const QString lastOp = longest.back()->op;
        const QChar direction = lastOp[0];
        if (direction == QLatin1Char('='))
            return std::nullopt;
        auto sameName = [](const KeyNode *a, const KeyNode *b) {
            return a->name.join(QLatin1Char('.')).compare(b->name.join(QLatin1Char('.')), Qt::CaseInsensitive) == 0;
        };
        bool uniform = true;
        for (size_t i = 0; i < k; ++i) {
            const auto &term = terms[i];
            for (size_t j = 0; j < term.size(); ++j) {
                const KeyNode *c = term[j];
                if (!sameName(c, longest[j]) || !SameLiteral(c->literal, longest[j]->literal))
                    return std::nullopt;
                const bool last = j + 1 == term.size();
                if (!last && c->op != QLatin1String("="))
                    return std::nullopt;
                if (last && i > 0 && c->op.size() != 1)
                    return std::nullopt;
                if (last && c->op[0] != direction)
                    uniform = false;
            }
        }
        if (!uniform) {
            // Key fields in mixed directions: the first field's bound lets SQLite seek to the block's
            // start and walk the index in its order; the nested condition stays as written.
            const KeyNode *first = terms[k - 1][0];
            const QString qualifier = first->name.size() > 1 ? first->name[first->name.size() - 2] : QString();
            const TypeInfo *type = FindColumn(scope, qualifier, first->name.last());
            Expr column =
                Plain(qualifier.isEmpty() ? QuoteName(first->name.last())
                                          : QuoteName(qualifier) + QLatin1Char('.') + QuoteName(first->name.last()),
                      type ? *type : TypeInfo());
            column.column = true;
            Expr value;
            value.stringLiteral = t_[first->literal].kind == Token::String;
            value.sql = Literal(first->literal, LiteralUse::AsIs, false, &value.lifted);
            Meet(column, value);
            const QString bound = column.sql + QLatin1Char(' ') + first->op[0] + QStringLiteral("= ") + value.sql;
            const Expr group = Group(scope);
            return Plain(QLatin1Char('(') + bound + QStringLiteral(" AND ") + group.sql + QLatin1Char(')'),
                         TypeOf(ValueClass::Integer));
        }
        // The shape holds: emit (K1, ..., Kk) op (X1, ..., Xk).
        QStringList names, values;
        for (size_t j = 0; j < k; ++j) {
            const QStringList &name = longest[j]->name;
            const QString qualifier = name.size() > 1 ? name[name.size() - 2] : QString();
            const TypeInfo *type = FindColumn(scope, qualifier, name.last());
            Expr column = Plain(qualifier.isEmpty() ? QuoteName(name.last())
                                                    : QuoteName(qualifier) + QLatin1Char('.') + QuoteName(name.last()),
                                type ? *type : TypeInfo());
            column.column = true;
            Expr value;
            value.stringLiteral = t_[longest[j]->literal].kind == Token::String;
            value.sql = Literal(longest[j]->literal, LiteralUse::AsIs, false, &value.lifted);
            Meet(column, value);
            names << column.sql;
            values << value.sql;
        }
        // The repeated occurrences are lifted too (unused), so every text of this shape shares the translation.
        for (size_t i = 1; i < k; ++i)
            for (const KeyNode *c : terms[i])
                Literal(c->literal, LiteralUse::AsIs, false, nullptr);
        p_ = q;
        return Plain(QStringLiteral("(") + names.join(QStringLiteral(", ")) + QStringLiteral(") ") + lastOp +
                         QStringLiteral(" (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'),
                     TypeOf(ValueClass::Integer));
    }

    // "(" subquery ")", "(" expression ")" or a list "(" a, b ")".
    Expr Group(const Scope *scope)
    {
        ++p_;
        if (Cur().Is("SELECT") || Cur().Is("WITH")) {
            Scope inner;
            inner.parent = scope;
            QString q = Query(&inner, nullptr);
            ExpectPunct(')');
            TypeInfo type = lastResultTypes_.size() == 1 ? lastResultTypes_[0] : TypeInfo();
            return Plain(QLatin1Char('(') + q + QLatin1Char(')'), type);
        }
        Expr e = Expression(scope);
        QStringList more;
        while (AcceptPunct(','))
            more << Expression(scope).sql;
        ExpectPunct(')');
        if (!more.isEmpty())
            return Plain(QLatin1Char('(') + e.sql + QStringLiteral(", ") + more.join(QStringLiteral(", ")) +
                             QLatin1Char(')'),
                         TypeInfo());
        if (!e.decimalCall.isEmpty() && e.sql == e.decimalCall)
            return e; // a call needs no parentheses, and a column it is written to takes its shape from it
        Expr r = e;
        r.sql = QLatin1Char('(') + e.sql + QLatin1Char(')');
        return r;
    }

    Expr Variable(const QString &name)
    {
        if (name == QLatin1String("SPID"))
            return Plain(QStringLiteral("qvn_spid()"), TypeOf(ValueClass::Integer, "smallint"));
        if (name == QLatin1String("VERSION"))
            return Plain(QStringLiteral("qvn_version()"), TypeOf(ValueClass::Text, "nvarchar"));
        if (name == QLatin1String("ROWCOUNT"))
            return Plain(QStringLiteral("changes()"), TypeOf(ValueClass::Integer));
        if (name == QLatin1String("IDENTITY"))
            return Plain(QStringLiteral("qvn_last_identity()"), TypeOf(ValueClass::Decimal, "numeric"));
        if (name == QLatin1String("TRANCOUNT"))
            return Plain(QStringLiteral("qvn_trancount()"), TypeOf(ValueClass::Integer));
        if (name == QLatin1String("ERROR"))
            return Plain(QStringLiteral("0"), TypeOf(ValueClass::Integer));
        Fail(QStringLiteral("variable @@%1").arg(name));
    }

    Expr NameOrCall(const Scope *scope)
    {
        if (Cur().Is("NULL")) {
            ++p_;
            Expr e = Plain(QStringLiteral("NULL"), TypeInfo());
            e.null = true;
            return e;
        }
        if (Cur().Is("CASE"))
            return Case(scope);
        QStringList parts;
        parts << Name();
        while (Cur().IsPunct('.')) {
            ++p_;
            if (Cur().IsPunct('.'))
                continue;
            parts << Name();
        }
        if (Cur().IsPunct('(') && parts.size() <= 3 && t_[p_ - 1].kind == Token::Word)
            return Call(scope, parts.last());
        bool derived = false;
        if (parts.size() == 1) {
            const TypeInfo *type = FindColumn(scope, QString(), parts[0], &derived);
            Expr e = Plain(QuoteName(parts[0]), type ? *type : TypeInfo());
            e.column = true;
            e.derived = derived;
            return e;
        }
        const QString column = parts.last();
        const QString qualifier = parts[parts.size() - 2];
        const TypeInfo *type = FindColumn(scope, qualifier, column, &derived);
        Expr e = Plain(QuoteName(qualifier) + QLatin1Char('.') + QuoteName(column), type ? *type : TypeInfo());
        e.column = true;
        e.derived = derived;
        return e;
    }

    Expr Case(const Scope *scope)
    {
        Expect("CASE");
        QString sql = QStringLiteral("CASE");
        Expr subject;
        if (!Cur().Is("WHEN"))
            subject = Expression(scope);
        TypeInfo type;
        std::vector<std::pair<Expr, QString>> branches; // WHEN value, THEN sql
        while (Accept("WHEN")) {
            Expr when = Expression(scope);
            if (!subject.sql.isEmpty()) {
                Meet(subject, when);
                Meet(when, subject);
            }
            Expect("THEN");
            Expr then = Expression(scope);
            if (type.valueClass == ValueClass::Unknown)
                type = then.type;
            branches.emplace_back(std::move(when), then.sql);
        }
        std::vector<const Expr *> whens;
        for (const auto &branch : branches)
            whens.push_back(&branch.first);
        const bool keyed = !subject.sql.isEmpty() && KeyedComparison(subject, whens);
        if (!subject.sql.isEmpty())
            sql += QLatin1Char(' ') + (keyed ? KeyedFirst(subject) : subject.sql);
        for (const auto &[when, then] : branches)
            sql += QStringLiteral(" WHEN ") + (keyed ? DecimalKey(when) : when.sql) + QStringLiteral(" THEN ") + then;
        if (Accept("ELSE")) {
            Expr otherwise = Expression(scope);
            if (type.valueClass == ValueClass::Unknown)
                type = otherwise.type;
            sql += QStringLiteral(" ELSE ") + otherwise.sql;
        }
        Expect("END");
        return Plain(sql + QStringLiteral(" END"), type);
    }

    // A length, precision or scale of a declared type: a whole number or MAX.
    QString TypeArgument()
    {
        if (Cur().kind != Token::Number && !Cur().Is("MAX"))
            Fail(QStringLiteral("expected a length near %1").arg(Here()));
        return t_[p_++].text;
    }

    // CAST/CONVERT target: "varchar(10)", "datetime", "decimal(10,2)"...
    TypeInfo TargetType(QString *text)
    {
        QString name = Name();
        while (Cur().kind == Token::Word && !Cur().Is("AS") && (Cur().Is("PRECISION") || Cur().Is("VARYING")))
            name += QLatin1Char(' ') + t_[p_++].text;
        QString args;
        if (AcceptPunct('(')) {
            QStringList parts;
            do
                parts << TypeArgument();
            while (AcceptPunct(','));
            ExpectPunct(')');
            args = QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        *text = name + args;
        TypeInfo type = ParseDeclaredType(*text);
        if (type.valueClass == ValueClass::Text && args.isEmpty())
            type.size = 30;
        return type;
    }

    // The value's own scale travels along: a DECIMAL written as text keeps its decimals, as on the server
    // (-2: a decimal of unknown scale, whose exact text is still a number).
    static QString CastTo(const TypeInfo &type, const Expr &value, const QString &style)
    {
        const bool decimal = value.type.valueClass == ValueClass::Decimal;
        const int sourceScale = decimal && (value.column || value.scaled)
                                    ? (value.type.name == QLatin1String("money") ? 4 : value.type.scale)
                                : decimal ? -2
                                          : -1;
        return QStringLiteral("qvn_convert(%1, %2, %3, %4, %5, %6)")
            .arg(QuoteLiteral(type.name), value.sql, style.isEmpty() ? QStringLiteral("NULL") : style)
            .arg(type.size)
            .arg(type.scale)
            .arg(sourceScale);
    }

    Expr Call(const Scope *scope, const QString &rawName)
    {
        const QString name = rawName.toUpper();
        ExpectPunct('(');
        if (name == QLatin1String("CAST")) {
            Expr value = Expression(scope);
            Expect("AS");
            QString text;
            TypeInfo type = TargetType(&text);
            ExpectPunct(')');
            if (type.valueClass == ValueClass::Date && value.stringLiteral)
                UseLiteralAs(value, LiteralUse::Date);
            return Scaled(Plain(CastTo(type, value, QString()), type));
        }
        if (name == QLatin1String("CONVERT")) {
            QString text;
            TypeInfo type = TargetType(&text);
            ExpectPunct(',');
            Expr value = Expression(scope);
            QString style;
            if (AcceptPunct(','))
                style = Expression(scope).sql;
            ExpectPunct(')');
            if (type.valueClass == ValueClass::Date && value.stringLiteral && style.isEmpty())
                UseLiteralAs(value, LiteralUse::Date);
            return Scaled(Plain(CastTo(type, value, style), type));
        }
        if (name == QLatin1String("DATEADD") || name == QLatin1String("DATEDIFF") ||
            name == QLatin1String("DATEPART") || name == QLatin1String("DATENAME")) {
            const QString part = Name().toLower();
            QStringList args;
            args << QuoteLiteral(part);
            while (AcceptPunct(',')) {
                Expr arg = Expression(scope);
                if (arg.stringLiteral && (name != QLatin1String("DATEADD") || args.size() == 2))
                    UseLiteralAs(arg, LiteralUse::Date);
                args << arg.sql;
            }
            ExpectPunct(')');
            const TypeInfo type = name == QLatin1String("DATEADD")    ? TypeOf(ValueClass::Date)
                                  : name == QLatin1String("DATENAME") ? TypeOf(ValueClass::Text, "nvarchar")
                                                                      : TypeOf(ValueClass::Integer);
            return Plain(QStringLiteral("qvn_") + name.toLower() + QLatin1Char('(') + args.join(QStringLiteral(", ")) +
                             QLatin1Char(')'),
                         type);
        }
        bool distinct = false;
        std::vector<Expr> args;
        if (!Cur().IsPunct(')')) {
            distinct = Accept("DISTINCT");
            do {
                if (auto given = DefaultArgument(rawName, static_cast<int>(args.size()), scope))
                    args.push_back(Plain(*given, TypeInfo()));
                else
                    args.push_back(Expression(scope));
            } while (AcceptPunct(','));
        }
        ExpectPunct(')');
        // ISNULL answers in its first value's type: a replacement text is cut (or padded) to that text's length.
        if (name == QLatin1String("ISNULL") && args.size() == 2 && args[0].type.IsText() && args[0].type.size > 0 &&
            !args[1].null)
            args[1].sql = CastTo(args[0].type, args[1], QString());
        Expr call = Function(name, rawName, args, distinct);
        if (Accept("OVER")) {
            ExpectPunct('(');
            QString window;
            if (Accept("PARTITION")) {
                Expect("BY");
                QStringList parts;
                do
                    parts << Expression(scope).sql;
                while (AcceptPunct(','));
                window += QStringLiteral("PARTITION BY ") + parts.join(QStringLiteral(", "));
            }
            if (Accept("ORDER")) {
                Expect("BY");
                window += QStringLiteral(" ORDER BY ") + OrderList(scope, Ordering::Window);
            }
            ExpectPunct(')');
            call.sql += QStringLiteral(" OVER (") + window + QLatin1Char(')');
        }
        return call;
    }

    // The math functions whose result type the server takes from a number argument: FLOOR and CEILING of
    // a decimal(p,s) are a decimal(p,0) (money stays money), ROUND keeps the type and fails past its
    // integer digits, POWER of a decimal(p,s) is a decimal(38,s) computed exactly for a whole exponent and
    // POWER of an integer an integer (SQRT, and POWER of a float or a text, stay float). std::nullopt for
    // the others, which the function table types.
    std::optional<Expr> DecimalMath(const QString &name, const std::vector<Expr> &args, TypeInfo type, bool scaled)
    {
        if (args.empty())
            return std::nullopt;
        const Expr &x = args[0];
        const bool decimal = x.type.valueClass == ValueClass::Decimal;
        const bool money = x.type.name == QLatin1String("money");
        if ((name == QLatin1String("FLOOR") || name == QLatin1String("CEILING")) && decimal) {
            if (!money)
                type.scale = 0;
            Expr e = Plain(QStringLiteral("qvn_d%1(%2)").arg(name.toLower(), x.sql), type);
            e.scaled = scaled;
            return e;
        }
        if (name == QLatin1String("ROUND") && decimal && (x.column || x.scaled) && args.size() >= 2 &&
            args.size() <= 3) {
            const auto [precision, scale] = *DecimalShape(x.type);
            Expr e = Plain(QStringLiteral("qvn_round(%1, %2, %3, %4)")
                               .arg(x.sql, args[1].sql, args.size() > 2 ? args[2].sql : QStringLiteral("0"))
                               .arg(precision - scale),
                           type);
            e.scaled = scaled;
            return e;
        }
        if (name != QLatin1String("POWER") || args.size() != 2)
            return std::nullopt;
        if (decimal) {
            type = x.type;
            if (!money)
                type.size = 38;
            Expr e = Plain(QStringLiteral("qvn_dpower(%1, %2, %3)").arg(x.sql, args[1].sql).arg(type.scale), type);
            e.scaled = x.column || x.scaled;
            return e;
        }
        if (x.type.valueClass != ValueClass::Integer)
            return std::nullopt;
        // an integer power is the float result made the integer's type (truncated; out of range, an overflow)
        const TypeInfo integer = x.type.name == QLatin1String("bigint") ? x.type : TypeOf(ValueClass::Integer);
        return Plain(
            CastTo(integer,
                   Plain(QStringLiteral("qvn_power(%1, %2)").arg(x.sql, args[1].sql), TypeOf(ValueClass::Float)),
                   QString()),
            integer);
    }

    Expr Function(const QString &name, const QString &rawName, const std::vector<Expr> &args, bool distinct)
    {
        if (auto caught = Caught(name))
            return *caught;
        auto list = [&](const QString &fn) {
            QStringList sqls;
            for (const Expr &a : args)
                sqls << a.sql;
            return fn + QLatin1Char('(') + (distinct ? QStringLiteral("DISTINCT ") : QString()) +
                   sqls.join(QStringLiteral(", ")) + QLatin1Char(')');
        };
        const TypeInfo text = TypeOf(ValueClass::Text);
        const TypeInfo integer = TypeOf(ValueClass::Integer);
        const TypeInfo first = args.empty() ? TypeInfo() : args[0].type;
        struct Mapping
        {
            const char *tsql;
            const char *sqlite;
            int result; // 0 unknown, 1 text, 2 int, 3 first argument, 4 date, 5 float
        };
        static const Mapping mappings[] = {
            {"LEN", "qvn_len", 2},
            {"DATALENGTH", "qvn_datalength", 2},
            {"CHARINDEX", "qvn_charindex", 2},
            {"SUBSTRING", "qvn_substring", 1},
            {"LEFT", "qvn_left", 1},
            {"RIGHT", "qvn_right", 1},
            {"REPLACE", "qvn_replace", 1},
            {"LTRIM", "qvn_ltrim", 1},
            {"RTRIM", "qvn_rtrim", 1},
            {"UPPER", "upper", 1},
            {"LOWER", "lower", 1},
            {"ISNUMERIC", "qvn_isnumeric", 2},
            {"CHAR", "qvn_char", 1},
            {"NCHAR", "qvn_char", 1},
            {"ASCII", "unicode", 2},
            {"UNICODE", "unicode", 2},
            {"SPACE", "qvn_space", 1},
            {"REPLICATE", "qvn_replicate", 1},
            {"STR", "qvn_str", 1},
            {"ROUND", "qvn_round", 3},
            {"ABS", "abs", 3},
            {"FLOOR", "qvn_floor", 3},
            {"CEILING", "qvn_ceiling", 3},
            {"NEWID", "qvn_newid", 1},
            {"GETDATE", "qvn_getdate", 4},
            {"CURRENT_TIMESTAMP", "qvn_getdate", 4},
            {"YEAR", "qvn_year", 2},
            {"MONTH", "qvn_month", 2},
            {"DAY", "qvn_day", 2},
            {"COUNT", "count", 2},
            {"SUM", "qvn_sum", 3},
            {"AVG", "qvn_avg", 3},
            {"MIN", "min", 3},
            {"MAX", "max", 3},
            {"ISNULL", "ifnull", 3},
            {"COALESCE", "coalesce", 3},
            {"NULLIF", "nullif", 3},
            {"SIGN", "qvn_sign", 3},
            {"POWER", "qvn_power", 5},
            {"SQRT", "qvn_sqrt", 5},
            {"REVERSE", "qvn_reverse", 1},
            {"OBJECT_ID", "qvn_object_id", 2},
            {"DB_NAME", "qvn_db_name", 1},
            {"DB_ID", "qvn_objid", 2},
            {"SCOPE_IDENTITY", "qvn_last_identity", 3},
            {"IDENT_CURRENT", "qvn_ident_current", 2},
            {"SUSER_SNAME", "qvn_user_name", 1},
            {"USER_NAME", "qvn_user_name", 1},
            {"HOST_NAME", "qvn_host_name", 1},
            {"PATINDEX", "qvn_patindex", 2},
            {"STUFF", "qvn_stuff", 1},
            {"QUOTENAME", "qvn_quotename", 1},
            {"CONCAT", "qvn_concat", 1},
            {"ISDATE", "qvn_isdate", 2},
            {"EOMONTH", "qvn_eomonth", 4},
        };
        for (const Mapping &m : mappings) {
            if (name != QLatin1String(m.tsql))
                continue;
            TypeInfo type;
            switch (m.result) {
            case 1:
                type = text;
                break;
            case 2:
                type = integer;
                break;
            case 3:
                type = first;
                if (name == QLatin1String("ISNULL") || name == QLatin1String("COALESCE"))
                    for (const Expr &a : args)
                        if (type.valueClass == ValueClass::Unknown)
                            type = a.type;
                if ((name == QLatin1String("SUM") || name == QLatin1String("AVG")) &&
                    type.valueClass == ValueClass::Boolean)
                    type = integer;
                break;
            case 4:
                type = TypeOf(ValueClass::Date);
                break;
            case 5:
                type = TypeOf(ValueClass::Float);
                break;
            default:
                break;
            }
            if ((name == QLatin1String("SUM") || name == QLatin1String("AVG")) &&
                type.valueClass == ValueClass::Decimal) {
                // the server sums decimals into decimal(38, s) and averages them with at least 6 decimals
                const int scale = type.name == QLatin1String("money") ? 4 : type.scale;
                type = TypeOf(ValueClass::Decimal);
                type.size = 38;
                type.scale = name == QLatin1String("AVG") ? std::max(scale, 6) : scale;
            }
            // MIN, MAX, ROUND, ISNULL, SUM, AVG... of a decimal of known scale have a known scale
            const bool scaled = m.result == 3 && type.valueClass == ValueClass::Decimal && !args.empty() &&
                                args[0].type.valueClass == ValueClass::Decimal && (args[0].column || args[0].scaled);
            if (name == QLatin1String("AVG") && type.valueClass == ValueClass::Decimal && !distinct &&
                args.size() == 1) {
                Expr e = Plain(QStringLiteral("qvn_avg(%1, %2)").arg(args[0].sql).arg(type.scale), type);
                e.scaled = scaled;
                return e;
            }
            // MIN and MAX of a computed decimal compare its exact texts as numbers (KeyedComparison); the
            // text found goes back to the form a computed decimal travels in (+ 0, exactly), so that it
            // groups and unites with the others, unless a window (OVER) follows the call
            if ((name == QLatin1String("MIN") || name == QLatin1String("MAX")) && args.size() == 1 &&
                type.valueClass == ValueClass::Decimal && !StoredDecimal(args[0])) {
                QString sql = QStringLiteral("%1(%2%3)")
                                  .arg(QLatin1String(m.sqlite), distinct ? QStringLiteral("DISTINCT ") : QString(),
                                       KeyedFirst(args[0]));
                if (!Cur().Is("OVER"))
                    sql = QStringLiteral("qvn_dadd(%1, 0, -1)").arg(sql);
                Expr e = Plain(sql, type);
                e.scaled = scaled;
                return e;
            }
            if (name == QLatin1String("ISNULL") && args.size() == 2) {
                Meet(args[0], args[1]);
                Meet(args[1], args[0]);
            }
            if ((name == QLatin1String("YEAR") || name == QLatin1String("MONTH") || name == QLatin1String("DAY") ||
                 name == QLatin1String("EOMONTH")) &&
                !args.empty())
                UseLiteralAs(args[0], LiteralUse::Date);
            if (auto math = DecimalMath(name, args, type, scaled))
                return *math;
            // ABS of a decimal stays exact
            const bool exact = type.valueClass == ValueClass::Decimal && name == QLatin1String("ABS");
            Expr e = Plain(list(exact ? QStringLiteral("qvn_dabs") : QString::fromLatin1(m.sqlite)), type);
            e.scaled = scaled;
            return e;
        }
        if (name == QLatin1String("IIF")) {
            if (args.size() != 3)
                Fail(QStringLiteral("IIF takes a condition and two values"));
            return Plain(QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(args[0].sql, args[1].sql, args[2].sql),
                         args[1].type.valueClass != ValueClass::Unknown ? args[1].type : args[2].type);
        }
        // A database-side function of the registry (dbo. prefix dropped), or one SQLite knows.
        if (name == QLatin1String("ROW_NUMBER") || name == QLatin1String("RANK") || name == QLatin1String("DENSE_RANK"))
            return Plain(list(name.toLower()), integer);
        return Plain(list(rawName), TypeInfo());
    }

    // ---- INSERT ----
    Step Insert()
    {
        Expect("INSERT");
        Accept("INTO");
        const ObjectName target = Object();
        Hints();
        QString sql = QStringLiteral("INSERT INTO ") + TargetSql(target);
        const auto columns = Columns(target.database, target.name);
        QStringList names;
        if (Cur().IsPunct('(') && !(Peek().Is("SELECT") || Peek().Is("WITH"))) {
            ++p_;
            do {
                QStringList parts;
                parts << Name();
                while (AcceptPunct('.'))
                    parts << Name();
                names << parts.last();
            } while (AcceptPunct(','));
            ExpectPunct(')');
            QStringList quoted;
            for (const QString &n : names)
                quoted << QuoteName(n);
            sql += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
        } else if (columns) {
            for (const QString &n : columns->names)
                if (!columns->types.value(n.toLower()).identity)
                    names << n;
        }
        if (Cur().Is("EXEC") || Cur().Is("EXECUTE")) {
            ++p_;
            Step s = Exec();
            if (s.kind != Step::Procedure)
                Fail(QStringLiteral("INSERT ... EXEC of a text is not available"));
            // the procedure's rows are bound to the values, each given its column's shape
            QStringList quoted, values;
            for (const QString &n : names) {
                quoted << QuoteName(n);
                const QString marker = QStringLiteral("?%1").arg(values.size() + 1);
                values << (columns ? ShapedValueSql(Plain(marker, TypeInfo()), columns->types.value(n.toLower()))
                                   : marker);
            }
            s.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(TargetSql(target), quoted.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
            return s;
        }
        Scope scope;
        std::vector<ShapedParameter> shapedByBinder;
        if (Accept("VALUES")) {
            QStringList rows;
            do {
                ExpectPunct('(');
                QStringList values;
                int i = 0;
                do {
                    Expr e = Expression(&scope);
                    QString value = e.sql;
                    if (columns && i < names.size()) {
                        Expr column;
                        column.type = columns->types.value(names[i].toLower());
                        Meet(column, e);
                        value = ShapedValueSql(e, column.type);
                        if (rows.isEmpty())
                            if (const auto shaped = ShapedByBinder(e, column.type, value))
                                shapedByBinder.push_back(*shaped);
                    }
                    values << value;
                    ++i;
                } while (AcceptPunct(','));
                ExpectPunct(')');
                rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
            } while (AcceptPunct(','));
            sql += QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
            if (rows.size() > 1) // each row's values are shaped as that row is written
                shapedByBinder.clear();
        } else if (Accept("DEFAULT")) {
            Expect("VALUES");
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            std::vector<TypeInfo> types;
            if (columns)
                for (const QString &n : names)
                    types.push_back(columns->types.value(n.toLower()));
            markedItems_.clear();
            insertDistinct_ = false;
            insertItems_ = 0;
            insertColumns_ = &types;
            QString query = Query(&scope, nullptr);
            const bool inList = shapeMarkedItems_ && insertItems_ > 0; // else a '*' hides the items
            for (size_t i = 0; i < markedItems_.size(); ++i)
                query.replace(ItemMarker(i), inList ? markedItems_[i].shaped : markedItems_[i].written);
            sql += QLatin1Char(' ') + (inList ? query : ShapedRows(query, types));
            markedItems_.clear();
        }
        Step step = SqlStep(sql);
        for (const ShapedParameter &p : shapedByBinder) {
            // a value used once: the statement reads it nowhere else, so it may take it in its column's shape
            const QString marker = QStringLiteral("?%1").arg(p.index);
            const QRegularExpression uses(QRegularExpression::escape(marker) + QStringLiteral("(?![0-9])"));
            const QString call = DecimalCall(marker, p.precision, p.scale);
            if (step.sql.count(uses) != 1 || step.sql.count(call) != 1)
                continue;
            step.sql.replace(call, marker);
            step.shapedParameters.push_back(p);
        }
        return step;
    }

    // A parameter or a lifted literal written alone to an exact DECIMAL column, which the statement would shape with
    // qvn_decimal once per run: the binder can give it that shape instead (Step::shapedParameters), sparing the
    // statement a function call and the copies of its result.
    static std::optional<ShapedParameter> ShapedByBinder(const Expr &e, const TypeInfo &column, const QString &shaped)
    {
        if ((e.parameter < 0 && e.lifted < 0) || !e.sql.startsWith(QLatin1Char('?')))
            return std::nullopt;
        bool ok = false;
        const int index = e.sql.mid(1).toInt(&ok);
        const auto shape = DecimalShape(column);
        if (!ok || !shape || shaped != DecimalCall(e.sql, shape->first, shape->second))
            return std::nullopt;
        return ShapedParameter{index, shape->first, shape->second};
    }

    static QString DecimalCall(const QString &value, int precision, int scale)
    {
        return QStringLiteral("qvn_decimal(%1, %2, %3)").arg(value).arg(precision).arg(scale);
    }

    // The rows of an INSERT ... SELECT whose query compares or sorts its values (DISTINCT, UNION, ORDER BY) or
    // lists them by '*', shaped once the query has them: it keeps its rows and their order as its values make
    // them. The columns written are the query's, by position.
    QString ShapedRows(const QString &query, const std::vector<TypeInfo> &columns) const
    {
        QStringList names, values;
        bool shaped = false;
        for (size_t i = 0; i < columns.size(); ++i) {
            names << QStringLiteral("c%1").arg(i + 1);
            const auto marked = std::find_if(markedItems_.begin(), markedItems_.end(),
                                             [&](const MarkedItem &m) { return m.position == i; });
            // an item seen in the list needs no shape unless it was marked
            if (marked != markedItems_.end())
                values << ShapedValueSql(Plain(names.last(), marked->type), columns[i]);
            else
                values << (i < insertItems_ ? names.last()
                                            : ShapedValueSql(Plain(names.last(), TypeInfo()), columns[i]));
            shaped = shaped || values.last() != names.last();
        }
        if (!shaped)
            return query;
        return QStringLiteral("WITH \"__qvn_rows\"(%1) AS (%2) SELECT %3 FROM \"__qvn_rows\"")
            .arg(names.join(QStringLiteral(", ")), query, values.join(QStringLiteral(", ")));
    }

    // A value written to an exact DECIMAL or a CHAR(n) column, given the column's shape before it is written (the
    // column's check refuses any other); a decimal operation gives its result in that shape itself. Integers
    // and values of a column of the same shape are in it already.
    static QString ShapedValueSql(const Expr &e, const TypeInfo &column)
    {
        // A date column keeps dates: any other value is converted as the server converts it (a text read as a
        // date, a number as a day), or refused.
        if (column.valueClass == ValueClass::Date && !e.null && e.type.valueClass != ValueClass::Date)
            return CastTo(column, e, QString());
        if (column.IsPadded()) {
            if (e.null || (e.column && !e.derived && e.type.IsPadded() && e.type.size == column.size))
                return e.sql;
            return QStringLiteral("qvn_pad(%1, %2)").arg(e.sql).arg(column.size);
        }
        if (!column.storedExact || column.identity || e.null || e.type.valueClass == ValueClass::Integer)
            return e.sql;
        const auto shape = DecimalShape(column);
        if (e.column && e.type.storedExact && DecimalShape(e.type) == shape)
            return e.sql;
        const QString tail = QStringLiteral(", %1, %2)").arg(shape->first).arg(shape->second);
        if (!e.decimalCall.isEmpty() && e.sql == e.decimalCall)
            return e.sql.chopped(1) + tail;
        return QStringLiteral("qvn_decimal(") + e.sql + tail;
    }

    // A changed table of the own database is named with its schema: SQLite looks a bare name up in
    // the databases the session has attached too, so a table missing here would be another file's.
    // A table read by a bare name is the own database's too, for the same reason. A common table
    // expression, the session's own catalogue and a view's kept text (read wherever its database
    // is attached) name theirs bare.
    bool OwnTable(const ObjectName &o) const
    {
        return o.database.isEmpty() && !o.catalogue && !inView_ && !ctes_.contains(o.name, Qt::CaseInsensitive) &&
               !IsSessionObject(o.name);
    }

    QString TargetSql(const ObjectName &o)
    {
        if (o.name.startsWith(QLatin1Char('#')))
            return QStringLiteral("temp.") + o.sql;
        return o.database.isEmpty() && !o.catalogue ? QStringLiteral("main.") + o.sql : o.sql;
    }

    // ---- UPDATE ----
    QString TopLimit()
    {
        if (!Accept("TOP"))
            return QString();
        const bool paren = AcceptPunct('(');
        QString n = Cur().kind == Token::Parameter ? Parameter(Cur()) : Cur().text;
        ++p_;
        if (paren)
            ExpectPunct(')');
        if (Accept("PERCENT"))
            Fail(QStringLiteral("TOP PERCENT in a change"));
        return n;
    }

    // Takes the target out of a FROM list: the target's own conditions move to WHERE.
    static QString DetachTarget(std::vector<FromItem> &items, const QString &target, Source *found,
                                QStringList *conditions)
    {
        for (size_t i = 0; i < items.size(); ++i) {
            const Source s = items[i].source;
            const bool match = s.alias.compare(target, Qt::CaseInsensitive) == 0 ||
                               (s.table.compare(target, Qt::CaseInsensitive) == 0 && s.alias == s.table);
            if (!match || s.table.isEmpty())
                continue;
            *found = s;
            if (!items[i].on.isEmpty())
                *conditions << items[i].on;
            items.erase(items.begin() + static_cast<long>(i));
            if (i == 0 && !items.empty()) {
                if (!items[0].on.isEmpty())
                    *conditions << items[0].on;
                items[0].on.clear();
                items[0].join.clear();
            }
            return s.alias;
        }
        return QString();
    }

    Step Update()
    {
        Expect("UPDATE");
        const QString top = TopLimit();
        const ObjectName target = Object();
        Hints();
        Expect("SET");
        const size_t setStart = p_;
        SkipTo({"FROM", "WHERE", "OPTION"});
        Scope scope;
        std::vector<FromItem> from;
        QStringList conditions;
        Source targetSource;
        QString alias;
        if (Accept("FROM")) {
            from = FromList(&scope);
            alias = DetachTarget(from, target.name, &targetSource, &conditions);
        }
        if (alias.isEmpty()) {
            targetSource.table = target.name;
            targetSource.database = target.database;
            targetSource.alias = target.name;
            targetSource.columns = Columns(target.database, target.name);
            scope.sources.insert(scope.sources.begin(), targetSource);
        }
        if (Accept("WHERE"))
            conditions << Expression(&scope).sql;
        const size_t end = p_;
        p_ = setStart;
        QStringList sets;
        do {
            QStringList parts;
            parts << Name();
            while (AcceptPunct('.'))
                parts << Name();
            if (!Cur().IsOp("="))
                Fail(QStringLiteral("SET near %1").arg(Here()));
            ++p_;
            Expr value = Expression(&scope);
            Expr column;
            if (const TypeInfo *type =
                    FindColumn(&scope, parts.size() > 1 ? parts[parts.size() - 2] : QString(), parts.last()))
                column.type = *type;
            Meet(column, value);
            sets << QuoteName(parts.last()) + QStringLiteral(" = ") + ShapedValueSql(value, column.type);
        } while (AcceptPunct(','));
        p_ = end;
        const ObjectName real =
            alias.isEmpty()
                ? target
                : ObjectName{targetSource.database, targetSource.table,
                             targetSource.database.isEmpty()
                                 ? QuoteName(targetSource.table)
                                 : QuoteName(targetSource.database) + QLatin1Char('.') + QuoteName(targetSource.table),
                             false};
        QString sql = QStringLiteral("UPDATE ") + TargetSql(real);
        if (!alias.isEmpty() && alias.compare(real.name, Qt::CaseInsensitive) != 0)
            sql += QStringLiteral(" AS ") + QuoteName(alias);
        sql += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (!from.empty())
            sql += QStringLiteral(" FROM ") + FromSql(from);
        QString where = conditions.isEmpty()
                            ? QString()
                            : QLatin1Char('(') + conditions.join(QStringLiteral(") AND (")) + QLatin1Char(')');
        if (!top.isEmpty())
            where = QStringLiteral("rowid IN (SELECT rowid FROM %1%2 LIMIT %3)")
                        .arg(TargetSql(real), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, top);
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        return SqlStep(sql);
    }

    // ---- DELETE ----
    Step Delete()
    {
        Expect("DELETE");
        const QString top = TopLimit();
        Accept("FROM");
        const ObjectName target = Object();
        Hints();
        Scope scope;
        QString where;
        if (Accept("FROM")) {
            // DELETE T FROM T JOIN ...: the rows of the target that the join selects.
            std::vector<FromItem> from = FromList(&scope);
            Source targetSource;
            for (const FromItem &item : from)
                if (item.source.alias.compare(target.name, Qt::CaseInsensitive) == 0 && !item.source.table.isEmpty())
                    targetSource = item.source;
            if (targetSource.table.isEmpty())
                Fail(QStringLiteral("DELETE target '%1' is not in FROM").arg(target.name));
            QString inner = QStringLiteral("SELECT ") + QuoteName(targetSource.alias) + QStringLiteral(".rowid FROM ") +
                            FromSql(from);
            if (Accept("WHERE"))
                inner += QStringLiteral(" WHERE ") + Expression(&scope).sql;
            if (!top.isEmpty())
                inner += QStringLiteral(" LIMIT ") + top;
            const QString table =
                targetSource.database.isEmpty()
                    ? QuoteName(targetSource.table)
                    : QuoteName(targetSource.database) + QLatin1Char('.') + QuoteName(targetSource.table);
            return SqlStep(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid IN (") + inner +
                           QLatin1Char(')'));
        }
        Source source;
        source.table = source.alias = target.name;
        source.database = target.database;
        source.columns = Columns(target.database, target.name);
        scope.sources.push_back(source);
        if (Accept("WHERE"))
            where = Expression(&scope).sql;
        QString sql = QStringLiteral("DELETE FROM ") + TargetSql(target);
        if (!top.isEmpty())
            where = QStringLiteral("rowid IN (SELECT rowid FROM %1%2 LIMIT %3)")
                        .arg(TargetSql(target), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, top);
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        return SqlStep(sql);
    }

    // ---- DDL ----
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
    ColumnDef Column(const ObjectName &o, const TypeInfo *altered = nullptr)
    {
        ColumnDef c;
        c.name = Name();
        QString typeText = Name();
        if (AcceptPunct('(')) {
            QStringList args;
            do {
                // SQLite takes numbers only: MAX is kept as -1, which the type reader reads back as MAX
                const QString arg = TypeArgument();
                args << (Eq(arg, "MAX") ? QStringLiteral("-1") : arg);
            } while (AcceptPunct(','));
            ExpectPunct(')');
            typeText += QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        QStringList constraints;
        bool notNull = false;
        QString collate = kCollate;
        QString name, named; // the name of the constraint that follows; "CONSTRAINT name " kept in the definition
        bool nullable = false;
        for (;;) {
            if (altered && Cur().Is("IDENTITY"))
                throw SqlError(SqlError::Kind::Syntax, QStringLiteral("Incorrect syntax near the keyword 'IDENTITY'."));
            if (Accept("IDENTITY")) {
                c.identity = true;
                if (AcceptPunct('(')) {
                    c.seed = SignedNumber();
                    ExpectPunct(',');
                    c.increment = SignedNumber();
                    ExpectPunct(')');
                }
                // the seed stays in the declared type: TRUNCATE TABLE starts again from it
                typeText += QStringLiteral(" IDENTITY(%1,%2)").arg(c.seed).arg(c.increment);
            } else if (Accept("NULL")) {
                nullable = true;
            } else if (Cur().Is("NOT") && Peek().Is("NULL")) {
                p_ += 2;
                notNull = true;
            } else if (Accept("CONSTRAINT")) {
                name = Name();
                named = QStringLiteral("CONSTRAINT ") + QuoteName(name) + QLatin1Char(' ');
                continue;
            } else if (Accept("DEFAULT")) {
                constraints << named + QStringLiteral("DEFAULT ") + DefaultValue(ParseDeclaredType(typeText));
            } else if (Accept("PRIMARY")) {
                Expect("KEY");
                Accept("CLUSTERED") || Accept("NONCLUSTERED");
                constraints << named + QStringLiteral("PRIMARY KEY");
            } else if (Accept("UNIQUE")) {
                Accept("CLUSTERED") || Accept("NONCLUSTERED");
                c.unique = true;
                c.uniqueName = name;
            } else if (Accept("CHECK")) {
                constraints << named + QStringLiteral("CHECK (") + CheckCondition(o) + QLatin1Char(')');
            } else if (Cur().Is("FOREIGN") || Cur().Is("REFERENCES")) {
                if (Accept("FOREIGN"))
                    Expect("KEY");
                Expect("REFERENCES");
                constraints << named + References().mid(1);
            } else if (Accept("COLLATE")) {
                collate = CollateClause(Name());
            } else if (Accept("ROWGUIDCOL")) {
            } else {
                break;
            }
            name.clear();
            named.clear();
        }
        if (altered && altered->identity)
            KeepIdentity(c, *altered, typeText, nullable);
        // An IDENTITY column is written NULL and takes its value from the trigger after the insert,
        // so SQLite must not refuse that NULL; the column is still never NULL once the row is in.
        if (notNull && !c.identity)
            constraints.prepend(QStringLiteral("NOT NULL"));
        c.type = ParseDeclaredType(typeText);
        if (c.type.valueClass == ValueClass::Unknown)
            Fail(QStringLiteral("unknown type '%1'").arg(typeText));
        // A DECIMAL keeps its exact text (an IDENTITY's whole numbers are exact as they are)
        const bool exact = c.type.valueClass == ValueClass::Decimal && !c.identity;
        c.sql = QuoteName(c.name) + QLatin1Char(' ') + (exact ? StoredDeclaration(c.type) : typeText);
        if (c.type.IsText())
            c.sql += collate;
        constraints << ValueCheck(c);
        if (!constraints.isEmpty())
            c.sql += QLatin1Char(' ') + constraints.join(QLatin1Char(' '));
        return c;
    }

    // An IDENTITY column given a new type keeps its identity, its seed and its step (the counter
    // and its trigger stay as they are); as on the server, the type must hold whole numbers and the
    // column cannot take NULL.
    void KeepIdentity(ColumnDef &c, const TypeInfo &altered, QString &typeText, bool nullable) const
    {
        const TypeInfo type = ParseDeclaredType(typeText);
        if (nullable)
            throw SqlError(SqlError::Kind::General,
                           QStringLiteral("Could not create IDENTITY attribute on nullable column '%1'.").arg(c.name));
        if (type.valueClass != ValueClass::Integer &&
            !(type.valueClass == ValueClass::Decimal && type.name != QLatin1String("money") && type.scale == 0))
            throw SqlError(SqlError::Kind::General,
                           QStringLiteral("Identity column '%1' must be of data type int, bigint, smallint, tinyint, "
                                          "or decimal or numeric with a scale of 0, and constrained to be nonnullable.")
                               .arg(c.name));
        // the file declares a sized type and its identity in one type name, which holds two numbers only
        if (type.valueClass == ValueClass::Decimal)
            Fail(QStringLiteral("ALTER COLUMN of an IDENTITY column to DECIMAL or NUMERIC is not available"));
        c.identity = true;
        c.seed = altered.seed;
        c.increment = altered.increment;
        typeText += QStringLiteral(" IDENTITY(%1,%2)").arg(c.seed).arg(c.increment);
    }

    // What the server refuses to store in a column, refused here too instead of kept as other data: a text
    // longer than its VARCHAR(n), a text that is no number or a number out of range in an integer column.
    // The cheap test runs on every row; qvn_column_check only sees the failures, and names them.
    static QString ValueCheck(const ColumnDef &c)
    {
        const QString name = QuoteName(c.name);
        const TypeInfo &t = c.type;
        if (!c.identity && Shaped(t))
            return ShapeCheck(c.name, t);
        if (const QString check = LengthCheck(c.name, t); !check.isEmpty())
            return check;
        if (t.valueClass != ValueClass::Integer)
            return QString();
        const char *range = t.name == QLatin1String("tinyint")    ? "0 AND 255"
                            : t.name == QLatin1String("smallint") ? "-32768 AND 32767"
                            : t.name == QLatin1String("int")      ? "-2147483648 AND 2147483647"
                                                                  : "-9223372036854775808 AND 9223372036854775807";
        return QStringLiteral("CHECK (%1 BETWEEN %2 OR qvn_column_check(%1, '%3', 0))")
            .arg(name, QLatin1String(range), t.name);
    }

    qint64 SignedNumber()
    {
        const bool negative = Cur().IsOp("-");
        if (negative)
            ++p_;
        if (Cur().kind != Token::Number)
            Fail(QStringLiteral("expected a number near %1").arg(Here()));
        const qint64 n = t_[p_++].text.toLongLong();
        return negative ? -n : n;
    }

    QString DefaultValue(const TypeInfo &type)
    {
        int depth = 0;
        while (AcceptPunct('('))
            ++depth;
        QString sql;
        if (Cur().kind == Token::String) {
            sql =
                Literal(p_++, type.valueClass == ValueClass::Date ? LiteralUse::Date : LiteralUse::AsIs, true, nullptr);
        } else if (Cur().kind == Token::Number || Cur().IsOp("-")) {
            // as written: a decimal default is no whole number
            const bool negative = Cur().IsOp("-");
            if (negative)
                ++p_;
            if (Cur().kind != Token::Number)
                Fail(QStringLiteral("expected a number near %1").arg(Here()));
            sql = (negative ? QStringLiteral("-") : QString()) + t_[p_++].text;
        } else if (Accept("NULL")) {
            sql = QStringLiteral("NULL");
        } else {
            const QString fn = Name().toUpper();
            if (AcceptPunct('('))
                ExpectPunct(')');
            if (fn == QLatin1String("GETDATE") || fn == QLatin1String("CURRENT_TIMESTAMP"))
                sql = QStringLiteral("(qvn_getdate())");
            else if (fn == QLatin1String("NEWID"))
                sql = QStringLiteral("(qvn_newid())");
            else
                Fail(QStringLiteral("DEFAULT %1").arg(fn));
        }
        while (depth-- > 0)
            ExpectPunct(')');
        return ShapedDefault(sql, type);
    }

public:
    // SQLite writes a default as it stands, past the writers' shaping: a literal default of a DECIMAL or
    // CHAR(n) column is given its column's shape once, here. One out of range is left for the check to refuse.
    static QString ShapedDefault(const QString &sql, const TypeInfo &type)
    {
        if (type.identity || !Shaped(type))
            return sql;
        const bool quoted = sql.size() >= 2 && sql.startsWith(u'\'') && sql.endsWith(u'\'');
        if (sql.isEmpty() || sql == QLatin1String("NULL"))
            return sql;
        if (!quoted && !(sql[0].isDigit() || sql[0] == u'-' || sql[0] == u'.')) // a function: shaped as it runs
            return QLatin1Char('(') + ShapedValueSql(Plain(sql, TypeInfo()), StoredType(type)) + QLatin1Char(')');
        QString value = quoted ? sql.mid(1, sql.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")) : sql;
        if (type.IsPadded()) {
            while (value.size() > type.size && value.endsWith(u' '))
                value.chop(1);
            return QuoteLiteral(value.leftJustified(type.size, u' '));
        }
        const auto number = Decimal::Parse(value.trimmed());
        if (!number)
            return sql;
        try {
            const QString shaped = number->Rescaled(DecimalShape(type)->second).Normalized().ToString();
            return shaped == sql ? sql : QuoteLiteral(shaped);
        } catch (const EBcdOverflowException &) {
            return sql;
        }
    }

private:
    QString KeyColumns()
    {
        ExpectPunct('(');
        QStringList cols;
        do {
            QString col = QuoteName(Name());
            if (Accept("DESC"))
                col += QStringLiteral(" DESC");
            else
                Accept("ASC");
            cols << col;
        } while (AcceptPunct(','));
        ExpectPunct(')');
        return QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // The table where an IDENTITY column's last value lives: the database's own, or for a temporary table
    // one the connection keeps with its temporary tables (the file's would outlive them).
    static QString IdentityTableName(bool Temporary)
    {
        return Temporary ? QStringLiteral("\"__qvn_temp_identity\"") : QStringLiteral("\"__qvn_identity\"");
    }

    // The steps that give an IDENTITY column its values: the server never reuses a value, so the
    // last one lives in a table of the database, not in max(rowid).
    static QStringList IdentitySql(const QString &schema, const QString &table, const ColumnDef &c)
    {
        const QString prefix = schema.isEmpty() ? QString() : schema + QLatin1Char('.');
        const bool temporary = schema == QLatin1String("temp");
        const QString values = IdentityTableName(temporary);
        const QString t = QuoteLiteral(table.toLower());
        const QString col = QuoteName(c.name);
        QStringList sql;
        if (temporary)
            sql << QStringLiteral("CREATE TABLE IF NOT EXISTS temp.%1(tbl TEXT PRIMARY KEY, seq INTEGER, incr INTEGER)")
                       .arg(values);
        sql << QStringLiteral("INSERT OR REPLACE INTO %1%2(tbl, seq, incr) VALUES (%3, %4, %5)")
                   .arg(prefix, values, t)
                   .arg(c.seed - c.increment)
                   .arg(c.increment);
        sql << QStringLiteral("CREATE TRIGGER %1%2 AFTER INSERT ON %3 FOR EACH ROW BEGIN "
                              "UPDATE %6 SET seq = CASE WHEN NEW.%4 IS NULL THEN seq + incr "
                              "WHEN incr > 0 THEN max(seq, NEW.%4) ELSE min(seq, NEW.%4) END WHERE tbl = %5; "
                              "UPDATE %3 SET %4 = qvn_identity((SELECT seq FROM %6 WHERE tbl = %5)) "
                              "WHERE rowid = NEW.rowid AND NEW.%4 IS NULL; END")
                   .arg(prefix, QuoteName(table + QStringLiteral("__identity")), QuoteName(table), col, t, values);
        return sql;
    }

    // A column's type as the file declares it: a DECIMAL as exact text.
    static TypeInfo StoredType(TypeInfo type)
    {
        type.storedExact = type.valueClass == ValueClass::Decimal;
        return type;
    }

    // Columns whose values are kept in their column's shape (ShapeCheck).
    static bool Shaped(const TypeInfo &type) { return type.valueClass == ValueClass::Decimal || type.IsPadded(); }

public:
    // DECIMAL(p,s) values are kept as their exact text rounded to s places and CHAR(n) values padded with blanks
    // to n characters (the blanks past n the column accepts dropped), as the server keeps them. Every writer
    // gives its values that shape; the column's check refuses a value out of it instead of changing it, with
    // the error of a value the column cannot hold (a per-row trigger would cost about as much as the row).
    // The first test of each check is a comparison under a collation named after the shape (Collation.h), which
    // costs a row far less than a function call; the function only sees the values that fail it.
    static QString ShapeCheck(const QString &column, const TypeInfo &type)
    {
        if (type.identity || !Shaped(type))
            return QString();
        const QString name = QuoteName(column);
        const QLatin1String shape(kShapeCollationPrefix);
        if (type.IsPadded())
            return QStringLiteral("CHECK (%1 = '' COLLATE %2CHAR_%3 OR qvn_pad_check(%1, %3))")
                .arg(name, shape)
                .arg(type.size);
        const auto [precision, scale] = *DecimalShape(type);
        return QStringLiteral("CHECK (%1 = '' COLLATE %2DECIMAL_%3_%4 OR qvn_decimal_check(%1, %3, %4))")
            .arg(name, shape)
            .arg(precision)
            .arg(scale);
    }

    // A text longer than its column's n characters refused; empty for columns of no such length.
    static QString LengthCheck(const QString &column, const TypeInfo &type)
    {
        if (!type.IsText() || type.size <= 0 || type.xtype == 36)
            return QString();
        return QStringLiteral("CHECK (%1 = '' COLLATE %2VARCHAR_%3 OR qvn_column_check(%1, '%4', %3))")
            .arg(QuoteName(column), QLatin1String(kShapeCollationPrefix))
            .arg(type.size)
            .arg(type.name);
    }

private:
    void Create(std::vector<Step> &steps)
    {
        Expect("CREATE");
        if (Accept("DATABASE")) {
            Step s;
            s.kind = Step::CreateDatabase;
            s.name = Name();
            SkipTo({});
            steps.push_back(s);
            return;
        }
        if (Accept("TABLE")) {
            const ObjectName o = Object();
            const bool temp = o.name.startsWith(QLatin1Char('#'));
            ExpectPunct('(');
            QStringList defs;
            std::vector<ColumnDef> identities;
            QStringList uniques; // unique constraints: indexes of their names, as ALTER TABLE ADD makes them
            auto columns = std::make_shared<TableColumns>();
            do {
                if (IsTableConstraint() && !Cur().Is("DEFAULT")) {
                    TableChange change;
                    TableConstraint(o, change, uniques);
                    defs << change.constraints;
                } else {
                    ColumnDef c = Column(o);
                    TypeInfo stored = StoredType(c.type);
                    stored.identity = c.identity;
                    stored.seed = c.seed;
                    columns->types.insert(c.name.toLower(), stored);
                    columns->names << c.name;
                    if (c.identity)
                        identities.push_back(c);
                    if (c.unique)
                        uniques << UniqueIndex(o, c.uniqueName, QStringLiteral("(%1)").arg(QuoteName(c.name)), uniques);
                    defs << c.sql;
                }
            } while (AcceptPunct(','));
            ExpectPunct(')');
            if (Accept("ON"))
                Name();
            if (Accept("TEXTIMAGE_ON"))
                Name();
            QStringList parts;
            parts << QStringLiteral("CREATE %1TABLE %2 (%3)")
                         .arg(temp ? QStringLiteral("TEMP ") : QString(), o.sql, defs.join(QStringLiteral(", ")));
            const QString schema = temp                   ? QStringLiteral("temp")
                                   : o.database.isEmpty() ? QString()
                                                          : QuoteName(o.database);
            for (const ColumnDef &c : identities)
                parts << IdentitySql(schema, o.name, c);
            parts << uniques;
            Step s = SqlStep(parts.join(QStringLiteral(";\n")));
            s.schemaChange = true;
            s.multiPart = parts.size() > 1;
            steps.push_back(s);
            created_.insert(CreatedKey(o.database, o.name), std::move(columns));
            return;
        }
        const bool unique = Accept("UNIQUE");
        Accept("CLUSTERED") || Accept("NONCLUSTERED");
        if (Accept("INDEX")) {
            const QString name = Name();
            Expect("ON");
            const ObjectName table = Object();
            const QString cols = KeyColumns();
            if (Accept("WITH"))
                SkipTo({});
            if (Accept("ON"))
                Name();
            const QString indexName = table.database.isEmpty()
                                          ? QuoteName(name)
                                          : QuoteName(table.database) + QLatin1Char('.') + QuoteName(name);
            Step s = SqlStep(
                QStringLiteral("CREATE %1INDEX %2 ON %3 %4")
                    .arg(unique ? QStringLiteral("UNIQUE ") : QString(), indexName, QuoteName(table.name), cols));
            s.schemaChange = true;
            steps.push_back(s);
            return;
        }
        if (Accept("VIEW")) {
            steps.push_back(SqlStep(CreateView(Object())));
            steps.back().schemaChange = true;
            return;
        }
        Fail(QStringLiteral("CREATE near %1").arg(Here()));
    }

    // The view's definition from its AS on.
    QString CreateView(const ObjectName &o)
    {
        Expect("AS");
        Scope scope;
        // a view's text is kept by SQLite, so its literals stay in it instead of being bound
        const bool inlined = inlineAll_;
        inlineAll_ = inView_ = true;
        const QString query = Query(&scope, nullptr);
        inlineAll_ = inlined;
        inView_ = false;
        // SQLite types a computed column by its values: its decimals' types go with the view's text
        const auto decimals = DerivedDecimals();
        const QString note = decimals ? ViewDecimalsNote(*decimals) : QString();
        return QStringLiteral("CREATE VIEW ") + o.sql + QStringLiteral(" AS ") +
               (note.isEmpty() ? QString() : note + QLatin1Char('\n')) + query;
    }

    void Drop(std::vector<Step> &steps)
    {
        Expect("DROP");
        if (Accept("TABLE") || Cur().Is("VIEW")) {
            const bool view = Accept("VIEW");
            do {
                const ObjectName o = Object();
                Step s = SqlStep(QStringLiteral("DROP %1 %2")
                                     .arg(view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), TargetSql(o)));
                s.schemaChange = true;
                steps.push_back(s);
                if (!view)
                    created_.remove(CreatedKey(o.database, o.name));
            } while (AcceptPunct(','));
            return;
        }
        if (Accept("INDEX")) {
            // DROP INDEX T.I, or DROP INDEX I ON T
            QStringList parts;
            parts << Name();
            while (AcceptPunct('.'))
                parts << Name();
            if (Accept("ON"))
                Object();
            Step s = SqlStep(QStringLiteral("DROP INDEX IF EXISTS ") + QuoteName(parts.last()));
            s.schemaChange = true;
            steps.push_back(s);
            return;
        }
        if (Accept("DATABASE")) {
            Name();
            Fail(QStringLiteral("DROP DATABASE is not available"));
        }
        Fail(QStringLiteral("DROP near %1").arg(Here()));
    }

private:
    // The table's columns as this text leaves them: Change applied to a copy of what they are so far.
    void Reshape(const ObjectName &o, const std::function<void(TableColumns &)> &Change)
    {
        const auto before = Columns(o.database, o.name);
        if (!before)
            return;
        auto after = std::make_shared<TableColumns>(*before);
        Change(*after);
        created_.insert(CreatedKey(o.database, o.name), std::move(after));
    }

    void Alter(std::vector<Step> &steps)
    {
        Expect("ALTER");
        if (Accept("DATABASE")) {
            SkipTo({});
            Step s;
            s.kind = Step::Noop;
            steps.push_back(s);
            return;
        }
        if (Accept("VIEW")) {
            // made again: its definition, the types it notes included, is replaced whole
            const ObjectName o = Object();
            Step s = SqlStep(QStringLiteral("DROP VIEW %1;\n%2").arg(TargetSql(o), CreateView(o)));
            s.schemaChange = true;
            s.multiPart = true;
            steps.push_back(s);
            return;
        }
        Expect("TABLE");
        const ObjectName o = Object();
        if (Accept("WITH") && !Accept("CHECK"))
            Expect("NOCHECK"); // rows already there are checked either way: they are copied into the new table
        if (Accept("ALTER")) {
            Expect("COLUMN");
            steps.push_back(AlterColumn(o));
            return;
        }
        if (Accept("ADD")) {
            QStringList parts;
            auto change = std::make_shared<TableChange>();
            QStringList indexes;
            do {
                if (IsTableConstraint()) {
                    TableConstraint(o, *change, indexes);
                    continue;
                }
                Accept("COLUMN");
                ColumnDef c = Column(o);
                parts << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(TargetSql(o), c.sql);
                Reshape(o, [&c](TableColumns &Columnas) {
                    Columnas.types.insert(c.name.toLower(), StoredType(c.type));
                    Columnas.names << c.name;
                });
                if (c.unique)
                    indexes << UniqueIndex(o, c.uniqueName, QStringLiteral("(%1)").arg(QuoteName(c.name)), indexes);
                if (c.identity)
                    Fail(QStringLiteral("ALTER TABLE ADD of an IDENTITY column is not available"));
            } while (AcceptPunct(','));
            const QStringList attach = attach_;
            if (!parts.isEmpty()) {
                Step s = SqlStep(parts.join(QStringLiteral(";\n")));
                s.schemaChange = true;
                s.multiPart = parts.size() > 1;
                steps.push_back(s);
            }
            if (!change->defaults.isEmpty() || !change->constraints.isEmpty()) {
                change->database = o.database;
                change->table = o.name;
                Step s = RebuildStep(change, attach);
                steps.push_back(s);
            }
            if (!indexes.isEmpty()) {
                Step s = SqlStep(indexes.join(QStringLiteral(";\n")));
                s.attach = attach;
                s.schemaChange = true;
                s.multiPart = indexes.size() > 1;
                steps.push_back(s);
            }
            return;
        }
        if (Accept("DROP")) {
            if (Accept("CONSTRAINT")) {
                auto change = std::make_shared<TableChange>();
                change->database = o.database;
                change->table = o.name;
                do {
                    Accept("CONSTRAINT");
                    change->dropped << Name();
                } while (AcceptPunct(','));
                steps.push_back(RebuildStep(change, attach_));
                return;
            }
            QStringList parts, dropped;
            Expect("COLUMN");
            do
                dropped << Name();
            while (AcceptPunct(','));
            parts << DropShapingTriggers(o.database, o.name);
            for (const QString &column : dropped)
                parts.insert(1, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(TargetSql(o), QuoteName(column)));
            Reshape(o, [&dropped](TableColumns &Columnas) {
                for (const QString &column : dropped) {
                    Columnas.types.remove(column.toLower());
                    Columnas.names.removeIf(
                        [&column](const QString &n) { return !n.compare(column, Qt::CaseInsensitive); });
                }
            });
            Step s = SqlStep(parts.join(QStringLiteral(";\n")));
            s.schemaChange = true;
            s.multiPart = parts.size() > 1;
            steps.push_back(s);
            return;
        }
        Fail(QStringLiteral("ALTER TABLE near %1").arg(Here()));
    }

    Step RebuildStep(const std::shared_ptr<TableChange> &change, const QStringList &attach, const QString &sql = {})
    {
        Step s;
        s.kind = Step::Rebuild;
        s.change = change;
        s.sql = sql;
        s.attach = attach;
        attach_.clear();
        s.schemaChange = true;
        return s;
    }

    // ALTER TABLE T ALTER COLUMN c type [NULL | NOT NULL] [COLLATE c]: the column takes its new
    // definition and keeps its default; values are converted as CAST converts them, and a value
    // the new definition refuses (too long, no number, NULL) fails the change, leaving the table as it was.
    Step AlterColumn(const ObjectName &o)
    {
        const auto columns = Columns(o.database, o.name);
        if (!columns)
            throw SqlError(SqlError::Kind::MissingObject,
                           QStringLiteral("Cannot find the object \"%1\" because it does not exist.").arg(o.name));
        const size_t at = p_;
        const QString column = Name();
        p_ = at;
        if (!columns->types.contains(column.toLower()))
            throw SqlError(SqlError::Kind::MissingObject,
                           QStringLiteral("ALTER TABLE ALTER COLUMN failed because column '%1' does not exist in "
                                          "table '%2'.")
                               .arg(column, o.name));
        const TypeInfo old = columns->types.value(column.toLower());
        ColumnDef c = Column(o, &old);
        auto change = std::make_shared<TableChange>();
        change->database = o.database;
        change->table = o.name;
        Expr value = Plain(QuoteName(c.name), old);
        value.column = true;
        // values of the same kind are kept as they are: the new column's checks refuse what no longer fits
        const QString copy = old.valueClass == c.type.valueClass && old.valueClass != ValueClass::Decimal
                                 ? value.sql
                                 : CastTo(c.type, value, QString());
        change->columns.push_back({c.name, c.sql, ShapedValueSql(Plain(copy, c.type), StoredType(c.type)), c.type});
        change->reshaped = true;
        Reshape(o, [&c, &old](TableColumns &Columnas) {
            TypeInfo stored = StoredType(c.type);
            stored.identity = old.identity;
            stored.seed = old.seed;
            Columnas.types.insert(c.name.toLower(), stored);
        });
        const QStringList attach = attach_;
        return RebuildStep(change, attach);
    }

    bool IsTableConstraint() const
    {
        return Cur().Is("CONSTRAINT") || Cur().Is("PRIMARY") || Cur().Is("UNIQUE") || Cur().Is("CHECK") ||
               Cur().Is("FOREIGN") || Cur().Is("DEFAULT");
    }

    // [CONSTRAINT name] PRIMARY KEY [CLUSTERED] (cols) | UNIQUE (cols) | CHECK (condition) |
    // FOREIGN KEY (cols) REFERENCES T [(cols)] [ON DELETE | ON UPDATE action] | DEFAULT x FOR column.
    // A unique constraint is a unique index of its name, as the server keeps it.
    void TableConstraint(const ObjectName &o, TableChange &change, QStringList &indexes)
    {
        QString name;
        if (Accept("CONSTRAINT"))
            name = Name();
        const QString named =
            name.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + QuoteName(name) + QLatin1Char(' ');
        const auto columns = Columns(o.database, o.name);
        if (Accept("PRIMARY")) {
            Expect("KEY");
            Accept("CLUSTERED") || Accept("NONCLUSTERED");
            change.constraints << named + QStringLiteral("PRIMARY KEY ") + KeyColumns();
            change.primaryKey = true;
        } else if (Accept("UNIQUE")) {
            Accept("CLUSTERED") || Accept("NONCLUSTERED");
            indexes << UniqueIndex(o, name, KeyColumns(), indexes);
        } else if (Accept("CHECK")) {
            change.constraints << named + QStringLiteral("CHECK (") + CheckCondition(o) + QLatin1Char(')');
        } else if (Accept("FOREIGN")) {
            Expect("KEY");
            const QString keys = KeyColumns();
            Expect("REFERENCES");
            change.constraints << named + QStringLiteral("FOREIGN KEY ") + keys + References();
        } else {
            // the value is read once its column is known: a date default is stored as a date
            Expect("DEFAULT");
            const size_t value = p_;
            int depth = 0;
            while (!AtEnd() && !(depth == 0 && Cur().Is("FOR"))) {
                depth += Cur().IsPunct('(') ? 1 : Cur().IsPunct(')') ? -1 : 0;
                ++p_;
            }
            Expect("FOR");
            const QString column = Name();
            if (!columns || !columns->types.contains(column.toLower()))
                throw SqlError(SqlError::Kind::MissingObject, QStringLiteral("Invalid column name '%1'.").arg(column));
            const size_t end = p_;
            p_ = value;
            change.defaults.append(
                {column, named + QStringLiteral("DEFAULT ") + DefaultValue(columns->types.value(column.toLower()))});
            Expect("FOR");
            p_ = end;
        }
    }

    // T [(cols)] [ON DELETE | ON UPDATE action] [NOT FOR REPLICATION] after REFERENCES, as SQLite keeps it.
    QString References()
    {
        const ObjectName referenced = Object();
        QString sql = QStringLiteral(" REFERENCES ") + QuoteName(referenced.name);
        if (Cur().IsPunct('('))
            sql += QLatin1Char(' ') + KeyColumns();
        while (Accept("ON")) {
            if (!Accept("DELETE"))
                Expect("UPDATE");
            sql += QStringLiteral(" ON ") + t_[p_ - 1].text.toUpper() + QLatin1Char(' ');
            if (Accept("CASCADE")) {
                sql += QStringLiteral("CASCADE");
            } else if (Accept("SET")) {
                if (!Accept("NULL"))
                    Expect("DEFAULT");
                sql += QStringLiteral("SET ") + t_[p_ - 1].text.toUpper();
            } else {
                Expect("NO");
                Expect("ACTION");
                sql += QStringLiteral("NO ACTION");
            }
        }
        NotForReplication();
        return sql;
    }

    // [NOT FOR REPLICATION] (condition) of a CHECK constraint of the table, as SQLite keeps it.
    QString CheckCondition(const ObjectName &o)
    {
        NotForReplication();
        ExpectPunct('(');
        Scope scope;
        Source source;
        source.table = source.alias = o.name;
        source.database = o.database;
        source.columns = Columns(o.database, o.name);
        scope.sources.push_back(source);
        const bool inlined = inlineAll_;
        inlineAll_ = true; // the condition is kept in the table's definition
        const QString condition = Expression(&scope).sql;
        inlineAll_ = inlined;
        ExpectPunct(')');
        return condition;
    }

    // The index a unique constraint is kept as; one without a name takes UQ_<table>_<n>.
    static QString UniqueIndex(const ObjectName &o, QString name, const QString &keys, const QStringList &indexes)
    {
        if (name.isEmpty())
            name = QStringLiteral("UQ_") + o.name + QLatin1Char('_') + QString::number(indexes.size() + 1);
        const QString prefix = o.database.isEmpty() ? QString() : QuoteName(o.database) + QLatin1Char('.');
        return QStringLiteral("CREATE UNIQUE INDEX %1%2 ON %3 %4")
            .arg(prefix, QuoteName(name), QuoteName(o.name), keys);
    }

    void NotForReplication()
    {
        if (Accept("NOT")) {
            Expect("FOR");
            Expect("REPLICATION");
        }
    }

    // ---- backups ----
    // BACKUP DATABASE d TO DISK = f [WITH ...]; RESTORE DATABASE d FROM DISK = f [WITH ...];
    // RESTORE FILELISTONLY FROM DISK = f. A backup is one file, the copy of the database's file,
    // with the logical files "Data" and "Log"; WITH options (FORMAT, REPLACE, MOVE) need nothing more.
    Step BackupOrRestore()
    {
        const bool backup = Cur().Is("BACKUP");
        ++p_;
        Scope scope;
        auto disk = [&] {
            Expect("DISK");
            if (!Cur().IsOp("="))
                Fail(QStringLiteral("expected '=' after DISK"));
            ++p_;
            return Expression(&scope).sql;
        };
        if (!backup && Accept("FILELISTONLY")) {
            Expect("FROM");
            const QString file = disk();
            SkipWith();
            return SqlStep(QStringLiteral("SELECT 'Data' AS \"LogicalName\", %1 AS \"PhysicalName\", 'D' AS \"Type\" "
                                          "UNION ALL SELECT 'Log', '', 'L'")
                               .arg(file));
        }
        Expect("DATABASE");
        Step s;
        s.kind = backup ? Step::Backup : Step::Restore;
        s.name = Name();
        Expect(backup ? "TO" : "FROM");
        s.procedureArgs.push_back(disk());
        SkipWith();
        s.schemaChange = !backup;
        return s;
    }

    void SkipWith()
    {
        if (Accept("WITH"))
            SkipTo({});
    }

    // ---- IF and EXEC ----
    Step If()
    {
        Expect("IF");
        Scope scope;
        Step s;
        s.kind = Step::If;
        s.sql = QStringLiteral("SELECT CASE WHEN ") + Expression(&scope).sql + QStringLiteral(" THEN 1 ELSE 0 END");
        s.attach = attach_;
        attach_.clear();
        Statement(s.thenSteps);
        AcceptPunct(';');
        if (Accept("ELSE"))
            Statement(s.elseSteps);
        return s;
    }

    // ---- batches (Batch.h) ----
    bool IsVariable(const Token &tok) const
    {
        return tok.kind == Token::Parameter && variableSlots_.contains(tok.text.toLower());
    }
    int Slot(const Token &tok) const { return variableSlots_.value(tok.text.toLower(), -1); }

    // A value assigned to a variable becomes the variable's declared type, as on the server.
    QString AsVariable(int slot, const Expr &value)
    {
        const TypeInfo &type = out_.variables[slot];
        if (type.valueClass == ValueClass::Unknown)
            return value.sql;
        if (type.valueClass == ValueClass::Date && value.stringLiteral)
            UseLiteralAs(value, LiteralUse::Date);
        return CastTo(type, value, QString());
    }

    Step BatchStep(Step::Kind kind, const QString &sql = QString())
    {
        Step s = SqlStep(sql);
        s.kind = kind;
        return s;
    }

    // The batch statements; false when the current one is none of them.
    bool BatchStatement(std::vector<Step> &steps)
    {
        const Token &tok = Cur();
        if (tok.Is("DECLARE")) {
            steps.push_back(Declare());
        } else if (tok.Is("SET") && IsVariable(Peek())) {
            steps.push_back(SetVariable());
        } else if (tok.Is("WHILE")) {
            ++p_;
            Scope scope;
            Step s = BatchStep(Step::While, QStringLiteral("SELECT CASE WHEN ") + Expression(&scope).sql +
                                                QStringLiteral(" THEN 1 ELSE 0 END"));
            Statement(s.thenSteps);
            steps.push_back(s);
        } else if (tok.Is("BREAK") || tok.Is("CONTINUE")) {
            ++p_;
            steps.push_back(BatchStep(tok.Is("BREAK") ? Step::Break : Step::Continue));
        } else if (tok.Is("RETURN")) {
            ++p_;
            if (!AtEnd() && !Cur().IsPunct(';') && !IsStatementStart(Cur()) && !Cur().Is("WHILE")) {
                Scope scope;
                Expression(&scope); // a procedure's status: no caller reads it
            }
            steps.push_back(BatchStep(Step::Return));
        } else if (tok.Is("RAISERROR")) {
            steps.push_back(Raiserror());
        } else if (tok.Is("THROW")) {
            steps.push_back(Throw());
        } else {
            return false;
        }
        return true;
    }

    // DECLARE @a type [= x] [, @b type [= y]]...
    Step Declare()
    {
        Expect("DECLARE");
        Step s = BatchStep(Step::SetVariables);
        QStringList values;
        do {
            if (!IsVariable(Cur()))
                Fail(QStringLiteral("DECLARE expects a variable near '%1'").arg(Cur().text));
            const int slot = Slot(Cur());
            ++p_;
            Accept("AS");
            if (Cur().Is("TABLE") || Cur().Is("CURSOR"))
                Fail(QStringLiteral("DECLARE of a %1 variable is not available").arg(Cur().text.toUpper()));
            QString text;
            TypeInfo type = TargetType(&text);
            if (type.valueClass == ValueClass::Unknown)
                Fail(QStringLiteral("unknown type '%1'").arg(text));
            if (type.IsText() && !text.contains(QLatin1Char('(')))
                type.size = 1; // the server's length of a variable declared without one
            out_.variables[slot] = type;
            QString value = QStringLiteral("NULL");
            if (Cur().IsOp("=")) {
                ++p_;
                Scope scope;
                value = AsVariable(slot, Expression(&scope));
            }
            values << value;
            s.variables.push_back(slot);
        } while (AcceptPunct(','));
        s.sql = QStringLiteral("SELECT ") + values.join(QStringLiteral(", "));
        s.attach = attach_;
        attach_.clear();
        return s;
    }

    // SET @v = x, and the compound forms SET @v += x (-=, *=, /=, %=, &=, |=, ^=).
    Step SetVariable()
    {
        Expect("SET");
        const Token &variable = Cur();
        const int slot = Slot(variable);
        ++p_;
        QString op;
        if (Cur().kind == Token::Operator && !Cur().IsOp("=") && Peek().IsOp("=")) {
            op = Cur().text;
            ++p_;
        }
        if (!Cur().IsOp("="))
            Fail(QStringLiteral("SET near '%1'").arg(Cur().text));
        ++p_;
        Scope scope;
        Expr value = Expression(&scope);
        if (!op.isEmpty())
            value = Arithmetic(op, Plain(VariableMarker(slot), out_.variables[slot]), value);
        Step s = BatchStep(Step::SetVariables, QStringLiteral("SELECT ") + AsVariable(slot, value));
        s.variables.push_back(slot);
        return s;
    }

    // BEGIN TRY ... END TRY BEGIN CATCH ... END CATCH
    Step Try()
    {
        Expect("BEGIN");
        Expect("TRY");
        Step s = BatchStep(Step::Try);
        auto block = [&](const char *word, std::vector<Step> &into) {
            while (!AtEnd() && !(Cur().Is("END") && Peek().Is(word)))
                if (!AcceptPunct(';'))
                    Statement(into);
            Expect("END");
            Expect(word);
        };
        block("TRY", s.thenSteps);
        AcceptPunct(';');
        Expect("BEGIN");
        Expect("CATCH");
        block("CATCH", s.elseSteps);
        return s;
    }

    // RAISERROR (message, severity, state [, argument]...) [WITH option]
    Step Raiserror()
    {
        Expect("RAISERROR");
        ExpectPunct('(');
        Scope scope;
        QStringList values;
        do
            values << Expression(&scope).sql;
        while (AcceptPunct(','));
        ExpectPunct(')');
        if (values.size() < 3)
            Fail(QStringLiteral("RAISERROR needs a message, a severity and a state"));
        if (Accept("WITH"))
            do
                Name();
            while (AcceptPunct(','));
        values.insert(3, QStringLiteral("50000"));
        Step s = BatchStep(Step::Raise, QStringLiteral("SELECT ") + values.join(QStringLiteral(", ")));
        s.name = QStringLiteral("RAISERROR");
        return s;
    }

    // THROW number, message, state; or THROW alone in a CATCH block: the error caught, again.
    Step Throw()
    {
        Expect("THROW");
        Step s = BatchStep(Step::Raise);
        s.name = QStringLiteral("THROW");
        if (AtEnd() || Cur().IsPunct(';') || Cur().Is("END"))
            return s;
        Scope scope;
        const QString number = Expression(&scope).sql;
        ExpectPunct(',');
        const QString message = Expression(&scope).sql;
        ExpectPunct(',');
        const QString state = Expression(&scope).sql;
        s.sql = QStringLiteral("SELECT %1, 16, %2, %3").arg(message, state, number);
        return s;
    }

    // ERROR_MESSAGE() and its kin read the error a CATCH block caught.
    std::optional<Expr> Caught(const QString &name)
    {
        static const struct
        {
            const char *name;
            CaughtValue value;
        } functions[] = {{"ERROR_MESSAGE", CaughtValue::Message},
                         {"ERROR_NUMBER", CaughtValue::Number},
                         {"ERROR_SEVERITY", CaughtValue::Severity},
                         {"ERROR_STATE", CaughtValue::State}};
        for (const auto &f : functions)
            if (name == QLatin1String(f.name))
                return Plain(CaughtMarker(f.value),
                             TypeOf(f.value == CaughtValue::Message ? ValueClass::Text : ValueClass::Integer));
        return std::nullopt;
    }

    // EXEC (text [+ text]...): the text is translated and run when the statement runs.
    Step DynamicExec()
    {
        ExpectPunct('(');
        Scope scope;
        Step s = BatchStep(Step::Dynamic, QStringLiteral("SELECT ") + Expression(&scope).sql);
        ExpectPunct(')');
        return s;
    }

    // sp_executesql text [, definitions [, @p = value | value]...]
    Step ExecuteSql()
    {
        Scope scope;
        QStringList values;
        Step s = BatchStep(Step::Dynamic);
        if (!AtEnd() && !Cur().IsPunct(';') && !IsStatementStart(Cur())) {
            do {
                QString name;
                if (Cur().kind == Token::Parameter && Peek().IsOp("=") && values.size() >= 2) {
                    name = Cur().text;
                    p_ += 2;
                }
                values << Expression(&scope).sql;
                if (values.size() > 2)
                    s.procedureArgs.push_back(name);
                if (Accept("OUTPUT") || Accept("OUT"))
                    Fail(QStringLiteral("sp_executesql OUTPUT parameters are not available"));
            } while (AcceptPunct(','));
        }
        if (values.isEmpty())
            Fail(QStringLiteral("sp_executesql needs the text to run"));
        if (values.size() == 1)
            values << QStringLiteral("''");
        s.sql = QStringLiteral("SELECT ") + values.join(QStringLiteral(", "));
        s.attach = attach_;
        attach_.clear();
        return s;
    }

    Step Exec()
    {
        if (Cur().IsPunct('('))
            return DynamicExec();
        Step s;
        s.kind = Step::Procedure;
        QStringList parts;
        parts << Name();
        while (Cur().IsPunct('.')) {
            ++p_;
            if (Cur().IsPunct('.'))
                continue;
            parts << Name();
        }
        s.name = parts.last();
        if (Eq(s.name, "sp_executesql"))
            return ExecuteSql();
        Scope scope;
        // Arguments go by position; "@Name = value" goes to the declared parameter of that name (by position
        // when the procedure declares none). Those left out take their declared defaults.
        const std::vector<ParameterDecl> decls = Declared(s.name);
        std::vector<std::optional<QString>> args(decls.size());
        int next = 0;
        if (!AtEnd() && !Cur().IsPunct(';') && !IsStatementStart(Cur())) {
            do {
                int position = next++;
                if (Cur().kind == Token::Parameter && Peek().IsOp("=")) {
                    if (!decls.empty())
                        position = DeclaredPosition(s.name, decls, Cur().text);
                    p_ += 2;
                }
                if (position >= static_cast<int>(args.size()))
                    args.resize(position + 1);
                if (auto given = DefaultArgument(s.name, position, &scope))
                    args[position] = *given;
                else if (IsName(Cur()) && (Peek().IsPunct(',') || Peek().IsPunct(';') || Peek().kind == Token::End ||
                                           IsStatementStart(Peek())))
                    args[position] = QuoteLiteral(t_[p_++].text); // a bare name passes as text
                else
                    args[position] = Expression(&scope).sql;
            } while (AcceptPunct(','));
        }
        for (size_t i = 0; i < args.size(); ++i)
            s.procedureArgs.push_back(args[i] ? *args[i] : DeclaredDefault(s.name, static_cast<int>(i), &scope));
        s.attach = attach_;
        attach_.clear();
        return s;
    }
};

} // namespace

QString ShapeCheck(const QString &column, const TypeInfo &type)
{
    return Parser::ShapeCheck(column, type);
}

QString LengthCheck(const QString &column, const TypeInfo &type)
{
    return Parser::LengthCheck(column, type);
}

QString ShapedDefault(const QString &sql, const TypeInfo &type)
{
    return Parser::ShapedDefault(sql, type);
}

QString DropShapingTriggers(const QString &database, const QString &table)
{
    const QString prefix = database.isEmpty() ? QString() : QuoteName(database) + QLatin1Char('.');
    return QStringLiteral("DROP TRIGGER IF EXISTS %1%2; DROP TRIGGER IF EXISTS %1%3")
        .arg(prefix, QuoteName(table + QStringLiteral("__decimals_insert")),
             QuoteName(table + QStringLiteral("__decimals_update")));
}

Translation Translate(const std::vector<Token> &tokens, const TranslatorContext &context)
{
    Translation out;
    Parser parser(tokens, context, out);
    parser.Batch();
    return out;
}

} // namespace qvn::sql
