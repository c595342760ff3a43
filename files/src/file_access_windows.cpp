#include "file_access.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velkaro::files::detail {

namespace {

namespace fs = std::filesystem;

// An in-place rewrite keeps the old bytes to put back if it fails; an old
// file beyond this is not a plausible alignment and is not held in memory.
constexpr std::size_t kLargestKeptForRestore = 16u << 20;

// What a replacement takes over from the file it replaces. Windows'
// ReplaceFileW carries them itself, but the temporary gets them first, so a
// save never shows the file with other attributes, whichever way it ends.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                     FILE_ATTRIBUTE_TEMPORARY;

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

Problem SaveProblem(DWORD error) { return FromLastError(error, Reason::FolderMissing); }
Problem SaveProblem() { return SaveProblem(::GetLastError()); }

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WriteAll(HANDLE file, std::string_view bytes)
{
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return false;
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return false;
        if (written == 0) {
            // Success without a byte written leaves the last error as an
            // earlier call set it; the disk is what failed.
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Sets the file's end: reserves the space when it grows, cuts it off when
// it shrinks.
bool SetSize(HANDLE file, std::uint64_t size)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end);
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

enum class Temporary { Written, NotCreated, NotWritten };

// Writes a new file beside the target, with plain attributes: it becomes a
// new file as it is, or takes the old file's attributes before it replaces it.
Temporary WriteTemporary(const fs::path& folder, std::string_view bytes, std::wstring& temporary, Problem& problem)
{
    Handle out;
    for (int tries = 0; tries < 100 && !out.valid(); ++tries) {
        temporary = TemporaryName(folder);
        out = Handle(
            ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.valid() && ::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (!out.valid()) {
        problem = SaveProblem();
        return Temporary::NotCreated;
    }
    if (!WriteAll(out.get(), bytes) || !::FlushFileBuffers(out.get())) {
        problem = SaveProblem();
        out.reset();
        ::DeleteFileW(temporary.c_str());
        return Temporary::NotWritten;
    }
    return Temporary::Written;
}

// Rewrites the file itself. The space is reserved before the first byte
// changes; if writing still fails, the old bytes and size are put back.
std::optional<Problem> RewriteInPlace(HANDLE file, std::string_view bytes)
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size))
        return SaveProblem();
    const auto oldSize = static_cast<std::uint64_t>(size.QuadPart);
    std::optional<std::string> old;
    if (oldSize <= kLargestKeptForRestore) {
        std::string kept;
        if (ReadUpTo(file, static_cast<std::size_t>(oldSize), kept) && kept.size() == oldSize)
            old = std::move(kept);
    }
    if (bytes.size() > oldSize && !SetSize(file, bytes.size()))
        return SaveProblem();  // nothing has changed yet
    if (WriteAll(file, bytes) && SetSize(file, bytes.size()) && ::FlushFileBuffers(file))
        return std::nullopt;
    Problem problem = SaveProblem();
    problem.maybeIncomplete = !(old && WriteAll(file, *old) && SetSize(file, oldSize) && ::FlushFileBuffers(file));
    return problem;
}

enum class Route { Done, InPlace };

struct Attempt {
    Route route = Route::Done;
    std::optional<Problem> problem;
};

// ReplaceFileW failed; what lies where depends on how far it got. The old
// file's name still there: nothing was replaced (the file is in use, say),
// and the caller may write in place. The name gone (ERROR_UNABLE_TO_MOVE_
// REPLACEMENT and _2): the old file lies under the backup name and the
// temporary holds the new bytes; the temporary is moved into place, or else
// the old file goes back. Nothing is deleted that is the only copy of either.
Attempt AfterFailedReplace(const fs::path& path, const std::wstring& temporary, const std::wstring& backup, DWORD error)
{
    if (Exists(path.wstring())) {
        if (!Exists(temporary) && Exists(backup)) {
            // The replacement went through after all.
            ::DeleteFileW(backup.c_str());
            return {};
        }
        ::DeleteFileW(temporary.c_str());
        return {Route::InPlace, SaveProblem(error)};
    }
    Problem problem = SaveProblem(error);
    if (Exists(temporary)) {
        if (::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
            ::DeleteFileW(backup.c_str());
            return {};
        }
        problem = SaveProblem();
    }
    if (Exists(backup) && ::MoveFileExW(backup.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temporary.c_str());
        return {Route::Done, problem};
    }
    if (Exists(backup))
        problem.oldKeptAs = backup;
    if (Exists(temporary))
        problem.newKeptAs = temporary;
    return {Route::Done, problem};
}

// Writes a temporary beside the file and puts it in the file's place.
// Falls back (Route::InPlace) where no temporary can be made or given the
// file's attributes, or the replace left the old file where it was.
Attempt ReplaceByTemporary(const fs::path& path, const fs::path& folder, DWORD attributes, std::string_view bytes)
{
    std::wstring temporary;
    Problem problem;
    switch (WriteTemporary(folder, bytes, temporary, problem)) {
    case Temporary::Written:
        break;
    case Temporary::NotCreated:
        return {Route::InPlace, problem};
    case Temporary::NotWritten:
        return {Route::Done, problem};
    }
    const DWORD carried = attributes & kCarriedAttributes;
    if (!::SetFileAttributesW(temporary.c_str(), carried != 0 ? carried : FILE_ATTRIBUTE_NORMAL)) {
        problem = SaveProblem();
        ::DeleteFileW(temporary.c_str());
        return {Route::InPlace, problem};
    }
    // With a backup name of its own, a replace that stops half-way leaves
    // the old file under a name known here. ReplaceFileW keeps the old
    // file's security and streams.
    const std::wstring backup = TemporaryName(folder);
    if (::ReplaceFileW(
            path.c_str(), temporary.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        ::DeleteFileW(backup.c_str());
        return {};
    }
    return AfterFailedReplace(path, temporary, backup, ::GetLastError());
}

// The temporary takes the name only where nothing stands there yet: a file
// another program made meanwhile is left as it is, and the save says so.
std::optional<Problem> SaveNewFile(const fs::path& path, const fs::path& folder, std::string_view bytes)
{
    std::wstring temporary;
    Problem problem;
    if (WriteTemporary(folder, bytes, temporary, problem) != Temporary::Written)
        return problem;
    if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        problem = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
                      ? Problem{Reason::ChangedWhileSaving, static_cast<int>(error)}
                      : SaveProblem(error);
        ::DeleteFileW(temporary.c_str());
        return problem;
    }
    return std::nullopt;
}

// A symbolic link is saved through, in place, and stays a link; a link
// whose target is missing creates it, as on POSIX.
std::optional<Problem> SaveThroughLink(const fs::path& path, std::string_view bytes)
{
    DWORD disposition = OPEN_EXISTING;
    {
        // What the link leads to, looked at through it.
        const Handle target(::CreateFileW(path.c_str(),
                                          FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr,
                                          OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!target.valid()) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_NOT_FOUND)
                return SaveProblem(error);
            disposition = CREATE_NEW;
        } else if (!::GetFileInformationByHandle(target.get(), &info)) {
            return SaveProblem();
        } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            return Problem{Reason::NotRegularFile};
        } else if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
            return Problem{Reason::WriteProtected};
        }
    }
    const Handle file(::CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return SaveProblem();
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return Problem{Reason::NotRegularFile};
    return RewriteInPlace(file.get(), bytes);
}

