#include "Catalogue.h"
#include "Rebuild.h"
#include "RegistryStore.h"
#include "Translator.h"

#include <platform/sql/SqlEngine.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace qvn::sql {

namespace {

// The user's tables and views of the main database, without the engine's own.
const char *const kObjects =
    " WHERE m.type IN ('table','view') AND substr(m.name,1,7) <> 'sqlite_' AND substr(m.name,1,6) <> '__qvn_'";
// Indexes and constraints belong to tables, so their queries leave views out. The text opens the
// WHERE clause: joins must come before it, and further conditions follow it with AND.
const char *const kTables =
    " WHERE m.type = 'table' AND substr(m.name,1,7) <> 'sqlite_' AND substr(m.name,1,6) <> '__qvn_'";

// SQLite makes up the name of a primary key's index, so the key's own name is worked out from the
// table's definition instead. The expression relies on the aliases m and il of the query it is set
// into.
QString IndexName()
{
    return QStringLiteral("(CASE WHEN il.origin = 'pk' THEN qvn_key_name(m.name, m.sql) ELSE il.name END)");
}
// A primary key has id 1 and other indexes an id made from their name. sysindexes and sysindexkeys
// share this expression, and their branches for row id keys write the same 1, so the two views
// join on id and indid.
QString IndexId()
{
    return QStringLiteral("(CASE WHEN il.origin = 'pk' THEN 1 ELSE qvn_objid(il.name) END)");
}

// A key of one INTEGER column is the row id itself and SQLite lists no index
// for it; the catalogue still shows the table's key as its first index.
// Joined after the tables' filter: pk is the column of such a key.
const char *const kRowIdKey =
    " AND pk.pk = 1 AND NOT EXISTS (SELECT 1 FROM pragma_index_list(m.name, 'main') x WHERE x.origin = 'pk')";

// The declared type of column c of object m; a view's computed decimals by the types its text notes.
const char *const kColumnType = "qvn_view_type(m.sql, c.name, c.type)";

// The registry's objects as rows r.name, r.xtype (json_each of qvn_registered()).
const char *const kRegistered = " FROM json_each(qvn_registered()) r";
// Positions 0 and 1 match the pair that RegisteredObjectsJson appends for an object.
const char *const kRegisteredName = "json_extract(r.value, '$[0]')";
const char *const kRegisteredType = "json_extract(r.value, '$[1]')";

// The registry's views' and table functions' columns as rows c.obj, c.xtype, c.name, c.ord, c.type,
// c.nullable (json_each of qvn_registered_columns()).
const char *const kRegisteredColumns =
    " FROM (SELECT json_extract(r.value, '$[0]') AS obj, json_extract(r.value, '$[1]') AS xtype, "
    "json_extract(r.value, '$[2]') AS name, json_extract(r.value, '$[3]') AS ord, "
    "json_extract(r.value, '$[4]') AS type, json_extract(r.value, '$[5]') AS nullable "
    "FROM json_each(qvn_registered_columns()) r) c";

// A result column's type as a declared type the catalogue reads back ("varchar(20)", "decimal(28,8)").
QString DeclaredText(const ColumnInfo &column)
{
    static const QStringList sized = {QStringLiteral("varchar"), QStringLiteral("char"),   QStringLiteral("nvarchar"),
                                      QStringLiteral("nchar"),   QStringLiteral("binary"), QStringLiteral("varbinary")};
    // The comparison is case-sensitive, so these types are recognised in lower case only. A type
    // in neither group, such as int, goes out as its bare name.
    if (sized.contains(column.declaredType))
        return QStringLiteral("%1(%2)").arg(column.declaredType).arg(column.size);
    if (column.declaredType == QLatin1String("decimal") || column.declaredType == QLatin1String("numeric"))
        return QStringLiteral("%1(%2,%3)").arg(column.declaredType).arg(column.size).arg(column.scale);
    return column.declaredType;
}

// Takes an SQL expression, not a type value: the CASE is worked out for each row. Types it does
// not list fall to the ELSE, which is how 'P' becomes SQL_STORED_PROCEDURE.
QString TypeDesc(const QString &xtype)
{
    return QStringLiteral("(CASE %1 WHEN 'U' THEN 'USER_TABLE' WHEN 'V' THEN 'VIEW' "
                          "WHEN 'IF' THEN 'SQL_INLINE_TABLE_VALUED_FUNCTION' WHEN 'FN' THEN 'SQL_SCALAR_FUNCTION' "
                          "WHEN 'PK' THEN 'PRIMARY_KEY_CONSTRAINT' WHEN 'UQ' THEN 'UNIQUE_CONSTRAINT' "
                          "WHEN 'C' THEN 'CHECK_CONSTRAINT' WHEN 'D' THEN 'DEFAULT_CONSTRAINT' "
                          "WHEN 'F' THEN 'FOREIGN_KEY_CONSTRAINT' ELSE 'SQL_STORED_PROCEDURE' END)")
        .arg(xtype);
}

// The tables' constraints as rows of their table m and k (json_each of qvn_constraints()); joined
// before the tables' filter.
const char *const kConstraints = " FROM main.sqlite_schema m JOIN json_each(qvn_constraints(m.name, m.sql)) k";
// Positions 0 and 1 match the [name, xtype] pair built for qvn_constraints.
const char *const kConstraintName = "json_extract(k.value, '$[0]')";
const char *const kConstraintType = "json_extract(k.value, '$[1]')";

// Argument i of a function's call, as text.
QString ArgumentText(sqlite3_value **argv, int i)
{
    // The length is passed along, so a zero byte inside the text does not cut it. An SQL NULL has
    // no text and no bytes and reads as an empty string.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
}

} // namespace

