// Opening a log from arbitrary bytes: no crash and no hang, whatever the
// file holds; a file that opens answers every query with values or a
// failure in words.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "velkaro/log/trial_log.h"

namespace fs = std::filesystem;
using namespace velkaro::triallog;

// Writes the input to one file reused by successive calls, opens it as a log, then runs queries
// and two changes on whatever opened. Most results are dropped because returning at all is the
// test; only a refused open and a refused addPropeller must explain themselves.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The process id keeps fuzzers running in parallel off each other's file.
    static const fs::path path =
        fs::temp_directory_path() / ("velkaro-fuzz-open-" + std::to_string(::getpid()) + ".velkarolog");
    std::error_code ignored;
    // Otherwise SQLite could apply a journal or write-ahead log left by the previous input to
    // these bytes.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        fs::remove(fs::path(path).concat(suffix), ignored);
    {
        // The enclosing block closes the stream, flushing the bytes before Open reads them.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    OpenOutcome opened = TrialLog::Open(path, OpenMode::OpenExisting, {.busyTimeoutMs = 0});
    if (!opened.log) {
        if (!opened.failure || opened.failure->message.empty())
            std::abort();
        return 0;
    }
    TrialLog& log = *opened.log;
    const auto setups = log.setups();
    log.propellers();
    if (setups) {
        for (const BoatSetup& setup : *setups.value) {
            log.runCount(setup.id);
            const auto runs = log.runs(setup.id, 0, 20);
            log.compare(setup.id, velkaro::SpeedUnit::Mph, ComparisonColumn::AverageSlip);
            log.chartPoints(setup.id, velkaro::SpeedUnit::Knots, 0, 100);
            if (runs && !runs.value->empty()) {
                const TrialRun& first = runs.value->front();
                log.updateRun(first.id, first.input);
            }
        }
    }
    log.exportCsv(std::nullopt, ',');
    // Refusal is acceptable here, for example when the log opened read-only.
    const auto added = log.addPropeller({.label = "fuzz", .pitch = 21});
    if (!added && (!added.failure || added.failure->message.empty()))
        std::abort();
    return 0;
}
