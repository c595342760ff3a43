#include "file_access.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace velkaro::files::detail {

namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path.
constexpr int kMaxLinksFollowed = 40;

// No path the system accepts is longer.
constexpr std::size_t kLongestPath = 4096;

// An in-place rewrite keeps the old bytes to put back if it fails; an old
// file beyond this is not a plausible alignment and is not held in memory.
constexpr std::size_t kLargestKeptForRestore = 16u << 20;

constexpr std::size_t kReadChunk = std::size_t{64} * 1024;

// How often a save or a load starts again when the file changed under it.
constexpr int kAttempts = 5;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closing can report a write that failed late; the caller must know.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
};

// What an error number means here; ENOENT names a missing folder when
// saving and a missing file when loading.
Problem FromErrno(int error, Reason whenMissing)
{
    switch (error) {
    case ENOENT:
        return {whenMissing, error};
    case EACCES:
    case EPERM:
        return {Reason::AccessDenied, error};
    case EROFS:
        return {Reason::ReadOnlyFileSystem, error};
    case ENOSPC:
        return {Reason::DiskFull, error};
#ifdef EDQUOT
    case EDQUOT:
        return {Reason::QuotaExceeded, error};
#endif
    case EFBIG:
        return {Reason::FileTooLarge, error};
    case ELOOP:
        return {Reason::SymbolicLinkLoop, error};
    case ENAMETOOLONG:
        return {Reason::NameTooLong, error};
    case ENOTDIR:
        return {Reason::PathNotAFolder, error};
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return {Reason::NotRegularFile, error};
    case EBUSY:
    case ETXTBSY:
        return {Reason::FileBusy, error};
    case EMFILE:
    case ENFILE:
        return {Reason::TooManyOpenFiles, error};
    case EIO:
        return {Reason::InputOutput, error};
    default:
        return {Reason::Other, error};
    }
}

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

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A link's whole text, however long: the size lstat reports is only a hint
// (links under /proc report 64).
std::optional<std::string> ReadLink(int folder, const char* name)
{
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name, text.data(), text.size());
        if (n < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
        if (text.size() >= kLongestPath) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        text.resize(text.size() * 2);
    }
}

// The system's two protections for folders that everyone may write to and
// only owners may delete from (/tmp): there a link is followed, and an
// existing file opened for writing, only when it belongs to whoever acts or
// to the folder's owner. Applied here too, since a system may switch them
// off (fs.protected_symlinks, fs.protected_regular).
bool IsSharedFolder(const struct stat& folder) { return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH); }

bool MayUse(const struct stat& folder, const struct stat& entry)
{
    return !IsSharedFolder(folder) || entry.st_uid == ::geteuid() || entry.st_uid == folder.st_uid;
}

std::deque<std::string> Components(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        if (end > begin)
            parts.emplace_back(path, begin, end - begin);
        begin = end + 1;
    }
    return parts;
}

// What a walk along a path found at its end.
struct WalkEnd {
    std::optional<Problem> problem;  // a link the shared-folder rule forbids
    bool exists = false;
    struct stat file {};
};

