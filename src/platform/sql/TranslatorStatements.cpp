// The translator's statements: the statement switch, queries (WITH, select lists, UNION and
// its kin, ORDER BY, TOP and its ties) and SELECT ... INTO.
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

namespace {
// Stands for the levels a recursive CTE may go until the statement's OPTION is read.
const QString kMaxRecursionMark = QStringLiteral("\x01qvn_maxrecursion\x01");
} // namespace

// Wraps translated SQL text in a step. What gathered in attach_ while the text was translated goes
// to this step, and clearing it afterwards keeps the next statement's step from receiving it
// again.
Step Parser::SqlStep(const QString &sql)
{
    Step s;
    s.kind = Step::Sql;
    s.sql = sql;
    s.attach = attach_;
    attach_.clear();
    GiveComparisonsToBinder(s);
    return s;
}

// Translates one statement, which may append several steps or none, and then stamps the new steps
// with the token range they came from.
void Parser::Statement(std::vector<Step> &steps)
{
    const Nesting nesting(*this, 0); // a block's statements run apart: no level of one SQLite text
    const size_t start = p_, first = steps.size();
    comparedMarkers_.clear(); // what an IF's condition noted is no comparison of its statement
    StatementBody(steps);
    // A nested block has already stamped its inner statements through its own calls of Statement,
    // so their "to" is no longer 0 and they keep their narrower ranges. Only the steps still
    // without a range get this statement's.
    for (size_t i = first; i < steps.size(); ++i)
        if (steps[i].to == 0) {
            steps[i].from = static_cast<int>(start);
            steps[i].to = static_cast<int>(p_);
        }
}

// Picks the translation by the statement's first words. The order of the tests matters: SET
// DATEFORMAT, SET IDENTITY_INSERT and BatchStatement come before the branch that turns a leftover
// SET into a Noop, and BEGIN TRY before the plain BEGIN.
void Parser::StatementBody(std::vector<Step> &steps)
{
    const Token &tok = Cur();
    if (tok.Is("SELECT") || tok.Is("WITH") || tok.IsPunct('(')) {
        steps.push_back(SelectStatement());
    } else if (tok.Is("INSERT")) {
        steps.push_back(Insert());
    } else if (tok.Is("UPDATE")) {
        steps.push_back(Update());
    } else if (tok.Is("DELETE")) {
        steps.push_back(Delete());
    } else if (tok.Is("TRUNCATE")) {
        steps.push_back(Truncate());
    } else if (tok.Is("SET") && Peek().Is("DATEFORMAT")) {
        steps.push_back(DateFormat());
    } else if (tok.Is("CREATE")) {
        Create(steps);
    } else if (tok.Is("DROP")) {
        Drop(steps);
    } else if (tok.Is("ALTER")) {
        Alter(steps);
    } else if (tok.Is("IF")) {
        steps.push_back(If());
    } else if (tok.Is("BEGIN") && Peek().Is("TRY")) {
        steps.push_back(Try());
    } else if (tok.Is("BEGIN")) {
        ++p_;
        if (Accept("TRAN") || Accept("TRANSACTION")) {
            // A transaction's name is optional and is dropped. The test for a statement start
            // keeps "BEGIN TRAN UPDATE ..." from losing its UPDATE as if that were the name.
            if (IsName(Cur()) && !IsStatementStart(Cur()))
                ++p_;
            Step s;
            s.kind = Step::Begin;
            steps.push_back(s);
        } else {
            // A block has no step of its own: its statements' steps are appended to the same list,
            // in order. Reaching the end of the text also ends the loop, so that a missing END is
            // met by the Expect below and not by an endless loop.
            while (!AtEnd() && !Cur().Is("END")) {
                if (!AcceptPunct(';'))
                    Statement(steps);
            }
            Expect("END");
        }
    } else if (tok.Is("COMMIT") || tok.Is("ROLLBACK")) {
        Step s;
        s.kind = tok.Is("COMMIT") ? Step::Commit : Step::Rollback;
        ++p_;
        if (Accept("TRAN") || Accept("TRANSACTION") || Accept("WORK"))
            if (IsName(Cur()) && !IsStatementStart(Cur()))
                ++p_;
        steps.push_back(s);
    } else if (tok.Is("EXEC") || tok.Is("EXECUTE")) {
        // Exec() starts at the procedure's name, so the keyword is passed over here; the call
        // further down for a batch that begins with the name needs no such step.
        ++p_;
        steps.push_back(Exec());
    } else if (tok.Is("BACKUP") || tok.Is("RESTORE")) {
        steps.push_back(BackupOrRestore());
    } else if (tok.Is("USE")) {
        ++p_;
        Step s;
        s.kind = Step::Use;
        s.name = Name();
        steps.push_back(s);
    } else if (tok.Is("SET") && Peek().Is("IDENTITY_INSERT")) {
        steps.push_back(IdentityInsert());
    } else if (BatchStatement(steps)) {
    } else if (tok.Is("SET") || tok.Is("PRINT") || tok.Is("GO")) {
        // Session options (NOCOUNT, isolation level): the engine's fixed behaviour
        // covers them.
        ++p_;
        SkipTo({});
        Step s;
        s.kind = Step::Noop;
        steps.push_back(s);
    } else if (p_ == 0 && IsName(tok)) {
        steps.push_back(Exec()); // a procedure named first in a batch needs no EXEC
    } else {
        Fail(QStringLiteral("near %1").arg(Here()));
    }
}

