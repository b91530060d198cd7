// The translator's FROM clauses: table references, joins, derived tables, registered table
// functions and views, and how a column name is found in scope.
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

// Reads the comma and JOIN list into separate items, so that a caller can still take one out
// before FromSql writes them. TableRef pushes each source into the scope before the item's ON is
// read, so a condition can name its own table and those to its left, but none that follow. Only
// the first item has an empty join.
std::vector<FromItem> Parser::FromList(Scope *scope)
{
    std::vector<FromItem> items;
    items.push_back(TableRef(scope, QString()));
    for (;;) {
        QString join;
        if (AcceptPunct(','))
            join = QStringLiteral(",");
        else if (Cur().Is("JOIN") || Cur().Is("INNER") || Cur().Is("LEFT") || Cur().Is("RIGHT") || Cur().Is("FULL") ||
                 Cur().Is("CROSS")) {
            // The words are kept as written, in upper case: "left outer join" gives "LEFT OUTER
            // JOIN". Any other token before JOIN, the end of the text included, is a syntax error,
            // which also ends the loop.
            QStringList words;
            while (!Cur().Is("JOIN")) {
                if (!(Cur().Is("INNER") || Cur().Is("LEFT") || Cur().Is("RIGHT") || Cur().Is("FULL") ||
                      Cur().Is("CROSS") || Cur().Is("OUTER")))
                    Fail(QStringLiteral("expected JOIN near %1").arg(Here()));
                words << Cur().text.toUpper();
                ++p_;
            }
            ++p_;
            words << QStringLiteral("JOIN");
            join = words.join(QLatin1Char(' '));
        } else {
            break;
        }
        FromItem item = TableRef(scope, join);
        if (Accept("ON"))
            item.on = Expression(scope).sql;
        items.push_back(item);
    }
    return items;
}

// Joins the items in their order: T with an empty join, then U with "LEFT JOIN" and a condition c,
// gives "T LEFT JOIN U ON c".
QString Parser::FromSql(const std::vector<FromItem> &items)
{
    QString sql;
    for (const FromItem &item : items) {
        if (item.join.isEmpty())
            sql += item.sql;
        else if (item.join == QLatin1String(","))
            sql += QStringLiteral(", ") + item.sql;
        else
            sql += QLatin1Char(' ') + item.join + QLatin1Char(' ') + item.sql;
        if (!item.on.isEmpty())
            sql += QStringLiteral(" ON ") + item.on;
    }
    return sql;
}

// Reads a table hint list and drops it. After WITH any parenthesis is taken; without WITH the word
// inside must be a known hint, so that another parenthesis is left to the rule it belongs to.
// Where there is no hint nothing is consumed, so TableRef can call this both before and after the
// alias.
void Parser::Hints()
{
    if (Cur().Is("WITH") && Peek().IsPunct('(')) {
        ++p_;
    } else if (!(Cur().IsPunct('(') && Peek().kind == Token::Word && TableHints().contains(Peek().text.toUpper()))) {
        return;
    }
    ExpectPunct('(');
    // Inner parentheses are counted, so that one around a hint's argument does not end the list
    // early.
    int depth = 1;
    while (!AtEnd() && depth > 0) {
        if (Cur().IsPunct('('))
            ++depth;
        else if (Cur().IsPunct(')'))
            --depth;
        ++p_;
    }
}

QString Parser::Alias()
{
    if (Accept("AS"))
        return Name();
    // Without AS a reserved word is no alias, since it starts the next part of the statement, and
    // WITH is left for the Hints call that follows the alias. An empty result means that nothing
    // was consumed.
    if (IsName(Cur()) && !(Cur().Is("WITH")))
        return Name();
    return QString();
}

// Works from what the last select list left in lastItems_, lastResultTypes_ and lastNamedTypes_,
// so it has to be called right after that query is read, before another select list replaces them.
std::shared_ptr<const TableColumns> Parser::DerivedDecimals(const QStringList &renamed) const
{
    auto columns = std::make_shared<TableColumns>();
    // The names keep their spelling, while types and computed are keyed in lower case, the form
    // FindColumn looks up.
    const auto add = [&](const QString &name, const TypeInfo &type, bool computed) {
        columns->names << name;
        columns->types.insert(name.toLower(), type);
        if (computed)
            columns->computed.insert(name.toLower());
    };
    if (lastItems_.empty() && renamed.isEmpty()) {
        // which of them a '*' passed on as stored columns is not known: all are compared as computed ones
        for (auto it = lastNamedTypes_.constBegin(); it != lastNamedTypes_.constEnd(); ++it)
            if (it.value().valueClass == ValueClass::Decimal)
                add(it.key(), it.value(), true);
    } else if (lastItems_.size() == lastResultTypes_.size()) {
        // Item i belongs to result type i, hence the size test above. With the column list (A, B)
        // the second item is called B; an item past the end of that list gets an empty name and is
        // left out.
        for (size_t i = 0; i < lastItems_.size(); ++i) {
            const SelectItem &item = lastItems_[i];
            const QString name = renamed.isEmpty() ? ResultName(item) : renamed.value(static_cast<qsizetype>(i));
            if (name.isEmpty())
                continue;
            if (item.exactDecimal)
                add(name, lastResultTypes_[i], true);
            else if (item.column.valueClass == ValueClass::Decimal)
                add(name, item.column, false);
        }
    }
    return columns->names.isEmpty() ? nullptr : columns;
}

