/*
 * Turns a filter text into a tree of nodes once, then walks that tree on each evaluation. The
 * lexer hands out one token at a time, and the parser, holding a single token of lookahead,
 * descends from OR through AND and NOT to one term, binding it to a field and preparing its
 * literal on the way. Evaluation reads the fields' present values, so another row can give another
 * result without a new parse. Syntax errors are raised during construction, so a constructed
 * expression has a complete tree.
 */
#include "FilterExpression.h"

#include "DatabaseError.h"
#include <platform/base/Variants.h>

#include <QRegularExpression>

namespace qvn {

namespace {

struct Token
{
    enum Kind
    {
        End,
        Name,
        Text,
        Number,
        Op,
        LParen,
        RParen,
        Word
    } kind = End;
    QString text;
};

class Lexer
{
public:
    explicit Lexer(const QString &text) : text_(text) {}

    Token Next()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
        if (pos_ >= text_.size())
            return {};
        const QChar c = text_[pos_];
        if (c == u'(' || c == u')') {
            ++pos_;
            return {c == u'(' ? Token::LParen : Token::RParen, QString(c)};
        }
        if (c == u'\'')
            return QuotedText();
        // A bracketed name runs to the first closing bracket and skips the keyword check, so
        // [Like] or a name with spaces can denote a field.
        if (c == u'[') {
            const qsizetype end = text_.indexOf(u']', pos_);
            if (end < 0)
                Fail();
            Token t{Token::Name, text_.mid(pos_ + 1, end - pos_ - 1)};
            pos_ = end + 1;
            return t;
        }
        if (c == u'<' || c == u'>' || c == u'=') {
            QString op(c);
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == u'=' || (c == u'<' && text_[pos_] == u'>')))
                op += text_[pos_++];
            return {Token::Op, op};
        }
        // A sign belongs to the number only when a digit follows directly: "-5" is one token,
        // while "- 5" is a syntax error.
        if (c.isDigit() || ((c == u'-' || c == u'+') && pos_ + 1 < text_.size() && text_[pos_ + 1].isDigit())) {
            qsizetype start = pos_++;
            while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.' || text_[pos_] == u','))
                ++pos_;
            return {Token::Number, text_.mid(start, pos_ - start)};
        }
        if (c.isLetter() || c == u'_') {
            qsizetype start = pos_;
            while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_'))
                ++pos_;
            const QString word = text_.mid(start, pos_ - start);
            static const QStringList keywords{"AND", "OR", "NOT", "LIKE", "IS", "NULL"};
            // Keywords match in any case and are stored in upper case, because the parser's IsWord
            // compares exactly.
            if (keywords.contains(word.toUpper()))
                return {Token::Word, word.toUpper()};
            return {Token::Name, word};
        }
        Fail();
    }

    [[noreturn]] void Fail() const { throw EDatabaseError(QStringLiteral("Syntax error in filter expression")); }

private:
    // Starts on the opening apostrophe and leaves the position after the closing one. A doubled
    // apostrophe yields one, so 'it''s' gives it's; a text that is never closed raises.
    Token QuotedText()
    {
        QString value;
        ++pos_;
        while (pos_ < text_.size()) {
            if (text_[pos_] == u'\'') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
                    value += u'\'';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return {Token::Text, value};
            }
            value += text_[pos_++];
        }
        Fail();
    }

    // Held by reference: the string must outlive the lexer.
    const QString &text_;
    qsizetype pos_ = 0;
};

} // namespace

struct TFilterExpression::Node
{
    // There is no default kind, so code that creates a node must set it before the node is
    // evaluated.
    enum Kind
    {
        And,
        Or,
        Not,
        Compare,
        Like,
        IsNull,
        IsNotNull
    } kind;
    // Not uses left only; the leaf kinds use neither child.
    std::unique_ptr<Node> left, right;
    // Compare/Like/IsNull: the field and the literal
    const TField *field = nullptr;
    QVariant literal; // already in the field's type for comparisons
    QString op;
    QString pattern; // the literal text, for LIKE and partial compares

    bool Eval(TFilterOptions options) const
    {
        switch (kind) {
        case And:
            return left->Eval(options) && right->Eval(options);
        case Or:
            return left->Eval(options) || right->Eval(options);
        case Not:
            return !left->Eval(options);
        case IsNull:
            return field->IsNull();
        case IsNotNull:
            return !field->IsNull();
        case Like:
            // A null field never matches LIKE. NOT LIKE is built as Not over this node, so it is
            // true for a null field.
            return !field->IsNull() && LikeMatches(field->AsString(), options);
        case Compare:
            return CompareMatches(options);
        }
        return false;
    }

    bool LikeMatches(const QString &value, TFilterOptions options) const
    {
        QString regex;
        // Everything except the two wildcards is escaped, so a point in the pattern matches only a
        // point: 'a.b%' becomes a\.b.* here.
        for (QChar c : pattern)
            regex += c == u'%'   ? QStringLiteral(".*")
                     : c == u'_' ? QStringLiteral(".")
                                 : QRegularExpression::escape(QString(c));
        // Anchoring makes the pattern cover the whole value: 'ab%' matches "abc" but not "xab".
        QRegularExpression re(QRegularExpression::anchoredPattern(regex),
                              options & foCaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                          : QRegularExpression::NoPatternOption);
        return re.match(value).hasMatch();
    }

