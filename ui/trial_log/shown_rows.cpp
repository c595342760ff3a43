/*
 * Turns the log's records and the core's figures into the words and rows that are shown and
 * spoken. Each row builder fills cells in the order of its headings, then composes the spoken
 * sentence from those cells by position, so a cell that moves takes both the headings and the
 * sentence with it. Values that are missing or cannot be converted mostly become empty cells
 * rather than zeros. The comparison table, the chart and the list of its points share one
 * numbering of propellers, the row order of the unfiltered compare(), and MarkerInWords() turns
 * that number into a colour and a shape.
 */
#include "trial_log/shown_rows.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

// Indexed by the value of SpeedUnit, so the order has to follow that enumeration.
const char* const kLogUnitNames[] = {"km/h", "mph", "knots"};
// MarkerInWords() wraps the index at RunChart::kMarkerShapes, not at the length of this array.
// Raising that constant without adding a name here would read past the end.
const char* const kShapeNames[] = {
    "circle", "square", "triangle", "diamond", "down triangle", "plus", "hexagon", "star"};
const char* const kColourNames[] = {
    "blue", "red", "green", "orange", "purple", "brown", "pink", "cyan", "grey", "olive"};

}  // namespace

QString LogText(const std::string& text) { return QString::fromStdString(text); }

// Blanks at both ends are dropped, so a field holding nothing but blanks is stored as an empty
// text. LogText() does not trim on the way back.
std::string LogStd(const QString& text) { return text.trimmed().toStdString(); }

// A value outside the enumeration is brought to the nearest name, so 7 would read "knots" instead
// of reading past the array.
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

// The index must not be negative. Colour and shape wrap separately, at 10 and at 8: index 9 is
// "olive square" and index 10 is "blue triangle", so a pair comes back only after 40 series.
QString MarkerInWords(int index)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(kColourNames[index % std::size(kColourNames)]),
                                       QString::fromLatin1(kShapeNames[index % RunChart::kMarkerShapes]));
}

QString LogNumber(double value, char separator) { return LogText(WriteNumber(value, separator)); }

QString LogFixed(double value, char separator) { return LogText(WriteTwoDecimals(value, separator)); }

// The WOT range is given when either end is known, with "…" in place of the other. The engine's
// name goes in by the same arg() call as the gear ratio, so a "%2" typed in it stays as typed.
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

// A diameter or blade count of 0 counts as not given and leaves its cell empty, while the pitch is
// written in any case. The spoken text picks the label, pitch and cup from cells 0, 4 and 6.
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

// The order is shared by the cells of RunRow() and by the column numbers in RunsPage, which marks
// its figure columns and finds the warnings (9) by position.
QStringList RunHeadings(SpeedUnit unit)
{
    const QString name = UnitName(unit);
    return {QStringLiteral("Date and time"),
            QStringLiteral("Propeller"),
            QStringLiteral("RPM"),
            QStringLiteral("One way (%1)").arg(name),
            QStringLiteral("Other way (%1)").arg(name),
            QStringLiteral("Measured in"),
            QStringLiteral("Two-way (%1)").arg(name),
            QStringLiteral("Theoretical (%1)").arg(name),
            QStringLiteral("Slip %"),
            QStringLiteral("Warnings"),
            QStringLiteral("Note"),
            QStringLiteral("Kind")};
}

// A fuel flow is mentioned only for a cruise step; for a full-throttle run it is passed over even
// when present. A unit other than litres per hour is written as US gallons.
QString RunKindInWords(const triallog::RunInput& run, char separator)
{
    if (run.kind == triallog::RunKind::FullThrottle)
        return QStringLiteral("full throttle");
    if (!run.fuelFlow)
        return QStringLiteral("cruise step");
    return QStringLiteral("cruise step, %1 %2")
        .arg(LogNumber(*run.fuelFlow, separator),
             run.fuelFlowUnit == FuelFlowUnit::LitresPerHour ? QStringLiteral("l/h") : QStringLiteral("US gal/h"));
}

namespace {

// A speed typed in one unit, shown in another: through km/h with the
// calculator's constants, rounded once.
QString SpeedIn(double speed, SpeedUnit from, SpeedUnit to, char separator)
{
    // A speed that cannot be converted leaves one cell empty; without the catch, the exception
    // would leave RunRow() and the whole row would be lost.
    try {
        return LogFixed(SpeedInUnit(speed, from, to), separator);
    } catch (const ArithmeticError&) {
        return {};
    }
}

// An absent value gives an empty cell, which keeps it apart from a measured 0.
QString Shown(const std::optional<double>& value, char separator)
{
    return value ? LogFixed(*value, separator) : QString();
}

}  // namespace

