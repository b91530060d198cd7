// The translator's INSERT, UPDATE and DELETE: values in their columns' shapes, UPDATE ... FROM
// and DELETE ... FROM with their target taken out of the joins.
#include "TranslatorParser.h"

#include "Batch.h"
#include "Catalogue.h"
#include "Collation.h"
#include "SqlDate.h"
#include "SqlEngine.h"

#include <platform/rtl/Decimal.h>

#include <QSet>
#include <algorithm>
#include <optional>

namespace qvn::sql::translator {

namespace {

// How often a parameter's marker ("?12") stands in a text, not counting longer ones ("?123").
qsizetype MarkerUses(const QString &Sql, const QString &Marker)
{
    qsizetype uses = 0;
    for (qsizetype at = Sql.indexOf(Marker); at >= 0; at = Sql.indexOf(Marker, at + Marker.size())) {
        // The character after the match tells "?1" from "?12". In "?1, ?12, ?1" the middle match
        // is followed by a digit and is skipped, so the count is 2. The search goes on from the
        // end of each match, so no character is looked at as part of two markers.
        const qsizetype next = at + Marker.size();
        if (next == Sql.size() || Sql[next] < u'0' || Sql[next] > u'9')
            ++uses;
    }
    return uses;
}

} // namespace

// The target and its column list are read first, then one of four sources: EXEC of a procedure,
// VALUES, DEFAULT VALUES or a query. The list of names ties the parts together: the value at
// position i is shaped for the column names[i], whichever source it comes from.
Step Parser::Insert()
{
    Expect("INSERT");
    Accept("INTO");
    const ObjectName target = Object();
    Hints();
    QString sql = QStringLiteral("INSERT INTO ") + TargetSql(target);
    const auto columns = Columns(target.database, target.name);
    QStringList names;
    // Stays empty unless the written column list names the identity column, that is, unless the
    // statement gives the identity value itself.
    QString identityTable;
    // A parenthesis before SELECT or WITH opens a query, not a column list, and is left for the
    // last branch.
    if (Cur().IsPunct('(') && !(Peek().Is("SELECT") || Peek().Is("WITH"))) {
        ++p_;
        do {
            QStringList parts;
            parts << Name();
            while (AcceptPunct('.'))
                parts << Name();
            // A column may be written with its table before it. The last part alone is kept, so
            // "T.Name" gives Name.
            names << parts.last();
        } while (AcceptPunct(','));
        ExpectPunct(')');
        QStringList quoted;
        for (const QString &n : names) {
            quoted << QuoteName(n);
            if (columns && columns->types.value(n.toLower()).identity)
                identityTable = IdentityTable(target);
        }
        sql += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else if (columns) {
        // Without a written list the values meet the table's columns in their own order, the
        // identity column left out. For Id (identity), Name, Age the first value is shaped for
        // Name.
        for (const QString &n : columns->names)
            if (!columns->types.value(n.toLower()).identity)
                names << n;
    }
    if (Cur().Is("EXEC") || Cur().Is("EXECUTE")) {
        ++p_;
        // Exec reads the call and gives the step that runs it. This step is then turned into the
        // insert, which keeps the procedure and its arguments and gets the INSERT text to run with
        // the rows.
        Step s = Exec();
        if (s.kind != Step::Procedure)
            Fail(QStringLiteral("INSERT ... EXEC of a text is not available"));
        // the procedure's rows are bound to the values, each given its column's shape
        QStringList quoted, values;
        for (const QString &n : names) {
            quoted << QuoteName(n);
            // Markers are numbered from 1 by the values already listed, so the third column takes
            // "?3". The marker has no known type here, so a decimal column wraps it in qvn_decimal
            // and a date column in qvn_convert.
            const QString marker = QStringLiteral("?%1").arg(values.size() + 1);
            values << (columns ? ShapedValueSql(Plain(marker, TypeInfo()), columns->types.value(n.toLower())) : marker);
        }
        s.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(TargetSql(target), quoted.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        s.identityTable = identityTable;
        return s;
    }
    Scope scope;
    std::vector<ShapedParameter> shapedByBinder;
    if (Accept("VALUES")) {
        QStringList rows;
        do {
            ExpectPunct('(');
            QStringList values;
            int i = 0;
            do {
                Expr e = Expression(&scope);
                QString value = e.sql;
                // A value past the known names, or a table whose columns are not known, is written
                // as it was read.
                if (columns && i < names.size()) {
                    // An expression that has nothing but the column's type stands for the column,
                    // so that Meet treats the value as it would in a comparison with that column:
                    // a text literal for a date column is read as a date.
                    Expr column;
                    column.type = columns->types.value(names[i].toLower());
                    Meet(column, e);
                    value = ShapedValueSql(e, column.type);
                    // Gathered from the first row only. A second row empties the list again below.
                    if (rows.isEmpty())
                        if (const auto shaped = ShapedByBinder(e, column.type, value))
                            shapedByBinder.push_back(*shaped);
                }
                values << value;
                ++i;
            } while (AcceptPunct(','));
            ExpectPunct(')');
            rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        } while (AcceptPunct(','));
        sql += QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
        if (rows.size() > 1) // each row's values are shaped as that row is written
            shapedByBinder.clear();
    } else if (Accept("DEFAULT")) {
        Expect("VALUES");
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        // Left empty when the table's columns are not known. ShapedRows then has nothing to shape
        // and gives the query back unchanged.
        std::vector<TypeInfo> types;
        if (columns)
            for (const QString &n : names)
                types.push_back(columns->types.value(n.toLower()));
        // Query leaves its findings about the select list in these members, and they are read
        // right after it, so what an earlier query left must be gone before it runs.
        markedItems_.clear();
        insertDistinct_ = false;
        insertItems_ = 0;
        insertColumns_ = &types;
        QString query = Query(&scope, nullptr);
        const bool inList = shapeMarkedItems_ && insertItems_ > 0; // else a '*' hides the items
        // The placeholders are replaced in both cases, since none may stay in the SQL: by the
        // shaped text when shaping is done in the list, otherwise by the text as written, which
        // ShapedRows then shapes from outside.
        for (size_t i = 0; i < markedItems_.size(); ++i)
            query.replace(ItemMarker(i), inList ? markedItems_[i].shaped : markedItems_[i].written);
        sql += QLatin1Char(' ') + (inList ? query : ShapedRows(query, types));
        // Cleared after ShapedRows, which still looks up the marked items by position.
        markedItems_.clear();
    }
    Step step = SqlStep(sql);
    step.identityTable = identityTable;
    // Comes after SqlStep because it edits the text and the parameter list of the finished step.
    GiveShapesToBinder(step, shapedByBinder);
    return step;
}

// Takes the decimal conversion out of the SQL and leaves it to the binding of the parameter. "SET
// Price = qvn_decimal(?3, 10, 2)" becomes "SET Price = ?3", and the step records parameter 3 with
// precision 10 and scale 2.
void Parser::GiveShapesToBinder(Step &S, const std::vector<ShapedParameter> &Shaped)
{
    for (const ShapedParameter &p : Shaped) {
        // a value used once: the statement reads it nowhere else, so it may take it in its column's shape
        const QString marker = QStringLiteral("?%1").arg(p.index);
        const QString call = DecimalCall(marker, p.precision, p.scale);
        // Both counts are needed. One use of the marker shows that no other part reads the value,
        // and one match of the call shows that this use is the conversion. If either differs, the
        // conversion stays in the SQL.
        if (MarkerUses(S.sql, marker) != 1 || S.sql.count(call) != 1)
            continue;
        S.sql.replace(call, marker);
        S.shapedParameters.push_back(p);
    }
}

// Says whether a value's whole shaping is one qvn_decimal call around a bare marker. For "?3" and
// a decimal(10, 2) column the shaped text "qvn_decimal(?3, 10, 2)" gives {3, 10, 2}.
std::optional<ShapedParameter> Parser::ShapedByBinder(const Expr &e, const TypeInfo &column, const QString &shaped)
{
    const auto index = MarkerIndex(e);
    const auto shape = DecimalShape(column);
    // The texts are compared as a whole, so a value that ShapedValueSql left alone, padded or
    // converted as a date gives nothing here.
    if (!index || !shape || shaped != DecimalCall(e.sql, shape->first, shape->second))
        return std::nullopt;
    return ShapedParameter{*index, shape->first, shape->second};
}

// The number of a marker that stands by itself, for a parameter or for a literal lifted out of the
// text.
std::optional<int> Parser::MarkerIndex(const Expr &e)
{
    // The text is tested as well as the fields, because a sign or parentheses copy the fields of
    // the expression they enclose: "-?3" and "(?3)" still carry the parameter but are no longer
    // the bare marker.
    if ((e.parameter < 0 && e.lifted < 0) || !e.sql.startsWith(QLatin1Char('?')))
        return std::nullopt;
    bool ok = false;
    const int index = e.sql.mid(1).toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}

// Predicate calls this twice for each comparison it writes with a plain operator, once for each
// order of the sides, so it does not matter on which side the column stands.
void Parser::NoteDecimalComparison(const Expr &column, const Expr &marker)
{
    // A DECIMAL column of an earlier file (NUMERIC affinity, no collation) compares otherwise.
    if (!StoredDecimal(column) || !column.type.storedExact || column.type.identity || column.collated)
        return;
    // Repeats are kept on purpose: the list holds one entry for each comparison, and
    // GiveComparisonsToBinder counts them.
    if (const auto index = MarkerIndex(marker))
        comparedMarkers_.push_back(*index);
}

// Passes on the markers whose every use in the statement is a comparison with a stored decimal
// column. With 4, 2, 4 noted, "?2" must stand once in the SQL and "?4" twice. One more use, say in
// a BETWEEN, which is not noted, drops the marker.
void Parser::GiveComparisonsToBinder(Step &S)
{
    // Sorting brings equal numbers together, which upper_bound relies on. The distance from at to
    // next is then how often the marker was noted.
    std::sort(comparedMarkers_.begin(), comparedMarkers_.end());
    for (auto at = comparedMarkers_.begin(); at != comparedMarkers_.end();) {
        const auto next = std::upper_bound(at, comparedMarkers_.end(), *at);
        // Each comparison noted writes the marker once: as many uses, and no use is anything else.
        if (MarkerUses(S.sql, QStringLiteral("?%1").arg(*at)) == next - at)
            S.comparedDecimals.push_back(*at);
        at = next;
    }
    // The notes belong to one statement and must not be counted against the text of the next.
    comparedMarkers_.clear();
}

// GiveShapesToBinder searches the SQL for exactly this text, and ShapedValueSql writes the same
// text itself. The two must agree to the last space, or the conversion is no longer recognised and
// stays in the SQL.
QString Parser::DecimalCall(const QString &value, int precision, int scale)
{
    return QStringLiteral("qvn_decimal(%1, %2, %3)").arg(value).arg(precision).arg(scale);
}

// Shapes a query's rows from outside, for a select list whose items could not be shaped in place.
// For a decimal(10, 2) column followed by one that needs no shape, the result selects
// "qvn_decimal(c1, 10, 2), c2" from the query as a CTE.
QString Parser::ShapedRows(const QString &query, const std::vector<TypeInfo> &columns) const
{
    QStringList names, values;
    bool shaped = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        // The CTE's columns are named by position, so it makes no difference whether the query's
        // own items have names or repeat them.
        names << QStringLiteral("c%1").arg(i + 1);
        // A marked item brings the type Query found for it, which lets ShapedValueSql choose as it
        // would have in the list.
        const auto marked = std::find_if(markedItems_.begin(), markedItems_.end(),
                                         [&](const MarkedItem &m) { return m.position == i; });
        // an item seen in the list needs no shape unless it was marked
        if (marked != markedItems_.end())
            values << ShapedValueSql(Plain(names.last(), marked->type), columns[i]);
        else
            values << (i < insertItems_ ? names.last() : ShapedValueSql(Plain(names.last(), TypeInfo()), columns[i]));
        shaped = shaped || values.last() != names.last();
    }
    // When each value is still its bare name the wrapper would change nothing, so the query goes
    // out as it was.
    if (!shaped)
        return query;
    return QStringLiteral("WITH \"__qvn_rows\"(%1) AS (%2) SELECT %3 FROM \"__qvn_rows\"")
        .arg(names.join(QStringLiteral(", ")), query, values.join(QStringLiteral(", ")));
}

// Gives the SQL of a value as the column stores it. The tests go by the column: first dates, then
// padded texts, then exact decimals. Other columns take the value as written.
QString Parser::ShapedValueSql(const Expr &e, const TypeInfo &column)
{
    // A date column keeps dates: any other value is converted as the server converts it (a text read as a
    // date, a number as a day), or refused.
    if (column.valueClass == ValueClass::Date && !e.null && e.type.valueClass != ValueClass::Date)
        return CastTo(column, e, QString());
    if (column.IsPadded()) {
        // NULL has nothing to pad, and a column of the same padded length holds its padding
        // already. A column marked as derived is padded again.
        if (e.null || (e.column && !e.derived && e.type.IsPadded() && e.type.size == column.size))
            return e.sql;
        return QStringLiteral("qvn_pad(%1, %2)").arg(e.sql).arg(column.size);
    }
    // Integers need no decimal shape and go in as they are, as do NULL and values for an identity
    // column.
    if (!column.storedExact || column.identity || e.null || e.type.valueClass == ValueClass::Integer)
        return e.sql;
    // A column with storedExact must be of a type that DecimalShape knows, since the shape is read
    // below without a test.
    const auto shape = DecimalShape(column);
    if (e.column && e.type.storedExact && DecimalShape(e.type) == shape)
        return e.sql;
    const QString tail = QStringLiteral(", %1, %2)").arg(shape->first).arg(shape->second);
    // A single decimal operation takes the column's shape as two more arguments instead of a
    // second call: "qvn_dmul(a, b, 4)" becomes "qvn_dmul(a, b, 4, 10, 2)". The text must still
    // equal decimalCall, as anything written around the call would make its last character a
    // different parenthesis.
    if (!e.decimalCall.isEmpty() && e.sql == e.decimalCall)
        return e.sql.chopped(1) + tail;
    return QStringLiteral("qvn_decimal(") + e.sql + tail;
}

// True for a table of the current database named without a prefix. A CTE of the same name hides
// the table, so such a name does not count.
bool Parser::OwnTable(const ObjectName &o) const
{
    return o.database.isEmpty() && !o.catalogue && !inView_ && !ctes_.contains(o.name, Qt::CaseInsensitive) &&
           !IsSessionObject(o.name);
}

// Names the schema outright. SQLite looks in temp before main for a bare name, so without "main."
// a temporary table of the same name would be changed instead.
QString Parser::TargetSql(const ObjectName &o)
{
    if (o.name.startsWith(QLatin1Char('#')))
        return QStringLiteral("temp.") + o.sql;
    return o.database.isEmpty() && !o.catalogue ? QStringLiteral("main.") + o.sql : o.sql;
}

// Reads "TOP 5", "TOP (5)" or TOP with a parameter, and returns an empty text when there is no
// TOP. The limit is one token: after "TOP (" the next token but one must be the closing
// parenthesis.
QString Parser::TopLimit()
{
    if (!Accept("TOP"))
        return QString();
    const bool paren = AcceptPunct('(');
    QString n = Cur().kind == Token::Parameter ? Parameter(Cur()) : Cur().text;
    ++p_;
    if (paren)
        ExpectPunct(')');
    // The callers turn the result into a LIMIT, which counts rows and cannot express a share of
    // them.
    if (Accept("PERCENT"))
        Fail(QStringLiteral("TOP PERCENT in a change"));
    return n;
}

// SQLite's UPDATE ... FROM must not list the target again, so its item is taken out and its join
// condition moved to the WHERE. "FROM T t JOIN U u ON t.Id = u.Id" leaves "U u" and the condition
// "t.Id = u.Id". Returns the target's alias, or an empty text when the list does not name it.
QString Parser::DetachTarget(std::vector<FromItem> &items, const QString &target, Source *found,
                             QStringList *conditions)
{
    for (size_t i = 0; i < items.size(); ++i) {
        // A copy, because the item is erased below while its alias is still to be returned.
        const Source s = items[i].source;
        // The target may be written as the alias, or as the table name where the table has no
        // other alias. An item without a table, such as a subquery, is passed over.
        const bool match = s.alias.compare(target, Qt::CaseInsensitive) == 0 ||
                           (s.table.compare(target, Qt::CaseInsensitive) == 0 && s.alias == s.table);
        if (!match || s.table.isEmpty())
            continue;
        *found = s;
        if (!items[i].on.isEmpty())
            *conditions << items[i].on;
        items.erase(items.begin() + static_cast<long>(i));
        // If the target stood first, the next item now opens the list and has nothing on its left
        // to join. Its condition moves to the WHERE too, and its join word goes.
        if (i == 0 && !items.empty()) {
            if (!items[0].on.isEmpty())
                *conditions << items[0].on;
            items[0].on.clear();
            items[0].join.clear();
        }
        return s.alias;
    }
    return QString();
}

// The SET list is read last although it is written first, because its column names can belong to
// tables that FROM brings in. The position jumps over SET, reads FROM and WHERE, goes back for SET
// and then returns to the end.
Step Parser::Update()
{
    Expect("UPDATE");
    const QString top = TopLimit();
    const ObjectName target = Object();
    Hints();
    Expect("SET");
    const size_t setStart = p_;
    SkipTo({"FROM", "WHERE", "OPTION"});
    Scope scope;
    std::vector<FromItem> from;
    QStringList conditions;
    Source targetSource;
    QString alias;
    if (Accept("FROM")) {
        from = FromList(&scope);
        alias = DetachTarget(from, target.name, &targetSource, &conditions);
    }
    // Without a FROM, or when FROM does not name the target, the target is put first into the
    // scope itself. A target found in FROM is in the scope already, placed there by FromList.
    if (alias.isEmpty()) {
        targetSource.table = target.name;
        targetSource.database = target.database;
        targetSource.alias = target.name;
        targetSource.columns = Columns(target.database, target.name);
        scope.sources.insert(scope.sources.begin(), targetSource);
    }
    if (Accept("WHERE"))
        conditions << Expression(&scope).sql;
    const size_t end = p_;
    p_ = setStart;
    QStringList sets;
    QHash<QString, QString> newValues; // lower-case column: its new value
    std::vector<ShapedParameter> shapedByBinder;
    do {
        QStringList parts;
        parts << Name();
        while (AcceptPunct('.'))
            parts << Name();
        if (!Cur().IsOp("="))
            Fail(QStringLiteral("SET near %1").arg(Here()));
        ++p_;
        Expr value = Expression(&scope);
        Expr column;
        // The part before the column name, if written, says which source to look in. A column that
        // is not found leaves the type unknown, and its value is then written without a shape.
        if (const TypeInfo *type =
                FindColumn(&scope, parts.size() > 1 ? parts[parts.size() - 2] : QString(), parts.last()))
            column.type = *type;
        Meet(column, value);
        const QString shaped = ShapedValueSql(value, column.type);
        sets << QuoteName(parts.last()) + QStringLiteral(" = ") + shaped;
        // Kept under the lower-case name for DeferredKeys, which goes through all columns of the
        // table and must find the changed ones however they were written.
        newValues.insert(Lowered(parts.last()), shaped);
        if (const auto binder = ShapedByBinder(value, column.type, shaped))
            shapedByBinder.push_back(*binder);
    } while (AcceptPunct(','));
    // Back behind the WHERE clause, or the caller would go on reading at the end of SET.
    p_ = end;
    // The name after UPDATE may be an alias: in "UPDATE t SET ... FROM Orders t" the table to
    // change is Orders, as found in the FROM list.
    const ObjectName real =
        alias.isEmpty()
            ? target
            : ObjectName{targetSource.database, targetSource.table,
                         targetSource.database.isEmpty()
                             ? QuoteName(targetSource.table)
                             : QuoteName(targetSource.database) + QLatin1Char('.') + QuoteName(targetSource.table),
                         false};
    QString sql = QStringLiteral("UPDATE ") + TargetSql(real);
    if (!alias.isEmpty() && alias.compare(real.name, Qt::CaseInsensitive) != 0)
        sql += QStringLiteral(" AS ") + QuoteName(alias);
    sql += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!from.empty())
        sql += QStringLiteral(" FROM ") + FromSql(from);
    // Each condition gets its own parentheses, since an OR inside one would otherwise split at the
    // joining AND: "(a = 1 OR b = 2) AND (t.Id = u.Id)".
    QString where = conditions.isEmpty()
                        ? QString()
                        : QLatin1Char('(') + conditions.join(QStringLiteral(") AND (")) + QLatin1Char(')');
    // The limit goes into a subquery of row ids. TOP 5 with a condition gives "rowid IN (SELECT
    // rowid FROM main.T WHERE (...) LIMIT 5)", which replaces the condition outside.
    if (!top.isEmpty())
        where = QStringLiteral("rowid IN (SELECT rowid FROM %1%2 LIMIT %3)")
                    .arg(TargetSql(real), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, top);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    Step step = SqlStep(sql);
    if (const auto columns = Columns(real.database, real.name))
        step.deferredKeys = DeferredKeys(real, alias, *columns, newValues, from, where);
    // The statements that put back rows a changed key moves bind the values shaped alike, which their
    // qvn_decimal leaves as they are.
    GiveShapesToBinder(step, shapedByBinder);
    return step;
}

// The rows the UPDATE changes are taken out with their new values and put back under their own rowids:
// each row put back is checked against the rows as they end, never against a row's old key.
QStringList Parser::DeferredKeys(const ObjectName &real, const QString &alias, const TableColumns &columns,
                                 const QHash<QString, QString> &newValues, const std::vector<FromItem> &from,
                                 const QString &where)
{
    const QString table = TargetSql(real);
    // The same test as for the AS in Update, because the new values and the condition were written
    // against that name. Once a table has an alias, SQLite knows it by the alias alone.
    const bool aliased = !alias.isEmpty() && alias.compare(real.name, Qt::CaseInsensitive) != 0;
    const QString qualifier = QuoteName(aliased ? alias : real.name);
    const QString moved = QStringLiteral("temp.\"__qvn_deferred\"");
    // Both lists are written in place: every column of the table goes into each.
    QString select = QStringLiteral("SELECT ") + qualifier + QStringLiteral(".rowid AS \"__qvn_rowid\"");
    QString list;
    for (const QString &name : columns.names) {
        const QString column = QuoteName(name);
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        list += column;
        select += QStringLiteral(", ");
        // A changed column takes the text of its new value, any other its present value, so the
        // temporary table holds the rows as they are to end.
        if (const auto value = newValues.constFind(Lowered(name)); value != newValues.constEnd()) {
            select += *value;
        } else {
            select += qualifier;
            select += QLatin1Char('.');
            select += column;
        }
        select += QStringLiteral(" AS ");
        select += column;
    }
    select += QStringLiteral(" FROM ") + table;
    if (aliased)
        select += QStringLiteral(" AS ") + QuoteName(alias);
    // A comma is enough to join the other tables: DetachTarget cleared the join of the first item
    // and moved its condition into the WHERE.
    if (!from.empty())
        select += QStringLiteral(", ") + FromSql(from);
    if (!where.isEmpty())
        select += QStringLiteral(" WHERE ") + where;
    if (!from.empty()) // a row the join meets twice is changed once
        select += QStringLiteral(" GROUP BY ") + qualifier + QStringLiteral(".rowid");
    // The order matters. A leftover table is dropped, the new rows are computed while the old ones
    // still stand, then the old ones are deleted and the new ones inserted under the same rowids.
    // If keys 1 and 2 become 2 and 3, the new 2 no longer meets the old one.
    return {QStringLiteral("DROP TABLE IF EXISTS ") + moved,
            QStringLiteral("CREATE TEMP TABLE \"__qvn_deferred\" AS ") + select,
            QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT \"__qvn_rowid\" FROM %2)").arg(table, moved),
            QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT \"__qvn_rowid\", %2 FROM %3").arg(table, list, moved),
            QStringLiteral("DROP TABLE ") + moved};
}

