// The translator's expressions: operators by precedence, comparisons with the server's
// collation and types, exact decimal arithmetic, the primaries, function calls, CASE and casts.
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

// A higher number binds tighter, and -1 means that the token does not continue an expression. The
// gaps are used by the callers: 3 reads the operand of NOT, which takes in a comparison but stops
// at AND, 5 reads a side of a comparison, and 8 reads the operand of a sign, above all binary
// operators.
int Parser::Precedence(const Token &tok)
{
    if (tok.Is("OR"))
        return 1;
    if (tok.Is("AND"))
        return 2;
    if (tok.kind == Token::Operator) {
        const QString &o = tok.text;
        if (o == QLatin1String("*") || o == QLatin1String("/") || o == QLatin1String("%"))
            return 7;
        if (o == QLatin1String("+") || o == QLatin1String("-") || o == QLatin1String("&") || o == QLatin1String("|") ||
            o == QLatin1String("^"))
            return 6;
        return 4; // comparisons
    }
    // NOT stands here for NOT LIKE, NOT IN and NOT BETWEEN. A leading NOT is read by Unary.
    if (tok.Is("LIKE") || tok.Is("IN") || tok.Is("BETWEEN") || tok.Is("IS") || tok.Is("NOT"))
        return 4;
    return -1;
}

// Climbs by precedence: the right side is read one level higher, so in "a - b - c" it stops at the
// second minus and the loop goes on from "a - b". Arithmetic steps are gathered in a run and
// written together by Close, which keeps long sums from nesting one call a term.
Expr Parser::Binary(const Scope *scope, int minPrec, int weight)
{
    const Nesting nesting(*this, weight);
    // The token where the left side begins. Predicate needs it to read the left side of a LIKE
    // again from the tokens.
    const size_t from = p_;
    Expr left = Unary(scope);
    Run run;
    for (;;) {
        const Token &op = Cur();
        const int prec = Precedence(op);
        if (prec < 0 || prec < minPrec ||
            (op.Is("NOT") && !(Peek().Is("LIKE") || Peek().Is("IN") || Peek().Is("BETWEEN")))) {
            // While a run is open, left has the type of the result but no text, as the texts are
            // in the run's operands. So the run must be closed before left is returned or used in
            // a condition.
            Close(run, left);
            return left;
        }
        ++p_;
        if (op.Is("OR") || op.Is("AND")) {
            Close(run, left);
            Expr right = Binary(scope, prec + 1, kRightSide);
            QString sql = std::move(left.sql); // appended in place: a long row of conditions costs its length
            sql += QLatin1Char(' ') + op.text.toUpper() + QLatin1Char(' ') + right.sql;
            left = Plain(sql, TypeOf(ValueClass::Integer));
            continue;
        }
        // A comparison gives a condition, not a number, so the run before it ends here and the
        // next arithmetic step starts a new one.
        if (prec == 4) {
            Close(run, left);
            left = Predicate(scope, std::move(left), op, from);
            continue;
        }
        Expr right = Binary(scope, prec + 1, kRightSide);
        Extend(run, left, op.text, right);
    }
}

// The result has its text and type and nothing else: it counts as neither a column nor a literal
// nor a parameter, whatever it was built from.
Expr Parser::Plain(const QString &sql, const TypeInfo &type)
{
    Expr e;
    e.sql = sql;
    e.type = type;
    return e;
}

// Lets the type of a decide how the literal b is read: beside a date column the text '20240131'
// becomes a date, beside a decimal '1.5' becomes a decimal if it is numeric. It works in one
// direction, so callers that do not know the side of the literal call it twice.
void Parser::Meet(const Expr &a, const Expr &b, bool numbersAsDays)
{
    // Parameters count as text literals here, since Primary marks them so. A number is read as a
    // day only if it was lifted out of the text.
    if ((b.stringLiteral || (numbersAsDays && b.numberLiteral && b.lifted >= 0)) &&
        a.type.valueClass == ValueClass::Date)
        UseLiteralAs(b, LiteralUse::Date); // a number is a day number: "FechaBaja < 1"
    else if (b.stringLiteral && IsNumeric(a.type))
        UseLiteralAs(b, a.type.valueClass == ValueClass::Decimal ? LiteralUse::DecimalIfNumeric
                                                                 : LiteralUse::NumberIfNumeric);
}

// Turns a text that meets numbers into a number, so that '10' and 9 compare as 10 and 9 and not as
// texts. Text literals are left to Meet. The expression is changed in place, so this must come
// before the tests that look at its type.
void Parser::NumberedText(Expr &text, const std::vector<const Expr *> &numbers)
{
    if (!text.type.IsText() || text.stringLiteral)
        return;
    const Expr *widest = nullptr;
    // An integer gives way to any later number, while a decimal or float once found stays. For an
    // INT and a DECIMAL the decimal is taken in either order.
    for (const Expr *number : numbers)
        if (!number->null && IsNumeric(number->type) && (!widest || widest->type.valueClass == ValueClass::Integer))
            widest = number;
    if (!widest)
        return;
    // For a decimal the text is converted as a float, but the expression is then given the
    // decimal's own type.
    text.sql =
        CastTo(widest->type.valueClass == ValueClass::Integer ? TypeOf(ValueClass::Integer) : TypeOf(ValueClass::Float),
               text, QString());
    text.type = widest->type;
    // The converted value is no longer the column itself, so it must not be taken for one with a
    // stored shape or a collation of its own.
    text.column = false;
}

