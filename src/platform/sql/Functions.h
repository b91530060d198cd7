// The functions the translator's output calls: the server's built-in
// functions, '+' and the other operators with the server's meaning, the
// collation, LIKE and exact sums, installed on every SQLite session.
//
// DECIMAL decision: DECIMAL(p,s) values are stored as SQLite REAL (a double;
// 15 significant digits, more than the 28,8 values the system keeps in
// practice). What drifts in binary arithmetic is mended where the server is
// exact: +, -, * of non-integers round their result to 15 significant digits,
// so 0.3 - 0.1 - 0.2 is 0; SUM and AVG add with compensation and round the same
// way, so 10,000 times 0.1 is 1000; CAST/CONVERT to DECIMAL(p,s) round to s.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

struct sqlite3;

namespace qvn::sql {

// What the functions need from the session that owns the SQLite handle.
struct FunctionHost
{
    std::function<int()> spid;
    std::function<int()> tranCount;
    std::function<QString()> dateFormat;
    std::function<QString()> databaseName;
    qint64 lastIdentity = 0;
};

void InstallFunctions(sqlite3 *db, FunctionHost *host);

// Rounds a double to 15 significant digits (the exact decimal a double of
// that precision stands for).
double RoundSignificant(double value);

} // namespace qvn::sql
