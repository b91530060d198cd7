// The server's catalogue over SQLite's schema: SYSOBJECTS, SYSCOLUMNS,
// SYSINDEXES, SYSINDEXKEYS, SYSTYPES, INFORMATION_SCHEMA.COLUMNS/TABLES and
// sys.objects/sys.tables as temporary views of every session, and the result
// of sp_helpindex. The primary key of table T reads as an index of the name its
// definition gives it, or T_Clave1 when it has none; types,
// lengths and xtype codes are the server's (see SqlTypes.h). The registry's
// views, functions and procedures are listed beside the file's own objects
// (SYSOBJECTS, sys.objects, OBJECT_ID; views also in INFORMATION_SCHEMA.TABLES),
// and the columns of its views and table functions as their queries describe
// them (SYSCOLUMNS; views' also in INFORMATION_SCHEMA.COLUMNS).
#pragma once

#include <QStringList>

struct sqlite3;

namespace qvn::sql {

class Connection;

// The functions the views call that read the file's own definitions.
void InstallCatalogueFunctions(sqlite3 *db);
// Statements that create the views on a fresh session.
QStringList CatalogueViews();
// Whether a bare name is one of the temporary objects every session has: these
// views, its sysprocesses table and SQLite's temporary schema.
bool IsSessionObject(const QString &name);
// The registry's objects as a JSON array of [name, xtype] pairs (xtype "V",
// "IF", "FN" or "P"), read by the catalogue views through json_each.
QString RegisteredObjectsJson();
// The registry's views' and table functions' result columns as a JSON array of
// [object, xtype, column, ordinal, declared type, nullable] rows, each object
// described by a query on the connection; one that fails to read has none, and
// when it may read later (not a missing object or a syntax error) the answer is
// not complete.
QString RegisteredColumnsJson(Connection &connection, bool &complete);
// The xtype of a registered object, empty when no object has that name.
QString RegisteredType(const QString &name);
// The query sp_helpindex answers with, for a table name given as an SQL expression.
QString HelpIndexSql(const QString &tableExpression);

} // namespace qvn::sql
