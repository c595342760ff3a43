// The test log's costs on a log of 100 and of 100,000 runs over 50
// propellers: adding a run with its commit (the user's wait after "Add"),
// and what the window asks for when it opens (the first page of runs, the
// comparison) and for its chart.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "log_fill.h"

namespace {

namespace fs = std::filesystem;
using namespace velkaro::testlog;

struct BenchLog {
    std::unique_ptr<TestLog> log;
    FilledLog filled;
};

// One log per size, made once and kept for the whole run.
BenchLog& LogOf(std::int64_t runs)
{
    static std::map<std::int64_t, BenchLog> logs;
    BenchLog& entry = logs[runs];
    if (!entry.log) {
        const fs::path path = fs::temp_directory_path() / ("velkaro-log-bench-" + std::to_string(runs) + ".velkarolog");
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(fs::path(path).concat(suffix), ignored);
        entry.log = std::move(TestLog::Open(path, OpenMode::CreateNew).log);
        if (entry.log)
            entry.filled = FillLog(*entry.log, runs, 50).value_or(FilledLog{});
    }
    return entry;
}

void AddRun(benchmark::State& state)
{
    BenchLog& bench = LogOf(state.range(0));
    if (!bench.log || bench.filled.propellerIds.empty()) {
        state.SkipWithError("no log");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const RunInput run{"2026-09-30T12:00",
                           bench.filled.setupId,
                           bench.filled.propellerIds[i++ % bench.filled.propellerIds.size()],
                           5500,
                           80,
                           82,
                           velkaro::SpeedUnit::Kmh,
                           "bench"};
        if (!bench.log->addRun(run))
            state.SkipWithError("add failed");
    }
}
BENCHMARK(AddRun)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the window reads to show its first frame: the count, one screen of
// runs and the comparison.
void OpenWindowQueries(benchmark::State& state)
{
    BenchLog& bench = LogOf(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.log->runCount(bench.filled.setupId));
        benchmark::DoNotOptimize(bench.log->runs(bench.filled.setupId, 0, 40));
        benchmark::DoNotOptimize(bench.log->compare(bench.filled.setupId, velkaro::SpeedUnit::Kmh));
    }
}
BENCHMARK(OpenWindowQueries)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void ChartPoints10000(benchmark::State& state)
{
    BenchLog& bench = LogOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.log->chartPoints(bench.filled.setupId, velkaro::SpeedUnit::Kmh, 0, 10000));
}
BENCHMARK(ChartPoints10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenLog(benchmark::State& state)
{
    BenchLog& bench = LogOf(state.range(0));
    const fs::path path = bench.log->path();
    for (auto _ : state)
        benchmark::DoNotOptimize(TestLog::Open(path, OpenMode::OpenExisting));
}
BENCHMARK(OpenLog)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
