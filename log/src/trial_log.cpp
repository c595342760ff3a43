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

// ---------------------------------------------------------------------------

// The longest any one call may run: far beyond what the log's own
// statements need on a log of a million runs, so only a file made to keep
// SQLite busy meets it.
constexpr auto kCallBudget = std::chrono::seconds(120);

struct TrialLog::Impl {
    fs::path path;
    std::unique_ptr<untrusted::Watch> watch;  // outlives the connection it watches
    sqlite3* db = nullptr;
    bool readOnly = false;
    // Set for good when SQLite has found a damaged page: writing on would
    // build on it.
    mutable bool damaged = false;
    // Listed while the connection has the file itself open.
    std::unique_ptr<OpenInProcess> listed;

    ~Impl() { sqlite3_close_v2(db); }

    void listWhereTheFileIsOpen()
    {
        const char* file = sqlite3_db_filename(db, "main");
        if (file && *file)
            listed = std::make_unique<OpenInProcess>(path);
    }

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
            throw LogFailure{Kind::Damaged, "The test log " + Shown(path) + " is damaged or incomplete"};
        if (readOnly)
            throw LogFailure{Kind::ReadOnly, "The test log " + Shown(path) + " is open read-only"};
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

    // The (setup, propeller) pairs whose runs changed in this transaction;
    // their summary rows are worked out again before it commits.
    std::set<std::pair<RowId, RowId>> stale;

    void summariseStale()
    {
        for (const auto& [setupId, propellerId] : stale)
            summarise(setupId, propellerId);
        stale.clear();
    }

    // One summary row from the pair's runs, through the covering index: a
    // few thousand index entries at most, whatever the size of the log.
    void summarise(RowId setupId, RowId propellerId)
    {
        Statement remove(db, "DELETE FROM run_summary WHERE setup_id = ?1 AND propeller_id = ?2");
        remove.bind(1, setupId).bind(2, propellerId).run();
        Statement range(db, "SELECT wot_from, wot_to FROM setup WHERE id = ?1");
        range.bind(1, setupId);
        if (!range.step())
            return;
        Statement insert(db,
                         "INSERT INTO run_summary (setup_id, propeller_id, runs, best_two_way_kmh, sum_two_way_kmh, "
                         "sum_engine_rpm, sum_slip_percent, runs_outside_wot) "
                         "SELECT setup_id, propeller_id, count(*), max(two_way_kmh), sum(two_way_kmh), "
                         "sum(engine_rpm), sum(slip_percent), "
                         "sum((?3 IS NOT NULL AND engine_rpm < ?3) OR (?4 IS NOT NULL AND engine_rpm > ?4)) "
                         "FROM run WHERE setup_id = ?1 AND propeller_id = ?2 GROUP BY setup_id, propeller_id");
        insert.bind(1, setupId).bind(2, propellerId).bind(3, range.optionalReal(0)).bind(4, range.optionalReal(1));
        insert.run();
    }

    // Every pair of a setup or of a propeller, after a change to it.
    void markAllOf(const char* column, RowId id)
    {
        Statement pairs(
            db, std::string("SELECT DISTINCT setup_id, propeller_id FROM run_summary WHERE ") + column + " = ?1");
        pairs.bind(1, id);
        while (pairs.step())
            stale.emplace(pairs.integer(0), pairs.integer(1));
    }

    void markRun(RowId runId)
    {
        Statement pair(db, "SELECT setup_id, propeller_id FROM run WHERE id = ?1");
        pair.bind(1, runId);
        if (pair.step())
            stale.emplace(pair.integer(0), pair.integer(1));
    }

    RunContext context(RowId setupId, RowId propellerId) const
    {
        Statement setup(db, "SELECT gear_ratio, wot_from, wot_to FROM setup WHERE id = ?1");
        setup.bind(1, setupId);
        if (!setup.step())
            throw Invalid("The setup of the run does not exist");
        Statement propeller(db, "SELECT pitch, cupped FROM propeller WHERE id = ?1");
        propeller.bind(1, propellerId);
        if (!propeller.step())
            throw Invalid("The propeller of the run does not exist");
        return {
            setup.real(0), setup.optionalReal(1), setup.optionalReal(2), propeller.real(0), propeller.integer(1) != 0};
    }