// Walks `path` one name at a time, as the system resolves it, only to check
// every link met in a shared folder. The file itself is opened by the
// system; the walk's end is compared with it, so a path changed in between
// is noticed. Anything the system will report itself (a missing folder, a
// loop) ends the walk without a problem.
WalkEnd CheckLinks(const fs::path& path)
{
    const std::string& text = path.native();
    Descriptor folder(::open(text.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::deque<std::string> rest = Components(text);
    int followed = 0;
    while (folder.valid() && !rest.empty()) {
        const std::string name = std::move(rest.front());
        rest.pop_front();
        if (name == ".")
            continue;
        struct stat entry {};
        if (::fstatat(folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            return {};
        if (S_ISLNK(entry.st_mode)) {
            struct stat here {};
            if (++followed > kMaxLinksFollowed || ::fstat(folder.get(), &here) != 0)
                return {};
            if (!MayUse(here, entry))
                return {Problem{Reason::ForeignLinkInSharedFolder, EACCES}};
            const std::optional<std::string> target = ReadLink(folder.get(), name.c_str());
            if (!target)
                return {};
            std::deque<std::string> more = Components(*target);
            rest.insert(rest.begin(), more.begin(), more.end());
            if (target->starts_with('/'))
                folder = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            continue;
        }
        if (rest.empty())
            return {std::nullopt, true, entry};
        folder = Descriptor(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    }
    // The path ends in a folder ("/", "x/.."): the caller refuses it.
    WalkEnd end;
    end.exists = folder.valid() && ::fstat(folder.get(), &end.file) == 0;
    return end;
}

// The folder and name of an open file, as the system knows them now.
struct Location {
    std::string folder;
    std::string name;
};

std::optional<Location> LocationOf(int fd)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::optional<std::string> path = ReadLink(AT_FDCWD, self.c_str());
    if (!path || !path->starts_with('/'))
        return std::nullopt;
    const std::size_t slash = path->rfind('/');
    Location where{path->substr(0, std::max<std::size_t>(slash, 1)), path->substr(slash + 1)};
    if (where.name.empty())
        return std::nullopt;
    return where;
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
// Attributes the saver cannot see (trusted.* without privilege) are never
// listed, so the save only replaces a file when it is root or when the
// system shows it every attribute it must carry.
bool CopyAttributes(const std::string& oldPath, int newFile)
{
    const auto oldNames =
        AttributeNames([&](char* buffer, std::size_t size) { return ::listxattr(oldPath.c_str(), buffer, size); });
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
            [&](char* buffer, std::size_t size) { return ::getxattr(oldPath.c_str(), name.c_str(), buffer, size); });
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

// The rename that puts a new file in place. Where nothing stood at the name,
// nothing may have come to stand there meanwhile (a link planted to take
// the save elsewhere).
int RenameInto(int folder, const std::string& from, const std::string& to, bool replacing)
{
    if (replacing)
        return ::renameat(folder, from.c_str(), folder, to.c_str());
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: a new hard link refuses an existing name too.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
        ::unlinkat(folder, from.c_str(), 0);
        return 0;
    }
    return -1;
}

enum class Route { Done, InPlace };

struct Attempt {
    Route route = Route::Done;
    std::optional<Problem> problem;
};

// The file the save replaces: what it is, and a path to its attributes.
struct Existing {
    struct stat st {};
    std::string attributePath;  // /proc/self/fd/N of the opened file
};

// A new file of a new short name in `folder`; its name goes to `name`. A new
// alignment gets the usual mode; a replacement starts private and takes the
// old file's mode once it has its owner and attributes.
Descriptor CreateTemporary(int folder, bool replacing, std::string& name)
{
    Descriptor out;
    for (int tries = 0; tries < 100 && !out.valid(); ++tries) {
        name = TemporaryName();
        out = Descriptor(::openat(
            folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, replacing ? 0600 : 0666));
        if (!out.valid() && errno != EEXIST)
            break;
    }
    return out;
}

// Renames the written temporary file to `name`, if that name is still what
// the checks were made on, and syncs the folder.
Attempt Commit(int folder, const std::string& temporary, const std::string& name, const Existing* existing)
{
    struct stat now {};
    const bool present = ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    int error = EAGAIN;
    if (present == (existing != nullptr) && (!existing || SameFile(now, existing->st))) {
        if (RenameInto(folder, temporary, name, existing != nullptr) == 0) {
            // The new name must survive a power loss too; a file system that
            // cannot sync folders at all (EINVAL) has nothing to confirm.
            if (::fsync(folder) != 0 && errno != EINVAL)
                return {Route::Done, Problem{Reason::NotConfirmedOnDisk, errno}};
            return {};
        }
        error = errno;
    }
    ::unlinkat(folder, temporary.c_str(), 0);
    if (existing && (error == EXDEV || error == EBUSY || error == EPERM || error == EACCES))
        return {Route::InPlace, std::nullopt};
    if (error == EAGAIN || error == EEXIST)
        return {Route::Done, Problem{Reason::ChangedWhileSaving, error}};
    return {Route::Done, SaveProblem(error)};
}

// Writes a new file beside the old one and renames it over it. Falls back
// (Route::InPlace) where the temporary file cannot be made into the old one:
// the folder refuses new files, the owner, group or extended attributes
// cannot be given, or the rename is refused (a file mounted on its own, a
// sticky folder).
Attempt ReplaceByRename(int folder, const std::string& name, const Existing* existing, std::string_view bytes)
{
    std::string temporary;
    Descriptor out = CreateTemporary(folder, existing != nullptr, temporary);
    if (!out.valid()) {
        const int error = errno;
        if (existing && (error == EACCES || error == EPERM || error == EROFS))
            return {Route::InPlace, std::nullopt};
        return {Route::Done, SaveProblem(error)};
    }
    const auto drop = [&](Attempt attempt) {
        out.close();
        ::unlinkat(folder, temporary.c_str(), 0);
        return attempt;
    };
    if (existing) {
        // Owner and group first: changing them may clear the mode's set-id
        // bits. The ACL before the mode, so the group bits are its mask
        // throughout and the group never gains access, not even for a moment.
        const struct stat& st = existing->st;
        if (::fchown(out.get(), st.st_uid, st.st_gid) != 0 || !CopyAttributes(existing->attributePath, out.get()) ||
            ::fchmod(out.get(), st.st_mode & 07777) != 0)
            return drop({Route::InPlace, std::nullopt});
    }
    if (!WriteAll(out.get(), bytes, 0) || ::fsync(out.get()) != 0 || !out.close())
        return drop({Route::Done, SaveProblem(errno)});
    return Commit(folder, temporary, name, existing);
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

// Rewrites the file itself. The space is reserved before the first byte
// changes; a file system that cannot reserve it (ext2, NFSv3, some FUSE)
// is written without, and if writing then fails the old bytes and size are
// put back. glibc's posix_fallocate is not used: where the file system
// cannot reserve, it writes to the file itself and may leave it grown.
std::optional<Problem> RewriteInPlace(int folder, const std::string& name, const struct stat& expected,
                                      std::string_view bytes)
{
    // O_CREAT makes the system's fs.protected_regular apply; the file was
    // there a moment ago, so one made now is a stranger's doing.
    constexpr int kFlags = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    bool readable = true;
    Descriptor fd(::openat(folder, name.c_str(), O_RDWR | kFlags, 0600));
    if (!fd.valid() && errno == EACCES) {
        readable = false;
        fd = Descriptor(::openat(folder, name.c_str(), O_WRONLY | kFlags, 0600));
    }
    if (!fd.valid())
        return SaveProblem(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return SaveProblem(errno);
    if (!SameFile(st, expected)) {
        if (S_ISREG(st.st_mode) && st.st_size == 0 && st.st_uid == ::geteuid())
            ::unlinkat(folder, name.c_str(), 0);
        return Problem{Reason::ChangedWhileSaving, EAGAIN};
    }

    std::optional<std::string> old;
    if (readable && static_cast<std::size_t>(st.st_size) <= kLargestKeptForRestore) {
        std::string kept;
        if (ReadUpTo(fd.get(), static_cast<std::size_t>(st.st_size), kept) && kept.size() == std::size_t(st.st_size))
            old = std::move(kept);
    }

    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > st.st_size && ::fallocate(fd.get(), 0, st.st_size, newSize - st.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        Problem problem = SaveProblem(errno);
        problem.maybeIncomplete = !Restore(fd.get(), old, st.st_size, false);
        return problem;
    }
    if (WriteAll(fd.get(), bytes, 0) && ::ftruncate(fd.get(), newSize) == 0 && ::fsync(fd.get()) == 0 && fd.close())
        return std::nullopt;

    Problem problem = SaveProblem(errno);
    problem.maybeIncomplete = !fd.valid() || !Restore(fd.get(), old, st.st_size, true);
    return problem;
}

// A file that does not exist yet: a new one in its folder. `created` is set
// when the target of a dangling link was made for the save.
std::optional<Problem> SaveNew(const fs::path& path, std::string_view bytes, bool& again,
                               std::optional<struct stat>& created)
{
    const fs::path folderPath = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return Problem{Reason::NotRegularFile};
    const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return SaveProblem(errno);
    const WalkEnd walk = CheckLinks(folderPath);
    if (walk.problem)
        return walk.problem;
    struct stat opened {};
    if (::fstat(folder.get(), &opened) != 0)
        return SaveProblem(errno);
    if (!walk.exists || !SameFile(walk.file, opened)) {
        again = true;
        return Problem{Reason::ChangedWhileSaving, EAGAIN};
    }
    struct stat entry {};
    if (::fstatat(folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISLNK(entry.st_mode)) {
            again = true;  // it has just appeared
            return Problem{Reason::ChangedWhileSaving, EAGAIN};
        }
        // A link to a file that does not exist yet. The system creates its
        // target, applying its own link rules; the save then goes over that.
        if (!MayUse(opened, entry))
            return Problem{Reason::ForeignLinkInSharedFolder, EACCES};
        const Descriptor target(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
        struct stat made {};
        if (!target.valid() || ::fstat(target.get(), &made) != 0)
            return SaveProblem(errno);
        created = made;
        again = true;
        return Problem{Reason::ChangedWhileSaving, EAGAIN};
    }
    if (errno != ENOENT)
        return SaveProblem(errno);
    return ReplaceByRename(folder.get(), name, nullptr, bytes).problem;
}

// One try at saving; `again` is set when the path changed under it.
std::optional<Problem> SaveOnce(const fs::path& path, std::string_view bytes, bool& again,
                                std::optional<struct stat>& created)
{
    again = false;
    // The system follows every link, with all of its own rules.
    const Descriptor target(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!target.valid())
        return errno == ENOENT ? SaveNew(path, bytes, again, created) : SaveProblem(errno);
    struct stat st {};
    if (::fstat(target.get(), &st) != 0)
        return SaveProblem(errno);
    const WalkEnd walk = CheckLinks(path);
    if (walk.problem)
        return walk.problem;
    if (!walk.exists || !SameFile(walk.file, st)) {
        again = true;
        return Problem{Reason::ChangedWhileSaving, EAGAIN};
    }
    if (!S_ISREG(st.st_mode))
        return Problem{Reason::NotRegularFile};

    // Work on what was opened: its folder and name as the system has them,
    // checked again to be the same file.
    const std::optional<Location> where = LocationOf(target.get());
    if (!where)
        return Problem{Reason::ChangedWhileSaving, EAGAIN};
    const Descriptor folder(::open(where->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return SaveProblem(errno);
    struct stat there {};
    struct stat folderStat {};
    if (::fstatat(folder.get(), where->name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(there, st) ||
        ::fstat(folder.get(), &folderStat) != 0) {
        again = true;
        return Problem{Reason::ChangedWhileSaving, EAGAIN};
    }
    if (!MayUse(folderStat, st))
        return Problem{Reason::ForeignFileInSharedFolder, EACCES};
    if (::faccessat(folder.get(), where->name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno == EACCES ? Problem{Reason::WriteProtected, EACCES} : SaveProblem(errno);

    // More than one name: a rename would leave the others with the old bytes.
    if (st.st_nlink == 1) {
        const Existing existing{st, "/proc/self/fd/" + std::to_string(target.get())};
        const Attempt attempt = ReplaceByRename(folder.get(), where->name, &existing, bytes);
        if (attempt.route == Route::Done)
            return attempt.problem;
    }
    return RewriteInPlace(folder.get(), where->name, st, bytes);
}

// Removes the empty file a failed save made behind a dangling link.
void RemoveMade(const fs::path& path, const struct stat& made)
{
    const Descriptor target(::open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat st {};
    if (!target.valid() || ::fstat(target.get(), &st) != 0 || !SameFile(st, made) || st.st_size != 0)
        return;
    if (const std::optional<Location> where = LocationOf(target.get())) {
        const Descriptor folder(::open(where->folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat there {};
        if (folder.valid() && ::fstatat(folder.get(), where->name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(there, made))
            ::unlinkat(folder.get(), where->name.c_str(), 0);
    }
}

}  // namespace

std::optional<Problem> SaveFile(const fs::path& path, std::string_view bytes)
{
    std::optional<Problem> problem;
    std::optional<struct stat> created;
    bool again = true;
    for (int attempt = 0; again && attempt < kAttempts; ++attempt)
        problem = SaveOnce(path, bytes, again, created);
    if (problem && problem->reason != Reason::NotConfirmedOnDisk && created)
        RemoveMade(path, *created);
    return problem;
}

namespace {

// A file changed this recently may still be in the middle of a write; it is
// read again after it has been left alone for kSettle.
constexpr long long kRecentNs = 1'000'000'000LL;
constexpr timespec kSettle{0, 50'000'000};

bool ChangedJustNow(const struct stat& st)
{
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return true;
    const long long sinceNs =
        (static_cast<long long>(now.tv_sec) - st.st_ctim.tv_sec) * 1'000'000'000LL + (now.tv_nsec - st.st_ctim.tv_nsec);
    return sinceNs < kRecentNs;
}

bool Unchanged(const struct stat& a, const struct stat& b)
{
    return SameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

Loaded LoadFile(const fs::path& path, std::size_t limit)
{
    const auto failed = [](int error) { return Loaded{{}, FromErrno(error, Reason::FileMissing)}; };
    // Looked at before it is opened: opening a device or a pipe can wait or
    // act on it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return {{}, Problem{Reason::NotRegularFile}};
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return failed(errno);
    // It may have been replaced in between.
    if (::fstat(fd.get(), &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return {{}, Problem{Reason::NotRegularFile}};
    // Programs that lock before writing are waited for by nobody: without
    // the lock the checks below still hold.
    static_cast<void>(::flock(fd.get(), LOCK_SH | LOCK_NB));
    // One version of the file, or none: a read that races a writer can
    // return pieces of two versions, or zeros where it was just cut short.
    // Times and size that stay the same around the reads show that nothing
    // was written meanwhile; but a writer stamps the times before it copies
    // its bytes, and may pause halfway. So a file changed a moment ago is
    // read again once it has been left alone a little while.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        struct stat before {};
        struct stat after {};
        Loaded loaded;
        if (::fstat(fd.get(), &before) != 0 || !ReadUpTo(fd.get(), limit, loaded.bytes) ||
            ::fstat(fd.get(), &after) != 0)
            return failed(errno);
        const bool whole = loaded.bytes.size() == std::min<std::size_t>(limit, static_cast<std::size_t>(after.st_size));
        if (!Unchanged(before, after) || !whole)
            continue;
        if (!ChangedJustNow(after))
            return loaded;
        ::nanosleep(&kSettle, nullptr);
        std::string again;
        struct stat later {};
        if (!ReadUpTo(fd.get(), limit, again) || ::fstat(fd.get(), &later) != 0)
            return failed(errno);
        if (Unchanged(after, later) && again == loaded.bytes)
            return loaded;
    }
    return {{}, Problem{Reason::ChangedWhileReading, EAGAIN}};
}

}  // namespace velkaro::files::detail
