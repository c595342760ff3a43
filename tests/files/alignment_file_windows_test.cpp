// The Windows side of the file layer: the promises alignment_file_test.cpp
// checks with POSIX fixtures, with Windows ones (attributes, sharing, long
// and non-ASCII names). Faults the system gives only on a bad day (a replace
// that stops half-way, a full disk, a write of no bytes) are played by
// stand-ins put into this executable's import table for one row.
#ifdef _WIN32

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "case_name.h"
#include "example_alignment.h"
#include "velkaro/files/alignment_file.h"

// The import table slots the calls of this executable go through (MinGW's
// import libraries name them __imp_<function>).
extern "C" {
extern decltype(&::CreateFileW) __imp_CreateFileW;
extern decltype(&::ReplaceFileW) __imp_ReplaceFileW;
extern decltype(&::MoveFileExW) __imp_MoveFileExW;
extern decltype(&::WriteFile) __imp_WriteFile;
extern decltype(&::SetFileInformationByHandle) __imp_SetFileInformationByHandle;
extern decltype(&::GetSecurityInfo) __imp_GetSecurityInfo;
}

namespace {

namespace fs = std::filesystem;
using velkaro::files::AlignmentRecords;
using velkaro::files::FileFailure;
using velkaro::files::ReadAlignmentFile;
using velkaro::files::WriteAlignmentFile;

const AlignmentRecords kExample{"5500", "10", "1,87", "21", "0"};
const std::string kExampleBytes(velkaro::testing_support::kExampleAlignment);
const std::string kOldBytes = "old contents that must survive";

// The attributes a user or Explorer can give a file and a save must keep.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& path, const std::string& bytes, DWORD attributes = FILE_ATTRIBUTE_ARCHIVE)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ::SetFileAttributesW(path.c_str(), attributes);
}

DWORD Attributes(const fs::path& path) { return ::GetFileAttributesW(path.c_str()); }

// The \\?\ form of an absolute path: no length limit, no name rewriting.
fs::path Verbatim(const fs::path& path) { return fs::path(L"\\\\?\\" + fs::absolute(path).wstring()); }

// ---------------------------------------------------------------------------
// Stand-ins for system calls.

// Puts `standIn` into an import slot while it lives.
template <class Function>
class Interposed {
public:
    Interposed(Function& slot, Function standIn) : m_slot(slot), m_saved(slot) { Set(standIn); }
    ~Interposed() { Set(m_saved); }
    Interposed(const Interposed&) = delete;
    Interposed& operator=(const Interposed&) = delete;

private:
    void Set(Function value)
    {
        DWORD protection = 0;
        ::VirtualProtect(&m_slot, sizeof m_slot, PAGE_READWRITE, &protection);
        m_slot = value;
        ::VirtualProtect(&m_slot, sizeof m_slot, protection, &protection);
    }
    Function& m_slot;
    Function m_saved;
};

// The real functions, for the stand-ins to call.
struct Real {
    decltype(&::CreateFileW) createFile = __imp_CreateFileW;
    decltype(&::ReplaceFileW) replaceFile = __imp_ReplaceFileW;
    decltype(&::MoveFileExW) moveFileEx = __imp_MoveFileExW;
    decltype(&::WriteFile) writeFile = __imp_WriteFile;
    decltype(&::SetFileInformationByHandle) setFileInformation = __imp_SetFileInformationByHandle;
    decltype(&::GetSecurityInfo) getSecurityInfo = __imp_GetSecurityInfo;
};
const Real kReal;

// What the stand-ins of a row have seen.
struct Seen {
    int writesToTheFile = 0;  // WriteFile calls on the chosen file itself
    int movesRefused = 0;
    bool madeMeanwhile = false;  // another program's file appeared at the chosen name
};
Seen g_seen;
fs::path g_chosen;  // the file the row saves

bool IsTemporaryName(LPCWSTR path) { return fs::path(path).filename().wstring().starts_with(L".velkaro-"); }