    RowId insertRun(const RunInput& input)
    {
        const RunInput run = CheckedRun(input);
        const RunDerived derived = DerivedOf(run, context(run.setupId, run.propellerId));
        Statement insert(db,
                         "INSERT INTO run (date_time, setup_id, propeller_id, engine_rpm, speed_one_way, "
                         "speed_other_way, unit, note, two_way_speed, two_way_kmh, theoretical_kmh, slip_percent) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        insert.bind(1, run.dateTime)
            .bind(2, run.setupId)
            .bind(3, run.propellerId)
            .bind(4, run.engineRpm)
            .bind(5, run.speedOneWay)
            .bind(6, run.speedOtherWay)
            .bind(7, UnitCode(run.unit))
            .bind(8, run.note)
            .bind(9, derived.twoWaySpeed)
            .bind(10, derived.twoWayKmh)
            .bind(11, derived.theoreticalKmh)
            .bind(12, derived.slipPercent);
        insert.run();
        stale.emplace(run.setupId, run.propellerId);
        return sqlite3_last_insert_rowid(db);
    }

    // Works the stored values out again for the runs `where` selects, after
    // their setup or propeller changed.
    void rederive(const char* where, RowId id)
    {
        const std::string select =
            std::string("SELECT r.id, r.engine_rpm, r.speed_one_way, r.speed_other_way, r.unit, s.gear_ratio, "
                        "s.wot_from, s.wot_to, p.pitch, p.cupped FROM run r JOIN setup s ON s.id = r.setup_id "
                        "JOIN propeller p ON p.id = r.propeller_id WHERE ") +
            where;
        Statement runs(db, select);
        runs.bind(1, id);
        Statement update(db,
                         "UPDATE run SET two_way_speed = ?2, two_way_kmh = ?3, theoretical_kmh = ?4, "
                         "slip_percent = ?5 WHERE id = ?1");
        while (runs.step()) {
            RunInput run;
            run.engineRpm = runs.real(1);
            run.speedOneWay = runs.real(2);
            run.speedOtherWay = runs.optionalReal(3);
            run.unit = UnitFromCode(runs.integer(4));
            const RunContext context{
                runs.real(5), runs.optionalReal(6), runs.optionalReal(7), runs.real(8), runs.integer(9) != 0};
            const TrialRunResult result = Evaluate(run, context);
            if (result.failure)
                throw Invalid(std::string("A run of it cannot be worked out with these values: ") +
                              result.failure->what());
            update.bind(1, runs.integer(0))
                .bind(2, result.twoWaySpeed)
                .bind(3, result.twoWayKmh)
                .bind(4, result.theoreticalKmh)
                .bind(5, result.slipPercent);
            update.run();
            update.reset();
        }
    }

    std::int64_t runsOf(const char* column, RowId id) const
    {
        Statement count(db, std::string("SELECT coalesce(sum(runs), 0) FROM run_summary WHERE ") + column + " = ?1");
        count.bind(1, id);
        count.step();
        return count.integer(0);
    }
};

namespace {

// ---------------------------------------------------------------------------
// Opening

// Brings a file of ours to the current version, in one transaction, checked
// again inside it: another program may have done it meanwhile.
void Migrate(sqlite3* db)
{
    Execute(db, "BEGIN IMMEDIATE");
    try {
        const std::int64_t version = PragmaValue(db, "PRAGMA user_version");
        for (const schema::Migration& migration : schema::kMigrations)
            if (migration.toVersion > version)
                Execute(db, migration.sql);
        Execute(db, ("PRAGMA user_version = " + std::to_string(schema::kVersion)).c_str());
        Execute(db, "COMMIT");
    } catch (...) {
        if (sqlite3_get_autocommit(db) == 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The tables must be there and readable: a file that says it is a log but
// has lost them is damaged.
void CheckTables(sqlite3* db)
{
    for (const char* sql : {"SELECT id, name, engine, gear_ratio, wot_from, wot_to, notes FROM setup LIMIT 1",
                            "SELECT id, label, maker, model, diameter, pitch, blades, cupped, notes "
                            "FROM propeller LIMIT 1",
                            "SELECT id, date_time, setup_id, propeller_id, engine_rpm, speed_one_way, "
                            "speed_other_way, unit, note, two_way_speed, two_way_kmh, theoretical_kmh, "
                            "slip_percent FROM run LIMIT 1",
                            "SELECT setup_id, propeller_id, runs, best_two_way_kmh, sum_two_way_kmh, sum_engine_rpm, "
                            "sum_slip_percent, runs_outside_wot FROM run_summary LIMIT 1"}) {
        Statement statement(db, sql);
        statement.step();
    }
}

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct Opened {
    std::unique_ptr<untrusted::Watch> watch;  // outlives the connection it watches
    Database db;
    bool readOnly = false;
    std::optional<std::string> notice;
    std::optional<LogFailure> failure;
};

// How long the check of every page at open may take: a log of a season's
// runs is checked whole in a fraction of it; a larger one is checked as far
// as it gets, and SQLite's own checks of each page it reads later do the rest.
constexpr auto kOpenCheckBudget = std::chrono::milliseconds(1500);

constexpr std::array<const char*, 3> kBesideSuffixes = {"-wal", "-shm", "-journal"};

// SQLite's side of opening: a file of ours, at our version (migrated where
// older, read-only where newer, damaged, under two names or not writable),
// ready for writing where it may be written. A file it refuses is left as it
// was: no checkpoint, no rollback, and the files SQLite made beside it
// removed again.
class Opener {
public:
    Opener(const fs::path& path, const OpenOptions& options, const Prepared& prepared)
        : m_path(path), m_options(options), m_prepared(prepared)
    {
        for (std::size_t i = 0; i < kBesideSuffixes.size(); ++i) {
            std::error_code error;
            m_besideBefore[i] = fs::exists(fs::symlink_status(fs::path(path).concat(kBesideSuffixes[i]), error));
        }
    }

    Opened open()
    {
        try {
            connect(Access::ReadWrite);
            if (m_prepared.shape == FileShape::Database) {
                checkOurs();
                if (m_prepared.links > 1)
                    becomeReadOnly("The test log " + Shown(m_path) +
                                   " has more than one name (a hard link), and writing through two names would "
                                   "damage it. It is opened read-only");
            }
            if (!m_opened.readOnly) {
                prepareForWriting();
                checkWritable();
            }
            CheckTables(m_opened.db.get());
        } catch (const LogFailure& failure) {
            return failed(failure);
        } catch (const SqlError& error) {
            if (readOnlyFallback(error))
                return std::move(m_opened);
            return failed(FailureFor(m_path, error.code, error.systemErrno));
        }
        if (!m_opened.readOnly)  // the log's own: its last connection tidies up as usual
            sqlite3_db_config(m_opened.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return std::move(m_opened);
    }

private:
    void connect(Access access)
    {
        m_opened.db.reset();
        m_opened.watch.reset();
        Connection connection = Connect(m_path, access, m_options);
        if (!connection.db)
            throw SqlError{connection.code, connection.systemErrno};
        m_opened.db.reset(connection.db);
        m_opened.watch = std::make_unique<untrusted::Watch>(connection.db);
    }

    // What SQLite reads, through the write-ahead log beside the file: the
    // header's word was checked before, but the log beside it may be
    // another program's.
    void checkOurs()
    {
        sqlite3* db = m_opened.db.get();
        if (PragmaValue(db, "PRAGMA application_id") != schema::kApplicationId)
            throw LogFailure{Kind::NotALog, NotALogMessage(m_path)};
        const std::int64_t version = PragmaValue(db, "PRAGMA user_version");
        if (version < 1)
            throw LogFailure{Kind::Damaged, DamagedMessage(m_path)};
        if (version > schema::kVersion) {
            // Its tables may have changed in ways this version cannot know;
            // reading is all it may do.
            connect(Access::ReadOnly);
            Execute(m_opened.db.get(), "PRAGMA query_only = 1");
            m_opened.readOnly = true;
            m_opened.notice =
                "The test log " + Shown(m_path) + " was written by a newer version of Velkaro. It is opened read-only";
            return;
        }
        if (!untrusted::SchemaIsShipped(db, static_cast<int>(version)))
            throw LogFailure{Kind::Damaged, DamagedMessage(m_path)};
        if (!pagesSound())
            becomeReadOnly(DamagedMessage(m_path) + ". It is opened read-only");
    }

    bool pagesSound()
    {
        m_opened.watch->setDeadline(untrusted::Watch::Clock::now() + kOpenCheckBudget);
        bool sound = true;
        try {
            Statement check(m_opened.db.get(), "PRAGMA quick_check(1)");
            sound = check.step() && check.text(0) == "ok";
        } catch (const SqlError& error) {
            if ((error.code & 0xFF) == SQLITE_INTERRUPT && m_opened.watch->expired())
                sound = true;  // out of time: taken as sound as far as it got
            else if (FailureFor(m_path, error.code, error.systemErrno).kind == Kind::Damaged)
                sound = false;
            else
                throw;
        }
        m_opened.watch->setDeadline(untrusted::Watch::Clock::time_point::max());
        return sound;
    }

    // The connection stays; only reading is allowed through it, and closing
    // it checkpoints nothing.
    void becomeReadOnly(std::string notice)
    {
        if (m_opened.readOnly)
            return;
        Execute(m_opened.db.get(), "PRAGMA query_only = 1");
        m_opened.readOnly = true;
        m_opened.notice = std::move(notice);
    }

    void prepareForWriting()
    {
        sqlite3* db = m_opened.db.get();
        Execute(db, "PRAGMA foreign_keys = ON");
        if (PragmaValue(db, "PRAGMA user_version") < schema::kVersion)
            Migrate(db);
        // The commit that returns is on the disk: a power cut after it loses
        // nothing, not only a killed program.
        Execute(db, "PRAGMA synchronous = FULL");
        Statement journal(db, "PRAGMA journal_mode = WAL");
        journal.step();
    }

    // Whether a write can start: SQLite opens a file it cannot write (a
    // read-only mount, a write-ahead log beside it that belongs to another
    // user) read-only without a word, and every save would then fail.
    void checkWritable()
    {
        sqlite3* db = m_opened.db.get();
        bool writable = sqlite3_db_readonly(db, "main") == 0;
        if (writable) {
            // Busy means another program is writing it: no reason to wait.
            sqlite3_busy_timeout(db, 0);
            const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_busy_timeout(db, m_options.busyTimeoutMs);
            if (rc == SQLITE_OK) {
                Execute(db, "ROLLBACK");
            } else if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) {
                const LogFailure failure = FailureFor(m_path, rc, sqlite3_system_errno(db));
                if (failure.kind != Kind::ReadOnly && failure.kind != Kind::ReadOnlyFolder)
                    throw SqlError{rc, sqlite3_system_errno(db)};
                writable = false;
            }
        }
        if (!writable)
            becomeReadOnly("The test log " + Shown(m_path) + " is write-protected. It is opened read-only");
    }

    // A log of ours in a folder where nothing may be written (a CD, a
    // write-protected share) can still be read.
    bool readOnlyFallback(const SqlError& error)
    {
        const LogFailure failure = FailureFor(m_path, error.code, error.systemErrno);
        if (m_prepared.shape != FileShape::Database ||
            (failure.kind != Kind::ReadOnlyFolder && failure.kind != Kind::ReadOnly))
            return false;
        // Immutable would not see what a write-ahead log beside it holds.
        const bool walBeside = NonEmptyBeside(m_path, "-wal");
        if (!readable(Access::ReadOnly) && (FolderWritable(m_path) || walBeside ||
                                            !readable(OnReadOnlyMedium(m_path) ? Access::Immutable : Access::Snapshot)))
            return false;
        m_opened.readOnly = true;
        m_opened.notice = "The test log " + Shown(m_path) + " is write-protected. It is opened read-only";
        return true;
    }

    bool readable(Access access)
    {
        try {
            connect(access);
            Execute(m_opened.db.get(), "PRAGMA query_only = 1");
            if (PragmaValue(m_opened.db.get(), "PRAGMA application_id") != schema::kApplicationId)
                return false;
            const std::int64_t version = PragmaValue(m_opened.db.get(), "PRAGMA user_version");
            if (version <= schema::kVersion &&
                !untrusted::SchemaIsShipped(m_opened.db.get(), static_cast<int>(version)))
                return false;
            CheckTables(m_opened.db.get());
        } catch (const SqlError&) {
            return false;
        }
        return true;
    }

    Opened failed(LogFailure failure)
    {
        if (failure.kind == Kind::ReadOnly)
            failure = {Kind::ReadOnlyFolder, ReadOnlyFolderMessage(m_path)};
        if (failure.kind == Kind::Damaged && m_prepared.shape != FileShape::Database)
            failure = {Kind::NotALog, NotALogMessage(m_path)};
        m_opened.db.reset();
        m_opened.watch.reset();
        if (m_prepared.createdHere)
            RemoveCreated(m_path);
        else
            removeMadeBeside();
        Opened result;
        result.failure = std::move(failure);
        return result;
    }

    // What the refused connection made beside the file (SQLite makes the
    // write-ahead log and its index to read a file in WAL mode).
    void removeMadeBeside() const
    {
        for (std::size_t i = 0; i < kBesideSuffixes.size(); ++i) {
            std::error_code ignored;
            if (!m_besideBefore[i])
                fs::remove(fs::path(m_path).concat(kBesideSuffixes[i]), ignored);
        }
    }

    const fs::path& m_path;
    const OpenOptions& m_options;
    const Prepared& m_prepared;
    std::array<bool, kBesideSuffixes.size()> m_besideBefore{};
    Opened m_opened;
};

}  // namespace

TrialLog::TrialLog(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
TrialLog::~TrialLog() = default;

const std::filesystem::path& TrialLog::path() const { return m_impl->path; }

bool TrialLog::readOnly() const { return m_impl->readOnly || m_impl->damaged; }

int TrialLog::SchemaVersion() { return schema::kVersion; }

char CsvFieldSeparator(char decimalSeparator) { return decimalSeparator == ',' ? ';' : ','; }

OpenOutcome TrialLog::Open(const std::filesystem::path& path, OpenMode mode, const OpenOptions& options)
{
    OpenOutcome outcome;
    const Prepared prepared = PrepareFile(path, mode);
    if (prepared.failure) {
        outcome.failure = prepared.failure;
        return outcome;
    }
    if (prepared.raced)  // made by another program just now: open it as it is
        return Open(path, mode == OpenMode::CreateNew ? mode : OpenMode::OpenExisting, options);
    Opened opened = Opener(path, options, prepared).open();
    if (opened.failure) {
        outcome.failure = opened.failure;
        return outcome;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->watch = std::move(opened.watch);
    impl->db = opened.db.release();
    impl->readOnly = opened.readOnly;
    impl->listWhereTheFileIsOpen();
    outcome.notice = opened.notice;
    outcome.log.reset(new TrialLog(std::move(impl)));
    return outcome;
}

OpenOutcome TrialLog::anotherConnection() const
{
    OpenOutcome outcome;
    const Connection connection =
        Connect(m_impl->path, m_impl->readOnly ? Access::ReadOnly : Access::ReadWrite, OpenOptions{});
    if (!connection.db) {
        outcome.failure = FailureFor(m_impl->path, connection.code, connection.systemErrno);
        return outcome;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = m_impl->path;
    impl->watch = std::make_unique<untrusted::Watch>(connection.db);
    impl->db = connection.db;
    impl->readOnly = m_impl->readOnly || m_impl->damaged;
    impl->listWhereTheFileIsOpen();
    try {
        Execute(impl->db, impl->readOnly ? "PRAGMA query_only = 1" : "PRAGMA foreign_keys = ON");
        Execute(impl->db, "PRAGMA synchronous = FULL");
    } catch (const SqlError& error) {
        outcome.failure = impl->failureFor(error);
        return outcome;
    }
    if (!impl->readOnly)
        sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    outcome.log.reset(new TrialLog(std::move(impl)));
    return outcome;
}

// ---------------------------------------------------------------------------
// Setups

namespace {

constexpr const char* kSetupColumns = "id, name, engine, gear_ratio, wot_from, wot_to, notes";

BoatSetup SetupFrom(const Statement& row)
{
    return {
        row.integer(0), row.text(1), row.text(2), row.real(3), row.optionalReal(4), row.optionalReal(5), row.text(6)};
}

constexpr const char* kPropellerColumns = "id, label, maker, model, diameter, pitch, blades, cupped, notes";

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

bool IsUniqueViolation(const SqlError& error) { return error.code == SQLITE_CONSTRAINT_UNIQUE; }

}  // namespace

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
            try {
                insert.run();
            } catch (const SqlError& error) {
                if (IsUniqueViolation(error))
                    throw Invalid("A setup named " + Quoted(setup.name) + " already exists");
                throw;
            }
            return static_cast<RowId>(sqlite3_last_insert_rowid(m_impl->db));
        });
    });
}

Status TrialLog::updateSetup(const BoatSetup& setup)
{
    return m_impl->guardedStatus([&] {
        CheckSetup(setup);
        m_impl->write([&] {
            Statement old(m_impl->db, "SELECT gear_ratio FROM setup WHERE id = ?1");
            old.bind(1, setup.id);
            if (!old.step())
                throw Invalid("The setup no longer exists");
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
            Statement name(m_impl->db, "SELECT name FROM setup WHERE id = ?1");
            name.bind(1, id);
            if (!name.step())
                throw Invalid("The setup no longer exists");
            const std::int64_t runs = m_impl->runsOf("setup_id", id);
            if (runs > 0)
                throw Invalid("The setup " + Quoted(name.text(0)) + " still has " + std::to_string(runs) +
                              (runs == 1 ? " run" : " runs"));
            Statement remove(m_impl->db, "DELETE FROM setup WHERE id = ?1");
            remove.bind(1, id).run();
        });
    });
}

Status TrialLog::deleteSetupWithRuns(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            Statement summary(m_impl->db, "DELETE FROM run_summary WHERE setup_id = ?1");
            summary.bind(1, id).run();
            Statement runs(m_impl->db, "DELETE FROM run WHERE setup_id = ?1");
            runs.bind(1, id).run();
            Statement remove(m_impl->db, "DELETE FROM setup WHERE id = ?1");
            remove.bind(1, id).run();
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
            const std::int64_t runs = m_impl->runsOf("propeller_id", id);
            if (runs > 0)
                throw Invalid("The propeller " + Quoted(label.text(0)) + " still has " + std::to_string(runs) +
                              (runs == 1 ? " run" : " runs"));
            Statement remove(m_impl->db, "DELETE FROM propeller WHERE id = ?1");
            remove.bind(1, id).run();
        });
    });
}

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
                 row.text(8)};
    run.derived = {row.real(9), row.real(10), row.real(11), row.real(12)};
    const RunContext context{
        row.real(13), row.optionalReal(14), row.optionalReal(15), row.real(16), row.integer(17) != 0};
    run.warnings = WarningsOf(Evaluate(run.input, context));
    return run;
}

}  // namespace

