#include "Functions.h"

#include "Catalogue.h"
#include "Collation.h"
#include "ShortDecimal.h"
#include "SqlDate.h"
#include "SqlTypes.h"
#include "SqliteValues.h"
#include <platform/os/Clock.h>
#include <platform/rtl/Decimal.h>

#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvn::sql {

double RoundSignificant(double value)
{
    if (value == 0.0 || !std::isfinite(value))
        return value;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = 14 - magnitude;
    if (decimals <= 0 || decimals > 22)
        return value;
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

namespace {

FunctionHost *Host(sqlite3_context *ctx)
{
    return static_cast<FunctionHost *>(sqlite3_user_data(ctx));
}

QString Text(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void ResultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), utf8.size());
}

bool AnyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

bool IsStoredDate(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_TEXT &&
           LooksStored(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// A number written as text the way the server converts it (blanks around, sign, decimals, exponent).
std::optional<double> ParseNumber(const QString &text, bool *integral = nullptr)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong i = t.toLongLong(&ok);
    if (ok) {
        if (integral)
            *integral = true;
        return static_cast<double>(i);
    }
    const double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (integral)
        *integral = false;
    return d;
}

struct Number
{
    bool integer = true;
    qint64 i = 0;
    double d = 0;
    double AsDouble() const { return integer ? static_cast<double>(i) : d; }
};

// A text of blanks only, or empty: the server converts it to 0 (integers, floats) or to the first day (dates).
bool Blank(sqlite3_value *value)
{
    const auto *p = sqlite3_value_text(value);
    const int n = sqlite3_value_bytes(value);
    return std::all_of(p, p + n, [](unsigned char c) { return c == ' '; });
}

// The number a text stands for, as the server converts it; its conversion error otherwise.
std::optional<Number> NumberOfSqliteText(sqlite3_context *ctx, const char *text, int bytes)
{
    Number n;
    if (std::all_of(text, text + bytes, [](char c) { return c == ' '; }))
        return n; // 0
    const QString t = QString::fromUtf8(text, bytes);
    bool integral = false;
    if (auto d = ParseNumber(t, &integral)) {
        n.integer = integral;
        if (integral)
            n.i = t.trimmed().toLongLong();
        else
            n.d = *d;
        return n;
    }
    ResultError(ctx,
                QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.").arg(t));
    return std::nullopt;
}

// The numeric value of an operand; a text that is no number is the server's conversion error.
std::optional<Number> NumberOf(sqlite3_context *ctx, sqlite3_value *v)
{
    Number n;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        n.i = sqlite3_value_int64(v);
        return n;
    case SQLITE_FLOAT:
        n.integer = false;
        n.d = sqlite3_value_double(v);
        return n;
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return NumberOfSqliteText(ctx, text ? text : "", sqlite3_value_bytes(v));
    }
    }
}

std::optional<SqlDate> DateOf(sqlite3_context *ctx, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return SqlDate::FromDayNumber(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const QString t = Text(v);
        if (auto d = SqlDate::Parse(t, Host(ctx)->dateFormat()))
            return d;
        ResultError(
            ctx,
            QStringLiteral("Conversion failed when converting date and/or time from character string '%1'.").arg(t));
        return std::nullopt;
    }
    default:
        ResultError(ctx, QStringLiteral("Conversion of a value to datetime failed."));
        return std::nullopt;
    }
}

// ---- exact decimals ----

// A double's 15 significant digits as "%.15g" writes them, whatever the process's locale (a desktop's may
// write a decimal comma); returns their length.
int FifteenDigits(double d, char (&digits)[32])
{
    return static_cast<int>(std::to_chars(digits, digits + sizeof digits, d, std::chars_format::general, 15).ptr -
                            digits);
}

// The exact value of an operand: integers and decimal texts as they are, a REAL through its 15
// significant digits (the decimal it was made from). std::nullopt for NULL and for what is no number.
std::optional<Decimal> DecimalOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Decimal(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (!std::isfinite(d))
            return std::nullopt;
        char digits[32];
        if (auto value = ParseDecimal(digits, FifteenDigits(d, digits)))
            return value->Normalized();
        return std::nullopt;
    }
    case SQLITE_TEXT:
        if (auto value = ParseDecimal(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)))
            return value->Normalized();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// DecimalOf, with the server's error for an operand that is no number.
std::optional<Decimal> DecimalOperand(sqlite3_context *ctx, sqlite3_value *v)
{
    auto value = DecimalOf(v);
    if (!value)
        ResultError(ctx, QStringLiteral("Error converting data type varchar to numeric."));
    return value;
}

// Digits of the integer part (0 for a value below 1).
int IntegerDigits(const Decimal &value)
{
    const Decimal integer = value.Abs().Rescaled(0, Rounding::TowardZero);
    return integer.IsZero() ? 0 : static_cast<int>(integer.ToString().size());
}

void ResultOverflow(sqlite3_context *ctx)
{
    ResultError(ctx, QStringLiteral("Arithmetic overflow error converting expression to data type numeric."));
}

// A value in the shape a DECIMAL(precision, scale) column keeps it, handed to stored(text, length): its
// exact text rounded to scale decimals, trailing zeros dropped; too many integer digits fail as on the
// server. Short values are written from the stack.
template <typename Stored>
void Shape(sqlite3_context *ctx, const Decimal &value, int precision, int scale, Stored stored)
{
    try {
        const Decimal rounded = value.Rescaled(scale);
        if (IntegerDigits(rounded) > precision - scale)
            return ResultError(ctx,
                               QStringLiteral("Arithmetic overflow error converting numeric to data type numeric."));
        const QByteArray text = rounded.Normalized().ToString().toLatin1();
        stored(text.constData(), static_cast<int>(text.size()));
    } catch (const EBcdOverflowException &) {
        ResultOverflow(ctx);
    }
}

template <typename Stored> bool ShapeShort(ShortDecimal value, int precision, int scale, Stored stored)
{
    const auto shaped = ShapedForColumn(value, precision, scale);
    if (!shaped)
        return false; // the general path decides
    char text[ShortDecimal::TextSize];
    stored(text, shaped->Write(text));
    return true;
}

template <typename Stored>
void Shape(sqlite3_context *ctx, sqlite3_value *value, int precision, int scale, Stored stored)
{
    if (const auto v = ShortDecimal::Of(value); v && ShapeShort(*v, precision, scale, stored))
        return;
    if (const auto v = DecimalOperand(ctx, value))
        Shape(ctx, *v, precision, scale, stored);
}

auto ResultStored(sqlite3_context *ctx)
{
    return [ctx](const char *text, int length) { sqlite3_result_text(ctx, text, length, SQLITE_TRANSIENT); };
}

bool InItsShape(sqlite3_value *value, int precision, int scale)
{
    return sqlite3_value_type(value) == SQLITE_TEXT &&
           InColumnShape(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value),
                         precision, scale);
}

// qvn_decimal(value, precision, scale): value in its DECIMAL(precision, scale) column's shape, the form
// the translator wraps values going to such a column in.
void StoredDecimal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const int precision = sqlite3_value_int(argv[1]), scale = sqlite3_value_int(argv[2]);
    if (InItsShape(argv[0], precision, scale))
        return sqlite3_result_value(ctx, argv[0]);
    Shape(ctx, argv[0], precision, scale, ResultStored(ctx));
}

// qvn_shaped(value, precision, scale): the test of each row written by the shaping triggers of files made
// before shapes were checked, 1 when the value is NULL or stored in its column's shape, 0 when shaping
// changes it, and the shaping's error for what the column cannot hold. qvn_decimal_check(value, precision,
// scale): a DECIMAL column's check, the same answers but an error for a value shaping would change, which
// its writer should have shaped: refused, never changed. An answer, not a text: nothing is allocated for
// a shaped row.
template <bool Refuse> void ShapedDecimal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int precision = sqlite3_value_int(argv[1]), scale = sqlite3_value_int(argv[2]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || InItsShape(argv[0], precision, scale))
        return sqlite3_result_int(ctx, 1);
    Shape(ctx, argv[0], precision, scale, [&](const char *text, int length) {
        const bool isText = sqlite3_value_type(argv[0]) == SQLITE_TEXT;
        const unsigned char *value = isText ? sqlite3_value_text(argv[0]) : nullptr;
        const bool same = isText && sqlite3_value_bytes(argv[0]) == length &&
                          std::memcmp(value, text, static_cast<size_t>(length)) == 0;
        if (Refuse && !same)
            return ResultError(ctx,
                               QStringLiteral("Arithmetic overflow error converting %1 to data type numeric(%2,%3).")
                                   .arg(isText ? QStringLiteral("varchar") : QStringLiteral("numeric"))
                                   .arg(precision)
                                   .arg(scale));
        sqlite3_result_int(ctx, same ? 1 : 0);
    });
}

// qvn_pad(value, characters): a value going to a CHAR(n) column in the column's shape, padded with blanks to n
// characters, the blanks past n dropped. A value still longer is left for the column's check to refuse.
void PadChar(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const int n = sqlite3_value_int(argv[1]);
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    int bytes = sqlite3_value_bytes(argv[0]), characters = 0;
    for (int i = 0; i < bytes; ++i)
        characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (characters < n) {
        std::string padded(text, static_cast<size_t>(bytes));
        padded.append(static_cast<size_t>(n - characters), ' ');
        return sqlite3_result_text(ctx, padded.data(), static_cast<int>(padded.size()), SQLITE_TRANSIENT);
    }
    while (characters > n && bytes > 0 && text[bytes - 1] == ' ') {
        --bytes;
        --characters;
    }
    sqlite3_result_text(ctx, text, bytes, SQLITE_TRANSIENT);
}

// Both operands of a decimal operator; std::nullopt when the result is already given (NULL or an error).
std::optional<std::pair<Decimal, Decimal>> DecimalOperands(sqlite3_context *ctx, sqlite3_value **argv)
{
    if (AnyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return std::nullopt;
    }
    const auto a = DecimalOperand(ctx, argv[0]);
    if (!a)
        return std::nullopt;
    const auto b = DecimalOperand(ctx, argv[1]);
    if (!b)
        return std::nullopt;
    return std::pair(*a, *b);
}

// The operation on short operands at the result's scale; std::nullopt when the general path must decide.
template <char Op> std::optional<ShortDecimal> ShortOperation(ShortDecimal a, ShortDecimal b, int scale)
{
    std::optional<ShortDecimal> r;
    if constexpr (Op == '+')
        r = a.Plus(b);
    else if constexpr (Op == '-')
        r = a.Plus(ShortDecimal{-b.units, b.scale});
    else if constexpr (Op == '*')
        r = a.Times(b);
    else
        r = a.Divided(b, scale < 0 ? 6 : scale);
    if (r && scale >= 0 && r->scale > scale)
        r = r->Rounded(scale);
    return r;
}

