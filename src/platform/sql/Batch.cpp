/*
 * Supplies the pieces a batch needs around its statements: slots for the variables it declares,
 * the marker names for variables and caught error values, server error numbers for engine errors,
 * and the reading of the strings given to RAISERROR and sp_executesql. The functions keep no state
 * of the batch between calls, so a slot has a meaning only together with the table
 * DeclaredVariables returned.
 */
#include "Batch.h"

#include <QRegularExpression>

namespace qvn::sql {

namespace {

// A DECLARE needs no closing token, so the first word of a following statement ends it as well as
// a semicolon or the end of the text.
bool EndsDeclare(const Token &tok)
{
    static const char *const words[] = {"SELECT", "INSERT", "UPDATE",   "DELETE",   "SET",     "IF",    "WHILE",
                                        "BEGIN",  "END",    "EXEC",     "EXECUTE",  "RETURN",  "PRINT", "DECLARE",
                                        "CREATE", "DROP",   "ALTER",    "TRUNCATE", "WITH",    "ELSE",  "RAISERROR",
                                        "THROW",  "BREAK",  "CONTINUE", "COMMIT",   "ROLLBACK"};
    if (tok.IsPunct(';') || tok.kind == Token::End)
        return true;
    if (tok.kind != Token::Word)
        return false;
    for (const char *w : words)
        if (tok.Is(w))
            return true;
    return false;
}

} // namespace

QHash<QString, int> DeclaredVariables(const std::vector<Token> &tokens)
{
    QHash<QString, int> declared;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].Is("DECLARE"))
            continue;
        // DECLARE @a type [= x] [, @b type [= y]]...: a name follows DECLARE or a ',' outside parentheses.
        bool nameNext = true;
        // In "DECLARE @a decimal(10,2) = 1, @B int" the comma in parentheses is passed over at
        // depth 1 and the next one opens a name, so the first variable gets slot 0 and the second
        // slot 1.
        int depth = 0;
        for (size_t j = i + 1; j < tokens.size(); ++j) {
            const Token &tok = tokens[j];
            if (depth == 0 && EndsDeclare(tok))
                break;
            if (tok.IsPunct('('))
                ++depth;
            else if (tok.IsPunct(')'))
                --depth;
            else if (depth == 0 && tok.IsPunct(','))
                nameNext = true;
            else if (depth == 0 && nameNext && tok.kind == Token::Parameter && !tok.text.isEmpty()) {
                // A repeated name keeps its first slot, so the size is always the next free
                // number.
                if (!declared.contains(tok.text.toLower()))
                    declared.insert(tok.text.toLower(), static_cast<int>(declared.size()));
                nameNext = false;
            } else {
                nameNext = false;
            }
        }
    }
    return declared;
}

RaisedError RaisedError::Of(const SqlError &error)
{
    if (const auto *raised = dynamic_cast<const RaisedError *>(&error))
        return *raised;
    // Stays for the kinds that have no case below.
    int number = 50000;
    switch (error.kind()) {
    case SqlError::Kind::KeyViolation:
        number = 2627;
        break;
    case SqlError::Kind::MissingObject:
        number = 208;
        break;
    case SqlError::Kind::Locked:
        number = 1222;
        break;
    case SqlError::Kind::Syntax:
        number = 102;
        break;
    case SqlError::Kind::Conversion:
        number = 245;
        break;
    case SqlError::Kind::Arithmetic:
        // One kind covers two numbers, told apart by how the engine's message begins; rewording
        // that message changes the number.
        number = error.text().startsWith(QLatin1String("Divide by zero")) ? 8134 : 8115;
        break;
    default:
        break;
    }
    return RaisedError(error.text(), number, 16, 1, error.kind());
}

QString VariableMarker(int slot)
{
    return QStringLiteral(":qvnv%1").arg(slot);
}

QString CaughtMarker(CaughtValue value)
{
    // The number is the enumerator's position, so Message gives :qvne0 and State :qvne3.
    return QStringLiteral(":qvne%1").arg(static_cast<int>(value));
}

QString FormatRaiserror(const QString &format, const QVariantList &args)
{
    static const QRegularExpression conversion(QStringLiteral("%(%|[-+ 0#]*\\d*(?:\\.\\d+)?(?:I64|h|l)?[sdiuoxX])"));
    QString out;
    int at = 0, next = 0;
    for (auto it = conversion.globalMatch(format); it.hasNext();) {
        const auto m = it.next();
        out += format.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        if (m.captured(1) == QLatin1String("%")) {
            out += QLatin1Char('%');
            continue;
        }
        // A missing argument reads as an invalid QVariant, so "%d of %d" with the single argument
        // 3 gives "3 of (null)".
        const QVariant arg = args.value(next++);
        out += arg.isNull() ? QStringLiteral("(null)") : arg.toString();
    }
    return out + format.mid(at);
}

QStringList DefinedParameters(const QString &definitions)
{
    static const QRegularExpression name(QStringLiteral("@(\\w+)"));
    QStringList names;
    for (auto it = name.globalMatch(definitions); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace qvn::sql
