/*
 * Turns T-SQL text into tokens in one forward pass. NextLexeme does the reading: it skips blanks
 * and comments, chooses the token by its first characters and returns offsets into the text,
 * copying nothing. LexemeText then makes a lexeme's own string, and Tokenize loops over both until
 * the End token. Because the offsets mean nothing without their text, a lexeme must be used with
 * the very text it was read from. Token::Is is the parser's keyword test on the finished tokens.
 */
#include "Tokenizer.h"

#include "SqlEngine.h"

#include <array>

namespace qvn::sql {

bool Token::Is(const char *word) const
{
    if (kind != Word)
        return false;
    // The parser asks this of most tokens, for keywords that are ASCII: ASCII is compared here, and Qt's
    // case folding is left to words with other characters (the long s and the Kelvin sign fold to letters).
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        const auto w = static_cast<unsigned char>(word[i]);
        if (w == 0)
            return false;
        // The whole text is compared again from its start, so the characters already matched need
        // no care.
        if (c >= 0x80 || w >= 0x80)
            return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
        // Setting bit 0x20 turns an ASCII capital into its small letter, but it also pairs marks
        // such as '[' (0x5B) with '{' (0x7B). The range check below therefore accepts a difference
        // only between letters.
        const char16_t lower = c | 0x20;
        if (c != w && (lower != (w | 0x20) || lower < u'a' || lower > u'z'))
            return false;
    }
    // The text ran out first: it is equal only if the word ends here too, so "IN" does not match
    // "INTO".
    return word[size] == '\0';
}

namespace {

// Classes of the ASCII characters, looked up: every text is read once per statement run.
enum : quint8
{
    // Bits, not alternatives: a letter is both a word start and a word character, a digit only the
    // latter.
    kWordStart = 1,
    kWordChar = 2,
    kOperator = 4,
    kBlank = 8
};

constexpr std::array<quint8, 128> kAscii = [] {
    std::array<quint8, 128> classes{};
    for (char c = 'A'; c <= 'Z'; ++c)
        classes[c] = classes[c + ('a' - 'A')] = kWordStart | kWordChar;
    for (char c = '0'; c <= '9'; ++c)
        classes[c] = kWordChar;
    // '#' may start a word, so a name like #tmp is one Word; '$' may only continue one.
    classes['_'] = classes['#'] = kWordStart | kWordChar;
    classes['$'] = kWordChar;
    for (char c : {'+', '-', '*', '/', '%', '=', '<', '>', '&', '|', '^', '~'})
        classes[c] = kOperator;
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        classes[c] = kBlank;
    return classes;
}();

Q_ALWAYS_INLINE bool IsWordStart(QChar c)
{
    // The table has 128 entries, so the bound is checked before the lookup; other characters go to
    // Qt's Unicode classes.
    return c.unicode() < 128 ? (kAscii[c.unicode()] & kWordStart) != 0 : c.isLetter();
}
Q_ALWAYS_INLINE bool IsWordChar(QChar c)
{
    return c.unicode() < 128 ? (kAscii[c.unicode()] & kWordChar) != 0 : c.isLetterOrNumber();
}
bool IsOperator(QChar c)
{
    return c.unicode() < 128 && (kAscii[c.unicode()] & kOperator) != 0;
}
// "<>", "!=", "<=", ">=", "!<", "!>", "||"
bool IsTwoCharOperator(QChar c, QChar next)
{
    switch (c.unicode()) {
    case u'<':
        return next == u'>' || next == u'=';
    case u'!':
        return next == u'=' || next == u'<' || next == u'>';
    case u'>':
        return next == u'=';
    case u'|':
        return next == u'|';
    default:
        return false;
    }
}

[[noreturn]] void Fail(const QString &what)
{
    throw SqlError(SqlError::Kind::Syntax, QStringLiteral("Incorrect syntax: ") + what);
}

} // namespace

