// Paged reads over a 1,000,000-row table with a two-field key, and single-row
// key lookups, through the engine (T-SQL as the table component writes it)
// and by hand through the raw SQLite API on the same file and schema, both
// reading into the same QVariant rows. The ratios are printed at the end.
#include "BenchSides.h"

#include <platform/sql/Collation.h>
#include <platform/sql/SqlEngine.h>

#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>

using namespace qvn::sql;

namespace {

// Rows are numbered group by group, g * 1000 + n, from 0 to 999,999; KeyAt turns such a number
// back into a key.
constexpr int kGroups = 1000;   // values of K1
constexpr int kPerGroup = 1000; // values of K2 per K1
// Rows per page. RawBlock has the same 1000 written in its SQL, so the two must change together.
constexpr int kBlock = 1000;

// The padding makes text order follow numeric order: S0007 sorts before S0010, while S7 would sort
// after S10.
QString GroupName(int g)
{
    return QStringLiteral("S%1").arg(g, 4, 10, QLatin1Char('0'));
}

// Adapts SQLite's callback, which gives each length before its text, to CompareCiAi, which takes
// the text first.
int CompareCollation(void *, int la, const void *a, int lb, const void *b)
{
    return CompareCiAi(static_cast<const char *>(a), la, static_cast<const char *>(b), lb);
}

void Setup()
{
    OpenBench();
    // The table is created through the engine, so both sides read the schema that the engine
    // writes.
    connection->Execute(
        QStringLiteral("CREATE TABLE dbo.PAGINA (K1 VARCHAR(10) DEFAULT '' NULL, K2 INTEGER DEFAULT 0 NULL, "
                       "Valor VARCHAR(20) DEFAULT '' NULL, Importe DECIMAL(28,8) DEFAULT 0 NULL, "
                       "CONSTRAINT PAGINA_Clave1 PRIMARY KEY (K1, K2))"));
    // SQLite keeps collations per connection, so the raw handle needs its own registration, with
    // the engine's comparison, before it can work on columns that use it.
    sqlite3_create_collation_v2(raw, kCollationName, SQLITE_UTF8, nullptr, CompareCollation, nullptr);
    // One transaction for the million rows; otherwise each insert would commit, and sync to disk,
    // by itself.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO PAGINA (K1, K2, Valor, Importe) VALUES (?1, ?2, ?3, ?4)", -1, &insert,
                       nullptr);
    for (int g = 0; g < kGroups; ++g) {
        const QByteArray k1 = GroupName(g).toUtf8();
        for (int n = 0; n < kPerGroup; ++n) {
            const QByteArray valor = QStringLiteral("Valor %1").arg(g * kPerGroup + n).toUtf8();
            // SQLITE_STATIC makes SQLite use these buffers without copying them. Both outlive the
            // step below, and the next row binds new ones before stepping again.
            sqlite3_bind_text(insert, 1, k1.constData(), k1.size(), SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, n);
            sqlite3_bind_text(insert, 3, valor.constData(), valor.size(), SQLITE_STATIC);
            sqlite3_bind_double(insert, 4, n * 0.25);
            sqlite3_step(insert);
            // A statement must be reset before its parameters can be bound again.
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
}

using Row = std::vector<QVariant>;

// The key of the row at a position, moved each time so every statement carries literals never seen before
// (the engine's cache of exact texts never answers).
std::pair<QString, int> KeyAt(int position, int64_t iteration)
{
    // Position 500000 at iteration 3 is row 500,003, key (S0500, 3). The outer modulus keeps the
    // row at 998,999 or below, so a full block of 1,000 rows always follows it in key order.
    const int row = (position + static_cast<int>(iteration % (kGroups * kPerGroup))) % (kGroups * kPerGroup - kBlock);
    return {GroupName(row / kPerGroup), row % kPerGroup};
}

QString BlockText(const QString &k1, int k2)
{
    // "After the key" is spelled out as the same K1 with a greater K2, or a greater K1. From
    // (S0500, 3) the block starts at (S0500, 4).
    return QStringLiteral("SELECT TOP %1 K1, K2, Valor, Importe FROM dbo.PAGINA WHERE ((K1 = '%2' AND K2 > '%3') OR "
                          "((K1 > '%2'))) ORDER BY K1 ASC, K2 ASC")
        .arg(kBlock)
        .arg(k1)
        .arg(k2);
}

// The block before a key ("prior"), and the block after a key whose second field is descending.
QString PriorText(const QString &k1, int k2)
{
    // The inner query sorts downwards so that TOP takes the rows nearest the key, not the first of
    // the table; the outer one puts them back in ascending order.
    return QStringLiteral("SELECT K1, K2, Valor, Importe FROM (SELECT TOP %1 K1, K2, Valor, Importe FROM dbo.PAGINA "
                          "WHERE ((K1 = '%2' AND K2 < '%3') OR ((K1 < '%2'))) ORDER BY K1 DESC, K2 DESC) AS C "
                          "ORDER BY K1 ASC, K2 ASC")
        .arg(kBlock)
        .arg(k1)
        .arg(k2);
}

QString MixedText(const QString &k1, int k2)
{
    // With K2 descending, the rows after a key have a smaller K2 within its group: (S0500, 3) is
    // followed by 2, 1 and 0, then by S0501 from 999 down.
    return QStringLiteral("SELECT TOP %1 K1, K2, Valor, Importe FROM dbo.PAGINA WHERE ((K1 = '%2' AND K2 < '%3') OR "
                          "((K1 > '%2'))) ORDER BY K1 ASC, K2 DESC")
        .arg(kBlock)
        .arg(k1)
        .arg(k2);
}

// Prepares the text on every call, so the time includes whatever the engine does to turn T-SQL
// into a statement. Clearing rows keeps its capacity for the next block.
size_t ReadLayer(const QString &text, std::vector<Row> &rows)
{
    rows.clear();
    auto statement = connection->Prepare(text);
    statement->Execute();
    const int columns = statement->ColumnCount();
    while (statement->Next()) {
        Row row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = statement->Value(i);
        rows.push_back(std::move(row));
    }
    return rows.size();
}

// Expects a statement already prepared and bound, with the four columns in the order K1, K2,
// Valor, Importe.
size_t ReadRaw(sqlite3_stmt *stmt, std::vector<Row> &rows)
{
    rows.clear();
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Row row(4);
        // Copied into a QString at once, as SQLite's buffer is valid only until the next step.
        row[0] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                   sqlite3_column_bytes(stmt, 0));
        row[1] = sqlite3_column_int(stmt, 1);
        row[2] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)),
                                   sqlite3_column_bytes(stmt, 2));
        row[3] = sqlite3_column_double(stmt, 3);
        rows.push_back(std::move(row));
    }
    // Leaves the statement ready for the caller to bind the next key.
    sqlite3_reset(stmt);
    return rows.size();
}

