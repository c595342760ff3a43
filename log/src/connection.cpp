#include "connection.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "failures.h"
#include "file_shape.h"
#include "open_in_process.h"
#include "untrusted_file.h"

#ifndef _WIN32
#include <sys/statvfs.h>
#endif

namespace velkaro::triallog {

namespace {

namespace fs = std::filesystem;

// "file:/media/cd/boat%23.velkarolog?immutable=1"
std::string ImmutableUri(const fs::path& path)
{
    std::string uri = "file:";
    std::string text = PathText(path);
#ifdef _WIN32
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.size() > 1 && text[1] == ':')
        uri += '/';
#endif
    for (const char c : text) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// The whole file as it was at one moment: read again while its size or
// time changed under the reading.
std::optional<std::string> StableCopy(const fs::path& path)
{
    if (OpenInProcess::Contains(path))  // see ShapeOf
        return std::nullopt;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code error;
        const auto sizeBefore = fs::file_size(path, error);
        const auto timeBefore = fs::last_write_time(path, error);
        std::ifstream in(path, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto sizeAfter = fs::file_size(path, error);
        const auto timeAfter = fs::last_write_time(path, error);
        if (!error && !in.bad() && sizeBefore == sizeAfter && timeBefore == timeAfter && bytes.size() == sizeAfter)
            return bytes;
    }
    return std::nullopt;
}

// A copy of the file in memory, read-only. SQLite reads the file as
// immutable where nothing can change it; where its owner may still write it,
// an immutable reader would mix pages it read before the owner's change with
// pages read after, so the log is read from a copy of one moment instead.
int LoadSnapshot(sqlite3* db, const fs::path& path)
{
    std::optional<std::string> bytes = StableCopy(path);
    if (!bytes)
        return SQLITE_CANTOPEN;
    if (bytes->size() > kHeaderSize)  // the copy has no write-ahead log to go with it
        (*bytes)[18] = (*bytes)[19] = 1;
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes->size()));
    if (!copy)
        return SQLITE_NOMEM;
    std::copy(bytes->begin(), bytes->end(), copy);
    const auto size = static_cast<sqlite3_int64>(bytes->size());
    return sqlite3_deserialize(
        db, "main", copy, size, size, SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
}

}  // namespace

bool OnReadOnlyMedium(const fs::path& path)
{
#ifdef _WIN32
    static_cast<void>(path);
    return false;
#else
    struct statvfs medium {};
    return ::statvfs(path.c_str(), &medium) == 0 && (medium.f_flag & ST_RDONLY) != 0;
#endif
}

Connection Connect(const fs::path& path, Access access, const OpenOptions& options)
{
    Connection connection;
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= access == Access::ReadWrite || access == Access::Snapshot || access == Access::Memory
                 ? SQLITE_OPEN_READWRITE
                 : SQLITE_OPEN_READONLY;
    if (access == Access::Immutable)
        flags |= SQLITE_OPEN_URI;
    const std::string name = access == Access::Immutable                              ? ImmutableUri(path)
                             : access == Access::Snapshot || access == Access::Memory ? std::string(":memory:")
                                                                                      : PathText(path);
    connection.code = sqlite3_open_v2(name.c_str(), &connection.db, flags, nullptr);
    if (connection.code != SQLITE_OK) {
        connection.systemErrno = connection.db ? sqlite3_system_errno(connection.db) : 0;
        sqlite3_close_v2(connection.db);
        connection.db = nullptr;
        return connection;
    }
    sqlite3_extended_result_codes(connection.db, 1);
    sqlite3_busy_timeout(connection.db, options.busyTimeoutMs);
    // A log file may come from anywhere: its schema gets no say over what
    // runs, and it cannot be written but through the tables.
    sqlite3_db_config(connection.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(connection.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(connection.db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(connection.db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Until the file is taken as a log that may be written, closing must not
    // checkpoint the write-ahead log beside it into it.
    sqlite3_db_config(connection.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    untrusted::LowerLimits(connection.db);
    sqlite3_exec(connection.db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    if (access == Access::Snapshot) {
        connection.code = LoadSnapshot(connection.db, path);
        if (connection.code != SQLITE_OK) {
            sqlite3_close_v2(connection.db);
            connection.db = nullptr;
        }
    }
    return connection;
}

}  // namespace velkaro::triallog