Handle OpenForRewrite(const fs::path& path)
{
    // Without sharing: no other program may use it while it is saved.
    return Handle(::CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Who a file or folder belongs to, read through a handle opened on it.
struct Owner {
    PSID sid = nullptr;
    std::unique_ptr<void, decltype(&::LocalFree)> descriptor{nullptr, &::LocalFree};
};

std::optional<Owner> OwnerOf(HANDLE handle)
{
    Owner owner;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(
            handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner.sid, nullptr, nullptr, nullptr, &descriptor) !=
        ERROR_SUCCESS)
        return std::nullopt;
    owner.descriptor.reset(descriptor);
    return owner;
}

// The user this program runs as.
std::vector<BYTE> ProcessUser()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    const Handle owned(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size))
        return {};
    return user;
}

// Those who already control the whole machine: a link they made is no
// other user's trap.
bool IsMachineAccount(PSID sid)
{
    if (::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid))
        return true;
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return false;
    // TrustedInstaller, which owns the system's own folders and junctions.
    const bool trustedInstaller =
        std::wstring_view(text) == L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    ::LocalFree(text);
    return trustedInstaller;
}

// A reparse point that stands for another name (a symbolic link, a
// junction), opened as itself; no handle for anything else, such as a cloud
// placeholder, which is the file itself.
Handle OpenNameSurrogate(const std::wstring& at)
{
    Handle link(::CreateFileW(at.c_str(),
                              FILE_READ_ATTRIBUTES | READ_CONTROL,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr));
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!link.valid() || !::GetFileInformationByHandleEx(link.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsReparseTagNameSurrogate(tag.ReparseTag))
        return Handle();
    return link;
}

