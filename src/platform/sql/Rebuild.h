// Changes of a table's definition that SQLite's ALTER TABLE cannot make in
// place (a column's type, width or NULL, a default given to a column, a primary
// key, a check or a foreign key added): the table is made again from its
// definition as it stands, its rows copied into it and its indexes and triggers
// made again. And sp_rename of a table, a column, an index or a constraint. Both run within the
// caller's transaction or savepoint, so a failure leaves the table as it was.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace qvn::sql {

class Session;
struct TableChange;

// The name a table's primary key goes by: the one its definition gives it, else T_Clave1, the name
// an unnamed key has always had here.
QString PrimaryKeyName(const QString &table, const QString &createSql);

// The constraints of a table the catalogue lists as objects, with their xtypes ("PK", "UQ", "C",
// "D", "F"): those its definition names, and its primary key by the name it goes by.
QList<QPair<QString, QString>> TableConstraints(const QString &table, const QString &createSql);

// afterCreate runs once the new table stands, before its rows come back.
void RebuildTable(Session &session, const TableChange &change, const QString &afterCreate);

// sp_rename 'T', 'New' (a table, a view or a constraint), sp_rename 'T.Column', 'New', 'COLUMN' and
// sp_rename 'T.Index', 'New', 'INDEX' (the names may carry "dbo." and brackets).
void Rename(Session &session, const QString &object, const QString &newName, const QString &kind);

} // namespace qvn::sql
