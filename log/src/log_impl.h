#pragma once

// The open test log inside the store (`TrialLog::Impl`): its connection, the
// guard every public call runs in (SQLite's failures and the core's turned
// into a LogFailure, a deadline on each call), the transaction of one user
// action, and the summary rows that transaction keeps up to date. The
// files of the store's calls (opening, setups and propellers, runs, the
// comparison, CSV) all work through it.

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "failures.h"
#include "open_in_process.h"
#include "run_values.h"
#include "statement.h"
#include "untrusted_file.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

// The longest any one call may run: far beyond what the log's own
// statements need on a log of a million runs, so only a file made to keep
// SQLite busy meets it.
inline constexpr auto kCallBudget = std::chrono::seconds(120);

// Works the stored figures out again for the runs `where` selects (with ?1
// bound to `id`), after their setup or propeller changed or the schema
// gained figures.
void RederiveRuns(sqlite3* db, const char* where, RowId id);
// The run_summary and the cruise_summary rows, named as their columns,
// summed from the runs `where` selects (over run r): one row per setup and
// propeller, and per hundred RPM.
std::string SummaryAggregateSql(const std::string& where);
std::string CruiseAggregateSql(const std::string& where);
// Each propeller's clean cruise steps per hundred RPM that have a fuel
// flow, as the core ranks economy on them, by RPM.
std::map<RowId, std::vector<CruiseStep>> CruiseStepsOf(sqlite3* db, RowId setupId, const LikeForLike& filter);
// A new hole shot's row, checked first; its id. One from a track the log
// already holds for the setup is refused in words.
RowId InsertHoleShot(sqlite3* db, const HoleShot& holeShot);
// A propeller's times to plane over its hole shots not set aside, as the
// filter narrows them.
std::vector<double> SecondsToPlane(sqlite3* db, RowId setupId, RowId propellerId, const LikeForLike& filter);
// One summary row from the pair's runs.
void SummarisePair(sqlite3* db, RowId setupId, RowId propellerId);
void SummariseEveryPair(sqlite3* db);

// A new setup's or propeller's row, checked before; its id. A name that
// is taken is refused in words.
RowId InsertSetup(sqlite3* db, const BoatSetup& setup);
RowId InsertPropeller(sqlite3* db, const Propeller& propeller);

struct TrialLog::Impl {
    std::filesystem::path path;
    std::unique_ptr<untrusted::Watch> watch;  // outlives the connection it watches
    sqlite3* db = nullptr;
    bool readOnly = false;
    // Set for good when SQLite has found a damaged page: writing on would
    // build on it.
    mutable bool damaged = false;
    // Listed while the connection has the file itself open.
    std::unique_ptr<OpenInProcess> listed;
    // The (setup, propeller) pairs whose runs changed in this transaction;
    // their summary rows are worked out again before it commits.
    std::set<std::pair<RowId, RowId>> stale;

    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void listWhereTheFileIsOpen();

    LogFailure failureFor(const SqlError& error) const { return FailureFor(path, error.code, error.systemErrno); }

    template <class F>
    auto guarded(F&& action) const -> Outcome<decltype(action())>
    {
        struct Deadline {
            untrusted::Watch* watch;
            explicit Deadline(untrusted::Watch* w) : watch(w)
            {
                if (watch)
                    watch->setDeadline(untrusted::Watch::Clock::now() + kCallBudget);
            }
            ~Deadline()
            {
                if (watch)
                    watch->setDeadline(untrusted::Watch::Clock::time_point::max());
            }
            Deadline(const Deadline&) = delete;
            Deadline& operator=(const Deadline&) = delete;
        } deadline(watch.get());
        try {
            return {action(), std::nullopt};
        } catch (const SqlError& error) {
            const LogFailure failure = failureFor(error);
            if ((error.code & 0xFF) == SQLITE_CORRUPT || (error.code & 0xFF) == SQLITE_NOTADB ||
                error.code == SQLITE_IOERR_SHORT_READ) {
                damaged = true;
                // What was committed stays in the write-ahead log; closing
                // must not write it into the damaged file.
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            }
            return {std::nullopt, failure};
        } catch (const LogFailure& failure) {
            return {std::nullopt, failure};
        } catch (const ArithmeticError& error) {
            return {std::nullopt, Invalid(std::string("The run cannot be worked out: ") + error.what())};
        } catch (const std::bad_alloc&) {
            return {std::nullopt, FailureFor(path, SQLITE_NOMEM, 0)};
        }
    }

    template <class F>
    Status guardedStatus(F&& action) const
    {
        return guarded([&] {
                   action();
                   return true;
               })
            .failure;
    }

    // One user action: all of it is written, or nothing.
    template <class F>
    auto write(F&& action) -> decltype(action())
    {
        if (damaged)
            throw LogFailure{LogFailure::Kind::Damaged, "The test log " + Shown(path) + " is damaged or incomplete"};
        if (readOnly)
            throw LogFailure{LogFailure::Kind::ReadOnly, "The test log " + Shown(path) + " is open read-only"};
        Execute(db, "BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(action())>) {
                action();
                summariseStale();
                Execute(db, "COMMIT");
            } else {
                auto result = action();
                summariseStale();
                Execute(db, "COMMIT");
                return result;
            }
        } catch (...) {
            stale.clear();
            if (sqlite3_get_autocommit(db) == 0)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void summariseStale();
    // Every pair of a setup or of a propeller, after a change to it.
    void markAllOf(const char* column, RowId id);
    void markRun(RowId runId);

    RunContext context(RowId setupId, RowId propellerId) const;
    RowId insertRun(const RunInput& input);
    void keepTrackPasses(RowId runId, const RunInput& run);
    void rederive(const char* where, RowId id) { RederiveRuns(db, where, id); }
    std::int64_t runsOf(const char* column, RowId id) const;
};

// A new run's row; BindRun gives it its kRunValues values.
inline constexpr const char* kInsertRun =
    "INSERT INTO run (date_time, setup_id, propeller_id, engine_rpm, speed_one_way, "
    "speed_other_way, unit, note, two_way_speed, two_way_kmh, theoretical_kmh, slip_percent, "
    "two_way_kmh_exact, slip_exact, slip_without_cup, flagged, set_aside, kind, fuel_flow, fuel_flow_unit, "
    "fuel_flow_lph, people, load_kg, fuel_aboard, fuel_aboard_unit, trim, mounting_hole, water_c, air_c, "
    "wind_kmh, wind_direction, sea_state) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, "
    "?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32)";
inline constexpr int kRunValues = 32;

// Binds a run's readings and the values worked out from them to the
// kRunValues parameters from `first` on, in the order of kInsertRun.
void BindRun(Statement& statement, int first, const RunInput& run, const StoredFigures& figures);

}  // namespace velkaro::triallog
