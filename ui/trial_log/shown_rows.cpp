#include "trial_log/shown_rows.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

const char* const kLogUnitNames[] = {"km/h", "mph", "knots"};
const char* const kShapeNames[] = {
    "circle", "square", "triangle", "diamond", "down triangle", "plus", "hexagon", "star"};
const char* const kColourNames[] = {
    "blue", "red", "green", "orange", "purple", "brown", "pink", "cyan", "grey", "olive"};

}  // namespace

QString LogText(const std::string& text) { return QString::fromStdString(text); }

std::string LogStd(const QString& text) { return text.trimmed().toStdString(); }

QString UnitName(SpeedUnit unit)
{
    return QString::fromLatin1(kLogUnitNames[std::clamp(static_cast<int>(unit), 0, 2)]);
}

QStringList UnitNames()
{
    QStringList names;
    for (const char* unit : kLogUnitNames)
        names << QString::fromLatin1(unit);
    return names;
}

QString MarkerInWords(int index)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(kColourNames[index % std::size(kColourNames)]),
                                       QString::fromLatin1(kShapeNames[index % RunChart::kMarkerShapes]));
}

QString LogNumber(double value, char separator) { return LogText(WriteNumber(value, separator)); }

QString LogFixed(double value, char separator) { return LogText(WriteTwoDecimals(value, separator)); }

QString SetupInWords(const triallog::BoatSetup& setup, char separator)
{
    QString text = QStringLiteral("Engine: %1. Gear ratio: %2.")
                       .arg(setup.engine.empty() ? QStringLiteral("not given") : LogText(setup.engine),
                            LogNumber(setup.gearRatio, separator));
    if (setup.wotFrom || setup.wotTo)
        text += QStringLiteral(" WOT range: %1 to %2 RPM.")
                    .arg(setup.wotFrom ? LogNumber(*setup.wotFrom, separator) : QStringLiteral("…"),
                         setup.wotTo ? LogNumber(*setup.wotTo, separator) : QStringLiteral("…"));
    if (!setup.notes.empty())
        text += QStringLiteral(" Notes: ") + LogText(setup.notes);
    return text;
}

ShownRow PropellerRow(const triallog::Propeller& p, char separator)
{
    ShownRow row;
    row.id = p.id;
    row.cells = {LogText(p.label),
                 LogText(p.maker),
                 LogText(p.model),
                 p.diameter > 0 ? LogNumber(p.diameter, separator) : QString(),
                 LogNumber(p.pitch, separator),
                 p.blades > 0 ? QString::number(p.blades) : QString(),
                 p.cupped ? QStringLiteral("cupped") : QStringLiteral("not cupped"),
                 LogText(p.notes)};
    row.spoken = QStringLiteral("Propeller %1: pitch %2 inches, %3").arg(row.cells[0], row.cells[4], row.cells[6]);
    return row;
}

ShownRow RunRow(const triallog::TrialRun& run, const QString& propellerLabel, char separator)
{
    const triallog::RunInput& in = run.input;
    const QString unit = UnitName(in.unit);
    QStringList warnings;
    for (const std::string& w : run.warnings)
        warnings << LogText(w);
    ShownRow row;
    row.id = run.id;
    row.warning = !warnings.isEmpty();
    row.cells = {LogText(in.dateTime).replace(QLatin1Char('T'), QLatin1Char(' ')),
                 propellerLabel,
                 LogNumber(in.engineRpm, separator),
                 LogFixed(in.speedOneWay, separator),
                 in.speedOtherWay ? LogFixed(*in.speedOtherWay, separator) : QString(),
                 unit,
                 LogFixed(run.derived.twoWaySpeed, separator),
                 LogFixed(run.derived.theoreticalKmh, separator),
                 LogFixed(run.derived.slipPercent, separator),
                 warnings.join(QStringLiteral(". ")),
                 LogText(in.note)};
    row.spoken = QStringLiteral("%1, propeller %2, %3 RPM, two-way speed %4 %5, slip %6 %")
                     .arg(row.cells[0], row.cells[1], row.cells[2], row.cells[6], unit, row.cells[8]);
    if (row.warning)
        row.spoken += QStringLiteral(". Warning: ") + row.cells[9];
    return row;
}

QStringList ComparisonHeadings(SpeedUnit unit)
{
    return {QStringLiteral("Propeller"),
            QStringLiteral("Runs"),
            QStringLiteral("Best speed (%1)").arg(UnitName(unit)),
            QStringLiteral("Average speed (%1)").arg(UnitName(unit)),
            QStringLiteral("Average RPM"),
            QStringLiteral("Average slip %"),
            QStringLiteral("RPM in WOT range"),
            QStringLiteral("Chart marker")};
}