// Checks the table while translating: it must be known to the catalogue and have an identity
// column, or an SqlError with the server's kind of message is thrown. The step's sql then carries
// the word ON or OFF, not a text to run.
Step Parser::IdentityInsert()
{
    Expect("SET");
    Expect("IDENTITY_INSERT");
    const ObjectName o = Object();
    const bool on = Accept("ON");
    if (!on && !Accept("OFF"))
        Fail(QStringLiteral("near %1").arg(Here()));
    const auto columns = Columns(o.database, o.name);
    if (!columns)
        throw SqlError(SqlError::Kind::MissingObject,
                       QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not have "
                                      "permissions.")
                           .arg(o.name));
    if (std::none_of(columns->types.begin(), columns->types.end(), [](const TypeInfo &t) { return t.identity; }))
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("Table '%1' does not have the identity property. Cannot perform SET operation.")
                           .arg(o.name));
    Step s;
    s.kind = Step::IdentityInsert;
    s.identityTable = IdentityTable(o);
    s.sql = on ? QStringLiteral("ON") : QStringLiteral("OFF");
    return s;
}

// Makes the key under which an IDENTITY_INSERT setting names its table: database, dot, name. With
// no database given the key starts with the dot, as in ".orders".
QString Parser::IdentityTable(const ObjectName &o)
{
    return o.database + QLatin1Char('.') + o.name;
}

// TRUNCATE becomes a DELETE of the whole table and, where the catalogue shows an identity column,
// a second statement that starts its numbering over. A table whose columns are not known gets the
// DELETE alone.
Step Parser::Truncate()
{
    Expect("TRUNCATE");
    Expect("TABLE");
    const ObjectName o = Object();
    QStringList parts;
    parts << QStringLiteral("DELETE FROM ") + TargetSql(o);
    if (const auto columns = Columns(o.database, o.name))
        for (const TypeInfo &type : columns->types)
            if (type.identity) {
                const bool temporary = o.name.startsWith(QLatin1Char('#'));
                const QString schema = temporary              ? QStringLiteral("temp.")
                                       : o.database.isEmpty() ? QString()
                                                              : QuoteName(o.database) + QLatin1Char('.');
                // seq is set one increment before the seed, so that adding the increment gives the
                // seed again: seed 100 with increment 10 leaves seq at 90, and the next number is
                // 100. Tables are looked up by their lower-case names.
                parts << QStringLiteral("UPDATE %1%2 SET seq = %3 - incr WHERE tbl = %4")
                             .arg(schema, IdentityTableName(temporary))
                             .arg(type.seed)
                             .arg(QuoteLiteral(o.name.toLower()));
            }
    Step s = SqlStep(parts.join(QStringLiteral(";\n")));
    // Tells that the text holds more than one SQL statement, joined above by ";".
    s.multiPart = parts.size() > 1;
    return s;
}

// Takes the order as a string or a bare word, in either case of letters, and stores the matching
// date pattern in the step's name. Orders other than dmy and mdy are refused.
Step Parser::DateFormat()
{
    Expect("SET");
    Expect("DATEFORMAT");
    const QString order = (Cur().kind == Token::String ? t_[p_++].text : Name()).toLower();
    Step s;
    s.kind = Step::DateFormat;
    if (order == QLatin1String("dmy"))
        s.name = QStringLiteral("dd/mm/yyyy");
    else if (order == QLatin1String("mdy"))
        s.name = QStringLiteral("mm/dd/yyyy");
    else
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("SET DATEFORMAT %1 is not available: dates are read as dmy or mdy.").arg(order));
    // Closing semicolons are passed over first, so that they do not count as statements after this
    // one.
    while (AcceptPunct(';')) {
    }
    if (!AtEnd())
        Fail(QStringLiteral("SET DATEFORMAT ends its text; the statements after it read their dates before it "
                            "runs, near %1")
                 .arg(Here()));
    return s;
}

// Translates a query that stands as a statement. Query() leaves the column types in the last...
// members, which are copied into the step here before another query overwrites them. Variables
// assigned in the list or an INTO target then change the step's kind.
Step Parser::SelectStatement()
{
    Scope scope;
    QString into;
    QString sql = Query(&scope, &into);
    Step s = SqlStep(sql);
    s.resultTypes = lastResultTypes_;
    s.namedResultTypes = lastNamedTypes_;
    if (!assigned_.empty()) {
        // The server assigns row by row, so "@v = @v + x" adds up over rows; here a statement reads
        // each variable once.
        if (accumulates_ && sql.contains(QStringLiteral(" FROM ")))
            Fail(QStringLiteral("SELECT @v = @v + ... FROM ... adds up over rows, which is not available: "
                                "use SUM() or a WHILE loop"));
        // The slots in variables are in the order of the assignments in the select list, so the
        // position of a value in the row tells which variable it belongs to.
        s.kind = Step::SetVariables;
        s.variables = std::move(assigned_);
        assigned_.clear();
    }
    if (!into.isEmpty()) {
        s.kind = Step::SelectInto;
        s.name = into;
        s.schemaChange = true;
    }
    return s;
}

