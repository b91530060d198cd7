#include "SqliteValues.h"

#include "ShortDecimal.h"
#include "SqlDate.h"
#include "Translator.h"

#include <QRegularExpression>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace qvn::sql {

namespace {

QString StoredText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return SqlDate::FromDateTime(value.toDateTime()).ToStored();
    case QMetaType::QDate:
        return SqlDate{value.toDate(), 0}.ToStored();
    case QMetaType::QTime:
        return SqlDate{QDate(1900, 1, 1), value.toTime().msecsSinceStartOfDay()}.ToStored();
    default:
        return value.toString();
    }
}

// Hands a text's UTF-8 bytes to `use`: a short ASCII text (most codes, names and numbers) is written
// into a buffer on the stack, so binding it allocates nothing here; SQLite copies it.
template <typename Use> void WithUtf8(QStringView text, Use use)
{
    constexpr qsizetype kShort = 256;
    if (text.size() <= kShort) {
        char bytes[kShort];
        const char16_t *chars = text.utf16();
        qsizetype i = 0;
        for (; i < text.size() && chars[i] < 0x80; ++i)
            bytes[i] = static_cast<char>(chars[i]);
        if (i == text.size())
            return use(bytes, static_cast<int>(i));
    }
    const QByteArray utf8 = text.toUtf8();
    use(utf8.constData(), static_cast<int>(utf8.size()));
}

// Every integer type a caller or a registered function may hand over, whatever its width.
bool IsInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

// A decimal's exact text, trailing zeros dropped; a short one (normalized already) written from the stack.
template <typename Text> void ExactText(ShortDecimal normalized, Text text)
{
    char written[ShortDecimal::TextSize];
    text(written, normalized.Write(written));
}

template <typename Text> void ExactText(const Decimal &value, Text text)
{
    if (const auto s = ShortDecimal::FromDecimal(value))
        return ExactText(*s, text);
    const QByteArray latin1 = value.Normalized().ToString().toLatin1();
    text(latin1.constData(), static_cast<int>(latin1.size()));
}

// A decimal as SQLite is given it: a REAL when HeldByDouble, its exact text otherwise.
template <typename Real, typename Text> void HandOver(ShortDecimal value, Real real, Text text)
{
    const ShortDecimal normalized = value.Normalized();
    if (normalized.Digits() <= ShortDecimal::DoubleDigits)
        return real(normalized.ToDouble());
    ExactText(normalized, text);
}

template <typename Real, typename Text> void HandOver(const Decimal &value, Real real, Text text)
{
    if (const auto s = ShortDecimal::FromDecimal(value))
        return HandOver(*s, real, text);
    if (HeldByDouble(value))
        return real(value.ToDouble());
    ExactText(value, text);
}

} // namespace

std::optional<Decimal> ParseDecimal(const char *text, int length)
{
    constexpr int kShort = 96;
    if (length > kShort)
        return Decimal::Parse(QString::fromUtf8(text, length));
    char16_t wide[kShort];
    for (int i = 0; i < length; ++i)
        wide[i] = static_cast<unsigned char>(text[i]);
    return Decimal::Parse(QStringView(wide, length));
}

