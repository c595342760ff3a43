#pragma once

// `velkaro-log export` and `import`: the test log's own CSV export and
// import, as the test log window's buttons run them.

#include <filesystem>
#include <iosfwd>

#include "velkaro/log/trial_log.h"

namespace velkaro::cli {

// Writes every run of the log to `out` as CSV ('.' for decimals, ',' between
// fields). Returns the exit code: 0, or 1 with the reason on `errors`.
int ExportLog(const std::filesystem::path& log, std::ostream& out, std::ostream& errors);
// Adds the runs of a CSV file ('-': standard input) to the log, all or none,
// as the test log window does: the file's own separators, the runs the log
// has skipped. The setups and propellers the file defines and the log lacks
// are created with `choices.createMissing`; without it the file adds
// nothing, and `errors` names them and the option.
int ImportLog(const std::filesystem::path& log, const std::filesystem::path& csv,
              const triallog::ImportChoices& choices, std::ostream& out, std::ostream& errors);

}  // namespace velkaro::cli
