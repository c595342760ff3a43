/*
 * Keeps the figures stored for each run, and the summary rows added up from them, in step with the
 * run table. Changes mark (setup, propeller) pairs in `stale`, and `write()` calls
 * `summariseStale()` after the action and before COMMIT, so runs and summaries are committed
 * together. A summary is not adjusted but deleted and added up again from the pair's runs.
 * `RederiveRuns` changes figures the summaries depend on without marking any pair, so its callers
 * must see to the summaries afterwards.
 */
#include "log_impl.h"

#include "conditions.h"

namespace velkaro::triallog {

// The body runs before the members are destroyed, so `watch` and `listed` still exist while the
// connection closes. SQLite accepts a null `db` here.
TrialLog::Impl::~Impl() { sqlite3_close_v2(db); }

void TrialLog::Impl::listWhereTheFileIsOpen()
{
    const char* file = sqlite3_db_filename(db, "main");
    // SQLite gives null or an empty name for an in-memory or temporary database; `listed` then
    // stays empty.
    if (file && *file)
        listed = std::make_unique<OpenInProcess>(path);
}

void TrialLog::Impl::summariseStale()
{
    // `stale` is a set, so a pair with many changed runs is added up once. If this throws, the
    // catch in `write()` empties the set and rolls back.
    for (const auto& [setupId, propellerId] : stale)
        SummarisePair(db, setupId, propellerId);
    stale.clear();
}

std::string SummaryAggregateSql(const std::string& where)
{
    // The inner query turns each run into 0/1 marks: w full throttle, o one-way, f flagged, c
    // counted. Three full-throttle runs, a clean two-way one at 50 km/h, a flagged two-way one and
    // a one-way one, give runs 3, counted 1, flagged 1, one_way 1 and sum_two_way_kmh 50. A
    // missing WOT limit puts no run outside it. The column order must match the INSERT in
    // `SummarisePair`, which takes the values by position.
    return "SELECT setup_id, propeller_id, count(*) AS runs, total(c) AS counted, total(o) AS one_way, "
           "total(f) AS flagged, total(w AND set_aside) AS set_aside, "
           "max(CASE WHEN c THEN two_way_kmh_exact END) AS best_two_way_kmh, "
           "total(c * two_way_kmh_exact) AS sum_two_way_kmh, total(c * engine_rpm) AS sum_engine_rpm, "
           "total(c * slip_exact) AS sum_slip, total(c * slip_without_cup) AS sum_slip_without_cup, "
           "total(w AND NOT set_aside AND ((wot_from IS NOT NULL AND engine_rpm < wot_from) OR "
           "(wot_to IS NOT NULL AND engine_rpm > wot_to))) AS runs_outside_wot, total(NOT w) AS cruise, "
           "min(CASE WHEN c THEN people END) AS min_people, max(CASE WHEN c THEN people END) AS max_people, "
           "total(c AND people IS NULL) AS people_missing, min(CASE WHEN c THEN load_kg END) AS min_load_kg, "
           "max(CASE WHEN c THEN load_kg END) AS max_load_kg, total(c AND load_kg IS NULL) AS load_missing "
           "FROM (SELECT r.setup_id, r.propeller_id, r.engine_rpm, r.two_way_kmh_exact, r.slip_exact, "
           "r.slip_without_cup, r.set_aside, r.people, r.load_kg, s.wot_from, s.wot_to, (r.kind = 0) AS w, "
           "(r.kind = 0 AND NOT r.set_aside AND r.speed_other_way IS NULL) AS o, "
           "(r.kind = 0 AND NOT r.set_aside AND r.speed_other_way IS NOT NULL AND r.flagged) AS f, "
           "(r.kind = 0 AND NOT r.set_aside AND r.speed_other_way IS NOT NULL AND NOT r.flagged) AS c "
           "FROM run r JOIN setup s ON s.id = r.setup_id WHERE " +
           where + ") GROUP BY setup_id, propeller_id";
}

std::string CruiseAggregateSql(const std::string& where)
{
    // Rounding to the nearest hundred puts 3450 up to just under 3550 RPM in step 35. Fuel has its
    // own count and its own RPM and speed sums, so that averages over runs with a fuel flow are
    // not diluted by runs without one. `where` follows an AND without parentheses, so it must not
    // have an OR at its top level.
    return "SELECT r.setup_id AS setup_id, r.propeller_id AS propeller_id, "
           "CAST(round(r.engine_rpm / 100.0) AS INTEGER) AS rpm_step, count(*) AS steps, "
           "total(r.engine_rpm) AS sum_engine_rpm, total(r.two_way_kmh_exact) AS sum_two_way_kmh, "
           "count(r.fuel_flow_lph) AS fuel_steps, "
           "total(CASE WHEN r.fuel_flow_lph IS NOT NULL THEN r.engine_rpm END) AS sum_fuel_engine_rpm, "
           "total(CASE WHEN r.fuel_flow_lph IS NOT NULL THEN r.two_way_kmh_exact END) AS sum_fuel_two_way_kmh, "
           "total(r.fuel_flow_lph) AS sum_fuel_flow_lph "
           "FROM run r WHERE r.kind = 1 AND NOT r.set_aside AND NOT r.flagged AND r.speed_other_way IS NOT NULL "
           "AND " +
           where + " GROUP BY r.setup_id, r.propeller_id, rpm_step";
}

// One summary row, and the pair's cruise steps per hundred RPM, from the
// pair's runs through the covering index: a few thousand index entries at
// most, whatever the size of the log. The sums are of the counted
// full-throttle runs (two-way, not flagged, not set aside) and of their
// unrounded figures.
void SummarisePair(sqlite3* db, RowId setupId, RowId propellerId)
{
    const std::string where = "r.setup_id = ?1 AND r.propeller_id = ?2";
    // The grouped SELECT yields no row for a pair without runs, so deleting first is what removes
    // the summary of a pair whose last run has gone.
    Statement remove(db, "DELETE FROM run_summary WHERE setup_id = ?1 AND propeller_id = ?2");
    remove.bind(1, setupId).bind(2, propellerId).run();
    Statement insert(db,
                     "INSERT INTO run_summary (setup_id, propeller_id, runs, counted, one_way, flagged, set_aside, "
                     "best_two_way_kmh, sum_two_way_kmh, sum_engine_rpm, sum_slip, sum_slip_without_cup, "
                     "runs_outside_wot, cruise, min_people, max_people, people_missing, min_load_kg, max_load_kg, "
                     "load_missing) " +
                         SummaryAggregateSql(where));
    insert.bind(1, setupId).bind(2, propellerId).run();
    // A pair can have several rows here, one per RPM step; all go, since a changed run may have
    // left its old step empty.
    Statement removeCruise(db, "DELETE FROM cruise_summary WHERE setup_id = ?1 AND propeller_id = ?2");
    removeCruise.bind(1, setupId).bind(2, propellerId).run();
    Statement insertCruise(db,
                           "INSERT INTO cruise_summary (setup_id, propeller_id, rpm_step, steps, sum_engine_rpm, "
                           "sum_two_way_kmh, fuel_steps, sum_fuel_engine_rpm, sum_fuel_two_way_kmh, "
                           "sum_fuel_flow_lph) " +
                               CruiseAggregateSql(where));
    insertCruise.bind(1, setupId).bind(2, propellerId).run();
}

void SummariseEveryPair(sqlite3* db)
{
    // The pairs come from `run`, so this works even while the summary tables are empty.
    Statement pairs(db, "SELECT DISTINCT setup_id, propeller_id FROM run ORDER BY setup_id, propeller_id");
    while (pairs.step())
        SummarisePair(db, pairs.integer(0), pairs.integer(1));
}

void TrialLog::Impl::markAllOf(const char* column, RowId id)
{
    // `column` becomes part of the SQL text, so it must be a fixed column name. A pair whose first
    // run was written in this same transaction has no summary row yet and is not found here.
    Statement pairs(db,
                    std::string("SELECT DISTINCT setup_id, propeller_id FROM run_summary WHERE ") + column + " = ?1");
    pairs.bind(1, id);
    while (pairs.step())
        stale.emplace(pairs.integer(0), pairs.integer(1));
}

void TrialLog::Impl::markRun(RowId runId)
{
    // Reads the pair as the row stands now: before a run is deleted or moved this marks the old
    // pair, after a move the new one. An unknown id marks nothing.
    Statement pair(db, "SELECT setup_id, propeller_id FROM run WHERE id = ?1");
    pair.bind(1, runId);
    if (pair.step())
        stale.emplace(pair.integer(0), pair.integer(1));
}

RunContext TrialLog::Impl::context(RowId setupId, RowId propellerId) const
{
    Statement setup(db, "SELECT gear_ratio, wot_from, wot_to FROM setup WHERE id = ?1");
    setup.bind(1, setupId);
    // No row means an unknown id; throwing here keeps a run from being worked out with made-up
    // values.
    if (!setup.step())
        throw Invalid("The setup of the run does not exist");
    Statement propeller(db, "SELECT pitch, cupped FROM propeller WHERE id = ?1");
    propeller.bind(1, propellerId);
    if (!propeller.step())
        throw Invalid("The propeller of the run does not exist");
    return {setup.real(0), setup.optionalReal(1), setup.optionalReal(2), propeller.real(0), propeller.integer(1) != 0};
}

void RederiveRuns(sqlite3* db, const char* where, RowId id)
{
    const std::string select =
        std::string("SELECT r.id, r.engine_rpm, r.speed_one_way, r.speed_other_way, r.unit, s.gear_ratio, "
                    "s.wot_from, s.wot_to, p.pitch, p.cupped FROM run r JOIN setup s ON s.id = r.setup_id "
                    "JOIN propeller p ON p.id = r.propeller_id WHERE ") +
        where;
    Statement runs(db, select);
    runs.bind(1, id);
    // Writes only derived columns, none of which the open SELECT reads as input, so a row met
    // twice would get the same figures.
    Statement update(db,
                     "UPDATE run SET two_way_speed = ?2, two_way_kmh = ?3, theoretical_kmh = ?4, "
                     "slip_percent = ?5, two_way_kmh_exact = ?6, slip_exact = ?7, slip_without_cup = ?8, "
                     "flagged = ?9 WHERE id = ?1");
    while (runs.step()) {
        RunInput run;
        run.engineRpm = runs.real(1);
        run.speedOneWay = runs.real(2);
        run.speedOtherWay = runs.optionalReal(3);
        run.unit = UnitFromCode(runs.integer(4));
        const RunContext context{
            runs.real(5), runs.optionalReal(6), runs.optionalReal(7), runs.real(8), runs.integer(9) != 0};
        const TrialRunResult result = Evaluate(run, context);
        // One run that fails stops the loop, and the throw lets the surrounding transaction undo
        // the rows already updated.
        if (result.failure)
            throw Invalid(std::string("A run of it cannot be worked out with these values: ") + result.failure->what());
        update.bind(1, runs.integer(0))
            .bind(2, result.twoWaySpeed)
            .bind(3, result.twoWayKmh)
            .bind(4, result.theoreticalKmh)
            .bind(5, result.slipPercent)
            .bind(6, result.twoWayKmhExact)
            .bind(7, result.slipExact)
            .bind(8, result.slipWithoutCupExact)
            .bind(9, static_cast<std::int64_t>(result.negativeSlip || result.directionsApart));
        update.run();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        update.reset();
    }
}

std::int64_t TrialLog::Impl::runsOf(const char* column, RowId id) const
{
    // The sum over no rows is NULL, hence the coalesce to 0. Without GROUP BY there is exactly one
    // result row. Set-aside and cruise runs are included.
    Statement count(db, std::string("SELECT coalesce(sum(runs), 0) FROM run_summary WHERE ") + column + " = ?1");
    count.bind(1, id);
    count.step();
    return count.integer(0);
}

void BindRun(Statement& statement, int first, const RunInput& run, const StoredFigures& figures)
{
    const RunDerived& derived = figures.derived;
    // The kind is stored as 1 for cruise and 0 otherwise, the codes the summary queries filter on.
    statement.bind(first, run.dateTime)
        .bind(first + 1, run.setupId)
        .bind(first + 2, run.propellerId)
        .bind(first + 3, run.engineRpm)
        .bind(first + 4, run.speedOneWay)
        .bind(first + 5, run.speedOtherWay)
        .bind(first + 6, UnitCode(run.unit))
        .bind(first + 7, run.note)
        .bind(first + 8, derived.twoWaySpeed)
        .bind(first + 9, derived.twoWayKmh)
        .bind(first + 10, derived.theoreticalKmh)
        .bind(first + 11, derived.slipPercent)
        .bind(first + 12, derived.twoWayKmhExact)
        .bind(first + 13, derived.slipExact)
        .bind(first + 14, derived.slipWithoutCupExact)
        .bind(first + 15, static_cast<std::int64_t>(figures.flagged))
        .bind(first + 16, static_cast<std::int64_t>(run.setAside))
        .bind(first + 17, run.kind == RunKind::Cruise ? 1 : 0)
        .bind(first + 18, run.fuelFlow)
        .bind(first + 19, run.fuelFlowUnit == FuelFlowUnit::UsGallonsPerHour ? 1 : 0)
        .bind(first + 20, figures.litresPerHour);
    // With `first` = 1 the values above fill ?1 to ?21, and the conditions take the remaining
    // eleven, ?22 to ?32.
    BindConditions(statement, first + 21, run.conditions);
}

}  // namespace velkaro::triallog
