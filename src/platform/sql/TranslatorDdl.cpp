// The translator's DDL (tables, columns and their checks, indexes, views, identity) and backups.
#include "TranslatorParser.h"

#include "Batch.h"
#include "Catalogue.h"
#include "Collation.h"
#include "SqlDate.h"
#include "SqlEngine.h"
#include "WordIndex.h"

#include <platform/rtl/Decimal.h>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

namespace qvn::sql::translator {

// Reads one column definition: a name, a type with optional arguments, then clauses in whatever
// order they come, until a token that starts none of them. The result is the SQLite declaration in
// c.sql. UNIQUE stays out of that text: it is flagged in c, and the caller makes an index from it.
// altered is null for a new column; for ALTER COLUMN it is the column's present type.
Parser::ColumnDef Parser::Column(const ObjectName &o, const TypeInfo *altered)
{
    ColumnDef c;
    c.name = Name();
    QString typeText = Name();
    // The type is gathered as text and parsed later: DECIMAL(10, 2) becomes DECIMAL(10,2), and
    // VARCHAR(MAX) becomes VARCHAR(-1).
    if (AcceptPunct('(')) {
        QStringList args;
        do {
            // SQLite takes numbers only: MAX is kept as -1, which the type reader reads back as MAX
            const QString arg = TypeArgument();
            args << (Eq(arg, "MAX") ? QStringLiteral("-1") : arg);
        } while (AcceptPunct(','));
        ExpectPunct(')');
        typeText += QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QStringList constraints;
    bool notNull = false;
    // A COLLATE clause replaces this default. It is appended to text columns without a separator,
    // so the string has to bring its own leading space.
    QString collate = kCollate;
    QString name, named; // the name of the constraint that follows; "CONSTRAINT name " kept in the definition
    bool nullable = false;
    for (;;) {
        // An altered column cannot state IDENTITY itself. If the old column had one, KeepIdentity
        // carries it over after the loop.
        if (altered && Cur().Is("IDENTITY"))
            throw SqlError(SqlError::Kind::Syntax, QStringLiteral("Incorrect syntax near the keyword 'IDENTITY'."));
        if (Accept("IDENTITY")) {
            c.identity = true;
            if (AcceptPunct('(')) {
                c.seed = SignedNumber();
                ExpectPunct(',');
                c.increment = SignedNumber();
                ExpectPunct(')');
            }
            // the seed stays in the declared type: TRUNCATE TABLE starts again from it
            typeText += QStringLiteral(" IDENTITY(%1,%2)").arg(c.seed).arg(c.increment);
        } else if (Accept("NULL")) {
            // An explicit NULL adds nothing to the declaration; it is remembered for KeepIdentity,
            // which refuses it on an identity column.
            nullable = true;
        } else if (Cur().Is("NOT") && Peek().Is("NULL")) {
            p_ += 2;
            notNull = true;
        } else if (Accept("CONSTRAINT")) {
            name = Name();
            named = QStringLiteral("CONSTRAINT ") + QuoteName(name) + QLatin1Char(' ');
            // Skips the clearing at the end of the loop, so that the name is still there for the
            // clause that follows it.
            continue;
        } else if (Accept("DEFAULT")) {
            // The default is fitted to the type as read so far, since its literal may have to be
            // stored as a date, padded or rescaled.
            constraints << named + QStringLiteral("DEFAULT ") + DefaultValue(ParseDeclaredType(typeText));
        } else if (Accept("PRIMARY")) {
            Expect("KEY");
            Accept("CLUSTERED") || Accept("NONCLUSTERED");
            constraints << named + QStringLiteral("PRIMARY KEY");
        } else if (Accept("UNIQUE")) {
            Accept("CLUSTERED") || Accept("NONCLUSTERED");
            c.unique = true;
            // Empty when the constraint has no name of its own; UniqueIndex then makes one up.
            c.uniqueName = name;
        } else if (Accept("CHECK")) {
            constraints << named + QStringLiteral("CHECK (") + CheckCondition(o) + QLatin1Char(')');
        } else if (Cur().Is("FOREIGN") || Cur().Is("REFERENCES")) {
            if (Accept("FOREIGN"))
                Expect("KEY");
            Expect("REFERENCES");
            // References() starts its text with a space for use after a key list. Here named is
            // empty or already ends in a space, so that first character is dropped.
            constraints << named + References().mid(1);
        } else if (Accept("COLLATE")) {
            collate = CollateClause(Name());
        } else if (Accept("ROWGUIDCOL")) {
        } else {
            break;
        }
        // A constraint name belongs to one clause. Without this, CONSTRAINT a DEFAULT 0 CHECK
        // (...) would give the CHECK the name a as well.
        name.clear();
        named.clear();
    }
    // Has to run before the type text is parsed below, because it appends the IDENTITY part to
    // that text.
    if (altered && altered->identity)
        KeepIdentity(c, *altered, typeText, nullable);
    // An IDENTITY column is written NULL and takes its value from the trigger after the insert,
    // so SQLite must not refuse that NULL; the column is still never NULL once the row is in.
    if (notNull && !c.identity)
        constraints.prepend(QStringLiteral("NOT NULL"));
    c.type = ParseDeclaredType(typeText);
    if (c.type.valueClass == ValueClass::Unknown)
        Fail(QStringLiteral("unknown type '%1'").arg(typeText));
    // A DECIMAL keeps its exact text (an IDENTITY's whole numbers are exact as they are)
    const bool exact = c.type.valueClass == ValueClass::Decimal && !c.identity;
    c.sql = QuoteName(c.name) + QLatin1Char(' ') + (exact ? StoredDeclaration(c.type) : typeText);
    if (c.type.IsText())
        c.sql += collate;
    constraints << ValueCheck(c.name, c.type, c.identity);
    if (!constraints.isEmpty())
        c.sql += QLatin1Char(' ') + constraints.join(QLatin1Char(' '));
    return c;
}

// Carries the identity of the old column into its new definition, or refuses the change. Altering
// an INT IDENTITY(1,1) column to BIGINT turns the type text BIGINT into BIGINT IDENTITY(1,1), just
// as if the column had been created so.
void Parser::KeepIdentity(ColumnDef &c, const TypeInfo &altered, QString &typeText, bool nullable) const
{
    const TypeInfo type = ParseDeclaredType(typeText);
    if (nullable)
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("Could not create IDENTITY attribute on nullable column '%1'.").arg(c.name));
    // Whole-number types pass, and so does a decimal of scale 0; money is excluded by name because
    // it too is of the Decimal class. DECIMAL(10,2) stops here, while DECIMAL(10,0) passes and is
    // stopped by the next test with its own message.
    if (type.valueClass != ValueClass::Integer &&
        !(type.valueClass == ValueClass::Decimal && type.name != QLatin1String("money") && type.scale == 0))
        throw SqlError(SqlError::Kind::General,
                       QStringLiteral("Identity column '%1' must be of data type int, bigint, smallint, tinyint, "
                                      "or decimal or numeric with a scale of 0, and constrained to be nonnullable.")
                           .arg(c.name));
    // the file declares a sized type and its identity in one type name, which holds two numbers only
    if (type.valueClass == ValueClass::Decimal)
        Fail(QStringLiteral("ALTER COLUMN of an IDENTITY column to DECIMAL or NUMERIC is not available"));
    c.identity = true;
    c.seed = altered.seed;
    c.increment = altered.increment;
    typeText += QStringLiteral(" IDENTITY(%1,%2)").arg(c.seed).arg(c.increment);
}

// Chooses the one CHECK that keeps a column to its declared type, as SQLite does not enforce sizes
// or ranges itself. Shaped types come first, then text with a length, then whole numbers by range;
// other types get an empty string. An identity skips the shape check, since its numbers are not
// stored in the shaped form.
QString Parser::ValueCheck(const QString &column, const TypeInfo &t, bool identity)
{
    const QString name = QuoteName(column);
    if (!identity && Shaped(t))
        return ShapeCheck(column, t);
    if (const QString check = LengthCheck(column, t); !check.isEmpty())
        return check;
    if (t.valueClass != ValueClass::Integer)
        return QString();
    // A whole-number type with none of these three names gets the full 64-bit range.
    const char *range = t.name == QLatin1String("tinyint")    ? "0 AND 255"
                        : t.name == QLatin1String("smallint") ? "-32768 AND 32767"
                        : t.name == QLatin1String("int")      ? "-2147483648 AND 2147483647"
                                                              : "-9223372036854775808 AND 9223372036854775807";
    // The function has its say on values outside the plain range: 40000 in a smallint fails the
    // BETWEEN, so the result rests on qvn_column_check(column, 'smallint', 0). For NULL the
    // BETWEEN is NULL, and NULL OR 0 is still NULL, which a SQLite CHECK accepts.
    return QStringLiteral("CHECK (%1 BETWEEN %2 OR qvn_column_check(%1, '%3', 0))")
        .arg(name, QLatin1String(range), t.name);
}

// Reads the seed or increment of an IDENTITY. The minus sign is a token of its own, so
// IDENTITY(-1, -1) takes two tokens for each number.
qint64 Parser::SignedNumber()
{
    const bool negative = Cur().IsOp("-");
    if (negative)
        ++p_;
    if (Cur().kind != Token::Number)
        Fail(QStringLiteral("expected a number near %1").arg(Here()));
    const qint64 n = t_[p_++].text.toLongLong();
    return negative ? -n : n;
}

// Reads the value of a DEFAULT clause and returns it as SQLite text. It takes a string, a signed
// number, NULL or one of a few functions, and fails on anything else. Surrounding parentheses are
// counted and dropped, so ((0)) gives 0, and the same number of closing ones must follow.
QString Parser::DefaultValue(const TypeInfo &type)
{
    int depth = 0;
    while (AcceptPunct('('))
        ++depth;
    QString sql;
    if (Cur().kind == Token::String) {
        sql = Literal(p_++, type.valueClass == ValueClass::Date ? LiteralUse::Date : LiteralUse::AsIs, true, nullptr);
    } else if (Cur().kind == Token::Number || Cur().IsOp("-")) {
        // as written: a decimal default is no whole number
        const bool negative = Cur().IsOp("-");
        if (negative)
            ++p_;
        if (Cur().kind != Token::Number)
            Fail(QStringLiteral("expected a number near %1").arg(Here()));
        sql = (negative ? QStringLiteral("-") : QString()) + t_[p_++].text;
    } else if (Accept("NULL")) {
        sql = QStringLiteral("NULL");
    } else {
        // The parentheses after the name are optional because CURRENT_TIMESTAMP is written without
        // them, GETDATE() with them.
        const QString fn = Name().toUpper();
        if (AcceptPunct('('))
            ExpectPunct(')');
        // SQLite takes a function as a default when the whole expression is in parentheses, hence
        // the outer pair in these texts.
        if (fn == QLatin1String("GETDATE") || fn == QLatin1String("CURRENT_TIMESTAMP"))
            sql = QStringLiteral("(qvn_getdate())");
        else if (fn == QLatin1String("NEWID"))
            sql = QStringLiteral("(qvn_newid())");
        else
            Fail(QStringLiteral("DEFAULT %1").arg(fn));
    }
    while (depth-- > 0)
        ExpectPunct(')');
    return ShapedDefault(sql, type);
}

// Gives a default the same form that stored values of the column have, because SQLite puts a
// default into the row as declared and then runs the column's CHECK on it. Where a constant cannot
// be brought into that form it is returned as written, which leaves the verdict to that CHECK.
QString Parser::ShapedDefault(const QString &sql, const TypeInfo &type)
{
    if (type.identity || !Shaped(type))
        return sql;
    const bool quoted = sql.size() >= 2 && sql.startsWith(u'\'') && sql.endsWith(u'\'');
    if (sql.isEmpty() || sql == QLatin1String("NULL"))
        return sql;
    if (!quoted && !(sql[0].isDigit() || sql[0] == u'-' || sql[0] == u'.')) // a function: shaped as it runs
        return QLatin1Char('(') + ShapedValueSql(Plain(sql, TypeInfo()), StoredType(type)) + QLatin1Char(')');
    // Doubled quotes are undone before measuring and doubled again by QuoteLiteral: 'it''s' counts
    // as four characters, not five.
    QString value = quoted ? sql.mid(1, sql.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")) : sql;
    // Surplus trailing blanks are cut, then the value is padded to size. For CHAR(5), 'AB' becomes
    // 'AB   '; for CHAR(2), 'AB  ' becomes 'AB'. 'ABC' in CHAR(2) has no blank to lose and
    // leftJustified does not truncate, so it stays too long and is left to the column's check.
    if (type.IsPadded()) {
        while (value.size() > type.size && value.endsWith(u' '))
            value.chop(1);
        return QuoteLiteral(value.leftJustified(type.size, u' '));
    }
    // Reached by decimal types alone, as padded ones have returned. DecimalShape can therefore be
    // dereferenced below; its second member is the scale.
    const auto number = Decimal::Parse(value.trimmed());
    if (!number)
        return sql;
    try {
        const QString shaped = number->Rescaled(DecimalShape(type)->second).Normalized().ToString();
        // A number whose shaped text differs from the written one is quoted, so that its digits
        // reach SQLite as text and not as a floating-point literal.
        return shaped == sql ? sql : QuoteLiteral(shaped);
    } catch (const EBcdOverflowException &) {
        // The number does not fit once rescaled: it stays as written.
        return sql;
    }
}

// Reads a parenthesised key list for primary, unique and foreign keys and for indexes. DESC is
// kept; ASC is read and dropped, being SQLite's own default, so (a ASC, b DESC) keeps a direction
// on b alone.
QString Parser::KeyColumns()
{
    ExpectPunct('(');
    QStringList cols;
    do {
        QString col = QuoteName(Name());
        if (Accept("DESC"))
            col += QStringLiteral(" DESC");
        else
            Accept("ASC");
        cols << col;
    } while (AcceptPunct(','));
    ExpectPunct(')');
    return QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Temporary tables count in a table with a name of its own. The triggers of IdentitySql must name
// it without a schema, so with one shared name SQLite's lookup, which tries temp first, could pick
// the wrong one.
QString Parser::IdentityTableName(bool Temporary)
{
    return Temporary ? QStringLiteral("\"__qvn_temp_identity\"") : QStringLiteral("\"__qvn_identity\"");
}

// Returns the statements that make an identity work, to be run in order after the table is
// created: for a temporary table the number table if it is not there yet, then the starting
// number, then the trigger. For other schemas the number table is expected to exist.
QStringList Parser::IdentitySql(const QString &schema, const QString &table, const ColumnDef &c)
{
    const QString prefix = schema.isEmpty() ? QString() : schema + QLatin1Char('.');
    // Create passes temp unquoted but quotes a database name, so this comparison picks out
    // temporary tables.
    const bool temporary = schema == QLatin1String("temp");
    const QString values = IdentityTableName(temporary);
    const QString t = QuoteLiteral(table.toLower());
    const QString col = QuoteName(c.name);
    QStringList sql;
    if (temporary)
        sql << QStringLiteral("CREATE TABLE IF NOT EXISTS temp.%1(tbl TEXT PRIMARY KEY, seq INTEGER, incr INTEGER)")
                   .arg(values);
    // seq holds the last number given, so it starts one increment before the seed:
    // IDENTITY(100,10) stores 90, the first row gets 100 and the second 110. REPLACE overwrites an
    // entry left behind by an earlier table of the same name.
    sql << QStringLiteral("INSERT OR REPLACE INTO %1%2(tbl, seq, incr) VALUES (%3, %4, %5)")
               .arg(prefix, values, t)
               .arg(c.seed - c.increment)
               .arg(c.increment);
    // The first UPDATE moves the counter, the second writes it into the new row; swapped, the row
    // would get the previous number. An explicit value moves the counter only if it lies further
    // along: with increment 1 and seq 7, inserting 50 makes the next number 51, while inserting 3
    // leaves seq at 7. A negative increment uses min instead. Table names in the body are
    // unqualified because SQLite allows no schema there.
    sql << QStringLiteral("CREATE TRIGGER %1%2 AFTER INSERT ON %3 FOR EACH ROW BEGIN "
                          "UPDATE %6 SET seq = CASE WHEN NEW.%4 IS NULL THEN seq + incr "
                          "WHEN incr > 0 THEN max(seq, NEW.%4) ELSE min(seq, NEW.%4) END WHERE tbl = %5; "
                          "UPDATE %3 SET %4 = qvn_identity((SELECT seq FROM %6 WHERE tbl = %5)) "
                          "WHERE rowid = NEW.rowid AND NEW.%4 IS NULL; END")
               .arg(prefix, QuoteName(table + QStringLiteral("__identity")), QuoteName(table), col, t, values);
    return sql;
}

// Marks a column type as read from storage, where decimals are kept as exact text. It works on a
// copy, so the caller's type is unchanged.
TypeInfo Parser::StoredType(TypeInfo type)
{
    type.storedExact = type.valueClass == ValueClass::Decimal;
    return type;
}

// Builds the check for padded text and decimals: a comparison under a collation named after the
// shape, or else a function. A collation receives just the two strings, so the size has to be in
// its name, such as CHAR_5 or DECIMAL_10_2. SQLite uses collations between text values only; a
// value stored as a number is unequal to '' and goes to the function. These names are kept in
// table definitions, so changing their form would leave existing tables naming collations that are
// not registered.
QString Parser::ShapeCheck(const QString &column, const TypeInfo &type)
{
    if (type.identity || !Shaped(type))
        return QString();
    const QString name = QuoteName(column);
    const QLatin1String shape(kShapeCollationPrefix);
    if (type.IsPadded())
        return QStringLiteral("CHECK (%1 = '' COLLATE %2CHAR_%3 OR qvn_pad_check(%1, %3))")
            .arg(name, shape)
            .arg(type.size);
    // Relies on Shaped being true for nothing but padded types and types that have a decimal
    // shape.
    const auto [precision, scale] = *DecimalShape(type);
    return QStringLiteral("CHECK (%1 = '' COLLATE %2DECIMAL_%3_%4 OR qvn_decimal_check(%1, %3, %4))")
        .arg(name, shape)
        .arg(precision)
        .arg(scale);
}

// Limits the length of text that is not padded, in the same two-part form as ShapeCheck:
// VARCHAR(20) uses the collation ending in VARCHAR_20 and passes 20 to the function. MAX, read as
// -1, has no limit and so no check. The collation says VARCHAR for other text types too; the
// function is told the real type name.
QString Parser::LengthCheck(const QString &column, const TypeInfo &type)
{
    if (!type.IsText() || type.size <= 0 || type.xtype == 36)
        return QString();
    return QStringLiteral("CHECK (%1 = '' COLLATE %2VARCHAR_%3 OR qvn_column_check(%1, '%4', %3))")
        .arg(QuoteName(column), QLatin1String(kShapeCollationPrefix))
        .arg(type.size)
        .arg(type.name);
}

// Translates one CREATE statement and appends one step for it. A table with identities or unique
// columns needs several SQL statements, which are joined into that single step.
void Parser::Create(std::vector<Step> &steps)
{
    Expect("CREATE");
    if (Accept("DATABASE")) {
        Step s;
        s.kind = Step::CreateDatabase;
        s.name = Name();
        SkipTo({});
        steps.push_back(s);
        return;
    }
    if (Accept("TABLE")) {
        const ObjectName o = Object();
        const bool temp = o.name.startsWith(QLatin1Char('#'));
        ExpectPunct('(');
        QStringList defs;
        std::vector<ColumnDef> identities;
        QStringList uniques; // unique constraints: indexes of their names, as ALTER TABLE ADD makes them
        // What is known of the new table's columns. Later statements of the batch are translated
        // before the table exists, so they depend on this record in created_.
        auto columns = std::make_shared<TableColumns>();
        do {
            // A leading DEFAULT is not taken as a table constraint here: TableConstraint reads
            // that form as DEFAULT value FOR column, which needs a table whose columns are already
            // known.
            if (IsTableConstraint() && !Cur().Is("DEFAULT")) {
                // Serves as a collector only: its constraints go straight into the CREATE TABLE
                // text, and no rebuild follows.
                TableChange change;
                TableConstraint(o, change, uniques);
                defs << change.constraints;
            } else {
                ColumnDef c = Column(o);
                TypeInfo stored = StoredType(c.type);
                stored.identity = c.identity;
                stored.seed = c.seed;
                columns->types.insert(c.name.toLower(), stored);
                columns->names << c.name;
                if (c.identity)
                    identities.push_back(c);
                if (c.unique)
                    uniques << UniqueIndex(o, c.uniqueName, QStringLiteral("(%1)").arg(QuoteName(c.name)), uniques);
                defs << c.sql;
            }
        } while (AcceptPunct(','));
        ExpectPunct(')');
        // Filegroups have no counterpart in SQLite, so their names are read and dropped.
        if (Accept("ON"))
            Name();
        if (Accept("TEXTIMAGE_ON"))
            Name();
        QStringList parts;
        parts << QStringLiteral("CREATE %1TABLE %2 (%3)")
                     .arg(temp ? QStringLiteral("TEMP ") : QString(), o.sql, defs.join(QStringLiteral(", ")));
        const QString schema = temp ? QStringLiteral("temp") : o.database.isEmpty() ? QString() : QuoteName(o.database);
        // The table comes first in parts, since the identity triggers and the unique indexes refer
        // to it.
        for (const ColumnDef &c : identities)
            parts << IdentitySql(schema, o.name, c);
        parts << uniques;
        Step s = SqlStep(parts.join(QStringLiteral(";\n")));
        s.schemaChange = true;
        s.multiPart = parts.size() > 1;
        steps.push_back(s);
        created_.insert(CreatedKey(o.database, o.name), std::move(columns));
        return;
    }
    if (Accept("FULLTEXT")) {
        Expect("INDEX");
        steps.push_back(CreateWordIndex());
        return;
    }
    const bool unique = Accept("UNIQUE");
    Accept("CLUSTERED") || Accept("NONCLUSTERED");
    if (Accept("INDEX")) {
        const QString name = Name();
        Expect("ON");
        const ObjectName table = Object();
        const QString cols = KeyColumns();
        if (Accept("WITH"))
            SkipTo({});
        if (Accept("ON"))
            Name();
        // In SQLite the database qualifies the index name, and the table after ON must stand
        // without one: CREATE INDEX db.i ON t.
        const QString indexName =
            table.database.isEmpty() ? QuoteName(name) : QuoteName(table.database) + QLatin1Char('.') + QuoteName(name);
        Step s =
            SqlStep(QStringLiteral("CREATE %1INDEX %2 ON %3 %4")
                        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), indexName, QuoteName(table.name), cols));
        s.schemaChange = true;
        steps.push_back(s);
        return;
    }
    if (Accept("VIEW")) {
        steps.push_back(SqlStep(CreateView(Object())));
        steps.back().schemaChange = true;
        return;
    }
    Fail(QStringLiteral("CREATE near %1").arg(Here()));
}

// Translates the part of a view from AS onward; Create and Alter both call it once the name has
// been read. The view's query gets a scope of its own.
QString Parser::CreateView(const ObjectName &o)
{
    Expect("AS");
    Scope scope;
    // a view's text is kept by SQLite, so its literals stay in it instead of being bound
    const bool inlined = inlineAll_;
    inlineAll_ = inView_ = true;
    const QString query = Query(&scope, nullptr);
    // Put back to what it was rather than to false, as the caller may already be inlining.
    inlineAll_ = inlined;
    inView_ = false;
    // SQLite types a computed column by its values: its decimals' types go with the view's text
    const auto decimals = DerivedDecimals();
    const QString note = decimals ? ViewDecimalsNote(*decimals) : QString();
    return QStringLiteral("CREATE VIEW ") + o.sql + QStringLiteral(" AS ") +
           (note.isEmpty() ? QString() : note + QLatin1Char('\n')) + query;
}

void Parser::Drop(std::vector<Step> &steps)
{
    Expect("DROP");
    // TABLE is consumed here but VIEW only looked at, so that the next line can still tell which
    // of the two it was.
    if (Accept("TABLE") || Cur().Is("VIEW")) {
        const bool view = Accept("VIEW");
        do {
            const ObjectName o = Object();
            Step s = SqlStep(QStringLiteral("DROP %1 %2")
                                 .arg(view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), TargetSql(o)));
            // Views and temporary tables are left out, as the word index is dropped for ordinary
            // tables only.
            if (!view && !o.name.startsWith(QLatin1Char('#'))) {
                // the table's word index goes with it
                s.sql += QStringLiteral(";\n") +
                         DropWordIndexSql(o.database.isEmpty() ? QString() : QuoteName(o.database), o.name)
                             .join(QStringLiteral(";\n"));
                s.multiPart = true;
            }
            s.schemaChange = true;
            steps.push_back(s);
            // Forgotten at once, so that statements further on in the batch are not translated
            // against the dropped table's columns.
            if (!view)
                created_.remove(CreatedKey(o.database, o.name));
        } while (AcceptPunct(','));
        return;
    }
    if (Accept("FULLTEXT")) {
        Expect("INDEX");
        steps.push_back(DropWordIndex());
        return;
    }
    if (Accept("INDEX")) {
        // DROP INDEX T.I, or DROP INDEX I ON T
        QStringList parts;
        parts << Name();
        while (AcceptPunct('.'))
            parts << Name();
        // The table is read and ignored: index names in a SQLite database are unique across its
        // tables, so the index name, the last part of T.I, is enough.
        if (Accept("ON"))
            Object();
        Step s = SqlStep(QStringLiteral("DROP INDEX IF EXISTS ") + QuoteName(parts.last()));
        s.schemaChange = true;
        steps.push_back(s);
        return;
    }
    if (Accept("DATABASE")) {
        Name();
        Fail(QStringLiteral("DROP DATABASE is not available"));
    }
    Fail(QStringLiteral("DROP near %1").arg(Here()));
}