// Looks the name up by its lower-case form and answers with the type code the catalogue views use,
// or a null string when nothing is registered under it. Views and table functions share one
// container and differ by its view flag. If a name were in several containers, tables would win
// over scalars and scalars over procedures.
QString RegisteredType(const QString &name)
{
    const QString key = name.toLower();
    RegistryStore &store = RegistryStore::Instance();
    // Held until the return, because the iterator below points into the shared container.
    QMutexLocker lock(&store.mutex);
    if (auto it = store.tables.constFind(key); it != store.tables.constEnd())
        return it->view ? QStringLiteral("V") : QStringLiteral("IF");
    if (store.scalars.contains(key))
        return QStringLiteral("FN");
    if (store.procedures.contains(key) || store.rowProcedures.contains(key))
        return QStringLiteral("P");
    return QString();
}

// Gives one compact array of pairs, for example [["Totals","V"],["Tax","FN"]]. Both kinds of
// procedure get the same code 'P', as in RegisteredType.
QString RegisteredObjectsJson()
{
    RegistryStore &store = RegistryStore::Instance();
    QMutexLocker lock(&store.mutex);
    QJsonArray objects;
    auto add = [&](const QString &key, const char *xtype) {
        // Shows the name as recorded in spelled, falling back to the container's key when no
        // spelling is recorded.
        objects.append(QJsonArray{store.spelled.value(key, key), QLatin1String(xtype)});
    };
    for (auto it = store.tables.constBegin(); it != store.tables.constEnd(); ++it)
        add(it.key(), it->view ? "V" : "IF");
    for (auto it = store.scalars.constBegin(); it != store.scalars.constEnd(); ++it)
        add(it.key(), "FN");
    for (auto it = store.procedures.constBegin(); it != store.procedures.constEnd(); ++it)
        add(it.key(), "P");
    for (auto it = store.rowProcedures.constBegin(); it != store.rowProcedures.constEnd(); ++it)
        add(it.key(), "P");
    return QString::fromUtf8(QJsonDocument(objects).toJson(QJsonDocument::Compact));
}

