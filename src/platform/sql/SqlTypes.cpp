/*
 * Turns the text of a declared column type into a TypeInfo and writes the declaration a type gets
 * in SQLite. ParseDeclaredType answers from a cache kept by each thread and calls ReadDeclaredType
 * on a miss, which matches the text against one pattern, looks its first word up in the BaseTypes
 * table and then works out size, scale and byte length by kind of type. MetaType later maps the
 * result to the Qt type for its values. A text that does not fit gives a default TypeInfo, and
 * that answer is cached too.
 */
#include "SqlTypes.h"

#include "Collation.h"
#include <platform/rtl/Decimal.h>

#include <QHash>
#include <QRegularExpression>

namespace qvn::sql {

namespace {

struct BaseType
{
    const char *name;
    ValueClass valueClass;
    int xtype;
    // Bytes per character or byte for the types declared with a length, such as 2 for nvarchar;
    // the whole storage length for the others. Decimal and numeric replace it by DecimalBytes.
    int length;
};

// Keys are lower case, so the caller must fold its word first. Synonyms share one server name:
// "integer" gives "int" and "double" gives "float".
const QHash<QString, BaseType> &BaseTypes()
{
    static const QHash<QString, BaseType> types = {
        {QStringLiteral("int"), {"int", ValueClass::Integer, 56, 4}},
        {QStringLiteral("integer"), {"int", ValueClass::Integer, 56, 4}},
        {QStringLiteral("smallint"), {"smallint", ValueClass::Integer, 52, 2}},
        {QStringLiteral("tinyint"), {"tinyint", ValueClass::Integer, 48, 1}},
        {QStringLiteral("bigint"), {"bigint", ValueClass::Integer, 127, 8}},
        {QStringLiteral("bit"), {"bit", ValueClass::Boolean, 104, 1}},
        {QStringLiteral("decimal"), {"decimal", ValueClass::Decimal, 106, 17}},
        {QStringLiteral("numeric"), {"numeric", ValueClass::Decimal, 108, 17}},
        {QStringLiteral("money"), {"money", ValueClass::Decimal, 60, 8}},
        {QStringLiteral("float"), {"float", ValueClass::Float, 62, 8}},
        {QStringLiteral("real"), {"real", ValueClass::Float, 59, 4}},
        {QStringLiteral("double"), {"float", ValueClass::Float, 62, 8}},
        {QStringLiteral("varchar"), {"varchar", ValueClass::Text, 167, 1}},
        {QStringLiteral("char"), {"char", ValueClass::Text, 175, 1}},
        {QStringLiteral("nvarchar"), {"nvarchar", ValueClass::Text, 231, 2}},
        {QStringLiteral("nchar"), {"nchar", ValueClass::Text, 239, 2}},
        {QStringLiteral("text"), {"text", ValueClass::Text, 35, 16}},
        {QStringLiteral("ntext"), {"ntext", ValueClass::Text, 99, 16}},
        {QStringLiteral("datetime"), {"datetime", ValueClass::Date, 61, 8}},
        {QStringLiteral("smalldatetime"), {"smalldatetime", ValueClass::Date, 58, 4}},
        {QStringLiteral("date"), {"date", ValueClass::Date, 40, 3}},
        {QStringLiteral("image"), {"image", ValueClass::Binary, 34, 16}},
        {QStringLiteral("varbinary"), {"varbinary", ValueClass::Binary, 165, 1}},
        {QStringLiteral("binary"), {"binary", ValueClass::Binary, 173, 1}},
        {QStringLiteral("uniqueidentifier"), {"uniqueidentifier", ValueClass::Text, 36, 16}},
    };
    return types;
}

// Storage grows in steps with the precision: 18 digits take 9 bytes, 28 take 13.
int DecimalBytes(int precision)
{
    return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
}

} // namespace

QMetaType::Type TypeInfo::MetaType() const
{
    switch (valueClass) {
    case ValueClass::Integer:
        return name == QLatin1String("bigint") ? QMetaType::LongLong : QMetaType::Int;
    case ValueClass::Decimal:
        // Decimal is no built-in Qt type: its id is given at run time, hence the cast.
        return static_cast<QMetaType::Type>(qMetaTypeId<Decimal>());
    case ValueClass::Float:
        return QMetaType::Double;
    case ValueClass::Text:
        return QMetaType::QString;
    case ValueClass::Date:
        return QMetaType::QDateTime;
    case ValueClass::Binary:
        return QMetaType::QByteArray;
    case ValueClass::Boolean:
        return QMetaType::Bool;
    case ValueClass::Unknown:
        break;
    }
    return QMetaType::UnknownType;
}

namespace {

TypeInfo ReadDeclaredType(const QString &declared)
{
    // The pattern must cover the whole text, so a trailing NOT NULL or COLLATE clause makes the
    // type unknown. In "INTEGER IDENTITY(1,1)" the parentheses are captured as if they were a size
    // and scale, which the integer branch below ignores; the seed is therefore read by a pattern
    // of its own.
    static const QRegularExpression shape(
        QStringLiteral(
            R"(^\s*([A-Za-z]+)(?:\s+(?:IDENTITY|TEXT))?\s*(?:\(\s*(MAX|-1|\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*(IDENTITY.*)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    TypeInfo info;
    const auto match = shape.match(declared);
    if (!match.hasMatch())
        return info;
    const auto it = BaseTypes().constFind(match.captured(1).toLower());
    if (it == BaseTypes().constEnd())
        return info;
    info.name = QString::fromLatin1(it->name);
    info.valueClass = it->valueClass;
    info.xtype = it->xtype;
    info.identity = declared.contains(QLatin1String("IDENTITY"), Qt::CaseInsensitive);
    if (info.identity) {
        // "IDENTITY(100,5)" gives seed 100 and step 5; a part left out keeps its default of 1.
        static const QRegularExpression seed(QStringLiteral(R"(IDENTITY\s*\(\s*(-?\d+)(?:\s*,\s*(-?\d+))?)"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (const auto m = seed.match(declared); m.hasMatch()) {
            info.seed = m.captured(1).toLongLong();
            if (m.hasCaptured(2))
                info.increment = m.captured(2).toLongLong();
        }
    }
    const QString size = match.captured(2);
    const bool max = size.compare(QLatin1String("MAX"), Qt::CaseInsensitive) == 0 || size == QLatin1String("-1");
    // The class is tested as well, since a plain text column declared after a blank also contains
    // " TEXT".
    info.storedExact =
        info.valueClass == ValueClass::Decimal && declared.contains(QLatin1String(" TEXT"), Qt::CaseInsensitive);
    if (info.valueClass == ValueClass::Decimal && info.name != QLatin1String("money")) {
        // Without parentheses a DECIMAL is (18,0): the missing scale is an empty capture, which
        // toInt reads as 0.
        info.size = size.isEmpty() ? 18 : size.toInt();
        info.scale = match.captured(3).toInt();
        info.storageLength = DecimalBytes(info.size);
    } else if (info.name == QLatin1String("money")) {
        info.size = 19;
        info.scale = 4;
        info.storageLength = it->length;
    } else if (it->xtype == 167 || it->xtype == 175 || it->xtype == 231 || it->xtype == 239 || it->xtype == 165 ||
               it->xtype == 173) {
        // No length means 1. NVARCHAR(40) takes 80 bytes; VARCHAR(MAX) has -1 for both size and
        // bytes.
        info.size = max ? -1 : size.isEmpty() ? 1 : size.toInt();
        info.storageLength = max ? -1 : info.size * it->length;
    } else {
        info.storageLength = it->length;
        if (info.name == QLatin1String("text") || info.name == QLatin1String("ntext"))
            info.size = 2147483647;
    }
    return info;
}

} // namespace

QString StoredDeclaration(const TypeInfo &type)
{
    QString decl = type.name.toUpper();
    if (type.valueClass != ValueClass::Decimal)
        return decl;
    // The word TEXT gives the column TEXT affinity in SQLite; a bare DECIMAL would have NUMERIC
    // affinity, which turns numeric text into numbers and can lose digits.
    decl += QStringLiteral(" TEXT");
    // Money goes without parentheses, as ReadDeclaredType sets its 19 and 4 itself.
    if (type.name != QLatin1String("money"))
        decl += QStringLiteral("(%1,%2)").arg(type.size).arg(type.scale);
    return decl + QStringLiteral(" COLLATE ") + QLatin1String(kDecimalCollationName);
}

TypeInfo ParseDeclaredType(const QString &declared)
{
    // Few distinct declarations exist; each is read once per thread.
    thread_local QHash<QString, TypeInfo> known;
    auto it = known.constFind(declared);
    if (it != known.constEnd())
        return *it;
    // Emptied before the insert, so the entry returned below is still there to be copied.
    if (known.size() > 1000)
        known.clear();
    return *known.insert(declared, ReadDeclaredType(declared));
}

} // namespace qvn::sql