// Applies a change to the recorded columns of a table, so that the rest of the batch sees them as
// they will be. It edits a copy and puts that into created_, because others may share the old
// record and must not see it change under them. A table with no known columns has nothing to
// update.
void Parser::Reshape(const ObjectName &o, const std::function<void(TableColumns &)> &Change)
{
    const auto before = Columns(o.database, o.name);
    if (!before)
        return;
    auto after = std::make_shared<TableColumns>(*before);
    after->key.clear(); // the change may drop or make the key: none is assumed until the table is read again
    Change(*after);
    created_.insert(CreatedKey(o.database, o.name), std::move(after));
}

// Translates one ALTER statement. What SQLite can do in place becomes plain SQL; new constraints
// and defaults, dropped constraints and altered columns become a Rebuild step that describes the
// change. ALTER DATABASE is accepted and does nothing.
void Parser::Alter(std::vector<Step> &steps)
{
    Expect("ALTER");
    if (Accept("DATABASE")) {
        SkipTo({});
        Step s;
        s.kind = Step::Noop;
        steps.push_back(s);
        return;
    }
    if (Accept("VIEW")) {
        // made again: its definition, the types it notes included, is replaced whole
        const ObjectName o = Object();
        Step s = SqlStep(QStringLiteral("DROP VIEW %1;\n%2").arg(TargetSql(o), CreateView(o)));
        s.schemaChange = true;
        s.multiPart = true;
        steps.push_back(s);
        return;
    }
    Expect("TABLE");
    const ObjectName o = Object();
    if (Accept("WITH") && !Accept("CHECK"))
        Expect("NOCHECK"); // rows already there are checked either way: they are copied into the new table
    if (Accept("ALTER")) {
        Expect("COLUMN");
        steps.push_back(AlterColumn(o));
        return;
    }
    // The items of one ADD list are sorted into three groups that run in a fixed order: new
    // columns, then a single rebuild for all constraints and defaults, then unique indexes.
    // Columns go first because the other two may name them, and indexes last so that they are made
    // on the rebuilt table.
    if (Accept("ADD")) {
        QStringList parts;
        auto change = std::make_shared<TableChange>();
        QStringList indexes;
        do {
            if (IsTableConstraint()) {
                TableConstraint(o, *change, indexes);
                // In a do-while loop this goes on to the condition, so the comma after the
                // constraint is still read.
                continue;
            }
            Accept("COLUMN");
            ColumnDef c = Column(o);
            parts << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(TargetSql(o), c.sql);
            // Recorded before the next item is read, so that ADD b INT, DEFAULT 0 FOR b finds
            // column b.
            Reshape(o, [&c](TableColumns &Columnas) {
                Columnas.types.insert(c.name.toLower(), StoredType(c.type));
                Columnas.names << c.name;
            });
            if (c.unique)
                indexes << UniqueIndex(o, c.uniqueName, QStringLiteral("(%1)").arg(QuoteName(c.name)), indexes);
            if (c.identity)
                Fail(QStringLiteral("ALTER TABLE ADD of an IDENTITY column is not available"));
        } while (AcceptPunct(','));
        // Copied because both the rebuild and the index step need the list, and RebuildStep clears
        // attach_.
        const QStringList attach = attach_;
        if (!parts.isEmpty()) {
            Step s = SqlStep(parts.join(QStringLiteral(";\n")));
            s.schemaChange = true;
            s.multiPart = parts.size() > 1;
            steps.push_back(s);
        }
        if (!change->defaults.isEmpty() || !change->constraints.isEmpty()) {
            change->database = o.database;
            change->table = o.name;
            Step s = RebuildStep(change, attach);
            steps.push_back(s);
        }
        if (!indexes.isEmpty()) {
            Step s = SqlStep(indexes.join(QStringLiteral(";\n")));
            s.attach = attach;
            s.schemaChange = true;
            s.multiPart = indexes.size() > 1;
            steps.push_back(s);
        }
        return;
    }
    if (Accept("DROP")) {
        if (Accept("CONSTRAINT")) {
            auto change = std::make_shared<TableChange>();
            change->database = o.database;
            change->table = o.name;
            do {
                // The word may be repeated before each name or given once for the whole list.
                Accept("CONSTRAINT");
                change->dropped << Name();
            } while (AcceptPunct(','));
            steps.push_back(RebuildStep(change, attach_));
            return;
        }
        QStringList parts, dropped;
        Expect("COLUMN");
        do
            dropped << Name();
        while (AcceptPunct(','));
        parts << DropShapingTriggers(o.database, o.name);
        // Inserting at index 1 keeps the first statement from DropShapingTriggers in front, since
        // SQLite refuses to drop a column that a trigger still uses. It also reverses the list:
        // DROP COLUMN a, b drops b, then a.
        for (const QString &column : dropped)
            parts.insert(1, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(TargetSql(o), QuoteName(column)));
        // Types are keyed by lower-case name, while names keep their spelling and so are compared
        // without regard to case.
        Reshape(o, [&dropped](TableColumns &Columnas) {
            for (const QString &column : dropped) {
                Columnas.types.remove(column.toLower());
                Columnas.names.removeIf(
                    [&column](const QString &n) { return !n.compare(column, Qt::CaseInsensitive); });
            }
        });
        Step s = SqlStep(parts.join(QStringLiteral(";\n")));
        s.schemaChange = true;
        s.multiPart = parts.size() > 1;
        steps.push_back(s);
        return;
    }
    Fail(QStringLiteral("ALTER TABLE near %1").arg(Here()));
}

