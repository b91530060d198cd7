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

// Throws SqlError(Syntax) on an unterminated literal or name.
std::vector<Token> Tokenize(const QString &text);

} // namespace qvn::sql