// The operation on exact operands at the result's scale; std::nullopt when it gave the result (an error).
template <char Op>
std::optional<Decimal> GeneralOperation(sqlite3_context *ctx, const Decimal &a, const Decimal &b, int scale)
{
    try {
        Decimal r;
        if constexpr (Op == '+')
            r = a + b;
        else if constexpr (Op == '-')
            r = a - b;
        else if constexpr (Op == '*')
            r = a * b;
        else {
            if (b.IsZero()) {
                ResultError(ctx, QStringLiteral("Divide by zero error encountered."));
                return std::nullopt;
            }
            r = a.Divided(b, scale < 0 ? 6 : scale, Rounding::TowardZero);
        }
        if (scale >= 0 && r.Scale() > scale)
            r = r.Rescaled(scale);
        return r;
    } catch (const EBcdOverflowException &) {
        ResultOverflow(ctx);
        return std::nullopt;
    }
}

// qvn_dadd/qvn_dsub/qvn_dmul/qvn_ddiv(a, b, scale): exact arithmetic of decimals, the result at the
// scale the server's rules give the expression (-1: the exact result). Division truncates, as the
// server does. With two more arguments (precision, s) the result comes in the shape a DECIMAL(precision, s)
// column keeps it: the translator's form for a value written to such a column.
template <char Op> void DecimalOperator(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int scale = sqlite3_value_int(argv[2]);
    const bool stored = argc == 5;
    const int columnPrecision = stored ? sqlite3_value_int(argv[3]) : 0;
    const int columnScale = stored ? sqlite3_value_int(argv[4]) : 0;
    if (const auto a = ShortDecimal::Of(argv[0])) { // none for NULL: DecimalOperands gives that
        if (const auto b = ShortDecimal::Of(argv[1])) {
            if (const auto r = ShortOperation<Op>(*a, *b, scale)) {
                if (!stored)
                    return ResultDecimal(ctx, *r);
                if (ShapeShort(*r, columnPrecision, columnScale, ResultStored(ctx)))
                    return;
            }
        }
    }
    const auto operands = DecimalOperands(ctx, argv);
    if (!operands)
        return;
    const auto r = GeneralOperation<Op>(ctx, operands->first, operands->second, scale);
    if (!r)
        return;
    if (stored)
        return Shape(ctx, r->Normalized(), columnPrecision, columnScale, ResultStored(ctx));
    ResultDecimal(ctx, *r);
}

// qvn_items(...): operands of a long run of operators held together for the run's call (qvn_dchain,
// qvn_chain), which takes them in their place: SQLite bounds the arguments of one call (127), not the
// terms of a run, and a tree of these calls keeps its nesting at a few levels.
constexpr const char *kItems = "qvn_items";

struct Items
{
    std::vector<sqlite3_value *> values;
    Items() = default;
    Items(const Items &) = delete;
    Items &operator=(const Items &) = delete;
    ~Items()
    {
        for (sqlite3_value *v : values)
            sqlite3_value_free(v);
    }
};

void Hold(sqlite3_value *value, std::vector<sqlite3_value *> &into, bool copy)
{
    if (const auto *items = static_cast<const Items *>(sqlite3_value_pointer(value, kItems))) {
        for (sqlite3_value *v : items->values)
            into.push_back(copy ? sqlite3_value_dup(v) : v);
        return;
    }
    into.push_back(copy ? sqlite3_value_dup(value) : value);
}

void HeldItems(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto items = std::make_unique<Items>();
    items->values.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
        Hold(argv[i], items->values, true);
    if (std::find(items->values.begin(), items->values.end(), nullptr) != items->values.end())
        return sqlite3_result_error_nomem(ctx);
    sqlite3_result_pointer(ctx, items.release(), kItems, [](void *p) { delete static_cast<Items *>(p); });
}

// A run's call's arguments, those of its qvn_items in their place.
std::vector<sqlite3_value *> Spread(int argc, sqlite3_value **argv)
{
    std::vector<sqlite3_value *> args;
    args.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
        Hold(argv[i], args, false);
    return args;
}

// Calls step with a run's step's operator ('+', '-', '*', '/') as its argument's type's value; false, with
// the error given, for another.
template <typename Step> bool WithOperator(sqlite3_context *ctx, sqlite3_value *op, Step step)
{
    const auto *text = sqlite3_value_text(op);
    switch (text ? text[0] : 0) {
    case '+':
        return step(std::integral_constant<char, '+'>());
    case '-':
        return step(std::integral_constant<char, '-'>());
    case '*':
        return step(std::integral_constant<char, '*'>());
    case '/':
        return step(std::integral_constant<char, '/'>());
    default:
        ResultError(ctx, QStringLiteral("Unknown operator in a row of operators."));
        return false;
    }
}

// One step of a run of decimal operators on the result so far: short while both operands are, else exact.
struct DecimalSoFar
{
    std::optional<ShortDecimal> shortValue;
    Decimal value;
};

template <char Op> bool DecimalStep(sqlite3_context *ctx, DecimalSoFar &acc, sqlite3_value *operand, int scale)
{
    if (acc.shortValue)
        if (const auto b = ShortDecimal::Of(operand))
            if (const auto r = ShortOperation<Op>(*acc.shortValue, *b, scale)) {
                acc.shortValue = r->Normalized();
                return true;
            }
    const auto b = DecimalOperand(ctx, operand);
    if (!b)
        return false;
    const Decimal a = acc.shortValue ? Decimal::FromUnits(acc.shortValue->units, acc.shortValue->scale) : acc.value;
    const auto r = GeneralOperation<Op>(ctx, a, *b, scale);
    if (!r)
        return false;
    acc.value = r->Normalized();
    acc.shortValue = ShortDecimal::FromDecimal(acc.value);
    return true;
}

// qvn_dchain(a, op, b, scale, op, c, scale, ...): decimal operators met in a row ("a + b - c"), each step's
// result the next one's left operand, exactly as the nested qvn_dadd, qvn_dsub... calls give it: the form
// of a long run, whose nesting and cost stay flat however many terms it has. NULL once any operand met
// is NULL.
void DecimalChain(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const std::vector<sqlite3_value *> args = Spread(argc, argv);
    if (args.empty() || sqlite3_value_type(args[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    DecimalSoFar acc;
    acc.shortValue = ShortDecimal::Of(args[0]);
    bool read = acc.shortValue.has_value();
    for (size_t i = 1; i + 2 < args.size(); i += 3) {
        sqlite3_value *operand = args[i + 1];
        if (sqlite3_value_type(operand) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        if (!read) {
            const auto a = DecimalOperand(ctx, args[0]);
            if (!a)
                return;
            acc.value = a->Normalized();
            read = true;
        }
        const int scale = sqlite3_value_int(args[i + 2]);
        const bool done = WithOperator(
            ctx, args[i], [&](auto op) { return DecimalStep<decltype(op)::value>(ctx, acc, operand, scale); });
        if (!done)
            return;
    }
    if (acc.shortValue)
        return ResultDecimal(ctx, *acc.shortValue);
    ResultDecimal(ctx, acc.value);
}

Decimal Absolute(const Decimal &d)
{
    return d.Abs();
}
Decimal Floor(const Decimal &d)
{
    return d.Rescaled(0, Rounding::Floor);
}
Decimal Ceiling(const Decimal &d)
{
    return d.Rescaled(0, Rounding::Ceiling);
}

// qvn_dabs, qvn_dfloor, qvn_dceiling: exact functions of one decimal.
template <Decimal (*F)(const Decimal &)> void DecimalFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (const auto d = DecimalOperand(ctx, argv[0]))
        ResultDecimal(ctx, F(*d));
}

// qvn_dcmp(a, b): -1, 0 or 1 as the decimals compare; NULL when either is NULL.
void DecimalCompare(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto operands = DecimalOperands(ctx, argv);
    if (!operands)
        return;
    const auto &[a, b] = *operands;
    sqlite3_result_int(ctx, a < b ? -1 : a == b ? 0 : 1);
}

// qvn_maxrecursion(level, most): a recursive CTE's row at that level, refused past the most levels the
// statement allows (0: no bound), as the server stops a recursion that does not end.
void MaxRecursion(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const qint64 level = sqlite3_value_int64(argv[0]), most = sqlite3_value_int64(argv[1]);
    if (most > 0 && level > most)
        return ResultError(ctx, QStringLiteral("The statement terminated. The maximum recursion %1 has been exhausted "
                                               "before statement completion.")
                                    .arg(most));
    sqlite3_result_int64(ctx, level);
}

// qvn_dnullif(a, b): NULLIF of two numbers one of which is a decimal, compared as numbers (a decimal
// travels as a text, which SQLite's nullif never finds equal to a number); a as it came otherwise.
void DecimalNullIf(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_value(ctx, argv[0]);
    const auto operands = DecimalOperands(ctx, argv);
    if (!operands)
        return;
    if (operands->first == operands->second)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, argv[0]);
}

// qvn_dkey(x): a number as a text, which the QVN_DECIMAL collation compares as a number: an integer's
// digits, a REAL's 15 significant digits (the decimal it stands for, as DecimalOf reads it); a text as it
// is (a decimal's exact text; what is no number the collation sorts after the numbers). Computed decimals
// travel as a REAL or as a text, and SQLite puts every REAL before every text; where SQLite compares
// values itself (IN lists, CASE x WHEN, BETWEEN, MIN, MAX, ORDER BY) both sides go through this.
void DecimalKey(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    char digits[32];
    int length = 0;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(sqlite3_value_int64(argv[0])));
        break;
    case SQLITE_FLOAT:
        length = FifteenDigits(sqlite3_value_double(argv[0]), digits);
        break;
    default:
        return sqlite3_result_value(ctx, argv[0]);
    }
    sqlite3_result_text(ctx, digits, length, SQLITE_TRANSIENT);
}

// The collation of DECIMAL columns: their texts compare as numbers; a text that is no number (never
// stored by the engine) sorts after the numbers, by its bytes.
int DecimalCollationCompare(void *, int la, const void *a, int lb, const void *b)
{
    if (const auto sa = ShortDecimal::Parse(static_cast<const char *>(a), la))
        if (const auto sb = ShortDecimal::Parse(static_cast<const char *>(b), lb))
            return sa->Compare(*sb);
    const auto da = ParseDecimal(static_cast<const char *>(a), la);
    const auto db = ParseDecimal(static_cast<const char *>(b), lb);
    if (da && db)
        return *da < *db ? -1 : *da == *db ? 0 : 1;
    if (da || db)
        return da ? -1 : 1;
    const int common = std::memcmp(a, b, static_cast<size_t>(std::min(la, lb)));
    return common != 0 ? common : la - lb;
}

