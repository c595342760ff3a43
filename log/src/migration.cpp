#include "migration.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "connection.h"
#include "failures.h"
#include "log_impl.h"
#include "schema.h"
#include "statement.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velkaro::triallog {

namespace {

namespace fs = std::filesystem;
using Kind = LogFailure::Kind;

void RunMigrations(sqlite3* db, std::int64_t fromVersion)
{
    for (const schema::Migration& migration : schema::kMigrations) {
        if (migration.toVersion <= fromVersion)
            continue;
        Execute(db, migration.sql);
        if (migration.workOutRunsAgain && fromVersion > 0) {
            RederiveRuns(db, "r.id > ?1", 0);
            SummariseEveryPair(db);
        }
    }
    Execute(db, ("PRAGMA user_version = " + std::to_string(schema::kVersion)).c_str());
}

void RollBack(sqlite3* db)
{
    if (sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Made only where nothing is, never through a link, and readable by no one
// the log itself is not readable by.
int CreateCopyFile(const fs::path& copy, const fs::path& original)
{
#ifdef _WIN32
    static_cast<void>(original);
    const int fd = ::_wopen(copy.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return errno;
    ::_close(fd);
#else
    struct stat status {};
    const mode_t mode = ::stat(original.c_str(), &status) == 0 ? (status.st_mode & 0666) : 0600;
    const int fd = ::open(copy.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    ::close(fd);
#endif
    return 0;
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
