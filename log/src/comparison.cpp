// The test log's comparison of propellers, read from the summary rows, and
// the points of its chart.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "conditions.h"
#include "log_impl.h"
#include "run_values.h"
#include "statement.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

// A row without figures sorts below every row with them.
double ComparisonKey(const PropellerComparison& row, ComparisonColumn column)
{
    // Minus infinity stands in for a missing figure, so such rows come first ascending and last
    // descending. Two of them compare equal and fall through to the label.
    const auto figure = [](const std::optional<double>& value) {
        return value.value_or(-std::numeric_limits<double>::infinity());
    };
    switch (column) {
    // The same key for every row makes the key comparison in SortComparison a tie, which leaves
    // the order to the label text itself.
    case ComparisonColumn::Label:
        return 0;
    case ComparisonColumn::Runs:
        return static_cast<double>(row.runs);
    case ComparisonColumn::BestSpeed:
        return figure(row.bestSpeed);
    case ComparisonColumn::AverageSpeed:
        return figure(row.averageSpeed);
    case ComparisonColumn::AverageRpm:
        return figure(row.averageRpm);
    case ComparisonColumn::AverageSlip:
        return figure(row.averageSlip);
    case ComparisonColumn::InWotRange:
        // Three steps: 2 for a mean inside the range, 1 for one outside it, 0 where the place
        // could not be told.
        return row.inWotRange ? (*row.inWotRange ? 2 : 1) : 0;
    }
    return 0;
}

// By the column, then by label (the label column itself in the order asked
// for), then by id, so that equal rows keep one order.
void SortComparison(std::vector<PropellerComparison>& table, ComparisonColumn column, bool descending)
{
    // std::sort does not keep the order of equal elements, so the comparison has to end in the id
    // to give one repeatable order.
    std::sort(table.begin(), table.end(), [&](const PropellerComparison& a, const PropellerComparison& b) {
        const double ka = ComparisonKey(a, column);
        const double kb = ComparisonKey(b, column);
        if (ka != kb)
            return descending ? ka > kb : ka < kb;
        // Descending turns the labels round only when they are the sorted column. Sorted by speed
        // descending, two propellers "A" and "B" with equal speeds still come out as A, then B.
        if (a.label != b.label)
            return (column == ComparisonColumn::Label && descending) ? a.label > b.label : a.label < b.label;
        return a.propellerId < b.propellerId;
    });
}

// The figures of the counted runs, each rounded once from its unrounded
// mean; a shown speed the conversion cannot carry is left empty rather
// than shown wrong.
PropellerComparison ComparisonFrom(const Statement& rows, SpeedUnit unit)
{
    // Columns are read by position, so these numbers must follow the SELECT list in compare, from
    // p.id at 0 to x.cruise at 16. A column added in the middle there shifts every later number
    // here.
    PropellerComparison row;
    row.propellerId = rows.integer(0);
    row.label = rows.text(1);
    row.cupped = rows.integer(2) != 0;
    row.runs = rows.integer(3);
    row.counts = {rows.integer(4), rows.integer(5), rows.integer(6), rows.integer(7)};
    row.runsOutsideWot = rows.integer(15);
    row.cruiseSteps = rows.integer(16);
    // A propeller whose runs are all one-way, flagged or set aside still gets its row with the
    // counts. Returning here leaves its figures unset and keeps the divisions below from dividing
    // by zero.
    if (row.counts.counted == 0)
        return row;
    const auto counted = static_cast<double>(row.counts.counted);
    // The means stay unrounded in km/h and rpm because the range checks below and the verdict in
    // SummaryOf work from them. Only the shown figures are rounded: a slip sum of 37.0 over 3 runs
    // is 12.333..., shown as 12.33.
    row.meanKmh = rows.real(9) / counted;
    row.meanRpm = rows.real(10) / counted;
    row.bestSpeed = ShownSpeed(rows.real(8), unit);
    row.averageSpeed = ShownSpeed(row.meanKmh, unit);
    row.averageRpm = WholeRpm(row.meanRpm);
    row.averageSlip = RoundTo2Decimals(rows.real(11) / counted);
    if (row.cupped)
        row.averageSlipWithoutCup = RoundTo2Decimals(rows.real(12) / counted);
    const std::optional<double> from = rows.optionalReal(13);
    const std::optional<double> to = rows.optionalReal(14);
    // Judged on the unrounded mean, not on the shown rpm. With no place to be had, inWotRange
    // stays empty rather than false, and ComparisonKey sorts it below both answers.
    if (const std::optional<RangePlace> place = PlaceInRange(row.meanRpm, from, to))
        row.inWotRange = *place != RangePlace::Below && *place != RangePlace::Above;
    // A position between two ends needs both of them, so it stays empty when the setup gives only
    // one.
    if (from && to)
        row.position = PositionInRange(row.meanRpm, *from, *to);
    return row;
}

