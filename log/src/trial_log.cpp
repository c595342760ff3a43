/*
 * Keeps boat setups, propellers and trial runs in SQLite, and reads them back as lists,
 * comparisons, chart points and CSV. TrialLog's methods run their statements inside
 * m_impl->guarded or guardedStatus, which give back a result or a failure, and do their changes
 * inside m_impl->write. Values worked out from a run are stored beside its input, and run_summary
 * holds sums for a setup and propeller pair. A change to what those depend on must therefore
 * rederive the runs and mark the pairs as stale. The CSV import follows the same path, but checks
 * all lines before it writes the first.
 */
#include "velkaro/log/trial_log.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <system_error>
#include <utility>

#include "connection.h"
#include "csv.h"
#include "failures.h"
#include "file_shape.h"
#include "log_impl.h"
#include "open_in_process.h"
#include "run_values.h"
#include "schema.h"
#include "statement.h"
#include "untrusted_file.h"
#include "velkaro/core/number_text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace velkaro::triallog {

namespace {

namespace fs = std::filesystem;
using Kind = LogFailure::Kind;

}  // namespace
// Export and import both take the separator from here, so a file reads back only with the decimal
// separator it was written with. With ',' as decimal mark the fields are parted by ';', and a
// number such as 12,5 does not contain the character that ends its field.
char CsvFieldSeparator(char decimalSeparator) { return decimalSeparator == ',' ? ';' : ','; }

// ---------------------------------------------------------------------------
// Setups

namespace {

// SetupFrom reads these by position: a column added or moved here must be added or moved there
// too.
constexpr const char* kSetupColumns = "id, name, engine, gear_ratio, wot_from, wot_to, notes";

// The row must stand on a result, that is, step() has just returned true. The two WOT limits keep
// NULL apart from 0, because an empty limit means that side is open.
BoatSetup SetupFrom(const Statement& row)
{
    return {
        row.integer(0), row.text(1), row.text(2), row.real(3), row.optionalReal(4), row.optionalReal(5), row.text(6)};
}

// The order is shared with PropellerFrom, which knows the columns by number only.
constexpr const char* kPropellerColumns = "id, label, maker, model, diameter, pitch, blades, cupped, notes";

Propeller PropellerFrom(const Statement& row)
{
    // cupped is an integer in the table; any value but 0 reads as true.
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

// This is an extended result code, so it matches only on a connection that reports extended codes.
// With plain codes the same failure would arrive as SQLITE_CONSTRAINT, and the callers would pass
// it on as a database error instead of naming the duplicate.
bool IsUniqueViolation(const SqlError& error) { return error.code == SQLITE_CONSTRAINT_UNIQUE; }

}  // namespace

// The id after the name gives the list one fixed order; an empty table gives an empty list, not a
// failure.
Outcome<std::vector<BoatSetup>> TrialLog::setups() const
{
    return m_impl->guarded([&] {
        Statement rows(m_impl->db, std::string("SELECT ") + kSetupColumns + " FROM setup ORDER BY name, id");
        std::vector<BoatSetup> setups;
        while (rows.step())
            setups.push_back(SetupFrom(rows));
        return setups;
    });
}

// An unknown id is a failure with a message, so a caller never gets a setup filled with defaults.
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
        // Checked before write is entered, so a setup with bad values is refused before a
        // statement is prepared.
        CheckSetup(setup);
        return m_impl->write([&] {
            Statement insert(m_impl->db,
                             "INSERT INTO setup (name, engine, gear_ratio, wot_from, wot_to, notes) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            insert.bind(1, setup.name)
                .bind(2, setup.engine)
                .bind(3, setup.gearRatio)
                .bind(4, setup.wotFrom)
                .bind(5, setup.wotTo)
                .bind(6, setup.notes);
            // The insert itself finds a duplicate name, so no separate query is needed beforehand.
            // Only that one error becomes a message for the user; any other is thrown on
            // unchanged.
            try {
                insert.run();
            } catch (const SqlError& error) {
                if (IsUniqueViolation(error))
                    throw Invalid("A setup named " + Quoted(setup.name) + " already exists");
                throw;
            }
            // The row id belongs to the connection, not to the statement: it must be read before
            // anything else is inserted through the same connection.
            return static_cast<RowId>(sqlite3_last_insert_rowid(m_impl->db));
        });
    });
}