std::vector<ShownRow> ComparisonRows(const triallog::TrialLog& log, std::int64_t setup, SpeedUnit unit,
                                     triallog::ComparisonColumn sortBy, bool descending, char separator,
                                     const FailureSeen& failed)
{
    std::vector<ShownRow> rows;
    auto byLabel = log.compare(setup, unit);
    auto sorted = log.compare(setup, unit, sortBy, descending);
    if (failed(sorted.failure) || !byLabel.value)
        return rows;
    const QString unitName = UnitName(unit);
    for (const triallog::PropellerComparison& c : *sorted.value) {
        const auto at = std::find_if(byLabel.value->begin(), byLabel.value->end(), [&](const auto& other) {
            return other.propellerId == c.propellerId;
        });
        const int index = static_cast<int>(at - byLabel.value->begin());
        QString inRange = !c.inWotRange   ? QStringLiteral("no range")
                          : *c.inWotRange ? QStringLiteral("inside")
                                          : QStringLiteral("outside");
        if (c.inWotRange && c.runsOutsideWot > 0)
            inRange += QStringLiteral(" (%1 of %2 runs outside)").arg(c.runsOutsideWot).arg(c.runs);
        ShownRow row;
        row.id = c.propellerId;
        row.cells = {LogText(c.label),
                     QString::number(c.runs),
                     LogFixed(c.bestSpeed, separator),
                     LogFixed(c.averageSpeed, separator),
                     LogNumber(c.averageRpm, separator),
                     LogFixed(c.averageSlip, separator),
                     inRange,
                     MarkerInWords(index)};
        row.spoken = QStringLiteral("Propeller %1: %2 runs, best %3 %4, average %5 %4 at %6 RPM, slip %7 %, "
                                    "RPM in WOT range: %8")
                         .arg(row.cells[0],
                              row.cells[1],
                              row.cells[2],
                              unitName,
                              row.cells[3],
                              row.cells[4],
                              row.cells[5],
                              inRange);
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// The runs of the setup measured one way only or warned about. The chart's
// points carry neither; the runs do.
std::set<std::int64_t> DoubtfulRuns(const triallog::TrialLog& log, std::int64_t setup, const FailureSeen& failed)
{
    // A page of runs at a time: a season of runs with their notes is not
    // held at once.
    constexpr std::int64_t kRunsAtATime = 500;
    std::set<std::int64_t> doubtful;
    auto count = log.runCount(setup);
    if (failed(count.failure))
        return doubtful;
    for (std::int64_t offset = 0; offset < *count.value; offset += kRunsAtATime) {
        const auto runs = log.runs(setup, offset, kRunsAtATime);
        if (failed(runs.failure))
            return doubtful;
        for (const triallog::TrialRun& run : *runs.value)
            if (!run.input.speedOtherWay || !run.warnings.empty())
                doubtful.insert(run.id);
    }
    return doubtful;
}

}  // namespace

SetupChart ChartOfSetup(const triallog::TrialLog& log, std::int64_t setup, SpeedUnit unit, const FailureSeen& failed)
{
    SetupChart chart;
    std::map<std::int64_t, std::size_t> seriesOf;
    auto propellers = log.compare(setup, unit);
    if (!failed(propellers.failure))
        for (const triallog::PropellerComparison& c : *propellers.value) {
            seriesOf[c.propellerId] = chart.series.size();
            chart.series.push_back({LogText(c.label), {}});
        }
    auto points = log.chartPoints(setup, unit);
    if (failed(points.failure))
        return chart;
    const std::set<std::int64_t> doubtful = DoubtfulRuns(log, setup, failed);
    for (const triallog::ChartPoint& p : *points.value)
        if (auto at = seriesOf.find(p.propellerId); at != seriesOf.end())
            chart.series[at->second].points.push_back(
                {p.engineRpm, p.speed, p.slipPercent, doubtful.count(p.runId) > 0});
    // The points come in pages; a setup with more runs than one page must
    // not lose the rest without a word.
    const auto drawn = static_cast<std::int64_t>(points.value->size());
    auto count = log.runCount(setup);
    if (!failed(count.failure) && *count.value > drawn)
        chart.note = QStringLiteral("The chart and its points show the first %1 of the setup's %2 runs, "
                                    "in the order of the propellers.")
                         .arg(drawn)
                         .arg(*count.value);
    return chart;
}

std::vector<ShownRow> PointRows(const std::vector<ChartSeries>& series, const QString& unitName, char separator)
{
    std::vector<ShownRow> rows;
    for (std::size_t i = 0; i < series.size(); ++i)
        for (const ChartPoint& p : series[i].points) {
            ShownRow row;
            row.cells = {series[i].label,
                         p.hollow ? MarkerInWords(static_cast<int>(i)) + QStringLiteral(", hollow")
                                  : MarkerInWords(static_cast<int>(i)),
                         LogNumber(p.rpm, separator),
                         LogFixed(p.speed, separator),
                         p.slip ? LogFixed(*p.slip, separator) : QString()};
            row.spoken = QStringLiteral("Propeller %1, %2 marker%3: %4 RPM, %5 %6, slip %7 %")
                             .arg(row.cells[0],
                                  MarkerInWords(static_cast<int>(i)),
                                  p.hollow ? QStringLiteral(" (hollow: one way or warned)") : QString(),
                                  row.cells[2],
                                  row.cells[3],
                                  unitName,
                                  row.cells[4]);
            rows.push_back(std::move(row));
        }
    return rows;
}

}  // namespace velkaro::ui
