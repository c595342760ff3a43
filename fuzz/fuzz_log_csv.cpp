// The CSV import on arbitrary text: no crash, and all or nothing: a text with
// a rejected line adds no run, one without adds exactly what it says.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the regional setting.
    const char decimal = data[0] % 2 ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Log& log = Fresh(false);
    const std::int64_t before = *log.log->runCount(log.setup).value;
    const ImportOutcome outcome = log.log->importCsv(text, decimal);
    const std::int64_t after = *log.log->runCount(log.setup).value;
    if (!outcome.rejected.empty() && (outcome.added != 0 || after != before))
        std::abort();
    if (outcome.rejected.empty() && !outcome.failure && after != before + outcome.added)
        std::abort();
    for (const RejectedLine& line : outcome.rejected)
        if (line.line < 1 || line.reason.empty())
            std::abort();
    if (after > 5000)
        Fresh(true);
    return 0;
}
