#pragma once

// The test log's PDF report on a setup, written from the log itself
// (velkaro::triallog), not from what the window shows: on A4 pages, a
// title, the setup in words, the comparison of its propellers, their
// pitch, cup and size, and their chart, then every run of the setup with its
// warnings in words, "Page 2 of 5" at every page's foot; always dark on
// white as on paper. The same painting makes images of the pages, to look
// at them.

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "velkaro/core/planner.h"  // SpeedUnit

namespace velkaro::triallog {
class TrialLog;
struct TrialRun;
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

// The lines set apart under the comparison: the run counts ("6 runs: 4
// counted, 1 one-way, 1 set aside."), the verdict ("Fastest clean two-way:
// …") and, where cupped and uncupped propellers are compared, why their
// slips differ.
QStringList ReportSummaryLines(const triallog::TrialLog& log, const ReportChoices& choices);

// A run's status in the report's runs: "one way", "with a warning", "set
// aside"; empty for a run that counts.
QString RunStatusWord(const triallog::TrialRun& run);

// Writes the report to `path` through a QSaveFile, so a failed write leaves
// the old file or none; the failure's text when it was not written.
std::optional<QString> WriteTrialLogReport(const triallog::TrialLog& log, const ReportChoices& choices,
                                           const QString& path);

// One page of the report as painted: the image, and each line of text
// painted on it, in order.
struct ReportPage {
    int number = 0;
    int count = 0;
    QImage image;
    QStringList texts;
};
using ReportPageDone = std::function<void(const ReportPage& page)>;

// Paints the report's pages on images, `scale` times the PDF's 150 dots per
// inch, by the code that paints the PDF; `done` is given each page in turn,
// so that only one is held. The log's message when it cannot be read.
std::optional<QString> PaintTrialLogReport(const triallog::TrialLog& log, const ReportChoices& choices, double scale,
                                           const ReportPageDone& done);

}  // namespace velkaro::ui
