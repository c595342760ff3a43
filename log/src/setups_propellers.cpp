// The test log's boat setups and propellers: list, add, change, delete.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "failures.h"
#include "log_impl.h"
#include "run_values.h"
#include "statement.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

// SetupFrom reads these by position, so a column added, dropped or moved here must change there
// too.
constexpr const char* kSetupColumns = "id, name, engine, gear_ratio, wot_from, wot_to, notes, tank_litres, planing_kmh";

// Fills the struct by position from a row selected with kSetupColumns, so the order of the fields
// matters as much as that of the columns. The throttle range, tank size and planing speed may be
// NULL and are read as optionals.
BoatSetup SetupFrom(const Statement& row)
{
    return {row.integer(0),
            row.text(1),
            row.text(2),
            row.real(3),
            row.optionalReal(4),
            row.optionalReal(5),
            row.text(6),
            row.optionalReal(7),
            row.optionalReal(8)};
}

// "still has 12 runs", "still has 1 hole shot"; nothing when it has
// neither. A hole shot attached to a run goes with the run.
std::optional<std::string> StillHas(sqlite3* db, const char* column, std::int64_t runs, RowId id)
{
    // Runs come first and end the search: with 12 runs and 3 hole shots the text is " still has 12
    // runs", and the hole shots go unmentioned.
    if (runs > 0)
        return " still has " + std::to_string(runs) + (runs == 1 ? " run" : " runs");
    // A column name cannot be bound as a parameter, so it is joined into the SQL; callers pass a
    // literal, "setup_id" or "propeller_id".
    Statement count(db, std::string("SELECT count(*) FROM hole_shot WHERE ") + column + " = ?1");
    // count(*) without GROUP BY gives exactly one row, even over no hole shots, so the result of
    // step is not looked at.
    count.bind(1, id).step();
    const std::int64_t holeShots = count.integer(0);
    if (holeShots > 0)
        return " still has " + std::to_string(holeShots) + (holeShots == 1 ? " hole shot" : " hole shots");
    return std::nullopt;
}

// The order is the one PropellerFrom indexes by.
constexpr const char* kPropellerColumns = "id, label, maker, model, diameter, pitch, blades, cupped, notes";

// Needs a row selected with kPropellerColumns. The cup is stored as 0 or 1 and becomes a bool
// here; the blades are narrowed from 64 bits to int.
Propeller PropellerFrom(const Statement& row)
{
    return {row.integer(0),
            row.text(1),
            row.text(2),
            row.text(3),
            row.real(4),
            row.real(5),
            static_cast<int>(row.integer(6)),
            row.integer(7) != 0,
            row.text(8)};
}

// This is an extended result code: an error that carries only the primary SQLITE_CONSTRAINT does
// not match and is passed on as it is. Setup and propeller each have one UNIQUE column, the name
// or the label, so a match tells which value clashed.
bool IsUniqueViolation(const SqlError& error) { return error.code == SQLITE_CONSTRAINT_UNIQUE; }

}  // namespace