// Wraps a table change in a step; the table itself is not touched here. A caller may pass attach_
// itself as attach, so it has to be copied into the step before attach_ is cleared.
Step Parser::RebuildStep(const std::shared_ptr<TableChange> &change, const QStringList &attach, const QString &sql)
{
    Step s;
    s.kind = Step::Rebuild;
    s.change = change;
    s.sql = sql;
    s.attach = attach;
    attach_.clear();
    s.schemaChange = true;
    return s;
}

// Turns ALTER COLUMN into a rebuild that holds the column's new declaration and the expression
// that converts each old value. The table and the column must be known, as the old type decides
// both the conversion and whether an identity is carried over.
Step Parser::AlterColumn(const ObjectName &o)
{
    const auto columns = Columns(o.database, o.name);
    if (!columns)
        throw SqlError(SqlError::Kind::MissingObject,
                       QStringLiteral("Cannot find the object \"%1\" because it does not exist.").arg(o.name));
    // Column() reads the name itself but needs the old type beforehand, so the name is read ahead
    // and the position put back.
    const size_t at = p_;
    const QString column = Name();
    p_ = at;
    if (!columns->types.contains(column.toLower()))
        throw SqlError(SqlError::Kind::MissingObject,
                       QStringLiteral("ALTER TABLE ALTER COLUMN failed because column '%1' does not exist in "
                                      "table '%2'.")
                           .arg(column, o.name));
    const TypeInfo old = columns->types.value(column.toLower());
    ColumnDef c = Column(o, &old);
    auto change = std::make_shared<TableChange>();
    change->database = o.database;
    change->table = o.name;
    // Stands for the old column's value in the copy, typed as it was before the change.
    Expr value = Plain(QuoteName(c.name), old);
    value.column = true;
    // values of the same kind are kept as they are: the new column's checks refuse what no longer fits
    const QString copy = old.valueClass == c.type.valueClass && old.valueClass != ValueClass::Decimal
                             ? value.sql
                             : CastTo(c.type, value, QString());
    // INT to BIGINT copies the value as it is, and INT to VARCHAR(10) goes through CastTo.
    // DECIMAL(10,2) to DECIMAL(10,4) is cast too, although the kind is the same, because the scale
    // differs. The result is then shaped for storage, so that it meets the new column's check.
    change->columns.push_back({c.name, c.sql, ShapedValueSql(Plain(copy, c.type), StoredType(c.type)), c.type});
    change->reshaped = true;
    Reshape(o, [&c, &old](TableColumns &Columnas) {
        TypeInfo stored = StoredType(c.type);
        stored.identity = old.identity;
        stored.seed = old.seed;
        Columnas.types.insert(c.name.toLower(), stored);
    });
    const QStringList attach = attach_;
    return RebuildStep(change, attach);
}

