#include "migration.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <system_error>

#include "connection.h"
#include "failures.h"
#include "file_shape.h"
#include "log_impl.h"
#include "schema.h"
#include "statement.h"

namespace velkaro::triallog {

namespace {

namespace fs = std::filesystem;
using Kind = LogFailure::Kind;

// "2026-05-23T09:01:10.000Z" -> UTC milliseconds; only the form the track
// import wrote into notes.
std::optional<std::int64_t> NoteTime(const std::string& text)
{
    static const std::regex form(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,3}))?Z$)");
    std::smatch parts;
    if (!std::regex_match(text, parts, form))
        return std::nullopt;
    const auto part = [&](std::size_t i) { return std::stoi(parts[i].str()); };
    const std::chrono::year_month_day day{std::chrono::year{part(1)},
                                          std::chrono::month{static_cast<unsigned>(part(2))},
                                          std::chrono::day{static_cast<unsigned>(part(3))}};
    if (!day.ok() || part(4) > 23 || part(5) > 59 || part(6) > 59)
        return std::nullopt;
    std::string fraction = parts[7].str();
    fraction.resize(3, '0');
    const auto days = std::chrono::sys_days{day}.time_since_epoch().count();
    return ((static_cast<std::int64_t>(days) * 24 + part(4)) * 60 + part(5)) * 60000 +
           static_cast<std::int64_t>(part(6)) * 1000 + std::stoi(fraction);
}

// The runs imported from a GPS track before the log kept their passes said
// so in their note: "GPS track trial.gpx, pass 1 T to T, pass 2 T to T".
// Those passes are kept now, so that importing the track again finds them.
// A note the user has changed is left as it is.
constexpr std::size_t kLongestPassNote = 1000;

void PassesFromNotes(sqlite3* db)
{
    static const std::regex note(R"(^GPS track (.+?)((?:, pass \d{1,9} [^\s,]+ to [^\s,]+){1,2})$)");
    static const std::regex pass(R"(, pass (\d{1,9}) ([^\s,]+) to ([^\s,]+))");
    Statement runs(db, "SELECT id, note FROM run WHERE note LIKE 'GPS track %'");
    Statement insert(db,
                     "INSERT OR IGNORE INTO run_track_pass (run_id, way, track_name, pass_number, start_ms, end_ms) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    while (runs.step()) {
        const std::string text = runs.text(1);
        std::smatch parts;
        // The import wrote a file's name and two passes; a longer note is
        // the user's, and would take the recursive matcher deep.
        if (text.size() > kLongestPassNote || !std::regex_match(text, parts, note))
            continue;
        const std::string name = parts[1].str();
        const std::string list = parts[2].str();
        int way = 1;
        for (auto at = std::sregex_iterator(list.begin(), list.end(), pass); at != std::sregex_iterator();
             ++at, ++way) {
            const std::optional<std::int64_t> start = NoteTime((*at)[2].str());
            const std::optional<std::int64_t> end = NoteTime((*at)[3].str());
            if (!start || !end || *end < *start)
                break;
            insert.bind(1, runs.integer(0))
                .bind(2, way)
                .bind(3, name)
                .bind(4, static_cast<std::int64_t>(std::stoll((*at)[1].str())))
                .bind(5, *start)
                .bind(6, *end);
            insert.run();
            insert.reset();
        }
    }
}

void RunMigrations(sqlite3* db, std::int64_t fromVersion)
{
    for (const schema::Migration& migration : schema::kMigrations)
        if (migration.toVersion > fromVersion)
            Execute(db, migration.sql);
    if (fromVersion > 0)
        for (const schema::Migration& migration : schema::kMigrations)
            if (migration.toVersion > fromVersion && migration.afterwards)
                migration.afterwards(db);
    Execute(db, ("PRAGMA user_version = " + std::to_string(schema::kVersion)).c_str());
}

