// Opening a test log: the file checked before SQLite sees it, migrated to
// this version, checked again through SQLite, and opened read-only with a
// notice where it must not be written.

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "connection.h"
#include "failures.h"
#include "file_shape.h"
#include "log_impl.h"
#include "migration.h"
#include "schema.h"
#include "statement.h"
#include "untrusted_file.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

namespace fs = std::filesystem;
using Kind = LogFailure::Kind;

// The tables must be there and readable: a file that says it is a log but
// has lost them is damaged.
void CheckTables(sqlite3* db)
{
    for (const char* sql : {"SELECT id, name, engine, gear_ratio, wot_from, wot_to, notes FROM setup LIMIT 1",
                            "SELECT id, label, maker, model, diameter, pitch, blades, cupped, notes "
                            "FROM propeller LIMIT 1",
                            "SELECT id, date_time, setup_id, propeller_id, engine_rpm, speed_one_way, "
                            "speed_other_way, unit, note, two_way_speed, two_way_kmh, theoretical_kmh, "
                            "slip_percent, two_way_kmh_exact, slip_exact, slip_without_cup, flagged, set_aside "
                            "FROM run LIMIT 1",
                            "SELECT setup_id, propeller_id, runs, counted, one_way, flagged, set_aside, "
                            "best_two_way_kmh, sum_two_way_kmh, sum_engine_rpm, sum_slip, sum_slip_without_cup, "
                            "runs_outside_wot FROM run_summary LIMIT 1",
                            "SELECT run_id, way, track_name, pass_number, start_ms, end_ms FROM run_track_pass "
                            "LIMIT 1"}) {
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
            if (!m_opened.readOnly)
                prepareForWriting();
            if (!m_opened.readOnly)
                checkWritable();
            if (m_opened.readOnly)
                readOlderInMemory();
            CheckTables(m_opened.db.get());
        } catch (const LogFailure& failure) {
            return failed(failure);
        } catch (const SqlError& error) {
            try {
                if (readOnlyFallback(error)) {
                    readOlderInMemory();
                    CheckTables(m_opened.db.get());
                    return std::move(m_opened);
                }
            } catch (const LogFailure& failure) {
                return failed(failure);
            } catch (const SqlError& again) {
                return failed(FailureFor(m_path, again.code, again.systemErrno));
            }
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

    // A file of an earlier version that must not be written is read from a
    // copy in memory brought to this version: the tables this version reads
    // are not in the file.
    void readOlderInMemory()
    {
        const std::int64_t version = PragmaValue(m_opened.db.get(), "PRAGMA user_version");
        if (version < 1 || version >= schema::kVersion)
            return;
        sqlite3* memory = MigratedInMemory(m_opened.db.get());
        if (!memory)
            throw LogFailure{Kind::Damaged, DamagedMessage(m_path)};
        m_opened.db.reset(memory);
        m_opened.watch = std::make_unique<untrusted::Watch>(memory);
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
        const std::int64_t version = PragmaValue(db, "PRAGMA user_version");
        if (version == 0) {
            Migrate(db);
        } else if (version < schema::kVersion) {
            try {
                MigrateFile(db, m_path);
            } catch (const LogFailure& failure) {
                if (failure.kind == Kind::Invalid)  // a run this version cannot work out
                    throw LogFailure{Kind::Damaged, DamagedMessage(m_path)};
                becomeReadOnly("The test log " + Shown(m_path) + " was written by an earlier version of Velkaro" +
                               (failure.kind == Kind::DiskFull
                                    ? ", and the disk is too full to update it"
                                    : ", and no copy of it can be kept beside it while it is updated") +
                               ". It is opened read-only");
                return;
            }
        }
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

}  // namespace velkaro::triallog