// Translates a whole query: the WITH, the blocks joined by UNION and its kin, ORDER BY, TOP and
// OPTION. Besides the text it leaves the columns' types and items in lastResultTypes_,
// lastNamedTypes_ and lastItems_, and in queryOneRow_ whether one row at most can come; callers
// read these before the next query is translated.
QString Parser::Query(Scope *scope, QString *into)
{
    // The target columns of an INSERT are taken away while the WITH is translated, as the bodies
    // in it are not what is inserted. They are given back just before the first block.
    const std::vector<TypeInfo> *insertColumns = std::exchange(insertColumns_, nullptr);
    const Nesting nesting(*this, kQuery);
    const bool outerAggregate = aggregate_; // an ORDER BY's aggregate is not the enclosing block's
    QString sql;
    if (Accept("WITH")) {
        sql += QStringLiteral("WITH ");
        bool first = true;
        do {
            if (!first)
                sql += QStringLiteral(", ");
            first = false;
            const QString name = Name();
            sql += QuoteName(name);
            ctes_ << name; // before its body, which may name it (a recursive one)
            QStringList renamed, cols;
            if (AcceptPunct('(')) {
                do {
                    renamed << Name();
                    cols << QuoteName(renamed.last());
                } while (AcceptPunct(','));
                ExpectPunct(')');
                sql += QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            Expect("AS");
            ExpectPunct('(');
            Scope inner;
            inner.parent = scope;
            // Found by looking ahead in the tokens, because the body must already be written with
            // its level column, before its translation could show that it names itself.
            const bool recursive = NamesItself(name);
            // While recursiveCte_ is set, the body's branches are not wrapped for comparison by
            // value. SQLite wants the recursive table directly in a branch's FROM, not within a
            // subquery.
            const QString outerCte = std::exchange(recursiveCte_, recursive ? name : QString());
            if (recursive)
                levelOf_ = name;
            QString body = Query(&inner, nullptr);
            recursiveCte_ = outerCte;
            if (recursive) {
                // the levels are counted under the CTE's own name, read back without them
                if (renamed.isEmpty())
                    for (const SelectItem &item : lastItems_) {
                        if (ResultName(item).isEmpty())
                            Fail(QStringLiteral("a recursive common table expression names each of its columns"));
                        cols << QuoteName(ResultName(item));
                    }
                if (cols.isEmpty())
                    Fail(QStringLiteral("a recursive common table expression names each of its columns"));
                const QString counted = QuoteName(RecursiveName(name));
                const QString list = cols.join(QStringLiteral(", "));
                // Takes back the name and column list already written, the 2 being the
                // parentheses: for "t"("n") that is 3 characters for the name and 3 + 2 for the
                // list. The CTE is then written under its counting name with a level column,
                // followed by one under the original name that reads the columns without it.
                sql.chop(QuoteName(name).size() + (renamed.isEmpty() ? 0 : list.size() + 2));
                sql += QStringLiteral("%1(%2, \"__qvn_level\") AS (%3), %4(%2) AS (SELECT %2 FROM %1)")
                           .arg(counted, list, body, QuoteName(name));
            } else {
                sql += QStringLiteral(" AS (") + body + QLatin1Char(')');
            }
            // Kept under the lower-case name, so that later references find it whatever their
            // case, and with the WITH's own column names where it gave them.
            cteDecimals_.insert(name.toLower(), DerivedDecimals(renamed));
            ExpectPunct(')');
        } while (AcceptPunct(','));
        sql += QLatin1Char(' ');
    }
    QString limit;
    insertColumns_ = insertColumns;
    const QString levelOf = std::exchange(levelOf_, QString());
    // Put back because it is needed twice: Core() takes and clears it for the first block, and the
    // loop below sets it again for the others. A branch without the level column would not match
    // the others in width.
    levelOf_ = levelOf;
    // The next block overwrites the members that Core() fills, so what the first one left is
    // copied at once. The catalogue order can also be asked for only now, when the block's FROM
    // has filled the scope.
    const QString first = Core(scope, into, &limit);
    const bool oneRow = coreOneRow_;
    insertColumns_ = nullptr;
    const Ties ties = ties_;
    const std::vector<TypeInfo> firstTypes = lastResultTypes_;
    const QHash<QString, TypeInfo> firstNamedTypes = lastNamedTypes_;
    const std::vector<SelectItem> firstItems = lastItems_;
    const QString catalogueOrder = CatalogueOrder(*scope);
    // The TOP of a branch of a UNION limits that branch alone; the ORDER BY after the last one sorts the whole.
    auto branch = [](const QString &core, const QString &top) {
        // SQLite accepts a LIMIT only after the last branch of a compound, where it would cut the
        // whole result. Within a subquery it cuts the one branch.
        return top.isEmpty()
                   ? core
                   : QStringLiteral("SELECT * FROM (") + core + QStringLiteral(" LIMIT ") + top + QLatin1Char(')');
    };
    std::vector<CompoundBranch> branches{{QString(), branch(first, limit), firstItems, firstTypes}};
    bool distinct = false;
    while (Cur().Is("UNION") || Cur().Is("EXCEPT") || Cur().Is("INTERSECT")) {
        QString op = QLatin1Char(' ') + Cur().text.toUpper();
        ++p_;
        // Without ALL, EXCEPT and INTERSECT compare rows just as UNION does, so they too set
        // distinct and may need their columns compared by value.
        if (Accept("ALL"))
            op += QStringLiteral(" ALL");
        else
            distinct = true;
        Scope other;
        // A branch sees the columns of the query around the compound but not those of the first
        // branch, hence the first scope's parent and not the scope itself.
        other.parent = scope->parent;
        QString top;
        levelOf_ = levelOf;
        const QString core = Core(&other, nullptr, &top);
        branches.push_back({op, branch(core, top), lastItems_, lastResultTypes_});
    }
    const bool compound = branches.size() > 1;
    const qsizetype compoundAt = sql.size(); // after the WITH
    if (compound) {
        const std::vector<TypeInfo> keyed =
            distinct && recursiveCte_.isEmpty() ? ValueKeyedColumns(branches) : std::vector<TypeInfo>();
        for (const CompoundBranch &b : branches)
            sql += b.op + (b.op.isEmpty() ? QString() : QStringLiteral(" ")) +
                   (keyed.empty() ? b.sql : ValueKeyedBranch(b.sql, keyed, firstItems));
        // The limits now stand within the branches; keeping the last one would cut the whole
        // result too.
        limit.clear();
        lastResultTypes_ = firstTypes; // the first branch names and types the columns
        lastNamedTypes_ = firstNamedTypes;
        lastItems_ = firstItems;
        // a column whose duplicates are found by value has the type they are compared in
        for (size_t i = 0; i < keyed.size(); ++i)
            if (keyed[i].valueClass != ValueClass::Unknown) {
                lastResultTypes_.resize(std::max(lastResultTypes_.size(), i + 1));
                lastResultTypes_[i] = keyed[i];
                // The name is fixed before the column's type is cleared. An item with an empty
                // column counts as computed, and its type is then looked for in lastResultTypes_.
                lastItems_[i].alias = ResultName(lastItems_[i]);
                lastItems_[i].exactDecimal = keyed[i].valueClass == ValueClass::Decimal;
                lastItems_[i].column = TypeInfo();
            }
        // a DECIMAL column of the first branch meets the other branches' values, computed ones perhaps: the
        // compound's column is a computed decimal of the column's type
        for (size_t i = 0; i < lastItems_.size() && i < lastResultTypes_.size(); ++i) {
            SelectItem &item = lastItems_[i];
            if (item.column.valueClass != ValueClass::Decimal)
                continue;
            if (item.alias.isEmpty())
                item.alias = ResultName(item);
            item.exactDecimal = true;
            // Moves the declared type over to the computed types in one go, leaving the item's own
            // column empty.
            lastResultTypes_[i] = std::exchange(item.column, TypeInfo());
        }
    } else {
        // A single block is added without its limit. The LIMIT has to follow the ORDER BY written
        // further down, or the rows would be cut before they are sorted.
        sql += first;
    }
    QString order, rankOrder;
    if (Cur().Is("ORDER")) {
        ++p_;
        Expect("BY");
        compoundKeyed_ = false;
        // A copy, because a subquery within the ORDER BY translates a select list of its own and
        // replaces lastItems_.
        const std::vector<SelectItem> items = lastItems_;
        order = OrderList(scope, compound ? Ordering::Compound : Ordering::Query,
                          ties.on && !compound ? &ties : nullptr, &rankOrder);
        // SQLite orders a UNION only by its columns as they are: a keyed one orders the UNION's rows, read
        // from a CTE that numbers its columns (their names may be empty or repeated) and names them again
        if (compoundKeyed_) {
            QStringList numbered, named;
            for (size_t i = 0; i < items.size(); ++i) {
                numbered << CompoundColumn(i);
                named << CompoundColumn(i) + QStringLiteral(" AS ") + QuoteName(ResultName(items[i]));
            }
            // The query's own WITH ends in one space, which is cut off so that the extra CTE can
            // join the list after a comma. SQLite takes one WITH per query, so a second one cannot
            // simply be put in front.
            const QString with =
                compoundAt > 0 ? sql.left(compoundAt - 1) + QStringLiteral(", ") : QStringLiteral("WITH ");
            sql = with +
                  QStringLiteral("\"__qvn_u\"(%1) AS (%2) SELECT %3 FROM \"__qvn_u\"")
                      .arg(numbered.join(QStringLiteral(", ")), sql.mid(compoundAt), named.join(QStringLiteral(", ")));
            // SQLite takes the CTE's declared types from its last branch: the first one's columns tell them
            for (size_t i = 0; i < items.size() && i < lastResultTypes_.size(); ++i)
                if (lastResultTypes_[i].valueClass == ValueClass::Unknown)
                    lastResultTypes_[i] = items[i].column;
        }
    }
    // The catalogue's column order comes last: alone it gives a query without ORDER BY a fixed
    // order, and after the query's own terms it only settles their ties. A compound is left out,
    // as its ORDER BY sees the result's columns and not the sources.
    if (!compound && !catalogueOrder.isEmpty())
        order += (order.isEmpty() ? QString() : QStringLiteral(", ")) + catalogueOrder;
    if (ties.on && !compound) {
        // TOP n WITH TIES: as many rows as rank within the first n by the ORDER BY
        if (order.isEmpty())
            Fail(QStringLiteral("TOP WITH TIES needs an ORDER BY"));
        // Ranks the same rows and counts those ranked within n. For TOP 2 over 10, 9, 9, 8
        // descending, the ranks are 1, 2, 2, 4, three of them are at most 2, and the query gets
        // LIMIT 3. The subquery has no select list, so rankOrder holds expressions in place of
        // aliases.
        limit = QStringLiteral("(SELECT COUNT(*) FROM (SELECT RANK() OVER (ORDER BY %1) AS \"__qvn_rank\"%2) "
                               "WHERE \"__qvn_rank\" <= %3)")
                    .arg(rankOrder, ties.source, ties.top);
    }
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    if (!limit.isEmpty())
        sql += QStringLiteral(" LIMIT ") + limit;
    // The recursion mark can be replaced only here, since OPTION is the last clause of the query.
    // A query that has no WITH of its own leaves marks and OPTION alone.
    if (compoundAt > 0)
        sql = Options(sql);
    // Tells the INSERT whether the marked items may be replaced by their shaped values. With
    // DISTINCT, a compound or an ORDER BY, shaping in the list could change which rows count as
    // equal or how they sort.
    if (insertColumns)
        shapeMarkedItems_ = !compound && order.isEmpty() && !insertDistinct_;
    aggregate_ = outerAggregate;
    // Two branches of one row each can still give two rows, so a compound never counts as a single
    // row.
    queryOneRow_ = oneRow && !compound;
    return sql;
}

// Finds the columns whose duplicates must be found by number and not by stored text, and the type
// to compare them in. The result has one entry per column, of class Unknown where nothing is to be
// done, or is empty when no column needs it. A column that is a stored DECIMAL in every branch is
// left as it is; one that meets an integer or a computed value is keyed.
std::vector<TypeInfo> Parser::ValueKeyedColumns(const std::vector<CompoundBranch> &branches)
{
    const size_t width = branches.front().items.size();
    for (const CompoundBranch &b : branches)
        if (b.items.size() != width || width == 0)
            return {}; // a '*' list: its columns' types are not known here
    std::vector<TypeInfo> keyed(width);
    bool any = false;
    for (size_t i = 0; i < width; ++i) {
        const TypeInfo *decimal = nullptr, *floating = nullptr;
        bool allStored = true;
        for (const CompoundBranch &b : branches) {
            const TypeInfo &column = b.items[i].column; // a plain column's declared type
            // A plain column has its type in the item and a computed one in the branch's types, so
            // the item is asked first. The size test covers a branch whose type list is shorter
            // than its items.
            const TypeInfo &type =
                column.valueClass != ValueClass::Unknown || i >= b.types.size() ? column : b.types[i];
            if (type.valueClass == ValueClass::Decimal && !decimal)
                decimal = &type;
            if (type.valueClass == ValueClass::Float && !floating)
                floating = &type;
            // a DECIMAL column as stored is a text, which its collation compares with another such column only
            allStored = allStored && column.valueClass == ValueClass::Decimal;
        }
        if (decimal && !allStored) {
            keyed[i] = floating ? *floating : *decimal; // a float before a decimal, as the server converts them
            any = true;
        }
    }
    return any ? keyed : std::vector<TypeInfo>();
}

// Wraps a branch so that its keyed columns come out in a comparable form, under the first branch's
// names. A CTE renames the columns by position, since their own names may be empty or repeated. It
// stands in a FROM subquery because SQLite does not let a branch of a compound begin with WITH.
QString Parser::ValueKeyedBranch(const QString &branchSql, const std::vector<TypeInfo> &keyed,
                                 const std::vector<SelectItem> &names)
{
    QStringList numbered, items;
    for (size_t i = 0; i < keyed.size(); ++i) {
        numbered << CompoundColumn(i);
        const QString value =
            keyed[i].valueClass == ValueClass::Decimal ? KeyedFirst(Plain(CompoundColumn(i), keyed[i]))
            : keyed[i].valueClass == ValueClass::Float ? QStringLiteral("CAST(%1 AS REAL)").arg(CompoundColumn(i))
                                                       : CompoundColumn(i);
        items << value + QStringLiteral(" AS ") + QuoteName(ResultName(names[i]));
    }
    return QStringLiteral("SELECT %1 FROM (WITH \"__qvn_b\"(%2) AS (%3) SELECT * FROM \"__qvn_b\")")
        .arg(items.join(QStringLiteral(", ")), numbered.join(QStringLiteral(", ")), branchSql);
}

// Gives the sort term that lists a table's columns in their defined order, for queries on the two
// catalogue sources below. The first such source in the FROM decides; other queries get an empty
// string.
QString Parser::CatalogueOrder(const Scope &scope)
{
    for (const Source &s : scope.sources) {
        if (s.table.compare(QLatin1String("syscolumns"), Qt::CaseInsensitive) == 0)
            return QuoteName(s.alias) + QStringLiteral(".\"colid\"");
        if (s.table == QLatin1String("information_schema_columns"))
            return QuoteName(s.alias) + QStringLiteral(".\"ORDINAL_POSITION\"");
    }
    return QString();
}

// Finds the select-list item an ORDER BY term points to, by position or by alias, or -1. "ORDER BY
// 2" gives index 1; 0 or a number beyond the list gives -1. Where two aliases are equal but for
// case, the first wins.
int Parser::NamedItem(const Expr &e, const Token &name) const
{
    if (e.numberLiteral && e.lifted < 0) {
        const int at = e.sql.toInt() - 1;
        return at >= 0 && at < static_cast<int>(lastItems_.size()) ? at : -1;
    }
    if (name.kind == Token::Word || name.kind == Token::QuotedName)
        for (size_t i = 0; i < lastItems_.size(); ++i)
            if (lastItems_[i].alias.compare(name.text, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
    return -1;
}

// Gives the sort expression for a decimal that has to be sorted by its value, or an empty string
// when the term can stay as written. A term that names a select item is judged by that item's type
// alone, so a non-decimal item returns empty without reaching the test on the expression.
QString Parser::DecimalOrder(const Expr &e, const Token &name, Ordering ordering)
{
    if (ordering == Ordering::Compound)
        return CompoundDecimalOrder(e, name);
    if (ordering == Ordering::Query && lastItems_.size() == lastResultTypes_.size()) {
        if (const int at = NamedItem(e, name); at >= 0)
            return lastResultTypes_[at].valueClass == ValueClass::Decimal
                       ? KeyedFirst(Plain(lastItems_[at].sql, lastResultTypes_[at]))
                       : QString();
    }
    if (e.type.valueClass == ValueClass::Decimal && !StoredDecimal(e) && !e.numberLiteral && !e.collated)
        return KeyedFirst(e);
    return QString();
}

// Besides returning the expression this sets compoundKeyed_. The two belong together: the
// expression uses a numbered column that exists only in the CTE which Query() puts around the
// compound when the flag is set.
QString Parser::CompoundDecimalOrder(const Expr &e, const Token &name)
{
    if (lastItems_.size() != lastResultTypes_.size())
        return QString();
    const int at = NamedItem(e, name);
    if (at < 0 || lastResultTypes_[at].valueClass != ValueClass::Decimal)
        return QString();
    compoundKeyed_ = true;
    return KeyedFirst(Plain(CompoundColumn(at), lastResultTypes_[at]));
}

// The name a result column goes by: its alias, or else the column's own name when the item is
// nothing but a column, so ("s"."Price") gives Price. Other expressions give an empty name. The
// pattern expects the parentheses that SelectList() puts around an item's text.
QString Parser::ResultName(const SelectItem &item)
{
    if (!item.alias.isEmpty())
        return item.alias;
    static const QRegularExpression column(QStringLiteral("^\\((?:\"(?:[^\"]|\"\")*\"\\.)*\"((?:[^\"]|\"\")*)\"\\)$"));
    const auto match = column.match(item.sql);
    return match.hasMatch() ? match.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : QString();
}

// Translates the terms of an ORDER BY. Two lists are built side by side: the one returned, which
// may use aliases, and rankOrder for WITH TIES, where an alias is replaced by the expression it
// stands for.
QString Parser::OrderList(const Scope *scope, Ordering ordering, const Ties *ties, QString *rankOrder)
{
    QStringList items, rankItems;
    do {
        const size_t start = p_;
        const bool saved = inlineNumbers_;
        // Numbers stay in the text while a term is read, so that "ORDER BY 2" still reads as a
        // position; NamedItem() accepts only a number that was not lifted out. The former setting
        // is put back after each term.
        inlineNumbers_ = true;
        Expr e = Expression(scope);
        inlineNumbers_ = saved;
        QString item = e.sql;
        QString rankItem = e.sql;
        if (ties) {
            // The token is handed on only when the term was that one token. In "price + 1" the
            // first word is not an alias standing alone, so an empty token is passed.
            if (const SelectItem *named = ties->Item(e, p_ == start + 1 ? t_[start] : Token()))
                rankItem = named->sql;
        }
        QString suffix;
        // A decimal is sorted by its key in both lists. Otherwise a computed text, or a value of
        // unknown type, gets the collation written out, which must come before the DESC or ASC
        // added below.
        if (const QString keyed = DecimalOrder(e, p_ == start + 1 ? t_[start] : Token(), ordering); !keyed.isEmpty())
            item = rankItem = keyed;
        else if (!e.column && !e.numberLiteral && !e.collated &&
                 (e.type.valueClass == ValueClass::Text || e.type.valueClass == ValueClass::Unknown))
            suffix = kCollate;
        if (Accept("DESC"))
            suffix += QStringLiteral(" DESC");
        else if (Accept("ASC"))
            suffix += QStringLiteral(" ASC");
        items << item + suffix;
        rankItems << rankItem + suffix;
    } while (AcceptPunct(','));
    if (rankOrder)
        *rankOrder = rankItems.join(QStringLiteral(", "));
    return items.join(QStringLiteral(", "));
}

// Translates one SELECT block without its ORDER BY. The TOP is not written into the text but
// returned through limit, because only the caller knows where the LIMIT belongs. A block in
// parentheses is a full query of its own and keeps its limit inside.
QString Parser::Core(Scope *scope, QString *into, QString *limit)
{
    // Both members are meant for this block alone. They are taken and cleared at the start so that
    // subqueries translated on the way do not pick them up.
    const std::vector<TypeInfo> *insertColumns = std::exchange(insertColumns_, nullptr);
    const QString levelOf = std::exchange(levelOf_, QString());
    if (AcceptPunct('(')) {
        QString inner = Query(scope, into);
        ExpectPunct(')');
        coreOneRow_ = queryOneRow_;
        return QStringLiteral("SELECT * FROM (") + inner + QLatin1Char(')');
    }
    Expect("SELECT");
    const bool outerAggregate = std::exchange(aggregate_, false);
    QString sql = QStringLiteral("SELECT ");
    const bool distinct = Accept("DISTINCT");
    if (distinct)
        sql += QStringLiteral("DISTINCT ");
    else
        Accept("ALL");
    QString top;
    bool percent = false, ties = false;
    if (Accept("TOP")) {
        const bool paren = AcceptPunct('(');
        if (Cur().kind == Token::Number) {
            top = Cur().text;
            ++p_;
        } else if (Cur().kind == Token::Parameter) {
            top = Parameter(Cur());
            ++p_;
        } else {
            Fail(QStringLiteral("TOP near %1").arg(Here()));
        }
        if (paren)
            ExpectPunct(')');
        percent = Accept("PERCENT");
        if (Accept("WITH")) {
            Expect("TIES");
            ties = true;
        }
    }
    // The select list is passed over now and translated after the FROM, since its names can be
    // resolved only once the scope knows the sources.
    const size_t listStart = p_;
    SkipTo({"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT", "INTERSECT"});
    const size_t listEnd = p_;
    QString intoName;
    std::optional<ObjectName> intoObject;
    if (Accept("INTO")) {
        // A subquery, a CTE's body and a later branch of a compound pass no place for a target, so
        // INTO is refused there.
        if (!into)
            Fail(QStringLiteral("INTO"));
        intoObject = Object();
        intoName = intoObject->sql;
        if (intoObject->name.startsWith(QLatin1Char('#')))
            intoName = QStringLiteral("temp.") + intoName;
    }
    QString from, where, rest;
    if (Accept("FROM"))
        from = QStringLiteral(" FROM ") + FromSql(FromList(scope));
    // p_ still stands on the WHERE keyword, so the condition itself starts one token later.
    // WholeKeyEquality() is given this range to tell whether the condition can match one row at
    // most.
    const size_t whereStart = p_ + 1;
    if (Accept("WHERE"))
        where = QStringLiteral(" WHERE ") + Expression(scope).sql;
    const bool keyed =
        !where.isEmpty() && scope->sources.size() == 1 && WholeKeyEquality(scope->sources.front(), whereStart, p_);
    const bool grouped = Cur().Is("GROUP");
    if (grouped) {
        ++p_;
        Expect("BY");
        QStringList items;
        do {
            Expr e = Expression(scope);
            // Computed texts get the collation written out so that they group as columns do;
            // columns bring their own, and numbers need none.
            items << (e.column || e.collated || IsNumeric(e.type) ? e.sql : e.sql + kCollate);
        } while (AcceptPunct(','));
        rest += QStringLiteral(" GROUP BY ") + items.join(QStringLiteral(", "));
    }
    if (Accept("HAVING"))
        rest += QStringLiteral(" HAVING ") + Expression(scope).sql;
    const size_t end = p_;
    // Goes back to the select list now that the scope is filled. p_ returns to the end of the
    // block afterwards, so the caller goes on after the HAVING.
    p_ = listStart;
    listColumns_ = insertColumns;
    if (insertColumns)
        insertDistinct_ = distinct;
    sql += SelectList(scope);
    // The list must end exactly where the skip ended. A token left over would otherwise vanish
    // from the query without an error.
    if (p_ != listEnd)
        Fail(QStringLiteral("near %1").arg(Here()));
    if (!levelOf.isEmpty()) {
        // the anchor's rows are level 0, each recursive one a level below the row it comes from
        QString level = QStringLiteral("0");
        for (const Source &source : scope->sources)
            if (source.table.compare(levelOf, Qt::CaseInsensitive) == 0)
                level = QStringLiteral("qvn_maxrecursion(%1.\"__qvn_level\" + 1, %2)")
                            .arg(QuoteName(source.alias), kMaxRecursionMark);
        // The level is added as the last column, in the place where the CTE's column list has
        // "__qvn_level". The bound is still a mark here, as the OPTION that sets it has not been
        // read yet.
        sql += QStringLiteral(", ") + level;
    }
    p_ = end;
    if (into)
        *into = intoName;
    if (intoObject && !lastItems_.empty()) {
        // the text's later statements write in the new table's columns as the query types them
        auto columns = std::make_shared<TableColumns>();
        for (size_t i = 0; i < lastItems_.size(); ++i) {
            const SelectItem &item = lastItems_[i];
            TypeInfo type = item.column.valueClass != ValueClass::Unknown || i >= lastResultTypes_.size()
                                ? item.column
                                : lastResultTypes_[i];
            type.identity = false; // the new table numbers nothing
            columns->names << ResultName(item);
            columns->types.insert(columns->names.last().toLower(), StoredType(type));
        }
        created_.insert(CreatedKey(intoObject->database, intoObject->name), std::move(columns));
    }
    sql += from + where + rest;
    // At most one row comes from TOP 1 or TOP 0, from an aggregate without GROUP BY, from a block
    // without FROM, or from an equality on the whole key. PERCENT and WITH TIES are excluded, as
    // TOP 1 may then return more.
    coreOneRow_ = ((top == QLatin1String("1") || top == QLatin1String("0")) && !percent && !ties) ||
                  (aggregate_ && !grouped) || from.isEmpty() || keyed;
    aggregate_ = outerAggregate;
    ties_ = Ties{ties && !percent, top, from + where + rest, lastItems_};
    // TOP n PERCENT is rounded up to whole rows: 10 percent of 25 rows is (25 * 10 + 99) / 100,
    // which is 3 in integer division. 100 percent needs no limit, and 0 is written directly
    // without counting.
    if (!top.isEmpty()) {
        if (!percent)
            *limit = top;
        else if (top == QLatin1String("100"))
            ;
        else if (top == QLatin1String("0"))
            *limit = QStringLiteral("0");
        else
            *limit = QStringLiteral("(SELECT CAST((COUNT(*) * %1 + 99) / 100 AS INTEGER)%2%3)").arg(top, from, where);
    }
    return sql;
}

// Notes by name the types of columns that a "*" brings in from derived tables or that are computed
// in their table. Such a list has no known positions, so the name is the only way to find them
// later. An empty qualifier takes in every source.
void Parser::StarDecimals(const Scope *scope, const QString &qualifier, QHash<QString, TypeInfo> &named)
{
    for (const Source &src : scope->sources)
        if (src.columns && (qualifier.isEmpty() || src.alias.compare(qualifier, Qt::CaseInsensitive) == 0))
            for (auto it = src.columns->types.constBegin(); it != src.columns->types.constEnd(); ++it)
                if (src.derived || src.columns->computed.contains(it.key()))
                    named.insert(it.key(), it.value());
}

// The last quoted name at the end of a column's text, with doubled quotes undone: "d"."Total"
// gives Total. Text that does not end in a quoted name gives an empty string.
QString Parser::ColumnNameOf(const QString &sql)
{
    static const QRegularExpression last(QStringLiteral("\"((?:[^\"]|\"\")*)\"$"));
    const auto match = last.match(sql);
    return match.hasMatch() ? match.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : QString();
}

// Translates the select list, which needs the scope already filled by the FROM. The results are
// stored in members only at the end, and a "*" empties the lists kept by position, because the
// number of columns is then unknown.
QString Parser::SelectList(const Scope *scope)
{
    const std::vector<TypeInfo> *columns = std::exchange(listColumns_, nullptr);
    QStringList items;
    std::vector<SelectItem> listed;
    // kept apart until the list ends: a subquery within it reads a select list of its own
    std::vector<TypeInfo> types;
    QHash<QString, TypeInfo> named;
    bool star = false;
    do {
        if (Cur().IsOp("*")) {
            ++p_;
            items << QStringLiteral("*");
            star = true;
            StarDecimals(scope, QString(), named);
            continue;
        }
        if (IsName(Cur()) && Peek().IsPunct('.') && Peek(2).IsOp("*")) {
            items << QuoteName(Cur().text) + QStringLiteral(".*");
            StarDecimals(scope, Cur().text, named);
            p_ += 3;
            star = true;
            continue;
        }
        if (IsVariable(Cur()) && Peek().IsOp("=")) {
            const int slot = Slot(Cur());
            p_ += 2;
            const QString value = AsVariable(slot, Expression(scope));
            // The value reads the very variable it assigns, as in "@v = @v + x"; SelectStatement()
            // decides whether that is allowed. The lookahead stops the marker of slot 1 from being
            // found within that of slot 12.
            if (value.contains(
                    QRegularExpression(QRegularExpression::escape(VariableMarker(slot)) + QStringLiteral("(?!\\d)"))))
                accumulates_ = true;
            items << value + QStringLiteral(" AS \"\"");
            listed.push_back({QString(), value, false, TypeInfo()});
            assigned_.push_back(slot);
            continue;
        }
        QString alias;
        if ((IsName(Cur()) || Cur().kind == Token::String) && Peek().IsOp("=")) {
            alias = Cur().text;
            p_ += 2;
        }
        Expr e = Expression(scope);
        if (alias.isEmpty()) {
            if (Accept("AS"))
                alias = Cur().kind == Token::String ? t_[p_++].text : Name();
            else if (IsName(Cur()))
                alias = Name();
            else if (Cur().kind == Token::String && !Peek().IsOp("="))
                alias = t_[p_++].text;
        }
        QString item = e.sql;
        // For an INSERT, a value is matched to its target column by position, which is lost after
        // a "*". If shaping changes the value, a marker takes its place and both texts are kept,
        // because whether the shaped one may be used is known only when the whole query has been
        // read.
        if (columns && !star && static_cast<size_t>(items.size()) < columns->size()) {
            const TypeInfo &column = (*columns)[items.size()];
            const QString shaped = ShapedValueSql(e, column);
            if (shaped != e.sql) {
                item = ItemMarker(markedItems_.size());
                markedItems_.push_back({e.sql, shaped, static_cast<size_t>(items.size()), e.type, column});
            }
        }
        // Computed texts compare by the collation as columns do: DISTINCT, UNION, and the columns of a
        // derived table that GROUP BY or a join reads.
        if (!e.column && !e.collated && (e.type.IsText() || e.type.valueClass == ValueClass::Unknown))
            item = QLatin1Char('(') + item + QLatin1Char(')') + kCollate;
        // A computed column without an alias gets an empty name, as on the server; SQLite would
        // otherwise name it after its expression.
        if (!alias.isEmpty())
            item += QStringLiteral(" AS ") + QuoteName(alias);
        else if (!e.column)
            item += QStringLiteral(" AS \"\"");
        items << item;
        // Decides where an item's type is kept: a computed or derived one in types, a plain
        // column's in the item itself, with an empty TypeInfo in the other place. Code that wants
        // the type looks in both.
        const bool computed = !e.column || e.derived;
        // a derived table's column is named by its column (and passes its type on to a derived table around)
        listed.push_back({alias.isEmpty() && e.derived ? ColumnNameOf(e.sql) : alias,
                          QLatin1Char('(') + e.sql + QLatin1Char(')'),
                          computed && e.type.valueClass == ValueClass::Decimal && (e.scaled || e.derived),
                          computed ? TypeInfo() : e.type});
        types.push_back(computed ? e.type : TypeInfo());
        if (computed && !alias.isEmpty())
            named.insert(alias.toLower(), e.type);
    } while (AcceptPunct(','));
    if (star) {
        types.clear();
        listed.clear();
    }
    // 0 tells the INSERT that the number of items is not known.
    if (columns)
        insertItems_ = star ? 0 : static_cast<size_t>(items.size());
    lastResultTypes_ = std::move(types);
    lastNamedTypes_ = std::move(named);
    lastItems_ = std::move(listed);
    return items.join(QStringLiteral(", "));
}

// Looks ahead through a CTE's body, with p_ just after its opening parenthesis, for the CTE's own
// name. It stops at the parenthesis that closes the body. Strings, function calls such as t(...)
// and names after a dot such as dbo.t do not count, since they mean something else. p_ is not
// moved.
bool Parser::NamesItself(const QString &cte) const
{
    int depth = 0;
    for (size_t q = p_; t_[q].kind != Token::End; ++q) {
        if (t_[q].IsPunct('('))
            ++depth;
        else if (t_[q].IsPunct(')') && depth-- == 0)
            return false;
        else if (t_[q].kind != Token::String && t_[q].text.compare(cte, Qt::CaseInsensitive) == 0 &&
                 !t_[q + 1].IsPunct('(') && !(q > 0 && t_[q - 1].IsPunct('.')))
            return true;
    }
    return false;
}

// OPTION (MAXRECURSION n, ...) after a query with a WITH: how many levels its recursive CTEs may
// go (the server's 100 when not given; 0: no bound); the other hints change nothing here.
QString Parser::Options(QString sql)
{
    QString levels = QStringLiteral("100");
    if (Accept("OPTION")) {
        ExpectPunct('(');
        do {
            if (Accept("MAXRECURSION")) {
                if (Cur().kind != Token::Number)
                    Fail(QStringLiteral("MAXRECURSION near %1").arg(Here()));
                levels = t_[p_++].text;
            } else {
                // Passes over another hint up to the comma or parenthesis that ends it. Depth is
                // counted so that commas within a hint's own parentheses, as in OPTIMIZE FOR (@a =
                // 1, @b = 2), do not end it early.
                for (int depth = 0; !AtEnd() && (depth > 0 || (!Cur().IsPunct(',') && !Cur().IsPunct(')'))); ++p_)
                    depth += Cur().IsPunct('(') ? 1 : Cur().IsPunct(')') ? -1 : 0;
            }
        } while (AcceptPunct(','));
        ExpectPunct(')');
    }
    // Replaces the mark wherever it occurs, so one bound serves all the recursive CTEs in the
    // text; a text without marks comes back unchanged.
    return sql.replace(kMaxRecursionMark, levels);
}

} // namespace qvn::sql::translator
