// The test log's runs: add, change, delete, and read a page of them in the
// order asked for, each with its warnings checked again.

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "conditions.h"
#include "failures.h"
#include "log_impl.h"
#include "run_values.h"
#include "statement.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

// As the runs table shows a run's date: a space for the T.
std::string ShownDate(std::string dateTime)
{
    // "2026-06-14T10:32" becomes "2026-06-14 10:32"; a date without a time has no T and stays as
    // it is.
    std::replace(dateTime.begin(), dateTime.end(), 'T', ' ');
    return dateTime;
}

}  // namespace

// Must be called inside a write: the run's row is already in the table when keepTrackPasses may
// still refuse one of its passes. The checks and the figures come before the insert, so bad
// readings throw before anything is written.
RowId TrialLog::Impl::insertRun(const RunInput& input)
{
    const RunInput run = CheckedRun(input);
    const StoredFigures figures = FiguresOf(run, context(run.setupId, run.propellerId));
    Statement insert(db, kInsertRun);
    BindRun(insert, 1, run, figures);
    insert.run();
    stale.emplace(run.setupId, run.propellerId);
    // Read before keepTrackPasses inserts rows of its own, since a later insert on this connection
    // can replace the value.
    const RowId id = sqlite3_last_insert_rowid(db);
    keepTrackPasses(id, run);
    return id;
}

// Inside the transaction that adds the run, so that two passes of one
// import are checked against each other too.
void TrialLog::Impl::keepTrackPasses(RowId runId, const RunInput& run)
{
    if (run.trackPasses.empty())
        return;
    // Finds a pass of the same setup that shares more than half of the shorter pass's time with
    // the new one, whatever its track name or way. Against a held pass from 0 to 10000 ms, a new
    // one from 5000 to 13000 overlaps by 5000, and 2 * 5000 > 8000 refuses it; from 6000 to 14000
    // the overlap is 4000, and 8000 > 8000 is false, so it is kept. A pass of no length overlaps
    // by 0 and never matches.
    Statement held(db,
                   "SELECT r.date_time, t.track_name, t.pass_number FROM run_track_pass t "
                   "JOIN run r ON r.id = t.run_id WHERE r.setup_id = ?1 AND t.start_ms < ?3 AND t.end_ms > ?2 "
                   "AND 2 * (min(t.end_ms, ?3) - max(t.start_ms, ?2)) > min(t.end_ms - t.start_ms, ?3 - ?2) "
                   "LIMIT 1");
    Statement insert(db,
                     "INSERT INTO run_track_pass (run_id, way, track_name, pass_number, start_ms, end_ms) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const TrackPass& pass : run.trackPasses) {
        // The way is 1 or 2, and a pass may end in the millisecond it starts, but not before.
        if ((pass.way != 1 && pass.way != 2) || pass.endMs < pass.startMs)
            throw Invalid("The times of pass " + std::to_string(pass.passNumber) + " of the GPS track are not a pass");
        held.bind(1, run.setupId).bind(2, pass.startMs).bind(3, pass.endMs);
        if (held.step())
            throw Invalid("Pass " + std::to_string(pass.passNumber) + " of " + pass.trackName +
                          " is already in the log: pass " + std::to_string(held.integer(2)) + " of " + held.text(1) +
                          ", in the run of " + ShownDate(held.text(0)));
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so both
        // statements are reset before the next pass.
        held.reset();
        insert.bind(1, runId)
            .bind(2, pass.way)
            .bind(3, pass.trackName)
            .bind(4, pass.passNumber)
            .bind(5, pass.startMs)
            .bind(6, pass.endMs);
        insert.run();
        insert.reset();
    }
}