bool IsChosenFile(HANDLE file)
{
    wchar_t name[4096];
    const DWORD n = ::GetFinalPathNameByHandleW(file, name, 4096, FILE_NAME_NORMALIZED);
    return n > 0 && n < 4096 && fs::path(name).filename() == g_chosen.filename();
}

// The folder refuses new files: no temporary can be made.
HANDLE WINAPI RefuseTemporary(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE templateFile)
{
    if (IsTemporaryName(path) && disposition == CREATE_NEW) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return kReal.createFile(path, access, share, security, disposition, flags, templateFile);
}

// ReplaceFileW's ERROR_UNABLE_TO_MOVE_REPLACEMENT (1176) as its worst case:
// the replaced file has gone, the replacement stays under its own name.
BOOL WINAPI ReplaceLosesTheOldName(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD, LPVOID, LPVOID)
{
    if (backup)
        kReal.moveFileEx(replaced, backup, MOVEFILE_REPLACE_EXISTING);
    else
        ::DeleteFileW(replaced);
    static_cast<void>(replacement);
    ::SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    return FALSE;
}

// ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 (1177): the replacement took the old
// file's attributes but stays under its own name; the old file lies under
// the backup name, or under a name of the system's choosing.
BOOL WINAPI ReplaceLeavesOldElsewhere(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD, LPVOID, LPVOID)
{
    ::SetFileAttributesW(replacement, ::GetFileAttributesW(replaced));
    const fs::path elsewhere = fs::path(replaced).parent_path() / L"~old-7f3a.tmp";
    kReal.moveFileEx(replaced, backup ? backup : elsewhere.c_str(), MOVEFILE_REPLACE_EXISTING);
    ::SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return FALSE;
}

// The first move of the temporary onto the chosen name is refused.
BOOL WINAPI RefuseFirstMoveIntoPlace(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (g_seen.movesRefused == 0 && IsTemporaryName(from) && fs::path(to).filename() == g_chosen.filename()) {
        ++g_seen.movesRefused;
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return kReal.moveFileEx(from, to, flags);
}

// WriteFile reports success having written nothing; the last error is what
// an earlier call left.
BOOL WINAPI WriteNothing(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    static_cast<void>(file);
    static_cast<void>(data);
    static_cast<void>(size);
    static_cast<void>(overlapped);
    if (written)
        *written = 0;
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return TRUE;
}

// A disk with no room for the file to grow: writes past the file's end and
// any growth of it fail with ERROR_DISK_FULL, after what fits is written.
LONGLONG SizeOf(HANDLE file)
{
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file, &size);
    return size.QuadPart;
}