void RollBack(sqlite3* db)
{
    if (sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Readable by no one the log itself is not readable by.
int CreateCopyFile(const fs::path& copy, const fs::path& original)
{
    std::error_code error;
    const fs::perms perms = fs::status(original, error).permissions();
    return CreateExclusively(copy, error ? 0600U : static_cast<unsigned>(perms & fs::perms::all) & 0666U);
}

// "season.velkarolog" -> "season.version-1.velkarolog", "season.version-1 (2).velkarolog".
fs::path CopyName(const fs::path& path, std::int64_t version, int attempt)
{
    std::string added = ".version-" + std::to_string(version);
    if (attempt > 1)
        added += " (" + std::to_string(attempt) + ")";
    std::u8string file = path.stem().u8string();
    file.append(added.begin(), added.end());
    file += path.extension().u8string();
    fs::path name = path;
    name.replace_filename(file);
    return name;
}

// The file as it was, written beside it through SQLite's backup, which
// reads it through the transaction already open on `db`.
class CopyBeside {
public:
    CopyBeside(sqlite3* db, const fs::path& path, std::int64_t version)
    {
        int created = EEXIST;
        for (int attempt = 1; attempt <= 20 && created == EEXIST; ++attempt) {
            m_path = CopyName(path, version, attempt);
            created = CreateCopyFile(m_path, path);
        }
        if (created != 0)
            throw NoCopy(path, created);
        m_made = true;
        sqlite3* copy = nullptr;
        int rc =
            sqlite3_open_v2(PathText(m_path).c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
            if (backup) {
                sqlite3_backup_step(backup, -1);
                rc = sqlite3_backup_finish(backup);
            } else {
                rc = sqlite3_errcode(copy);
            }
        }
        const int systemErrno = copy ? sqlite3_system_errno(copy) : 0;
        if (sqlite3_close(copy) != SQLITE_OK && rc == SQLITE_OK)
            rc = SQLITE_IOERR;
        if (rc != SQLITE_OK)
            throw NoCopy(path, systemErrno ? systemErrno : EIO);
    }
    ~CopyBeside()
    {
        if (!m_made)
            return;
        std::error_code ignored;
        fs::remove(m_path, ignored);
        fs::remove(fs::path(m_path).concat("-journal"), ignored);
    }
    CopyBeside(const CopyBeside&) = delete;
    CopyBeside& operator=(const CopyBeside&) = delete;

private:
    static LogFailure NoCopy(const fs::path& path, int error)
    {
        if (error == ENOSPC)
            return {Kind::DiskFull, "Cannot write the test log " + Shown(path) + ". The disk is full"};
        if (IsReadOnlyErrno(error))
            return {Kind::ReadOnlyFolder, ReadOnlyFolderMessage(path)};
        return {Kind::Io, "Cannot keep a copy of the test log " + Shown(path) + " while it is updated"};
    }

    fs::path m_path;
    bool m_made = false;
};

}  // namespace

void schema::RunsOfVersion2(sqlite3* db)
{
    RederiveRuns(db, "r.id > ?1", 0);
    SummariseEveryPair(db);
    PassesFromNotes(db);
}

void Migrate(sqlite3* db)
{
    Execute(db, "BEGIN IMMEDIATE");
    try {
        RunMigrations(db, PragmaValue(db, "PRAGMA user_version"));
        Execute(db, "COMMIT");
    } catch (...) {
        RollBack(db);
        throw;
    }
}

// The copy is read through a read transaction, which the first change of
// the migration turns into the write transaction: where another program
// wrote in between, that fails (busy) and nothing is changed.
void MigrateFile(sqlite3* db, const fs::path& path)
{
    Execute(db, "BEGIN DEFERRED");
    try {
        const std::int64_t version = PragmaValue(db, "PRAGMA user_version");
        if (version >= schema::kVersion) {
            Execute(db, "COMMIT");
            return;
        }
        std::optional<CopyBeside> copy;
        if (version > 0)
            copy.emplace(db, path, version);
        RunMigrations(db, version);
        Execute(db, "COMMIT");
    } catch (...) {
        RollBack(db);
        throw;
    }
}

sqlite3* MigratedInMemory(sqlite3* db)
{
    Connection memory = Connect(":memory:", Access::Memory, OpenOptions{});
    if (!memory.db)
        return nullptr;
    sqlite3_backup* backup = sqlite3_backup_init(memory.db, "main", db, "main");
    int rc = SQLITE_ERROR;
    if (backup) {
        sqlite3_backup_step(backup, -1);
        rc = sqlite3_backup_finish(backup);
    }
    try {
        if (rc != SQLITE_OK)
            throw SqlError{rc, 0};
        Execute(memory.db, "PRAGMA foreign_keys = ON");
        Migrate(memory.db);
        Execute(memory.db, "PRAGMA query_only = 1");
    } catch (...) {
        sqlite3_close_v2(memory.db);
        return nullptr;
    }
    return memory.db;
}

}  // namespace velkaro::triallog