// Each branch ends by pushing its source into the scope; without that FindColumn could not type
// the reference's columns in ON, WHERE or the select list.
FromItem Parser::TableRef(Scope *scope, const QString &join)
{
    const Nesting nesting(*this, kDerived);
    FromItem item;
    item.join = join;
    if (AcceptPunct('(')) {
        if (Cur().Is("SELECT") || Cur().Is("WITH")) {
            Scope inner;
            // A name the inner query's own sources do not list is looked up in the enclosing scope
            // next.
            inner.parent = scope;
            item.sql = QLatin1Char('(') + Query(&inner, nullptr) + QLatin1Char(')');
            item.source.columns = DerivedDecimals();
            item.source.derived = true;
        } else {
            // A parenthesised join opens no scope of its own: its tables go into the caller's and
            // can still be named from outside the parentheses.
            item.sql = QLatin1Char('(') + FromSql(FromList(scope)) + QLatin1Char(')');
        }
        ExpectPunct(')');
        item.source.alias = Alias();
        if (!item.source.alias.isEmpty())
            item.sql += QStringLiteral(" AS ") + QuoteName(item.source.alias);
        scope->sources.push_back(item.source);
        return item;
    }
    ObjectName o = Object();
    if (ctx_.tableFunction) {
        // A registered view is recognised by its name alone, a function only when a parenthesis
        // follows. Otherwise the name goes on as a plain table.
        if (auto fn = ctx_.tableFunction(o.name); fn && (fn->view || Cur().IsPunct('('))) {
            item.sql = TableFunction(scope, o.name, *fn, &item.source.columns);
            item.source.derived = true;
            item.source.alias = Alias();
            // The query's text takes the place of the name, so the name becomes the alias and
            // columns qualified by it still resolve.
            if (item.source.alias.isEmpty())
                item.source.alias = o.name;
            item.sql += QStringLiteral(" AS ") + QuoteName(item.source.alias);
            scope->sources.push_back(item.source);
            return item;
        }
    }
    item.sql = o.sql;
    // Within its own body a recursive CTE is read under its internal name, with the written name
    // as alias. A name with a database in front is not the CTE.
    if (!recursiveCte_.isEmpty() && o.database.isEmpty() && o.name.compare(recursiveCte_, Qt::CaseInsensitive) == 0)
        item.sql = QuoteName(RecursiveName(o.name)) + QStringLiteral(" AS ") + QuoteName(o.name);
    if (o.name.compare(QLatin1String("sysprocesses"), Qt::CaseInsensitive) == 0)
        out_.readsProcesses = true;
    if (o.name.startsWith(QLatin1Char('#')))
        item.sql = QStringLiteral("temp.") + item.sql;
    else if (OwnTable(o))
        item.sql = QStringLiteral("main.") + item.sql;
    Hints();
    const QString alias = Alias();
    Hints();
    item.source.table = o.name;
    item.source.database = o.database;
    item.source.alias = alias.isEmpty() ? o.name : alias;
    // A CTE is looked for before the tables, as it hides a table of the same name. Its columns are
    // null when it has no decimals.
    if (ctes_.contains(o.name, Qt::CaseInsensitive)) {
        item.source.columns = cteDecimals_.value(o.name.toLower());
        item.source.derived = true;
    } else {
        item.source.columns = Columns(o.database, o.name);
    }
    if (!alias.isEmpty()) {
        // A recursive CTE already has its own name as alias, which the written one replaces:
        // "__qvn_recursive_T" AS "T" with alias r becomes "__qvn_recursive_T" AS "r". The 4 is the
        // length of " AS ".
        if (item.sql.endsWith(QStringLiteral(" AS ") + QuoteName(o.name)))
            item.sql.chop(QuoteName(o.name).size() + 4);
        item.sql += QStringLiteral(" AS ") + QuoteName(alias);
    }
    scope->sources.push_back(item.source);
    return item;
}

