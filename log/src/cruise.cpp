// The test log's cruise curves: each propeller's clean cruise steps per
// hundred RPM, their economy, the best-economy point and the range on a
// full tank.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "conditions.h"
#include "log_impl.h"
#include "statement.h"
#include "velkaro/core/cruise_economy.h"
#include "velkaro/core/propeller_verdict.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

// A point from its sums (the columns of cruise_summary from steps on). The
// economy rests on the steps with a fuel flow: their mean speed over their
// mean flow.
std::optional<CruisePoint> PointFrom(const Statement& row, int first, SpeedUnit unit, EconomyUnit economy)
{
    CruisePoint point;
    point.steps = row.integer(first);
    if (point.steps <= 0)
        return std::nullopt;
    const auto steps = static_cast<double>(point.steps);
    point.engineRpm = row.real(first + 1) / steps;
    point.twoWayKmh = row.real(first + 2) / steps;
    const std::optional<double> speed = ShownSpeed(point.twoWayKmh, unit);
    if (!speed)
        return std::nullopt;
    point.speed = *speed;
    const std::int64_t fuelSteps = row.integer(first + 3);
    if (fuelSteps > 0) {
        const auto n = static_cast<double>(fuelSteps);
        point.litresPerHour = row.real(first + 6) / n;
        point.economy = Economy(row.real(first + 5) / n, *point.litresPerHour, FuelFlowUnit::LitresPerHour, economy);
    }
    return point;
}

// What the core ranks economy on: the fuel steps' means.
std::optional<CruiseStep> StepOf(const Statement& row, int first)
{
    const std::int64_t fuelSteps = row.integer(first + 3);
    if (fuelSteps <= 0)
        return std::nullopt;
    const auto n = static_cast<double>(fuelSteps);
    return CruiseStep{
        row.real(first + 4) / n, row.real(first + 5) / n, row.real(first + 6) / n, FuelFlowUnit::LitresPerHour};
}

}  // namespace

// The sums of cruise_summary, or of the runs the filter narrows to.
std::string CruiseSums(const LikeForLike& filter)
{
    if (!filter.any())
        return "cruise_summary c";
    return "(" + CruiseAggregateSql("r.setup_id = ?1" + LikeForLikeSql(filter, "r", 2)) + ") c";
}

std::map<RowId, std::vector<CruiseStep>> CruiseStepsOf(sqlite3* db, RowId setupId, const LikeForLike& filter)
{
    Statement rows(db,
                   "SELECT c.propeller_id, c.steps, c.sum_engine_rpm, c.sum_two_way_kmh, c.fuel_steps, "
                   "c.sum_fuel_engine_rpm, c.sum_fuel_two_way_kmh, c.sum_fuel_flow_lph FROM " +
                       CruiseSums(filter) + " WHERE c.setup_id = ?1 ORDER BY c.propeller_id, c.rpm_step");
    rows.bind(1, setupId);
    BindLikeForLike(rows, 2, filter);
    std::map<RowId, std::vector<CruiseStep>> steps;
    while (rows.step())
        if (const std::optional<CruiseStep> step = StepOf(rows, 1))
            steps[rows.integer(0)].push_back(*step);
    return steps;
}

namespace {

// A propeller's best-economy point among its steps (`pointOf`: each step's
// index in its points) and the range a full tank gives there.
void MarkBest(PropellerCruise& propeller, const std::vector<CruiseStep>& steps, const std::vector<std::size_t>& pointOf,
              std::optional<double> tank, SpeedUnit unit)
{
    const std::optional<CruiseStep> best = BestEconomyStep(steps);
    if (!best)
        return;
    // Each hundred RPM is one step, so its mean RPM names its point.
    for (std::size_t k = 0; k < steps.size(); ++k)
        if (steps[k].engineRpm == best->engineRpm)
            propeller.best = propeller.points[pointOf[k]];
    if (tank)
        propeller.rangeOnTank = RangeOnTank(*best, *tank, unit);
}

}  // namespace

Outcome<std::vector<PropellerCruise>> TrialLog::cruise(RowId setupId, SpeedUnit unit, EconomyUnit economy,
                                                       const LikeForLike& filter) const
{
    return m_impl->guarded([&] {
        Statement rows(m_impl->db,
                       "SELECT p.id, p.label, p.cupped, s.tank_litres, c.steps, c.sum_engine_rpm, "
                       "c.sum_two_way_kmh, c.fuel_steps, c.sum_fuel_engine_rpm, c.sum_fuel_two_way_kmh, "
                       "c.sum_fuel_flow_lph FROM " +
                           CruiseSums(filter) +
                           " JOIN propeller p ON p.id = c.propeller_id JOIN setup s ON s.id = c.setup_id "
                           "WHERE c.setup_id = ?1 ORDER BY p.label, p.id, c.rpm_step");
        rows.bind(1, setupId);
        BindLikeForLike(rows, 2, filter);
        std::vector<PropellerCruise> table;
        std::vector<std::vector<CruiseStep>> stepsOf;
        std::vector<std::vector<std::size_t>> pointOf;  // each step's index in its propeller's points
        std::optional<double> tank;
        while (rows.step()) {
            if (table.empty() || table.back().propellerId != rows.integer(0)) {
                table.push_back({rows.integer(0), rows.text(1), rows.integer(2) != 0});
                stepsOf.emplace_back();
                pointOf.emplace_back();
                tank = rows.optionalReal(3);
            }
            const std::optional<CruisePoint> point = PointFrom(rows, 4, unit, economy);
            if (!point)
                continue;
            table.back().steps += point->steps;
            table.back().points.push_back(*point);
            if (const std::optional<CruiseStep> step = StepOf(rows, 4)) {
                stepsOf.back().push_back(*step);
                pointOf.back().push_back(table.back().points.size() - 1);
            }
        }
        for (std::size_t i = 0; i < table.size(); ++i)
            MarkBest(table[i], stepsOf[i], pointOf[i], tank, unit);
        return table;
    });
}

}  // namespace velkaro::triallog