// Gives the left side of a comparison, with the server's collation added where nothing else
// decides. One side is enough, since SQLite applies a COLLATE on either operand to the whole
// comparison.
QString Parser::Collated(const Expr &left, const Expr &right)
{
    if (left.collated || right.collated)
        return left.sql; // a COLLATE written on either side decides
    // A text column is compared by its own collation, and numbers and dates need none. That leaves
    // computed texts, literals and values of unknown type.
    const bool textColumn = (left.column && left.type.IsText()) || (right.column && right.type.IsText());
    if (textColumn || IsNumeric(left.type) || IsNumeric(right.type) || left.type.valueClass == ValueClass::Date ||
        right.type.valueClass == ValueClass::Date)
        return left.sql;
    if (left.column && left.type.valueClass == ValueClass::Unknown)
        return left.sql;
    return QLatin1Char('(') + left.sql + QLatin1Char(')') + kCollate;
}

// Tells whether a comparison must go through qvn_dcmp: at least one side is a decimal, both are
// numbers and neither is NULL.
bool Parser::ExactComparison(const Expr &left, const Expr &right)
{
    const auto decimal = [](const Expr &e) { return e.type.valueClass == ValueClass::Decimal; };
    if (!decimal(left) && !decimal(right))
        return false;
    // A stored decimal column is compared as it stands. A function around it would also keep
    // SQLite from using an ordinary index on the column.
    if (StoredDecimal(left) || StoredDecimal(right))
        return false;
    return IsNumeric(left.type) && IsNumeric(right.type) && !left.null && !right.null;
}

// The same question for BETWEEN, IN and CASE, where one value meets several and no single function
// call can replace the operator. Each value is then written as a key that SQLite compares itself.
bool Parser::KeyedComparison(const Expr &first, const std::vector<const Expr *> &others)
{
    const auto decimal = [](const Expr &e) { return e.type.valueClass == ValueClass::Decimal; };
    if (StoredDecimal(first))
        return false;
    bool entered = decimal(first);
    for (const Expr *e : others) {
        // One value that is not a number rules out keys for the whole list, because all values
        // must be written in the same form. A NULL among them does no harm.
        if (!e->null && !IsNumeric(e->type))
            return false;
        entered = entered || decimal(*e);
    }
    return entered && IsNumeric(first.type) && !first.null;
}

// The collation goes on the first value only, since SQLite takes the collation of IN, BETWEEN and
// CASE from the left operand.
QString Parser::KeyedFirst(const Expr &e)
{
    return DecimalKey(e) + QStringLiteral(" COLLATE ") + QLatin1String(kDecimalCollationName);
}

// Writes one condition. On entry the position is behind op, and leftFrom is the first token of the
// left side. The operands are read at level 5, so they take in arithmetic but stop at the next
// comparison, AND or OR.
Expr Parser::Predicate(const Scope *scope, Expr left, const Token &op, size_t leftFrom)
{
    const size_t opAt = p_ - 1;
    const TypeInfo boolean = TypeOf(ValueClass::Integer);
    bool negate = false;
    const Token *word = &op;
    // Binary let NOT through only before LIKE, IN or BETWEEN, so the token after it is the real
    // operator.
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
        const size_t patternAt = p_;
        Expr pattern = Binary(scope, 5, kRightSide);
        QString sql = left.sql + notText + QStringLiteral(" LIKE ") + pattern.sql;
        if (Accept("ESCAPE"))
            return Plain(sql + QStringLiteral(" ESCAPE ") + Binary(scope, 5, kRightSide).sql, boolean);
        // The candidates narrow the rows first and LIKE still decides, so both are joined by AND.
        // Under NOT they would drop rows that belong in the result, and a pattern of more than one
        // token is not looked at.
        if (!negate && p_ == patternAt + 1)
            if (const QString candidates = WordCandidates(scope, leftFrom, opAt, patternAt); !candidates.isEmpty())
                sql = QLatin1Char('(') + candidates + QStringLiteral(" AND ") + sql + QLatin1Char(')');
        return Plain(sql, boolean);
    }
    if (word->Is("BETWEEN")) {
        Expr low = Binary(scope, 5, kRightSide);
        // This AND belongs to BETWEEN. The lower bound was read at level 5 and so stopped in front
        // of it.
        Expect("AND");
        Expr high = Binary(scope, 5, kRightSide);
        // Both bounds take their reading from the left side. The third call serves a literal on
        // the left, as in '20240131' BETWEEN two date columns.
        Meet(left, low);
        Meet(left, high);
        Meet(low, left);
        // Runs before KeyedComparison because it can turn the left side from a text into a number,
        // which changes the answer.
        NumberedText(left, {&low, &high});
        if (KeyedComparison(left, {&low, &high}))
            return Plain(KeyedFirst(left) + notText + QStringLiteral(" BETWEEN ") + DecimalKey(low) +
                             QStringLiteral(" AND ") + DecimalKey(high),
                         boolean);
        return Plain(Collated(left, low) + notText + QStringLiteral(" BETWEEN ") + low.sql + QStringLiteral(" AND ") +
                         high.sql,
                     boolean);
    }
    if (word->Is("IN")) {
        ExpectPunct('(');
        QString list;
        Expr first;
        if (Cur().Is("SELECT") || Cur().Is("WITH")) {
            // The inner scope points to the outer one, so the subquery can name columns of the
            // statement around it.
            Scope inner;
            inner.parent = scope;
            list = Query(&inner, nullptr);
            // the subquery's one column keyed too, named by a CTE of its own; a DECIMAL column selected as it
            // is keyed as well where the first side would make its long values doubles by its affinity
            TypeInfo type = lastResultTypes_.size() == 1 ? lastResultTypes_[0] : TypeInfo();
            if (type.valueClass == ValueClass::Unknown && lastItems_.size() == 1)
                type = lastItems_[0].column;
            const Expr column = Plain(QString(), type);
            NumberedText(left, {&column});
            if (KeyedComparison(left, {&column})) {
                ExpectPunct(')');
                // The subquery's values are keyed row by row to match the key on the left. The
                // list could not be wrapped in place, as its select item may be anything.
                return Plain(
                    QStringLiteral("%1%2 IN (WITH \"__qvn_in\"(v) AS (%3) SELECT qvn_dkey(v) FROM \"__qvn_in\")")
                        .arg(KeyedFirst(left), notText, list),
                    boolean);
            }
        } else {
            std::vector<Expr> items;
            do {
                // The items are kept as expressions until the list is complete, since one decimal
                // among them decides how all of them are written.
                items.push_back(Expression(scope, kArgument));
                Meet(left, items.back());
            } while (AcceptPunct(','));
            first = items.front();
            std::vector<const Expr *> others;
            for (const Expr &item : items)
                others.push_back(&item);
            NumberedText(left, others);
            if (IsNumeric(left.type)) // a text literal of the list then meets a number too
                for (const Expr &item : items)
                    Meet(left, item);
            const bool keyed = KeyedComparison(left, others);
            QStringList sqls;
            for (const Expr &item : items)
                sqls << (keyed ? DecimalKey(item) : item.sql);
            list = sqls.join(QStringLiteral(", "));
            if (keyed) {
                ExpectPunct(')');
                return Plain(KeyedFirst(left) + notText + QStringLiteral(" IN (") + list + QLatin1Char(')'), boolean);
            }
        }
        // Reached by an unkeyed subquery and an unkeyed list. The keyed forms take their closing
        // parenthesis and return before this.
        ExpectPunct(')');
        // For a list the first item decides about the collation. For a subquery first is still
        // empty, so the left side decides alone.
        return Plain(Collated(left, first) + notText + QStringLiteral(" IN (") + list + QLatin1Char(')'), boolean);
    }
    if (word->kind != Token::Operator)
        Fail(QStringLiteral("near '%1'").arg(word->text));
    QString o = word->text;
    // SQLite has no "!<" and "!>". Not less than is the same as at least, and not greater than the
    // same as at most.
    if (o == QLatin1String("!="))
        o = QStringLiteral("<>");
    else if (o == QLatin1String("!<"))
        o = QStringLiteral(">=");
    else if (o == QLatin1String("!>"))
        o = QStringLiteral("<=");
    Expr right = Binary(scope, 5, kRightSide);
    // The literal can be on either side, so each side is read by the type of the other. The texts
    // follow, as NumberedText changes the types that ExactComparison tests.
    Meet(left, right);
    Meet(right, left);
    NumberedText(left, {&right});
    NumberedText(right, {&left});
    // qvn_dcmp answers below, at or above zero, so the operator is kept and set against 0: "a * 2
    // >= b" becomes "qvn_dcmp(a * 2, b) >= 0", with the product in its own written form.
    if (ExactComparison(left, right))
        return Plain(QStringLiteral("qvn_dcmp(%1, %2) %3 0").arg(left.sql, right.sql, o), boolean);
    // Noted only here, where the marker is written once and bare beside the operator. The count in
    // GiveComparisonsToBinder depends on one note for one written use.
    NoteDecimalComparison(left, right);
    NoteDecimalComparison(right, left);
    return Plain(Collated(left, right) + QLatin1Char(' ') + o + QLatin1Char(' ') + right.sql, boolean);
}

