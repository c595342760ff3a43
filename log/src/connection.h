#pragma once

// A connection to a test log file, made the way the log trusts no file:
// SQLite's defensive settings and lowered limits, no checkpoint on close
// until the file is taken as a log. It reads the file in place, as an
// immutable file on a read-only medium, or from a copy of one moment.

#include <sqlite3.h>

#include <filesystem>

#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

// A new connection, or SQLite's code and errno for why there is none.
struct Connection {
    sqlite3* db = nullptr;
    int code = SQLITE_OK;
    int systemErrno = 0;
};

// How the file is read: a snapshot is a copy of the whole file in memory;
// Memory is an empty database in memory, the path unused.
enum class Access { ReadWrite, ReadOnly, Immutable, Snapshot, Memory };

// Whether nothing at all can be written where the file lies (a CD, a
// read-only mount): then no other program can be changing it either.
bool OnReadOnlyMedium(const std::filesystem::path& path);

Connection Connect(const std::filesystem::path& path, Access access, const OpenOptions& options);

}  // namespace velkaro::triallog