Status TrialLog::updateSetup(const BoatSetup& setup)
{
    return m_impl->guardedStatus([&] {
        CheckSetup(setup);
        m_impl->write([&] {
            // The old gear ratio has to be read before the UPDATE overwrites it; the same query
            // finds out whether the setup is still there.
            Statement old(m_impl->db, "SELECT gear_ratio FROM setup WHERE id = ?1");
            old.bind(1, setup.id);
            if (!old.step())
                throw Invalid("The setup no longer exists");
            // An exact comparison is enough, since SQLite gives a stored double back unchanged. An
            // edit of the name or the notes alone leaves this false and spares working out the
            // runs again.
            const bool gearChanged = old.real(0) != setup.gearRatio;
            Statement update(m_impl->db,
                             "UPDATE setup SET name = ?2, engine = ?3, gear_ratio = ?4, wot_from = ?5, "
                             "wot_to = ?6, notes = ?7 WHERE id = ?1");
            update.bind(1, setup.id)
                .bind(2, setup.name)
                .bind(3, setup.engine)
                .bind(4, setup.gearRatio)
                .bind(5, setup.wotFrom)
                .bind(6, setup.wotTo)
                .bind(7, setup.notes);
            try {
                update.run();
            } catch (const SqlError& error) {
                if (IsUniqueViolation(error))
                    throw Invalid("A setup named " + Quoted(setup.name) + " already exists");
                throw;
            }
            // The gear ratio goes into the stored values of each run of this setup, so they are
            // worked out again after the UPDATE, when the new ratio is in the table. The condition
            // uses the alias r for the run table.
            if (gearChanged)
                m_impl->rederive("r.setup_id = ?1", setup.id);
            m_impl->markAllOf("setup_id", setup.id);  // the WOT range may have changed
        });
    });
}

// Deletes a setup only when no run uses it; deleteSetupWithRuns is the call that takes the runs
// along.
Status TrialLog::deleteSetup(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            Statement name(m_impl->db, "SELECT name FROM setup WHERE id = ?1");
            name.bind(1, id);
            if (!name.step())
                throw Invalid("The setup no longer exists");
            // Counted inside the same write as the DELETE, so the number that decides is the one
            // that holds when the row goes. One run gives "still has 1 run", three give "still has
            // 3 runs".
            const std::int64_t runs = m_impl->runsOf("setup_id", id);
            if (runs > 0)
                throw Invalid("The setup " + Quoted(name.text(0)) + " still has " + std::to_string(runs) +
                              (runs == 1 ? " run" : " runs"));
            Statement remove(m_impl->db, "DELETE FROM setup WHERE id = ?1");
            remove.bind(1, id).run();
        });
    });
}

// Removes the setup with its runs and summaries in one write. Nothing needs to be marked as stale,
// because the summary rows themselves are deleted.
Status TrialLog::deleteSetupWithRuns(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            // Summaries and runs refer to the setup, so they go first and the setup last; no row
            // is left pointing at a setup that is gone.
            Statement summary(m_impl->db, "DELETE FROM run_summary WHERE setup_id = ?1");
            summary.bind(1, id).run();
            Statement runs(m_impl->db, "DELETE FROM run WHERE setup_id = ?1");
            runs.bind(1, id).run();
            Statement remove(m_impl->db, "DELETE FROM setup WHERE id = ?1");
            remove.bind(1, id).run();
            // sqlite3_changes counts the rows of the latest statement only, here the DELETE on
            // setup. Another statement in between would make the test look at the wrong count.
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The setup no longer exists");
        });
    });
}

// ---------------------------------------------------------------------------
// Propellers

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

// Reports an unknown id as a failure, as setup() does.
Outcome<Propeller> TrialLog::propeller(RowId id) const
{
    return m_impl->guarded([&] {
        Statement row(m_impl->db, std::string("SELECT ") + kPropellerColumns + " FROM propeller WHERE id = ?1");
        row.bind(1, id);
        if (!row.step())
            throw Invalid("The propeller no longer exists");
        return PropellerFrom(row);
    });
}

// Follows addSetup: values checked first, the row inserted inside write, and a label already in
// use told from other database errors by the insert's own result.
Outcome<RowId> TrialLog::addPropeller(const Propeller& propeller)
{
    return m_impl->guarded([&] {
        CheckPropeller(propeller);
        return m_impl->write([&] {
            Statement insert(m_impl->db,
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
            // Read inside write, straight after the insert, so that it is this propeller's id.
            return static_cast<RowId>(sqlite3_last_insert_rowid(m_impl->db));
        });
    });
}

Status TrialLog::updatePropeller(const Propeller& propeller)
{
    return m_impl->guardedStatus([&] {
        CheckPropeller(propeller);
        m_impl->write([&] {
            Statement old(m_impl->db, "SELECT pitch, cupped FROM propeller WHERE id = ?1");
            old.bind(1, propeller.id);
            if (!old.step())
                throw Invalid("The propeller no longer exists");
            // Of a propeller's fields only pitch and cupped go into a RunContext, so only these
            // two can alter a run's stored values. The stored integer is turned into a bool first,
            // so that it compares with the field by meaning.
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
            // A new label, diameter or blade count leaves runs and summaries as they are. This
            // differs from updateSetup, which marks its pairs each time because the WOT range is
            // not covered by its gear test.
            if (changed) {
                m_impl->rederive("r.propeller_id = ?1", propeller.id);
                m_impl->markAllOf("propeller_id", propeller.id);
            }
        });
    });
}

// Refuses while runs still use the propeller and says how many; the label is read first because
// the message quotes it.
Status TrialLog::deletePropeller(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            Statement label(m_impl->db, "SELECT label FROM propeller WHERE id = ?1");
            label.bind(1, id);
            if (!label.step())
                throw Invalid("The propeller no longer exists");
            const std::int64_t runs = m_impl->runsOf("propeller_id", id);
            if (runs > 0)
                throw Invalid("The propeller " + Quoted(label.text(0)) + " still has " + std::to_string(runs) +
                              (runs == 1 ? " run" : " runs"));
            Statement remove(m_impl->db, "DELETE FROM propeller WHERE id = ?1");
            remove.bind(1, id).run();
        });
    });
}