// Speeds were typed in the run's own unit and are shown in shownUnit; the "Measured in" cell keeps
// the name of the first.
ShownRow RunRow(const triallog::TrialRun& run, const QString& propellerLabel, SpeedUnit shownUnit, char separator)
{
    const triallog::RunInput& in = run.input;
    const QString unit = UnitName(shownUnit);
    // Being set aside counts as a warning and comes first in the list, so such a run has
    // row.warning set even when the core found nothing to warn about.
    QStringList warnings;
    if (run.status == triallog::RunStatus::SetAside)
        warnings << QStringLiteral("Set aside: left out of the figures");
    for (const std::string& w : run.warnings)
        warnings << LogText(w);
    // Stays empty when the rounding or the conversion throws; the row is then built with that one
    // cell blank.
    std::optional<double> theoretical;
    try {
        theoretical = shownUnit == SpeedUnit::Kmh ? RoundTo2Decimals(run.derived.theoreticalKmh)
                                                  : SpeedFromKmh(run.derived.theoreticalKmh, shownUnit);
    } catch (const ArithmeticError&) {
    }
    ShownRow row;
    row.id = run.id;
    row.warning = !warnings.isEmpty();
    row.dimmed = run.status == triallog::RunStatus::SetAside;
    // Twelve cells, in the order of RunHeadings(). A run measured one way only has an empty cell
    // for the other way.
    row.cells = {LogText(in.dateTime).replace(QLatin1Char('T'), QLatin1Char(' ')),
                 propellerLabel,
                 LogNumber(in.engineRpm, separator),
                 SpeedIn(in.speedOneWay, in.unit, shownUnit, separator),
                 in.speedOtherWay ? SpeedIn(*in.speedOtherWay, in.unit, shownUnit, separator) : QString(),
                 UnitName(in.unit),
                 Shown(triallog::TwoWaySpeedIn(in.unit, run.derived, shownUnit), separator),
                 Shown(theoretical, separator),
                 LogFixed(run.derived.slipPercent, separator),
                 warnings.join(QStringLiteral(". ")),
                 LogText(in.note),
                 RunKindInWords(in, separator)};
    // The placeholders number the arguments, not the order of reading: %7 is cell 11, the kind of
    // run, and is spoken second, right after the date. All seven go in through one call, so a "%"
    // and digit in a propeller's label is left alone.
    row.spoken = QStringLiteral("%1, %7, propeller %2, %3 RPM, two-way speed %4 %5, slip %6 %")
                     .arg(row.cells[0], row.cells[1], row.cells[2], row.cells[6], unit, row.cells[8], row.cells[11]);
    if (row.warning)
        row.spoken += QStringLiteral(". Warning: ") + row.cells[9];
    return row;
}

// The order of the tests decides the words: without counted runs nothing is said about a range,
// even if the setup has one. inWotRange is an optional bool, so an empty one means "no range" and
// a false one means "outside".
QString RangeInWords(const triallog::PropellerComparison& c, char separator)
{
    if (c.counts.counted == 0)
        return QStringLiteral("no clean two-way runs");
    if (!c.inWotRange)
        return QStringLiteral("no range");
    // Short, for a table cell: the verdict below the table says it in full.
    static const char* const kPlaces[] = {"below", "bottom fifth", "lower half", "upper half", "top fifth", "above"};
    // For example, inside the range, place "lower half" at 35 percent, with 1 of 4 runs outside,
    // gives "inside: lower half, 35 %; 1 of 4 runs outside". The place is used as an index, so
    // kPlaces has to keep the order of that enumeration.
    QString words = *c.inWotRange ? QStringLiteral("inside") : QStringLiteral("outside");
    if (c.position)
        words += QStringLiteral(": %1, %2 %")
                     .arg(QString::fromLatin1(kPlaces[static_cast<int>(c.position->place)]),
                          LogNumber(WholeRpm(c.position->percent), separator));
    if (c.runsOutsideWot > 0)
        words += QStringLiteral("; %1 of %2 runs outside").arg(c.runsOutsideWot).arg(c.runs);
    return words;
}