void InstallCatalogueFunctions(sqlite3 *db)
{
    // Both read a table's name and its definition and answer a text.
    using Reader = QString (*)(const QString &table, const QString &definition);
    // SQLite keeps the address of this variable as the function's user data for as long as the
    // function is registered, so it has to be static. The address of the pointer is passed because
    // a function pointer need not convert to void *.
    static const Reader keyName = PrimaryKeyName;
    // a JSON array of [name, xtype] pairs
    static const Reader constraints = [](const QString &table, const QString &definition) {
        QJsonArray found;
        for (const auto &[name, xtype] : TableConstraints(table, definition))
            found.append(QJsonArray{name, xtype});
        return QString::fromUtf8(QJsonDocument(found).toJson(QJsonDocument::Compact));
    };
    // SQLite takes a plain C callback, so this lambda can capture nothing. The Reader to run
    // arrives through the user data instead, which lets one callback serve both functions.
    const auto call = [](sqlite3_context *ctx, int, sqlite3_value **argv) {
        const QByteArray answer =
            (*static_cast<const Reader *>(sqlite3_user_data(ctx)))(ArgumentText(argv, 0), ArgumentText(argv, 1))
                .toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns; answer is
        // destroyed right after.
        sqlite3_result_text(ctx, answer.constData(), static_cast<int>(answer.size()), SQLITE_TRANSIENT);
    };
    // SQLITE_DETERMINISTIC allows SQLite to reuse an answer for equal arguments, so a Reader must
    // depend on nothing but its two texts.
    sqlite3_create_function_v2(db, "qvn_key_name", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               const_cast<Reader *>(&keyName), call, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "qvn_constraints", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               const_cast<Reader *>(&constraints), call, nullptr, nullptr, nullptr);
    // qvn_view_type(definition, column, declared type)
    const auto viewType = [](sqlite3_context *ctx, int, sqlite3_value **argv) {
        // The types are looked up by lower-case column name. A column without an entry gives an
        // empty text, and the third argument is then returned unchanged, NULL included.
        const QByteArray declared = ViewDecimals(ArgumentText(argv, 0)).value(ArgumentText(argv, 1).toLower()).toUtf8();
        if (declared.isEmpty())
            return sqlite3_result_value(ctx, argv[2]);
        sqlite3_result_text(ctx, declared.constData(), static_cast<int>(declared.size()), SQLITE_TRANSIENT);
    };
    sqlite3_create_function_v2(db, "qvn_view_type", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, viewType, nullptr,
                               nullptr, nullptr);
}