// The key moves one row per iteration, so the text changes each time; building it is part of the
// measured time.
void LayerBlockFresh(benchmark::State &state)
{
    std::vector<Row> rows;
    int64_t i = 0;
    for (auto _ : state) {
        const auto [k1, k2] = KeyAt(static_cast<int>(state.range(0)), i++);
        benchmark::DoNotOptimize(ReadLayer(BlockText(k1, k2), rows));
    }
}

void LayerPriorFresh(benchmark::State &state)
{
    std::vector<Row> rows;
    int64_t i = 0;
    for (auto _ : state) {
        const auto [k1, k2] = KeyAt(static_cast<int>(state.range(0)), i++);
        benchmark::DoNotOptimize(ReadLayer(PriorText(k1, k2), rows));
    }
}

void LayerMixedFresh(benchmark::State &state)
{
    std::vector<Row> rows;
    int64_t i = 0;
    for (auto _ : state) {
        const auto [k1, k2] = KeyAt(static_cast<int>(state.range(0)), i++);
        benchmark::DoNotOptimize(ReadLayer(MixedText(k1, k2), rows));
    }
}

// The text is built once, before the timed loop, and repeated unchanged, so the engine can reuse
// what it kept for that exact text.
void LayerBlockCached(benchmark::State &state)
{
    std::vector<Row> rows;
    const auto [k1, k2] = KeyAt(static_cast<int>(state.range(0)), 0);
    const QString text = BlockText(k1, k2);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadLayer(text, rows));
}

void RawBlock(benchmark::State &state)
{
    std::vector<Row> rows;
    sqlite3_stmt *stmt = nullptr;
    // The row comparison (K1, K2) > (?1, ?2) selects the same rows as the OR condition of
    // BlockText. The statement is prepared once, outside the timing.
    sqlite3_prepare_v2(raw,
                       "SELECT K1, K2, Valor, Importe FROM PAGINA WHERE (K1, K2) > (?1, ?2) ORDER BY K1, K2 LIMIT 1000",
                       -1, &stmt, nullptr);
    int64_t i = 0;
    for (auto _ : state) {
        const auto [k1, k2] = KeyAt(static_cast<int>(state.range(0)), i++);
        const QByteArray key = k1.toUtf8();
        // SQLite copies the key here, because the QByteArray dies with the iteration while the
        // statement keeps its binding.
        sqlite3_bind_text(stmt, 1, key.constData(), key.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, k2);
        benchmark::DoNotOptimize(ReadRaw(stmt, rows));
    }
    sqlite3_finalize(stmt);
}

