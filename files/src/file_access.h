#pragma once

// Saving and loading whole small files, one implementation per platform
// (file_access_posix.cpp, file_access_windows.cpp). Reasons are the
// program's own, so no library's or system's text reaches the user.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velkaro::files::detail {

enum class Reason {
    NotRegularFile,
    WriteProtected,
    FolderMissing,
    FileMissing,
    AccessDenied,
    ReadOnlyFileSystem,
    DiskFull,
    QuotaExceeded,
    FileTooLarge,
    SymbolicLinkLoop,
    NameTooLong,
    PathNotAFolder,
    FileBusy,
    TooManyOpenFiles,
    InputOutput,
    ForeignLinkInSharedFolder,  // a link another user planted where others may write
    ForeignFileInSharedFolder,  // a file of another user where everyone may write
    LinksNotFollowedHere,       // a link on a mount that follows none (nosymfollow)
    SecondNameInSharedFolder,   // a file with more than one name that cannot be replaced whole
    ChangedWhileSaving,
    ChangedWhileReading,
    MayStillBeWritten,   // a load could not be sure it read one version
    SizeIsNotLength,     // a file the system makes up as it is read (/proc, /sys)
    NotConfirmedOnDisk,  // the new bytes are in place; only their durability is unconfirmed
    Other,
};

struct Problem {
    Reason reason = Reason::Other;
    int code = 0;                  // the system's error number, shown for Reason::Other
    bool maybeIncomplete = false;  // a rewrite in place failed and the old bytes could not be put back
    // A replace stopped half-way and neither copy could be put back under
    // the file's name: where the old and the new bytes are kept instead.
    std::filesystem::path oldKeptAs{};
    std::filesystem::path newKeptAs{};
    // A refused link the path reached only through other links, so that the
    // user can find it.
    std::filesystem::path refusedLink{};
};

// Puts `bytes` into the file `path` names, as WriteAlignmentFile describes.
std::optional<Problem> SaveFile(const std::filesystem::path& path, std::string_view bytes);

struct Loaded {
    std::string bytes;
    std::optional<Problem> problem;
};

// At most `limit` bytes of the regular file `path` names, all of one version
// of it: a file that keeps changing while it is read is reported, not mixed.
Loaded LoadFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace velkaro::files::detail
