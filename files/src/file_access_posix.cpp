#include "file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace velkaro::files::detail {

namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path.
constexpr int kMaxLinksFollowed = 40;

// An in-place rewrite keeps the old bytes to put back if it fails; an old
// file beyond this is not a plausible alignment and is not held in memory.
constexpr std::size_t kLargestKeptForRestore = 16u << 20;

constexpr std::size_t kReadChunk = std::size_t{64} * 1024;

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

// Appends up to `limit` bytes read from `fd` to `out`; false on a read error.
bool ReadUpTo(int fd, std::size_t limit, std::string& out)
{
    std::vector<char> chunk(kReadChunk);
    while (out.size() < limit) {
        const ssize_t n = ::read(fd, chunk.data(), std::min(chunk.size(), limit - out.size()));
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

// The file a path names once symbolic links are followed, the way open()
// would follow them; it need not exist yet.
struct Followed {
    fs::path path;
    std::optional<Problem> problem;
};

Followed FollowLinks(fs::path path)
{
    for (int hop = 0; hop <= kMaxLinksFollowed; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return errno == ENOENT ? Followed{path, std::nullopt} : Followed{path, SaveProblem(errno)};
        if (!S_ISLNK(st.st_mode))
            return {path, std::nullopt};
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return {path, SaveProblem(errno)};
        target.resize(static_cast<std::size_t>(n));
        const fs::path next(target);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return {path, Problem{Reason::SymbolicLinkLoop, ELOOP}};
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

enum class Route { Done, InPlace };

struct Attempt {
    Route route = Route::Done;
    std::optional<Problem> problem;
};

// Writes a new file beside the old one and renames it over it. Falls back
// (Route::InPlace) where the temporary file cannot be made into the old one:
// the folder refuses new files, the owner or group cannot be given, or the
// rename is refused (a file mounted on its own, a sticky folder).
Attempt ReplaceByRename(int folder, const std::string& name, const struct stat* existing, std::string_view bytes)
{
    std::string temporary;
    Descriptor out;
    for (int tries = 0; tries < 100 && !out.valid(); ++tries) {
        temporary = TemporaryName();
        // A new file gets the usual mode; a replacement starts private and
        // takes the old file's mode below.
        out = Descriptor(::openat(
            folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, existing ? 0600 : 0666));
        if (!out.valid() && errno != EEXIST)
            break;
    }
    if (!out.valid()) {
        const int error = errno;
        if (existing && (error == EACCES || error == EPERM || error == EROFS))
            return {Route::InPlace, std::nullopt};
        return {Route::Done, SaveProblem(error)};
    }
    const auto giveUp = [&](int error) {
        out.close();
        ::unlinkat(folder, temporary.c_str(), 0);
        return Attempt{Route::Done, SaveProblem(error)};
    };
    if (existing) {
        // Owner and group first: changing them may clear the mode's set-id bits.
        if (::fchown(out.get(), existing->st_uid, existing->st_gid) != 0 ||
            ::fchmod(out.get(), existing->st_mode & 07777) != 0) {
            out.close();
            ::unlinkat(folder, temporary.c_str(), 0);
            return {Route::InPlace, std::nullopt};
        }
    }
    if (!WriteAll(out.get(), bytes, 0) || ::fsync(out.get()) != 0)
        return giveUp(errno);
    if (!out.close())
        return giveUp(errno);
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        if (existing && (error == EXDEV || error == EBUSY || error == EPERM || error == EACCES))
            return {Route::InPlace, std::nullopt};
        return {Route::Done, SaveProblem(error)};
    }
    // The new name must survive a power loss too.
    const Descriptor sync(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (sync.valid())
        ::fsync(sync.get());
    return {};
}

// Rewrites the file itself. The space is reserved before the first byte
// changes; if writing still fails, the old bytes are written back.
std::optional<Problem> RewriteInPlace(int folder, const std::string& name, std::string_view bytes)
{
    bool readable = true;
    Descriptor fd(::openat(folder, name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid() && errno == EACCES) {
        readable = false;
        fd = Descriptor(::openat(folder, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
    }
    if (!fd.valid())
        return SaveProblem(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return SaveProblem(errno);
    if (!S_ISREG(st.st_mode))
        return Problem{Reason::NotRegularFile};

    std::optional<std::string> old;
    if (readable && static_cast<std::size_t>(st.st_size) <= kLargestKeptForRestore) {
        std::string kept;
        if (ReadUpTo(fd.get(), static_cast<std::size_t>(st.st_size), kept))
            old = std::move(kept);
    }

    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > st.st_size) {
        const int error = ::posix_fallocate(fd.get(), st.st_size, newSize - st.st_size);
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL && error != ENOSYS)
            return SaveProblem(error);  // nothing has changed yet
    }
    if (WriteAll(fd.get(), bytes, 0) && ::ftruncate(fd.get(), newSize) == 0 && ::fsync(fd.get()) == 0 && fd.close())
        return std::nullopt;

    Problem problem = SaveProblem(errno);
    const bool restored = old && fd.valid() && WriteAll(fd.get(), *old, 0) &&
                          ::ftruncate(fd.get(), static_cast<off_t>(old->size())) == 0 && ::fsync(fd.get()) == 0;
    problem.maybeIncomplete = !restored;
    return problem;
}

}  // namespace

std::optional<Problem> SaveFile(const fs::path& path, std::string_view bytes)
{
    const Followed target = FollowLinks(path);
    if (target.problem)
        return target.problem;
    const fs::path folderPath = target.path.has_parent_path() ? target.path.parent_path() : fs::path(".");
    const std::string name = target.path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return Problem{Reason::NotRegularFile};

    const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return SaveProblem(errno);

    struct stat st {};
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return SaveProblem(errno);
        return ReplaceByRename(folder.get(), name, nullptr, bytes).problem;
    }
    if (!S_ISREG(st.st_mode))
        return Problem{Reason::NotRegularFile};
    if (::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno == EACCES ? Problem{Reason::WriteProtected, EACCES} : SaveProblem(errno);

    // More than one name: a rename would leave the others with the old bytes.
    if (st.st_nlink == 1) {
        const Attempt attempt = ReplaceByRename(folder.get(), name, &st, bytes);
        if (attempt.route == Route::Done)
            return attempt.problem;
    }
    return RewriteInPlace(folder.get(), name, bytes);
}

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
    Loaded loaded;
    if (!ReadUpTo(fd.get(), limit, loaded.bytes))
        return failed(errno);
    return loaded;
}

}  // namespace velkaro::files::detail
