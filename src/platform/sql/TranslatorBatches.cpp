// The translator's IF and EXEC, and the batches' own statements (Batch.h): variables, WHILE,
// TRY ... CATCH, RAISERROR and THROW, dynamic SQL.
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

// The condition becomes a one-row query giving 1 or 0. A condition that is unknown because of a
// NULL gives 0 as well, so it goes the way of a false one.
Step Parser::If()
{
    Expect("IF");
    Scope scope;
    Step s;
    s.kind = Step::If;
    s.sql = QStringLiteral("SELECT CASE WHEN ") + Expression(&scope).sql + QStringLiteral(" THEN 1 ELSE 0 END");
    s.attach = attach_;
    // Handed over before the branches are parsed: each branch's steps gather their own databases,
    // and this step attaches only what the condition names.
    attach_.clear();
    Statement(s.thenSteps);
    // A ';' may stand between the first branch and ELSE. When no ELSE follows, it has simply ended
    // the IF.
    AcceptPunct(';');
    if (Accept("ELSE"))
        Statement(s.elseSteps);
    return s;
}

// Slots are keyed by lower-case name, so @Total and @total are one variable. The test for an empty
// map spares texts without variables the lowering.
bool Parser::IsVariable(const Token &tok) const
{
    return tok.kind == Token::Parameter && !variableSlots_.isEmpty() && variableSlots_.contains(Lowered(tok.text));
}

// Gives a value the declared type of its slot, which must therefore be in out_.variables before
// the call. A slot whose type is still Unknown takes the value uncast. A string literal meeting a
// date variable is also marked to be bound in the stored date form.
QString Parser::AsVariable(int slot, const Expr &value)
{
    const TypeInfo &type = out_.variables[slot];
    if (type.valueClass == ValueClass::Unknown)
        return value.sql;
    if (type.valueClass == ValueClass::Date && value.stringLiteral)
        UseLiteralAs(value, LiteralUse::Date);
    return CastTo(type, value, QString());
}

Step Parser::BatchStep(Step::Kind kind, const QString &sql)
{
    Step s = SqlStep(sql);
    s.kind = kind;
    return s;
}

// Returns false with no token consumed, so the caller can still try its other statements. SET is
// taken only before a known variable; other SET statements are left alone.
bool Parser::BatchStatement(std::vector<Step> &steps)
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
        // tok was taken before p_ moved on, so it still tells BREAK from CONTINUE.
        steps.push_back(BatchStep(tok.Is("BREAK") ? Step::Break : Step::Continue));
    } else if (tok.Is("RETURN")) {
        ++p_;
        // A value is read only when the next token cannot begin another statement. Its SQL is
        // dropped, but it has to be parsed for p_ to get past it.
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

// One DECLARE makes one SELECT with a column for each variable, and s.variables lists the slots in
// the same order. DECLARE @a int = 1, @b int gives two columns, the second NULL, for the slots of
// @a and @b.
Step Parser::Declare()
{
    Expect("DECLARE");
    Step s = BatchStep(Step::SetVariables);
    QStringList values;
    do {
        // The name must already have a slot when its DECLARE is parsed; this method looks slots up
        // and fills in their types.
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
        // Stored before the initial value is parsed, because AsVariable reads the slot's type from
        // here.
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

Step Parser::SetVariable()
{
    Expect("SET");
    const Token &variable = Cur();
    const int slot = Slot(variable);
    ++p_;
    QString op;
    // A compound assignment arrives as two operator tokens: in SET @n += 2 the current one is '+'
    // and the next '='. The value then becomes @n + 2, cast to the type of @n.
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

Step Parser::Try()
{
    Expect("BEGIN");
    Expect("TRY");
    Step s = BatchStep(Step::Try);
    auto block = [&](const char *word, std::vector<Step> &into) {
        // Only END followed by the block's own word closes it. If the text runs out first, the
        // loop stops and Expect refuses it. An empty block leaves no steps.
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

Step Parser::Raiserror()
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
    // The options are read and leave no trace in the step.
    if (Accept("WITH"))
        do
            Name();
        while (AcceptPunct(','));
    // The row is message, severity, state, number, then the message's arguments, with the first
    // four columns as in Throw. RAISERROR('x %d', 16, 1, 7) gives 'x %d', 16, 1, 50000, 7.
    values.insert(3, QStringLiteral("50000"));
    Step s = BatchStep(Step::Raise, QStringLiteral("SELECT ") + values.join(QStringLiteral(", ")));
    s.name = QStringLiteral("RAISERROR");
    return s;
}

Step Parser::Throw()
{
    Expect("THROW");
    Step s = BatchStep(Step::Raise);
    s.name = QStringLiteral("THROW");
    // THROW without values is recognised by what follows it: a ';', the END of its block or the
    // end of the text. The step then carries no values.
    if (AtEnd() || Cur().IsPunct(';') || Cur().Is("END"))
        return s;
    Scope scope;
    const QString number = Expression(&scope).sql;
    ExpectPunct(',');
    const QString message = Expression(&scope).sql;
    ExpectPunct(',');
    const QString state = Expression(&scope).sql;
    // THROW 50001, 'x', 1 gives 'x', 16, 1, 50001: severity is fixed and the number moves last.
    // All three texts are filled in by one arg call, so a %1 inside the message is not replaced in
    // turn.
    s.sql = QStringLiteral("SELECT %1, 16, %2, %3").arg(message, state, number);
    return s;
}

// The comparison is exact, so the name must come in upper case. For another name the empty result
// leaves the call to the caller.
std::optional<Expr> Parser::Caught(const QString &name)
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

// The row has a single column, the text to run, whereas ExecuteSql gives at least two.
Step Parser::DynamicExec()
{
    ExpectPunct('(');
    Scope scope;
    Step s = BatchStep(Step::Dynamic, QStringLiteral("SELECT ") + Expression(&scope).sql);
    ExpectPunct(')');
    return s;
}

// The row holds the text, the parameter definitions, then the values. procedureArgs runs parallel
// to the values from the third column on, with an empty name for one given by position: after text
// and definitions, 1, @b = 2 gives "" and "@b".
Step Parser::ExecuteSql()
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
    // Keeps the definitions column present when only the text is given.
    if (values.size() == 1)
        values << QStringLiteral("''");
    s.sql = QStringLiteral("SELECT ") + values.join(QStringLiteral(", "));
    s.attach = attach_;
    attach_.clear();
    return s;
}

// Expects p_ to be past the EXEC keyword already. Of a qualified name only the last part is kept.
Step Parser::Exec()
{
    if (Cur().IsPunct('('))
        return DynamicExec();
    Step s;
    s.kind = Step::Procedure;
    QStringList parts;
    parts << Name();
    while (Cur().IsPunct('.')) {
        ++p_;
        // In db..name the schema is left out; the loop comes round again to step over the second
        // dot.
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
    // An entry without a value marks a parameter left out. With @a, @b = 2, @c = 3 declared, EXEC
    // p 1, @c = 5 fills the first and third, and the last loop gives the second its default.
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
            // Makes room for more arguments than are declared, or for all of them when none is.
            if (position >= static_cast<int>(args.size()))
                args.resize(position + 1);
            // Tried first, so that the word default is not passed as text by the bare name case
            // below. That case also needs the argument to end right after the name; otherwise it
            // is parsed as an expression.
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

} // namespace qvn::sql::translator