// A plain DELETE filters its table directly. With a second FROM the join stays whole, unlike in
// Update, and the target's rowids are selected from it. A row that the join meets more than once
// appears more than once in that list, which IN does not mind.
Step Parser::Delete()
{
    Expect("DELETE");
    const QString top = TopLimit();
    Accept("FROM");
    const ObjectName target = Object();
    Hints();
    Scope scope;
    QString where;
    if (Accept("FROM")) {
        // DELETE T FROM T JOIN ...: the rows of the target that the join selects.
        std::vector<FromItem> from = FromList(&scope);
        Source targetSource;
        // An item without a table, such as a subquery, cannot be the target, since it has no rows
        // to delete.
        for (const FromItem &item : from)
            if (item.source.alias.compare(target.name, Qt::CaseInsensitive) == 0 && !item.source.table.isEmpty())
                targetSource = item.source;
        if (targetSource.table.isEmpty())
            Fail(QStringLiteral("DELETE target '%1' is not in FROM").arg(target.name));
        QString inner =
            QStringLiteral("SELECT ") + QuoteName(targetSource.alias) + QStringLiteral(".rowid FROM ") + FromSql(from);
        if (Accept("WHERE"))
            inner += QStringLiteral(" WHERE ") + Expression(&scope).sql;
        if (!top.isEmpty())
            inner += QStringLiteral(" LIMIT ") + top;
        const QString table = targetSource.database.isEmpty()
                                  ? QuoteName(targetSource.table)
                                  : QuoteName(targetSource.database) + QLatin1Char('.') + QuoteName(targetSource.table);
        return SqlStep(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid IN (") + inner +
                       QLatin1Char(')'));
    }
    // With no join the target is the one source of the scope, under its own name as alias.
    Source source;
    source.table = source.alias = target.name;
    source.database = target.database;
    source.columns = Columns(target.database, target.name);
    scope.sources.push_back(source);
    if (Accept("WHERE"))
        where = Expression(&scope).sql;
    QString sql = QStringLiteral("DELETE FROM ") + TargetSql(target);
    if (!top.isEmpty())
        where = QStringLiteral("rowid IN (SELECT rowid FROM %1%2 LIMIT %3)")
                    .arg(TargetSql(target), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, top);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return SqlStep(sql);
}

} // namespace qvn::sql::translator