namespace {

// Everything a run shows, with what its warnings need.
constexpr const char* kRunSelect =
    "SELECT r.id, r.date_time, r.setup_id, r.propeller_id, r.engine_rpm, r.speed_one_way, r.speed_other_way, "
    "r.unit, r.note, r.two_way_speed, r.two_way_kmh, r.theoretical_kmh, r.slip_percent, s.gear_ratio, "
    "s.wot_from, s.wot_to, p.pitch, p.cupped, r.two_way_kmh_exact, r.slip_exact, r.slip_without_cup, "
    "r.flagged, r.set_aside, r.kind, r.fuel_flow, r.fuel_flow_unit, r.people, r.load_kg, r.fuel_aboard, "
    "r.fuel_aboard_unit, r.trim, r.mounting_hole, r.water_c, r.air_c, r.wind_kmh, r.wind_direction, "
    "r.sea_state FROM run r JOIN setup s ON s.id = r.setup_id JOIN propeller p ON p.id = r.propeller_id ";
// The index of r.people in kRunSelect, counted from 0. The conditions run from there to
// r.sea_state, so a column added ahead of them moves this number and the indexes in RunFrom.
constexpr int kRunConditionsColumn = 26;

// Reads the columns by their position in kRunSelect. The figures and the flag are taken as stored;
// the run is worked out again only for its warnings, with the setup's and propeller's present
// values.
TrialRun RunFrom(const Statement& row)
{
    TrialRun run;
    run.id = row.integer(0);
    run.input = {row.text(1),
                 row.integer(2),
                 row.integer(3),
                 row.real(4),
                 row.real(5),
                 row.optionalReal(6),
                 UnitFromCode(row.integer(7)),
                 row.text(8),
                 row.integer(22) != 0};
    run.input.kind = row.integer(23) == 1 ? RunKind::Cruise : RunKind::FullThrottle;
    run.input.fuelFlow = row.optionalReal(24);
    run.input.fuelFlowUnit = row.integer(25) == 1 ? FuelFlowUnit::UsGallonsPerHour : FuelFlowUnit::LitresPerHour;
    run.input.conditions = ConditionsFrom(row, kRunConditionsColumn);
    // The exact figures stand at 18 to 20, after the setup's and propeller's columns, so the
    // indexes jump. The order is the one FiguresOf fills.
    run.derived = {row.real(9), row.real(10), row.real(11), row.real(12), row.real(18), row.real(19), row.real(20)};
    // A run without a speed the other way counts as one way; no column of its own says so.
    run.status = StatusOf(run.input.setAside, !run.input.speedOtherWay, row.integer(21) != 0);
    const RunContext context{
        row.real(13), row.optionalReal(14), row.optionalReal(15), row.real(16), row.integer(17) != 0};
    TrialRunResult result = Evaluate(run.input, context);
    // A cruise step is made below full throttle on purpose: the WOT range
    // is not the one it is measured against.
    if (run.input.kind == RunKind::Cruise)
        result.rpmOutsideWot = false;
    run.warnings = WarningsOf(result);
    return run;
}

}  // namespace

Outcome<RowId> TrialLog::addRun(const RunInput& run)
{
    return m_impl->guarded([&] { return m_impl->write([&] { return m_impl->insertRun(run); }); });
}

// All runs and hole shots go in through one write, the runs first. The ids come back in the order
// of the runs given, and the first one refused ends the whole call.
Outcome<std::vector<RowId>> TrialLog::addRuns(const std::vector<RunInput>& runs, const std::vector<HoleShot>& holeShots)
{
    return m_impl->guarded([&] {
        return m_impl->write([&] {
            std::vector<RowId> ids;
            ids.reserve(runs.size());
            for (const RunInput& run : runs)
                ids.push_back(m_impl->insertRun(run));
            for (const HoleShot& shot : holeShots)
                InsertHoleShot(m_impl->db, shot);
            return ids;
        });
    });
}

Status TrialLog::updateRun(RowId id, const RunInput& input)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            const RunInput run = CheckedRun(input);
            const StoredFigures figures = FiguresOf(run, m_impl->context(run.setupId, run.propellerId));
            // Called while the row still holds its old setup and propeller, before the UPDATE
            // overwrites them. The new pair is added to stale separately, as the run may have
            // moved to another propeller.
            m_impl->markRun(id);
            m_impl->stale.emplace(run.setupId, run.propellerId);
            Statement update(m_impl->db,
                             "UPDATE run SET date_time = ?2, setup_id = ?3, propeller_id = ?4, engine_rpm = ?5, "
                             "speed_one_way = ?6, speed_other_way = ?7, unit = ?8, note = ?9, two_way_speed = ?10, "
                             "two_way_kmh = ?11, theoretical_kmh = ?12, slip_percent = ?13, two_way_kmh_exact = ?14, "
                             "slip_exact = ?15, slip_without_cup = ?16, flagged = ?17, set_aside = ?18, kind = ?19, "
                             "fuel_flow = ?20, fuel_flow_unit = ?21, fuel_flow_lph = ?22, people = ?23, "
                             "load_kg = ?24, fuel_aboard = ?25, fuel_aboard_unit = ?26, trim = ?27, "
                             "mounting_hole = ?28, water_c = ?29, air_c = ?30, wind_kmh = ?31, "
                             "wind_direction = ?32, sea_state = ?33 WHERE id = ?1");
            update.bind(1, id);
            // The id takes ?1, so the run's values start at 2, where insertRun starts at 1. The
            // SET list must name its columns in the order BindRun binds them.
            BindRun(update, 2, run, figures);
            update.run();
            // SQLite counts a matched row even when its values stay the same, so 0 means there is
            // no run with this id. Read before the hole shot update, which replaces the count.
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The run no longer exists");
            // A hole shot attached to the run goes with it.
            Statement attached(m_impl->db,
                               "UPDATE hole_shot SET date_time = ?2, setup_id = ?3, propeller_id = ?4 "
                               "WHERE run_id = ?1");
            attached.bind(1, id).bind(2, run.dateTime).bind(3, run.setupId).bind(4, run.propellerId).run();
        });
    });
}