// Looks at the current token without consuming it, so callers can still read the item as a column.
bool Parser::IsTableConstraint() const
{
    return Cur().Is("CONSTRAINT") || Cur().Is("PRIMARY") || Cur().Is("UNIQUE") || Cur().Is("CHECK") ||
           Cur().Is("FOREIGN") || Cur().Is("DEFAULT");
}

// Reads one table-level constraint and files it by what it needs: keys, checks and foreign keys as
// text in change.constraints, defaults with their column in change.defaults, and UNIQUE as a
// CREATE INDEX statement in indexes.
void Parser::TableConstraint(const ObjectName &o, TableChange &change, QStringList &indexes)
{
    QString name;
    if (Accept("CONSTRAINT"))
        name = Name();
    const QString named =
        name.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + QuoteName(name) + QLatin1Char(' ');
    const auto columns = Columns(o.database, o.name);
    if (Accept("PRIMARY")) {
        Expect("KEY");
        Accept("CLUSTERED") || Accept("NONCLUSTERED");
        change.constraints << named + QStringLiteral("PRIMARY KEY ") + KeyColumns();
        change.primaryKey = true;
    } else if (Accept("UNIQUE")) {
        Accept("CLUSTERED") || Accept("NONCLUSTERED");
        indexes << UniqueIndex(o, name, KeyColumns(), indexes);
    } else if (Accept("CHECK")) {
        change.constraints << named + QStringLiteral("CHECK (") + CheckCondition(o) + QLatin1Char(')');
    } else if (Accept("FOREIGN")) {
        Expect("KEY");
        const QString keys = KeyColumns();
        Expect("REFERENCES");
        change.constraints << named + QStringLiteral("FOREIGN KEY ") + keys + References();
    } else {
        // the value is read once its column is known: a date default is stored as a date
        Expect("DEFAULT");
        // The column comes after the value, so this takes two passes: skip to the FOR outside all
        // parentheses, read the column, then go back and read the value with that column's type.
        const size_t value = p_;
        int depth = 0;
        while (!AtEnd() && !(depth == 0 && Cur().Is("FOR"))) {
            depth += Cur().IsPunct('(') ? 1 : Cur().IsPunct(')') ? -1 : 0;
            ++p_;
        }
        Expect("FOR");
        const QString column = Name();
        if (!columns || !columns->types.contains(column.toLower()))
            throw SqlError(SqlError::Kind::MissingObject, QStringLiteral("Invalid column name '%1'.").arg(column));
        const size_t end = p_;
        p_ = value;
        change.defaults.append(
            {column, named + QStringLiteral("DEFAULT ") + DefaultValue(columns->types.value(column.toLower()))});
        // Proves that the value ended exactly where the first pass found FOR; leftover tokens in
        // between are an error. Then reading resumes after the column name.
        Expect("FOR");
        p_ = end;
    }
}