// Neither checks the setup nor opens a transaction; addSetup does both around it. setup.id is
// ignored, since SQLite assigns the id.
RowId InsertSetup(sqlite3* db, const BoatSetup& setup)
{
    Statement insert(db,
                     "INSERT INTO setup (name, engine, gear_ratio, wot_from, wot_to, notes, tank_litres, "
                     "planing_kmh) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.bind(1, setup.name)
        .bind(2, setup.engine)
        .bind(3, setup.gearRatio)
        .bind(4, setup.wotFrom)
        .bind(5, setup.wotTo)
        .bind(6, setup.notes)
        .bind(7, setup.tankLitres)
        .bind(8, setup.planingKmh);
    // The UNIQUE constraint itself finds the duplicate, so no lookup is needed beforehand; other
    // SQL errors are thrown on unchanged.
    try {
        insert.run();
    } catch (const SqlError& error) {
        if (IsUniqueViolation(error))
            throw Invalid("A setup named " + Quoted(setup.name) + " already exists");
        throw;
    }
    // The rowid belongs to the connection's latest insert, so it has to be read before anything
    // else is inserted.
    return static_cast<RowId>(sqlite3_last_insert_rowid(db));
}

// Like InsertSetup, leaves the checks and the transaction to its caller and ignores propeller.id.
RowId InsertPropeller(sqlite3* db, const Propeller& propeller)
{
    Statement insert(db,
                     "INSERT INTO propeller (label, maker, model, diameter, pitch, blades, cupped, notes) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.bind(1, propeller.label)
        .bind(2, propeller.maker)
        .bind(3, propeller.model)
        .bind(4, propeller.diameter)
        .bind(5, propeller.pitch)
        .bind(6, propeller.blades)
        .bind(7, propeller.cupped)
        .bind(8, propeller.notes);
    try {
        insert.run();
    } catch (const SqlError& error) {
        if (IsUniqueViolation(error))
            throw Invalid("A propeller labelled " + Quoted(propeller.label) + " already exists");
        throw;
    }
    return static_cast<RowId>(sqlite3_last_insert_rowid(db));
}

Outcome<std::vector<BoatSetup>> TrialLog::setups() const
{
    return m_impl->guarded([&] {
        // The name column has SQLite's default binary collation, so capitals sort before small
        // letters: "Zodiac" comes before "alu boat".
        Statement rows(m_impl->db, std::string("SELECT ") + kSetupColumns + " FROM setup ORDER BY name, id");
        std::vector<BoatSetup> setups;
        while (rows.step())
            setups.push_back(SetupFrom(rows));
        return setups;
    });
}

Outcome<BoatSetup> TrialLog::setup(RowId id) const
{
    return m_impl->guarded([&] {
        Statement row(m_impl->db, std::string("SELECT ") + kSetupColumns + " FROM setup WHERE id = ?1");
        row.bind(1, id);
        if (!row.step())
            throw Invalid("The setup no longer exists");
        return SetupFrom(row);
    });
}

Outcome<RowId> TrialLog::addSetup(const BoatSetup& setup)
{
    return m_impl->guarded([&] {
        // Checked before write is called, so a setup that fails starts no change to the log.
        CheckSetup(setup);
        return m_impl->write([&] { return InsertSetup(m_impl->db, setup); });
    });
}

Status TrialLog::updateSetup(const BoatSetup& setup)
{
    return m_impl->guardedStatus([&] {
        CheckSetup(setup);
        m_impl->write([&] {
            // Read before the UPDATE for two reasons: the old gear ratio is gone afterwards, and
            // an UPDATE of an id that does not exist succeeds with no row changed, which would
            // pass for a saved setup.
            Statement old(m_impl->db, "SELECT gear_ratio FROM setup WHERE id = ?1");
            old.bind(1, setup.id);
            if (!old.step())
                throw Invalid("The setup no longer exists");
            // An exact comparison is enough, since a REAL column gives back the same double that
            // was stored. Going from 2.0 to 2.08 counts as a change; editing only the notes does
            // not.
            const bool gearChanged = old.real(0) != setup.gearRatio;
            Statement update(m_impl->db,
                             "UPDATE setup SET name = ?2, engine = ?3, gear_ratio = ?4, wot_from = ?5, "
                             "wot_to = ?6, notes = ?7, tank_litres = ?8, planing_kmh = ?9 WHERE id = ?1");
            update.bind(1, setup.id)
                .bind(2, setup.name)
                .bind(3, setup.engine)
                .bind(4, setup.gearRatio)
                .bind(5, setup.wotFrom)
                .bind(6, setup.wotTo)
                .bind(7, setup.notes)
                .bind(8, setup.tankLitres)
                .bind(9, setup.planingKmh);
            try {
                update.run();
            } catch (const SqlError& error) {
                if (IsUniqueViolation(error))
                    throw Invalid("A setup named " + Quoted(setup.name) + " already exists");
                throw;
            }
            // The runs keep figures that rest on the gear ratio, so they are worked out again,
            // after the UPDATE has stored the new ratio. Any other edit leaves them alone.
            if (gearChanged)
                m_impl->rederive("r.setup_id = ?1", setup.id);
            m_impl->markAllOf("setup_id", setup.id);  // the WOT range may have changed
        });
    });
}

Status TrialLog::deleteSetup(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            // Serves both as the check that the setup exists and as the name for the refusal
            // below.
            Statement name(m_impl->db, "SELECT name FROM setup WHERE id = ?1");
            name.bind(1, id);
            if (!name.step())
                throw Invalid("The setup no longer exists");
            // Runs and hole shots refer to the setup without ON DELETE CASCADE, so they must be
            // gone first. Summary rows need no delete here: their CHECKs demand at least one run
            // or step, and a setup with runs is refused.
            if (const auto has = StillHas(m_impl->db, "setup_id", m_impl->runsOf("setup_id", id), id))
                throw Invalid("The setup " + Quoted(name.text(0)) + *has);
            Statement remove(m_impl->db, "DELETE FROM setup WHERE id = ?1");
            remove.bind(1, id).run();
        });
    });
}

Status TrialLog::deleteSetupWithRuns(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            // Rows that refer to the setup go before the setup itself, or enforced foreign keys
            // would refuse its delete. Hole shots are deleted by setup because those without a run
            // would not go with the runs.
            for (const char* table : {"run_summary", "cruise_summary", "hole_shot"}) {
                Statement rows(m_impl->db, std::string("DELETE FROM ") + table + " WHERE setup_id = ?1");
                rows.bind(1, id).run();
            }
            // The runs' rows in run_track_pass are left to their ON DELETE CASCADE, which works
            // only while the connection enforces foreign keys.
            Statement runs(m_impl->db, "DELETE FROM run WHERE setup_id = ?1");
            runs.bind(1, id).run();
            Statement remove(m_impl->db, "DELETE FROM setup WHERE id = ?1");
            remove.bind(1, id).run();
            // sqlite3_changes counts the rows of the latest finished statement only, so this must
            // directly follow the delete from setup; another statement in between would change its
            // meaning.
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The setup no longer exists");
        });
    });
}