Status TrialLog::setRunSetAside(RowId id, bool setAside)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            // The readings and figures stay as they are. The row also keeps its setup and
            // propeller, so markRun can come after the update here.
            Statement update(m_impl->db, "UPDATE run SET set_aside = ?2 WHERE id = ?1");
            update.bind(1, id).bind(2, setAside).run();
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The run no longer exists");
            m_impl->markRun(id);
        });
    });
}

Status TrialLog::deleteRun(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            // Has to come before the DELETE, while the row can still be read.
            m_impl->markRun(id);
            Statement remove(m_impl->db, "DELETE FROM run WHERE id = ?1");
            remove.bind(1, id).run();
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The run no longer exists");
        });
    });
}

Outcome<TrialRun> TrialLog::run(RowId id) const
{
    return m_impl->guarded([&] {
        Statement row(m_impl->db, std::string(kRunSelect) + "WHERE r.id = ?1");
        row.bind(1, id);
        if (!row.step())
            throw Invalid("The run no longer exists");
        return RunFrom(row);
    });
}

Outcome<std::int64_t> TrialLog::runCount(RowId setupId) const
{
    return m_impl->guarded([&] { return m_impl->runsOf("setup_id", setupId); });
}

Outcome<std::vector<TrialRun>> TrialLog::runs(RowId setupId, std::int64_t offset, std::int64_t limit, RunOrder order,
                                              bool descending) const
{
    return m_impl->guarded([&] {
        // Only these fixed texts ever enter the statement.
        const char* key = "";
        switch (order) {
        // No key of its own: the date already leads the common part of the order.
        case RunOrder::DateTime:
            break;
        case RunOrder::Propeller:
            key = "p.label {}, ";
            break;
        case RunOrder::EngineRpm:
            key = "r.engine_rpm {}, ";
            break;
        // Sorted by the km/h column, not by the speed in the run's own unit: 40 mph, about 64
        // km/h, ranks above 60 km/h.
        case RunOrder::TwoWaySpeed:
            key = "r.two_way_kmh {}, ";
            break;
        case RunOrder::Slip:
            key = "r.slip_percent {}, ";
            break;
        }
        const std::string direction = descending ? "DESC" : "ASC";
        // The id breaks the last ties, so the order is complete and pages of an unchanged log
        // neither repeat nor skip a run. Slip descending gives "r.slip_percent DESC, r.date_time
        // DESC, r.id DESC".
        std::string orderBy = std::string(key) + "r.date_time {}, r.id {}";
        for (std::size_t at = orderBy.find("{}"); at != std::string::npos; at = orderBy.find("{}"))
            orderBy.replace(at, 2, direction);
        Statement rows(m_impl->db,
                       std::string(kRunSelect) + "WHERE r.setup_id = ?1 ORDER BY " + orderBy + " LIMIT ?2 OFFSET ?3");
        // SQLite takes a negative LIMIT as no limit at all; raised to 0, a limit of -1 returns no
        // runs instead of all of them.
        rows.bind(1, setupId).bind(2, std::max<std::int64_t>(limit, 0)).bind(3, std::max<std::int64_t>(offset, 0));
        std::vector<TrialRun> runs;
        while (rows.step())
            runs.push_back(RunFrom(rows));
        return runs;
    });
}

}  // namespace velkaro::triallog
