#include "file_access.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>

namespace velkaro::files::detail {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestKeptForRestore = 16u << 20;

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_handle(h) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    void reset()
    {
        if (valid())
            ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

Problem FromLastError(DWORD error, Reason whenMissing)
{
    const int code = static_cast<int>(error);
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return {whenMissing, code};
    case ERROR_PATH_NOT_FOUND:
        return {Reason::FolderMissing, code};
    case ERROR_ACCESS_DENIED:
        return {Reason::AccessDenied, code};
    case ERROR_WRITE_PROTECT:
        return {Reason::ReadOnlyFileSystem, code};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return {Reason::DiskFull, code};
#ifdef ERROR_DISK_QUOTA_EXCEEDED  // not in every SDK's headers
    case ERROR_DISK_QUOTA_EXCEEDED:
        return {Reason::QuotaExceeded, code};
#endif
    case ERROR_FILENAME_EXCED_RANGE:
        return {Reason::NameTooLong, code};
    case ERROR_CANT_RESOLVE_FILENAME:
        return {Reason::SymbolicLinkLoop, code};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return {Reason::FileBusy, code};
    case ERROR_TOO_MANY_OPEN_FILES:
        return {Reason::TooManyOpenFiles, code};
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
        return {Reason::InputOutput, code};
    default:
        return {Reason::Other, code};
    }
}

Problem SaveProblem() { return FromLastError(::GetLastError(), Reason::FolderMissing); }

bool WriteAll(HANDLE file, std::string_view bytes)
{
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return false;
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool ReadUpTo(HANDLE file, std::size_t limit, std::string& out)
{
    std::string chunk(64 * 1024, '\0');
    while (out.size() < limit) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min(chunk.size(), limit - out.size()));
        if (!::ReadFile(file, chunk.data(), want, &got, nullptr))
            return false;
        if (got == 0)
            break;
        out.append(chunk.data(), got);
    }
    return true;
}

std::wstring TemporaryName(const fs::path& folder)
{
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::random_device random;
    std::wstring name = L".velkaro-";
    for (int i = 0; i < 8; ++i)
        name += kHex[random() % 16];
    return (folder / name).wstring();
}

// Writes a new file beside the target; true and its name when complete.
bool WriteTemporary(const fs::path& folder, std::string_view bytes, std::wstring& temporary, Problem& problem)
{
    Handle out;
    for (int tries = 0; tries < 100 && !out.valid(); ++tries) {
        temporary = TemporaryName(folder);
        out = Handle(::CreateFileW(temporary.c_str(),
                                   GENERIC_WRITE,
                                   0,
                                   nullptr,
                                   CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN,
                                   nullptr));
        if (!out.valid() && ::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (!out.valid()) {
        problem = SaveProblem();
        return false;
    }
    if (!WriteAll(out.get(), bytes) || !::FlushFileBuffers(out.get())) {
        problem = SaveProblem();
        out.reset();
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    out.reset();
    return true;
}

std::optional<Problem> RewriteInPlace(HANDLE file, std::string_view bytes)
{
    std::optional<std::string> old;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) && static_cast<std::size_t>(size.QuadPart) <= kLargestKeptForRestore) {
        std::string kept;
        if (ReadUpTo(file, static_cast<std::size_t>(size.QuadPart), kept))
            old = std::move(kept);
    }
    if (WriteAll(file, bytes) && ::SetEndOfFile(file) && ::FlushFileBuffers(file))
        return std::nullopt;
    Problem problem = SaveProblem();
    problem.maybeIncomplete = !(old && WriteAll(file, *old) && ::SetEndOfFile(file) && ::FlushFileBuffers(file));
    return problem;
}

}  // namespace

std::optional<Problem> SaveFile(const fs::path& path, std::string_view bytes)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(L".");
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return SaveProblem();
        std::wstring temporary;
        Problem problem;
        if (!WriteTemporary(folder, bytes, temporary, problem))
            return problem;
        if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            problem = SaveProblem();
            ::DeleteFileW(temporary.c_str());
            return problem;
        }
        return std::nullopt;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return Problem{Reason::NotRegularFile};
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return Problem{Reason::WriteProtected};

    // Opened without sharing: no other program may use it while it is saved.
    Handle file(::CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return SaveProblem();
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return Problem{Reason::NotRegularFile};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool oneName = ::GetFileInformationByHandle(file.get(), &info) && info.nNumberOfLinks == 1;
    // A link is saved through; a file with more than one name in place.
    if (!oneName || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return RewriteInPlace(file.get(), bytes);

    file.reset();
    std::wstring temporary;
    Problem problem;
    if (!WriteTemporary(folder, bytes, temporary, problem))
        return problem;
    // ReplaceFile keeps the old file's attributes, security and streams.
    if (::ReplaceFileW(path.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return std::nullopt;
    ::DeleteFileW(temporary.c_str());
    file = Handle(::CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return SaveProblem();
    return RewriteInPlace(file.get(), bytes);
}

Loaded LoadFile(const fs::path& path, std::size_t limit)
{
    const auto failed = [] { return Loaded{{}, FromLastError(::GetLastError(), Reason::FileMissing)}; };
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return failed();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return {{}, Problem{Reason::NotRegularFile}};
    Handle file(::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return failed();
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return {{}, Problem{Reason::NotRegularFile}};
    Loaded loaded;
    if (!ReadUpTo(file.get(), limit, loaded.bytes))
        return failed();
    return loaded;
}

}  // namespace velkaro::files::detail