// Precision and scale of a type that calculates exactly with decimals, or nothing for texts,
// dates, floats and unknown types. A decimal without a written size has 18 digits.
std::optional<std::pair<int, int>> Parser::DecimalShape(const TypeInfo &t)
{
    switch (t.valueClass) {
    case ValueClass::Decimal:
        if (t.name == QLatin1String("money"))
            return std::pair(19, 4);
        return std::pair(t.size > 0 ? t.size : 18, t.scale);
    case ValueClass::Integer:
        // The digits of the type's largest value: 32767 has 5, 255 has 3 and 2147483647 has 10.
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

// Works out an operation with at least one decimal side: the function to call and the precision
// and scale of its result. Nothing is returned when a side is a float, text or date, and
// OperationOf then looks for another form.
std::optional<Parser::Operation> Parser::DecimalOperation(QChar op, const Expr &l, const Expr &r)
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
    // -1 stands for a scale that is not known. It is passed on to the function as it is.
    int scale = -1;
    // A quotient needs a scale, so an unknown side counts as 18 digits without decimals. The other
    // operators leave the result's scale unknown in that case.
    if (op == u'/') {
        left = left.value_or(std::pair(18, 0));
        right = right.value_or(std::pair(18, 0));
    }
    if (left && right) {
        const auto [p1, s1] = *left;
        const auto [p2, s2] = *right;
        int p = 0, s = 0;
        // For decimal(10, 2) and decimal(5, 3) a product has 10 + 5 + 1 = 16 digits and 2 + 3 = 5
        // decimals. A quotient has max(6, 2 + 5 + 1) = 8 decimals and 10 - 2 + 3 + 8 = 19 digits.
        // A sum has 3 decimals and max(8, 2) + 3 + 1 = 12 digits.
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
        // Past 38 digits the decimals give way to the integral part, but not below 6 if there were
        // as many. decimal(30, 10) * decimal(20, 10) gives 51 digits with 20 decimals. The
        // integral part is 31, so the scale drops to 7 and the result is decimal(38, 7).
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
    Operation o;
    o.form = Run::Decimal;
    o.op = QLatin1String(op == u'+' ? "qvn_dadd" : op == u'-' ? "qvn_dsub" : op == u'*' ? "qvn_dmul" : "qvn_ddiv");
    o.sign = op;
    o.scale = scale;
    o.result = Plain(QString(), type);
    // The result's scale is trusted later only if it is known for both sides: a decimal side must
    // be a column or itself scaled, while an integer side has no decimals to doubt.
    o.result.scaled = scale >= 0 && (l.column || l.scaled || l.type.valueClass != ValueClass::Decimal) &&
                      (r.column || r.scaled || r.type.valueClass != ValueClass::Decimal);
    return o;
}

// Chooses how one step is written: an exact decimal function, the operator itself, or a general
// function that looks at the values when it runs. It reads only types and flags, so it works while
// the text of the left side is still held in an open run.
Parser::Operation Parser::OperationOf(const QString &op, const Expr &l, const Expr &r)
{
    const ValueClass a = l.type.valueClass, b = r.type.valueClass;
    const bool ints = a == ValueClass::Integer && b == ValueClass::Integer;
    if (op.size() == 1 && QStringLiteral("+-*/").contains(op))
        if (auto exact = DecimalOperation(op[0], l, r))
            return *exact;
    Operation o;
    const auto infix = [&](const QString &sqlOp, const TypeInfo &type) {
        o.form = Run::Infix;
        o.op = sqlOp;
        o.result = Plain(QString(), type);
        return o;
    };
    // The sign is kept beside the function name, because a run of several steps is written as one
    // qvn_chain call that takes signs instead of names.
    const auto call = [&](const char *fn, const TypeInfo &type) {
        o.form = Run::Generic;
        o.op = QLatin1String(fn);
        o.sign = op[0];
        o.result = Plain(QString(), type);
        return o;
    };
    if (op == QLatin1String("+")) {
        // Two texts are joined, which SQLite writes as "||". Its "+" would turn both into numbers.
        if (a == ValueClass::Text && b == ValueClass::Text)
            return infix(QStringLiteral("||"), l.type);
        if (ints)
            return infix(op, l.type);
        // Here a number beside a date is a count of days to add, so it must not be read as a day
        // of its own. That is what the false asks for.
        Meet(l, r, false);
        Meet(r, l, false);
        // A date stays a date whatever is added to it. A text with a number gives the number's
        // type, since the text is read as a number, and a text with an unknown stays a text.
        TypeInfo type = a == ValueClass::Date || b == ValueClass::Date ? TypeOf(ValueClass::Date)
                        : a == ValueClass::Text || b == ValueClass::Text
                            ? (IsNumeric(l.type)   ? l.type
                               : IsNumeric(r.type) ? r.type
                                                   : TypeOf(ValueClass::Text))
                            : Wider(l.type, r.type);
        return call("qvn_add", type);
    }
    if (op == QLatin1String("-")) {
        if (ints)
            return infix(op, l.type);
        return call("qvn_sub", a == ValueClass::Date ? TypeOf(ValueClass::Date) : Wider(l.type, r.type));
    }
    if (op == QLatin1String("*")) {
        if (ints)
            return infix(op, l.type);
        return call("qvn_mul", Wider(l.type, r.type));
    }
    // Division goes to a function even for two integers, whose result keeps the left one's type.
    // It is therefore never part of an infix run.
    if (op == QLatin1String("/"))
        return call("qvn_div", ints ? l.type : Wider(l.type, r.type));
    return infix(op, TypeOf(ValueClass::Integer));
}

// One operation outside a longer row, made of a run with a single step, so that it is written just
// as Binary would write it.
Expr Parser::Arithmetic(const QString &op, const Expr &l, const Expr &r)
{
    Run run;
    Expr e = l;
    Extend(run, e, op, r);
    Close(run, e);
    return e;
}

// Adds a step to the run. Decimal a + b - c with two decimals is held as a, '+', b, 2, '-', c, 2:
// the first operand, then sign, operand and scale for each step. A generic run leaves out the
// scales, and an infix run holds operands alone.
void Parser::Extend(Run &run, Expr &left, const QString &op, const Expr &right)
{
    Operation o = OperationOf(op, left, right);
    // Infix operands share one operator, so a new operator starts a new run there: "a + b & c"
    // closes to "(a + b)" first, and SQLite's different precedence for "&" cannot regroup it. The
    // function forms carry their signs and may mix operators.
    if (run.steps == 0 || o.form != run.form || (o.form == Run::Infix && o.op != run.op)) {
        // Closing puts the finished text into left.sql, which then becomes the first operand of
        // the new run.
        Close(run, left);
        run.form = o.form;
        run.op = o.op;
        run.operands = QStringList{left.sql};
    }
    if (o.form != Run::Infix)
        run.operands << QuoteLiteral(QString(o.sign));
    run.operands << right.sql;
    if (o.form == Run::Decimal)
        run.operands << QString::number(o.scale);
    ++run.steps;
    // Left now has the result's type and an empty text, until Close fills it in.
    left = std::move(o.result);
}

namespace {

// SQLite's bounds on one statement: a call's arguments (127, some kept for the run's own), and the depth
// of an expression (1000), which a row of infix operators takes one level a term of.
constexpr int kCallArguments = 100;
constexpr int kInfixTerms = 200;

// A call of the arguments, which a balanced tree of qvn_items calls holds past kCallArguments.
QString Packed(const QString &fn, QStringList args)
{
    // 250 arguments become three qvn_items calls of 100, 100 and 50, and the outer call takes
    // those three. The loop repeats if there are still more than 100 groups.
    while (args.size() > kCallArguments) {
        QStringList items;
        for (qsizetype i = 0; i < args.size(); i += kCallArguments)
            items << QStringLiteral("qvn_items(") + args.mid(i, kCallArguments).join(QStringLiteral(", ")) +
                         QLatin1Char(')');
        args = std::move(items);
    }
    return fn + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Operands of one infix operator: one flat row up to kInfixTerms; past it a subtraction is one qvn_chain
// call, and an associative operator a balanced tree of rows.
QString Infix(const QString &op, QStringList operands)
{
    const QString joint = QLatin1Char(' ') + op + QLatin1Char(' ');
    // A subtraction cannot be split into groups, as (a - b) - (c - d) is not a - b - c - d. The
    // chain function works through it from left to right, with the same layout of signs and
    // operands as a generic run.
    if (operands.size() > kInfixTerms && op == QLatin1String("-")) {
        QStringList args{operands.first()};
        for (qsizetype i = 1; i < operands.size(); ++i)
            args << QStringLiteral("'-'") << operands[i];
        return Packed(QStringLiteral("qvn_chain"), std::move(args));
    }
    const bool associative = op == QLatin1String("+") || op == QLatin1String("*") || op == QLatin1String("||") ||
                             op == QLatin1String("&") || op == QLatin1String("|");
    // Grouping does not change the result of these operators. 450 terms become rows of 200, 200
    // and 50 in parentheses, so the depth is about 200 plus the few rows and not 450.
    while (associative && operands.size() > kInfixTerms) {
        QStringList rows;
        for (qsizetype i = 0; i < operands.size(); i += kInfixTerms)
            rows << QLatin1Char('(') + operands.mid(i, kInfixTerms).join(joint) + QLatin1Char(')');
        operands = std::move(rows);
    }
    // The outer parentheses are needed, as the row can become an operand of an operator that binds
    // tighter.
    return QLatin1Char('(') + operands.join(joint) + QLatin1Char(')');
}

} // namespace

// Writes the pending run into left.sql and empties it. Without a pending step it does nothing, so
// callers need not ask first.
void Parser::Close(Run &run, Expr &left)
{
    if (run.steps == 0)
        return;
    const QStringList &args = run.operands;
    switch (run.form) {
    case Run::Infix:
        left.sql = Infix(run.op, run.operands);
        break;
    case Run::Generic:
        // With one step the function's name already says the operation, so args[1], the quoted
        // sign, is skipped. Several steps need the signs, and all operands go to the chain.
        left.sql = run.steps == 1
                       ? run.op + QLatin1Char('(') + args[0] + QStringLiteral(", ") + args[2] + QLatin1Char(')')
                       : Packed(QStringLiteral("qvn_chain"), run.operands);
        left.call = left.sql;
        break;
    case Run::Decimal:
        // Here args[3] is the scale of the single step, as in "qvn_dmul(a, b, 4)". Only this form
        // is kept in decimalCall, to which ShapedValueSql may add a column's shape. A chain gets
        // the shape from a call around it.
        if (run.steps == 1) {
            left.sql = run.op + QLatin1Char('(') + args[0] + QStringLiteral(", ") + args[2] + QStringLiteral(", ") +
                       args[3] + QLatin1Char(')');
            left.decimalCall = left.sql;
        } else {
            left.sql = Packed(QStringLiteral("qvn_dchain"), run.operands);
        }
        // Lets Group see that the text is one whole call and leave out the parentheses.
        left.call = left.sql;
        break;
    case Run::None:
        break;
    }
    run = Run();
}

// The type of a result with mixed sides: a float wins over a decimal and a decimal over the rest,
// the left one if both are decimals. An integer beside an unknown stays unknown, since the other
// value may turn out to be wider.
TypeInfo Parser::Wider(const TypeInfo &a, const TypeInfo &b)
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

// Reads what can stand before an operand: NOT, a sign, EXISTS, and COLLATE behind it.
Expr Parser::Unary(const Scope *scope)
{
    if (Accept("NOT")) {
        // Level 3 takes a whole comparison: "NOT a = 1 AND b = 2" negates only "a = 1".
        Expr e = Binary(scope, 3, kExpression);
        return Plain(QStringLiteral("NOT ") + e.sql, TypeOf(ValueClass::Integer));
    }
    if (Cur().IsOp("-") || Cur().IsOp("+") || Cur().IsOp("~")) {
        const QString op = Cur().text;
        ++p_;
        // No binary operator reaches level 8, so the sign takes one operand: "-a * b" is (-a) * b.
        // A plus is dropped, and its operand keeps everything known about it.
        Expr e = Binary(scope, 8, kArgument);
        if (op == QLatin1String("+"))
            return e;
        Expr r = e;
        // SQLite negates a decimal's exact text as a double: a literal past 15 digits (held as its
        // text) and a computed decimal are negated exactly
        const bool exact = op == QLatin1String("-") && e.type.valueClass == ValueClass::Decimal &&
                           (!e.numberLiteral || e.type.size > 15);
        // The -1 passes the scale on as unknown, as for a computed decimal in DecimalOperation.
        r.sql = exact ? QStringLiteral("qvn_dsub(0, %1, -1)").arg(e.sql) : op + e.sql;
        // A decimal column's scale is known from its type. This is noted before the column flag
        // goes, as later steps accept either of the two.
        r.scaled = e.scaled || (e.column && e.type.valueClass == ValueClass::Decimal);
        r.column = false;
        r.derived = false;
        // An exactly negated literal is now a function call, so it no longer counts as a number
        // written in the text.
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
    // A written COLLATE decides the comparison, and the flag keeps Collated from adding a second
    // one. The value also stops being a column, so it is not treated as one stored in a known
    // shape.
    if (Accept("COLLATE")) {
        e.sql = QLatin1Char('(') + e.sql + QLatin1Char(')') + CollateClause(Name());
        e.collated = true;
        e.column = false;
    }
    return e;
}

// Reads one operand by the kind of its first token. A token that cannot begin an operand leaves
// the switch and is refused at the end, as is the end of the text.
Expr Parser::Primary(const Scope *scope)
{
    const Token &tok = Cur();
    switch (tok.kind) {
    case Token::Number: {
        const size_t at = p_++;
        Expr e;
        e.numberLiteral = true;
        // Literal may leave the number in the text or lift it out into a parameter. In the second
        // case e.lifted gets its index, which Meet and MarkerIndex test for.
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
        // A variable has a declared type, unlike a parameter from outside, whose type is unknown
        // until it is bound.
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
            // Tried first. When it gives nothing, the position must still be on the opening
            // parenthesis, because Group steps over it.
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

// A parenthesis holds a scalar subquery, a list of values or a single expression. Each comes out
// as one operand.
Expr Parser::Group(const Scope *scope)
{
    ++p_;
    if (Cur().Is("SELECT") || Cur().Is("WITH")) {
        Scope inner;
        inner.parent = scope;
        QString q = Query(&inner, nullptr);
        ExpectPunct(')');
        TypeInfo type = lastResultTypes_.size() == 1 ? lastResultTypes_[0] : TypeInfo();
        if (type.valueClass == ValueClass::Unknown && lastItems_.size() == 1)
            type = lastItems_[0].column; // a column selected as it is: qvn_one's value no longer carries its affinity
        // With a query known to give one row the test for a second one is not needed, and the
        // subquery is written plainly.
        if (queryOneRow_)
            return Plain(QLatin1Char('(') + q + QLatin1Char(')'), type);
        // SQLite takes a scalar subquery's first row; the server refuses a second one, which two rows read tell
        return Plain(QStringLiteral("(WITH \"__qvn_one\"(v) AS (%1) SELECT qvn_one(v) FROM "
                                    "(SELECT v FROM \"__qvn_one\" LIMIT 2))")
                         .arg(q),
                     type);
    }
    Expr e = Expression(scope, kParenthesis);
    // Several expressions in one pair of parentheses are written as a row of values, which has no
    // single type.
    QStringList more;
    while (AcceptPunct(','))
        more << Expression(scope, kArgument).sql;
    ExpectPunct(')');
    if (!more.isEmpty())
        return Plain(QLatin1Char('(') + e.sql + QStringLiteral(", ") + more.join(QStringLiteral(", ")) +
                         QLatin1Char(')'),
                     TypeInfo());
    if ((!e.decimalCall.isEmpty() && e.sql == e.decimalCall) || (!e.call.isEmpty() && e.sql == e.call))
        return e; // a call needs no parentheses, and a column it is written to takes its shape from it
    // A copy keeps the flags, so "(Price)" still counts as the column Price with its stored shape.
    Expr r = e;
    r.sql = QLatin1Char('(') + e.sql + QLatin1Char(')');
    return r;
}

// The server's @@ variables that have a counterpart here, by name without the "@@". Any other is
// refused.
Expr Parser::Variable(const QString &name)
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

// Reads NULL, CASE, a function call or a column name. The name's parts are gathered first, since
// only the token after them tells a call from a column.
Expr Parser::NameOrCall(const Scope *scope)
{
    if (Cur().Is("NULL")) {
        ++p_;
        Expr e = Plain(QStringLiteral("NULL"), TypeInfo());
        // NULL has no type of its own. The flag keeps it from being padded, converted to a
        // column's shape or compared as a number.
        e.null = true;
        return e;
    }
    if (Cur().Is("CASE"))
        return Case(scope);
    QStringList parts;
    parts << Name();
    while (Cur().IsPunct('.')) {
        ++p_;
        // An empty part between two dots, as in "db..T", is skipped.
        if (Cur().IsPunct('.'))
            continue;
        parts << Name();
    }
    // The last part must be a plain word: a quoted name before a parenthesis is not a call. The
    // parts before it are dropped, so "dbo.Fn(1)" calls Fn.
    if (Cur().IsPunct('(') && parts.size() <= 3 && t_[p_ - 1].kind == Token::Word)
        return Call(scope, parts.last());
    bool derived = false;
    if (parts.size() == 1) {
        // A name that is not found is still written as a column, with its type unknown, and is
        // left for SQLite to resolve.
        const TypeInfo *type = FindColumn(scope, QString(), parts[0], &derived);
        Expr e = Plain(QuoteName(parts[0]), type ? *type : TypeInfo());
        e.column = true;
        e.derived = derived;
        return e;
    }
    const QString column = parts.last();
    // Of a longer name the last two parts are written, so "dbo.T.Col" becomes T and Col.
    const QString qualifier = parts[parts.size() - 2];
    const TypeInfo *type = FindColumn(scope, qualifier, column, &derived);
    Expr e = Plain(QuoteName(qualifier) + QLatin1Char('.') + QuoteName(column), type ? *type : TypeInfo());
    e.column = true;
    e.derived = derived;
    return e;
}

// The result takes the type of the first THEN whose type is known, or else that of ELSE. An empty
// subject text marks the form without a value after CASE, where each WHEN is a condition of its
// own.
Expr Parser::Case(const Scope *scope)
{
    Expect("CASE");
    QString sql = QStringLiteral("CASE");
    Expr subject;
    if (!Cur().Is("WHEN"))
        subject = Expression(scope, kArgument);
    TypeInfo type;
    // The branches are kept back because one decimal in the last WHEN can change how the subject
    // and all earlier WHEN values are written.
    std::vector<std::pair<Expr, QString>> branches; // WHEN value, THEN sql
    while (Accept("WHEN")) {
        Expr when = Expression(scope, kArgument);
        if (!subject.sql.isEmpty()) {
            Meet(subject, when);
            Meet(when, subject);
        }
        Expect("THEN");
        Expr then = Expression(scope, kArgument);
        if (type.valueClass == ValueClass::Unknown)
            type = then.type;
        branches.emplace_back(std::move(when), then.sql);
    }
    // The pointers are taken once the vector is complete, as adding branches could move the
    // expressions.
    std::vector<const Expr *> whens;
    for (const auto &branch : branches)
        whens.push_back(&branch.first);
    if (!subject.sql.isEmpty()) {
        NumberedText(subject, whens);
        if (IsNumeric(subject.type)) // a text literal of a WHEN then meets a number too
            for (const auto &branch : branches)
                Meet(subject, branch.first);
    }
    const bool keyed = !subject.sql.isEmpty() && KeyedComparison(subject, whens);
    if (!subject.sql.isEmpty())
        sql += QLatin1Char(' ') + (keyed ? KeyedFirst(subject) : subject.sql);
    for (const auto &[when, then] : branches)
        sql += QStringLiteral(" WHEN ") + (keyed ? DecimalKey(when) : when.sql) + QStringLiteral(" THEN ") + then;
    if (Accept("ELSE")) {
        Expr otherwise = Expression(scope, kArgument);
        if (type.valueClass == ValueClass::Unknown)
            type = otherwise.type;
        sql += QStringLiteral(" ELSE ") + otherwise.sql;
    }
    Expect("END");
    return Plain(sql + QStringLiteral(" END"), type);
}

// A length or scale in a type: one number, or MAX.
QString Parser::TypeArgument()
{
    if (Cur().kind != Token::Number && !Cur().Is("MAX"))
        Fail(QStringLiteral("expected a length near %1").arg(Here()));
    return t_[p_++].text;
}

TypeInfo Parser::TargetType(QString *text)
{
    QString name = Name();
    // Takes in the second word of names such as DOUBLE PRECISION and CHARACTER VARYING.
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
    // The server cuts a CAST or CONVERT to a text type without a length at 30 characters.
    if (type.valueClass == ValueClass::Text && args.isEmpty())
        type.size = 30;
    return type;
}

// Writes a conversion as a qvn_convert call with the target's name, size and scale, the style, and
// a code for where the value came from. The function sees only a value when it runs, so what is
// known of the source type has to travel in that last argument.
QString Parser::CastTo(const TypeInfo &type, const Expr &value, const QString &style)
{
    const bool decimal = value.type.valueClass == ValueClass::Decimal;
    // an INT, SMALLINT or TINYINT too long for its text becomes '*' (-4); a BIGINT is cut as a text is
    const bool shortInteger =
        value.type.valueClass == ValueClass::Integer && value.type.name != QLatin1String("bigint");
    // A scale from 0 up is a decimal whose scale is known: a decimal(10, 2) column gives 2 and
    // money gives 4. -2 is a decimal of unknown scale, -3 a float, -4 an integer other than bigint
    // and -1 anything else.
    const int sourceScale = decimal && (value.column || value.scaled)
                                ? (value.type.name == QLatin1String("money") ? 4 : value.type.scale)
                            : decimal                                    ? -2
                            : value.type.valueClass == ValueClass::Float ? -3
                            : shortInteger                               ? -4
                                                                         : -1;
    return QStringLiteral("qvn_convert(%1, %2, %3, %4, %5, %6)")
        .arg(QuoteLiteral(type.name), value.sql, style.isEmpty() ? QStringLiteral("NULL") : style)
        .arg(type.size)
        .arg(type.scale)
        .arg(sourceScale);
}

// CAST, CONVERT and the functions with a date part have a grammar of their own and are read here.
// The others have their arguments read and go on to Function.
Expr Parser::Call(const Scope *scope, const QString &rawName)
{
    const QString name = rawName.toUpper();
    ExpectPunct('(');
    if (name == QLatin1String("CAST")) {
        Expr value = Expression(scope, kArgument);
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
        Expr value = Expression(scope, kArgument);
        QString style;
        if (AcceptPunct(','))
            style = Expression(scope, kArgument).sql;
        ExpectPunct(')');
        // With a style the text is to be read in that style when the statement runs, so the
        // literal is not marked as a date beforehand.
        if (type.valueClass == ValueClass::Date && value.stringLiteral && style.isEmpty())
            UseLiteralAs(value, LiteralUse::Date);
        return Scaled(Plain(CastTo(type, value, style), type));
    }
    if (name == QLatin1String("DATEADD") || name == QLatin1String("DATEDIFF") || name == QLatin1String("DATEPART") ||
        name == QLatin1String("DATENAME")) {
        // The date part is a bare word such as day, which would otherwise be looked up as a
        // column. It goes to the function as a quoted text in lower case.
        const QString part = Name().toLower();
        QStringList args;
        args << QuoteLiteral(part);
        while (AcceptPunct(',')) {
            Expr arg = Expression(scope, kArgument);
            // In DATEADD the second argument is a number and only the third a date. The part is
            // already in args, so the size is 1 at the number and 2 at the date. In the other
            // functions any text literal here is a date.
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
            // Asked before each argument with the arguments read so far as its position. The text
            // it gives goes in with an unknown type, and otherwise the argument is read as an
            // expression.
            if (auto given = DefaultArgument(rawName, static_cast<int>(args.size()), scope))
                args.push_back(Plain(*given, TypeInfo()));
            else
                args.push_back(Expression(scope, args.empty() ? kFirstArgument : kArgument));
        } while (AcceptPunct(','));
    }
    ExpectPunct(')');
    // ISNULL answers in its first value's type: a replacement text is cut (or padded) to that text's length.
    if (name == QLatin1String("ISNULL") && args.size() == 2 && args[0].type.IsText() && args[0].type.size > 0 &&
        !args[1].null)
        args[1].sql = CastTo(args[0].type, args[1], QString());
    // Must run while the position is on the token behind the closing parenthesis: Function looks
    // there for OVER, to tell a window function from an aggregate.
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

// The numeric functions that treat exact values differently. Nothing is returned for other names
// and types, and Function then writes the ordinary call.
std::optional<Expr> Parser::DecimalMath(const QString &name, const std::vector<Expr> &args, TypeInfo type, bool scaled)
{
    if (args.empty())
        return std::nullopt;
    const Expr &x = args[0];
    const bool decimal = x.type.valueClass == ValueClass::Decimal;
    const bool money = x.type.name == QLatin1String("money");
    if ((name == QLatin1String("FLOOR") || name == QLatin1String("CEILING")) && decimal) {
        // A whole number has no decimals left, but money keeps its four.
        if (!money)
            type.scale = 0;
        Expr e = Plain(QStringLiteral("qvn_d%1(%2)").arg(name.toLower(), x.sql), type);
        e.scaled = scaled;
        return e;
    }
    // Needs a known scale. The last argument is the number of digits before the point: a
    // decimal(10, 2) passes 8.
    if (name == QLatin1String("ROUND") && decimal && (x.column || x.scaled) && args.size() >= 2 && args.size() <= 3) {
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
        // A power keeps the scale of its base, while its precision grows to 38 as the value can
        // become much longer.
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
    return Plain(CastTo(integer,
                        Plain(QStringLiteral("qvn_power(%1, %2)").arg(x.sql, args[1].sql), TypeOf(ValueClass::Float)),
                        QString()),
                 integer);
}

// Finds the SQLite function for a name and the type of its result. Most names are written straight
// from the table, and those whose result depends on decimals, dates or literals leave the loop
// earlier or adjust their arguments first.
Expr Parser::Function(const QString &name, const QString &rawName, const std::vector<Expr> &args, bool distinct)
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
    // Names are matched in upper case, as Call hands them over. The third value is the code for
    // the result's type, which the switch below reads.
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
        // Noted for the query around the call. With OVER the function does not fold the rows into
        // one, so it does not count.
        if ((name == QLatin1String("COUNT") || name == QLatin1String("SUM") || name == QLatin1String("AVG") ||
             name == QLatin1String("MIN") || name == QLatin1String("MAX")) &&
            !Cur().Is("OVER"))
            aggregate_ = true;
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
            // The first argument can be NULL or a parameter without a type, so the first argument
            // with a known type decides.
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
        // A sum or average of decimal(10, 2) gives decimal(38, 2) or decimal(38, 6).
        if ((name == QLatin1String("SUM") || name == QLatin1String("AVG")) && type.valueClass == ValueClass::Decimal) {
            // the server sums decimals into decimal(38, s) and averages them with at least 6 decimals
            const int scale = type.name == QLatin1String("money") ? 4 : type.scale;
            type = TypeOf(ValueClass::Decimal);
            type.size = 38;
            type.scale = name == QLatin1String("AVG") ? std::max(scale, 6) : scale;
        }
        // MIN, MAX, ROUND, ISNULL, SUM, AVG... of a decimal of known scale have a known scale
        const bool scaled = m.result == 3 && type.valueClass == ValueClass::Decimal && !args.empty() &&
                            args[0].type.valueClass == ValueClass::Decimal && (args[0].column || args[0].scaled);
        // The scale goes along as a second argument. With DISTINCT that is not possible, as SQLite
        // allows a DISTINCT aggregate only one argument, so that form is written from the table.
        if (name == QLatin1String("AVG") && type.valueClass == ValueClass::Decimal && !distinct && args.size() == 1) {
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
            // OVER has to follow the aggregate directly. With qvn_dadd around it, it would be
            // attached to the wrong function.
            if (!Cur().Is("OVER"))
                sql = QStringLiteral("qvn_dadd(%1, 0, -1)").arg(sql);
            Expr e = Plain(sql, type);
            e.scaled = scaled;
            return e;
        }
        // Only the reading of literals is settled here. The call itself is written further down
        // from the table.
        if (name == QLatin1String("ISNULL") && args.size() == 2) {
            Meet(args[0], args[1]);
            Meet(args[1], args[0]);
        }
        if ((name == QLatin1String("YEAR") || name == QLatin1String("MONTH") || name == QLatin1String("DAY") ||
             name == QLatin1String("EOMONTH")) &&
            !args.empty())
            UseLiteralAs(args[0], LiteralUse::Date);
        // NULLIF compares by its operands' types, as '=' does: a literal in the other side's type, decimals
        // as numbers, texts under the collation
        if (name == QLatin1String("NULLIF") && args.size() == 2) {
            // Both directions, as the literal can be either argument.
            Meet(args[0], args[1]);
            Meet(args[1], args[0]);
            const bool decimal =
                args[0].type.valueClass == ValueClass::Decimal || args[1].type.valueClass == ValueClass::Decimal;
            // A NULL as the second argument equals nothing, so the plain nullif gives the first
            // value back without the decimal comparison.
            Expr e = Plain(decimal && IsNumeric(args[0].type) && IsNumeric(args[1].type) && !args[1].null
                               ? QStringLiteral("qvn_dnullif(%1, %2)").arg(args[0].sql, args[1].sql)
                               : QStringLiteral("nullif(%1, %2)").arg(Collated(args[0], args[1]), args[1].sql),
                           type);
            e.scaled = scaled;
            return e;
        }
        // Comes after the special cases above and before the general form, which would calculate a
        // decimal FLOOR, ROUND or POWER with the ordinary functions.
        if (auto math = DecimalMath(name, args, type, scaled))
            return *math;
        // ABS of a decimal stays exact
        const bool exact = type.valueClass == ValueClass::Decimal && name == QLatin1String("ABS");
        // SQLite's own abs would turn the decimal's text into a double, so a decimal goes to
        // qvn_dabs.
        Expr e = Plain(list(exact ? QStringLiteral("qvn_dabs") : QString::fromLatin1(m.sqlite)), type);
        e.scaled = scaled;
        return e;
    }
    if (name == QLatin1String("IIF")) {
        if (args.size() != 3)
            Fail(QStringLiteral("IIF takes a condition and two values"));
        // Written as a CASE. The type comes from the first value, or from the second when the
        // first has none, as for NULL.
        return Plain(QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(args[0].sql, args[1].sql, args[2].sql),
                     args[1].type.valueClass != ValueClass::Unknown ? args[1].type : args[2].type);
    }
    // A database-side function of the registry (dbo. prefix dropped), or one SQLite knows.
    if (name == QLatin1String("ROW_NUMBER") || name == QLatin1String("RANK") || name == QLatin1String("DENSE_RANK"))
        return Plain(list(name.toLower()), integer);
    // A name that is not in the table is passed on as it was written, with an unknown type, so its
    // result gets no decimal or date treatment until it is converted.
    return Plain(list(rawName), TypeInfo());
}

} // namespace qvn::sql::translator