// The counterpart of deleteSetupWithRuns: dependent rows first, the propeller last, all in one
// write.
Status TrialLog::deletePropellerWithRuns(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            Statement summary(m_impl->db, "DELETE FROM run_summary WHERE propeller_id = ?1");
            summary.bind(1, id).run();
            Statement runs(m_impl->db, "DELETE FROM run WHERE propeller_id = ?1");
            runs.bind(1, id).run();
            Statement remove(m_impl->db, "DELETE FROM propeller WHERE id = ?1");
            remove.bind(1, id).run();
            // Looks at the DELETE on propeller just above; an unknown id removed nothing there and
            // is reported.
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The propeller no longer exists");
        });
    });
}

// ---------------------------------------------------------------------------
// Runs

namespace {

// Everything a run shows, with what its warnings need.
constexpr const char* kRunSelect =
    "SELECT r.id, r.date_time, r.setup_id, r.propeller_id, r.engine_rpm, r.speed_one_way, r.speed_other_way, "
    "r.unit, r.note, r.two_way_speed, r.two_way_kmh, r.theoretical_kmh, r.slip_percent, s.gear_ratio, "
    "s.wot_from, s.wot_to, p.pitch, p.cupped FROM run r JOIN setup s ON s.id = r.setup_id "
    "JOIN propeller p ON p.id = r.propeller_id ";

// Turns one row of kRunSelect into a run. Columns 0 to 12 belong to the run, 13 to 15 come from
// its setup and 16 and 17 from its propeller, so a change to that query must be followed here.
TrialRun RunFrom(const Statement& row)
{
    TrialRun run;
    run.id = row.integer(0);
    // The other-way speed may be NULL, which stands for a run measured in one direction only; read
    // as a plain number it would become a speed of 0.
    run.input = {row.text(1),
                 row.integer(2),
                 row.integer(3),
                 row.real(4),
                 row.real(5),
                 row.optionalReal(6),
                 UnitFromCode(row.integer(7)),
                 row.text(8)};
    run.derived = {row.real(9), row.real(10), row.real(11), row.real(12)};
    // Built from the setup and propeller as they are now, in the field order that Contexts::of
    // also uses.
    const RunContext context{
        row.real(13), row.optionalReal(14), row.optionalReal(15), row.real(16), row.integer(17) != 0};
    // Warnings are not stored but worked out at each read, so a changed WOT range shows at once.
    // The derived values above are taken from the table instead.
    run.warnings = WarningsOf(Evaluate(run.input, context));
    return run;
}

}  // namespace

Outcome<RowId> TrialLog::addRun(const RunInput& run)
{
    return m_impl->guarded([&] { return m_impl->write([&] { return m_impl->insertRun(run); }); });
}

// All runs go in through one write: if insertRun throws for one of them, no ids are returned for
// the others. The ids come in the order of the input, and an empty list gives an empty result.
Outcome<std::vector<RowId>> TrialLog::addRuns(const std::vector<RunInput>& runs)
{
    return m_impl->guarded([&] {
        return m_impl->write([&] {
            std::vector<RowId> ids;
            ids.reserve(runs.size());
            for (const RunInput& run : runs)
                ids.push_back(m_impl->insertRun(run));
            return ids;
        });
    });
}

// Replaces a run's input and its derived values together, so the two never disagree in the table.
Status TrialLog::updateRun(RowId id, const RunInput& input)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            const RunInput run = CheckedRun(input);
            // The context is that of the new setup and propeller, which may differ from the ones
            // the run had so far.
            const RunDerived derived = DerivedOf(run, m_impl->context(run.setupId, run.propellerId));
            // Done before the UPDATE, while the row still holds its old setup and propeller.
            m_impl->markRun(id);
            // The new pair needs a new summary as well. A run moved from setup 1 with propeller 2
            // to setup 1 with propeller 3 changes both summaries; if the pair stays the same, the
            // set keeps it once.
            m_impl->stale.emplace(run.setupId, run.propellerId);
            Statement update(m_impl->db,
                             "UPDATE run SET date_time = ?2, setup_id = ?3, propeller_id = ?4, engine_rpm = ?5, "
                             "speed_one_way = ?6, speed_other_way = ?7, unit = ?8, note = ?9, two_way_speed = ?10, "
                             "two_way_kmh = ?11, theoretical_kmh = ?12, slip_percent = ?13 WHERE id = ?1");
            update.bind(1, id)
                .bind(2, run.dateTime)
                .bind(3, run.setupId)
                .bind(4, run.propellerId)
                .bind(5, run.engineRpm)
                .bind(6, run.speedOneWay)
                .bind(7, run.speedOtherWay)
                .bind(8, UnitCode(run.unit))
                .bind(9, run.note)
                .bind(10, derived.twoWaySpeed)
                .bind(11, derived.twoWayKmh)
                .bind(12, derived.theoreticalKmh)
                .bind(13, derived.slipPercent);
            update.run();
            // Whether the run exists shows only here: an UPDATE on an unknown id succeeds in
            // SQLite and changes no row.
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The run no longer exists");
        });
    });
}