// The arguments are translated in the caller's scope and stand in for the parameters while a
// second parser reads the registered query. That parser fills a Translation which is dropped here,
// so the text, the decimals and the databases to attach are handed back one by one.
QString Parser::TableFunction(const Scope *scope, const QString &name, const TableFunctionText &fn,
                              std::shared_ptr<const TableColumns> *decimals)
{
    QHash<QString, QString> substitutions;
    if (!fn.view) {
        ExpectPunct('(');
        int i = 0;
        if (!Cur().IsPunct(')')) {
            do {
                const std::optional<QString> given = DefaultArgument(name, i, scope);
                const QString arg = given ? *given : Expression(scope).sql;
                if (i < fn.parameters.size())
                    substitutions.insert(fn.parameters[i].toLower(), arg);
                ++i;
            } while (AcceptPunct(','));
        }
        ExpectPunct(')');
    }
    const std::vector<Token> tokens = Tokenize(fn.select);
    Translation inner;
    Parser parser(tokens, ctx_, inner);
    parser.depth_ = depth_; // a view naming views nests too
    parser.weight_ = weight_;
    parser.inView_ = inView_;
    parser.SetSubstitutions(substitutions);
    const QString sql = parser.DerivedSelect(scope);
    *decimals = parser.DerivedDecimals();
    for (const QString &db : parser.attach_)
        if (!attach_.contains(db, Qt::CaseInsensitive))
            attach_ << db;
    return QLatin1Char('(') + sql + QLatin1Char(')');
}

// DEFAULT is taken as the keyword only when the argument ends right after it. Otherwise nothing is
// consumed and the caller reads an expression.
std::optional<QString> Parser::DefaultArgument(const QString &routine, int position, const Scope *scope)
{
    if (!Cur().Is("DEFAULT") || !(Peek().IsPunct(',') || Peek().IsPunct(')') || Peek().IsPunct(';') ||
                                  Peek().kind == Token::End || IsStatementStart(Peek())))
        return std::nullopt;
    ++p_;
    return DeclaredDefault(routine, position, scope);
}

// A declaration may carry the @ or not: Id finds both @Id and Id. The position counts from 0, as
// DeclaredDefault expects, and an unknown name throws.
int Parser::DeclaredPosition(const QString &routine, const std::vector<ParameterDecl> &decls, const QString &name)
{
    for (size_t i = 0; i < decls.size(); ++i)
        if (decls[i].name.compare(QLatin1Char('@') + name, Qt::CaseInsensitive) == 0 ||
            decls[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    throw SqlError(SqlError::Kind::General,
                   QStringLiteral("@%1 is not a parameter for procedure %2.").arg(name, routine));
}

std::vector<ParameterDecl> Parser::Declared(const QString &routine) const
{
    return ctx_.parameters ? ctx_.parameters(routine) : std::vector<ParameterDecl>();
}

QString Parser::DeclaredDefault(const QString &routine, int position, const Scope *scope)
{
    const std::vector<ParameterDecl> decls = Declared(routine);
    // A null text means that no default is declared, which is not the same as an empty one. A
    // position past the declarations is reported counting from 1: position 2 of a routine with two
    // parameters is "#3".
    if (position >= static_cast<int>(decls.size()) || decls[position].defaultValue.isNull())
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("Procedure or function '%1' expects parameter '%2', which was not supplied.")
                           .arg(routine, position < static_cast<int>(decls.size())
                                             ? decls[position].name
                                             : QStringLiteral("#%1").arg(position + 1)));
    const std::vector<Token> tokens = Tokenize(decls[position].defaultValue);
    Translation inner;
    Parser parser(tokens, ctx_, inner);
    // Even with nothing to replace this call is needed: it makes the parser write its literals
    // into the text, the only thing kept of this translation.
    parser.SetSubstitutions({});
    return QLatin1Char('(') + parser.WholeExpression(scope) + QLatin1Char(')');
}

// Goes from the inner scope outwards and takes the first source that lists the column. A null
// result means that the type is not known, not that the column does not exist, as a derived table
// lists only its decimals. The pointer leads into the source's columns and lasts no longer than
// they do.
const TypeInfo *Parser::FindColumn(const Scope *scope, const QString &qualifier, const QString &column, bool *derived)
{
    const QString key = Lowered(column);
    for (const Scope *s = scope; s; s = s->parent) {
        for (const Source &src : s->sources) {
            if (!qualifier.isEmpty() && src.alias.compare(qualifier, Qt::CaseInsensitive) != 0 &&
                src.table.compare(qualifier, Qt::CaseInsensitive) != 0)
                continue;
            if (!src.columns)
                continue;
            auto it = src.columns->types.constFind(key);
            if (it != src.columns->types.constEnd()) {
                // Written only when the column is found, so the caller must give it a starting
                // value.
                if (derived)
                    *derived = src.columns->computed.contains(key);
                return &*it;
            }
        }
    }
    return nullptr;
}

} // namespace qvn::sql::translator