// Describes the columns of registered views and table functions by preparing and executing their
// queries on the given connection. An object whose query fails adds no rows and the others are
// still listed. When complete comes back false, the answer may lack the columns of an object that
// could not be read this time.
QString RegisteredColumnsJson(Connection &connection, bool &complete)
{
    complete = true;
    struct Object
    {
        QString name;
        QString select;
        bool view;
    };
    std::vector<Object> objects;
    {
        RegistryStore &store = RegistryStore::Instance();
        // The lock covers just the copying. The queries below run without it, so other threads can
        // use the registry meanwhile, and the copies stay valid if it changes.
        QMutexLocker lock(&store.mutex);
        for (auto it = store.tables.constBegin(); it != store.tables.constEnd(); ++it)
            objects.push_back({store.spelled.value(it.key(), it.key()), it->select, it->view});
    }
    // The object's own query describes its columns (a SELECT * over it would lose the types of
    // computed ones); TOP 0 spares reading its rows, and a function's parameters stay NULL.
    static const QRegularExpression head(QStringLiteral(R"(^\s*SELECT\s+(?:(?:DISTINCT|ALL)\s+)?+(?!TOP\b))"),
                                         QRegularExpression::CaseInsensitiveOption);
    QJsonArray rows;
    for (const Object &object : objects) {
        // "SELECT DISTINCT a FROM t" becomes "SELECT DISTINCT TOP 0 a FROM t". "SELECT DISTINCT
        // TOP 5 a FROM t" does not match and runs as it stands: the possessive group cannot give
        // DISTINCT back, which would otherwise let TOP 0 land in front of it. A text that does not
        // begin with SELECT is left alone too.
        QString select = object.select;
        if (const auto match = head.match(select); match.hasMatch())
            select.insert(match.capturedEnd(), QStringLiteral("TOP 0 "));
        try {
            auto statement = connection.Prepare(select);
            statement->Execute();
            for (int i = 0; i < statement->ColumnCount(); ++i) {
                const ColumnInfo &column = statement->Column(i);
                // The six elements are read as '$[0]' to '$[5]' in kRegisteredColumns. Positions
                // count from 1, as colid does in the views.
                rows.append(QJsonArray{object.name, object.view ? QStringLiteral("V") : QStringLiteral("IF"),
                                       column.name, i + 1, DeclaredText(column), column.nullable ? 1 : 0});
            }
        } catch (const SqlError &e) {
            // an object whose text no longer reads (a table it names is gone) has no columns to show;
            // one that cannot be read now (a database out of reach, a lock) is not known yet
            if (e.kind() != SqlError::Kind::MissingObject && e.kind() != SqlError::Kind::Syntax)
                complete = false;
        }
    }
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

// Builds the CREATE statements without running them. Fragments are set in by a single arg call per
// view, which replaces all markers in one pass, so the inserted SQL is not searched for markers
// again.
QStringList CatalogueViews()
{
    // SQLite looks a collation up by name, so the connection must have this one registered before
    // the views are queried.
    const QString ci = QStringLiteral(" COLLATE QVN_CI_AI");
    QStringList v;
    // Three sources are stacked: tables and views of the schema, registered objects, and
    // constraints. Constraints carry their table's id in parent_obj and the rest carry 0. Ids come
    // from qvn_objid on the object's name here and in the other views, which is what lets them be
    // joined.
    v << QStringLiteral("CREATE TEMP VIEW sysobjects AS SELECT m.name%1 AS name, qvn_objid(m.name) AS id, "
                        "(CASE m.type WHEN 'table' THEN 'U' ELSE 'V' END)%1 AS xtype, "
                        "(CASE m.type WHEN 'table' THEN 'U' ELSE 'V' END)%1 AS type, 1 AS uid, 0 AS parent_obj, "
                        "NULL AS crdate FROM main.sqlite_schema m%2 "
                        "UNION ALL SELECT %3, qvn_objid(%3), %4, %4, 1, 0, NULL%5 "
                        "UNION ALL SELECT %6, qvn_objid(%6), %7, %7, 1, qvn_objid(m.name), NULL%8%9")
             .arg(ci, QLatin1String(kObjects), QLatin1String(kRegisteredName), QLatin1String(kRegisteredType),
                  QLatin1String(kRegistered), QLatin1String(kConstraintName), QLatin1String(kConstraintType),
                  QLatin1String(kConstraints), QLatin1String(kTables));
    // cid counts from 0 and colid from 1, so the first column, cid 0, has colid 1. An identity
    // column is reported as not nullable even when its declaration lacks NOT NULL. The type goes
    // through kColumnType, so a view's decimals are described by the types noted in its text.
    v << QStringLiteral(
             "CREATE TEMP VIEW syscolumns AS SELECT qvn_objid(m.name) AS id, c.name%1 AS name, c.cid + 1 AS colid, "
             "c.cid + 1 AS colorder, qvn_type(%4, 'xtype') AS xtype, qvn_type(%4, 'xtype') AS xusertype, "
             "qvn_type(%4, 'xtype') AS usertype, qvn_type(%4, 'length') AS length, "
             "qvn_type(%4, 'precision') AS prec, qvn_type(%4, 'scale') AS scale, "
             "(CASE WHEN c.\"notnull\" OR qvn_type(%4, 'identity') THEN 0 ELSE 1 END) AS isnullable, "
             "qvn_type(%4, 'identity') AS colstat, "
             "0 AS iscomputed, NULL AS collation "
             "FROM main.sqlite_schema m JOIN pragma_table_info(m.name, 'main') c%2 "
             "UNION ALL SELECT qvn_objid(c.obj), c.name, c.ord, c.ord, qvn_type(c.type, 'xtype'), "
             "qvn_type(c.type, 'xtype'), qvn_type(c.type, 'xtype'), qvn_type(c.type, 'length'), "
             "qvn_type(c.type, 'precision'), qvn_type(c.type, 'scale'), c.nullable, 0, 0, NULL%3")
             .arg(ci, QLatin1String(kObjects), QLatin1String(kRegisteredColumns), QLatin1String(kColumnType));
    // The first half has a row for each index SQLite lists, with status 2 for a unique one. The
    // second half adds the keys SQLite lists no index for: a table with "id INTEGER PRIMARY KEY"
    // gets one row with indid 1, keycnt 1 and status 2. The order of the last two fragments
    // matters, since the second starts with AND.
    v << QStringLiteral("CREATE TEMP VIEW sysindexes AS SELECT qvn_objid(m.name) AS id, %2 AS indid, %3%1 AS name, "
                        "(SELECT COUNT(*) FROM pragma_index_info(il.name, 'main')) AS keycnt, "
                        "(CASE WHEN il.\"unique\" THEN 2 ELSE 0 END) AS status "
                        "FROM main.sqlite_schema m JOIN pragma_index_list(m.name, 'main') il%4 "
                        "UNION ALL SELECT qvn_objid(m.name), 1, qvn_key_name(m.name, m.sql)%1, 1, 2 "
                        "FROM main.sqlite_schema m JOIN pragma_table_info(m.name, 'main') pk%4%5")
             .arg(ci, IndexId(), IndexName(), QLatin1String(kTables), QLatin1String(kRowIdKey));
    // Both cid and seqno count from 0 and are raised by one, so colid matches syscolumns and the
    // first key column has keyno 1. A row id key has a single column, hence the constant keyno in
    // the second half.
    v << QStringLiteral(
             "CREATE TEMP VIEW sysindexkeys AS SELECT qvn_objid(m.name) AS id, %1 AS indid, ii.cid + 1 AS colid, "
             "ii.seqno + 1 AS keyno FROM main.sqlite_schema m JOIN pragma_index_list(m.name, 'main') il "
             "JOIN pragma_index_info(il.name, 'main') ii%2 "
             "UNION ALL SELECT qvn_objid(m.name), 1, pk.cid + 1, 1 "
             "FROM main.sqlite_schema m JOIN pragma_table_info(m.name, 'main') pk%2%3")
             .arg(IndexId(), QLatin1String(kTables), QLatin1String(kRowIdKey));
    // A fixed list of name, type number and length; column1 to column3 are the names SQLite gives
    // the columns of VALUES. The numbers have to agree with those qvn_type returns for 'xtype', or
    // a join from syscolumns finds no type name.
    v << QStringLiteral(
             "CREATE TEMP VIEW systypes AS SELECT column1%1 AS name, column2 AS xtype, column2 AS xusertype, "
             "column3 AS length, column2 AS usertype FROM (VALUES ('image',34,16),('text',35,16),"
             "('uniqueidentifier',36,16),('date',40,3),('tinyint',48,1),('smallint',52,2),('int',56,4),"
             "('smalldatetime',58,4),('real',59,4),('money',60,8),('datetime',61,8),('float',62,8),"
             "('ntext',99,16),('bit',104,1),('decimal',106,17),('numeric',108,17),('bigint',127,8),"
             "('varbinary',165,8000),('varchar',167,8000),('binary',173,8000),('char',175,8000),"
             "('nvarchar',231,8000),('nchar',239,8000))")
             .arg(ci);
    // Registered columns are limited to 'V' here, while syscolumns also shows those of table
    // functions. A collation is given to types with a character length except 165, 173 and 34,
    // which systypes lists as varbinary, binary and image; for the others the CASE has no ELSE and
    // yields NULL.
    v << QStringLiteral(
             "CREATE TEMP VIEW information_schema_columns AS SELECT qvn_db_name()%1 AS TABLE_CATALOG, "
             "'dbo'%1 AS TABLE_SCHEMA, m.name%1 AS TABLE_NAME, c.name%1 AS COLUMN_NAME, "
             "c.cid + 1 AS ORDINAL_POSITION, c.dflt_value AS COLUMN_DEFAULT, "
             "(CASE WHEN c.\"notnull\" OR qvn_type(%4, 'identity') THEN 'NO' ELSE 'YES' END)%1 AS IS_NULLABLE, "
             "qvn_type(%4, 'name')%1 AS DATA_TYPE, qvn_type(%4, 'chars') AS CHARACTER_MAXIMUM_LENGTH, "
             "qvn_type(%4, 'length') AS CHARACTER_OCTET_LENGTH, "
             "qvn_type(%4, 'precision') AS NUMERIC_PRECISION, qvn_type(%4, 'scale') AS NUMERIC_SCALE, "
             "(CASE WHEN qvn_type(%4, 'chars') IS NOT NULL AND qvn_type(%4, 'xtype') NOT IN (165, 173, 34) "
             "THEN 'SQL_Latin1_General_CP1_CI_AI' END) AS COLLATION_NAME "
             "FROM main.sqlite_schema m JOIN pragma_table_info(m.name, 'main') c%2 "
             "UNION ALL SELECT qvn_db_name(), 'dbo', c.obj, c.name, c.ord, NULL, "
             "(CASE WHEN c.nullable THEN 'YES' ELSE 'NO' END), qvn_type(c.type, 'name'), qvn_type(c.type, 'chars'), "
             "qvn_type(c.type, 'length'), qvn_type(c.type, 'precision'), qvn_type(c.type, 'scale'), "
             "(CASE WHEN qvn_type(c.type, 'chars') IS NOT NULL AND qvn_type(c.type, 'xtype') NOT IN (165, 173, 34) "
             "THEN 'SQL_Latin1_General_CP1_CI_AI' END)%3 WHERE c.xtype = 'V'")
             .arg(ci, QLatin1String(kObjects), QLatin1String(kRegisteredColumns), QLatin1String(kColumnType));
    // The registry fragment has no filter of its own, so the WHERE is written out here; it keeps
    // functions and procedures out of the list.
    v << QStringLiteral(
             "CREATE TEMP VIEW information_schema_tables AS SELECT qvn_db_name()%1 AS TABLE_CATALOG, "
             "'dbo'%1 AS TABLE_SCHEMA, m.name%1 AS TABLE_NAME, "
             "(CASE m.type WHEN 'table' THEN 'BASE TABLE' ELSE 'VIEW' END)%1 AS TABLE_TYPE FROM main.sqlite_schema m%2 "
             "UNION ALL SELECT qvn_db_name(), 'dbo', %3, 'VIEW'%4 WHERE %5 = 'V'")
             .arg(ci, QLatin1String(kObjects), QLatin1String(kRegisteredName), QLatin1String(kRegistered),
                  QLatin1String(kRegisteredType));
    // Stacks the same three sources as sysobjects, so a new kind of object has to be added to
    // both. Schema tables and views get their description directly, the other two sources through
    // TypeDesc.
    v << QStringLiteral("CREATE TEMP VIEW sys_objects AS SELECT m.name%1 AS name, qvn_objid(m.name) AS object_id, "
                        "(CASE m.type WHEN 'table' THEN 'U' ELSE 'V' END)%1 AS type, "
                        "(CASE m.type WHEN 'table' THEN 'USER_TABLE' ELSE 'VIEW' END)%1 AS type_desc, "
                        "1 AS schema_id, 0 AS parent_object_id FROM main.sqlite_schema m%2 "
                        "UNION ALL SELECT %3, qvn_objid(%3), %4, %5, 1, 0%6 "
                        "UNION ALL SELECT %7, qvn_objid(%7), %8, %9, 1, qvn_objid(m.name)%10%11")
             .arg(ci, QLatin1String(kObjects), QLatin1String(kRegisteredName), QLatin1String(kRegisteredType),
                  TypeDesc(QLatin1String(kRegisteredType)), QLatin1String(kRegistered), QLatin1String(kConstraintName),
                  QLatin1String(kConstraintType), TypeDesc(QLatin1String(kConstraintType)), QLatin1String(kConstraints),
                  QLatin1String(kTables));
    v << QStringLiteral("CREATE TEMP VIEW sys_tables AS SELECT m.name%1 AS name, qvn_objid(m.name) AS object_id, "
                        "'U'%1 AS type, 'USER_TABLE'%1 AS type_desc, 1 AS schema_id FROM main.sqlite_schema m%2")
             .arg(ci, QLatin1String(kTables));
    // Pairs each attached database except temp with two rows, 1 for data and 2 for the log. The
    // data row carries the file's path and the log row an empty one. The main database takes its
    // id from qvn_db_name() instead of the word "main".
    v << QStringLiteral("CREATE TEMP VIEW sys_sysaltfiles AS SELECT qvn_objid(CASE d.name WHEN 'main' THEN "
                        "qvn_db_name() ELSE d.name END) AS dbid, f.column1 AS fileid, "
                        "f.column2%1 AS name, (CASE f.column1 WHEN 1 THEN d.file ELSE '' END) AS filename "
                        "FROM pragma_database_list d JOIN (VALUES (1, 'Data'), (2, 'Log')) f WHERE d.name <> 'temp'")
             .arg(ci);
    // SQLite mixes up the arguments of the pragma functions when it flattens
    // several of these views into one join; a view with a LIMIT stays whole.
    for (QString &view : v)
        view += QStringLiteral(" LIMIT -1");
    // A negative LIMIT sets no bound in SQLite, so the views still return all their rows.
    return v;
}

bool IsSessionObject(const QString &name)
{
    // Built once, on the first call, from the view texts themselves, so a view added to
    // CatalogueViews is recognised without a second list. sysprocesses is added by hand because no
    // view there has that name. The lookup uses the lower-case name, so view names must be written
    // in lower case.
    static const QSet<QString> names = [] {
        QSet<QString> set{QStringLiteral("sysprocesses")};
        // Counting from 0, word 3 is the view's name. This relies on single blanks between the
        // opening words of the statement.
        for (const QString &view : CatalogueViews())
            set << view.section(QLatin1Char(' '), 3, 3); // CREATE TEMP VIEW <name> AS
        return set;
    }();
    return names.contains(name.toLower()) || name.startsWith(QLatin1String("sqlite_temp_"), Qt::CaseInsensitive);
}

// Builds a query with one row per index of a table: name, description and key columns. The
// argument is an SQL expression that yields the table's name, not the bare name, and it is set
// into both halves of the union. The second half supplies the row id key that SQLite does not list
// as an index.
QString HelpIndexSql(const QString &tableExpression)
{
    return QStringLiteral(
               "SELECT %1 AS index_name, (CASE WHEN il.origin = 'pk' THEN "
               "'clustered, unique, primary key located on PRIMARY' WHEN il.\"unique\" THEN "
               "'nonclustered, unique located on PRIMARY' ELSE 'nonclustered located on PRIMARY' END) "
               "AS index_description, (SELECT group_concat(k, ', ') FROM (SELECT x.name || "
               "(CASE WHEN x.desc THEN '(-)' ELSE '' END) AS k FROM pragma_index_xinfo(il.name, 'main') x "
               "WHERE x.key ORDER BY x.seqno)) AS index_keys "
               "FROM main.sqlite_schema m JOIN pragma_index_list(m.name, 'main') il%2 AND m.name = (%3) COLLATE NOCASE "
               "UNION ALL SELECT qvn_key_name(m.name, m.sql), 'clustered, unique, primary key located on PRIMARY', "
               "pk.name "
               "FROM main.sqlite_schema m JOIN pragma_table_info(m.name, 'main') pk%2%4 AND m.name = (%3) COLLATE "
               "NOCASE "
               "ORDER BY 1")
        .arg(IndexName(), QLatin1String(kTables), tableExpression, QLatin1String(kRowIdKey));
}

} // namespace qvn::sql