    bool CompareMatches(TFilterOptions options) const
    {
        // An invalid literal is how the parser leaves a comparison with NULL. Here = and <> act as
        // IS NULL and IS NOT NULL, and the ordering operators are false.
        if (!literal.isValid() || literal.isNull())
            return op == u"=" ? field->IsNull() : op == u"<>" ? !field->IsNull() : false;
        // A null field differs from any real literal: with null in the field, <> 5 is true, while
        // = 5 and < 5 are false.
        if (field->IsNull())
            return op == u"<>";
        const bool caseInsensitive = options & foCaseInsensitive;
        // Only = has the prefix form; 'abc*' is chopped to "abc" and tested with startsWith. With
        // <> the star stays an ordinary character of the literal. A number literal leaves the
        // pattern empty and so never gets here.
        if (field->IsText() && op == u"=" && !(options & foNoPartialCompare) && pattern.endsWith(u'*'))
            return field->AsString().startsWith(pattern.chopped(1),
                                                caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        const int c = TDataSet::CompareValues(field->Value(), literal, caseInsensitive);
        if (op == u"=")
            return c == 0;
        if (op == u"<>")
            return c != 0;
        if (op == u"<")
            return c < 0;
        if (op == u">")
            return c > 0;
        if (op == u"<=")
            return c <= 0;
        return c >= 0;
    }
};

namespace {

using Node = TFilterExpression::Node;

class Parser
{
public:
    // Loads the first token, since the parse methods expect current_ to hold the next unread one.
    Parser(const QString &text, const TDataSet &dataSet) : lexer_(text), dataSet_(dataSet) { Advance(); }

    std::unique_ptr<Node> Parse()
    {
        auto node = ParseOr();
        // Tokens left after a full expression, such as a stray closing parenthesis, are an error
        // and not ignored.
        if (current_.kind != Token::End)
            lexer_.Fail();
        return node;
    }

private:
    void Advance() { current_ = lexer_.Next(); }
    bool IsWord(const char *word) const { return current_.kind == Token::Word && current_.text == QLatin1String(word); }

    std::unique_ptr<Node> Binary(Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // OR binds loosest because its operands are whole AND chains: a = 1 OR b = 2 AND c = 3 becomes
    // Or(a, And(b, c)). Chains of the same operator group to the left.
    std::unique_ptr<Node> ParseOr()
    {
        auto left = ParseAnd();
        while (IsWord("OR")) {
            Advance();
            left = Binary(Node::Or, std::move(left), ParseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> ParseAnd()
    {
        auto left = ParseNot();
        while (IsWord("AND")) {
            Advance();
            left = Binary(Node::And, std::move(left), ParseNot());
        }
        return left;
    }

    // NOT takes only the next term or parenthesis: NOT a = 1 AND b = 2 negates just the first
    // comparison. The recursion permits repeated NOT, and a parenthesis starts again at the OR
    // level.
    std::unique_ptr<Node> ParseNot()
    {
        if (IsWord("NOT")) {
            Advance();
            return Binary(Node::Not, ParseNot(), nullptr);
        }
        if (current_.kind == Token::LParen) {
            Advance();
            auto inner = ParseOr();
            if (current_.kind != Token::RParen)
                lexer_.Fail();
            Advance();
            return inner;
        }
        return ParseTerm();
    }

    // Reads one field term. The field is looked up before the operator because its type decides
    // how the literal is stored.
    std::unique_ptr<Node> ParseTerm()
    {
        if (current_.kind != Token::Name)
            lexer_.Fail();
        auto node = std::make_unique<Node>();
        node->field = dataSet_.FieldByName(current_.text);
        Advance();
        if (IsWord("IS")) {
            Advance();
            node->kind = Node::IsNull;
            if (IsWord("NOT")) {
                Advance();
                node->kind = Node::IsNotNull;
            }
            if (!IsWord("NULL"))
                lexer_.Fail();
            Advance();
            return node;
        }
        bool negate = false;
        if (IsWord("NOT")) {
            negate = true;
            Advance();
            if (!IsWord("LIKE"))
                lexer_.Fail();
        }
        if (IsWord("LIKE")) {
            Advance();
            if (current_.kind != Token::Text)
                lexer_.Fail();
            node->kind = Node::Like;
            node->pattern = current_.text;
            Advance();
            // Negation wraps the Like node, so Eval needs no separate kind for NOT LIKE.
            return negate ? Binary(Node::Not, std::move(node), nullptr) : std::move(node);
        }
        if (current_.kind != Token::Op)
            lexer_.Fail();
        node->kind = Node::Compare;
        node->op = current_.text;
        Advance();
        // The literal stays invalid on purpose; CompareMatches takes that as the null case.
        if (IsWord("NULL")) {
            Advance();
            return node;
        }
        if (current_.kind == Token::Text) {
            node->pattern = current_.text;
            // Conversion happens once here and not per row. The raw text is also kept in pattern,
            // where CompareMatches looks for a trailing star.
            node->literal = node->field->IsText() ? QVariant(current_.text) : node->field->Coerce(current_.text);
        } else if (current_.kind == Token::Number) {
            const double number = VarToFloat(current_.text);
            // On a field that is not numeric the number keeps its spelling, so 007 against a text
            // field stays "007" and does not become 7.
            node->literal = node->field->IsNumeric() ? node->field->Coerce(number) : QVariant(current_.text);
        } else {
            lexer_.Fail();
        }
        Advance();
        return node;
    }

    Lexer lexer_;
    const TDataSet &dataSet_;
    Token current_;
};

} // namespace

TFilterExpression::TFilterExpression(const QString &text, const TDataSet &dataSet)
{
    // The parser and its lexer are temporaries that end with this statement; only the tree
    // remains, still pointing at the data set's fields.
    root_ = Parser(text, dataSet).Parse();
}

// Defined here because deleting the root needs the complete Node type, which the header only
// declares.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Evaluate(TFilterOptions options) const
{
    return root_->Eval(options);
}

} // namespace qvn