// ---- shapes of columns' values ----

// The shape a QVN_SHAPE_ collation tests (Collation.h).
struct ColumnShape
{
    enum Kind
    {
        Decimal, // its exact text in shape (InColumnShape)
        Varchar, // at most `size` characters
        Char     // exactly `size` characters
    } kind;
    int size = 0, scale = 0;
};

// What SQLite's length() counts of a text: the characters before the first NUL.
int LengthOf(const unsigned char *text, int bytes)
{
    int characters = 0;
    for (int i = 0; i < bytes && text[i] != 0; ++characters)
        if (text[i++] >= 0xC0)
            while (i < bytes && (text[i] & 0xC0) == 0x80)
                ++i;
    return characters;
}

bool InShape(const ColumnShape &shape, const void *value, int bytes)
{
    const auto *text = static_cast<const unsigned char *>(value);
    switch (shape.kind) {
    case ColumnShape::Decimal:
        return InColumnShape(static_cast<const char *>(value), bytes, shape.size, shape.scale);
    case ColumnShape::Varchar:
        return LengthOf(text, bytes) <= shape.size;
    case ColumnShape::Char:
        return LengthOf(text, bytes) == shape.size;
    }
    return false;
}

// Equal only when one side is '' and the other a text in the collation's shape; SQLite reaches it for two
// texts only, so NULLs, numbers and blobs are left to the check's function. Never equal otherwise: not even
// '' to '' for a shape '' is not in. An order of no meaning, for checks only.
int ShapeCollationCompare(void *shape, int la, const void *a, int lb, const void *b)
{
    const auto &s = *static_cast<const ColumnShape *>(shape);
    if ((lb == 0 && InShape(s, a, la)) || (la == 0 && InShape(s, b, lb)))
        return 0;
    return la <= lb ? -1 : 1;
}

// The shape a collation's name gives, when it is one of the QVN_SHAPE_ names.
std::optional<ColumnShape> ShapeNamed(const char *name)
{
    const QString named = QString::fromUtf8(name).toUpper();
    if (!named.startsWith(QLatin1String(kShapeCollationPrefix)))
        return std::nullopt;
    const QStringList parts = named.mid(static_cast<qsizetype>(std::strlen(kShapeCollationPrefix))).split(u'_');
    std::vector<int> numbers;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool read = false;
        numbers.push_back(parts[i].toInt(&read));
        if (!read || numbers.back() < 0)
            return std::nullopt;
    }
    if (parts[0] == QLatin1String("DECIMAL") && numbers.size() == 2 && numbers[1] <= numbers[0])
        return ColumnShape{ColumnShape::Decimal, numbers[0], numbers[1]};
    if (parts[0] == QLatin1String("VARCHAR") && numbers.size() == 1)
        return ColumnShape{ColumnShape::Varchar, numbers[0]};
    if (parts[0] == QLatin1String("CHAR") && numbers.size() == 1)
        return ColumnShape{ColumnShape::Char, numbers[0]};
    return std::nullopt;
}

void InstallShapeCollation(void *, sqlite3 *db, int, const char *name)
{
    const auto shape = ShapeNamed(name);
    if (!shape)
        return;
    auto kept = std::make_unique<ColumnShape>(*shape);
    if (sqlite3_create_collation_v2(db, name, SQLITE_UTF8, kept.get(), ShapeCollationCompare,
                                    [](void *s) { delete static_cast<ColumnShape *>(s); }) == SQLITE_OK)
        kept.release(); // the collation's now: SQLite deletes it with the collation
}

// ---- operators ----

// An operand of the operators on values of any kind: an argument as SQLite gives it, or what the steps
// before it in a run (qvn_chain) gave.
struct Operand
{
    int type = SQLITE_NULL;
    Number number;   // INTEGER, FLOAT
    QByteArray text; // TEXT, BLOB: its bytes

    static Operand Of(sqlite3_value *v)
    {
        Operand o;
        o.type = sqlite3_value_type(v);
        if (o.type == SQLITE_INTEGER) {
            o.number.i = sqlite3_value_int64(v);
        } else if (o.type == SQLITE_FLOAT) {
            o.number.integer = false;
            o.number.d = sqlite3_value_double(v);
        } else if (o.type != SQLITE_NULL) {
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(v));
            o.text = QByteArray(bytes ? bytes : "", sqlite3_value_bytes(v));
        }
        return o;
    }
    static Operand Of(const Number &n)
    {
        Operand o;
        o.type = n.integer ? SQLITE_INTEGER : SQLITE_FLOAT;
        o.number = n;
        if (!n.integer)
            o.number.d = RoundSignificant(n.d);
        return o;
    }
    static Operand Of(const QString &text)
    {
        Operand o;
        o.type = SQLITE_TEXT;
        o.text = text.toUtf8();
        return o;
    }
    bool IsStoredDate() const { return type == SQLITE_TEXT && LooksStored(text.constData(), text.size()); }
    QString Text() const { return QString::fromUtf8(text); }
    std::optional<SqlDate> Date() const { return SqlDate::FromStored(Text()); }
    std::optional<Number> NumberIn(sqlite3_context *ctx) const
    {
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return number;
        return NumberOfSqliteText(ctx, text.constData(), text.size());
    }
    void Result(sqlite3_context *ctx) const
    {
        if (type == SQLITE_INTEGER)
            sqlite3_result_int64(ctx, number.i);
        else if (type == SQLITE_FLOAT)
            sqlite3_result_double(ctx, number.d);
        else
            sqlite3_result_text(ctx, text.constData(), text.size(), SQLITE_TRANSIENT);
    }
};

// The operators on values of any kind. '+' joins two texts and moves a date by days, '-' moves a date
// back; two dates add and subtract as their days since the base date, as on the server, the result a
// date again; integers stay integers while the result fits, else both operands are doubles. Integer
// division truncates, as on the server. Sets r; false when the result is given instead (NULL, an error).
template <char Op> bool Operate(sqlite3_context *ctx, const Operand &a, const Operand &b, Operand &r)
{
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return false;
    }
    if constexpr (Op == '+') {
        const bool dateA = a.IsStoredDate(), dateB = b.IsStoredDate();
        if (dateA && dateB) { // days since the base date added: a date and a time of the base day make a moment
            r = Operand::Of(SqlDate::FromDayNumber(a.Date()->DayNumber() + b.Date()->DayNumber()).ToStored());
            return true;
        }
        if ((dateA && b.type != SQLITE_TEXT) || (dateB && a.type != SQLITE_TEXT)) {
            const auto date = (dateA ? a : b).Date();
            const auto days = (dateA ? b : a).NumberIn(ctx);
            if (!date || !days)
                return false;
            r = Operand::Of(SqlDate::FromDayNumber(date->DayNumber() + days->AsDouble()).ToStored());
            return true;
        }
        const auto textual = [](int type) { return type == SQLITE_TEXT || type == SQLITE_BLOB; };
        if (textual(a.type) && textual(b.type)) {
            r.type = SQLITE_TEXT;
            r.text = a.text + b.text;
            return true;
        }
    } else if constexpr (Op == '-') {
        if (a.IsStoredDate()) {
            const auto date = a.Date();
            if (b.IsStoredDate()) { // a date too: the days between them from the base date ("02:30:00")
                r = Operand::Of(SqlDate::FromDayNumber(date->DayNumber() - b.Date()->DayNumber()).ToStored());
                return true;
            }
            const auto days = b.NumberIn(ctx);
            if (!days)
                return false;
            r = Operand::Of(SqlDate::FromDayNumber(date->DayNumber() - days->AsDouble()).ToStored());
            return true;
        }
    }
    const auto x = a.NumberIn(ctx);
    if (!x)
        return false;
    const auto y = b.NumberIn(ctx);
    if (!y)
        return false;
    if constexpr (Op == '/') {
        if (y->AsDouble() == 0.0) {
            ResultError(ctx, QStringLiteral("Divide by zero error encountered."));
            return false;
        }
        if (x->integer && y->integer) {
            if (x->i == std::numeric_limits<qint64>::min() && y->i == -1) {
                ResultError(ctx,
                            QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
                return false;
            }
            r = Operand::Of(Number{true, x->i / y->i, 0});
            return true;
        }
        r.type = SQLITE_FLOAT; // a quotient keeps every digit
        r.number = Number{false, 0, x->AsDouble() / y->AsDouble()};
        return true;
    } else {
        Number n;
        const auto overflows = [&] {
            if constexpr (Op == '+')
                return __builtin_add_overflow(x->i, y->i, &n.i);
            else if constexpr (Op == '-')
                return __builtin_sub_overflow(x->i, y->i, &n.i);
            else
                return __builtin_mul_overflow(x->i, y->i, &n.i);
        };
        if (!(x->integer && y->integer && !overflows())) {
            n.integer = false;
            const double p = x->AsDouble(), q = y->AsDouble();
            n.d = Op == '+' ? p + q : Op == '-' ? p - q : p * q;
        }
        r = Operand::Of(n);
        return true;
    }
}

// qvn_add/qvn_sub/qvn_mul/qvn_div(a, b): Operate's operators.
template <char Op> void Arithmetic(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Operand r;
    if (Operate<Op>(ctx, Operand::Of(argv[0]), Operand::Of(argv[1]), r))
        r.Result(ctx);
}

// qvn_chain(a, op, b, op, c, ...): the operators on values of any kind met in a row ("a + b - c"), each
// step's result the next one's left operand, as the nested qvn_add, qvn_sub... calls give it: the form of
// a long run, whose nesting and cost stay flat however many terms it has.
void Chain(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const std::vector<sqlite3_value *> args = Spread(argc, argv);
    if (args.empty())
        return sqlite3_result_null(ctx);
    Operand so = Operand::Of(args[0]);
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        const Operand operand = Operand::Of(args[i + 1]);
        Operand r;
        const bool done =
            WithOperator(ctx, args[i], [&](auto op) { return Operate<decltype(op)::value>(ctx, so, operand, r); });
        if (!done)
            return;
        so = std::move(r);
    }
    so.Result(ctx);
}

// ---- SUM and AVG ----

// Integers add as integers and decimals (texts) exactly; REALs (FLOAT columns) add with compensation and
// round to 15 significant digits, so 10,000 times 0.1 is 1000. The state lives in SQLite's zeroed
// aggregate memory, which guarantees only 8-byte alignment: the exact sum is kept as bytes.
struct SumState
{
    qint64 integerSum = 0;
    double sum = 0, compensation = 0;
    qint64 count = 0;
    bool real = false;
    bool decimals = false;
    bool failed = false;
    int averageScale = 0; // the decimals of an average of decimals plus one; 0: the argument is no decimal
    unsigned char exactBytes[sizeof(Decimal)]; // zero bytes are Decimal 0