Status TrialLog::deleteRun(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            // Must come before the DELETE, as afterwards the run's row can no longer tell which
            // summary it belonged to.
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

// Gives one page of a setup's runs. A setup without runs, or an offset past the end, gives an
// empty list.
Outcome<std::vector<TrialRun>> TrialLog::runs(RowId setupId, std::int64_t offset, std::int64_t limit, RunOrder order,
                                              bool descending) const
{
    return m_impl->guarded([&] {
        // Only these fixed texts ever enter the statement.
        const char* key = "";
        switch (order) {
        // Date and time is part of the common tail below, so it needs no key of its own.
        case RunOrder::DateTime:
            break;
        case RunOrder::Propeller:
            key = "p.label {}, ";
            break;
        case RunOrder::EngineRpm:
            key = "r.engine_rpm {}, ";
            break;
        // Sorted by the km/h value, so that runs entered in different units are compared on one
        // scale.
        case RunOrder::TwoWaySpeed:
            key = "r.two_way_kmh {}, ";
            break;
        case RunOrder::Slip:
            key = "r.slip_percent {}, ";
            break;
        }
        const std::string direction = descending ? "DESC" : "ASC";
        // The date and the id always end the order. The id is unique, so no two runs tie and a run
        // cannot change its place between two pages.
        std::string orderBy = std::string(key) + "r.date_time {}, r.id {}";
        // SQL has no parameter for a direction, so each {} is replaced by the word. Slip
        // descending becomes "r.slip_percent DESC, r.date_time DESC, r.id DESC". The loop ends
        // because neither word contains {}.
        for (std::size_t at = orderBy.find("{}"); at != std::string::npos; at = orderBy.find("{}"))
            orderBy.replace(at, 2, direction);
        Statement rows(m_impl->db,
                       std::string(kRunSelect) + "WHERE r.setup_id = ?1 ORDER BY " + orderBy + " LIMIT ?2 OFFSET ?3");
        // SQLite takes a negative LIMIT as no limit at all; raised to 0 it gives no rows instead
        // of the whole table.
        rows.bind(1, setupId).bind(2, std::max<std::int64_t>(limit, 0)).bind(3, std::max<std::int64_t>(offset, 0));
        std::vector<TrialRun> runs;
        while (rows.step())
            runs.push_back(RunFrom(rows));
        return runs;
    });
}

// ---------------------------------------------------------------------------
// Comparison and chart

namespace {

// Gives each column as a number, so that one comparison serves them all.
double ComparisonKey(const PropellerComparison& row, ComparisonColumn column)
{
    switch (column) {
    case ComparisonColumn::Label:
        // The same key for every row, which leaves the decision to the label comparison in
        // SortComparison.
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
        // Three steps: 0 when the setup has no WOT range, 1 when the average lies outside it, 2
        // when it lies inside. Ascending order thus starts with the rows that have no answer.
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
        // Only the key follows the direction asked for. With equal keys the labels run upwards
        // even in a descending table, unless the label is the column sorted by.
        if (ka != kb)
            return descending ? ka > kb : ka < kb;
        if (a.label != b.label)
            return (column == ComparisonColumn::Label && descending) ? a.label > b.label : a.label < b.label;
        return a.propellerId < b.propellerId;
    });
}

// Reads a row of the query in compare(), whose columns it knows by position. Speeds arrive in km/h
// and leave in the unit asked for.
PropellerComparison ComparisonFrom(const Statement& rows, SpeedUnit unit)
{
    PropellerComparison row;
    row.propellerId = rows.integer(0);
    row.label = rows.text(1);
    row.runs = rows.integer(2);
    row.bestSpeed = SpeedFromKmh(rows.real(3), unit);
    row.averageSpeed = SpeedFromKmh(rows.real(4), unit);
    // The rounded average is kept, and the range test below uses it too, so the answer agrees with
    // the number shown. With an upper limit of 5800, an average of 5800.4 becomes 5800 and counts
    // as inside.
    row.averageRpm = Store(RoundToInteger(rows.real(5)));
    row.averageSlip = RoundTo2Decimals(rows.real(6));
    const std::optional<double> from = rows.optionalReal(7);
    const std::optional<double> to = rows.optionalReal(8);
    // Left empty when the setup has neither limit. With one limit only that side is tested, and a
    // value equal to a limit is inside.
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
        // Averages come from the sums in run_summary, so no run is read. A propeller without a
        // summary row for this setup does not appear, and a setup without any gives an empty
        // table.
        Statement rows(m_impl->db,
                       "SELECT p.id, p.label, x.runs, x.best_two_way_kmh, x.sum_two_way_kmh / x.runs, "
                       "x.sum_engine_rpm / x.runs, x.sum_slip_percent / x.runs, s.wot_from, s.wot_to, "
                       "x.runs_outside_wot FROM run_summary x JOIN propeller p ON p.id = x.propeller_id "
                       "JOIN setup s ON s.id = x.setup_id WHERE x.setup_id = ?1");
        rows.bind(1, setupId);
        std::vector<PropellerComparison> table;
        while (rows.step())
            table.push_back(ComparisonFrom(rows, unit));
        // Sorted here rather than in SQL, because the rounded and converted values exist only
        // after ComparisonFrom.
        SortComparison(table, column, descending);
        return table;
    });
}