// All the words stay empty when the comparison or the setup cannot be read, or when the filter
// leaves no propeller.
ComparisonWords ComparisonInWords(const triallog::TrialLog& log, std::int64_t setup, SpeedUnit unit, char separator,
                                  const FailureSeen& failed, const triallog::LikeForLike& filter)
{
    ComparisonWords words;
    auto rows = log.compare(setup, unit, triallog::ComparisonColumn::Label, false, filter);
    auto boat = log.setup(setup);
    // The report reads the words without telling failures: the values are
    // checked here, whatever `failed` answers.
    if (failed(rows.failure) || failed(boat.failure) || !rows.value || !boat.value || rows.value->empty())
        return words;
    const triallog::ComparisonSummary summary = triallog::SummaryOf(*rows.value, *boat.value, unit, separator);
    // The full stop is added here, as it is for the verdict and the notice on mixed loads, so
    // those texts have to come without one.
    words.counts = LogText(summary.countsSentence) + QLatin1Char('.');
    words.verdict = LogText(summary.verdict) + QLatin1Char('.');
    if (summary.mixesCup)
        words.cupNote = QStringLiteral("Cupped and uncupped propellers: a cup adds to the theoretical speed, so their "
                                       "slips are not like for like. The slip without the cup is shown beside a "
                                       "cupped propeller's.");
    // A failure here leaves out only the notice on mixed loads; the counts and the verdict already
    // written are still returned. The value is tested twice because it must be both present and
    // true.
    const auto mixed = log.loadsDiffer(setup, filter);
    if (!failed(mixed.failure) && mixed.value && *mixed.value)
        words.mixedLoads = QString::fromUtf8(triallog::kMixedLoadsNotice) + QLatin1Char('.');
    return words;
}

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a status is added. A value outside the enumeration gives an empty text.
QString StatusWord(triallog::RunStatus status)
{
    switch (status) {
    case triallog::RunStatus::Counted:
        return QStringLiteral("counted");
    case triallog::RunStatus::OneWay:
        return QStringLiteral("one way");
    case triallog::RunStatus::Flagged:
        return QStringLiteral("with a warning");
    case triallog::RunStatus::SetAside:
        return QStringLiteral("set aside");
    }
    return {};
}

// Must stay in step with the cells of ComparisonRows(), which end with the marker in words.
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

