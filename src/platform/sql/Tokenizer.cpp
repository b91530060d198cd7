#include "Tokenizer.h"

#include "SqlEngine.h"

namespace qvn::sql {

bool Token::Is(const char *word) const
{
    return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

namespace {

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#');
}
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c == QLatin1Char('$');
}

[[noreturn]] void Fail(const QString &what)
{
    throw SqlError(SqlError::Kind::Syntax, QStringLiteral("Incorrect syntax: ") + what);
}

} // namespace

std::vector<Token> Tokenize(const QString &text)
{
    std::vector<Token> tokens;
    const int n = text.size();
    int i = 0;
    auto push = [&](Token::Kind kind, QString value, bool national = false) {
        Token t;
        t.kind = kind;
        t.text = std::move(value);
        t.national = national;
        tokens.push_back(std::move(t));
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        const bool national =
            (c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n && text[i + 1] == QLatin1Char('\'');
        if (c == QLatin1Char('\'') || national) {
            int j = i + (national ? 2 : 1);
            QString value;
            for (;;) {
                if (j >= n)
                    Fail(QStringLiteral("unclosed quotation mark"));
                if (text[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && text[j + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += text[j++];
            }
            push(Token::String, value, national);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            const int end = text.indexOf(close, i + 1);
            if (end < 0)
                Fail(QStringLiteral("unclosed quoted name"));
            push(Token::QuotedName, text.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text[i + 1].isDigit())) {
            int j = i;
            while (j < n && (text[j].isDigit() || text[j] == QLatin1Char('.')))
                ++j;
            if (j < n && (text[j] == QLatin1Char('e') || text[j] == QLatin1Char('E')) && j + 1 < n &&
                (text[j + 1].isDigit() || ((text[j + 1] == QLatin1Char('+') || text[j + 1] == QLatin1Char('-')) &&
                                           j + 2 < n && text[j + 2].isDigit()))) {
                j += 2;
                while (j < n && text[j].isDigit())
                    ++j;
            }
            push(Token::Number, text.mid(i, j - i));
            i = j;
            continue;
        }
        if ((c == QLatin1Char('@') || c == QLatin1Char(':')) && i + 1 < n) {
            if (c == QLatin1Char('@') && text[i + 1] == QLatin1Char('@')) {
                int j = i + 2;
                while (j < n && IsWordChar(text[j]))
                    ++j;
                push(Token::Variable, text.mid(i + 2, j - i - 2).toUpper());
                i = j;
                continue;
            }
            // Typed parameters of stored queries keep their type character in
            // their name: ":$Nombre" (text), ":&Fecha" (date), ":#Cant" (number).
            const bool tipado = c == QLatin1Char(':') && i + 2 < n &&
                                (text[i + 1] == QLatin1Char('$') || text[i + 1] == QLatin1Char('&')) &&
                                IsWordChar(text[i + 2]);
            if (tipado || IsWordStart(text[i + 1]) || text[i + 1].isDigit()) {
                int j = tipado ? i + 2 : i + 1;
                while (j < n && IsWordChar(text[j]))
                    ++j;
                push(Token::Parameter, text.mid(i + 1, j - i - 1));
                i = j;
                continue;
            }
        }
        if (c == QLatin1Char('?')) {
            push(Token::Parameter, QString());
            ++i;
            continue;
        }
        if (IsWordStart(c)) {
            int j = i;
            while (j < n && IsWordChar(text[j]))
                ++j;
            push(Token::Word, text.mid(i, j - i));
            i = j;
            continue;
        }
        static const char *const twoChar[] = {"<>", "!=", "<=", ">=", "!<", "!>", "||"};
        bool matched = false;
        for (const char *op : twoChar) {
            if (i + 1 < n && text[i] == QLatin1Char(op[0]) && text[i + 1] == QLatin1Char(op[1])) {
                push(Token::Operator, QString::fromLatin1(op, 2));
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("+-*/%=<>&|^~").contains(c))
            push(Token::Operator, QString(c));
        else
            push(Token::Punct, QString(c));
        ++i;
    }
    Token end;
    end.kind = Token::End;
    tokens.push_back(end);
    return tokens;
}

} // namespace qvn::sql
