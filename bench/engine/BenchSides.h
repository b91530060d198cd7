// The two sides of the engine's benchmarks: the database "Bench" in a
// temporary folder, opened through the engine and by a raw SQLite handle on
// the same file; and both sides of a comparison timed in one run, taking turns
// (the side that goes first alternates each round), reported as the min and
// median of each side and their ratios (engine / SQLite).
#pragma once

#include <platform/sql/SqlEngine.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

QTemporaryDir *folder = nullptr;
std::shared_ptr<qvn::sql::Connection> connection;
sqlite3 *raw = nullptr;

inline void OpenBench()
{
    folder = new QTemporaryDir;
    qvn::sql::Engine &engine = qvn::sql::Engine::Instance();
    engine.SetDataFolder(folder->path());
    engine.CreateDatabase(QStringLiteral("Bench"));
    connection = engine.Open(QStringLiteral("Bench"));
    sqlite3_open_v2((folder->path() + QStringLiteral("/bench.db")).toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE,
                    nullptr);
    sqlite3_busy_timeout(raw, 5000);
    // the engine's settings: the same page cache, journal and syncing on both sides
    sqlite3_exec(raw, "PRAGMA cache_size=-32000; PRAGMA synchronous=FULL; PRAGMA journal_mode=WAL", nullptr, nullptr,
                 nullptr);
}

inline void CloseBench()
{
    connection.reset();
    qvn::sql::Engine::Instance().CloseAll();
    sqlite3_close_v2(raw);
    delete folder;
}

inline int RunBenchmarks(int argc, char **argv, void (*setup)())
{
    QCoreApplication app(argc, argv);
    setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseBench();
    return 0;
}

inline double Seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs both sides once per iteration, the first side alternating, and reports min and median of each.
inline void Alternate(benchmark::State &state, const std::function<void(int64_t)> &engineSide,
                      const std::function<void(int64_t)> &sqliteSide)
{
    std::vector<double> engineTimes, sqliteTimes;
    int64_t round = 0;
    for (auto _ : state) {
        if (round % 2 == 0) {
            engineTimes.push_back(Seconds([&] { engineSide(round); }));
            sqliteTimes.push_back(Seconds([&] { sqliteSide(round); }));
        } else {
            sqliteTimes.push_back(Seconds([&] { sqliteSide(round); }));
            engineTimes.push_back(Seconds([&] { engineSide(round); }));
        }
        ++round;
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double engineMin = *std::min_element(engineTimes.begin(), engineTimes.end());
    const double sqliteMin = *std::min_element(sqliteTimes.begin(), sqliteTimes.end());
    const double engineMedian = median(engineTimes), sqliteMedian = median(sqliteTimes);
    state.counters["engine_min_ms"] = engineMin * 1000;
    state.counters["sqlite_min_ms"] = sqliteMin * 1000;
    state.counters["engine_median_ms"] = engineMedian * 1000;
    state.counters["sqlite_median_ms"] = sqliteMedian * 1000;
    state.counters["ratio_min"] = engineMin / sqliteMin;
    state.counters["ratio_median"] = engineMedian / sqliteMedian;
}

} // namespace