Outcome<std::vector<ChartPoint>> TrialLog::chartPoints(RowId setupId, SpeedUnit unit, std::int64_t offset,
                                                       std::int64_t limit) const
{
    return m_impl->guarded([&] {
        // Ordering by propeller first puts the points of one propeller next to each other, with
        // rising engine speed. The id at the end keeps the order fixed, so pages taken with LIMIT
        // and OFFSET neither repeat nor skip a point while the runs stay unchanged.
        Statement rows(m_impl->db,
                       "SELECT id, propeller_id, engine_rpm, two_way_kmh, slip_percent FROM run "
                       "WHERE setup_id = ?1 ORDER BY propeller_id, engine_rpm, two_way_kmh, slip_percent, id "
                       "LIMIT ?2 OFFSET ?3");
        rows.bind(1, setupId).bind(2, std::max<std::int64_t>(limit, 0)).bind(3, std::max<std::int64_t>(offset, 0));
        std::vector<ChartPoint> points;
        // Speeds stored in km/h are passed on exactly as they are when km/h is asked for; only the
        // other units go through a conversion.
        while (rows.step())
            points.push_back({rows.integer(0),
                              rows.integer(1),
                              rows.real(2),
                              unit == SpeedUnit::Kmh ? rows.real(3) : SpeedFromKmh(rows.real(3), unit),
                              rows.real(4)});
        return points;
    });
}

// ---------------------------------------------------------------------------
// CSV

namespace {

// These names are part of the file format: HeaderColumns compares them letter by letter, so a
// renamed column makes files written earlier unreadable. Their order is that of the fields in
// exportCsv and of the indexes in RecordReader::read.
constexpr std::array<const char*, 11> kCsvColumns = {"Date and time",
                                                     "Setup",
                                                     "Propeller",
                                                     "RPM",
                                                     "Speed one way",
                                                     "Speed other way",
                                                     "Unit",
                                                     "Note",
                                                     "Two-way speed",
                                                     "Theoretical speed km/h",
                                                     "Slip %"};
// The first eight columns are a run's input. The three after them are derived, so the import works
// them out again and ignores what the file says.
constexpr std::size_t kCsvReadColumns = 8;

// A CSV with a bad line: the transaction is rolled back, the lines are listed.
struct ImportRefused {};

// A spreadsheet takes a cell that starts with one of these as a formula, so
// a note such as "=HYPERLINK(...)" would run when the file is opened. Such a
// text is written after an apostrophe, which spreadsheets show as text; the
// import takes the apostrophe off again, so a log's texts come back as they
// were. A text that starts with an apostrophe gets one more for the same
// reason.
constexpr std::string_view kFormulaStarts = "=+-@\t\r'";

// "=A1" becomes "'=A1", and "'x" becomes "''x". Without the second case the import could not tell
// an apostrophe of the text from one added here.
std::string GuardedText(const std::string& text)
{
    return !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos ? "'" + text : text;
}

// Takes off one apostrophe, and only where GuardedText would have put it: "''x" gives "'x", while
// "'abc" typed by hand stays whole. The length test comes first because the second character is
// looked at.
std::string UnguardedText(const std::string& text)
{
    return text.size() > 1 && text.front() == '\'' && kFormulaStarts.find(text[1]) != std::string_view::npos
               ? text.substr(1)
               : text;
}

// Writes the first `columns` names, which must not be more than kCsvColumns holds. The export asks
// for all, the message about a missing header for the ones that are read.
std::string CsvHeader(char fieldSeparator, std::size_t columns)
{
    std::string header;
    for (std::size_t i = 0; i < columns; ++i) {
        if (i > 0)
            header += fieldSeparator;
        header += csv::Field(kCsvColumns[i], fieldSeparator);
    }
    return header;
}

}  // namespace