bool HeldByDouble(const Decimal &value)
{
    if (const auto s = ShortDecimal::FromDecimal(value))
        return s->Digits() <= ShortDecimal::DoubleDigits;
    int digits = 0;
    bool leading = true;
    for (const QChar c : value.Normalized().ToString()) {
        if (!c.isDigit() || (leading && c == u'0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits <= ShortDecimal::DoubleDigits;
}

namespace {

// A value handed to SQLite, a parameter's or a function's result alike: `to` binds or returns each kind.
template <typename To> void HandValue(const QVariant &value, const To &to)
{
    // the Null flag read in place: the library's isNull is a call for every value handed
    if (const QVariant::Private &d = value.data_ptr(); d.is_null || !d.typeInterface()) // an invalid QVariant too
        return to.null();
    // what callers bind and functions called per row return most often, read in place
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return to.integer(*static_cast<const qlonglong *>(value.constData()));
    case QMetaType::Int:
        return to.integer(*static_cast<const int *>(value.constData()));
    case QMetaType::Double:
        return to.real(*static_cast<const double *>(value.constData()));
    case QMetaType::QString:
        return WithUtf8(*static_cast<const QString *>(value.constData()), to.text);
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return HandOver(value.value<Decimal>(), to.real, to.text);
    if (value.isNull()) // a null pointer, which only the library reads
        return to.null();
    if (IsInteger(value))
        return to.integer(value.toLongLong());
    switch (value.typeId()) {
    case QMetaType::Float:
        return to.real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return to.blob(bytes.constData(), static_cast<int>(bytes.size()));
    }
    default:
        return WithUtf8(StoredText(value), to.text);
    }
}

template <typename Null, typename Integer, typename Real, typename Text, typename Blob> struct Handing
{
    Null null;
    Integer integer;
    Real real;
    Text text;
    Blob blob;
};
template <typename... F> Handing(F...) -> Handing<F...>;

} // namespace

void BindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    HandValue(
        value,
        Handing{
            [&] { sqlite3_bind_null(stmt, index); }, [&](qint64 i) { sqlite3_bind_int64(stmt, index, i); },
            [&](double d) { sqlite3_bind_double(stmt, index, d); },
            [&](const char *text, int length) { sqlite3_bind_text(stmt, index, text, length, SQLITE_TRANSIENT); },
            [&](const char *bytes, int length) { sqlite3_bind_blob(stmt, index, bytes, length, SQLITE_TRANSIENT); }});
}

const char *BoundBytes::Keep(int index, const char *bytes, int length)
{
    if (index > static_cast<int>(kept_.size()))
        kept_.resize(index);
    Kept &kept = kept_[index - 1];
    if (length < static_cast<int>(sizeof kept.shortBytes)) {
        std::memcpy(kept.shortBytes, bytes, static_cast<size_t>(length));
        kept.shortBytes[length] = '\0';
        return kept.shortBytes;
    }
    return kept.longBytes.assign(bytes, static_cast<size_t>(length)).c_str();
}

namespace {

// A text without NUL bytes goes with its terminator (a length of -1): SQLite then never copies it to add one,
// as length() in a text column's check would. Kept bytes are reused from run to run.
void BindKeptText(sqlite3_stmt *stmt, int index, const char *text, int length, BoundBytes &held)
{
    const bool plain = std::memchr(text, 0, static_cast<size_t>(length)) == nullptr;
    sqlite3_bind_text(stmt, index, held.Keep(index, text, length), plain ? -1 : length, SQLITE_STATIC);
}

} // namespace

void BindValue(sqlite3_stmt *stmt, int index, const QVariant &value, BoundBytes &held)
{
    HandValue(value,
              Handing{[&] { sqlite3_bind_null(stmt, index); }, [&](qint64 i) { sqlite3_bind_int64(stmt, index, i); },
                      [&](double d) { sqlite3_bind_double(stmt, index, d); },
                      [&](const char *text, int length) { BindKeptText(stmt, index, text, length, held); },
                      [&](const char *bytes, int length) {
                          sqlite3_bind_blob(stmt, index, held.Keep(index, bytes, length), length, SQLITE_STATIC);
                      }});
}

bool BindShapedDecimal(sqlite3_stmt *stmt, int index, const QVariant &value, int precision, int scale, BoundBytes &held)
{
    bool bound = false;
    // what qvn_decimal does with each kind of value SQLite is given (ShortDecimal::Of, then the shaping)
    const auto shaped = [&](std::optional<ShortDecimal> number) {
        const auto kept = number ? ShapedForColumn(*number, precision, scale) : std::nullopt;
        if (!kept)
            return;
        char text[ShortDecimal::TextSize];
        BindKeptText(stmt, index, text, kept->Write(text), held);
        bound = true;
    };
    // A short Decimal is shaped as it stands: handed over as a double (up to 15 digits and decimals) it would
    // come back the same, as its text otherwise. A Null of the type holds a zero, and goes as the Null it is.
    if (value.metaType() == QMetaType::fromType<Decimal>() && !value.data_ptr().is_null)
        if (const auto number = ShortDecimal::FromDecimal(*static_cast<const Decimal *>(value.constData()));
            number && number->scale <= ShortDecimal::DoubleDigits) {
            shaped(number);
            return bound;
        }
    HandValue(value, Handing{[&] {
                                 sqlite3_bind_null(stmt, index);
                                 bound = true;
                             },
                             [&](qint64 i) {
                                 if (ShortDecimal::InRange(i))
                                     shaped(ShortDecimal{i, 0});
                             },
                             [&](double d) { shaped(ShortDecimal::FromDouble(d)); },
                             [&](const char *text, int length) {
                                 if (!InColumnShape(text, length, precision, scale)) {
                                     const auto number = ShortDecimal::Parse(text, length);
                                     return shaped(number ? std::optional(number->Normalized()) : std::nullopt);
                                 }
                                 BindKeptText(stmt, index, text, length, held);
                                 bound = true;
                             },
                             [](const char *, int) {}});
    return bound;
}

void BindComparedDecimal(sqlite3_stmt *stmt, int index, const QVariant &value, BoundBytes &held)
{
    const auto text = [&](const char *written, int length) { BindKeptText(stmt, index, written, length, held); };
    // A Decimal first, its Null flag read in place: what is compared with an amount mostly is one.
    if (value.metaType() == QMetaType::fromType<Decimal>() && !value.data_ptr().is_null)
        return ExactText(*static_cast<const Decimal *>(value.constData()), text);
    if (value.isNull())
        return BindValue(stmt, index, value, held);
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        if (const auto number = ShortDecimal::FromDouble(value.toDouble()))
            return ExactText(*number, text);
    if (IsInteger(value)) {
        char digits[ShortDecimal::TextSize];
        const char *end = std::to_chars(digits, digits + sizeof digits, value.toLongLong()).ptr;
        return text(digits, static_cast<int>(end - digits));
    }
    BindValue(stmt, index, value, held);
}

void BindResult(sqlite3_context *ctx, const QVariant &value)
{
    HandValue(
        value,
        Handing{[&] { sqlite3_result_null(ctx); }, [&](qint64 i) { sqlite3_result_int64(ctx, i); },
                [&](double d) { sqlite3_result_double(ctx, d); },
                [&](const char *text, int length) { sqlite3_result_text(ctx, text, length, SQLITE_TRANSIENT); },
                [&](const char *bytes, int length) { sqlite3_result_blob(ctx, bytes, length, SQLITE_TRANSIENT); }});
}

namespace {

template <typename Value> void ResultOf(sqlite3_context *ctx, const Value &value)
{
    HandOver(
        value, [&](double d) { sqlite3_result_double(ctx, d); },
        [&](const char *text, int length) { sqlite3_result_text(ctx, text, length, SQLITE_TRANSIENT); });
}

} // namespace

void ResultDecimal(sqlite3_context *ctx, const Decimal &value)
{
    ResultOf(ctx, value);
}

void ResultDecimal(sqlite3_context *ctx, ShortDecimal value)
{
    ResultOf(ctx, value);
}

namespace {

// A stored decimal's text of at most 18 digits (the plain form every DECIMAL column keeps) at scale
// decimals, read from its bytes without the general parse; std::nullopt for any other text, or when the
// scale would take it past 18 digits or drop decimals (the general path rounds those).
std::optional<Decimal> ReadShortDecimal(const char *text, int length, int scale)
{
    const auto value = ShortDecimal::Parse(text, length);
    if (!value)
        return std::nullopt;
    if (scale < 0)
        return Decimal::FromUnits(value->units, value->scale);
    const auto units = ShortDecimal::Scaled(value->units, scale - value->scale);
    return units ? std::optional(Decimal::FromUnits(*units, scale)) : std::nullopt;
}

// A stored decimal (its exact text, or a REAL or an integer of a computed value) as a Decimal.
QVariant ReadDecimal(sqlite3_value *cell, int storage, int scale)
{
    std::optional<Decimal> value;
    if (storage == SQLITE_INTEGER)
        value = Decimal(static_cast<qint64>(sqlite3_value_int64(cell)));
    else if (storage == SQLITE_FLOAT)
        value = Decimal::FromVariant(sqlite3_value_double(cell));
    else {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        const int length = sqlite3_value_bytes(cell);
        if (const auto exact = ReadShortDecimal(text, length, scale))
            return exact->ToVariant();
        value = ParseDecimal(text, length);
    }
    if (!value) // no number: the text as it is, never another number
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(cell)), sqlite3_value_bytes(cell));
    try {
        return (scale >= 0 ? value->Rescaled(scale) : *value).ToVariant();
    } catch (const EBcdOverflowException &) {
        return value->ToVariant(); // its scale cannot be padded within 38 digits
    }
}

