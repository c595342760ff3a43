// The test log's costs on a log of 100 and of 100,000 runs over 50
// propellers: adding a run with its commit (the user's wait after "Add"),
// and what the window asks for when it opens (the first page of runs, the
// comparison) and for its chart; and the import of a million-line CSV.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "log_fill.h"

namespace {

namespace fs = std::filesystem;
using namespace velkaro::triallog;

struct BenchLog {
    std::unique_ptr<TrialLog> log;
    FilledLog filled;
};

// A season with cruise steps tries 5 propellers, each on the same table of
// six steps, so that its 100 runs already hold every step of every
// propeller once (the Cruise page then shows the same 30 points on either
// log) and 100,000 hold each about 1,100 times.
constexpr int kCruisePropellers = 5;

// One log per size, made once and kept for the whole run; a season's
// with cruise steps and conditions apart.
BenchLog& LogOf(std::int64_t runs, bool cruise = false)
{
    static std::map<std::pair<std::int64_t, bool>, BenchLog> logs;
    BenchLog& entry = logs[{runs, cruise}];
    if (!entry.log) {
        const fs::path path = fs::temp_directory_path() /
                              ("velkaro-log-bench-" + std::to_string(runs) + (cruise ? "-cruise" : "") + ".velkarolog");
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(fs::path(path).concat(suffix), ignored);
        entry.log = std::move(TrialLog::Open(path, OpenMode::CreateNew).log);
        if (entry.log)
            entry.filled = FillLog(*entry.log, runs, cruise ? kCruisePropellers : 50, 1, cruise).value_or(FilledLog{});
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

// What the comparison page reads on a season where a third of the runs are
// cruise steps, each with its conditions: the table, the counts and
// verdict, whether the loads differ, and Which propeller. It must cost
// about the same on 100,000 runs as on 100.
void SummaryWithCruise(benchmark::State& state)
{
    BenchLog& bench = LogOf(state.range(0), true);
    const BoatSetup setup = *bench.log->setup(bench.filled.setupId).value;
    for (auto _ : state) {
        const auto rows = bench.log->compare(bench.filled.setupId, velkaro::SpeedUnit::Kmh);
        benchmark::DoNotOptimize(SummaryOf(*rows.value, setup, velkaro::SpeedUnit::Kmh, ','));
        benchmark::DoNotOptimize(bench.log->loadsDiffer(bench.filled.setupId));
        benchmark::DoNotOptimize(bench.log->whichPropeller(bench.filled.setupId, velkaro::SpeedUnit::Kmh, 4000, ','));
    }
}
BENCHMARK(SummaryWithCruise)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Cruise page: every propeller's curve, best step and range.
void CruisePage(benchmark::State& state)
{
    BenchLog& bench = LogOf(state.range(0), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            bench.log->cruise(bench.filled.setupId, velkaro::SpeedUnit::Kmh, velkaro::EconomyUnit::KmPerLitre));
}
BENCHMARK(CruisePage)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenLog(benchmark::State& state)
{
    BenchLog& bench = LogOf(state.range(0));
    const fs::path path = bench.log->path();
    for (auto _ : state)
        benchmark::DoNotOptimize(TrialLog::Open(path, OpenMode::OpenExisting));
}
BENCHMARK(OpenLog)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Import CSV…" of a file of 1,000,000 runs (56 MB, written first, as a
// user's export would be), into a log that holds the setup and the two
// propellers it names: the import's own time, from the file's text to the
// commit.
void ImportMillionLines(benchmark::State& state)
{
    const fs::path csv = fs::temp_directory_path() / "velkaro-log-bench-import.csv";
    const fs::path path = fs::temp_directory_path() / "velkaro-log-bench-import.velkarolog";
    {
        std::ofstream out(csv, std::ios::binary | std::ios::trunc);
        out << "Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note\r\n";
        for (std::int64_t i = 0; i < state.range(0); ++i)
            out << "2026-06-" << 10 + i % 20 << "T10:" << 10 + i % 50 << ",Ski boat," << (i % 2 ? 'A' : 'B') << ','
                << 4500 + i % 1300 << ",78.5,82,km/h,light trim " << i % 7 << "\r\n";
    }
    std::ifstream in(csv, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(fs::path(path).concat(suffix), ignored);
        auto log = std::move(TrialLog::Open(path, OpenMode::CreateNew).log);
        if (!log || !log->addSetup({.name = "Ski boat", .gearRatio = 1.87}) ||
            !log->addPropeller({.label = "A", .pitch = 21}) || !log->addPropeller({.label = "B", .pitch = 19})) {
            state.SkipWithError("no log");
            return;
        }
        state.ResumeTiming();
        const ImportOutcome outcome = log->importCsv(text, '.');
        if (outcome.added != state.range(0))
            state.SkipWithError("import failed");
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    std::error_code ignored;
    fs::remove(csv, ignored);
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(fs::path(path).concat(suffix), ignored);
}
BENCHMARK(ImportMillionLines)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