    Decimal Exact() const
    {
        Decimal d;
        std::memcpy(static_cast<void *>(&d), exactBytes, sizeof d);
        return d;
    }
    void SetExact(const Decimal &d) { std::memcpy(exactBytes, static_cast<const void *>(&d), sizeof d); }

    void Add(double v)
    {
        const double y = v - compensation;
        const double t = sum + y;
        compensation = (t - sum) - y;
        sum = t;
    }
    void Step(sqlite3_context *ctx, sqlite3_value *v, int sign)
    {
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL || failed)
            return;
        count += sign;
        if (type == SQLITE_INTEGER) {
            const qint64 i = sqlite3_value_int64(v);
            qint64 r;
            if (!__builtin_add_overflow(integerSum, sign * i, &r)) {
                integerSum = r;
                return;
            }
            Add(static_cast<double>(sign * i));
            real = true;
            return;
        }
        if (type == SQLITE_FLOAT) {
            real = true;
            Add(sign * sqlite3_value_double(v));
            return;
        }
        const auto n = DecimalOf(v);
        if (!n) {
            failed = true;
            ResultError(ctx, QStringLiteral("Operand data type varchar is invalid for sum operator."));
            return;
        }
        try {
            SetExact(sign > 0 ? Exact() + *n : Exact() - *n);
            decimals = true;
        } catch (const EBcdOverflowException &) {
            failed = true;
            ResultOverflow(ctx);
        }
    }
    void Result(sqlite3_context *ctx, bool average, int scale) const
    {
        if (failed)
            return;
        if (count == 0)
            return sqlite3_result_null(ctx);
        if (!real && !decimals)
            return sqlite3_result_int64(ctx, average ? integerSum / count : integerSum);
        if (!real) {
            try {
                const Decimal total = Exact() + Decimal(integerSum);
                if (!average)
                    return ResultDecimal(ctx, total);
                return ResultDecimal(ctx, total.Divided(Decimal(count), scale < 0 ? std::max(total.Scale(), 6) : scale,
                                                        Rounding::TowardZero));
            } catch (const EBcdOverflowException &) {
                return ResultOverflow(ctx);
            }
        }
        const double total = sum + static_cast<double>(integerSum) + (decimals ? Exact().ToDouble() : 0.0);
        sqlite3_result_double(ctx, RoundSignificant(average ? total / static_cast<double>(count) : total));
    }
};

SumState *State(sqlite3_context *ctx, bool create)
{
    return static_cast<SumState *>(sqlite3_aggregate_context(ctx, create ? sizeof(SumState) : 0));
}

void SumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (SumState *s = State(ctx, true))
        s->Step(ctx, argv[0], 1);
}
void SumInverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (SumState *s = State(ctx, true))
        s->Step(ctx, argv[0], -1);
}
void SumValue(sqlite3_context *ctx)
{
    SumState *s = State(ctx, false);
    if (!s)
        return sqlite3_result_null(ctx);
    s->Result(ctx, false, -1);
}
// qvn_one(x): the value of a scalar subquery's one row (NULL for none); a second row is refused as the
// server refuses it.
void OneStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *one = static_cast<sqlite3_value **>(sqlite3_aggregate_context(ctx, sizeof(sqlite3_value *)));
    if (!one)
        return sqlite3_result_error_nomem(ctx);
    if (*one)
        return ResultError(ctx, QStringLiteral("Subquery returned more than 1 value. This is not permitted when the "
                                               "subquery follows =, !=, <, <= , >, >= or when the subquery is used "
                                               "as an expression."));
    *one = sqlite3_value_dup(argv[0]);
    if (!*one)
        sqlite3_result_error_nomem(ctx);
}
void OneValue(sqlite3_context *ctx)
{
    auto *one = static_cast<sqlite3_value **>(sqlite3_aggregate_context(ctx, 0));
    if (!one || !*one)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, *one);
    sqlite3_value_free(std::exchange(*one, nullptr));
}

// qvn_avg(x[, scale]): the scale of an average of decimals travels as a second argument, read by each
// step (the value has no arguments of its own).
void AvgStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (SumState *s = State(ctx, true)) {
        s->Step(ctx, argv[0], 1);
        if (argc > 1)
            s->averageScale = sqlite3_value_int(argv[1]) + 1;
    }
}
void AvgValue(sqlite3_context *ctx)
{
    SumState *s = State(ctx, false);
    if (!s)
        return sqlite3_result_null(ctx);
    s->Result(ctx, true, s->averageScale - 1);
}

// ---- texts ----

int CollationCompare(void *, int la, const void *a, int lb, const void *b)
{
    return CompareCiAi(static_cast<const char *>(a), la, static_cast<const char *>(b), lb);
}

void DeletePattern(void *pattern)
{
    delete static_cast<LikePattern *>(pattern);
}

// The pattern is compiled once per statement where it is a constant (a literal or a bound value).
void Like(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // SQLite calls like(pattern, text)
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    const int length = sqlite3_value_bytes(argv[1]);
    if (const auto *cached = static_cast<const LikePattern *>(sqlite3_get_auxdata(ctx, 0)))
        return sqlite3_result_int(ctx, cached->Matches(text, length) ? 1 : 0);
    QChar escape;
    if (argc == 3) {
        const QString e = Text(argv[2]);
        if (e.size() != 1)
            return ResultError(
                ctx, QStringLiteral("The invalid escape character \"%1\" was specified in a LIKE predicate.").arg(e));
        escape = e[0];
    }
    auto pattern = std::make_unique<LikePattern>(Text(argv[0]), escape);
    const bool matches = pattern->Matches(text, length);
    // SQLite keeps it for the next rows when the pattern is a constant, else frees it at once
    sqlite3_set_auxdata(ctx, 0, pattern.release(), DeletePattern);
    sqlite3_result_int(ctx, matches ? 1 : 0);
}

template <QString (*F)(const QString &)> void TextFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    ResultText(ctx, F(Text(argv[0])));
}

QString ToUpper(const QString &s)
{
    return s.toUpper();
}
QString ToLower(const QString &s)
{
    return s.toLower();
}
QString TrimLeft(const QString &s)
{
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}
QString TrimRight(const QString &s)
{
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}
QString Reverse(const QString &s)
{
    QString r = s;
    std::reverse(r.begin(), r.end());
    return r;
}

void Len(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, static_cast<int>(TrimRight(Text(argv[0])).size()));
}

void DataLength(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
}

void CharIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString find = FoldText(Text(argv[0]));
    const QString text = FoldText(Text(argv[1]));
    const int start = argc > 2 ? std::max(1, sqlite3_value_int(argv[2])) : 1;
    if (find.isEmpty())
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int(ctx, static_cast<int>(text.indexOf(find, start - 1)) + 1);
}

void PatIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString pattern = Text(argv[0]);
    const QString text = Text(argv[1]);
    if (!pattern.startsWith(QLatin1Char('%')))
        return sqlite3_result_int(ctx, LikeCiAi(pattern, text) ? 1 : 0);
    pattern.remove(0, 1);
    for (int i = 0; i < text.size(); ++i)
        if (LikeCiAi(pattern, text.mid(i)))
            return sqlite3_result_int(ctx, i + 1);
    sqlite3_result_int(ctx, 0);
}

void Substring(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString s = Text(argv[0]);
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 length = sqlite3_value_int64(argv[2]);
    if (length < 0)
        return ResultError(ctx, QStringLiteral("Invalid length parameter passed to the substring function."));
    const qint64 from = std::max<qint64>(start, 1);
    const qint64 to = start + length; // exclusive
    if (to <= from)
        return ResultText(ctx, QString());
    ResultText(ctx, s.mid(from - 1, to - from));
}

// LEFT and RIGHT: the first or last n characters, with the server's error for a negative n.
void Extremo(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool izquierda)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int n = sqlite3_value_int(argv[1]);
    if (n < 0)
        return ResultError(ctx, QStringLiteral("Invalid length parameter passed to the %1 function.")
                                    .arg(izquierda ? QStringLiteral("left") : QStringLiteral("right")));
    const QString s = Text(argv[0]);
    ResultText(ctx, izquierda ? s.left(n) : s.right(n));
}

void Left(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Extremo(ctx, argc, argv, true);
}

void Right(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Extremo(ctx, argc, argv, false);
}

void Replace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString s = Text(argv[0]);
    const QString find = Text(argv[1]);
    const QString with = Text(argv[2]);
    if (find.isEmpty())
        return ResultText(ctx, s);
    const QString folded = FoldText(s);
    const QString foldedFind = FoldText(find);
    QString result;
    int from = 0;
    for (;;) {
        const int at = static_cast<int>(folded.indexOf(foldedFind, from));
        if (at < 0)
            break;
        result += s.mid(from, at - from) + with;
        from = at + static_cast<int>(find.size());
    }
    result += s.mid(from);
    ResultText(ctx, result);
}

void Stuff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString s = Text(argv[0]);
    const int start = sqlite3_value_int(argv[1]);
    const int length = sqlite3_value_int(argv[2]);
    if (start < 1 || start > s.size() || length < 0)
        return sqlite3_result_null(ctx);
    ResultText(ctx, s.replace(start - 1, length, Text(argv[3])));
}

void QuoteNameFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString s = Text(argv[0]);
    ResultText(ctx, QLatin1Char('[') + s.replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']'));
}

void IsNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_int(ctx, 1);
    if (type != SQLITE_TEXT)
        return sqlite3_result_int(ctx, 0);
    QString t = Text(argv[0]).trimmed();
    t.remove(QLatin1Char(','));
    const bool currency = t.startsWith(QLatin1Char('$')) || t.startsWith(QChar(0x20AC));
    if (currency)
        t.remove(0, 1);
    // as on the server, a lone currency symbol or sign is numeric
    if ((currency && t.isEmpty()) || t == QLatin1String("+") || t == QLatin1String("-"))
        return sqlite3_result_int(ctx, 1);
    sqlite3_result_int(ctx, ParseNumber(t).has_value() ? 1 : 0);
}

void Char(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int code = sqlite3_value_int(argv[0]);
    if (code < 0 || code > 255)
        return sqlite3_result_null(ctx);
    ResultText(ctx, QString(QChar(code)));
}

void Space(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int n = sqlite3_value_int(argv[0]);
    if (n < 0)
        return sqlite3_result_null(ctx);
    ResultText(ctx, QString(std::min(n, 8000), QLatin1Char(' ')));
}