// A stored text as a QString. Most are ASCII (codes, states, names), which Latin-1's conversion gives
// as UTF-8's would, at little more than half its cost: the text is looked at eight bytes at a time first.
QString TextOf(const char *text, int length)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        if (word & kHighBits)
            return QString::fromUtf8(text, length);
    }
    for (; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return QString::fromUtf8(text, length);
    return QString::fromLatin1(text, length);
}

} // namespace

QVariant ReadValue(sqlite3_stmt *stmt, int i, QMetaType::Type type, int scale)
{
    // The column is looked up once and its value read in place: each sqlite3_column_ call looks it up again.
    return ReadCell(sqlite3_column_value(stmt, i), type, scale);
}

QVariant ReadCell(sqlite3_value *cell, QMetaType::Type type, int scale)
{
    return ReadCell(cell, sqlite3_value_type(cell), type, scale);
}

QVariant ReadCell(sqlite3_value *cell, int storage, QMetaType::Type type, int scale)
{
    if (storage == SQLITE_NULL)
        return type == QMetaType::UnknownType ? QVariant() : QVariant(QMetaType(type));
    if (type == qMetaTypeId<Decimal>())
        return ReadDecimal(cell, storage, scale);
    switch (type) {
    case QMetaType::Int: {
        // A column typed int by a guess (a literal, an expression) may hold more: never cut to 32 bits.
        constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
        if (storage == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(cell);
            return d >= kMin && d <= kMax ? QVariant(static_cast<int>(d)) : QVariant(d);
        }
        const qint64 v = sqlite3_value_int64(cell);
        return v >= kMin && v <= kMax ? QVariant(static_cast<int>(v)) : QVariant(static_cast<qlonglong>(v));
    }
    case QMetaType::LongLong:
        return static_cast<qlonglong>(sqlite3_value_int64(cell));
    case QMetaType::Bool:
        return sqlite3_value_int64(cell) != 0;
    case QMetaType::Double:
        return sqlite3_value_double(cell);
    case QMetaType::QDateTime: {
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return SqlDate::FromDayNumber(sqlite3_value_double(cell)).ToDateTime();
        // The stored form, read of its bytes: a listing reads it for every row.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        const int length = sqlite3_value_bytes(cell);
        if (auto d = SqlDate::FromStored(bytes, length))
            return d->ToDateTime();
        const QString text = QString::fromUtf8(bytes, length);
        if (auto d = SqlDate::Parse(text, QStringLiteral("mm/dd/yyyy")))
            return d->ToDateTime();
        return QVariant(QMetaType(QMetaType::QDateTime));
    }
    case QMetaType::QByteArray:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(cell)), sqlite3_value_bytes(cell));
    case QMetaType::QString: {
        if (storage == SQLITE_BLOB)
            return QString::fromUtf8(static_cast<const char *>(sqlite3_value_blob(cell)), sqlite3_value_bytes(cell));
        if (storage == SQLITE_FLOAT)
            return QString::number(sqlite3_value_double(cell), 'g', 15);
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        const int length = sqlite3_value_bytes(cell);
        // The empty text most text columns default to, without a conversion: empty, not null, as read.
        return length > 0 ? TextOf(text, length) : QStringLiteral("");
    }
    default:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return static_cast<qlonglong>(sqlite3_value_int64(cell));
    case SQLITE_FLOAT:
        return sqlite3_value_double(cell);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(cell)), sqlite3_value_bytes(cell));
    default:
        return TextOf(reinterpret_cast<const char *>(sqlite3_value_text(cell)), sqlite3_value_bytes(cell));
    }
}