Outcome<std::vector<Propeller>> TrialLog::propellers() const
{
    return m_impl->guarded([&] {
        Statement rows(m_impl->db, std::string("SELECT ") + kPropellerColumns + " FROM propeller ORDER BY label, id");
        std::vector<Propeller> propellers;
        while (rows.step())
            propellers.push_back(PropellerFrom(rows));
        return propellers;
    });
}

Outcome<Propeller> TrialLog::propeller(RowId id) const
{
    return m_impl->guarded([&] {
        // The id is the primary key, so one step is enough to fetch the row or learn that there is
        // none.
        Statement row(m_impl->db, std::string("SELECT ") + kPropellerColumns + " FROM propeller WHERE id = ?1");
        row.bind(1, id);
        if (!row.step())
            throw Invalid("The propeller no longer exists");
        return PropellerFrom(row);
    });
}

Outcome<RowId> TrialLog::addPropeller(const Propeller& propeller)
{
    return m_impl->guarded([&] {
        CheckPropeller(propeller);
        return m_impl->write([&] { return InsertPropeller(m_impl->db, propeller); });
    });
}

Status TrialLog::updatePropeller(const Propeller& propeller)
{
    return m_impl->guardedStatus([&] {
        CheckPropeller(propeller);
        m_impl->write([&] {
            // As in updateSetup, the old values must be read before the UPDATE, and a missing id
            // is caught here.
            Statement old(m_impl->db, "SELECT pitch, cupped FROM propeller WHERE id = ?1");
            old.bind(1, propeller.id);
            if (!old.step())
                throw Invalid("The propeller no longer exists");
            // Of a propeller's fields only pitch and cup bear on the runs' stored figures. A pitch
            // going from 19 to 21 counts; a blade count going from 3 to 4 does not. The stored cup
            // is made a bool before it is compared.
            const bool changed = old.real(0) != propeller.pitch || (old.integer(1) != 0) != propeller.cupped;
            Statement update(m_impl->db,
                             "UPDATE propeller SET label = ?2, maker = ?3, model = ?4, diameter = ?5, pitch = ?6, "
                             "blades = ?7, cupped = ?8, notes = ?9 WHERE id = ?1");
            update.bind(1, propeller.id)
                .bind(2, propeller.label)
                .bind(3, propeller.maker)
                .bind(4, propeller.model)
                .bind(5, propeller.diameter)
                .bind(6, propeller.pitch)
                .bind(7, propeller.blades)
                .bind(8, propeller.cupped)
                .bind(9, propeller.notes);
            try {
                update.run();
            } catch (const SqlError& error) {
                if (IsUniqueViolation(error))
                    throw Invalid("A propeller labelled " + Quoted(propeller.label) + " already exists");
                throw;
            }
            // Unlike updateSetup, which marks every time because of the throttle range, this marks
            // only together with new run figures: no other propeller field enters the summaries.
            if (changed) {
                m_impl->rederive("r.propeller_id = ?1", propeller.id);
                m_impl->markAllOf("propeller_id", propeller.id);
            }
        });
    });
}

Status TrialLog::deletePropeller(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            Statement label(m_impl->db, "SELECT label FROM propeller WHERE id = ?1");
            label.bind(1, id);
            if (!label.step())
                throw Invalid("The propeller no longer exists");
            // The count and the delete below share one write, and the refusal names the label read
            // above.
            if (const auto has = StillHas(m_impl->db, "propeller_id", m_impl->runsOf("propeller_id", id), id))
                throw Invalid("The propeller " + Quoted(label.text(0)) + *has);
            Statement remove(m_impl->db, "DELETE FROM propeller WHERE id = ?1");
            remove.bind(1, id).run();
        });
    });
}

Status TrialLog::deletePropellerWithRuns(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            // The same order as in deleteSetupWithRuns. The summaries' primary keys begin with the
            // setup, so the separate indexes on propeller_id are what spare these deletes a full
            // scan.
            for (const char* table : {"run_summary", "cruise_summary", "hole_shot"}) {
                Statement rows(m_impl->db, std::string("DELETE FROM ") + table + " WHERE propeller_id = ?1");
                rows.bind(1, id).run();
            }
            Statement runs(m_impl->db, "DELETE FROM run WHERE propeller_id = ?1");
            runs.bind(1, id).run();
            Statement remove(m_impl->db, "DELETE FROM propeller WHERE id = ?1");
            remove.bind(1, id).run();
            // Zero rows means that the delete just above found no propeller with this id.
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The propeller no longer exists");
        });
    });
}

}  // namespace velkaro::triallog
