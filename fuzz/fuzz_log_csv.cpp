// The CSV import on arbitrary text, its header and separators told from the
// text itself: no crash, and all or nothing: a text with a rejected line adds
// no run and creates nothing, one without adds exactly what it says, and
// nothing is created unless asked.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "velkaro/log/trial_log.h"

namespace {

namespace fs = std::filesystem;
using namespace velkaro::triallog;

struct Log {
    std::unique_ptr<TrialLog> log;
    RowId setup = 0;
};

// A log with the names a CSV may refer to; made again when it has grown.
Log& Fresh(bool renew)
{
    static Log current;
    if (current.log && !renew)
        return current;
    current.log.reset();
    const fs::path path = fs::temp_directory_path() / ("velkaro-fuzz-csv-" + std::to_string(::getpid()) + ".log");
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(fs::path(path).concat(suffix), ignored);
    current.log = std::move(TrialLog::Open(path, OpenMode::CreateNew).log);
    if (!current.log)
        std::abort();
    current.setup =
        *current.log->addSetup({.name = "Ski boat", .gearRatio = 1.87, .wotFrom = 5000, .wotTo = 5800}).value;
    current.log->addPropeller({.label = "A", .pitch = 21});
    current.log->addPropeller({.label = "B", .pitch = 19, .cupped = true});
    return current;
}

// Every run of the log, over all its setups, and how many setups and
// propellers it has.
struct Counts {
    std::int64_t runs = 0;
    std::size_t setups = 0;
    std::size_t propellers = 0;

    friend bool operator==(const Counts&, const Counts&) = default;
};

Counts CountsOf(TrialLog& log)
{
    Counts counts;
    const auto setups = log.setups();
    for (const BoatSetup& setup : *setups.value)
        counts.runs += *log.runCount(setup.id).value;
    counts.setups = setups.value->size();
    counts.propellers = log.propellers().value->size();
    return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the regional setting and whether missing setups
    // and propellers are created.
    const char decimal = data[0] % 2 ? ',' : '.';
    const bool createMissing = (data[0] & 2) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Log& log = Fresh(false);
    const Counts before = CountsOf(*log.log);
    const ImportOutcome outcome = log.log->importCsv(text, decimal, {}, {.createMissing = createMissing});
    const Counts after = CountsOf(*log.log);
    const bool changed = !(after == before);
    if (!outcome.rejected.empty() && (outcome.added != 0 || changed))
        std::abort();
    if (!createMissing && (after.setups != before.setups || after.propellers != before.propellers))
        std::abort();
    if (!createMissing && !outcome.missing.empty() && outcome.added != 0)
        std::abort();
    if (outcome.rejected.empty() && !outcome.failure && after.runs != before.runs + outcome.added)
        std::abort();
    if (outcome.added < 0 || outcome.skipped < 0)
        std::abort();
    for (const RejectedLine& line : outcome.rejected)
        if (line.line < 1 || line.reason.empty())
            std::abort();
    if (after.runs > 5000 || after.setups > 50 || after.propellers > 50)
        Fresh(true);
    return 0;
}