void Replicate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int n = sqlite3_value_int(argv[1]);
    if (n < 0)
        return sqlite3_result_null(ctx);
    ResultText(ctx, Text(argv[0]).repeated(n).left(8000));
}

void Str(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double value = sqlite3_value_double(argv[0]);
    const int length = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
    const int decimals = argc > 2 ? std::clamp(sqlite3_value_int(argv[2]), 0, 16) : 0;
    QString text = QString::number(RoundSignificant(value), 'f', decimals);
    if (text.size() > length)
        text = QString(length, QLatin1Char('*'));
    ResultText(ctx, text.rightJustified(length, QLatin1Char(' ')));
}

// ---- numbers ----

// ROUND(x, n[, truncate[, integer digits]]) on the exact value: the decimals past n become zeros (n < 0:
// the digits left of the point), half away from zero, as the server rounds. The result keeps the type
// of x: a decimal(p,s) rounded up past its p - s integer digits (ROUND(0.5, 0), ROUND(999.99, 1)) fails,
// as on the server; the translator gives those digits as the fourth argument.
void Round(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int digits = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    const bool truncate = argc > 2 && sqlite3_value_int(argv[2]) != 0;
    const int integerDigits = argc > 3 ? sqlite3_value_int(argv[3]) : Decimal::MaxDigits;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && digits >= 0)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    const auto n = DecimalOperand(ctx, argv[0]);
    if (!n)
        return;
    const Rounding rounding = truncate ? Rounding::TowardZero : Rounding::HalfAwayFromZero;
    try {
        Decimal rounded = *n;
        if (digits >= 0 && digits < n->Scale())
            rounded = n->Rescaled(digits, rounding);
        else if (digits < 0) {
            const Decimal unit = Decimal::FromString(QStringLiteral("1e%1").arg(std::min(-digits, 37)));
            rounded = n->Divided(unit, 0, rounding) * unit;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
            return sqlite3_result_int64(ctx, rounded.ToInt64());
        if (IntegerDigits(rounded) > integerDigits)
            return ResultOverflow(ctx);
        ResultDecimal(ctx, rounded);
    } catch (const EBcdOverflowException &) {
        ResultOverflow(ctx);
    }
}

void ResultInvalidFloat(sqlite3_context *ctx)
{
    ResultError(ctx, QStringLiteral("An invalid floating point operation occurred."));
}

template <double (*F)(double)> void MathFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        (F == static_cast<double (*)(double)>(std::floor) || F == static_cast<double (*)(double)>(std::ceil)))
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    const auto n = NumberOf(ctx, argv[0]);
    if (!n)
        return;
    const double result = F(n->AsDouble());
    if (std::isnan(result)) // SQRT(-1): the server fails where SQLite would give NULL
        return ResultInvalidFloat(ctx);
    sqlite3_result_double(ctx, result);
}

double Sign(double v)
{
    return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
}

// POWER(x, y) of a float (and of an integer, which the translator makes an integer again).
void Power(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto x = NumberOf(ctx, argv[0]);
    const auto y = x ? NumberOf(ctx, argv[1]) : std::nullopt;
    if (!y)
        return;
    const double result = std::pow(x->AsDouble(), y->AsDouble());
    if (!std::isfinite(result))
        return ResultInvalidFloat(ctx);
    sqlite3_result_double(ctx, result);
}

// x^n for a whole n >= 0, exact while 38 digits hold every step; std::nullopt past them.
std::optional<Decimal> ExactPower(Decimal x, qint64 n)
{
    Decimal result(1);
    try {
        for (; n > 0; n >>= 1) {
            if (n & 1)
                result = result * x;
            if (n > 1)
                x = x * x;
        }
    } catch (const EBcdOverflowException &) {
        return std::nullopt;
    }
    return result;
}

// qvn_dpower(x, y, scale): POWER of a decimal, a decimal(38, scale) as the server types it. A whole
// exponent is computed exactly (a negative one as the quotient 1 / x^-y), then rounded to the scale;
// another exponent goes through a double, as the server computes every POWER. More integer digits than
// 38 - scale fail as on the server.
void DecimalPower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (AnyNull(2, argv))
        return sqlite3_result_null(ctx);
    const auto x = DecimalOperand(ctx, argv[0]);
    const auto y = x ? DecimalOperand(ctx, argv[1]) : std::nullopt;
    if (!y)
        return;
    const int scale = sqlite3_value_int(argv[2]);
    try {
        std::optional<Decimal> result;
        const bool whole = y->Rescaled(0, Rounding::TowardZero) == *y && y->Abs() <= Decimal(qint64(1) << 20);
        if (whole && !(x->IsZero() && y->Sign() < 0))
            if (const auto power = ExactPower(*x, y->Abs().ToInt64()))
                result = y->Sign() < 0 ? Decimal(1).Divided(*power, scale) : power->Rescaled(scale);
        if (!result) {
            const double value = std::pow(x->ToDouble(), y->ToDouble());
            if (!std::isfinite(value))
                return ResultInvalidFloat(ctx);
            if (std::abs(value) >= 1e38)
                return ResultOverflow(ctx);
            result = Decimal::FromDouble(value, scale);
        }
        if (IntegerDigits(*result) > Decimal::MaxDigits - scale)
            return ResultOverflow(ctx);
        ResultDecimal(ctx, *result);
    } catch (const EBcdOverflowException &) {
        ResultOverflow(ctx);
    }
}

// ---- dates ----

void GetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    ResultText(ctx, SqlDate::FromDateTime(Clock::Now()).ToStored());
}

enum class Part
{
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond,
    Unknown
};

Part PartOf(const QString &name)
{
    static const QHash<QString, Part> parts = {
        {QStringLiteral("year"), Part::Year},       {QStringLiteral("yy"), Part::Year},
        {QStringLiteral("yyyy"), Part::Year},       {QStringLiteral("quarter"), Part::Quarter},
        {QStringLiteral("qq"), Part::Quarter},      {QStringLiteral("q"), Part::Quarter},
        {QStringLiteral("month"), Part::Month},     {QStringLiteral("mm"), Part::Month},
        {QStringLiteral("m"), Part::Month},         {QStringLiteral("dayofyear"), Part::DayOfYear},
        {QStringLiteral("dy"), Part::DayOfYear},    {QStringLiteral("y"), Part::DayOfYear},
        {QStringLiteral("day"), Part::Day},         {QStringLiteral("dd"), Part::Day},
        {QStringLiteral("d"), Part::Day},           {QStringLiteral("week"), Part::Week},
        {QStringLiteral("wk"), Part::Week},         {QStringLiteral("ww"), Part::Week},
        {QStringLiteral("weekday"), Part::Weekday}, {QStringLiteral("dw"), Part::Weekday},
        {QStringLiteral("w"), Part::Weekday},       {QStringLiteral("hour"), Part::Hour},
        {QStringLiteral("hh"), Part::Hour},         {QStringLiteral("minute"), Part::Minute},
        {QStringLiteral("mi"), Part::Minute},       {QStringLiteral("n"), Part::Minute},
        {QStringLiteral("second"), Part::Second},   {QStringLiteral("ss"), Part::Second},
        {QStringLiteral("s"), Part::Second},        {QStringLiteral("millisecond"), Part::Millisecond},
        {QStringLiteral("ms"), Part::Millisecond},
    };
    return parts.value(name.toLower(), Part::Unknown);
}

qint64 DayIndex(const QDate &d)
{
    return QDate(1900, 1, 1).daysTo(d);
}
// Sunday-based week number since the base date (1900-01-01 was a Monday).
qint64 WeekIndex(const QDate &d)
{
    return (DayIndex(d) + 1 + 7 * 100000) / 7 - 100000;
}

void DateAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const Part part = PartOf(Text(argv[0]));
    const auto amount = NumberOf(ctx, argv[1]);
    if (!amount)
        return;
    auto date = DateOf(ctx, argv[2]);
    if (!date)
        return;
    const qint64 n = amount->integer ? amount->i : static_cast<qint64>(std::trunc(amount->d));
    SqlDate d = *date;
    auto addMsecs = [&](qint64 ms) {
        const qint64 total = d.msecs + ms;
        qint64 days = total / 86400000;
        qint64 rest = total % 86400000;
        if (rest < 0) {
            rest += 86400000;
            --days;
        }
        d.date = d.date.addDays(days);
        d.msecs = static_cast<int>(rest);
    };
    switch (part) {
    case Part::Year:
        d.date = d.date.addYears(static_cast<int>(n));
        break;
    case Part::Quarter:
        d.date = d.date.addMonths(static_cast<int>(n * 3));
        break;
    case Part::Month:
        d.date = d.date.addMonths(static_cast<int>(n));
        break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday:
        d.date = d.date.addDays(n);
        break;
    case Part::Week:
        d.date = d.date.addDays(n * 7);
        break;
    case Part::Hour:
        addMsecs(n * 3600000);
        break;
    case Part::Minute:
        addMsecs(n * 60000);
        break;
    case Part::Second:
        addMsecs(n * 1000);
        break;
    case Part::Millisecond:
        addMsecs(n);
        break;
    case Part::Unknown:
        return ResultError(ctx, QStringLiteral("'%1' is not a recognized dateadd option.").arg(Text(argv[0])));
    }
    ResultText(ctx, d.ToStored());
}

void DateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const Part part = PartOf(Text(argv[0]));
    const auto a = DateOf(ctx, argv[1]);
    if (!a)
        return;
    const auto b = DateOf(ctx, argv[2]);
    if (!b)
        return;
    const qint64 days = DayIndex(b->date) - DayIndex(a->date);
    qint64 r = 0;
    switch (part) {
    case Part::Year:
        r = b->date.year() - a->date.year();
        break;
    case Part::Quarter:
        r = (b->date.year() - a->date.year()) * 4 + (b->date.month() - 1) / 3 - (a->date.month() - 1) / 3;
        break;
    case Part::Month:
        r = (b->date.year() - a->date.year()) * 12 + b->date.month() - a->date.month();
        break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday:
        r = days;
        break;
    case Part::Week:
        r = WeekIndex(b->date) - WeekIndex(a->date);
        break;
    case Part::Hour:
        r = days * 24 + b->msecs / 3600000 - a->msecs / 3600000;
        break;
    case Part::Minute:
        r = days * 1440 + b->msecs / 60000 - a->msecs / 60000;
        break;
    case Part::Second:
        r = days * 86400 + b->msecs / 1000 - a->msecs / 1000;
        break;
    case Part::Millisecond:
        r = days * 86400000 + b->msecs - a->msecs;
        break;
    case Part::Unknown:
        return ResultError(ctx, QStringLiteral("'%1' is not a recognized datediff option.").arg(Text(argv[0])));
    }
    sqlite3_result_int64(ctx, r);
}

