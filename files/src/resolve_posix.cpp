#include "resolve_posix.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Every path is resolved once, here, one name at a time: each step opens a
// single name relative to the folder the step before opened, never follows a
// link by itself, and the links met are followed by their text under the
// shared-folder rule. The walk ends with the folder that holds the last name;
// saving and loading do everything afterwards relative to that folder, so
// nobody can send a later step elsewhere by changing the path in between.

namespace velkaro::files::detail {

bool Descriptor::close()
{
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 || ::close(fd) == 0;
}

void Descriptor::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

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

// Where the kernel offers openat2, it refuses links itself and also keeps
// the step inside the folder; elsewhere (older kernels, sandboxes that hide
// the call) O_NOFOLLOW does the same for a single name.
int OpenAt(int folder, const char* name, int flags, mode_t mode)
{
    flags |= O_CLOEXEC | O_NOFOLLOW;
#ifdef SYS_openat2
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    if (std::string_view(name) != "..")
        how.resolve |= RESOLVE_BENEATH;
    const long fd = ::syscall(SYS_openat2, folder, name, &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
        return static_cast<int>(fd);
#endif
    return ::openat(folder, name, flags, mode);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

namespace {

// Looked up in the system's user and group lists; where they cannot be read
// (a static build without the system's name services) the group counts as
// shared, the safe side.
bool IsOwnersPrivateGroup(uid_t owner, gid_t group)
{
    std::vector<char> buffer(16384);
    struct passwd user {};
    struct passwd* foundUser = nullptr;
    if (::getpwuid_r(owner, &user, buffer.data(), buffer.size(), &foundUser) != 0 || !foundUser || user.pw_gid != group)
        return false;
    const std::string ownerName = user.pw_name;
    struct group entry {};
    struct group* foundGroup = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &foundGroup) != 0 || !foundGroup)
        return false;
    return ownerName == entry.gr_name && (!entry.gr_mem || !entry.gr_mem[0]);
}

}  // namespace

bool OthersMayWrite(const struct stat& folder)
{
    if (folder.st_mode & S_IWOTH)
        return true;
    return (folder.st_mode & S_IWGRP) && !IsOwnersPrivateGroup(folder.st_uid, folder.st_gid);
}

bool MayWriteFileIn(const struct stat& folder, const struct stat& file)
{
    const bool sharedLikeTmp = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !sharedLikeTmp || file.st_uid == ::geteuid() || file.st_uid == folder.st_uid;
}

namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path.
constexpr int kMaxLinksFollowed = 40;

// No path the system accepts is longer.
constexpr std::size_t kLongestPath = 4096;

// statfs's flag for a mount that follows no symbolic links (Linux 5.10,
// ST_NOSYMFOLLOW); the C library's headers may not name it yet.
constexpr unsigned long kMountFollowsNoLinks = 0x2000;

// The whole text of the link that `link` (opened O_PATH) is, however long:
// the size the system reports is only a hint (links under /proc report 64).
std::optional<std::string> ReadLink(int link)
{
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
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

// The system protects only sticky folders that everyone may write (and may
// be told not to: fs.protected_symlinks). Here a link in any folder others
// may write is followed only when it belongs to whoever acts or to the
// folder's owner: anyone else who may write there could have planted it.
bool MayFollow(const struct stat& folder, const struct stat& link)
{
    return !OthersMayWrite(folder) || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The names of a path or a link's text. A trailing slash asks for a folder,
// as the system reads it: "x/" is walked as "x/.", so a file x is refused
// and nothing named x is created.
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
    if (!parts.empty() && path.ends_with('/'))
        parts.emplace_back(".");
    return parts;
}

struct Walk {
    Descriptor folder;
    std::deque<std::string> rest;
    int followed = 0;
    Reason whenMissing = Reason::FileMissing;
    // The folder's path as the walk reached it ("/", "" where a relative
    // path starts, "/tmp/shared/"), to name a refused link the user never
    // typed.
    std::string shown;
};

void Enter(std::string& shown, const std::string& name)
{
    if (name != "..") {
        shown += name;
        shown += '/';
    } else if (shown.empty() || shown.ends_with("../")) {
        shown += "../";
    } else if (shown != "/") {
        shown.pop_back();
        shown.erase(shown.rfind('/') + 1);
    }
}

Descriptor OpenStart(bool absolute)
{
    return Descriptor(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// A folder on the way is opened as a folder: that is what makes the system
// mount an automount point (autofs, a mount unit, tracefs under debugfs);
// O_PATH alone looks into the empty folder beneath it. A link or a file
// there is then opened as itself.
Descriptor OpenEntry(int folder, const std::string& name, bool last)
{
    if (!last) {
        Descriptor entry(OpenAt(folder, name.c_str(), O_PATH | O_DIRECTORY));
        if (entry.valid() || (errno != ENOTDIR && errno != ELOOP))
            return entry;
    }
    return Descriptor(OpenAt(folder, name.c_str(), O_PATH));
}

// A link reached only by following another is not in the path the user
// typed; the refusal names it.
Problem Refused(const Walk& walk, const std::string& name, Reason reason, int code)
{
    Problem problem{reason, code};
    if (walk.followed > 1)
        problem.refusedLink = walk.shown + name;
    return problem;
}

// Puts the text of the link `name` (open as `link`), met in walk.folder, in
// front of the rest of the walk, when the rules allow following it.
std::optional<Problem> FollowLink(Walk& walk, const std::string& name, int link, const struct stat& linkStat)
{
    if (++walk.followed > kMaxLinksFollowed)
        return Problem{Reason::SymbolicLinkLoop, ELOOP};
    struct stat here {};
    struct statfs mount {};
    if (::fstat(walk.folder.get(), &here) != 0 || ::fstatfs(walk.folder.get(), &mount) != 0)
        return FromErrno(errno, walk.whenMissing);
    if ((static_cast<unsigned long>(mount.f_flags) & kMountFollowsNoLinks) != 0)
        return Refused(walk, name, Reason::LinksNotFollowedHere, ELOOP);
    if (!MayFollow(here, linkStat))
        return Refused(walk, name, Reason::ForeignLinkInSharedFolder, EACCES);
    // /proc's link to an open file whose names were all removed: its text
    // ("/home/anna/boat.pmd (deleted)") names no file any more.
    if (mount.f_type == PROC_SUPER_MAGIC) {
        struct stat target {};
        if (::fstatat(walk.folder.get(), name.c_str(), &target, 0) == 0 && target.st_nlink == 0)
            return Problem{Reason::FileMissing, ENOENT};
    }
    const std::optional<std::string> text = ReadLink(link);
    if (!text || text->empty())
        return FromErrno(text ? ENOENT : errno, walk.whenMissing);
    std::deque<std::string> more = Components(*text);
    walk.rest.insert(walk.rest.begin(), more.begin(), more.end());
    if (text->starts_with('/')) {
        walk.folder = OpenStart(true);
        walk.shown.assign(1, '/');
    }
    return std::nullopt;
}

std::optional<Problem> Arrive(Walk& walk, std::string name, const struct stat* entry, Place& place)
{
    place.folder = std::move(walk.folder);
    place.name = std::move(name);
    place.exists = entry != nullptr;
    if (entry)
        place.entry = *entry;
    if (::fstat(place.folder.get(), &place.folderStat) != 0)
        return FromErrno(errno, walk.whenMissing);
    return std::nullopt;
}

}  // namespace

std::optional<Problem> Resolve(const fs::path& path, Reason whenMissing, Place& place)
{
    const std::string& text = path.native();
    const bool absolute = text.starts_with('/');
    Walk walk{OpenStart(absolute), Components(text), 0, whenMissing, absolute ? "/" : ""};
    while (!walk.rest.empty()) {
        if (!walk.folder.valid())
            return FromErrno(errno, whenMissing);
        std::string name = std::move(walk.rest.front());
        walk.rest.pop_front();
        if (name == ".")
            continue;
        const bool last = walk.rest.empty() && name != "..";
        Descriptor entry = OpenEntry(walk.folder.get(), name, last);
        struct stat st {};
        if (!entry.valid() && errno == ENOENT && last)
            return Arrive(walk, std::move(name), nullptr, place);
        if (!entry.valid() || ::fstat(entry.get(), &st) != 0)
            return FromErrno(errno, whenMissing);
        if (S_ISLNK(st.st_mode)) {
            if (std::optional<Problem> problem = FollowLink(walk, name, entry.get(), st))
                return problem;
            continue;
        }
        if (last)
            return Arrive(walk, std::move(name), &st, place);
        if (!S_ISDIR(st.st_mode))
            return Problem{Reason::PathNotAFolder, ENOTDIR};
        Enter(walk.shown, name);
        walk.folder = std::move(entry);
    }
    return Problem{Reason::NotRegularFile};  // the path names a folder ("/", "x/..", "x/")
}

}  // namespace velkaro::files::detail
