#pragma once

// The test log's records as its tables and its report show them: every
// number written by the calculator's rules with the given decimal
// separator, every row with a sentence a screen reader speaks for it. The
// pages and the PDF report take their texts from here, so the paper says
// what the screen says.
//   LogNumber(5500, ',') -> "5500";  LogFixed(80.4523, ',') -> "80,45"
//   MarkerInWords(1) -> "red square"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "trial_log/paged_rows_model.h"  // ShownRow
#include "trial_log/run_chart.h"         // ChartSeries
#include "velkaro/core/planner.h"        // SpeedUnit
#include "velkaro/log/trial_log.h"       // LikeForLike

namespace velkaro::triallog {
class TrialLog;
struct BoatSetup;
struct LogFailure;
struct Propeller;
struct PropellerComparison;
struct RunInput;
enum class RunStatus;
struct TrialRun;
enum class ComparisonColumn;
}  // namespace velkaro::triallog

namespace velkaro::ui {

// Texts cross to and from the log as UTF-8; what the user typed is kept
// without the spaces around it.
QString LogText(const std::string& text);
std::string LogStd(const QString& text);

// "km/h", "mph", "knots", in the order of SpeedUnit.
QString UnitName(SpeedUnit unit);
QStringList UnitNames();

// How a propeller's marker looks, in words, for the tables.
QString MarkerInWords(int index);

QString LogNumber(double value, char separator);
// A speed or a slip: always 2 decimals, as the planner's speed column.
QString LogFixed(double value, char separator);

// Told of each failure of the log; true when there was one. The window
// shows it at once; the report stops at the first.
using FailureSeen = std::function<bool(const std::optional<triallog::LogFailure>&)>;

// "Engine: Mercury 150. Gear ratio: 2. WOT range: 5000 to 5800 RPM. Notes: two aboard"
QString SetupInWords(const triallog::BoatSetup& setup, char separator);

ShownRow PropellerRow(const triallog::Propeller& propeller, char separator);
// `propellerLabel` is looked up by the caller: once per page of runs.
// The runs table's headings, the speeds' with the unit shown.
QStringList RunHeadings(SpeedUnit unit);
// "full throttle", "cruise step", "cruise step, 16 l/h".
QString RunKindInWords(const triallog::RunInput& run, char separator);
// A run with every speed in `shownUnit`; "Measured in" names the run's own.
ShownRow RunRow(const triallog::TrialRun& run, const QString& propellerLabel, SpeedUnit shownUnit, char separator);

// "inside: upper half, 76 %", "outside: above, 106 %; 2 of 5 runs
// outside", "no range".
QString RangeInWords(const triallog::PropellerComparison& comparison, char separator);

// "counted", "one way", "with a warning", "set aside": as the CSV and the
// report name a run's status.
QString StatusWord(triallog::RunStatus status);

// What the comparison says beneath its table.
struct ComparisonWords {
    QString counts;      // "6 runs: 4 counted, 1 one-way, 1 set aside."
    QString verdict;     // "Fastest clean two-way: …."
    QString cupNote;     // set where cupped and uncupped propellers are compared
    QString mixedLoads;  // set where the runs compared were made with different loads
};
// `filter` narrows the runs to those made alike.
ComparisonWords ComparisonInWords(const triallog::TrialLog& log, std::int64_t setup, SpeedUnit unit, char separator,
                                  const FailureSeen& failed, const triallog::LikeForLike& filter = {});

// The comparison's columns, the speeds' with their unit; the first 7 are
// what it can be sorted by.
QStringList ComparisonHeadings(SpeedUnit unit);
constexpr int kComparisonSortColumns = 7;
// One row per propeller with runs in `setup`, in the order asked for; the
// markers follow the propellers' order by label, as in the chart.
std::vector<ShownRow> ComparisonRows(const triallog::TrialLog& log, std::int64_t setup, SpeedUnit unit,
                                     triallog::ComparisonColumn sortBy, bool descending, char separator,
                                     const FailureSeen& failed, const triallog::LikeForLike& filter = {});

// The chart of a setup: one series per propeller with runs, in the order
// of their labels, and a note when not every run is drawn.
struct SetupChart {
    std::vector<ChartSeries> series;
    QString note;
};
// Runs set aside are left out unless `withSetAside`; then they are drawn
// hollow like the other runs the figures leave out.
SetupChart ChartOfSetup(const triallog::TrialLog& log, std::int64_t setup, SpeedUnit unit, const FailureSeen& failed,
                        bool withSetAside = false);
// The chart's points in words, in the chart's order.
std::vector<ShownRow> PointRows(const std::vector<ChartSeries>& series, const QString& unitName, char separator);

}  // namespace velkaro::ui
