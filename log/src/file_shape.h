#pragma once

// A test log file before SQLite sees it: what its first bytes say it is
// (a log, a file cut short, something else), and the file made for a new
// log, created only where nothing is.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

// The bytes of SQLite's file header.
inline constexpr std::size_t kHeaderSize = 100;

enum class FileShape { Missing, Empty, NotALog, Truncated, Database, NotAFile, Unreadable };

// Whether a file named as `path` with `suffix` after it holds anything.
bool NonEmptyBeside(const std::filesystem::path& path, const char* suffix);

// Looks at the first bytes only: SQLite must not be let loose on a file that
// is not a log (opening it would roll back its journal or merge its
// write-ahead log into it, and a closing connection would make it one of its
// own), and a file cut short is found here rather than half-way through a
// query.
FileShape ShapeOf(const std::filesystem::path& path);

// What opening found out about the file before SQLite sees it.
struct Prepared {
    FileShape shape = FileShape::Missing;
    bool createdHere = false;  // a failure later removes it again
    bool raced = false;        // another program created it meanwhile
    std::uintmax_t links = 1;  // names of the file
    std::optional<LogFailure> failure{};
};

// Creates the file only where nothing is (never through a link): 0 when
// this call made it, which a failed open may remove again, or the errno.
// `mode` is the file's permission bits on POSIX, less the umask.
int CreateExclusively(const std::filesystem::path& path, unsigned mode = 0666);

// Looks at the file and, where the mode asks for it, creates it.
Prepared PrepareFile(const std::filesystem::path& path, OpenMode mode);

// Removes a file this process created, with what SQLite made beside it.
void RemoveCreated(const std::filesystem::path& path);

}  // namespace velkaro::triallog