Outcome<RowId> TrialLog::addRun(const RunInput& run)
{
    return m_impl->guarded([&] { return m_impl->write([&] { return m_impl->insertRun(run); }); });
}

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

Status TrialLog::updateRun(RowId id, const RunInput& input)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
            const RunInput run = CheckedRun(input);
            const RunDerived derived = DerivedOf(run, m_impl->context(run.setupId, run.propellerId));
            m_impl->markRun(id);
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
            if (sqlite3_changes(m_impl->db) == 0)
                throw Invalid("The run no longer exists");
        });
    });
}

Status TrialLog::deleteRun(RowId id)
{
    return m_impl->guardedStatus([&] {
        m_impl->write([&] {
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
        case RunOrder::DateTime:
            break;
        case RunOrder::Propeller:
            key = "p.label {}, ";
            break;
        case RunOrder::EngineRpm:
            key = "r.engine_rpm {}, ";
            break;
        case RunOrder::TwoWaySpeed:
            key = "r.two_way_kmh {}, ";
            break;
        case RunOrder::Slip:
            key = "r.slip_percent {}, ";
            break;
        }
        const std::string direction = descending ? "DESC" : "ASC";
        std::string orderBy = std::string(key) + "r.date_time {}, r.id {}";
        for (std::size_t at = orderBy.find("{}"); at != std::string::npos; at = orderBy.find("{}"))
            orderBy.replace(at, 2, direction);
        Statement rows(m_impl->db,
                       std::string(kRunSelect) + "WHERE r.setup_id = ?1 ORDER BY " + orderBy + " LIMIT ?2 OFFSET ?3");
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

// ---------------------------------------------------------------------------
// CSV

namespace {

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

std::string GuardedText(const std::string& text)
{
    return !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos ? "'" + text : text;
}

std::string UnguardedText(const std::string& text)
{
    return text.size() > 1 && text.front() == '\'' && kFormulaStarts.find(text[1]) != std::string_view::npos
               ? text.substr(1)
               : text;
}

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

Outcome<std::string> TrialLog::exportCsv(std::optional<RowId> setupId, char decimalSeparator) const
{
    return m_impl->guarded([&] {
        const char separator = CsvFieldSeparator(decimalSeparator);
        std::string out = "\xEF\xBB\xBF" + CsvHeader(separator, kCsvColumns.size()) + "\r\n";
        Statement rows(m_impl->db,
                       "SELECT r.date_time, s.name, p.label, r.engine_rpm, r.speed_one_way, r.speed_other_way, "
                       "r.unit, r.note, r.two_way_speed, r.theoretical_kmh, r.slip_percent FROM run r "
                       "JOIN setup s ON s.id = r.setup_id JOIN propeller p ON p.id = r.propeller_id "
                       "WHERE ?1 IS NULL OR r.setup_id = ?1 ORDER BY s.name, r.date_time, r.id");
        if (setupId)
            rows.bind(1, *setupId);
        while (rows.step()) {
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
    for (const std::size_t count : {kCsvColumns.size(), kCsvReadColumns})
        if (header.size() == count && std::equal(header.begin(), header.end(), kCsvColumns.begin()))
            return count;
    return 0;
}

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
    RecordReader(std::size_t columns, char decimalSeparator, sqlite3* db)
        : m_columns(columns), m_decimal(decimalSeparator), m_setups(IdsByName(db, "SELECT name, id FROM setup")),
          m_propellers(IdsByName(db, "SELECT label, id FROM propeller"))
    {
    }

    std::optional<RunInput> read(const csv::Record& record, std::string& reasons) const
    {
        const auto& f = record.fields;
        if (f.size() != m_columns) {
            reasons =
                "the line has " + std::to_string(f.size()) + " fields; " + std::to_string(m_columns) + " expected";
            return std::nullopt;
        }
        if (!std::all_of(f.begin(), f.end(), [](const std::string& field) { return csv::IsUtf8(field); })) {
            reasons = "the line is not UTF-8 text";
            return std::nullopt;
        }
        const auto reject = [&](const std::string& reason) { reasons += (reasons.empty() ? "" : "; ") + reason; };
        const auto number = [&](const std::string& field, const char* what) -> std::optional<double> {
            const std::optional<double> value = ReadNumber(field, m_decimal);
            if (!value)
                reject(std::string("the ") + what + " " + Quoted(field) + " is not a number");
            return value;
        };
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
        const std::optional<double> otherWay = f[5].empty() ? std::nullopt : number(f[5], "speed other way");
        const std::optional<SpeedUnit> unit = SpeedUnitFromName(f[6]);
        if (!unit)
            reject("the unit " + Quoted(f[6]) + " is not km/h, mph or knots");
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
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

// What working out a line's run needs from its setup and propeller, read
// once for the whole import.
class Contexts {
public:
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
    for (const csv::Problem& problem : parsed.problems)
        rejected.push_back({problem.line, Printable(problem.reason)});
    for (std::size_t r = 1; r < parsed.records.size(); ++r) {
        const csv::Record& record = parsed.records[r];
        std::string reasons;
        const std::optional<RunInput> read = reader.read(record, reasons);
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
        step();
    }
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
        insert.reset();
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
    const auto lines = static_cast<std::int64_t>(parsed.records.size()) - 1;
    std::int64_t done = 0;
    // Each line is checked, then added: two steps a line.
    const std::function<void()> step = [&] {
        ++done;
        if (progress && (done % kProgressEvery == 0 || done == 2 * lines) && !progress(done, 2 * lines))
            throw ImportCancelled{};
    };
    // A million runs and their three index entries each touch far more
    // pages than SQLite's usual cache holds: spilled and read back again,
    // they would double the import's time. The usual cache comes back after.
    struct LargeCache {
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
    try {
        written = m_impl->guarded([&] {
            return m_impl->write([&] {
                std::vector<RunDerived> derived(parsed.records.size());
                const RecordReader reader(columns, decimalSeparator, m_impl->db);
                std::vector<RejectedLine> rejected = CheckLines(parsed, reader, Contexts(m_impl->db), derived, step);
                if (!rejected.empty()) {
                    outcome.rejected = std::move(rejected);
                    throw ImportRefused{};
                }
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
    outcome.added = written.value.value_or(0);
    outcome.failure = written.failure;
    return outcome;
}

}  // namespace velkaro::triallog
