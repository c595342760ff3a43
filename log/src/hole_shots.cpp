// The test log's hole shots: the times from standstill to planing and to a
// chosen speed, kept on their own or with a run, and each propeller's best
// and average.

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conditions.h"
#include "failures.h"
#include "log_impl.h"
#include "run_values.h"
#include "statement.h"
#include "velkaro/core/cruise_economy.h"
#include "velkaro/core/trial_run.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

// Infinity is above 0, so the comparison alone would let it pass.
bool Positive(double value) { return std::isfinite(value) && value > 0; }

// The hole shot as it is kept: checked, its date normalised, and an
// attached one given its run's setup, propeller and date.
HoleShot Checked(sqlite3* db, const HoleShot& input)
{
    HoleShot shot = input;
    // What the caller gave as date, setup and propeller is overwritten, so an attached hole shot
    // is saved in agreement with its run.
    if (shot.runId) {
        Statement run(db, "SELECT date_time, setup_id, propeller_id FROM run WHERE id = ?1");
        run.bind(1, *shot.runId);
        if (!run.step())
            throw Invalid("The run of the hole shot no longer exists");
        shot.dateTime = run.text(0);
        shot.setupId = run.integer(1);
        shot.propellerId = run.integer(2);
    } else {
        // `CheckedRun` is borrowed for its handling of the date. The engine speed and boat speed
        // of 1 only fill in the measurements of a run, and nothing but the date is taken back.
        RunInput dated;
        dated.dateTime = shot.dateTime;
        dated.engineRpm = 1;
        dated.speedOneWay = 1;
        shot.dateTime = CheckedRun(dated).dateTime;
    }
    // Either time is enough; the other may stay empty.
    if (!shot.secondsToPlane && !shot.secondsToSpeed)
        throw Invalid("A hole shot needs the time to plane or the time to speed");
    if ((shot.secondsToPlane && !Positive(*shot.secondsToPlane)) ||
        (shot.secondsToSpeed && !Positive(*shot.secondsToSpeed)))
        throw Invalid("A hole-shot time must be a number of seconds above 0");
    // Required even when only the time to plane is given. `BindHoleShot` dereferences the
    // converted speed without asking, and relies on this check.
    if (!Positive(shot.toSpeed) || !SpeedToKmh(shot.toSpeed, shot.unit))
        throw Invalid("The speed the hole shot is timed to must be a number above 0");
    CheckConditions(shot.conditions);
    // The setup and the propeller must exist; the log names which does not.
    Statement setup(db, "SELECT 1 FROM setup WHERE id = ?1");
    if (!setup.bind(1, shot.setupId).step())
        throw Invalid("The setup of the hole shot does not exist");
    Statement propeller(db, "SELECT 1 FROM propeller WHERE id = ?1");
    if (!propeller.bind(1, shot.propellerId).step())
        throw Invalid("The propeller of the hole shot does not exist");
    return shot;
}

// This order is shared by the offsets in `BindHoleShot` and the column numbers in `HoleShotFrom`;
// a column added or moved here has to be changed in both, and in the count below.
constexpr const char* kHoleShotColumns =
    "date_time, setup_id, propeller_id, run_id, seconds_to_plane, seconds_to_speed, to_speed, unit, to_speed_kmh, "
    "bow_rise, ventilated, set_aside, note, track_name, start_ms";
constexpr int kHoleShotValues = 15;

// `first` is 1 for an insert and 2 for an update, where ?1 is the id. The speed is stored as typed
// and also in km/h, so that queries can compare hole shots across units. The conditions follow the
// 15 values, from ?16 or ?17.
void BindHoleShot(Statement& statement, int first, const HoleShot& shot)
{
    statement.bind(first, shot.dateTime)
        .bind(first + 1, shot.setupId)
        .bind(first + 2, shot.propellerId)
        .bind(first + 3, shot.runId)
        .bind(first + 4, shot.secondsToPlane)
        .bind(first + 5, shot.secondsToSpeed)
        .bind(first + 6, shot.toSpeed)
        .bind(first + 7, UnitCode(shot.unit))
        .bind(first + 8, *SpeedToKmh(shot.toSpeed, shot.unit))
        .bind(first + 9, shot.bowRise)
        .bind(first + 10, shot.ventilated)
        .bind(first + 11, shot.setAside)
        .bind(first + 12, shot.note)
        .bind(first + 13, shot.trackName)
        .bind(first + 14, shot.startMs);
    BindConditions(statement, first + kHoleShotValues, shot.conditions);
}