std::optional<qint64> DatePartOf(Part part, const SqlDate &d)
{
    switch (part) {
    case Part::Year:
        return d.date.year();
    case Part::Quarter:
        return (d.date.month() - 1) / 3 + 1;
    case Part::Month:
        return d.date.month();
    case Part::DayOfYear:
        return d.date.dayOfYear();
    case Part::Day:
        return d.date.day();
    case Part::Week:
        return WeekIndex(d.date) - WeekIndex(QDate(d.date.year(), 1, 1)) + 1;
    case Part::Weekday:
        return d.date.dayOfWeek() % 7 + 1; // Sunday is 1, as with the server's default first day
    case Part::Hour:
        return d.msecs / 3600000;
    case Part::Minute:
        return d.msecs / 60000 % 60;
    case Part::Second:
        return d.msecs / 1000 % 60;
    case Part::Millisecond:
        return d.msecs % 1000;
    case Part::Unknown:
        break;
    }
    return std::nullopt;
}

void DatePart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto d = DateOf(ctx, argv[1]);
    if (!d)
        return;
    const auto value = DatePartOf(PartOf(Text(argv[0])), *d);
    if (!value)
        return ResultError(ctx, QStringLiteral("'%1' is not a recognized datepart option.").arg(Text(argv[0])));
    sqlite3_result_int64(ctx, *value);
}

const char *const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char *const kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

void DateName(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto d = DateOf(ctx, argv[1]);
    if (!d)
        return;
    const Part part = PartOf(Text(argv[0]));
    if (part == Part::Month)
        return ResultText(ctx, QString::fromLatin1(kMonthNames[d->date.month() - 1]));
    if (part == Part::Weekday)
        return ResultText(ctx, QString::fromLatin1(kDayNames[d->date.dayOfWeek() - 1]));
    const auto value = DatePartOf(part, *d);
    if (!value)
        return ResultError(ctx, QStringLiteral("'%1' is not a recognized datename option.").arg(Text(argv[0])));
    ResultText(ctx, QString::number(*value));
}

template <Part P> void DatePartFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto d = DateOf(ctx, argv[0]);
    if (!d)
        return;
    sqlite3_result_int64(ctx, *DatePartOf(P, *d));
}

// EOMONTH(date [, months]): the last day of the month, at midnight.
void EndOfMonth(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto d = DateOf(ctx, argv[0]);
    if (!d)
        return;
    const QDate month = d->date.addMonths(argc > 1 ? sqlite3_value_int(argv[1]) : 0);
    ResultText(ctx, SqlDate{QDate(month.year(), month.month(), month.daysInMonth()), 0}.ToStored());
}

void IsDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int(ctx, SqlDate::Parse(Text(argv[0]), Host(ctx)->dateFormat()) ? 1 : 0);
}

// ---- CAST and CONVERT ----

// The text of a date in a CONVERT style, written into out (at least 32 bytes); answers its length.
// Formatted without QString: a search converts a date column of every row it reads.
int FormatDate(char *out, int year, int month, int day, int ms, int style)
{
    const int yy = year % 100, h = ms / 3600000, mi = ms / 60000 % 60, ss = ms / 1000 % 60, mmm = ms % 1000;
    const char *mon = kMonthNames[month - 1];
    switch (style) {
    case 1:
        return std::snprintf(out, 32, "%02d/%02d/%02d", month, day, yy);
    case 101:
        return std::snprintf(out, 32, "%02d/%02d/%04d", month, day, year);
    case 2:
        return std::snprintf(out, 32, "%02d.%02d.%02d", yy, month, day);
    case 102:
        return std::snprintf(out, 32, "%04d.%02d.%02d", year, month, day);
    case 3:
        return std::snprintf(out, 32, "%02d/%02d/%02d", day, month, yy);
    case 103:
        return std::snprintf(out, 32, "%02d/%02d/%04d", day, month, year);
    case 4:
        return std::snprintf(out, 32, "%02d.%02d.%02d", day, month, yy);
    case 104:
        return std::snprintf(out, 32, "%02d.%02d.%04d", day, month, year);
    case 5:
        return std::snprintf(out, 32, "%02d-%02d-%02d", day, month, yy);
    case 105:
        return std::snprintf(out, 32, "%02d-%02d-%04d", day, month, year);
    case 106:
        return std::snprintf(out, 32, "%02d %.3s %04d", day, mon, year);
    case 8:
    case 108:
        return std::snprintf(out, 32, "%02d:%02d:%02d", h, mi, ss);
    case 10:
        return std::snprintf(out, 32, "%02d-%02d-%02d", month, day, yy);
    case 110:
        return std::snprintf(out, 32, "%02d-%02d-%04d", month, day, year);
    case 111:
        return std::snprintf(out, 32, "%04d/%02d/%02d", year, month, day);
    case 12:
        return std::snprintf(out, 32, "%02d%02d%02d", yy, month, day);
    case 112:
        return std::snprintf(out, 32, "%04d%02d%02d", year, month, day);
    case 14:
    case 114:
        return std::snprintf(out, 32, "%02d:%02d:%02d:%03d", h, mi, ss, mmm);
    case 20:
    case 120:
        return std::snprintf(out, 32, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, h, mi, ss);
    case 21:
    case 25:
    case 121:
        return std::snprintf(out, 32, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, h, mi, ss, mmm);
    case 23:
        return std::snprintf(out, 32, "%04d-%02d-%02d", year, month, day);
    case 126:
        return std::snprintf(out, 32, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, h, mi, ss, mmm);
    default:
        return std::snprintf(out, 32, "%.3s %2d %04d %2d:%02d%s", mon, day, year, h % 12 == 0 ? 12 : h % 12, mi,
                             h < 12 ? "AM" : "PM");
    }
}

// A stored date ("yyyy-mm-dd hh:mi:ss.mmm") as a CONVERT style's text, cut to size; false when the text only
// looks like one (a digit out of place or a day that does not exist): it is then converted as text.
bool ResultStoredDate(sqlite3_context *ctx, const unsigned char *p, int style, int size, bool padded)
{
    int v[7] = {};
    const int at[7] = {0, 5, 8, 11, 14, 17, 20}, width[7] = {4, 2, 2, 2, 2, 2, 3};
    for (int i = 0; i < 7; ++i)
        for (int k = at[i]; k < at[i] + width[i]; ++k) {
            if (p[k] < '0' || p[k] > '9')
                return false;
            v[i] = v[i] * 10 + (p[k] - '0');
        }
    if (!QDate::isValid(v[0], v[1], v[2]) || v[3] > 23 || v[4] > 59 || v[5] > 59)
        return false;
    char text[40];
    const int length = FormatDate(text, v[0], v[1], v[2], ((v[3] * 60 + v[4]) * 60 + v[5]) * 1000 + v[6], style);
    std::string result(text, size > 0 ? std::min(length, size) : length);
    if (padded && int(result.size()) < size)
        result.append(size - result.size(), ' ');
    sqlite3_result_text(ctx, result.data(), int(result.size()), SQLITE_TRANSIENT);
    return true;
}

std::optional<SqlDate> ParseStyled(const QString &text, int style, const QString &dateFormat)
{
    switch (style) {
    case 3:
    case 4:
    case 5:
    case 103:
    case 104:
    case 105:
        return SqlDate::Parse(text, QStringLiteral("dd/mm/yyyy"));
    case 1:
    case 10:
    case 101:
    case 110:
        return SqlDate::Parse(text, QStringLiteral("mm/dd/yyyy"));
    default:
        return SqlDate::Parse(text, dateFormat);
    }
}

QString NumberText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    return QString::number(RoundSignificant(sqlite3_value_double(v)), 'g', 15);
}

// CONCAT(a, b, ...): NULL adds nothing, numbers join as their text.
void Concat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QString text;
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            text += NumberText(argv[i]);
        else if (type != SQLITE_NULL)
            text += Text(argv[i]);
    }
    ResultText(ctx, text);
}

bool IntegerFits(qint64 value, const QString &typeName)
{
    if (typeName == QLatin1String("tinyint"))
        return value >= 0 && value <= 255;
    if (typeName == QLatin1String("smallint"))
        return value >= -32768 && value <= 32767;
    if (typeName == QLatin1String("int"))
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    return true;
}

// A float as text in the server's styles: 0 at most six significant digits, scientific when needed;
// 1 eight digits, 2 sixteen, always scientific; the exponent of three digits ("1.23457e+006").
QString FloatText(double d, int style)
{
    char text[48];
    if (style == 1 || style == 2)
        std::snprintf(text, sizeof text, "%.*e", style == 1 ? 7 : 15, d);
    else
        std::snprintf(text, sizeof text, "%.6g", d);
    QString result = QString::fromLatin1(text);
    const qsizetype e = result.indexOf(QLatin1Char('e'));
    if (e >= 0)
        while (result.size() - e - 2 < 3)
            result.insert(e + 2, QLatin1Char('0'));
    return result;
}

