// The translator's reading of the table component's key conditions: a block after a key, written
// as a row-value comparison so that SQLite seeks the key's index.
#include "TranslatorParser.h"

#include "Batch.h"
#include "Catalogue.h"
#include "Collation.h"
#include "SqlDate.h"
#include "SqlEngine.h"

#include <platform/rtl/Decimal.h>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

namespace qvn::sql::translator {

// Reads a parenthesised OR list or one comparison of a name with a literal. The Key readers move
// only q and leave p_ alone, so a failed attempt consumes nothing; q and node are then half done
// and must be dropped. Reading stays within the tokens, because q moves only past a token that
// matched and the end token matches nothing here.
bool Parser::KeyAtom(size_t &q, KeyNode &node, int depth) const
{
    if (t_[q].IsPunct('(')) {
        if (depth >= kMaxWeight)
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
    // A variable, a parameter or another column on the right ends the attempt; only a text or
    // number literal will do.
    if (t_[q].kind != Token::String && t_[q].kind != Token::Number)
        return false;
    // The token's index is kept rather than its text, as SameLiteral and Literal both start from
    // the index.
    node.literal = q++;
    return true;
}

// Serves both KeyAnd and KeyOr, item being the reader of the next tighter level, which gives AND
// its precedence over OR. A single element is passed up without a node around it, so the extra
// parentheses of ((K1 > 1)) leave a plain Compare.
bool Parser::KeyList(size_t &q, KeyNode &node, KeyNode::Kind kind, const char *word,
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
    // A child of the same kind is merged into its parent: (K1 = 1 AND K2 = 2) AND K3 > 3 becomes
    // one And of three comparisons. KeyCondition can therefore refuse whatever is nested deeper.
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

bool Parser::KeyAnd(size_t &q, KeyNode &node, int depth) const
{
    return KeyList(q, node, KeyNode::And, "AND", &Parser::KeyAtom, depth);
}

bool Parser::KeyOr(size_t &q, KeyNode &node, int depth) const
{
    return KeyList(q, node, KeyNode::Or, "OR", &Parser::KeyAnd, depth);
}

// Turns ((K1 = 1 AND K2 > 2) OR (K1 > 1)) into ("K1", "K2") > (1, 2), the literals going through
// Literal. Each refusal comes before a literal is lifted or p_ is moved, so the caller can read
// the same tokens as an ordinary expression.
std::optional<Expr> Parser::KeyCondition(const Scope *scope)
{
    size_t q = p_;
    KeyNode root;
    if (!KeyAtom(q, root, 0) || root.kind != KeyNode::Or)
        return std::nullopt;
    // The terms point into root, which must stay as it is until the end of the method.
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
    // The terms may be written in any order. Sorted by length they must have k, k - 1, ... 1
    // comparisons: lengths 2, 3, 1 pass, 3, 1 do not. An Or node has at least two children, so k
    // is 2 or more.
    std::sort(terms.begin(), terms.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
    const size_t k = terms.size();
    for (size_t i = 0; i < k; ++i)
        if (terms[i].size() != k - i)
            return std::nullopt;
    // The longest term names all the key's fields with their literals, in order, and its last
    // operator becomes that of the row comparison. An equality there describes no block after a
    // key.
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
            // Each shorter term must repeat the start of the longest one: K1 = 1 AND K2 > 2 beside
            // K1 > 5 is refused. Names are compared as written, so T.K1 and K1 do not match.
            if (!sameName(c, longest[j]) || !SameLiteral(c->literal, longest[j]->literal))
                return std::nullopt;
            const bool last = j + 1 == term.size();
            if (!last && c->op != QLatin1String("="))
                return std::nullopt;
            // Only the longest term may end in >= or <=. A shorter K1 >= 1 would let in rows with
            // K1 = 1 and any K2, which the row comparison would not.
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
        // p_ still stands at the opening parenthesis, so Group reads the whole condition again in
        // the ordinary way and moves p_ past it. The position in q is not used on this path.
        const Expr group = Group(scope);
        return Plain(QLatin1Char('(') + bound + QStringLiteral(" AND ") + group.sql + QLatin1Char(')'),
                     TypeOf(ValueClass::Integer));
    }
    // The shape holds: emit (K1, ..., Kk) op (X1, ..., Xk).
    QStringList names, values;
    for (size_t j = 0; j < k; ++j) {
        const QStringList &name = longest[j]->name;
        // The part before the last is the qualifier, anything further left being dropped: dbo.T.K1
        // is written as "T"."K1".
        const QString qualifier = name.size() > 1 ? name[name.size() - 2] : QString();
        const TypeInfo *type = FindColumn(scope, qualifier, name.last());
        Expr column = Plain(qualifier.isEmpty() ? QuoteName(name.last())
                                                : QuoteName(qualifier) + QLatin1Char('.') + QuoteName(name.last()),
                            type ? *type : TypeInfo());
        column.column = true;
        Expr value;
        value.stringLiteral = t_[longest[j]->literal].kind == Token::String;
        // Literal comes before Meet, so that value already holds the index of the lifted literal
        // when it meets the column's type.
        value.sql = Literal(longest[j]->literal, LiteralUse::AsIs, false, &value.lifted);
        Meet(column, value);
        names << column.sql;
        values << value.sql;
    }
    // The repeated occurrences are lifted too (unused), so every text of this shape shares the translation.
    for (size_t i = 1; i < k; ++i)
        for (const KeyNode *c : terms[i])
            Literal(c->literal, LiteralUse::AsIs, false, nullptr);
    // Only here is the condition consumed: q stands just past its closing parenthesis.
    p_ = q;
    return Plain(QStringLiteral("(") + names.join(QStringLiteral(", ")) + QStringLiteral(") ") + lastOp +
                     QStringLiteral(" (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'),
                 TypeOf(ValueClass::Integer));
}

// Splits the condition at its outer ANDs, collects the key columns that a term sets equal to an
// outside value, and asks for the whole key. A term it cannot read adds nothing, so doubt leads to
// false. With the key (a, b), "a = 1 AND 2 = b" gives true and "a = 1" alone false.
bool Parser::WholeKeyEquality(const Source &source, size_t from, size_t to) const
{
    // Only an integer key is unique by the value it is compared with: a text key may hold 'a' and 'A', or
    // '1' and '01', which one comparison can both meet.
    if (source.derived || !source.columns || source.columns->key.isEmpty())
        return false;
    // The key's names are looked up as they stand among lower-case names, here and in equal below,
    // so they must be in lower case themselves.
    for (const QString &column : source.columns->key)
        if (source.columns->types.value(column).valueClass != ValueClass::Integer)
            return false;
    // [alias.]column of the source, read from q on; the column's lower-case name or empty
    const auto ownColumn = [&](size_t &q) -> QString {
        QStringList name;
        if (!IsName(t_[q]))
            return {};
        name << t_[q++].text;
        while (q + 1 < to && t_[q].IsPunct('.') && IsName(t_[q + 1])) {
            name << t_[q + 1].text;
            q += 2;
        }
        const QString column = name.last().toLower();
        // A qualifier must be the source's alias, and a name of three parts is refused. q is left
        // behind the name, so that term can tell whether the name fills its whole side.
        if (name.size() == 2 && name.first().compare(source.alias, Qt::CaseInsensitive) != 0)
            return {};
        return name.size() <= 2 && source.columns->types.contains(column) ? column : QString();
    };
    // a literal, parameter or variable, or a column qualified by another source, filling [q, end) exactly
    const auto otherValue = [&](size_t q, size_t end) {
        if (end == q + 1)
            return t_[q].kind == Token::Number || t_[q].kind == Token::String || t_[q].kind == Token::Parameter ||
                   t_[q].kind == Token::Variable;
        // An unqualified name is refused as the other value, since it may be a column of the same
        // source, and "a = b" between two of its columns does not fix a row.
        if (end != q + 3 || !IsName(t_[q]) || !t_[q + 1].IsPunct('.') || !IsName(t_[q + 2]))
            return false;
        return t_[q].text.compare(source.alias, Qt::CaseInsensitive) != 0;
    };
    QSet<QString> equal;
    // Tries the first = that has a token on both sides, with the column on the left and then on
    // the right. The column must be all there is on its side: "a + 1 = 5" does not count.
    const auto term = [&](size_t a, size_t b) {
        for (size_t op = a + 1; op + 1 < b; ++op) {
            if (!t_[op].IsOp("="))
                continue;
            size_t q = a;
            if (const QString column = ownColumn(q); !column.isEmpty() && q == op && otherValue(op + 1, b)) {
                equal.insert(column);
                return;
            }
            q = op + 1;
            if (const QString column = ownColumn(q); !column.isEmpty() && q == b && otherValue(a, op)) {
                equal.insert(column);
                return;
            }
            return;
        }
    };
    int depth = 0;
    size_t start = from;
    for (size_t q = from; q < to; ++q) {
        // What stands in parentheses is not searched for AND or OR. It belongs to one term, which
        // can only narrow the rows further, while an outer OR could admit rows without the key. An
        // equality written as "(a = 1)" is not recognised.
        if (t_[q].IsPunct('('))
            ++depth;
        else if (t_[q].IsPunct(')'))
            --depth;
        else if (depth == 0 && (t_[q].Is("OR") || t_[q].Is("CASE")))
            return false; // a CASE's own ANDs would read as terms
        else if (depth == 0 && t_[q].Is("AND")) {
            term(start, q);
            start = q + 1;
        }
    }
    // The last term has no AND behind it to trigger the call in the loop; a condition of a single
    // term is read only here.
    term(start, to);
    for (const QString &column : source.columns->key)
        if (!equal.contains(column))
            return false;
    return true;
}

} // namespace qvn::sql::translator
