#pragma once

// Fills a test log with made-up but plausible runs, for benchmarks and
// screenshots: one setup, `propellers` propellers, `runs` two-way runs
// spread over them and over a season's days.
//
//   auto log = velkaro::triallog::TrialLog::Open(path, OpenMode::CreateNew).log;
//   const auto filled = velkaro::triallog::FillLog(*log, 100000, 50);
//   // filled->setupId, filled->propellerIds

#include <cstdint>
#include <optional>
#include <vector>

#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

struct FilledLog {
    RowId setupId = 0;
    std::vector<RowId> propellerIds{};
};

// The same arguments give the same runs. Writes in transactions of 10,000
// runs; nullopt (and the log as far as it got) when a write fails. With
// `cruise`, every third run is a cruise step at 2500 to 5000 RPM with its
// fuel flow, every run has its load and conditions, and the setup a tank.
std::optional<FilledLog> FillLog(TrialLog& log, std::int64_t runs, int propellers, std::uint32_t seed = 1,
                                 bool cruise = false);

}  // namespace velkaro::triallog