// The link rule of the POSIX side, as close as Windows allows. Windows
// cannot tell cheaply who else may write a folder (its ACL may grant that
// to anyone), and a junction needs no privilege, so the rule holds in
// every folder: a symbolic link or junction on the way is followed only
// when it belongs to the saver, to the owner of the folder that holds it,
// or to the machine's own accounts. Each name of the path is checked as it
// stands before the save or load; Windows then resolves the path again
// itself, and a link's own text is followed by Windows unchecked.
std::optional<Problem> CheckLinksOnTheWay(const fs::path& path)
{
    // Windows reads ".." by the text (not in the verbatim form, which is
    // taken as it stands), so the names are those of the normalised path.
    constexpr std::wstring_view kVerbatim = LR"(\\?\)";
    std::error_code error;
    const bool verbatim = path.native().starts_with(kVerbatim);
    const fs::path absolute = verbatim ? path : fs::absolute(path, error).lexically_normal();
    if (error)
        return std::nullopt;
    // The root: "C:\", "\\server\share\", or "\\?\C:\" in the verbatim form,
    // whose names are then checked in that form too (no length limit).
    const std::wstring& text = absolute.native();
    const std::size_t rootEnd =
        verbatim ? text.find(L'\\', kVerbatim.size()) + 1 : absolute.root_path().native().size();
    if (rootEnd == 0 || rootEnd > text.size())
        return std::nullopt;
    const std::vector<BYTE> user = ProcessUser();
    const PSID saver = user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    std::wstring at = text.substr(0, rootEnd);
    for (std::size_t begin = rootEnd; begin < text.size();) {
        const std::size_t end = std::min(text.find_first_of(L"\\/", begin), text.size());
        const std::wstring name = text.substr(begin, end - begin);
        begin = end + 1;
        if (name.empty())
            continue;
        const std::wstring folder = at;
        if (!at.ends_with(L'\\'))
            at += L'\\';
        at += name;
        const DWORD attributes = ::GetFileAttributesW(at.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return std::nullopt;  // nothing more to follow; the save or load reports what is missing
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const Handle link = OpenNameSurrogate(at);
        if (!link.valid())
            continue;
        const std::optional<Owner> linkOwner = OwnerOf(link.get());
        const Handle holder(::CreateFileW(folder.c_str(),
                                          READ_CONTROL,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr,
                                          OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr));
        const std::optional<Owner> folderOwner = holder.valid() ? OwnerOf(holder.get()) : std::nullopt;
        const bool mayFollow = linkOwner && ((saver && ::EqualSid(linkOwner->sid, saver)) ||
                                             (folderOwner && ::EqualSid(linkOwner->sid, folderOwner->sid)) ||
                                             IsMachineAccount(linkOwner->sid));
        if (!mayFollow) {
            Problem problem{Reason::ForeignLinkInSharedFolder, ERROR_ACCESS_DENIED};
            if (begin < text.size())
                problem.refusedLink = at;
            return problem;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Problem> SaveFile(const fs::path& path, std::string_view bytes)
{
    if (std::optional<Problem> problem = CheckLinksOnTheWay(path))
        return problem;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(L".");
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            return SaveProblem(error);
        return SaveNewFile(path, folder, bytes);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return Problem{Reason::NotRegularFile};
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return SaveThroughLink(path, bytes);
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return Problem{Reason::WriteProtected};

    Handle file = OpenForRewrite(path);
    if (!file.valid())
        return SaveProblem();
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return Problem{Reason::NotRegularFile};
    BY_HANDLE_FILE_INFORMATION info{};
    // More than one name: a replace would leave the others with the old bytes.
    if (::GetFileInformationByHandle(file.get(), &info) && info.nNumberOfLinks == 1) {
        file.reset();
        const Attempt attempt = ReplaceByTemporary(path, folder, attributes, bytes);
        if (attempt.route == Route::Done)
            return attempt.problem;
        file = OpenForRewrite(path);
        if (!file.valid())
            return SaveProblem();
    }
    return RewriteInPlace(file.get(), bytes);
}

Loaded LoadFile(const fs::path& path, std::size_t limit)
{
    const auto failed = [] { return Loaded{{}, FromLastError(::GetLastError(), Reason::FileMissing)}; };
    if (std::optional<Problem> problem = CheckLinksOnTheWay(path))
        return {{}, problem};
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