QString LookupText(const QString &k1, int k2)
{
    return QStringLiteral("SELECT K1, K2, Valor, Importe FROM dbo.PAGINA WHERE (K1 = '%1' AND K2 = %2)")
        .arg(k1)
        .arg(k2);
}

void LayerLookupFresh(benchmark::State &state)
{
    std::vector<Row> rows;
    int64_t i = 0;
    for (auto _ : state) {
        // Steps of 7,919 scatter the lookups over the table: i = 1 gives row 7,920, key (S0007,
        // 920). RawLookup uses the same formula, so both sides ask for the same keys in the same
        // order.
        const auto [k1, k2] = KeyAt(static_cast<int>((i * 7919) % (kGroups * kPerGroup - 100)), i);
        ++i;
        benchmark::DoNotOptimize(ReadLayer(LookupText(k1, k2), rows));
    }
}

void LayerLookupCached(benchmark::State &state)
{
    std::vector<Row> rows;
    const QString text = LookupText(GroupName(500), 17);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadLayer(text, rows));
}

// With fresh false it looks up the key of LayerLookupCached, (S0500, 17), though it's still bound
// again on every iteration.
void RawLookup(benchmark::State &state, bool fresh)
{
    std::vector<Row> rows;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT K1, K2, Valor, Importe FROM PAGINA WHERE K1 = ?1 AND K2 = ?2", -1, &stmt, nullptr);
    int64_t i = 0;
    for (auto _ : state) {
        const auto [k1, k2] = fresh ? KeyAt(static_cast<int>((i * 7919) % (kGroups * kPerGroup - 100)), i)
                                    : std::pair<QString, int>{GroupName(500), 17};
        ++i;
        const QByteArray key = k1.toUtf8();
        sqlite3_bind_text(stmt, 1, key.constData(), key.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, k2);
        benchmark::DoNotOptimize(ReadRaw(stmt, rows));
    }
    sqlite3_finalize(stmt);
}

void RawLookupFresh(benchmark::State &state)
{
    RawLookup(state, true);
}
void RawLookupCached(benchmark::State &state)
{
    RawLookup(state, false);
}

// Each Arg becomes part of the run's name, as in "LayerBlockFresh/1000", and main finds the times
// by those names. An Arg changed only here makes its ratio vanish without a message.
BENCHMARK(LayerBlockFresh)->Arg(1000)->Arg(500000)->Arg(999000);
BENCHMARK(LayerPriorFresh)->Arg(2000)->Arg(999000);
BENCHMARK(LayerMixedFresh)->Arg(1000)->Arg(999000);
BENCHMARK(LayerBlockCached)->Arg(1000)->Arg(500000)->Arg(999000);
BENCHMARK(RawBlock)->Arg(1000)->Arg(500000)->Arg(999000);
BENCHMARK(LayerLookupFresh);
BENCHMARK(LayerLookupCached);
BENCHMARK(RawLookupFresh);
BENCHMARK(RawLookupCached);

// Keeps every run's time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Time by run name; a later run with the same name replaces the earlier one.
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedCPUTime(); // CPU time: the machine may be shared
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// Does the work of RunBenchmarks itself in order to pass its own reporter and print the ratios
// before closing.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Setup();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // With --benchmark_repetitions the medians are compared (the machine may be shared).
    auto find = [&](const std::string &name) {
        // Falls back to the plain name when there is no median, and gives end() when the benchmark
        // didn't run.
        const auto median = reporter.times.find(name + "_median");
        return median != reporter.times.end() ? median : reporter.times.find(name);
    };
    auto ratio = [&](const std::string &a, const std::string &b) {
        const auto ia = find(a), ib = find(b);
        // A benchmark left out by a filter has no time, so its ratio is skipped.
        if (ia == reporter.times.end() || ib == reporter.times.end() || ib->second == 0)
            return;
        printf("%-32s / %-26s = %.2f\n", a.c_str(), b.c_str(), ia->second / ib->second);
    };
    for (const char *at : {"1000", "500000", "999000"}) {
        ratio(std::string("LayerBlockFresh/") + at, std::string("RawBlock/") + at);
        ratio(std::string("LayerBlockCached/") + at, std::string("RawBlock/") + at);
    }
    // These three compare the engine with itself at two positions, not with the raw side.
    ratio("LayerBlockFresh/999000", "LayerBlockFresh/1000");
    ratio("LayerPriorFresh/999000", "LayerPriorFresh/2000");
    ratio("LayerMixedFresh/999000", "LayerMixedFresh/1000");
    ratio("LayerLookupFresh", "RawLookupFresh");
    ratio("LayerLookupCached", "RawLookupCached");
    CloseBench();
    return 0;
}