// Without a setup id it writes the runs of all setups. A choice without runs gives the header line
// alone.
Outcome<std::string> TrialLog::exportCsv(std::optional<RowId> setupId, char decimalSeparator) const
{
    return m_impl->guarded([&] {
        const char separator = CsvFieldSeparator(decimalSeparator);
        std::string out = "\xEF\xBB\xBF" + CsvHeader(separator, kCsvColumns.size()) + "\r\n";
        // A parameter that is not bound counts as NULL in SQLite, so leaving ?1 open makes the
        // first half of the condition true for each run.
        Statement rows(m_impl->db,
                       "SELECT r.date_time, s.name, p.label, r.engine_rpm, r.speed_one_way, r.speed_other_way, "
                       "r.unit, r.note, r.two_way_speed, r.theoretical_kmh, r.slip_percent FROM run r "
                       "JOIN setup s ON s.id = r.setup_id JOIN propeller p ON p.id = r.propeller_id "
                       "WHERE ?1 IS NULL OR r.setup_id = ?1 ORDER BY s.name, r.date_time, r.id");
        if (setupId)
            rows.bind(1, *setupId);
        while (rows.step()) {
            // Only texts are guarded. Numbers are written as they are, since an apostrophe before
            // a negative one would turn it into text. A missing other-way speed becomes an empty
            // field, which the import reads as missing again.
            const std::array<std::string, 11> fields = {GuardedText(rows.text(0)),
                                                        GuardedText(rows.text(1)),
                                                        GuardedText(rows.text(2)),
                                                        WriteNumber(rows.real(3), decimalSeparator),
                                                        WriteNumber(rows.real(4), decimalSeparator),
                                                        rows.isNull(5) ? std::string()
                                                                       : WriteNumber(rows.real(5), decimalSeparator),
                                                        SpeedUnitName(UnitFromCode(rows.integer(6))),
                                                        GuardedText(rows.text(7)),
                                                        WriteNumber(rows.real(8), decimalSeparator),
                                                        WriteNumber(rows.real(9), decimalSeparator),
                                                        WriteNumber(rows.real(10), decimalSeparator)};
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i > 0)
                    out += separator;
                out += csv::Field(fields[i], separator);
            }
            out += "\r\n";
        }
        return out;
    });
}

namespace {

// The header says which columns follow (the derived ones may be left out);
// 0 when the first line is not the header.
std::size_t HeaderColumns(const csv::Parsed& parsed)
{
    if (parsed.records.empty() || parsed.records.front().line != 1)
        return 0;
    const std::vector<std::string>& header = parsed.records.front().fields;
    // The size is compared first, so std::equal cannot run past the end of kCsvColumns. Eleven
    // fields must match all the names, eight the first eight, and any other count is no header.
    for (const std::size_t count : {kCsvColumns.size(), kCsvReadColumns})
        if (header.size() == count && std::equal(header.begin(), header.end(), kCsvColumns.begin()))
            return count;
    return 0;
}

// The query must give the name first and the id second. Names are matched byte by byte, so "Bow"
// and "bow" are two different keys.
std::map<std::string, RowId> IdsByName(sqlite3* db, const char* sql)
{
    std::map<std::string, RowId> ids;
    Statement rows(db, sql);
    while (rows.step())
        ids.emplace(rows.text(0), rows.integer(1));
    return ids;
}

// One CSV line as a run, or every reason it is not one, joined in one entry.
class RecordReader {
public:
    // Both tables are read once here, so a line costs two map lookups and no query. Names added
    // later are not seen, which is why importCsv builds the reader inside its write.
    RecordReader(std::size_t columns, char decimalSeparator, sqlite3* db)
        : m_columns(columns), m_decimal(decimalSeparator), m_setups(IdsByName(db, "SELECT name, id FROM setup")),
          m_propellers(IdsByName(db, "SELECT label, id FROM propeller"))
    {
    }

