#include "file_access.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>  // renameat2
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "resolve_posix.h"

namespace velkaro::files::detail {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An in-place rewrite keeps the old bytes to put back if it fails; an old
// file beyond this is not a plausible alignment and is not held in memory.
constexpr std::size_t kLargestKeptForRestore = 16u << 20;

constexpr std::size_t kReadChunk = std::size_t{64} * 1024;

// How often a save or a load starts again when the file changed under it.
constexpr int kAttempts = 5;

// How long a save waits for a reader's lock before it calls the file busy.
constexpr milliseconds kSaveWaitsForLock{1000};

Problem SaveProblem(int error) { return FromErrno(error, Reason::FolderMissing); }

bool WriteAll(int fd, std::string_view bytes, off_t at)
{
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += n;
    }
    return true;
}

// Appends up to `limit` bytes read from `fd`, from its start, to `out`;
// false on a read error.
bool ReadUpTo(int fd, std::size_t limit, std::string& out)
{
    std::vector<char> chunk(kReadChunk);
    while (out.size() < limit) {
        const ssize_t n =
            ::pread(fd, chunk.data(), std::min(chunk.size(), limit - out.size()), static_cast<off_t>(out.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        out.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return true;
}

// A name for the temporary file that always fits: short, and new.
std::string TemporaryName()
{
    static const char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string name = ".velkaro-";
    for (int i = 0; i < 8; ++i)
        name += kHex[random() % 16];
    return name;
}

// The names of a file's extended attributes; nullopt when they cannot be read.
std::optional<std::vector<std::string>> AttributeNames(const std::function<ssize_t(char*, std::size_t)>& list)
{
    for (int tries = 0; tries < kAttempts; ++tries) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
        std::string buffer(static_cast<std::size_t>(size), '\0');
        const ssize_t n = list(buffer.data(), buffer.size());
        if (n < 0 && errno == ERANGE)
            continue;  // one was added in between
        if (n < 0)
            return std::nullopt;
        buffer.resize(static_cast<std::size_t>(n));
        std::vector<std::string> names;
        for (std::size_t at = 0; at < buffer.size();) {
            const std::size_t end = std::min(buffer.find('\0', at), buffer.size());
            if (end > at)
                names.emplace_back(buffer, at, end - at);
            at = end + 1;
        }
        return names;
    }
    return std::nullopt;
}

std::optional<std::string> AttributeValue(const std::function<ssize_t(char*, std::size_t)>& get)
{
    for (int tries = 0; tries < kAttempts; ++tries) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t n = get(value.data(), value.size());
        if (n < 0 && errno == ERANGE)
            continue;
        if (n < 0)
            return std::nullopt;
        value.resize(static_cast<std::size_t>(n));
        return value;
    }
    return std::nullopt;
}

// Gives the new file exactly the old file's extended attributes: its ACL
// (system.posix_acl_access), user attributes and security labels. What the
// folder made the new file inherit (a default ACL) and the old file lacks is
// taken away, so nobody gains access. False when that cannot be done in
// full; the save then goes in place and the old file keeps them all.
bool CopyAttributes(int oldFile, int newFile)
{
    const auto oldNames =
        AttributeNames([&](char* buffer, std::size_t size) { return ::flistxattr(oldFile, buffer, size); });
    const auto newNames =
        AttributeNames([&](char* buffer, std::size_t size) { return ::flistxattr(newFile, buffer, size); });
    if (!oldNames || !newNames)
        return false;
    for (const std::string& name : *newNames)
        if (std::find(oldNames->begin(), oldNames->end(), name) == oldNames->end() &&
            ::fremovexattr(newFile, name.c_str()) != 0 && errno != ENODATA)
            return false;
    for (const std::string& name : *oldNames) {
        const auto value = AttributeValue(
            [&](char* buffer, std::size_t size) { return ::fgetxattr(oldFile, name.c_str(), buffer, size); });
        if (!value)
            return false;
        const auto present = AttributeValue(
            [&](char* buffer, std::size_t size) { return ::fgetxattr(newFile, name.c_str(), buffer, size); });
        if (present == value)
            continue;  // a label the system gave the new file anyway
        if (::fsetxattr(newFile, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    return true;
}

// Waits up to `until` for the lock. False only when another holder kept it
// all that time; a file system without locks is not waited on.
bool LockBefore(int fd, int operation, Clock::time_point until)
{
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// The new name must survive a power loss too. Syncing needs a folder opened
// for reading: where the user may not read it (0711, 0733) or the file
// system cannot sync folders (EINVAL) there is nothing to confirm.
std::optional<Problem> SyncFolder(int folder)
{
    const Descriptor readable(OpenAt(folder, ".", O_RDONLY | O_DIRECTORY));
    if (!readable.valid())
        return errno == EACCES || errno == EPERM ? std::nullopt
                                                 : std::optional(Problem{Reason::NotConfirmedOnDisk, errno});
    if (::fsync(readable.get()) != 0 && errno != EINVAL)
        return Problem{Reason::NotConfirmedOnDisk, errno};
    return std::nullopt;
}

enum class Route {
    Done,     // finished, or failed for good
    InPlace,  // a replacement is impossible here; rewrite the file itself
    Named,    // the unnamed temporary cannot be given a name; use a named one
    Direct,   // the folder cannot take a new name atomically; create it directly
};

struct Attempt {
    Route route = Route::Done;
    std::optional<Problem> problem;
};

Attempt Finished(std::optional<Problem> problem) { return {Route::Done, std::move(problem)}; }

// The file the save replaces: what it is, and a descriptor to read its
// attributes through (-1 where the saver may not read it).
struct Existing {
    struct stat st {};
    int reader = -1;
};

// The new contents before they replace anything. Where the file system
// allows it (O_TMPFILE), the temporary has no name until it is complete, so
// a save ended at any moment leaves nothing behind.
struct Temporary {
    Descriptor fd;
    std::string name;  // empty while it has none
};

Temporary MakeTemporary(int folder, mode_t mode, bool unnamed)
{
    Temporary temporary;
    if (unnamed) {
        temporary.fd = Descriptor(OpenAt(folder, ".", O_TMPFILE | O_WRONLY, mode));
        if (temporary.fd.valid() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return temporary;
    }
    for (int tries = 0; tries < 100; ++tries) {
        temporary.name = TemporaryName();
        temporary.fd = Descriptor(OpenAt(folder, temporary.name.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode));
        if (temporary.fd.valid() || errno != EEXIST)
            break;
    }
    return temporary;
}

bool CannotLinkUnnamed(int error) { return error == ENOENT || error == EPERM || error == EACCES || error == EINVAL; }

// Gives the unnamed temporary the name `name`. Linking an open file by its
// descriptor needs CAP_DAC_READ_SEARCH before Linux 6.10 (ENOENT without
// it); the same link made through /proc/self/fd needs no privilege (the
// example in open(2)). Only where /proc is not mounted does the save fall
// back to a named temporary.
bool LinkUnnamed(const Temporary& temporary, int folder, const std::string& name)
{
    if (::linkat(temporary.fd.get(), "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    const int error = errno;
    struct statfs proc {};
    if (!CannotLinkUnnamed(error) || ::statfs("/proc/self/fd", &proc) != 0 || proc.f_type != PROC_SUPER_MAGIC) {
        errno = error;
        return false;
    }
    std::array<char, 32> self{"/proc/self/fd/"};
    const std::size_t prefix = std::string_view(self.data()).size();
    *std::to_chars(self.data() + prefix, self.data() + self.size() - 1, temporary.fd.get()).ptr = '\0';
    return ::linkat(AT_FDCWD, self.data(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A new file: the temporary takes the name only where nothing stands there.
Attempt CommitNew(int folder, Temporary& temporary, const std::string& name)
{
    if (temporary.name.empty()) {
        if (LinkUnnamed(temporary, folder, name))
            return Finished(SyncFolder(folder));
        const int error = errno;
        if (CannotLinkUnnamed(error))
            return {Route::Named, std::nullopt};
        return Finished(error == EEXIST ? Problem{Reason::ChangedWhileSaving, error} : SaveProblem(error));
    }
    if (::renameat2(folder, temporary.name.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0)
        return Finished(SyncFolder(folder));
    int error = errno;
    // A file system without the flag: a new hard link refuses an existing name too.
    if ((error == EINVAL || error == ENOSYS) &&
        ::linkat(folder, temporary.name.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(folder, temporary.name.c_str(), 0);
        return Finished(SyncFolder(folder));
    }
    error = error == EINVAL || error == ENOSYS ? errno : error;
    ::unlinkat(folder, temporary.name.c_str(), 0);
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK)
        return {Route::Direct, std::nullopt};
    return Finished(error == EEXIST ? Problem{Reason::ChangedWhileSaving, error} : SaveProblem(error));
}

// An existing file: renamed over, if the name still holds what the checks
// were made on.
Attempt CommitReplacement(int folder, Temporary& temporary, const std::string& name, const struct stat& old)
{
    if (temporary.name.empty()) {
        bool linked = false;
        for (int tries = 0; tries < 100 && !linked; ++tries) {
            temporary.name = TemporaryName();
            linked = LinkUnnamed(temporary, folder, temporary.name);
            if (!linked && errno != EEXIST)
                break;
        }
        if (!linked)
            return CannotLinkUnnamed(errno) ? Attempt{Route::Named, std::nullopt} : Finished(SaveProblem(errno));
    }
    struct stat now {};
    int error = EAGAIN;
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, old)) {
        if (::renameat(folder, temporary.name.c_str(), folder, name.c_str()) == 0)
            return Finished(SyncFolder(folder));
        error = errno;
    }
    ::unlinkat(folder, temporary.name.c_str(), 0);
    if (error == EXDEV || error == EBUSY || error == EPERM || error == EACCES)
        return {Route::InPlace, std::nullopt};
    return Finished(error == EAGAIN ? Problem{Reason::ChangedWhileSaving, error} : SaveProblem(error));
}

// Owner and group first: changing them may clear the mode's set-id bits.
// The ACL before the mode, so the group bits are its mask throughout and the
// group never gains access, not even for a moment.
bool GiveIdentity(int fd, const Existing& existing)
{
    const struct stat& st = existing.st;
    return existing.reader >= 0 && ::fchown(fd, st.st_uid, st.st_gid) == 0 && CopyAttributes(existing.reader, fd) &&
           ::fchmod(fd, st.st_mode & 07777) == 0;
}

// Writes a new file beside the old one (or in place of none) and renames it
// over. Falls back (Route::InPlace) where the temporary cannot be made into
// the old file: the folder refuses new files, the owner, group or extended
// attributes cannot be given, or the rename is refused (a file mounted on
// its own, a sticky folder).
Attempt ReplaceByRename(const Place& place, const Existing* existing, std::string_view bytes, bool unnamed)
{
    const int folder = place.folder.get();
    Temporary temporary = MakeTemporary(folder, existing ? 0600 : 0666, unnamed);
    if (!temporary.fd.valid()) {
        const int error = errno;
        if (existing && (error == EACCES || error == EPERM || error == EROFS))
            return {Route::InPlace, std::nullopt};
        return Finished(SaveProblem(error));
    }
    const auto drop = [&](Attempt attempt) {
        temporary.fd.close();
        if (!temporary.name.empty())
            ::unlinkat(folder, temporary.name.c_str(), 0);
        return attempt;
    };
    if (existing && !GiveIdentity(temporary.fd.get(), *existing))
        return drop({Route::InPlace, std::nullopt});
    if (!WriteAll(temporary.fd.get(), bytes, 0) || ::fsync(temporary.fd.get()) != 0 ||
        (!temporary.name.empty() && !temporary.fd.close()))
        return drop(Finished(SaveProblem(errno)));
    return existing ? CommitReplacement(folder, temporary, place.name, existing->st)
                    : CommitNew(folder, temporary, place.name);
}

// Removes the file this save created itself, by its folder and name, when
// that name still holds it and it is still the empty regular file it made.
void RemoveMade(int folder, const std::string& name, const struct stat& made)
{
    struct stat there {};
    if (::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(there, made) &&
        S_ISREG(there.st_mode) && there.st_size == 0)
        ::unlinkat(folder, name.c_str(), 0);
}

// A new file in a folder that takes no new name atomically: created under its
// name only if nothing stands there, and counted as made only then.
std::optional<Problem> CreateDirectly(const Place& place, std::string_view bytes, bool& again)
{
    const int folder = place.folder.get();
    Descriptor out(OpenAt(folder, place.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666));
    if (!out.valid()) {
        again = errno == EEXIST;
        return again ? Problem{Reason::ChangedWhileSaving, EEXIST} : SaveProblem(errno);
    }
    struct stat made {};
    if (::fstat(out.get(), &made) == 0 && WriteAll(out.get(), bytes, 0) && ::fsync(out.get()) == 0 && out.close())
        return SyncFolder(folder);
    const Problem problem = SaveProblem(errno);
    // Emptied first, so that the check can tell it from one someone filled.
    if (out.valid() && made.st_ino != 0 && ::ftruncate(out.get(), 0) == 0)
        RemoveMade(folder, place.name, made);
    return problem;
}

Attempt Replace(const Place& place, const Existing* existing, std::string_view bytes, bool& again)
{
    Attempt attempt = ReplaceByRename(place, existing, bytes, true);
    if (attempt.route == Route::Named)
        attempt = ReplaceByRename(place, existing, bytes, false);
    if (attempt.route == Route::Direct)
        return Finished(CreateDirectly(place, bytes, again));
    again = attempt.problem && attempt.problem->reason == Reason::ChangedWhileSaving;
    return attempt;
}

// Puts the old size, and the old bytes where any were overwritten, back
// after a failed rewrite; false when that failed too.
bool Restore(int fd, const std::optional<std::string>& old, off_t oldSize, bool written)
{
    if (written)
        return old && WriteAll(fd, *old, 0) && ::ftruncate(fd, oldSize) == 0 && ::fsync(fd) == 0;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (st.st_size == oldSize || ::ftruncate(fd, oldSize) == 0);
}

// Opens the existing file itself for the rewrite: never created (the file
// was there a moment ago; one there now is someone else's new file), and
// only when it is still the one that was checked.
Descriptor OpenForRewrite(const Place& place, bool& readable, bool& again, std::optional<Problem>& problem)
{
    constexpr int kFlags = O_NOCTTY | O_NONBLOCK;
    readable = true;
    Descriptor fd(OpenAt(place.folder.get(), place.name.c_str(), O_RDWR | kFlags));
    if (!fd.valid() && errno == EACCES) {
        readable = false;
        fd = Descriptor(OpenAt(place.folder.get(), place.name.c_str(), O_WRONLY | kFlags));
    }
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        again = errno == ENOENT || errno == ELOOP;
        problem = again ? Problem{Reason::ChangedWhileSaving, errno} : SaveProblem(errno);
        return Descriptor();
    }
    if (!SameFile(st, place.entry)) {
        again = true;
        problem = Problem{Reason::ChangedWhileSaving, EAGAIN};
        return Descriptor();
    }
    // Readers wait for this lock, so none sees the file half rewritten.
    if (!LockBefore(fd.get(), LOCK_EX, Clock::now() + kSaveWaitsForLock)) {
        problem = Problem{Reason::FileBusy, EWOULDBLOCK};
        return Descriptor();
    }
    return fd;
}

// Rewrites the file itself. The space is reserved before the first byte
// changes; a file system that cannot reserve it (ext2, NFSv3, some FUSE)
// is written without, and if writing then fails the old bytes and size are
// put back. glibc's posix_fallocate is not used: where the file system
// cannot reserve, it writes to the file itself and may leave it grown.
std::optional<Problem> RewriteInPlace(const Place& place, std::string_view bytes, bool shared, bool& again)
{
    bool readable = true;
    std::optional<Problem> refused;
    Descriptor fd = OpenForRewrite(place, readable, again, refused);
    if (!fd.valid())
        return refused;
    // The file as opened, not as the walk saw it: it may have been given a
    // second name since, and what another program appended meanwhile stays
    // when the old size is put back.
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        return SaveProblem(errno);
    if (shared && opened.st_nlink > 1)
        return Problem{Reason::SecondNameInSharedFolder, EMLINK};
    const off_t oldSize = opened.st_size;
    std::optional<std::string> old;
    if (readable && static_cast<std::size_t>(oldSize) <= kLargestKeptForRestore) {
        std::string kept;
        if (ReadUpTo(fd.get(), static_cast<std::size_t>(oldSize), kept) && kept.size() == std::size_t(oldSize))
            old = std::move(kept);
    }
    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > oldSize && ::fallocate(fd.get(), 0, oldSize, newSize - oldSize) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        Problem problem = SaveProblem(errno);
        problem.maybeIncomplete = !Restore(fd.get(), old, oldSize, false);
        return problem;
    }
    if (WriteAll(fd.get(), bytes, 0) && ::ftruncate(fd.get(), newSize) == 0 && ::fsync(fd.get()) == 0 && fd.close())
        return std::nullopt;
    Problem problem = SaveProblem(errno);
    problem.maybeIncomplete = !fd.valid() || !Restore(fd.get(), old, oldSize, true);
    return problem;
}

// An existing file: refused, replaced, or rewritten in place.
std::optional<Problem> SaveExisting(const Place& place, std::string_view bytes, bool& again)
{
    const struct stat& st = place.entry;
    if (!S_ISREG(st.st_mode))
        return Problem{Reason::NotRegularFile};
    if (!MayWriteFileIn(place.folderStat, st))
        return Problem{Reason::ForeignFileInSharedFolder, EACCES};
    if (::faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS) != 0) {
        again = errno == ENOENT;
        return errno == EACCES ? Problem{Reason::WriteProtected, EACCES} : SaveProblem(errno);
    }
    // More than one name: a rename would leave the others with the old bytes,
    // so the file is rewritten in place. Not in a folder others may write,
    // though: anyone there can give any file they may read a second name
    // (where fs.protected_hardlinks is off, even one they may not), and
    // rewriting it in place would put the alignment into that other file.
    // There the name gets a new file of its own, or nothing.
    const bool shared = OthersMayWrite(place.folderStat);
    if (st.st_nlink == 1 || shared) {
        const Descriptor reader(OpenAt(place.folder.get(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
        struct stat opened {};
        const bool same = reader.valid() && ::fstat(reader.get(), &opened) == 0 && SameFile(opened, st);
        const Existing existing{st, same ? reader.get() : -1};
        const Attempt attempt = Replace(place, &existing, bytes, again);
        if (attempt.route == Route::Done)
            return attempt.problem;
    }
    return RewriteInPlace(place, bytes, shared, again);
}

// One try at saving; `again` is set when the path changed under it.
std::optional<Problem> SaveOnce(const fs::path& path, std::string_view bytes, bool& again)
{
    Place place;
    if (std::optional<Problem> problem = Resolve(path, Reason::FolderMissing, place))
        return problem;
    if (place.exists)
        return SaveExisting(place, bytes, again);
    return Replace(place, nullptr, bytes, again).problem;
}

}  // namespace

std::optional<Problem> SaveFile(const fs::path& path, std::string_view bytes)
{
    std::optional<Problem> problem;
    bool again = true;
    for (int attempt = 0; again && attempt < kAttempts; ++attempt) {
        again = false;
        problem = SaveOnce(path, bytes, again);
    }
    return problem;
}

namespace {

// A load never keeps the window waiting longer than this in all, whatever
// it waits for (another program's lock, a file just written).
constexpr milliseconds kLoadWaitsAtMost{250};

// A file changed this recently may still be in the middle of a write; it is
// read again after it has been left alone for kSettle.
constexpr long long kRecentNs = 1'000'000'000LL;
constexpr milliseconds kSettle{50};

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; }

// File systems that keep whole seconds only (ext3, FAT, some network ones)
// stamp a change at the start of its second: a change up to a second later
// leaves the stamps as they were.
long long StampGranularityNs(const struct stat& st)
{
    return st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0 ? 1'000'000'000LL : 0;
}

bool ChangedJustNow(const struct stat& st)
{
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return true;
    return Nanoseconds(now) - Nanoseconds(st.st_ctim) - StampGranularityNs(st) < kRecentNs;
}

bool Unchanged(const struct stat& a, const struct stat& b)
{
    return SameFile(a, b) && a.st_size == b.st_size && Nanoseconds(a.st_mtim) == Nanoseconds(b.st_mtim) &&
           Nanoseconds(a.st_ctim) == Nanoseconds(b.st_ctim);
}

Loaded Failed(Reason reason, int code) { return {{}, Problem{reason, code}}; }
Loaded Failed(int error) { return {{}, FromErrno(error, Reason::FileMissing)}; }

// One read of the whole file, with the file's state before and after it.
struct Reading {
    struct stat before {};
    struct stat after {};
    std::string bytes;
    bool failed = false;
    bool whole = false;
};

Reading ReadOnce(int fd, std::size_t limit)
{
    Reading r;
    r.failed = ::fstat(fd, &r.before) != 0 || !ReadUpTo(fd, limit, r.bytes) || ::fstat(fd, &r.after) != 0;
    r.whole = r.bytes.size() == std::min<std::size_t>(limit, static_cast<std::size_t>(r.after.st_size));
    return r;
}

// One version of the file, or none: a read that races a writer can return
// pieces of two versions, or zeros where it was just cut short. Times and
// size that stay the same around the reads show that nothing was written
// meanwhile; but a writer stamps the times before it copies its bytes, and
// may pause halfway. So a file changed a moment ago is read again once it
// has been left alone a little while. Where the time allowed runs out first,
// the load says it could not be sure.
Loaded ReadOneVersion(int fd, std::size_t limit, Clock::time_point until)
{
    int shortButSteady = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const Reading first = ReadOnce(fd, limit);
        if (first.failed)
            return Failed(errno);
        if (!Unchanged(first.before, first.after))
            continue;
        if (!first.whole) {
            ++shortButSteady;  // steady, yet not as long as its size says
            continue;
        }
        if (!ChangedJustNow(first.after))
            return {first.bytes, std::nullopt};
        if (Clock::now() + kSettle > until)
            return Failed(Reason::MayStillBeWritten, EAGAIN);
        std::this_thread::sleep_for(kSettle);
        const Reading again = ReadOnce(fd, limit);
        if (again.failed)
            return Failed(errno);
        if (Unchanged(first.after, again.after) && again.bytes == first.bytes)
            return {first.bytes, std::nullopt};
    }
    if (shortButSteady == kAttempts)
        return Failed(Reason::SizeIsNotLength, EIO);
    return Failed(Reason::ChangedWhileReading, EAGAIN);
}

}  // namespace

Loaded LoadFile(const fs::path& path, std::size_t limit)
{
    const Clock::time_point until = Clock::now() + kLoadWaitsAtMost;
    Place place;
    if (std::optional<Problem> problem = Resolve(path, Reason::FileMissing, place))
        return {{}, problem};
    if (!place.exists)
        return Failed(Reason::FileMissing, ENOENT);
    // Looked at before it is opened: opening a device or a pipe can wait or
    // act on it.
    if (!S_ISREG(place.entry.st_mode))
        return Failed(Reason::NotRegularFile, 0);
    const Descriptor fd(OpenAt(place.folder.get(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
        return Failed(errno);
    if (!S_ISREG(st.st_mode))
        return Failed(Reason::NotRegularFile, 0);
    if (!SameFile(st, place.entry))
        return Failed(Reason::ChangedWhileReading, EAGAIN);
    // This program rewrites a file in place under an exclusive lock; so do
    // others that lock. Their write is waited for, briefly.
    if (!LockBefore(fd.get(), LOCK_SH, until))
        return Failed(Reason::MayStillBeWritten, EWOULDBLOCK);
    return ReadOneVersion(fd.get(), limit, until);
}

}  // namespace velkaro::files::detail