// Expects the id in column 0, which moves each listed column up by one. Column 9, the speed in
// km/h, is skipped because it derives from the speed and its unit.
HoleShot HoleShotFrom(const Statement& row)
{
    HoleShot shot;
    shot.id = row.integer(0);
    shot.dateTime = row.text(1);
    shot.setupId = row.integer(2);
    shot.propellerId = row.integer(3);
    shot.runId = row.optionalInteger(4);
    shot.secondsToPlane = row.optionalReal(5);
    shot.secondsToSpeed = row.optionalReal(6);
    shot.toSpeed = row.real(7);
    shot.unit = UnitFromCode(row.integer(8));
    shot.bowRise = row.text(10);
    shot.ventilated = row.integer(11) != 0;
    shot.setAside = row.integer(12) != 0;
    shot.note = row.text(13);
    // Keeps a hole shot without a track apart from one whose track name is an empty text.
    if (!row.isNull(14))
        shot.trackName = row.text(14);
    shot.startMs = row.optionalInteger(15);
    shot.conditions = ConditionsFrom(row, 1 + kHoleShotValues);
    return shot;
}

// Numbered placeholders for a statement: `Parameters(2, 3)` gives "?2, ?3, ?4".
std::string Parameters(int first, int count)
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? ", ?" : "?") + std::to_string(first + i);
    return list;
}

}  // namespace

// Round figures in each unit, not conversions of one another: 30 mph is about 48.3 km/h and 25
// knots 46.3 km/h. Hole shots timed to the defaults of different units are thus too far apart for
// `holeShotFigures` to compare their times to speed.
double DefaultHoleShotSpeed(SpeedUnit unit)
{
    switch (unit) {
    case SpeedUnit::Mph:
        return 30;
    case SpeedUnit::Knots:
        return 25;
    case SpeedUnit::Kmh:
        break;
    }
    return 50;
}

Outcome<RowId> TrialLog::addHoleShot(const HoleShot& holeShot)
{
    return m_impl->guarded([&] {
        return m_impl->write([&] {
            const HoleShot shot = Checked(m_impl->db, holeShot);
            // Only a hole shot with both a track name and a start time can be recognised as a
            // duplicate; others may be entered repeatedly. The propeller is not part of the match,
            // so the same start under another propeller is refused too, while another setup may
            // hold it.
            if (shot.trackName && shot.startMs) {
                Statement held(m_impl->db,
                               "SELECT date_time FROM hole_shot WHERE setup_id = ?1 AND track_name = ?2 "
                               "AND start_ms = ?3");
                held.bind(1, shot.setupId).bind(2, *shot.trackName).bind(3, *shot.startMs);
                if (held.step())
                    throw Invalid("The hole shot of " + *shot.trackName + " is already in the log, of " + held.text(0));
            }
            Statement insert(m_impl->db,
                             std::string("INSERT INTO hole_shot (") + kHoleShotColumns + ", " + kConditionColumns +
                                 ") VALUES (" + Parameters(1, kHoleShotValues + kConditionValues) + ")");
            BindHoleShot(insert, 1, shot);
            insert.run();
            // Read before the write ends, while this insert is still the connection's latest.
            return static_cast<RowId>(sqlite3_last_insert_rowid(m_impl->db));
        });
    });
}

Status TrialLog::updateHoleShot(const HoleShot& holeShot)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            const HoleShot shot = Checked(m_impl->db, holeShot);
            // Assigning a whole list of columns at once lets the update share the column list and
            // the binding with the insert.
            Statement update(m_impl->db,
                             std::string("UPDATE hole_shot SET (") + kHoleShotColumns + ", " + kConditionColumns +
                                 ") = (" + Parameters(2, kHoleShotValues + kConditionValues) + ") WHERE id = ?1");
            update.bind(1, shot.id);
            BindHoleShot(update, 2, shot);
            update.run();
            // SQLite counts a matched row even when its values stay the same, so 0 means that no
            // row has this id.
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The hole shot no longer exists");
        });
    });
}

Status TrialLog::deleteHoleShot(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            Statement remove(m_impl->db, "DELETE FROM hole_shot WHERE id = ?1");
            remove.bind(1, id).run();
            // Deleting an id that is not there is reported as a failure, not passed over.
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The hole shot no longer exists");
        });
    });
}