    // `reasons` must be empty on entry, since any text in it at the end means the line is refused.
    // It returns either a run or at least one reason.
    std::optional<RunInput> read(const csv::Record& record, std::string& reasons) const
    {
        const auto& f = record.fields;
        // A wrong field count or broken text ends the check at once: the fields below are reached
        // by index, and the messages quote them. From there on the reasons are collected, so one
        // pass shows everything wrong with the line.
        if (f.size() != m_columns) {
            reasons =
                "the line has " + std::to_string(f.size()) + " fields; " + std::to_string(m_columns) + " expected";
            return std::nullopt;
        }
        if (!std::all_of(f.begin(), f.end(), [](const std::string& field) { return csv::IsUtf8(field); })) {
            reasons = "the line is not UTF-8 text";
            return std::nullopt;
        }
        // Joins the reasons with "; ", for instance "no setup named ...; the RPM ... is not a
        // number".
        const auto reject = [&](const std::string& reason) { reasons += (reasons.empty() ? "" : "; ") + reason; };
        const auto number = [&](const std::string& field, const char* what) -> std::optional<double> {
            const std::optional<double> value = ReadNumber(field, m_decimal);
            if (!value)
                reject(std::string("the ") + what + " " + Quoted(field) + " is not a number");
            return value;
        };
        // Looked up without the export's apostrophe, so a setup named "-A" is found under its real
        // name. The messages quote the field as it stands in the file.
        const std::string setupName = UnguardedText(f[1]);
        const std::string propellerLabel = UnguardedText(f[2]);
        const auto setup = m_setups.find(setupName);
        const auto propeller = m_propellers.find(propellerLabel);
        if (setup == m_setups.end())
            reject("no setup named " + Quoted(f[1]));
        if (propeller == m_propellers.end())
            reject("no propeller labelled " + Quoted(f[2]));
        const std::optional<double> rpm = number(f[3], "RPM");
        const std::optional<double> oneWay = number(f[4], "speed one way");
        // Empty means that the run has no second direction and is no error, while text that is not
        // a number is.
        const std::optional<double> otherWay = f[5].empty() ? std::nullopt : number(f[5], "speed other way");
        const std::optional<SpeedUnit> unit = SpeedUnitFromName(f[6]);
        if (!unit)
            reject("the unit " + Quoted(f[6]) + " is not km/h, mph or knots");
        // Each value missing above has left a reason, so past this point the optionals hold values
        // and both lookups have found their entry.
        if (!reasons.empty())
            return std::nullopt;
        return RunInput{f[0], setup->second, propeller->second, *rpm, *oneWay, otherWay, *unit, UnguardedText(f[7])};
    }

private:
    std::size_t m_columns;
    char m_decimal;
    std::map<std::string, RowId> m_setups;
    std::map<std::string, RowId> m_propellers;
};

// A reason as it follows a line number: "the RPM must be a number above 0".
std::string AsReason(std::string message)
{
    // tolower is undefined for negative values, and a char above 127 may be negative; hence the
    // detour over unsigned char.
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

// What working out a line's run needs from its setup and propeller, read
// once for the whole import.
class Contexts {
public:
    // Loads the same setup and propeller values that kRunSelect joins to each run, keyed by id.
    explicit Contexts(sqlite3* db)
    {
        Statement setups(db, "SELECT id, gear_ratio, wot_from, wot_to FROM setup");
        while (setups.step())
            m_setups[setups.integer(0)] = {setups.real(1), setups.optionalReal(2), setups.optionalReal(3)};
        Statement propellers(db, "SELECT id, pitch, cupped FROM propeller");
        while (propellers.step())
            m_propellers[propellers.integer(0)] = {propellers.real(1), propellers.integer(2) != 0};
    }

    RunContext of(const RunInput& run) const
    {
        // at() throws on an unknown id. The ids come from RecordReader, which read the same tables
        // in the same write, so each one has its entry.
        const SetupPart& setup = m_setups.at(run.setupId);
        const PropellerPart& propeller = m_propellers.at(run.propellerId);
        return {setup.gearRatio, setup.wotFrom, setup.wotTo, propeller.pitch, propeller.cupped};
    }

private:
    struct SetupPart {
        double gearRatio = 0;
        std::optional<double> wotFrom;
        std::optional<double> wotTo;
    };
    struct PropellerPart {
        double pitch = 0;
        bool cupped = false;
    };
    std::map<RowId, SetupPart> m_setups;
    std::map<RowId, PropellerPart> m_propellers;
};

// The caller gave up: the transaction is rolled back.
struct ImportCancelled {};

// Progress is told every this many lines: often enough for a bar that
// moves, rarely enough to cost nothing.
constexpr std::int64_t kProgressEvery = 2000;

// Every line read and worked out before the first is written, so a bad last
// line costs no writing at all; `derived` gets each good line's values. The
// reasons of the lines that are not runs, in the order of the lines.
std::vector<RejectedLine> CheckLines(const csv::Parsed& parsed, const RecordReader& reader, const Contexts& contexts,
                                     std::vector<RunDerived>& derived, const std::function<void()>& step)
{
    std::vector<RejectedLine> rejected;
    // The parser's own complaints come first; they belong to lines that did not become records.
    for (const csv::Problem& problem : parsed.problems)
        rejected.push_back({problem.line, Printable(problem.reason)});
    // Record 0 is the header. `derived` is indexed like the records, so it must be as long as they
    // are, and its first entry stays unused.
    for (std::size_t r = 1; r < parsed.records.size(); ++r) {
        const csv::Record& record = parsed.records[r];
        std::string reasons;
        const std::optional<RunInput> read = reader.read(record, reasons);
        // CheckedRun and DerivedOf report bad values by throwing. Caught for each line, one bad
        // run adds its entry and the check goes on to the next.
        try {
            if (read) {
                const RunInput run = CheckedRun(*read);
                derived[r] = DerivedOf(run, contexts.of(run));
            } else {
                rejected.push_back({record.line, reasons});
            }
        } catch (const LogFailure& failure) {
            rejected.push_back({record.line, AsReason(failure.message)});
        } catch (const ArithmeticError& error) {
            rejected.push_back({record.line, std::string("the run cannot be worked out: ") + error.what()});
        }
        // Counted for refused lines as well, so progress follows the lines read, not the good
        // ones.
        step();
    }
    // The parser's entries and those of the loop are two separate sequences; sorting merges them.
    // Being stable, it leaves several entries for one line in the order they were found.
    std::stable_sort(
        rejected.begin(), rejected.end(), [](const RejectedLine& a, const RejectedLine& b) { return a.line < b.line; });
    return rejected;
}

// Writes the checked lines through one prepared statement; the pairs whose
// summaries must be worked out again go to `stale`.
void AddLines(sqlite3* db, const csv::Parsed& parsed, const RecordReader& reader,
              const std::vector<RunDerived>& derived, std::set<std::pair<RowId, RowId>>& stale,
              const std::function<void()>& step)
{
    Statement insert(db,
                     "INSERT INTO run (date_time, setup_id, propeller_id, engine_rpm, speed_one_way, "
                     "speed_other_way, unit, note, two_way_speed, two_way_kmh, theoretical_kmh, "
                     "slip_percent) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    for (std::size_t r = 1; r < parsed.records.size(); ++r) {
        std::string unused;
        // Between the two passes only the derived values are kept, so the input is read again
        // here. The result is used without a test, which holds only because importCsv gets here
        // when CheckLines refused nothing.
        const RunInput run = CheckedRun(*reader.read(parsed.records[r], unused));
        const RunDerived& values = derived[r];
        insert.bind(1, run.dateTime)
            .bind(2, run.setupId)
            .bind(3, run.propellerId)
            .bind(4, run.engineRpm)
            .bind(5, run.speedOneWay)
            .bind(6, run.speedOtherWay)
            .bind(7, UnitCode(run.unit))
            .bind(8, run.note)
            .bind(9, values.twoWaySpeed)
            .bind(10, values.twoWayKmh)
            .bind(11, values.theoreticalKmh)
            .bind(12, values.slipPercent);
        insert.run();
        // SQLite refuses to bind to a statement that has run and was not reset. The reset keeps
        // the old values, but each line binds all twelve, with NULL for a missing other-way speed.
        insert.reset();
        // The set holds each pair once, so a thousand lines for the same setup and propeller lead
        // to one summary to work out.
        stale.emplace(run.setupId, run.propellerId);
        step();
    }
}

}  // namespace

ImportOutcome TrialLog::importCsv(std::string_view text, char decimalSeparator, const ImportProgress& progress)
{
    ImportOutcome outcome;
    const char separator = CsvFieldSeparator(decimalSeparator);
    const csv::Parsed parsed = csv::Parse(text, separator);
    const std::size_t columns = HeaderColumns(parsed);
    if (columns == 0) {
        // Without the header nothing can be read safely.
        outcome.rejected = {{1, "the first line must be the header " + Quoted(CsvHeader(separator, kCsvReadColumns))}};
        return outcome;
    }
    // A header was found, so there is at least one record and the count cannot fall below 0. A
    // file with the header alone has no steps and adds no runs.
    const auto lines = static_cast<std::int64_t>(parsed.records.size()) - 1;
    std::int64_t done = 0;
    // Each line is checked, then added: two steps a line.
    const std::function<void()> step = [&] {
        ++done;
        // Besides each full 2000 steps, the very last one is reported. With 1500 lines there are
        // 3000 steps, and progress is called at 2000 and at 3000. A false answer cancels even at
        // the last step, as that still happens inside the write.
        if (progress && (done % kProgressEvery == 0 || done == 2 * lines) && !progress(done, 2 * lines))
            throw ImportCancelled{};
    };
    // A million runs and their three index entries each touch far more
    // pages than SQLite's usual cache holds: spilled and read back again,
    // they would double the import's time. The usual cache comes back after.
    struct LargeCache {
        // Sets the cache size when built and puts it back when destroyed, which covers each way
        // out of the function below. It must not outlive the connection. Copies are ruled out
        // because each would reset the size once more.
        sqlite3* db;
        explicit LargeCache(sqlite3* connection) : db(connection)
        {
            sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        }
        ~LargeCache() { sqlite3_exec(db, "PRAGMA cache_size = -2000", nullptr, nullptr, nullptr); }
        LargeCache(const LargeCache&) = delete;
        LargeCache& operator=(const LargeCache&) = delete;
    } cache(m_impl->db);
    Outcome<std::int64_t> written;
    // ImportRefused and ImportCancelled leave the write as exceptions so that the transaction is
    // undone. Both have to pass through write and guarded to be caught here, where they become an
    // ordinary outcome instead of a failure.
    try {
        written = m_impl->guarded([&] {
            return m_impl->write([&] {
                std::vector<RunDerived> derived(parsed.records.size());
                // Reader, contexts and inserts share one write, so the ids found for the names
                // still hold when the runs are added.
                const RecordReader reader(columns, decimalSeparator, m_impl->db);
                std::vector<RejectedLine> rejected = CheckLines(parsed, reader, Contexts(m_impl->db), derived, step);
                if (!rejected.empty()) {
                    // Moved out before the throw: `outcome` lives outside the write and keeps the
                    // list when the rest is undone.
                    outcome.rejected = std::move(rejected);
                    throw ImportRefused{};
                }
                // Goes straight into the log's own stale set, the one updateRun adds its pairs to.
                AddLines(m_impl->db, parsed, reader, derived, m_impl->stale, step);
                return lines;
            });
        });
    } catch (const ImportRefused&) {
        return outcome;
    } catch (const ImportCancelled&) {
        outcome.cancelled = true;
        return outcome;
    }
    // Reached when the import succeeded or guarded caught a failure. In the second case there is
    // no value, so 0 runs are reported beside the failure.
    outcome.added = written.value.value_or(0);
    outcome.failure = written.failure;
    return outcome;
}

}  // namespace velkaro::triallog