// qvn_convert(type name, value, style, size, scale, the value's own decimal scale; -2 for a decimal of
// unknown scale, -1 for no decimal, -3 for a float, -4 for an INT, SMALLINT or TINYINT)
void ConvertTo(sqlite3_context *ctx, const TypeInfo &type, sqlite3_value **argv)
{
    sqlite3_value *value = argv[1];
    const bool styled = sqlite3_value_type(argv[2]) != SQLITE_NULL;
    const int style = styled ? sqlite3_value_int(argv[2]) : 0;
    const int size = sqlite3_value_int(argv[3]);
    const int scale = sqlite3_value_int(argv[4]);
    const int sourceScale = sqlite3_value_int(argv[5]);
    const int valueType = sqlite3_value_type(value);
    switch (type.valueClass) {
    case ValueClass::Text: {
        // CHAR(n) and NCHAR(n) give n characters, padded with blanks.
        const bool padded = type.IsPadded();
        if (sourceScale == -3 && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
            QString text = FloatText(sqlite3_value_double(value), style);
            if (size > 0 && text.size() > size)
                return ResultError(
                    ctx, QStringLiteral("Arithmetic overflow error converting float to data type %1.").arg(type.name));
            if (padded && text.size() < size)
                text.append(QString(size - text.size(), u' '));
            return ResultText(ctx, text);
        }
        // A search casts every column of every row to text: a text that fits, or an integer, is
        // answered without going through QString.
        if (valueType == SQLITE_TEXT && sourceScale < 0 && !padded &&
            (size <= 0 || sqlite3_value_bytes(value) <= size) && !IsStoredDate(value))
            return sqlite3_result_value(ctx, value);
        if (valueType == SQLITE_INTEGER && sourceScale < 0 && !padded) {
            char digits[24];
            const int length = std::snprintf(digits, sizeof digits, "%lld", sqlite3_value_int64(value));
            if (size <= 0 || length <= size)
                return sqlite3_result_text(ctx, digits, length, SQLITE_TRANSIENT);
        }
        if (IsStoredDate(value) && ResultStoredDate(ctx, sqlite3_value_text(value), style, size, padded))
            return;
        QString text;
        const auto exact = sourceScale >= 0 ? DecimalOf(value) : std::nullopt;
        if (exact) {
            try {
                text = exact->Rescaled(sourceScale).ToString();
            } catch (const EBcdOverflowException &) {
                return ResultOverflow(ctx);
            }
        } else if (valueType == SQLITE_INTEGER || valueType == SQLITE_FLOAT)
            text = NumberText(value);
        else
            text = Text(value);
        // A number too long for its text is not cut, as the server's conversion table says: a small integer
        // shows '*' as CHAR or VARCHAR and is refused as NCHAR or NVARCHAR; a decimal is refused.
        const bool wide = type.name == QLatin1String("nchar") || type.name == QLatin1String("nvarchar");
        if (size > 0 && text.size() > size && sourceScale == -4 && valueType == SQLITE_INTEGER) {
            if (wide)
                return ResultError(
                    ctx,
                    QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(type.name));
            text = QStringLiteral("*");
        }
        if (size > 0 && text.size() > size && (sourceScale >= 0 || sourceScale == -2))
            return ResultError(
                ctx, QStringLiteral("Arithmetic overflow error converting numeric to data type %1.").arg(type.name));
        if (size > 0 && text.size() > size)
            text.truncate(size);
        if (padded && text.size() < size)
            text.append(QString(size - text.size(), u' '));
        return ResultText(ctx, text);
    }
    case ValueClass::Date: {
        // A date-time already in the stored form (a bound one) is its own result.
        if (valueType == SQLITE_TEXT && !styled && type.name != QLatin1String("date") &&
            IsStoredForm(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value)))
            return sqlite3_result_value(ctx, value);
        std::optional<SqlDate> d;
        if (valueType == SQLITE_TEXT && Blank(value))
            d = SqlDate::FromDayNumber(0); // an empty text is the first day, 1900-01-01
        else if (valueType == SQLITE_TEXT)
            d = ParseStyled(Text(value), style, Host(ctx)->dateFormat());
        else
            d = SqlDate::FromDayNumber(sqlite3_value_double(value));
        if (!d)
            return ResultError(
                ctx, QStringLiteral("Conversion failed when converting date and/or time from character string '%1'.")
                         .arg(Text(value)));
        if (type.name == QLatin1String("date"))
            d->msecs = 0; // a DATE holds no time
        return ResultText(ctx, d->ToStored());
    }
    case ValueClass::Integer:
    case ValueClass::Boolean: {
        qint64 i = 0;
        if (IsStoredDate(value)) {
            i = std::llround(SqlDate::FromStored(Text(value))->DayNumber());
        } else if (valueType == SQLITE_TEXT && (sourceScale >= 0 || sourceScale == -2)) {
            const auto exact = DecimalOf(value); // a decimal's exact text: its integer part
            if (!exact)
                return ResultError(ctx, QStringLiteral("Error converting data type varchar to numeric."));
            try {
                i = exact->ToInt64();
            } catch (const EBcdOverflowException &) {
                return ResultError(
                    ctx,
                    QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(type.name));
            }
        } else if (valueType == SQLITE_TEXT && Blank(value)) {
            i = 0; // an empty text is 0, as the server converts it
        } else if (valueType == SQLITE_TEXT) {
            bool integral = false;
            const QString t = Text(value);
            const auto n = ParseNumber(t, &integral);
            if (!n || !integral)
                return ResultError(
                    ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                             .arg(t, type.name));
            i = t.trimmed().toLongLong();
        } else if (valueType == SQLITE_FLOAT) {
            const double d = std::trunc(sqlite3_value_double(value));
            if (type.valueClass == ValueClass::Integer && !(std::fabs(d) < 9.2e18))
                return ResultError(
                    ctx,
                    QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(type.name));
            i = static_cast<qint64>(d);
        } else {
            i = sqlite3_value_int64(value);
        }
        if (type.valueClass == ValueClass::Boolean)
            return sqlite3_result_int64(ctx, i != 0);
        if (!IntegerFits(i, type.name))
            return ResultError(
                ctx, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(type.name));
        return sqlite3_result_int64(ctx, i);
    }
    case ValueClass::Decimal: {
        std::optional<Decimal> d;
        if (IsStoredDate(value))
            d = Decimal::FromDouble(SqlDate::FromStored(Text(value))->DayNumber(), 8);
        else
            d = DecimalOf(value);
        if (!d)
            return ResultError(ctx,
                               QStringLiteral("Error converting data type varchar to %1.")
                                   .arg(type.name == QLatin1String("money") ? type.name : QStringLiteral("numeric")));
        const bool money = type.name == QLatin1String("money");
        const int decimals = money ? 4 : scale, precision = money ? 19 : size;
        try {
            const Decimal rounded = d->Rescaled(decimals);
            if (IntegerDigits(rounded) > precision - decimals)
                return ResultError(
                    ctx, QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.")
                             .arg(valueType == SQLITE_TEXT ? QStringLiteral("varchar") : QStringLiteral("numeric")));
            return ResultDecimal(ctx, rounded);
        } catch (const EBcdOverflowException &) {
            return ResultOverflow(ctx);
        }
    }
    case ValueClass::Float: {
        double d;
        if (IsStoredDate(value))
            d = SqlDate::FromStored(Text(value))->DayNumber();
        else if (valueType == SQLITE_TEXT && Blank(value))
            d = 0;
        else if (valueType == SQLITE_TEXT) {
            const auto n = ParseNumber(Text(value));
            if (!n)
                return ResultError(ctx, QStringLiteral("Error converting data type varchar to %1.").arg(type.name));
            d = *n;
        } else {
            d = sqlite3_value_double(value);
        }
        return sqlite3_result_double(ctx, d);
    }
    case ValueClass::Binary:
    case ValueClass::Unknown:
        break;
    }
    sqlite3_result_value(ctx, value);
}

// The target type is a literal of the statement: read once, kept with it.
void Convert(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (const auto *kept = static_cast<const TypeInfo *>(sqlite3_get_auxdata(ctx, 0)))
        return ConvertTo(ctx, *kept, argv);
    auto type = std::make_unique<TypeInfo>(ParseDeclaredType(Text(argv[0])));
    ConvertTo(ctx, *type, argv);
    sqlite3_set_auxdata(ctx, 0, type.release(), [](void *p) { delete static_cast<TypeInfo *>(p); });
}

// qvn_pad_check(value, characters): a CHAR(n) column's check, called when the value is not n characters long:
// true for NULL, else the error of a value too long or one its writer did not pad (refused, never changed).
void PadCheck(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_int(ctx, 1);
    const int n = sqlite3_value_int(argv[1]);
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB && sqlite3_value_bytes(argv[0]) == n)
        return sqlite3_result_int(ctx, 1); // n long as SQLite's length() counts a blob, in bytes
    const QString text = Text(argv[0]);
    if (TrimRight(text).size() > n)
        return ResultError(ctx, QStringLiteral("String or binary data would be truncated."));
    ResultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type char(%2).")
                         .arg(text)
                         .arg(n));
}

// qvn_column_check(value, type name, characters): the failure of a column's value check, worded as
// the server's. Only called when the cheap test failed; true where the value is acceptable after all
// (NULL, trailing blanks past the length, a number written as text).
void ColumnCheck(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *value = argv[0];
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL)
        return sqlite3_result_int(ctx, 1);
    const QString typeName = Text(argv[1]);
    const TypeInfo type = ParseDeclaredType(typeName);
    if (type.IsText()) {
        if (TrimRight(Text(value)).size() <= sqlite3_value_int(argv[2]))
            return sqlite3_result_int(ctx, 1);
        return ResultError(ctx, QStringLiteral("String or binary data would be truncated."));
    }
    if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
        bool integral = false;
        const QString t = Text(value);
        if (!ParseNumber(t, &integral) || !integral)
            return ResultError(
                ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                         .arg(t, typeName));
    }
    ResultError(ctx, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(typeName));
}

// ---- session values ----

void Spid(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, Host(ctx)->spid());
}
void TranCount(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, Host(ctx)->tranCount());
}
void DbName(sqlite3_context *ctx, int, sqlite3_value **)
{
    ResultText(ctx, Host(ctx)->databaseName());
}
void Version(sqlite3_context *ctx, int, sqlite3_value **)
{
    ResultText(
        ctx,
        QStringLiteral("QVN T-SQL compatibility engine on SQLite %1").arg(QString::fromLatin1(sqlite3_libversion())));
}
void LastIdentity(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (Host(ctx)->lastIdentity == 0)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, Host(ctx)->lastIdentity);
}
void Identity(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Host(ctx)->lastIdentity = sqlite3_value_int64(argv[0]);
    sqlite3_result_int64(ctx, Host(ctx)->lastIdentity);
}
void UserName(sqlite3_context *ctx, int, sqlite3_value **)
{
    ResultText(ctx, qEnvironmentVariable("USER", QStringLiteral("dbo")));
}
void HostName(sqlite3_context *ctx, int, sqlite3_value **)
{
    ResultText(ctx, QSysInfo::machineHostName());
}
void NewId(sqlite3_context *ctx, int, sqlite3_value **)
{
    ResultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// The catalogue's object id: stable for a name, so views and OBJECT_ID agree.
qint64 ObjectId(const QString &name)
{
    const QByteArray folded = name.toLower().toUtf8();
    quint32 h = 2166136261u;
    for (const char c : folded)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return static_cast<qint64>(h & 0x3FFFFFFF) + 1000;
}

void ObjId(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, ObjectId(Text(argv[0])));
}

// Runs a one-value query on the function's own connection.
std::optional<qint64> QueryInt(sqlite3 *db, const char *sql, const QString &arg)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    const QByteArray utf8 = arg.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    std::optional<qint64> result;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return result;
}

void Registered(sqlite3_context *ctx, int, sqlite3_value **)
{
    ResultText(ctx, RegisteredObjectsJson());
}

void ObjectIdFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QString name = Text(argv[0]);
    name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    const QString kind =
        argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL ? Text(argv[1]).trimmed().toUpper() : QString();
    const char *sql =
        name.startsWith(QLatin1Char('#'))
            ? "SELECT 1 FROM sqlite_temp_schema WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE"
        : kind == QLatin1String("U") ? "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"
        : kind == QLatin1String("V")
            ? "SELECT 1 FROM sqlite_schema WHERE type = 'view' AND name = ?1 COLLATE NOCASE"
            : "SELECT 1 FROM sqlite_schema WHERE type IN ('table','view','index') AND name = ?1 COLLATE NOCASE "
              "UNION ALL SELECT 1 FROM sqlite_temp_schema WHERE type = 'view' AND name = ?1 COLLATE NOCASE";
    // a table's constraints (as the catalogue lists them), of the kind asked for
    static const QStringList constraintKinds = {QStringLiteral("PK"), QStringLiteral("UQ"), QStringLiteral("C"),
                                                QStringLiteral("D"), QStringLiteral("F")};
    const bool constraintKind = constraintKinds.contains(kind);
    const QByteArray constraints =
        QByteArrayLiteral("SELECT 1 FROM sqlite_schema m JOIN json_each(qvn_constraints(m.name, m.sql)) k "
                          "WHERE m.type = 'table' AND json_extract(k.value, '$[0]') = ?1 COLLATE NOCASE") +
        (constraintKind ? " AND json_extract(k.value, '$[1]') = '" + kind.toLatin1() + '\'' : QByteArray());
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    const bool temp = name.startsWith(QLatin1Char('#'));
    if ((constraintKind || !QueryInt(db, sql, name)) &&
        (temp || !(constraintKind || kind.isEmpty()) || !QueryInt(db, constraints.constData(), name))) {
        // the registry's views, functions and procedures
        const QString registered = temp ? QString() : RegisteredType(name);
        if (registered.isEmpty() || (!kind.isEmpty() && kind != registered))
            return sqlite3_result_null(ctx);
    }
    sqlite3_result_int64(ctx, ObjectId(name));
}

void IdentCurrent(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto seq = QueryInt(sqlite3_context_db_handle(ctx),
                              "SELECT seq FROM \"__qvn_identity\" WHERE tbl = lower(?1)", Text(argv[0]));
    if (!seq)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, *seq);
}

// Declared type pieces for the catalogue views: qvn_type(declared, what).
void TypeField(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const TypeInfo t = ParseDeclaredType(Text(argv[0]));
    const QString what = Text(argv[1]);
    if (what == QLatin1String("name"))
        return ResultText(ctx, t.name);
    if (what == QLatin1String("xtype"))
        return sqlite3_result_int(ctx, t.xtype);
    if (what == QLatin1String("length"))
        return sqlite3_result_int(ctx, t.storageLength);
    if (what == QLatin1String("chars")) {
        if (t.IsText() || t.valueClass == ValueClass::Binary)
            return sqlite3_result_int(ctx, t.size);
        return sqlite3_result_null(ctx);
    }
    if (what == QLatin1String("precision")) {
        if (t.valueClass == ValueClass::Decimal)
            return sqlite3_result_int(ctx, t.name == QLatin1String("money") ? 19 : t.size);
        if (t.valueClass == ValueClass::Integer)
            return sqlite3_result_int(ctx, t.storageLength == 8   ? 19
                                           : t.storageLength == 4 ? 10
                                           : t.storageLength == 2 ? 5
                                                                  : 3);
        if (t.valueClass == ValueClass::Float)
            return sqlite3_result_int(ctx, t.storageLength == 8 ? 53 : 24);
        return sqlite3_result_null(ctx);
    }
    if (what == QLatin1String("scale")) {
        if (t.valueClass == ValueClass::Decimal)
            return sqlite3_result_int(ctx, t.name == QLatin1String("money") ? 4 : t.scale);
        if (t.valueClass == ValueClass::Integer)
            return sqlite3_result_int(ctx, 0);
        return sqlite3_result_null(ctx);
    }
    if (what == QLatin1String("identity"))
        return sqlite3_result_int(ctx, t.identity ? 1 : 0);
    sqlite3_result_null(ctx);
}

struct FunctionDef
{
    const char *name;
    int args;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool deterministic;
};

} // namespace

void InstallFunctions(sqlite3 *db, FunctionHost *host)
{
    static const FunctionDef functions[] = {
        {"qvn_add", 2, Arithmetic<'+'>, true},
        {"qvn_sub", 2, Arithmetic<'-'>, true},
        {"qvn_mul", 2, Arithmetic<'*'>, true},
        {"qvn_div", 2, Arithmetic<'/'>, true},
        {"qvn_dnullif", 2, DecimalNullIf, true},
        {"qvn_maxrecursion", 2, MaxRecursion, true},
        {"qvn_dadd", 3, DecimalOperator<'+'>, true},
        {"qvn_dsub", 3, DecimalOperator<'-'>, true},
        {"qvn_dmul", 3, DecimalOperator<'*'>, true},
        {"qvn_ddiv", 3, DecimalOperator<'/'>, true},
        {"qvn_dadd", 5, DecimalOperator<'+'>, true},
        {"qvn_dsub", 5, DecimalOperator<'-'>, true},
        {"qvn_dmul", 5, DecimalOperator<'*'>, true},
        {"qvn_ddiv", 5, DecimalOperator<'/'>, true},
        {"qvn_items", -1, HeldItems, true},
        {"qvn_dchain", -1, DecimalChain, true},
        {"qvn_chain", -1, Chain, true},
        {"qvn_dcmp", 2, DecimalCompare, true},
        {"qvn_dkey", 1, DecimalKey, true},
        {"qvn_dabs", 1, DecimalFunction<Absolute>, true},
        {"qvn_dfloor", 1, DecimalFunction<Floor>, true},
        {"qvn_dceiling", 1, DecimalFunction<Ceiling>, true},
        {"qvn_decimal", 3, StoredDecimal, true},
        {"qvn_shaped", 3, ShapedDecimal<false>, true},
        {"qvn_decimal_check", 3, ShapedDecimal<true>, true},
        {"qvn_pad", 2, PadChar, true},
        {"qvn_pad_check", 2, PadCheck, true},
        {"like", 2, Like, true},
        {"like", 3, Like, true},
        {"upper", 1, TextFunction<ToUpper>, true},
        {"lower", 1, TextFunction<ToLower>, true},
        {"qvn_fold", 1, TextFunction<FoldText>, true}, // WordIndex.h
        {"qvn_ltrim", 1, TextFunction<TrimLeft>, true},
        {"qvn_rtrim", 1, TextFunction<TrimRight>, true},
        {"qvn_reverse", 1, TextFunction<Reverse>, true},
        {"qvn_len", 1, Len, true},
        {"qvn_datalength", 1, DataLength, true},
        {"qvn_charindex", 2, CharIndex, true},
        {"qvn_charindex", 3, CharIndex, true},
        {"qvn_patindex", 2, PatIndex, true},
        {"qvn_substring", 3, Substring, true},
        {"qvn_left", 2, Left, true},
        {"qvn_right", 2, Right, true},
        {"qvn_replace", 3, Replace, true},
        {"qvn_stuff", 4, Stuff, true},
        {"qvn_quotename", 1, QuoteNameFunction, true},
        {"qvn_isnumeric", 1, IsNumeric, true},
        {"qvn_char", 1, Char, true},
        {"qvn_space", 1, Space, true},
        {"qvn_replicate", 2, Replicate, true},
        {"qvn_str", 1, Str, true},
        {"qvn_str", 2, Str, true},
        {"qvn_str", 3, Str, true},
        {"qvn_round", 1, Round, true},
        {"qvn_round", 2, Round, true},
        {"qvn_round", 3, Round, true},
        {"qvn_round", 4, Round, true},
        {"qvn_floor", 1, MathFunction<std::floor>, true},
        {"qvn_ceiling", 1, MathFunction<std::ceil>, true},
        {"qvn_sign", 1, MathFunction<Sign>, true},
        {"qvn_sqrt", 1, MathFunction<std::sqrt>, true},
        {"qvn_power", 2, Power, true},
        {"qvn_dpower", 3, DecimalPower, true},
        {"qvn_getdate", 0, GetDate, false},
        {"qvn_dateadd", 3, DateAdd, true},
        {"qvn_datediff", 3, DateDiff, true},
        {"qvn_datepart", 2, DatePart, true},
        {"qvn_datename", 2, DateName, true},
        {"qvn_year", 1, DatePartFunction<Part::Year>, true},
        {"qvn_month", 1, DatePartFunction<Part::Month>, true},
        {"qvn_day", 1, DatePartFunction<Part::Day>, true},
        {"qvn_convert", 6, Convert, true},
        {"qvn_spid", 0, Spid, false},
        {"qvn_trancount", 0, TranCount, false},
        {"qvn_db_name", 0, DbName, false},
        {"qvn_version", 0, Version, true},
        {"qvn_last_identity", 0, LastIdentity, false},
        {"qvn_identity", 1, Identity, false},
        {"qvn_user_name", 0, UserName, false},
        {"qvn_host_name", 0, HostName, false},
        {"qvn_newid", 0, NewId, false},
        {"qvn_objid", 1, ObjId, true},
        {"qvn_registered", 0, Registered, false},
        {"qvn_object_id", 1, ObjectIdFunction, false},
        {"qvn_object_id", 2, ObjectIdFunction, false},
        {"qvn_ident_current", 1, IdentCurrent, false},
        {"qvn_type", 2, TypeField, true},
        {"qvn_column_check", 3, ColumnCheck, true},
        {"qvn_concat", -1, Concat, true},
        {"qvn_eomonth", 1, EndOfMonth, true},
        {"qvn_eomonth", 2, EndOfMonth, true},
        {"qvn_isdate", 1, IsDate, true},
    };
    for (const FunctionDef &f : functions)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0), host,
                                   f.fn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "qvn_one", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, host, nullptr, OneStep, OneValue,
                               nullptr);
    sqlite3_create_window_function(db, "qvn_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, host, SumStep, SumValue,
                                   SumValue, SumInverse, nullptr);
    for (int args = 1; args <= 2; ++args)
        sqlite3_create_window_function(db, "qvn_avg", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, host, AvgStep, AvgValue,
                                       AvgValue, SumInverse, nullptr);
    sqlite3_create_collation_v2(db, kCollationName, SQLITE_UTF8, nullptr, CollationCompare, nullptr);
    sqlite3_create_collation_v2(db, kDecimalCollationName, SQLITE_UTF8, nullptr, DecimalCollationCompare, nullptr);
    sqlite3_collation_needed(db, nullptr, InstallShapeCollation);
    // SQLite since 3.38 (the system's is 3.40) keys the Bloom filters of a join by a text's length in bytes, so a join
    // under these collations (which find 'A', 'a ' and 'á' equal) drops the rows whose match is of another length: the
    // filters stay off on every handle with them. The flag is SQLite's own (SQLITE_BloomFilter); turning an
    // optimization off never changes an answer.
    constexpr int kBloomFilter = 0x00080000;
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter);
}

} // namespace qvn::sql
