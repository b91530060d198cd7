// Splits T-SQL text into tokens: the first stage of the compatibility layer's
// translator. Comments are dropped; quoted names and N'...' literals are
// recognised; every token keeps its text exactly as the caller wrote it.
#pragma once

#include <QString>
#include <vector>

namespace qvn::sql {

struct Token
{
    enum Kind
    {
        Word,
        QuotedName,
        String,
        Number,
        Parameter,
        Variable,
        Operator,
        Punct,
        End
    };
    Kind kind = End;
    QString text;          // a word, a name without its brackets, a literal's value (quotes undone), an operator
    bool national = false; // N'...'
    bool Is(const char *word) const; // a word equal to the given one, any case
    bool IsPunct(char c) const { return kind == Punct && text.size() == 1 && text[0] == QLatin1Char(c); }
    bool IsOp(const char *op) const { return kind == Operator && text == QLatin1String(op); }
};

// A token where it stands in the text, read without copying anything: the one reading of a text
// that both the tokens and a text's cache key come from.
struct Lexeme
{
    Token::Kind kind = Token::End;
    qsizetype from = 0, to = 0;           // the token as written
    qsizetype valueFrom = 0, valueTo = 0; // its text: a literal's or quoted name's inside, a parameter's name
    bool national = false;                // N'...'
    bool doubledQuotes = false;           // a string whose inside holds '' for each quote of its value
};

// The token at or after `at` (white space and comments skipped), `at` moved past it; End at the end
// of the text. Throws SqlError(Syntax) on an unterminated literal or name.
Lexeme NextLexeme(QStringView text, qsizetype &at);
// The text a token keeps of its lexeme (Token::text).
QString LexemeText(QStringView text, const Lexeme &lexeme);

// Throws SqlError(Syntax) on an unterminated literal or name.
std::vector<Token> Tokenize(const QString &text);

} // namespace qvn::sql
