/*
 * Turns SQLite result codes, errno values and paths into the failure kinds and sentences the log
 * reports. Paths and quoted texts pass through `Printable` on their way into a message.
 * `FailureFor` sorts by the primary result code first, and turns to the extended code, the errno
 * or the folder's permissions only where that code leaves the cause open.
 */
#include "failures.h"

#include <sqlite3.h>

#include <cerrno>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace velkaro::triallog {

namespace {

namespace fs = std::filesystem;
using Kind = LogFailure::Kind;

}  // namespace

std::string PathText(const fs::path& path)
{
    // The characters are of type `char8_t`, which a `std::string` does not take as a whole, so
    // they are copied one by one.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string Printable(std::string_view text)
{
    std::string shown(text);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
            c = '?';
    return shown;
}

std::string Shown(const fs::path& path) { return Printable(PathText(path)); }

LogFailure Invalid(std::string message) { return {Kind::Invalid, std::move(message)}; }

std::string Quoted(std::string_view text) { return "\"" + Printable(text) + "\""; }

bool FolderWritable(const fs::path& file)
{
#ifdef _WIN32
    // Here the folder always counts as writable, so `FailureFor` goes by the errno and the result
    // codes alone.
    static_cast<void>(file);
    return true;
#else
    // The folder that holds the file itself: a link's own folder may be
    // writable while the log it names lies in someone else's.
    std::error_code error;
    fs::path real = fs::canonical(file, error);
    // `canonical` fails for a file that does not exist; the absolute path still gives a folder to
    // ask about.
    if (error)
        real = fs::absolute(file, error);
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");
    return ::access(folder.c_str(), W_OK) == 0;
#endif
}

bool IsReadOnlyErrno(int error) { return error == EACCES || error == EPERM || error == EROFS; }

LogFailure FailureFor(const fs::path& path, int code, int systemErrno)
{
    const std::string name = Shown(path);
    // The low byte is the primary code, so extended codes land in the same case:
    // SQLITE_READONLY_DIRECTORY is 1544, and 1544 & 0xFF is 8, SQLITE_READONLY.
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {Kind::Busy, "The test log " + name + " is busy in another program. Try again in a moment"};
    case SQLITE_FULL:
        return {Kind::DiskFull, "Cannot write the test log " + name + ". The disk is full"};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    // A value longer than the log ever writes, or a statement that ran far
    // longer than any of the log's own: the file holds what the log did not
    // put there.
    case SQLITE_TOOBIG:
    case SQLITE_INTERRUPT:
        return {Kind::Damaged, "The test log " + name + " is damaged or incomplete"};
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        // Asked before the plain read-only case, since a write-protected folder can give the same
        // primary code. SQLITE_CANTOPEN and SQLITE_PERM without such a cause fall through to the
        // general message at the end.
        if (IsReadOnlyErrno(systemErrno) || !FolderWritable(path) || code == SQLITE_READONLY_DIRECTORY)
            return {Kind::ReadOnlyFolder, "Cannot write the test log " + name + ". The folder is write-protected"};
        if ((code & 0xFF) == SQLITE_READONLY)
            return {Kind::ReadOnly, "The test log " + name + " is open read-only"};
        break;
    case SQLITE_IOERR:
        if (code == SQLITE_IOERR_SHORT_READ)  // a page the file says it has is not there
            return {Kind::Damaged, "The test log " + name + " is damaged or incomplete"};
        if (systemErrno == ENOSPC)
            return {Kind::DiskFull, "Cannot write the test log " + name + ". The disk is full"};
        if (systemErrno == EROFS)
            return {Kind::ReadOnlyFolder, "Cannot write the test log " + name + ". The folder is write-protected"};
        break;
    case SQLITE_NOMEM:
        return {Kind::Io, "Not enough memory to work with the test log " + name};
    default:
        break;
    }
    return {Kind::Io, "Cannot read or write the test log " + name};
}

std::string NotALogMessage(const fs::path& path) { return "The file " + Shown(path) + " is not a Velkaro test log"; }

std::string DamagedMessage(const fs::path& path) { return "The test log " + Shown(path) + " is damaged or incomplete"; }

std::string ReadOnlyFolderMessage(const fs::path& path)
{
    return "Cannot write the test log " + Shown(path) + ". The folder is write-protected";
}

}  // namespace velkaro::triallog
