// The server's column types as the engine knows them: what a declared type
// ("VARCHAR(40)", "INTEGER IDENTITY(1,1)", "DECIMAL(28,8)") means for storage,
// for the values read back and for the catalogue views.
#pragma once

#include <QMetaType>
#include <QString>

namespace qvn::sql {

enum class ValueClass
{
    Unknown,
    Integer,
    Decimal,
    Float,
    Text,
    Date,
    Binary,
    Boolean
};

struct TypeInfo
{
    QString name; // the server's name: "int", "varchar", "decimal", ...
    ValueClass valueClass = ValueClass::Unknown;
    int size = 0; // characters (-1 for MAX) or precision
    int scale = 0;
    bool identity = false;
    qint64 seed = 1;       // an IDENTITY column's first value
    qint64 increment = 1;  // and the step between its values
    int xtype = 0;         // the server's catalogue type code
    int storageLength = 0; // bytes, as the catalogue's length column reports (-1 for MAX)

    // A DECIMAL column declared as StoredDeclaration writes it: its values are kept as their exact text in its shape.
    bool storedExact = false;

    bool IsText() const { return valueClass == ValueClass::Text; }
    // CHAR(n) and NCHAR(n): values kept padded with blanks to n characters.
    bool IsPadded() const { return (name == QLatin1String("char") || name == QLatin1String("nchar")) && size > 0; }
    QMetaType::Type MetaType() const;
};

// Reads a declared type; an unknown or empty text gives ValueClass::Unknown.
TypeInfo ParseDeclaredType(const QString &declared);

// The column declaration SQLite is given for a DECIMAL, NUMERIC or MONEY column: its exact text kept
// with TEXT affinity ("DECIMAL TEXT(28,8) COLLATE QVN_DECIMAL"), read back by ParseDeclaredType as the
// server's type. Other types are declared by their name.
QString StoredDeclaration(const TypeInfo &type);

} // namespace qvn::sql