// Reads a REFERENCES target with its actions and returns the text with a leading space. The
// database part of the target is left out because a SQLite foreign key refers to a table in its
// own database. Without a column list SQLite takes the parent's primary key.
QString Parser::References()
{
    const ObjectName referenced = Object();
    QString sql = QStringLiteral(" REFERENCES ") + QuoteName(referenced.name);
    if (Cur().IsPunct('('))
        sql += QLatin1Char(' ') + KeyColumns();
    while (Accept("ON")) {
        if (!Accept("DELETE"))
            Expect("UPDATE");
        // The word just consumed, DELETE or UPDATE, is taken back from the token list; SET NULL
        // and SET DEFAULT do the same below.
        sql += QStringLiteral(" ON ") + t_[p_ - 1].text.toUpper() + QLatin1Char(' ');
        if (Accept("CASCADE")) {
            sql += QStringLiteral("CASCADE");
        } else if (Accept("SET")) {
            if (!Accept("NULL"))
                Expect("DEFAULT");
            sql += QStringLiteral("SET ") + t_[p_ - 1].text.toUpper();
        } else {
            Expect("NO");
            Expect("ACTION");
            sql += QStringLiteral("NO ACTION");
        }
    }
    NotForReplication();
    return sql;
}

// Reads a CHECK condition and returns it without its parentheses, which the callers add. The scope
// holds this one table, so names in the condition resolve to its columns.
QString Parser::CheckCondition(const ObjectName &o)
{
    NotForReplication();
    ExpectPunct('(');
    Scope scope;
    Source source;
    source.table = source.alias = o.name;
    source.database = o.database;
    source.columns = Columns(o.database, o.name);
    scope.sources.push_back(source);
    const bool inlined = inlineAll_;
    inlineAll_ = true; // the condition is kept in the table's definition
    const QString condition = Expression(&scope).sql;
    inlineAll_ = inlined;
    ExpectPunct(')');
    return condition;
}

