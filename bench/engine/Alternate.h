// Both sides of a comparison timed in one run, taking turns (the side that goes
// first alternates each round), reported as the min and median of each side
// and their ratios (engine / SQLite).
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <vector>

namespace {

double Seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs both sides once per iteration, the first side alternating, and reports min and median of each.
void Alternate(benchmark::State &state, const std::function<void(int64_t)> &engineSide,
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