// Compares twice: once as ChartOfSetup() does, for the numbering of the markers, and once with the
// wanted order and filter, for the rows themselves.
std::vector<ShownRow> ComparisonRows(const triallog::TrialLog& log, std::int64_t setup, SpeedUnit unit,
                                     triallog::ComparisonColumn sortBy, bool descending, char separator,
                                     const FailureSeen& failed, const triallog::LikeForLike& filter)
{
    std::vector<ShownRow> rows;
    // The markers follow the chart, which draws every run.
    auto byLabel = log.compare(setup, unit);
    auto sorted = log.compare(setup, unit, sortBy, descending, filter);
    if (failed(sorted.failure) || !byLabel.value)
        return rows;
    const QString unitName = UnitName(unit);
    for (const triallog::PropellerComparison& c : *sorted.value) {
        // Looks up the propeller's place in the chart's order, so sorting or filtering the table
        // does not change its marker. With A, B and C on the chart and C sorted to the top by
        // speed, C keeps index 2 and stays "green triangle".
        const auto at = std::find_if(byLabel.value->begin(), byLabel.value->end(), [&](const auto& other) {
            return other.propellerId == c.propellerId;
        });
        const int index = static_cast<int>(at - byLabel.value->begin());
        const QString inRange = RangeInWords(c, separator);
        // Both slips share one cell, the one without the cup in brackets, and the spoken text
        // repeats them from there.
        QString slip = c.averageSlip ? LogFixed(*c.averageSlip, separator) : QString();
        if (c.averageSlipWithoutCup)
            slip += QStringLiteral(" (%1 without cup)").arg(LogFixed(*c.averageSlipWithoutCup, separator));
        ShownRow row;
        row.id = c.propellerId;
        row.cells = {LogText(c.label),
                     QStringLiteral("%1 of %2 counted").arg(c.counts.counted).arg(c.runs),
                     c.bestSpeed ? LogFixed(*c.bestSpeed, separator) : QStringLiteral("none counted"),
                     Shown(c.averageSpeed, separator),
                     c.averageRpm ? LogNumber(*c.averageRpm, separator) : QString(),
                     slip,
                     inRange,
                     MarkerInWords(index)};
        // The unit, %4, is spoken after both speeds. The counts come from CountsSentence() rather
        // than from cell 1, which has only the short form.
        row.spoken = QStringLiteral("Propeller %1: %2, best %3 %4, average %5 %4 at %6 RPM, slip %7 %, "
                                    "RPM in WOT range: %8")
                         .arg(row.cells[0],
                              LogText(CountsSentence(c.counts)),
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

// Makes one series per propeller of the comparison, fills it with points, and adds a note in words
// on the runs that are not drawn. If the points or the setup cannot be read, the series come back
// without points and without a note.
SetupChart ChartOfSetup(const triallog::TrialLog& log, std::int64_t setup, SpeedUnit unit, const FailureSeen& failed,
                        bool withSetAside)
{
    SetupChart chart;
    // Maps a propeller's id to its index in chart.series. An index stays valid while the vector
    // grows; a pointer or reference to a series might not.
    std::map<std::int64_t, std::size_t> seriesOf;
    auto propellers = log.compare(setup, unit);
    if (!failed(propellers.failure))
        for (const triallog::PropellerComparison& c : *propellers.value) {
            seriesOf[c.propellerId] = chart.series.size();
            // A propeller gets its series even if no point follows. Dropping an empty one would
            // shift the markers of those after it away from the comparison table.
            chart.series.push_back({LogText(c.label), {}});
        }
    auto points = log.chartPoints(setup, unit, 0, 10000, withSetAside);
    auto boat = log.setup(setup);
    if (failed(points.failure) || failed(boat.failure))
        return chart;
    // Hollow: a run the figures leave out, or one that turned outside the
    // WOT range, as its row in the runs table warns.
    const auto outside = [&](double rpm) {
        // Both ends belong to the range, and a missing end sets no limit. With 5000 to 6000, a run
        // at 6000 is inside and one at 6001 is outside.
        return (boat.value->wotFrom && rpm < *boat.value->wotFrom) || (boat.value->wotTo && rpm > *boat.value->wotTo);
    };
    // A point whose propeller has no series is passed over, which is the case for all of them when
    // the comparison failed.
    for (const triallog::ChartPoint& p : *points.value)
        if (auto at = seriesOf.find(p.propellerId); at != seriesOf.end())
            chart.series[at->second].points.push_back(
                {p.engineRpm,
                 p.speed,
                 p.slipPercent,
                 p.status != triallog::RunStatus::Counted || outside(p.engineRpm)});
    // The points come in pages; a setup with more runs than one page must
    // not lose the rest without a word.
    const auto drawn = static_cast<std::int64_t>(points.value->size());
    std::int64_t runs = 0;
    std::int64_t setAside = 0;
    std::int64_t cruise = 0;
    if (propellers.value)
        for (const triallog::PropellerComparison& c : *propellers.value) {
            // Cruise steps are taken off the total, since the chart does not draw them and they
            // would otherwise look like runs lost to the page limit.
            runs += c.runs - c.cruiseSteps;
            setAside += c.counts.setAside;
            cruise += c.cruiseSteps;
        }
    // Set-aside runs are among the points in this case, so they are neither subtracted from the
    // total nor reported as not drawn.
    if (withSetAside)
        setAside = 0;
    // Take 12 runs, of which 3 are cruise steps and 2 set aside and not drawn: runs is 9 and 7
    // points are expected. With 7 drawn, the first note is left out and the other two are given.
    // With fewer, the first note tells how many of the 7 are shown.
    QStringList notes;
    if (runs - setAside > drawn)
        notes << QStringLiteral("The chart and its points show the first %1 of the setup's %2 runs, "
                                "in the order of the propellers.")
                     .arg(drawn)
                     .arg(runs - setAside);
    if (setAside == 1)
        notes << QStringLiteral("1 run set aside is not drawn.");
    else if (setAside > 1)
        notes << QStringLiteral("%1 runs set aside are not drawn.").arg(setAside);
    // They turn below the range by design, and have figures of their own.
    if (cruise == 1)
        notes << QStringLiteral("1 cruise step is not drawn: it is in the cruise figures.");
    else if (cruise > 1)
        notes << QStringLiteral("%1 cruise steps are not drawn: they are in the cruise figures.").arg(cruise);
    chart.note = notes.join(QLatin1Char(' '));
    return chart;
}

// The marker comes from the position in `series`, so the vector has to be the chart's own, whole
// and in its order. A series without points adds no row but still counts.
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
            // The marker's words are made anew instead of being taken from cell 1, which may
            // already end in ", hollow"; the spoken text explains the outline in its own words.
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
