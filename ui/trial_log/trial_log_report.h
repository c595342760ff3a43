#pragma once

// The test log's PDF report: one A4 page on a setup, written from the log
// itself (velkaro::triallog), not from what the window shows: a title, the
// setup in words, the comparison of its propellers and their chart, always
// dark on white as on paper.

#include <QString>

#include <cstdint>
#include <optional>

#include "velkaro/core/planner.h"  // SpeedUnit

namespace velkaro::triallog {
class TrialLog;
enum class ComparisonColumn;
}  // namespace velkaro::triallog

namespace velkaro::ui {

struct ReportChoices {
    std::int64_t setup = 0;
    SpeedUnit unit = SpeedUnit::Kmh;
    // The comparison in the order the user chose for it.
    triallog::ComparisonColumn sortBy{};
    bool descending = false;
    char separator = '.';
};

// Writes the report to `path` through a QSaveFile, so a failed write leaves
// the old file or none; the failure's text when it was not written.
std::optional<QString> WriteTrialLogReport(const triallog::TrialLog& log, const ReportChoices& choices,
                                           const QString& path);

}  // namespace velkaro::ui