RunStatus PointStatus(std::int64_t setAside, bool oneWay, std::int64_t flagged)
{
    return StatusOf(setAside != 0, oneWay, flagged != 0);
}

}  // namespace

const char* const kMixedLoadsNotice =
    "The counted runs were made with different loads (people aboard or weight carried, or not given for all): "
    "narrow them to like for like";

Outcome<std::vector<PropellerComparison>> TrialLog::compare(RowId setupId, SpeedUnit unit, ComparisonColumn column,
                                                            bool descending, const LikeForLike& filter) const
{
    return m_impl->guarded([&] {
        // Narrowed, the sums come from the runs themselves, through the same
        // aggregate that keeps the summary rows.
        const std::string sums =
            // SQLite names a subquery's columns only through a common table
            // expression: "(...) x (a, b)" does not parse.
            filter.any()
                ? "(WITH x (setup_id, propeller_id, runs, counted, one_way, flagged, set_aside, "
                  "best_two_way_kmh, sum_two_way_kmh, sum_engine_rpm, sum_slip, sum_slip_without_cup, "
                  "runs_outside_wot, cruise) AS (" +
                      SummaryAggregateSql("r.setup_id = ?1" + LikeForLikeSql(filter, "r", 2)) + ") SELECT * FROM x) x"
                : std::string("run_summary x");
        Statement rows(m_impl->db,
                       "SELECT p.id, p.label, p.cupped, x.runs, x.counted, x.one_way, x.flagged, x.set_aside, "
                       "x.best_two_way_kmh, x.sum_two_way_kmh, x.sum_engine_rpm, x.sum_slip, "
                       "x.sum_slip_without_cup, s.wot_from, s.wot_to, x.runs_outside_wot, x.cruise FROM " +
                           sums +
                           " JOIN propeller p ON p.id = x.propeller_id "
                           "JOIN setup s ON s.id = x.setup_id WHERE x.setup_id = ?1");
        // When narrowed, ?1 stands both in the inner aggregate and in the outer WHERE; this one
        // bind fills both.
        rows.bind(1, setupId);
        // The 2 is the first parameter number of the filter and must equal the one given to
        // LikeForLikeSql above.
        BindLikeForLike(rows, 2, filter);
        std::vector<PropellerComparison> table;
        while (rows.step())
            table.push_back(ComparisonFrom(rows, unit));
        // Sorted here rather than in SQL because the keys are the shown, rounded figures: two
        // propellers whose mean rpm round to the same number tie and go by label.
        SortComparison(table, column, descending);
        return table;
    });
}

Outcome<bool> TrialLog::loadsDiffer(RowId setupId, const LikeForLike& filter) const
{
    return m_impl->guarded([&] {
        // DISTINCT takes two NULLs as equal but NULL and a number as different. Runs with (2,
        // 150), (2, 150) and (2, NULL) give two pairs, so the loads differ; runs that all lack
        // both values give one pair, so they do not. LIMIT 2 ends the search at the second pair,
        // as more would not change the answer.
        Statement loads(m_impl->db,
                        "SELECT count(*) FROM (SELECT DISTINCT r.people, r.load_kg FROM run r "
                        "WHERE r.setup_id = ?1 AND r.kind = 0 AND NOT r.set_aside AND NOT r.flagged "
                        "AND r.speed_other_way IS NOT NULL" +
                            LikeForLikeSql(filter, "r", 2) + " LIMIT 2)");
        loads.bind(1, setupId);
        BindLikeForLike(loads, 2, filter);
        // A count(*) without GROUP BY yields exactly one row, even when no run matches, so the
        // result of the step needs no check.
        loads.step();
        return loads.integer(0) > 1;
    });
}