// Builds the index that stands for a UNIQUE constraint. An unnamed one is numbered by the indexes
// gathered so far in the statement, named ones included: for table T the first is UQ_T_1, the
// second UQ_T_2.
QString Parser::UniqueIndex(const ObjectName &o, QString name, const QString &keys, const QStringList &indexes)
{
    if (name.isEmpty())
        name = QStringLiteral("UQ_") + o.name + QLatin1Char('_') + QString::number(indexes.size() + 1);
    const QString prefix = o.database.isEmpty() ? QString() : QuoteName(o.database) + QLatin1Char('.');
    return QStringLiteral("CREATE UNIQUE INDEX %1%2 ON %3 %4").arg(prefix, QuoteName(name), QuoteName(o.name), keys);
}

// The clause is optional and has no meaning in SQLite, so it is read and dropped.
void Parser::NotForReplication()
{
    if (Accept("NOT")) {
        Expect("FOR");
        Expect("REPLICATION");
    }
}

// Expects to stand on BACKUP or RESTORE. The file is passed on as an SQL expression, not a fixed
// name, so it is worked out when the step runs.
Step Parser::BackupOrRestore()
{
    const bool backup = Cur().Is("BACKUP");
    ++p_;
    Scope scope;
    // The scope has no sources, so the file expression has no table columns to draw on.
    auto disk = [&] {
        Expect("DISK");
        if (!Cur().IsOp("="))
            Fail(QStringLiteral("expected '=' after DISK"));
        ++p_;
        return Expression(&scope).sql;
    };
    if (!backup && Accept("FILELISTONLY")) {
        Expect("FROM");
        const QString file = disk();
        SkipWith();
        // The file is not opened: the answer is two fixed rows, one for data with the given path
        // and one for the log with an empty path.
        return SqlStep(QStringLiteral("SELECT 'Data' AS \"LogicalName\", %1 AS \"PhysicalName\", 'D' AS \"Type\" "
                                      "UNION ALL SELECT 'Log', '', 'L'")
                           .arg(file));
    }
    Expect("DATABASE");
    Step s;
    s.kind = backup ? Step::Backup : Step::Restore;
    s.name = Name();
    Expect(backup ? "TO" : "FROM");
    s.procedureArgs.push_back(disk());
    SkipWith();
    // A restore brings in another set of tables, so what is known of the schema no longer holds; a
    // backup changes nothing.
    s.schemaChange = !backup;
    return s;
}

void Parser::SkipWith()
{
    if (Accept("WITH"))
        SkipTo({});
}

} // namespace qvn::sql::translator