// Keeps nothing between calls and never looks before `at`, which is what lets ReadShapeLike
// restart it at a literal. When it throws, `at` has not moved.
Lexeme NextLexeme(QStringView text, qsizetype &at)
{
    const qsizetype n = text.size();
    qsizetype i = at;
    Lexeme lex;
    // Takes the token's start from i, so the branches below scan ahead with j and leave i where
    // the token begins.
    auto done = [&](Token::Kind kind, qsizetype to, qsizetype valueFrom, qsizetype valueTo) {
        lex.kind = kind;
        lex.from = i;
        lex.to = to;
        lex.valueFrom = valueFrom;
        lex.valueTo = valueTo;
        at = to;
        return lex;
    };
    while (i < n) {
        const QChar c = text[i];
        // Blanks and words, most of a text, are told at once by their first character.
        if (const char16_t u = c.unicode(); u < 128) {
            if (kAscii[u] & kBlank) {
                ++i;
                continue;
            }
            // An N directly before a quote is left for the literal branch; read here, N'abc' would
            // become a word and a separate string.
            if ((kAscii[u] & kWordStart) && !((u == u'N' || u == u'n') && i + 1 < n && text[i + 1] == u'\'')) {
                qsizetype j = i + 1;
                while (j < n && IsWordChar(text[j]))
                    ++j;
                return done(Token::Word, j, i, j);
            }
            if (u == u'(' || u == u')' || u == u',' || u == u';') // never the start of a longer token
                return done(Token::Punct, i + 1, i, i + 1);
        }
        // Only blanks outside ASCII, such as the no-break space, are still to be skipped here.
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Both comment forms are tested before the operators, or their first characters would come
        // out as minus or division.
        if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        const bool national =
            (c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n && text[i + 1] == QLatin1Char('\'');
        if (c == QLatin1Char('\'') || national) {
            const qsizetype start = i + (national ? 2 : 1);
            qsizetype j = start;
            for (;;) {
                if (j >= n)
                    Fail(QStringLiteral("unclosed quotation mark"));
                if (text[j] == QLatin1Char('\'')) {
                    // A doubled quote is part of the value. For 'it''s' the token spans 0 to 7 and
                    // its inside 1 to 6, still with both quotes; LexemeText makes it it's.
                    if (j + 1 < n && text[j + 1] == QLatin1Char('\'')) {
                        lex.doubledQuotes = true;
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            lex.national = national;
            return done(Token::String, j + 1, start, j);
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            const qsizetype end = text.indexOf(close, i + 1);
            if (end < 0)
                Fail(QStringLiteral("unclosed quoted name"));
            return done(Token::QuotedName, end + 1, i + 1, end);
        }
        // A sign is never part of the number: -5 gives an Operator and then a Number.
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && (text[j].isDigit() || text[j] == QLatin1Char('.')))
                ++j;
            // The exponent is taken only when a digit follows, directly or after a sign: 1e+5 is
            // one number, while 1ex is the number 1 and the word ex.
            if (j < n && (text[j] == QLatin1Char('e') || text[j] == QLatin1Char('E')) && j + 1 < n &&
                (text[j + 1].isDigit() || ((text[j + 1] == QLatin1Char('+') || text[j + 1] == QLatin1Char('-')) &&
                                           j + 2 < n && text[j + 2].isDigit()))) {
                j += 2;
                while (j < n && text[j].isDigit())
                    ++j;
            }
            return done(Token::Number, j, i, j);
        }
        if ((c == QLatin1Char('@') || c == QLatin1Char(':')) && i + 1 < n) {
            // Tested before parameters; the value leaves out both signs, so @@ROWCOUNT keeps
            // ROWCOUNT.
            if (c == QLatin1Char('@') && text[i + 1] == QLatin1Char('@')) {
                qsizetype j = i + 2;
                while (j < n && IsWordChar(text[j]))
                    ++j;
                return done(Token::Variable, j, i + 2, j);
            }
            // Typed parameters of stored queries keep their type character in
            // their name: ":$Nombre" (text), ":&Fecha" (date), ":#Cant" (number).
            const bool tipado = c == QLatin1Char(':') && i + 2 < n &&
                                (text[i + 1] == QLatin1Char('$') || text[i + 1] == QLatin1Char('&')) &&
                                IsWordChar(text[i + 2]);
            // '$' and '&' cannot start a word, hence the separate flag; '#' can, so ":#Cant"
            // passes as an ordinary name. A digit is accepted too, as in ":1".
            if (tipado || IsWordStart(text[i + 1]) || text[i + 1].isDigit()) {
                qsizetype j = tipado ? i + 2 : i + 1;
                while (j < n && IsWordChar(text[j]))
                    ++j;
                return done(Token::Parameter, j, i + 1, j);
            }
        }
        // An empty value marks an unnamed parameter, which the parser tells apart by its position.
        if (c == QLatin1Char('?'))
            return done(Token::Parameter, i + 1, i + 1, i + 1);
        // Reached by words whose first letter is outside ASCII; the others were returned above.
        if (IsWordStart(c)) {
            qsizetype j = i;
            while (j < n && IsWordChar(text[j]))
                ++j;
            return done(Token::Word, j, i, j);
        }
        // The pair is tried first, or "<=" would be split into two operators.
        if (i + 1 < n && IsTwoCharOperator(c, text[i + 1]))
            return done(Token::Operator, i + 2, i, i + 2);
        // Any other character becomes a Punct of its own, a lone '!' or '.' included, and it is
        // left to the parser to reject it.
        return done(IsOperator(c) ? Token::Operator : Token::Punct, i + 1, i, i + 1);
    }
    return done(Token::End, n, n, n);
}

QString LexemeText(QStringView text, const Lexeme &lexeme)
{
    const QStringView value = text.sliced(lexeme.valueFrom, lexeme.valueTo - lexeme.valueFrom);
    // Variable names are stored in capitals, so @@rowcount and @@ROWCOUNT give the same token
    // text.
    if (lexeme.kind == Token::Variable)
        return value.toString().toUpper();
    if (lexeme.doubledQuotes)
        return value.toString().replace(QLatin1String("''"), QLatin1String("'"));
    return value.toString();
}

std::vector<Token> Tokenize(const QString &text)
{
    std::vector<Token> tokens;
    qsizetype at = 0;
    for (;;) {
        const Lexeme lexeme = NextLexeme(text, at);
        Token t;
        t.kind = lexeme.kind;
        t.national = lexeme.national;
        if (lexeme.kind != Token::End)
            t.text = LexemeText(text, lexeme);
        // The End token is stored as well, so the list is never empty and a reader can stop on it.
        tokens.push_back(std::move(t));
        if (lexeme.kind == Token::End)
            return tokens;
    }
}

} // namespace qvn::sql
