// The translator's entry points: the text's shape read for the translation cache, the quoting
// routines, the notes of a view's decimals, and Translate over the reader of TranslatorParser.h,
// whose own reading of tokens, literals, parameters and names is here too.
#include "TranslatorParser.h"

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

namespace {
// Built in one piece: a translation quotes every name it writes.
QString Quoted(const QString &text, QChar quote)
{
    QString quoted(text.size() + 2 + std::count(text.begin(), text.end(), quote), Qt::Uninitialized);
    QChar *out = quoted.data();
    *out++ = quote;
    for (const QChar c : text) {
        *out++ = c;
        if (c == quote)
            *out++ = quote;
    }
    *out = quote;
    return quoted;
}
} // namespace

QString QuoteLiteral(const QString &value)
{
    return Quoted(value, QLatin1Char('\''));
}

QString QuoteName(const QString &name)
{
    return Quoted(name, QLatin1Char('"'));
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

SqlError NestedTooDeeply(const QString &where)
{
    QString text = QStringLiteral("Alguna parte de la instrucción SQL está anidada a demasiada profundidad");
    if (!where.isEmpty())
        text += QStringLiteral(", cerca de %1").arg(where);
    return SqlError(SqlError::Kind::Syntax,
                    text + QStringLiteral(". Vuelva a escribir la consulta o divídala en consultas más pequeñas. "
                                          "Some part of your SQL statement is nested too deeply."));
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

namespace translator {

// Precision and scale of a literal written with a point and no exponent.
std::optional<std::pair<int, int>> DecimalLiteralShape(QStringView text)
{
    return MarkOf(text).shape;
}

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

QString Lowered(const QString &name)
{
    const auto upperOrWide = [](QChar c) { return c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'); };
    const auto first = std::find_if(name.begin(), name.end(), upperOrWide);
    if (first == name.end())
        return name;
    if (std::any_of(first, name.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        return name.toLower();
    QString lowered(name.size(), Qt::Uninitialized);
    QChar *out = lowered.data();
    for (const QChar c : name)
        *out++ = c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
    return lowered;
}

TypeInfo TypeOf(ValueClass c, const char *name)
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

Parser::Parser(const std::vector<Token> &tokens, const TranslatorContext &context, Translation &out)
    : t_(tokens), ctx_(context), out_(out), variableSlots_(DeclaredVariables(tokens))
{
    out_.variables.resize(variableSlots_.size());
    for (int i = 0; i < static_cast<int>(t_.size()); ++i) {
        const Token &tok = t_[i];
        if (tok.kind != Token::Parameter || IsVariable(tok))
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

void Parser::SetSubstitutions(const QHash<QString, QString> &substitutions)
{
    substitutions_ = substitutions;
    inlineAll_ = true;
}

void Parser::Batch()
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

QString Parser::WholeExpression(const Scope *scope)
{
    QString sql = Expression(scope).sql;
    if (!AtEnd())
        Fail(QStringLiteral("near %1").arg(Here()));
    return sql;
}

QString Parser::DerivedSelect(const Scope *parent)
{
    Scope scope;
    scope.parent = parent;
    QString sql = Query(&scope, nullptr);
    if (!AtEnd())
        Fail(QStringLiteral("near %1").arg(Here()));
    return sql;
}

QString Parser::CreatedKey(const QString &database, const QString &table)
{
    return Lowered(database) + QLatin1Char('.') + Lowered(table);
}

std::shared_ptr<const TableColumns> Parser::Columns(const QString &database, const QString &table) const
{
    if (const auto made = created_.constFind(CreatedKey(database, table)); made != created_.constEnd())
        return *made;
    return ctx_.schema ? ctx_.schema(database, table) : nullptr;
}

QString Parser::Literal(size_t index, LiteralUse use, bool inlineIt, int *liftedIndex)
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

void Parser::UseLiteralAs(const Expr &e, LiteralUse use)
{
    if (e.lifted >= 0)
        out_.literalUses[e.lifted] = use;
    if (e.parameter >= 0)
        out_.parameterUses[e.parameter] = use;
}

QString Parser::Parameter(const Token &tok, int *indexOut)
{
    if (!substitutions_.isEmpty()) {
        if (const auto it = substitutions_.constFind(Lowered(tok.text)); it != substitutions_.constEnd())
            return QLatin1Char('(') + *it + QLatin1Char(')');
    }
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

Parser::ObjectName Parser::Object()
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

} // namespace translator

QString ShapeCheck(const QString &column, const TypeInfo &type)
{
    return translator::Parser::ShapeCheck(column, type);
}

QString LengthCheck(const QString &column, const TypeInfo &type)
{
    return translator::Parser::LengthCheck(column, type);
}

QString ValueCheck(const QString &column, const TypeInfo &type)
{
    return translator::Parser::ValueCheck(column, type);
}

QString ShapedDefault(const QString &sql, const TypeInfo &type)
{
    return translator::Parser::ShapedDefault(sql, type);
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
    translator::Parser parser(tokens, context, out);
    parser.Batch();
    return out;
}

} // namespace qvn::sql
