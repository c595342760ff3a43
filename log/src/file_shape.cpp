#include "file_shape.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>

#include "failures.h"
#include "open_in_process.h"
#include "schema.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velkaro::triallog {

namespace {

namespace fs = std::filesystem;
using Kind = LogFailure::Kind;

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

std::uint32_t BigEndian(const unsigned char* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

Prepared CreateMissing(const fs::path& path, OpenMode mode)
{
    Prepared prepared{FileShape::Missing};
    std::error_code error;
    if (mode == OpenMode::OpenOrCreate && path.has_parent_path())
        fs::create_directories(path.parent_path(), error);
    const int created = error ? error.value() : CreateExclusively(path);
    if (created == ENOSPC)
        prepared.failure = {Kind::DiskFull, "Cannot write the test log " + Shown(path) + ". The disk is full"};
    else if (IsReadOnlyErrno(created))
        prepared.failure = {Kind::ReadOnlyFolder, ReadOnlyFolderMessage(path)};
    else if (created == EEXIST)
        prepared.raced = true;
    else if (created != 0)
        prepared.failure = {Kind::Io, "Cannot create the test log " + Shown(path)};
    else
        prepared.createdHere = true;
    return prepared;
}

}  // namespace

int CreateExclusively(const fs::path& path, unsigned mode)
{
#ifdef _WIN32
    static_cast<void>(mode);
    const int fd = ::_wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return errno;
    ::_close(fd);
#else
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return errno;
    ::close(fd);
#endif
    return 0;
}

bool NonEmptyBeside(const fs::path& path, const char* suffix)
{
    std::error_code error;
    return fs::file_size(fs::path(path).concat(suffix), error) > 0 && !error;
}

FileShape ShapeOf(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return FileShape::Missing;
    if (error)
        return FileShape::Unreadable;
    if (status.type() != fs::file_type::regular)
        return FileShape::NotAFile;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return FileShape::Unreadable;
    if (size == 0)
        return FileShape::Empty;
    // Taken as a log when this process opened it, and not read here: closing
    // a descriptor of our own would drop the locks of the connection that
    // has it open.
    if (OpenInProcess::Contains(path))
        return FileShape::Database;
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, kHeaderSize> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    if (!in && got == 0)
        return FileShape::Unreadable;
    if (got < kSqliteMagic.size() ||
        std::string_view(reinterpret_cast<const char*>(header.data()), kSqliteMagic.size()) != kSqliteMagic)
        return FileShape::NotALog;
    if (got < kHeaderSize)
        return FileShape::Truncated;
    // The log's migration writes both in its first transaction, before the
    // file is switched to a write-ahead log, so both are in the file itself.
    if (BigEndian(&header[68], 4) != static_cast<std::uint32_t>(schema::kApplicationId))
        return FileShape::NotALog;
    if (BigEndian(&header[60], 4) < 1)
        return FileShape::Truncated;
    // A log in WAL mode never has a rollback journal: one beside it is not
    // the log's, and SQLite would play it back into the log.
    const bool walMode = header[18] == 2 && header[19] == 2;
    if (walMode && NonEmptyBeside(path, "-journal"))
        return FileShape::Truncated;
    std::uint32_t pageSize = BigEndian(&header[16], 2);
    if (pageSize == 1)
        pageSize = 65536;
    const std::uint32_t pages = BigEndian(&header[28], 4);
    const bool pagesValid = BigEndian(&header[24], 4) == BigEndian(&header[92], 4) && pages != 0;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return FileShape::Truncated;
    // With a write-ahead log or a rollback journal beside it, the file may
    // rightly be shorter than its header says (a checkpoint that found the
    // disk full, a commit cut short): SQLite recovers from what is beside it.
    const bool recoverable = NonEmptyBeside(path, "-wal") || NonEmptyBeside(path, "-journal");
    if (pagesValid && !recoverable && size < static_cast<std::uintmax_t>(pageSize) * pages)
        return FileShape::Truncated;
    return FileShape::Database;
}

void RemoveCreated(const fs::path& path)
{
    std::error_code ignored;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        fs::remove(fs::path(path).concat(suffix), ignored);
    fs::remove(path, ignored);
}

Prepared PrepareFile(const fs::path& path, OpenMode mode)
{
    Prepared prepared{ShapeOf(path)};
    switch (prepared.shape) {
    case FileShape::NotAFile:
    case FileShape::NotALog:
        prepared.failure = {Kind::NotALog, NotALogMessage(path)};
        break;
    case FileShape::Truncated:
        prepared.failure = {Kind::Damaged, DamagedMessage(path)};
        break;
    case FileShape::Unreadable:
        prepared.failure = {Kind::Io, "Cannot read the test log " + Shown(path)};
        break;
    case FileShape::Database: {
        if (mode == OpenMode::CreateNew)
            prepared.failure = {Kind::Exists,
                                "The file " + Shown(path) + " already exists. Choose a new name for the new log"};
        std::error_code error;
        prepared.links = fs::hard_link_count(path, error);
        if (error)
            prepared.links = 1;
        break;
    }
    case FileShape::Empty:
        // Nothing to lose, and what a creation cut short leaves behind.
        if (mode == OpenMode::OpenExisting)
            prepared.failure = {Kind::NotALog, NotALogMessage(path)};
        break;
    case FileShape::Missing:
        if (mode == OpenMode::OpenExisting)
            prepared.failure = {Kind::NotFound, "The test log " + Shown(path) + " does not exist"};
        else
            return CreateMissing(path, mode);
        break;
    }
    return prepared;
}

}  // namespace velkaro::triallog