Outcome<std::vector<ChartPoint>> TrialLog::chartPoints(RowId setupId, SpeedUnit unit, std::int64_t offset,
                                                       std::int64_t limit, bool withSetAside) const
{
    return m_impl->guarded([&] {
        // The id ends the ORDER BY so that runs with equal figures keep one order and successive
        // pages neither repeat nor miss a run while the log is unchanged. ?4 set to true lets the
        // set-aside runs through as well.
        Statement rows(m_impl->db,
                       "SELECT id, propeller_id, engine_rpm, two_way_kmh_exact, slip_percent, set_aside, "
                       "speed_other_way IS NULL, flagged, unit, two_way_speed FROM run "
                       "WHERE setup_id = ?1 AND kind = 0 AND (?4 OR NOT set_aside) "
                       "ORDER BY propeller_id, engine_rpm, two_way_kmh, slip_percent, id LIMIT ?2 OFFSET ?3");
        // SQLite reads a negative LIMIT as no limit at all; raised to 0, a limit of -1 gives no
        // points instead of the whole log.
        rows.bind(1, setupId)
            .bind(2, std::max<std::int64_t>(limit, 0))
            .bind(3, std::max<std::int64_t>(offset, 0))
            .bind(4, withSetAside);
        std::vector<ChartPoint> points;
        while (rows.step()) {
            // Only the two fields that TwoWaySpeedIn reads are filled in.
            RunDerived derived;
            derived.twoWaySpeed = rows.real(9);
            derived.twoWayKmhExact = rows.real(3);
            const std::optional<double> speed = TwoWaySpeedIn(UnitFromCode(rows.integer(8)), derived, unit);
            // Runs are skipped after LIMIT has been applied, so a page can hold fewer points than
            // asked for without being the last.
            if (!speed)
                continue;
            points.push_back({rows.integer(0),
                              rows.integer(1),
                              rows.real(2),
                              *speed,
                              rows.real(4),
                              PointStatus(rows.integer(5), rows.integer(6) != 0, rows.integer(7))});
        }
        return points;
    });
}

// A run made in the asked unit gives back its stored speed untouched, sparing it a trip through
// km/h that could alter the last digit. Otherwise the exact km/h is converted, and the result is
// empty if ShownSpeed yields none.
std::optional<double> TwoWaySpeedIn(SpeedUnit runUnit, const RunDerived& derived, SpeedUnit unit)
{
    if (runUnit == unit)
        return derived.twoWaySpeed;
    return ShownSpeed(derived.twoWayKmhExact, unit);
}

ComparisonSummary SummaryOf(const std::vector<PropellerComparison>& rows, const BoatSetup& setup, SpeedUnit unit,
                            char separator)
{
    ComparisonSummary summary;
    VerdictRequest request{
        .propellers = {}, .wotFrom = setup.wotFrom, .wotTo = setup.wotTo, .unit = unit, .separator = separator};
    bool cupped = false;
    bool uncupped = false;
    // By label, so that propellers of the same speed are named in one
    // order whatever the table is sorted by.
    std::vector<const PropellerComparison*> byLabel;
    // Pointers into the caller's rows let the table keep its own order and save copying; they are
    // used only within this call.
    byLabel.reserve(rows.size());
    for (const PropellerComparison& row : rows)
        byLabel.push_back(&row);
    std::stable_sort(byLabel.begin(), byLabel.end(), [](const PropellerComparison* a, const PropellerComparison* b) {
        return a->label < b->label;
    });
    for (const PropellerComparison* entry : byLabel) {
        const PropellerComparison& row = *entry;
        summary.counts.counted += row.counts.counted;
        summary.counts.oneWay += row.counts.oneWay;
        summary.counts.flagged += row.counts.flagged;
        summary.counts.setAside += row.counts.setAside;
        // Propellers without counted runs are passed on too, with a count of 0 beside their means.
        request.propellers.push_back({row.label, row.counts.counted, row.meanKmh, row.meanRpm});
        // Only propellers with counted runs bear on the mix: a cupped one with 3 counted runs
        // beside an uncupped one with none leaves mixesCup false.
        if (row.counts.counted > 0)
            (row.cupped ? cupped : uncupped) = true;
    }
    // The sentence needs the totals and the verdict the full list of propellers, so both come
    // after the loop.
    summary.countsSentence = CountsSentence(summary.counts);
    summary.verdict = Verdict(request);
    summary.mixesCup = cupped && uncupped;
    return summary;
}

}  // namespace velkaro::triallog