BOOL WINAPI WriteOnFullDisk(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (!IsChosenFile(file))
        return kReal.writeFile(file, data, size, written, overlapped);
    ++g_seen.writesToTheFile;
    LARGE_INTEGER here{};
    LARGE_INTEGER none{};
    ::SetFilePointerEx(file, none, &here, FILE_CURRENT);
    const LONGLONG room = std::max<LONGLONG>(0, SizeOf(file) - here.QuadPart);
    if (room >= size)
        return kReal.writeFile(file, data, size, written, overlapped);
    DWORD part = 0;
    kReal.writeFile(file, data, static_cast<DWORD>(room), &part, overlapped);
    if (written)
        *written = part;
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

BOOL WINAPI GrowOnFullDisk(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size)
{
    if (IsChosenFile(file)) {
        LONGLONG wanted = -1;
        if (kind == FileEndOfFileInfo)
            wanted = static_cast<FILE_END_OF_FILE_INFO*>(info)->EndOfFile.QuadPart;
        if (kind == FileAllocationInfo)
            wanted = static_cast<FILE_ALLOCATION_INFO*>(info)->AllocationSize.QuadPart;
        if (wanted > SizeOf(file)) {
            ::SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
    }
    return kReal.setFileInformation(file, kind, info, size);
}

// The disk fails once, in the middle of rewriting the chosen file.
BOOL WINAPI FailOneWriteHalfWay(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (!IsChosenFile(file) || g_seen.writesToTheFile++ != 0)
        return kReal.writeFile(file, data, size, written, overlapped);
    DWORD part = 0;
    kReal.writeFile(file, data, size / 2, &part, overlapped);
    if (written)
        *written = part;
    ::SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
}

// Another program creates the chosen file while the temporary is written.
BOOL WINAPI CreateTheFileMeanwhile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    wchar_t name[4096];
    const DWORD n = ::GetFinalPathNameByHandleW(file, name, 4096, FILE_NAME_NORMALIZED);
    if (!g_seen.madeMeanwhile && n > 0 && n < 4096 && IsTemporaryName(name)) {
        g_seen.madeMeanwhile = true;
        Put(g_chosen, kOldBytes);
    }
    return kReal.writeFile(file, data, size, written, overlapped);
}

// The stand-ins of one row, in place while it saves.
enum class Fault {
    None,
    NoTemporary,                // the folder refuses new files
    ReplaceLosesTheOldName,     // 1176
    ReplaceLeavesOldElsewhere,  // 1177
    ReplaceLeavesOldElsewhereAndMoveRefused,
    WriteOfNoBytes,
    FullDiskInPlace,    // no room to grow
    WriteFaultInPlace,  // the disk fails half-way
    FileMadeMeanwhile,  // another program creates the file while the temporary is written
};

struct Stage {
    std::optional<Interposed<decltype(&::CreateFileW)>> createFile;
    std::optional<Interposed<decltype(&::ReplaceFileW)>> replaceFile;
    std::optional<Interposed<decltype(&::MoveFileExW)>> moveFileEx;
    std::optional<Interposed<decltype(&::WriteFile)>> writeFile;
    std::optional<Interposed<decltype(&::SetFileInformationByHandle)>> setFileInformation;

    explicit Stage(Fault fault)
    {
        switch (fault) {
        case Fault::None:
            break;
        case Fault::NoTemporary:
            createFile.emplace(__imp_CreateFileW, &RefuseTemporary);
            break;
        case Fault::ReplaceLosesTheOldName:
            replaceFile.emplace(__imp_ReplaceFileW, &ReplaceLosesTheOldName);
            break;
        case Fault::ReplaceLeavesOldElsewhere:
            replaceFile.emplace(__imp_ReplaceFileW, &ReplaceLeavesOldElsewhere);
            break;
        case Fault::ReplaceLeavesOldElsewhereAndMoveRefused:
            replaceFile.emplace(__imp_ReplaceFileW, &ReplaceLeavesOldElsewhere);
            moveFileEx.emplace(__imp_MoveFileExW, &RefuseFirstMoveIntoPlace);
            break;
        case Fault::WriteOfNoBytes:
            writeFile.emplace(__imp_WriteFile, &WriteNothing);
            break;
        case Fault::FullDiskInPlace:
            writeFile.emplace(__imp_WriteFile, &WriteOnFullDisk);
            setFileInformation.emplace(__imp_SetFileInformationByHandle, &GrowOnFullDisk);
            break;
        case Fault::WriteFaultInPlace:
            writeFile.emplace(__imp_WriteFile, &FailOneWriteHalfWay);
            break;
        case Fault::FileMadeMeanwhile:
            writeFile.emplace(__imp_WriteFile, &CreateTheFileMeanwhile);
            break;
        }
    }
};

// ---------------------------------------------------------------------------
// A folder for one row.

class Workspace {
public:
    Workspace()
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // Tagged per process: the same test run at once elsewhere on the
        // machine (another build, the sanitizers) must not clear this folder.
        static const std::string tag = std::to_string(std::random_device()());
        std::string name = std::string("velkaro-files-") + tag + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_folder = fs::temp_directory_path() / name;
        Clear();
        fs::create_directories(m_folder);
    }
    ~Workspace() { Clear(); }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const fs::path& folder() const { return m_folder; }
    fs::path operator/(const fs::path& name) const { return m_folder / name; }

    std::vector<std::wstring> entries(const fs::path& in) const
    {
        // FindFirstFileW itself: MinGW's directory iterator loses paths
        // beyond MAX_PATH even in the \\?\ form.
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found{};
        HANDLE search = ::FindFirstFileW((in / L"*").c_str(), &found);
        for (bool more = search != INVALID_HANDLE_VALUE; more; more = ::FindNextFileW(search, &found)) {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        }
        if (search != INVALID_HANDLE_VALUE)
            ::FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    void Clear()
    {
        std::error_code ec;
        if (!fs::exists(m_folder, ec))
            return;
        // Read-only files cannot be removed until they are writable again.
        for (const auto& e : fs::recursive_directory_iterator(Verbatim(m_folder), ec))
            ::SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(Verbatim(m_folder), ec);
    }
    fs::path m_folder;
};

void ExpectOnlyEntries(const Workspace& w, std::vector<std::wstring> names)
{
    std::sort(names.begin(), names.end());
    EXPECT_EQ(w.entries(w.folder()), names) << "no temporary or old copy may be left behind";
}

void ExpectNewBytes(const fs::path& file) { EXPECT_EQ(Contents(file), kExampleBytes) << Utf8(file); }
void ExpectOldBytes(const fs::path& file) { EXPECT_EQ(Contents(file), kOldBytes) << Utf8(file); }
void ExpectKept(const fs::path& file, DWORD attributes)
{
    EXPECT_EQ(Attributes(file) & (kKeptAttributes | FILE_ATTRIBUTE_READONLY), attributes) << Utf8(file);
}

// A path of about 600 characters: folders of 200-character names.
fs::path LongPath(const Workspace& w)
{
    fs::path folder = Verbatim(w.folder());
    for (int i = 0; i < 3; ++i)
        folder /= std::wstring(200, L'd');
    return folder / L"boat.pmd";
}

// ---------------------------------------------------------------------------
// Saving: what is at the path, what fails on the way, the outcome, what
// holds afterwards.

struct SaveCase {
    const char* name;
    std::function<fs::path(Workspace&)> arrange;  // returns the path the user chose
    Fault fault;
    const char* reason;  // nullptr: the save works; else the failure's reason
    std::function<void(Workspace&)> afterwards;
};

std::ostream& operator<<(std::ostream& os, const SaveCase& c) { return os << c.name; }

class WindowsSaveTest : public testing::TestWithParam<SaveCase> {};

TEST_P(WindowsSaveTest, KeepsWhatTheUserChose)
{
    const SaveCase& c = GetParam();
    Workspace w;
    const fs::path chosen = c.arrange(w);
    g_chosen = chosen;
    g_seen = {};
    std::optional<FileFailure> failure;
    {
        const Stage stage(c.fault);
        failure = WriteAlignmentFile(chosen, kExample);
    }
    if (c.reason)
        EXPECT_EQ(failure.value_or(FileFailure{}).message, "Cannot create file " + Utf8(chosen) + ". " + c.reason);
    else
        EXPECT_EQ(failure.value_or(FileFailure{}).message, "");
    c.afterwards(w);
}

fs::path OldFile(Workspace& w, DWORD attributes = FILE_ATTRIBUTE_ARCHIVE)
{
    Put(w / "boat.pmd", kOldBytes, attributes);
    return w / "boat.pmd";
}

// The old file kept its bytes and attributes, and nothing else is left.
void OldFileStands(Workspace& w)
{
    ExpectOldBytes(w / "boat.pmd");
    ExpectKept(w / "boat.pmd", FILE_ATTRIBUTE_ARCHIVE);
    ExpectOnlyEntries(w, {L"boat.pmd"});
}

// The new bytes replaced the old under the same attributes, and nothing else is left.
void NewBytesUnderOldAttributes(Workspace& w)
{
    ExpectNewBytes(w / "boat.pmd");
    ExpectKept(w / "boat.pmd", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    ExpectOnlyEntries(w, {L"boat.pmd"});
}

fs::path LinkedOldFile(Workspace& w)
{
    const fs::path file = OldFile(w);
    ::CreateHardLinkW((w / "other-name.pmd").c_str(), file.c_str(), nullptr);
    return file;
}

void LinkedOldFileStands(Workspace& w)
{
    ExpectOldBytes(w / "boat.pmd");
    ExpectOldBytes(w / "other-name.pmd");
    ExpectOnlyEntries(w, {L"boat.pmd", L"other-name.pmd"});
}

fs::path HiddenOldFile(Workspace& w) { return OldFile(w, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE); }

// clang-format off
const SaveCase kSaveCases[] = {
    {"New_file_is_not_hidden", [](Workspace& w) { return w / "boat.pmd"; }, Fault::None, nullptr,
     [](Workspace& w) {
         ExpectNewBytes(w / "boat.pmd");
         EXPECT_EQ(Attributes(w / "boat.pmd") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
         ExpectOnlyEntries(w, {L"boat.pmd"});
     }},
    {"Existing_file_keeps_its_attributes",
     [](Workspace& w) { return OldFile(w, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE); },
     Fault::None, nullptr,
     [](Workspace& w) {
         ExpectNewBytes(w / "boat.pmd");
         ExpectKept(w / "boat.pmd", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
         ExpectOnlyEntries(w, {L"boat.pmd"});
     }},
    {"Read_only_file_is_refused",
     [](Workspace& w) { return OldFile(w, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE); }, Fault::None,
     "The file is write-protected",
     [](Workspace& w) {
         ExpectOldBytes(w / "boat.pmd");
         ExpectKept(w / "boat.pmd", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
         ExpectOnlyEntries(w, {L"boat.pmd"});
     }},
    {"Folder_is_refused",
     [](Workspace& w) {
         fs::create_directory(w / "boat.pmd");
         return w / "boat.pmd";
     },
     Fault::None, "It is not a regular file",
     [](Workspace& w) {
         EXPECT_TRUE(fs::is_directory(w / "boat.pmd"));
         EXPECT_TRUE(w.entries(w / "boat.pmd").empty());
     }},
    {"Missing_folder_is_reported", [](Workspace& w) { return w / "no-such-folder" / "boat.pmd"; }, Fault::None,
     "The folder does not exist", [](Workspace& w) { ExpectOnlyEntries(w, {}); }},
    {"Long_path_in_the_verbatim_form_is_saved",
     [](Workspace& w) {
         const fs::path path = LongPath(w);
         fs::create_directories(path.parent_path());
         Put(path, kOldBytes, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
         return path;
     },
     Fault::None, nullptr,
     [](Workspace& w) {
         ExpectNewBytes(LongPath(w));
         ExpectKept(LongPath(w), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
         EXPECT_EQ(w.entries(LongPath(w).parent_path()), std::vector<std::wstring>{L"boat.pmd"});
     }},
    {"New_file_on_a_long_path_is_saved",
     [](Workspace& w) {
         fs::create_directories(LongPath(w).parent_path());
         return LongPath(w);
     },
     Fault::None, nullptr, [](Workspace& w) { ExpectNewBytes(LongPath(w)); }},
    {"Non_ASCII_names_are_saved",
     [](Workspace& w) {
         fs::create_directory(w / L"B\u00e5te \u00dcberf\u00fchrung");
         return w / L"B\u00e5te \u00dcberf\u00fchrung" / L"Au\u00dfenborder \u20ac \u03a9 \u6d4b.pmd";
     },
     Fault::None, nullptr,
     [](Workspace& w) {
         ExpectNewBytes(w / L"B\u00e5te \u00dcberf\u00fchrung" / L"Au\u00dfenborder \u20ac \u03a9 \u6d4b.pmd");
     }},
    {"Non_ASCII_name_in_a_refusal_is_shown_whole",
     [](Workspace& w) {
         Put(w / L"Gr\u00f6\u00dfe \u20ac.pmd", kOldBytes, FILE_ATTRIBUTE_READONLY);
         return w / L"Gr\u00f6\u00dfe \u20ac.pmd";
     },
     Fault::None, "The file is write-protected",
     [](Workspace& w) { ExpectOldBytes(w / L"Gr\u00f6\u00dfe \u20ac.pmd"); }},
    {"File_with_a_second_name_is_written_in_place",
     [](Workspace& w) {
         const fs::path file = OldFile(w);
         ::CreateHardLinkW((w / "other-name.pmd").c_str(), file.c_str(), nullptr);
         return file;
     },
     Fault::None, nullptr,
     [](Workspace& w) {
         ExpectNewBytes(w / "boat.pmd");
         ExpectNewBytes(w / "other-name.pmd");
         ExpectOnlyEntries(w, {L"boat.pmd", L"other-name.pmd"});
     }},
    // The mended faults.
    {"No_temporary_possible_rewrites_in_place", HiddenOldFile, Fault::NoTemporary, nullptr,
     NewBytesUnderOldAttributes},
    {"No_temporary_possible_for_a_new_file_is_reported", [](Workspace& w) { return w / "boat.pmd"; },
     Fault::NoTemporary, "Access is denied", [](Workspace& w) { ExpectOnlyEntries(w, {}); }},
    {"Replacement_left_as_the_only_copy_is_moved_into_place", HiddenOldFile, Fault::ReplaceLosesTheOldName,
     nullptr, NewBytesUnderOldAttributes},
    {"Old_file_left_under_another_name_is_recovered", HiddenOldFile, Fault::ReplaceLeavesOldElsewhere, nullptr,
     NewBytesUnderOldAttributes},
    {"Old_file_under_another_name_goes_back_when_the_move_fails", [](Workspace& w) { return OldFile(w); },
     Fault::ReplaceLeavesOldElsewhereAndMoveRefused, "Access is denied", OldFileStands},
    {"Write_of_no_bytes_is_a_disk_error", [](Workspace& w) { return OldFile(w); }, Fault::WriteOfNoBytes,
     "The disk reported an error", OldFileStands},
    // A file with a second name is written in place.
    {"Full_disk_in_place_changes_no_byte", LinkedOldFile, Fault::FullDiskInPlace, "The disk is full",
     [](Workspace& w) {
         LinkedOldFileStands(w);
         EXPECT_EQ(g_seen.writesToTheFile, 0) << "the space must be reserved before the first byte changes";
     }},
    {"Write_fault_in_place_puts_old_bytes_and_size_back", LinkedOldFile, Fault::WriteFaultInPlace,
     "The disk reported an error", LinkedOldFileStands},
    // The POSIX side takes the name only where nothing stands there yet
    // (RENAME_NOREPLACE); so does this one.
    {"File_another_program_made_meanwhile_is_not_replaced", [](Workspace& w) { return w / "boat.pmd"; },
     Fault::FileMadeMeanwhile, "The file was changed by someone else while it was being saved",
     [](Workspace& w) {
         EXPECT_TRUE(g_seen.madeMeanwhile) << "the temporary was never written";
         ExpectOldBytes(w / "boat.pmd");
         ExpectOnlyEntries(w, {L"boat.pmd"});
     }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, WindowsSaveTest, testing::ValuesIn(kSaveCases), velkaro::testing_support::CaseName());

// Another program holds the file open without sharing: the save says so,
// and once it lets go the old file is there, whole, with nothing beside it.
TEST(WindowsSaveHeldFile, GetsAMessageAndLosesNothing)
{
    Workspace w;
    const fs::path file = OldFile(w, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::optional<FileFailure> failure = WriteAlignmentFile(file, kExample);
    ::CloseHandle(held);
    EXPECT_EQ(failure.value_or(FileFailure{}).message, "Cannot create file " + Utf8(file) + ". The file is in use");
    ExpectOldBytes(file);
    ExpectKept(file, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    ExpectOnlyEntries(w, {L"boat.pmd"});
}

// A dangling symbolic link: its target is created and the link stays, as on
// POSIX. Wine 8.0 makes no symbolic links, so there the row is skipped.
TEST(WindowsSaveLink, DanglingLinkCreatesItsTarget)
{
    Workspace w;
    const fs::path link = w / "link.pmd";
    ::CreateSymbolicLinkW(link.c_str(), L"missing.pmd", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (Attributes(link) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "this system made no symbolic link (Wine 8.0 does not, nor Windows without the privilege)";
    const std::optional<FileFailure> failure = WriteAlignmentFile(link, kExample);
    EXPECT_EQ(failure.value_or(FileFailure{}).message, "");
    EXPECT_TRUE(Attributes(link) & FILE_ATTRIBUTE_REPARSE_POINT);
    ExpectNewBytes(w / "missing.pmd");
}

// A junction at `at` to the folder `target`, as mklink /J makes one; false
// where the system keeps no junctions (Wine 8.0).
bool MakeJunction(const fs::path& at, const fs::path& target)
{
    if (!::CreateDirectoryW(at.c_str(), nullptr))
        return false;
    HANDLE junction = ::CreateFileW(at.c_str(),
                                    GENERIC_WRITE,
                                    0,
                                    nullptr,
                                    OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr);
    if (junction == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring substitute = L"\\??\\" + fs::absolute(target).wstring();
    const std::wstring print = fs::absolute(target).wstring();
    // The mount-point layout of a reparse buffer: tag, sizes, then both
    // names, each ending in a null character.
    const auto nameBytes = [](const std::wstring& text) { return static_cast<WORD>(text.size() * sizeof(wchar_t)); };
    std::vector<BYTE> buffer(8 + 8 + (substitute.size() + print.size() + 2) * sizeof(wchar_t));
    const auto put16 = [&](std::size_t at16, WORD value) { std::memcpy(buffer.data() + at16, &value, 2); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, 4);
    put16(4, static_cast<WORD>(buffer.size() - 8));
    put16(8, 0);
    put16(10, nameBytes(substitute));
    put16(12, static_cast<WORD>(nameBytes(substitute) + sizeof(wchar_t)));
    put16(14, nameBytes(print));
    std::memcpy(buffer.data() + 16, substitute.c_str(), nameBytes(substitute));
    std::memcpy(buffer.data() + 16 + nameBytes(substitute) + sizeof(wchar_t), print.c_str(), nameBytes(print));
    DWORD returned = 0;
    const bool made = ::DeviceIoControl(junction,
                                        FSCTL_SET_REPARSE_POINT,
                                        buffer.data(),
                                        static_cast<DWORD>(buffer.size()),
                                        nullptr,
                                        0,
                                        &returned,
                                        nullptr);
    ::CloseHandle(junction);
    return made && (Attributes(at) & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Anything the row marks as another user's reports that user as its owner.
fs::path g_othersLink;

DWORD WINAPI OwnedByAnotherUser(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID* owner, PSID* group,
                                PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor)
{
    wchar_t name[4096];
    const DWORD n = ::GetFinalPathNameByHandleW(handle, name, 4096, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= 4096 || fs::path(name).filename() != g_othersLink.filename() || !owner || !descriptor)
        return kReal.getSecurityInfo(handle, type, what, owner, group, dacl, sacl, descriptor);
    PSECURITY_DESCRIPTOR made = nullptr;
    BOOL defaulted = FALSE;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"O:S-1-5-21-1-2-3-1001", SDDL_REVISION_1, &made, nullptr) ||
        !::GetSecurityDescriptorOwner(made, owner, &defaulted))
        return ERROR_ACCESS_DENIED;
    *descriptor = made;
    return ERROR_SUCCESS;
}

// Another user's junction in a folder leads to the saver's own folder: the
// save must not write through it, as the POSIX side refuses such a link.
TEST(WindowsSaveLink, JunctionOfAnotherUserIsNotFollowed)
{
    Workspace w;
    fs::create_directory(w / "mine");
    Put(w / "mine" / "notes.pmd", kOldBytes);
    fs::create_directory(w / "shared");
    if (!MakeJunction(w / "shared" / "docs", w / "mine"))
        GTEST_SKIP() << "this system made no junction (Wine 8.0 keeps no reparse points)";
    g_othersLink = w / "shared" / "docs";
    std::optional<FileFailure> failure;
    {
        const Interposed<decltype(&::GetSecurityInfo)> owner(__imp_GetSecurityInfo, &OwnedByAnotherUser);
        failure = WriteAlignmentFile(w / "shared" / "docs" / "notes.pmd", kExample);
    }
    EXPECT_EQ(failure.value_or(FileFailure{}).message,
              "Cannot create file " + Utf8(w / "shared" / "docs" / "notes.pmd") + ". It leads through " +
                  Utf8(w / "shared" / "docs") + ", a link that belongs to another user in a shared folder");
    ExpectOldBytes(w / "mine" / "notes.pmd");
    ::RemoveDirectoryW((w / "shared" / "docs").c_str());
}

// ---------------------------------------------------------------------------
// Loading.

struct LoadCase {
    const char* name;
    std::function<fs::path(Workspace&)> arrange;
    const char* failure;  // nullptr: the example's records come back
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.name; }

class WindowsLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(WindowsLoadTest, LoadsWholeOrNothing)
{
    const LoadCase& c = GetParam();
    Workspace w;
    const fs::path path = c.arrange(w);
    const auto outcome = ReadAlignmentFile(path);
    if (c.failure) {
        EXPECT_EQ(outcome.failure.value_or(FileFailure{}).message, "Cannot open file " + Utf8(path) + ". " + c.failure);
    } else {
        ASSERT_TRUE(outcome.records.has_value()) << outcome.failure.value_or(FileFailure{}).message;
        EXPECT_EQ(*outcome.records, kExample);
    }
}

// clang-format off
const LoadCase kLoadCases[] = {
    {"Example",
     [](Workspace& w) {
         Put(w / "boat.pmd", kExampleBytes);
         return w / "boat.pmd";
     },
     nullptr},
    {"Read_only_and_hidden_file_loads",
     [](Workspace& w) {
         Put(w / "boat.pmd", kExampleBytes, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
         return w / "boat.pmd";
     },
     nullptr},
    {"Long_path_in_the_verbatim_form",
     [](Workspace& w) {
         fs::create_directories(LongPath(w).parent_path());
         Put(LongPath(w), kExampleBytes);
         return LongPath(w);
     },
     nullptr},
    {"Non_ASCII_name",
     [](Workspace& w) {
         Put(w / L"Au\u00dfenborder \u20ac \u6d4b.pmd", kExampleBytes);
         return w / L"Au\u00dfenborder \u20ac \u6d4b.pmd";
     },
     nullptr},
    {"Folder_is_refused", [](Workspace& w) { return w.folder(); }, "It is not a regular file"},
    {"Missing_file_is_reported", [](Workspace& w) { return w / "missing.pmd"; }, "The file does not exist"},
    {"Missing_folder_is_reported", [](Workspace& w) { return w / "nowhere" / "boat.pmd"; },
     "The folder does not exist"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, WindowsLoadTest, testing::ValuesIn(kLoadCases), velkaro::testing_support::CaseName());

}  // namespace

#endif  // _WIN32