SqlError MakeError(int rc, const QString &message, const QString &sql, const KeyNamer &keyName)
{
    Q_UNUSED(sql);
    const int primary = rc & 0xFF;
    const QString tail = QStringLiteral(" (") + message + QLatin1Char(')');
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE) {
        static const QRegularExpression failed(QStringLiteral("failed: ([^.]+)\\."));
        const QString table = failed.match(message).captured(1);
        if (rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
            QString key = keyName ? keyName(table) : QString();
            if (key.isEmpty())
                key = table + QStringLiteral("_Clave1");
            return SqlError(SqlError::Kind::KeyViolation,
                            QStringLiteral("Violation of PRIMARY KEY constraint '%1'. Cannot insert duplicate key in "
                                           "object 'dbo.%2'. Key violation.")
                                    .arg(key, table) +
                                tail);
        }
        return SqlError(
            SqlError::Kind::KeyViolation,
            QStringLiteral("Cannot insert duplicate key row in object 'dbo.%1' with unique index. Key violation.")
                    .arg(table) +
                tail);
    }
    if (rc == SQLITE_CONSTRAINT_NOTNULL) {
        static const QRegularExpression failed(QStringLiteral("failed: ([^.]+)\\.(\\S+)"));
        const auto m = failed.match(message);
        return SqlError(
            SqlError::Kind::General,
            QStringLiteral("Cannot insert the value NULL into column '%1', table '%2'; column does not allow nulls.")
                    .arg(m.captured(2), m.captured(1)) +
                tail);
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return SqlError(SqlError::Kind::Locked, QStringLiteral("Record locked by another user.") + tail);
    if (primary == SQLITE_INTERRUPT)
        return SqlError(SqlError::Kind::Timeout,
                        QStringLiteral("Se ha agotado el tiempo de espera. Query timeout expired (tiempo de espera).") +
                            tail);
    if (message.startsWith(QLatin1String("no such table: "))) {
        QString name = message.mid(15);
        name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
        return SqlError(SqlError::Kind::MissingObject,
                        QStringLiteral("El nombre de objeto '%1' no es válido. Invalid object name '%1'.").arg(name) +
                            tail);
    }
    if (message.startsWith(QLatin1String("no such column: "))) {
        const QString name = message.mid(16);
        return SqlError(SqlError::Kind::MissingObject,
                        QStringLiteral("El nombre de columna '%1' no es válido. Invalid column name '%1'.").arg(name) +
                            tail);
    }
    static const QRegularExpression noColumn(QStringLiteral("^table \\S+ has no column named (\\S+)"));
    if (const auto m = noColumn.match(message); m.hasMatch())
        return SqlError(
            SqlError::Kind::MissingObject,
            QStringLiteral("El nombre de columna '%1' no es válido. Invalid column name '%1'.").arg(m.captured(1)) +
                tail);
    if (message.startsWith(QLatin1String("no such function: ")))
        return SqlError(SqlError::Kind::MissingObject,
                        QStringLiteral("'%1' is not a recognized built-in function name.").arg(message.mid(18)) + tail);
    if (message.startsWith(QLatin1String("no such view: ")) || message.startsWith(QLatin1String("no such index: ")))
        return SqlError(SqlError::Kind::MissingObject,
                        QStringLiteral("Cannot drop the object '%1', because it does not exist.")
                                .arg(message.section(QLatin1Char(' '), 3)) +
                            tail);
    if (message.contains(QLatin1String("already exists")))
        return SqlError(SqlError::Kind::General,
                        QStringLiteral("There is already an object with that name in the database.") + tail);
    // The translator refuses deeper texts first (NestedTooDeeply); what its count leaves, SQLite's parser
    // stack or expression depth refuses in the same words.
    if (message == QLatin1String("parser stack overflow") ||
        message.startsWith(QLatin1String("Expression tree is too large")))
        return NestedTooDeeply();
    if (message.contains(QLatin1String("syntax error")) ||
        message.startsWith(QLatin1String("wrong number of arguments")))
        return SqlError(SqlError::Kind::Syntax, QStringLiteral("Incorrect syntax.") + tail);
    if (primary == SQLITE_READONLY)
        return SqlError(SqlError::Kind::ReadOnly,
                        QStringLiteral("No se puede escribir en la base de datos: la sentencia se ejecuta en modo de "
                                       "solo lectura, o el archivo o la carpeta de datos no admiten escritura.") +
                            tail);
    // The failures the engine's functions raise carry the server's own words.
    static const struct
    {
        const char *start;
        SqlError::Kind kind;
    } worded[] = {
        {"Conversion failed", SqlError::Kind::Conversion},
        {"Conversion of a", SqlError::Kind::Conversion},
        {"Error converting", SqlError::Kind::Conversion},
        {"String or binary data would be truncated", SqlError::Kind::Conversion},
        {"Operand data type", SqlError::Kind::Conversion},
        {"Divide by zero", SqlError::Kind::Arithmetic},
        {"Arithmetic overflow", SqlError::Kind::Arithmetic},
        {"integer overflow", SqlError::Kind::Arithmetic},
    };
    for (const auto &w : worded)
        if (message.startsWith(QLatin1String(w.start)))
            return SqlError(w.kind, message);
    return SqlError(SqlError::Kind::General, message);
}

} // namespace qvn::sql
