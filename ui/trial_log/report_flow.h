#pragma once

// The pages of the test log's report laid out and painted: the first page
// (the setup, the comparison, the propellers and the chart), then every run
// of the setup, as many pages as they need, each page with "Page 2 of 5" at
// its foot. One piece of code lays the pages out twice: once to count them,
// once to paint them (on a PDF or on images) with that count. Text is never
// cut: a cell wraps at word boundaries, and anywhere inside a word longer
// than its column. Always dark on white, as on paper.

#include <QPainter>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "trial_log/paged_rows_model.h"  // ShownRow
#include "trial_log/run_chart.h"

namespace velkaro::ui::report {

// A4 at 150 dots per inch; the report's coordinates.
inline constexpr int kPageWidth = 1240;
inline constexpr int kPageHeight = 1754;
inline constexpr int kResolution = 150;
// Body text in pixels at 150 dpi: 10.6 pt on paper.
inline constexpr int kBodySize = 22;

// The mark of a run with a warning, and of a figure that rests on one.
QString WarningMark();

// One run as the report lists it: its cells in the order of the runs'
// headings, and its warnings and note in words under them.
struct RunLine {
    QStringList cells;
    QString below;
    bool warned = false;
};

// What the report shows, read from the log before a page is painted. The
// runs are not in here: they are fetched a page of the log at a time.
struct ReportContent {
    QString title;
    QString setupInWords;
    QString unitName;
    QString printed;  // the date and time of printing, the same in both passes
    QStringList comparisonHeadings;
    // ShownRow::warning: the best speed rests on runs with a warning only.
    std::vector<ShownRow> comparison;
    QStringList summaryLines;
    std::vector<ShownRow> propellers;  // as PropellerRow gives them
    // Which propeller for each purpose, the measures missing and the pitch
    // advice, a sentence each.
    QStringList whichPropeller;
    // The Cruise table (one row per propeller and step) and under it each
    // propeller's best economy and range; the hole shots per propeller.
    QStringList cruiseHeadings;
    std::vector<QStringList> cruiseRows;
    QStringList cruiseNotes;
    QStringList holeShotHeadings;
    std::vector<QStringList> holeShotRows;
    QStringList runHeadings;
    std::int64_t runCount = 0;
    RunChart chart;
};

// Fills `lines` with the runs from `offset` (at most `limit`); the log's
// message when they cannot be read.
using RunFetch =
    std::function<std::optional<QString>(std::int64_t offset, std::int64_t limit, std::vector<RunLine>& lines)>;

// Where the painted pages go: a PDF, or images to look at.
class ReportSurface {
public:
    virtual ~ReportSurface() = default;
    virtual QPainter& painter() = 0;
    // Ends the page painted so far and starts the next, white.
    virtual void nextPage() = 0;
    // Each text as painted, line by line.
    virtual void painted(const QString& text) = 0;
};

struct FlowOutcome {
    int pages = 0;
    std::optional<QString> failure;
};

// Lays the report out, measuring its texts on `metrics`. Without a surface
// it only counts the pages; with one it paints them, numbered "of
// `pageCount`". The caller ends the last page.
FlowOutcome FlowReport(const ReportContent& content, const RunFetch& fetch, QPaintDevice& metrics,
                       ReportSurface* surface, int pageCount);

}  // namespace velkaro::ui::report