Outcome<std::vector<HoleShot>> TrialLog::holeShots(RowId setupId) const
{
    return m_impl->guarded([&] {
        // Hole shots set aside are listed here, though the figures leave them out. The id settles
        // the order of those with the same date, and an unknown setup gives an empty list.
        Statement rows(m_impl->db,
                       std::string("SELECT id, ") + kHoleShotColumns + ", " + kConditionColumns +
                           " FROM hole_shot WHERE setup_id = ?1 ORDER BY date_time, id");
        rows.bind(1, setupId);
        std::vector<HoleShot> shots;
        while (rows.step())
            shots.push_back(HoleShotFrom(rows));
        return shots;
    });
}

// The time to speed is compared only between hole shots timed to the same
// speed: within half a km/h of the one asked for, whatever unit it was
// typed in.
Outcome<std::vector<PropellerHoleShots>> TrialLog::holeShotFigures(RowId setupId, double toSpeed, SpeedUnit unit,
                                                                   const LikeForLike& filter) const
{
    return m_impl->guarded([&] {
        const std::optional<double> toKmh = SpeedToKmh(toSpeed, unit);
        // The speed test is a column and not a condition, so a hole shot timed to another speed
        // still counts for planing. Asked for 48 km/h, one timed to 30 mph (48.28) passes and one
        // timed to 50 km/h does not.
        Statement rows(m_impl->db,
                       "SELECT p.id, p.label, h.seconds_to_plane, h.seconds_to_speed, "
                       "abs(h.to_speed_kmh - ?7) < 0.5, h.ventilated FROM hole_shot h "
                       "JOIN propeller p ON p.id = h.propeller_id WHERE h.setup_id = ?1 AND NOT h.set_aside" +
                           LikeForLikeSql(filter, "h", 2) + " ORDER BY p.label, p.id, h.date_time, h.id");
        // A speed that cannot be converted becomes -1. Stored speeds are above 0, so none lies
        // within 0.5 of it: the times to speed stay empty while the planing figures still come
        // out.
        rows.bind(1, setupId).bind(7, toKmh.value_or(-1));
        BindLikeForLike(rows, 2, filter);
        std::vector<PropellerHoleShots> table;
        std::vector<double> plane;
        std::vector<double> speed;
        // Works out the figures of the last propeller in the table from the times gathered for it,
        // then empties both lists for the next. The first call finds no propeller and does
        // nothing.
        const auto close = [&] {
            if (table.empty())
                return;
            table.back().toPlane = HoleShotFigures(plane);
            table.back().toSpeed = HoleShotFigures(speed);
            plane.clear();
            speed.clear();
        };
        while (rows.step()) {
            // The rows come sorted by label and id, so those of one propeller are adjacent even if
            // two share a label. `close` has to run before the new entry is added, or the gathered
            // times would go to the wrong propeller.
            if (table.empty() || table.back().propellerId != rows.integer(0)) {
                close();
                table.push_back({rows.integer(0), rows.text(1)});
            }
            // Counts each row, with or without a usable time, so it can be higher than the number
            // of times behind either figure.
            ++table.back().holeShots;
            table.back().ventilated += rows.integer(5);
            if (const auto seconds = rows.optionalReal(2))
                plane.push_back(*seconds);
            if (const auto seconds = rows.optionalReal(3); seconds && rows.integer(4) != 0)
                speed.push_back(*seconds);
        }
        // No further row follows the last propeller to close it inside the loop.
        close();
        return table;
    });
}

// The planing times of one propeller, chosen by the same conditions as in `holeShotFigures`. The
// propeller is ?6, so the filter's own parameters, from ?2 on, have to end at ?5. Rows without a
// time are left out by the query, and the order of the result is not fixed.
std::vector<double> SecondsToPlane(sqlite3* db, RowId setupId, RowId propellerId, const LikeForLike& filter)
{
    Statement rows(db,
                   "SELECT h.seconds_to_plane FROM hole_shot h WHERE h.setup_id = ?1 AND h.propeller_id = ?6 "
                   "AND NOT h.set_aside AND h.seconds_to_plane IS NOT NULL" +
                       LikeForLikeSql(filter, "h", 2));
    rows.bind(1, setupId).bind(6, propellerId);
    BindLikeForLike(rows, 2, filter);
    std::vector<double> seconds;
    while (rows.step())
        seconds.push_back(rows.real(0));
    return seconds;
}

}  // namespace velkaro::triallog
