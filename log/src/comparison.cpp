// The test log's comparison of propellers, read from the summary rows, and
// the points of its chart.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "log_impl.h"
#include "statement.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

double ComparisonKey(const PropellerComparison& row, ComparisonColumn column)
{
    switch (column) {
    case ComparisonColumn::Label:
        return 0;
    case ComparisonColumn::Runs:
        return static_cast<double>(row.runs);
    case ComparisonColumn::BestSpeed:
        return row.bestSpeed;
    case ComparisonColumn::AverageSpeed:
        return row.averageSpeed;
    case ComparisonColumn::AverageRpm:
        return row.averageRpm;
    case ComparisonColumn::AverageSlip:
        return row.averageSlip;
    case ComparisonColumn::InWotRange:
        return row.inWotRange ? (*row.inWotRange ? 2 : 1) : 0;
    }
    return 0;
}

// By the column, then by label (the label column itself in the order asked
// for), then by id, so that equal rows keep one order.
void SortComparison(std::vector<PropellerComparison>& table, ComparisonColumn column, bool descending)
{
    std::sort(table.begin(), table.end(), [&](const PropellerComparison& a, const PropellerComparison& b) {
        const double ka = ComparisonKey(a, column);
        const double kb = ComparisonKey(b, column);
        if (ka != kb)
            return descending ? ka > kb : ka < kb;
        if (a.label != b.label)
            return (column == ComparisonColumn::Label && descending) ? a.label > b.label : a.label < b.label;
        return a.propellerId < b.propellerId;
    });
}

PropellerComparison ComparisonFrom(const Statement& rows, SpeedUnit unit)
{
    PropellerComparison row;
    row.propellerId = rows.integer(0);
    row.label = rows.text(1);
    row.runs = rows.integer(2);
    row.bestSpeed = SpeedFromKmh(rows.real(3), unit);
    row.averageSpeed = SpeedFromKmh(rows.real(4), unit);
    row.averageRpm = Store(RoundToInteger(rows.real(5)));
    row.averageSlip = RoundTo2Decimals(rows.real(6));
    const std::optional<double> from = rows.optionalReal(7);
    const std::optional<double> to = rows.optionalReal(8);
    if (from || to)
        row.inWotRange = !(from && row.averageRpm < *from) && !(to && row.averageRpm > *to);
    row.runsOutsideWot = rows.integer(9);
    return row;
}

}  // namespace

Outcome<std::vector<PropellerComparison>> TrialLog::compare(RowId setupId, SpeedUnit unit, ComparisonColumn column,
                                                            bool descending) const
{
    return m_impl->guarded([&] {
        Statement rows(m_impl->db,
                       "SELECT p.id, p.label, x.runs, x.best_two_way_kmh, x.sum_two_way_kmh / x.runs, "
                       "x.sum_engine_rpm / x.runs, x.sum_slip_percent / x.runs, s.wot_from, s.wot_to, "
                       "x.runs_outside_wot FROM run_summary x JOIN propeller p ON p.id = x.propeller_id "
                       "JOIN setup s ON s.id = x.setup_id WHERE x.setup_id = ?1");
        rows.bind(1, setupId);
        std::vector<PropellerComparison> table;
        while (rows.step())
            table.push_back(ComparisonFrom(rows, unit));
        SortComparison(table, column, descending);
        return table;
    });
}

Outcome<std::vector<ChartPoint>> TrialLog::chartPoints(RowId setupId, SpeedUnit unit, std::int64_t offset,
                                                       std::int64_t limit) const
{
    return m_impl->guarded([&] {
        Statement rows(m_impl->db,
                       "SELECT id, propeller_id, engine_rpm, two_way_kmh, slip_percent FROM run "
                       "WHERE setup_id = ?1 ORDER BY propeller_id, engine_rpm, two_way_kmh, slip_percent, id "
                       "LIMIT ?2 OFFSET ?3");
        rows.bind(1, setupId).bind(2, std::max<std::int64_t>(limit, 0)).bind(3, std::max<std::int64_t>(offset, 0));
        std::vector<ChartPoint> points;
        while (rows.step())
            points.push_back({rows.integer(0),
                              rows.integer(1),
                              rows.real(2),
                              unit == SpeedUnit::Kmh ? rows.real(3) : SpeedFromKmh(rows.real(3), unit),
                              rows.real(4)});
        return points;
    });
}

}  // namespace velkaro::triallog
