// Moving values between QVariant and SQLite, and SQLite's failures into the
// server's wording. Dates travel as the stored text form (see SqlDate.h).
#pragma once

#include "SqlEngine.h"
#include "SqlTypes.h"
#include <platform/rtl/Decimal.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace qvn::sql {

struct ShortDecimal;

// The texts and bytes bound to a statement, kept here for SQLite instead of copied into it (a deque: a
// parameter's bytes stay where they are while others are added). A parameter's bytes live until it is bound
// again, so the owner binds them only to a statement reset and cleared since it last bound it.
class BoundBytes
{
public:
    // A copy of the bytes, with a terminating NUL, kept for parameter `index` (from 1).
    const char *Keep(int index, const char *bytes, int length);

private:
    struct Kept
    {
        char shortBytes[64]; // most values: no allocation, even the first time
        std::string longBytes;
    };
    std::deque<Kept> kept_;
};

// A Decimal is handed to SQLite as a REAL when HeldByDouble, else as its exact text.
void BindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
// The same, texts and bytes held by `held` and handed over without a copy.
void BindValue(sqlite3_stmt *stmt, int index, const QVariant &value, BoundBytes &held);
// Binds a value going to a DECIMAL(precision, scale) column in that column's shape, exactly what
// qvn_decimal(value, precision, scale) gives for it once BindValue has bound it, when the per-row path of
// ShortDecimal holds the value (NULL, a number or a text of at most 18 digits that fits); false, binding
// nothing, when only qvn_decimal can tell (the general path, and the errors it words).
bool BindShapedDecimal(sqlite3_stmt *stmt, int index, const QVariant &value, int precision, int scale,
                       BoundBytes &held);
// Binds a value a statement only compares with stored DECIMAL columns (TEXT affinity, the decimal collation): a
// number as the text SQLite would make of it at every comparison, its exact digits (a REAL's 15 significant
// ones), which the collation compares as the same number; anything else as BindValue binds it.
void BindComparedDecimal(sqlite3_stmt *stmt, int index, const QVariant &value, BoundBytes &held);
void BindResult(sqlite3_context *ctx, const QVariant &value);
// A decimal function's result, handed over as BindResult hands a Decimal: a REAL where 15 significant
// digits hold it, so that SQLite compares and sorts it as a number.
void ResultDecimal(sqlite3_context *ctx, const Decimal &value);
void ResultDecimal(sqlite3_context *ctx, ShortDecimal value);
// Reads column i of the current row as a value of the column's type; a decimal as a Decimal at scale
// decimals (-1: the decimals the value has).
QVariant ReadValue(sqlite3_stmt *stmt, int index, QMetaType::Type type, int scale = -1);
// The same of a column's value as sqlite3_column_value gives it.
QVariant ReadCell(sqlite3_value *cell, QMetaType::Type type, int scale = -1);
// The same of a value whose storage class (sqlite3_value_type's) the caller has already asked.
QVariant ReadCell(sqlite3_value *cell, int storage, QMetaType::Type type, int scale);
// A decimal written in ASCII ("-12.5", a stored decimal's text) read without building a QString.
std::optional<Decimal> ParseDecimal(const char *text, int length);
// Whether 15 significant digits hold a decimal: the double read back through them is that decimal again.
bool HeldByDouble(const Decimal &value);
// The name a table's primary key goes by (empty: unknown), for a duplicate key's message.
using KeyNamer = std::function<QString(const QString &table)>;
// The error of an SQLite result code with SQLite's message, worded as the server would.
SqlError MakeError(int rc, const QString &message, const QString &sql = QString(), const KeyNamer &keyName = {});

} // namespace qvn::sql
