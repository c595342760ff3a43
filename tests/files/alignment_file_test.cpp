// The POSIX side of the file layer; alignment_file_windows_test.cpp holds the
// same promises with Windows fixtures.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "example_alignment.h"
#include "file_size_limit.h"
#include "velkaro/files/alignment_file.h"

namespace {

namespace fs = std::filesystem;
using velkaro::files::AlignmentRecords;
using velkaro::files::FileFailure;
using velkaro::files::ReadAlignmentFile;
using velkaro::files::WriteAlignmentFile;

const AlignmentRecords kExample{"5500", "10", "1,87", "21", "0"};
const std::string kExampleBytes(velkaro::testing_support::kExampleAlignment);
const std::string kOldBytes = "old contents that must survive";

// The unprivileged user a root test run saves as, and a group it belongs to
// besides its own.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr gid_t kSharedGroup = 100;

bool RunningAsRoot() { return geteuid() == 0; }

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& path, const std::string& bytes, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

struct stat Lstat(const fs::path& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Who saves: the test process itself, or an ordinary user. Run as root, an
// ordinary user is "nobody" (also in group 100) in a child process, after
// root built the fixture; run as an ordinary user, that is the test itself.
enum class Saver { Me, Ordinary };

uid_t SaverUid(Saver saver) { return saver == Saver::Ordinary && RunningAsRoot() ? kNobody : geteuid(); }
gid_t SaverGid(Saver saver) { return saver == Saver::Ordinary && RunningAsRoot() ? kNoGroup : getegid(); }

// Runs `action` as the saver; its result string comes back through a pipe.
std::string RunAs(Saver saver, const std::function<std::string()>& action, bool ownMountNamespace = false,
                  const std::function<bool()>& inChildFirst = {})
{
    const bool child = (saver == Saver::Ordinary && RunningAsRoot()) || ownMountNamespace;
    if (!child)
        return action();
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        std::string result;
        if (inChildFirst && !inChildFirst()) {
            result = "SKIP";
        } else {
            const gid_t groups[] = {kSharedGroup};
            if (saver == Saver::Ordinary && RunningAsRoot() &&
                (::setgroups(1, groups) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
                result = "cannot become nobody";
            else
                result = action();
        }
        ssize_t ignored = ::write(channel[1], result.data(), result.size());
        static_cast<void>(ignored);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    ::waitpid(pid, nullptr, 0);
    return result;
}

// "" when the save worked, else the failure's message.
std::string Save(Saver saver, const fs::path& path, const AlignmentRecords& records = kExample)
{
    return RunAs(saver, [&] {
        const std::optional<FileFailure> failure = WriteAlignmentFile(path, records);
        return failure ? failure->message : std::string();
    });
}

// A folder for one case, open to the ordinary saver.
class Workspace {
public:
    Workspace()
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("velkaro-files-") + test->name();
        for (char& c : name)
            if (c == '/')
                c = '-';
        m_folder = fs::temp_directory_path() / name;
        Clear();
        fs::create_directories(m_folder);
        ::chmod(m_folder.c_str(), 0777);
    }
    ~Workspace() { Clear(); }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const fs::path& folder() const { return m_folder; }
    fs::path operator/(const std::string& name) const { return m_folder / name; }

    std::vector<std::string> entries(const fs::path& in) const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(in))
            names.push_back(e.path().filename().string());
        return names;
    }

private:
    void Clear()
    {
        std::error_code ec;
        // Folders a case locked must be opened again to be removed.
        if (fs::exists(m_folder, ec))
            for (const auto& e :
                 fs::recursive_directory_iterator(m_folder, fs::directory_options::skip_permission_denied, ec))
                if (e.is_directory(ec) && !e.is_symlink(ec))
                    ::chmod(e.path().c_str(), 0777);
        ::chmod(m_folder.c_str(), 0777);
        fs::remove_all(m_folder, ec);
    }
    fs::path m_folder;
};

// ---------------------------------------------------------------------------
// Saving: what is at the path, who saves, the outcome, what holds afterwards.

struct SaveCase {
    const char* name;
    // Builds what is at the path and returns the path the user chose.
    std::function<fs::path(Workspace&, Saver)> arrange;
    Saver saver;
    bool needsRoot;      // the fixture needs root: other owners, device nodes
    const char* reason;  // nullptr: the save works; else the failure's reason
    std::function<void(Workspace&, Saver)> afterwards;
};

std::ostream& operator<<(std::ostream& os, const SaveCase& c) { return os << c.name; }

// The file the user chose, with its owner given to the saver.
fs::path OwnedFile(Workspace& w, Saver saver, const std::string& name, mode_t mode)
{
    const fs::path file = w / name;
    Put(file, kOldBytes, mode);
    ::chown(file.c_str(), SaverUid(saver), SaverGid(saver));
    return file;
}

void ExpectNewBytes(const fs::path& file) { EXPECT_EQ(Contents(file), kExampleBytes) << file; }
void ExpectOldBytes(const fs::path& file) { EXPECT_EQ(Contents(file), kOldBytes) << file; }
void ExpectMode(const fs::path& file, mode_t mode) { EXPECT_EQ(Lstat(file).st_mode & 07777, mode) << file; }
void ExpectOnlyEntries(Workspace& w, std::vector<std::string> names)
{
    std::vector<std::string> got = w.entries(w.folder());
    std::sort(got.begin(), got.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(got, names) << "no temporary file may be left behind";
}

// A path of 4,090 bytes, just within PATH_MAX (4,096 with its end), in
// folders of 200-byte names.
fs::path NearLongestPath(Workspace& w)
{
    constexpr std::size_t kLength = 4090;
    fs::path folder = w.folder();
    while (folder.string().size() + 201 + 1 + 50 < kLength)
        folder /= std::string(200, 'd');
    const std::size_t nameLength = kLength - folder.string().size() - 1;
    return folder / (std::string(nameLength - 4, 'n') + ".pmd");
}

class SaveTest : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveTest, KeepsWhatTheUserChose)
{
    const SaveCase& c = GetParam();
    if (c.needsRoot && !RunningAsRoot())
        GTEST_SKIP() << "only root can build this case (other owners, device nodes)";
    Workspace w;
    const fs::path chosen = c.arrange(w, c.saver);
    alarm(30);  // a save that waits on a pipe or device fails the test, not the run
    const std::string failure = Save(c.saver, chosen);
    alarm(0);
    if (c.reason)
        EXPECT_EQ(failure, "Cannot create file " + chosen.string() + ". " + c.reason);
    else
        EXPECT_EQ(failure, "");
    c.afterwards(w, c.saver);
}

// clang-format off
const SaveCase kSaveCases[] = {
    {"New_file_gets_the_usual_mode", [](Workspace& w, Saver) { return w / "boat.pmd"; }, Saver::Me, false, nullptr,
     [](Workspace& w, Saver) {
         ExpectNewBytes(w / "boat.pmd");
         ExpectMode(w / "boat.pmd", NewFileMode());
         ExpectOnlyEntries(w, {"boat.pmd"});
     }},
    {"Regular_file_is_replaced", [](Workspace& w, Saver s) { return OwnedFile(w, s, "boat.pmd", 0644); }, Saver::Me,
     false, nullptr,
     [](Workspace& w, Saver) {
         ExpectNewBytes(w / "boat.pmd");
         ExpectMode(w / "boat.pmd", 0644);
         ExpectOnlyEntries(w, {"boat.pmd"});
     }},
    {"Private_file_stays_private", [](Workspace& w, Saver s) { return OwnedFile(w, s, "boat.pmd", 0600); },
     Saver::Ordinary, false, nullptr,
     [](Workspace& w, Saver s) {
         ExpectNewBytes(w / "boat.pmd");
         ExpectMode(w / "boat.pmd", 0600);
         EXPECT_EQ(Lstat(w / "boat.pmd").st_uid, SaverUid(s));
         ExpectOnlyEntries(w, {"boat.pmd"});
     }},
    {"Group_file_keeps_its_group_and_mode",
     [](Workspace& w, Saver s) {
         const fs::path file = OwnedFile(w, s, "boat.pmd", 0640);
         ::chown(file.c_str(), SaverUid(s), RunningAsRoot() ? kSharedGroup : getegid());
         ::chmod(file.c_str(), 0640);
         return file;
     },
     Saver::Ordinary, false, nullptr,
     [](Workspace& w, Saver s) {
         ExpectNewBytes(w / "boat.pmd");
         ExpectMode(w / "boat.pmd", 0640);
         EXPECT_EQ(Lstat(w / "boat.pmd").st_uid, SaverUid(s));
         EXPECT_EQ(Lstat(w / "boat.pmd").st_gid, RunningAsRoot() ? kSharedGroup : getegid());
     }},
    {"Symbolic_link_is_kept_and_its_target_saved",
     [](Workspace& w, Saver s) {
         OwnedFile(w, s, "target.pmd", 0640);
         fs::create_symlink("target.pmd", w / "link.pmd");
         return w / "link.pmd";
     },
     Saver::Ordinary, false, nullptr,
     [](Workspace& w, Saver) {
         EXPECT_TRUE(fs::is_symlink(w / "link.pmd"));
         EXPECT_EQ(fs::read_symlink(w / "link.pmd"), "target.pmd");
         ExpectNewBytes(w / "target.pmd");
         ExpectMode(w / "target.pmd", 0640);
         ExpectOnlyEntries(w, {"link.pmd", "target.pmd"});
     }},
    {"Chain_of_relative_links_is_followed",
     [](Workspace& w, Saver s) {
         fs::create_directory(w / "sub");
         ::chmod((w / "sub").c_str(), 0777);
         OwnedFile(w, s, "sub/real.pmd", 0644);
         fs::create_symlink("sub/real.pmd", w / "second.pmd");
         fs::create_symlink("second.pmd", w / "first.pmd");
         return w / "first.pmd";
     },
     Saver::Me, false, nullptr,
     [](Workspace& w, Saver) {
         EXPECT_TRUE(fs::is_symlink(w / "first.pmd"));
         EXPECT_TRUE(fs::is_symlink(w / "second.pmd"));
         ExpectNewBytes(w / "sub" / "real.pmd");
     }},
    {"Dangling_link_creates_its_target",
     [](Workspace& w, Saver) {
         fs::create_symlink("missing.pmd", w / "link.pmd");
         return w / "link.pmd";
     },
     Saver::Me, false, nullptr,
     [](Workspace& w, Saver) {
         EXPECT_TRUE(fs::is_symlink(w / "link.pmd"));
         ExpectNewBytes(w / "missing.pmd");
     }},
    {"Link_loop_is_refused",
     [](Workspace& w, Saver) {
         fs::create_symlink("b.pmd", w / "a.pmd");
         fs::create_symlink("a.pmd", w / "b.pmd");
         return w / "a.pmd";
     },
     Saver::Me, false, "Its symbolic links lead round in a circle",
     [](Workspace& w, Saver) {
         EXPECT_EQ(fs::read_symlink(w / "a.pmd"), "b.pmd");
         ExpectOnlyEntries(w, {"a.pmd", "b.pmd"});
     }},
    {"Hard_linked_file_is_written_in_place",
     [](Workspace& w, Saver s) {
         const fs::path file = OwnedFile(w, s, "boat.pmd", 0644);
         fs::create_hard_link(file, w / "other-name.pmd");
         return file;
     },
     Saver::Me, false, nullptr,
     [](Workspace& w, Saver) {
         ExpectNewBytes(w / "boat.pmd");
         ExpectNewBytes(w / "other-name.pmd");
         EXPECT_EQ(Lstat(w / "boat.pmd").st_ino, Lstat(w / "other-name.pmd").st_ino);
         EXPECT_EQ(Lstat(w / "boat.pmd").st_nlink, 2u);
         ExpectOnlyEntries(w, {"boat.pmd", "other-name.pmd"});
     }},
    {"Write_protected_file_is_refused", [](Workspace& w, Saver s) { return OwnedFile(w, s, "boat.pmd", 0444); },
     Saver::Ordinary, false, "The file is write-protected",
     [](Workspace& w, Saver) {
         ExpectOldBytes(w / "boat.pmd");
         ExpectMode(w / "boat.pmd", 0444);
         ExpectOnlyEntries(w, {"boat.pmd"});
     }},
    {"Root_may_write_a_write_protected_file", [](Workspace& w, Saver s) { return OwnedFile(w, s, "boat.pmd", 0444); },
     Saver::Me, true, nullptr,
     [](Workspace& w, Saver) {
         ExpectNewBytes(w / "boat.pmd");
         ExpectMode(w / "boat.pmd", 0444);
     }},
    {"Writable_file_in_a_locked_folder_is_written_in_place",
     [](Workspace& w, Saver s) {
         fs::create_directory(w / "locked");
         const fs::path file = OwnedFile(w, s, "locked/boat.pmd", 0644);
         ::chmod((w / "locked").c_str(), 0555);
         return file;
     },
     Saver::Ordinary, false, nullptr,
     [](Workspace& w, Saver s) {
         ExpectNewBytes(w / "locked" / "boat.pmd");
         EXPECT_EQ(Lstat(w / "locked" / "boat.pmd").st_uid, SaverUid(s));
         EXPECT_EQ(w.entries(w / "locked"), std::vector<std::string>{"boat.pmd"});
     }},
    {"Locked_folder_takes_no_new_file",
     [](Workspace& w, Saver) {
         fs::create_directory(w / "locked");
         ::chmod((w / "locked").c_str(), 0555);
         return w / "locked" / "boat.pmd";
     },
     Saver::Ordinary, false, "Access is denied",
     [](Workspace& w, Saver) { EXPECT_TRUE(w.entries(w / "locked").empty()); }},
    {"Shared_file_of_another_owner_keeps_owner_and_group",
     [](Workspace& w, Saver) {
         const fs::path file = w / "boat.pmd";
         Put(file, kOldBytes, 0664);
         ::chown(file.c_str(), 0, kSharedGroup);
         ::chmod(file.c_str(), 0664);
         return file;
     },
     Saver::Ordinary, true, nullptr,
     [](Workspace& w, Saver) {
         ExpectNewBytes(w / "boat.pmd");
         EXPECT_EQ(Lstat(w / "boat.pmd").st_uid, 0u);
         EXPECT_EQ(Lstat(w / "boat.pmd").st_gid, kSharedGroup);
         ExpectMode(w / "boat.pmd", 0664);
         ExpectOnlyEntries(w, {"boat.pmd"});
     }},
    {"Device_node_is_refused",
     [](Workspace& w, Saver) {
         const fs::path node = w / "null.pmd";
         ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3));
         return node;
     },
     Saver::Me, true, "It is not a regular file",
     [](Workspace& w, Saver) {
         EXPECT_TRUE(S_ISCHR(Lstat(w / "null.pmd").st_mode)) << "the device node must stay a device node";
         ExpectOnlyEntries(w, {"null.pmd"});
     }},
    {"Named_pipe_is_refused_without_waiting",
     [](Workspace& w, Saver) {
         ::mkfifo((w / "pipe.pmd").c_str(), 0666);
         return w / "pipe.pmd";
     },
     Saver::Me, false, "It is not a regular file",
     [](Workspace& w, Saver) { EXPECT_TRUE(S_ISFIFO(Lstat(w / "pipe.pmd").st_mode)); }},
    {"Folder_is_refused",
     [](Workspace& w, Saver) {
         fs::create_directory(w / "boat.pmd");
         return w / "boat.pmd";
     },
     Saver::Me, false, "It is not a regular file", [](Workspace& w, Saver) { EXPECT_TRUE(fs::is_directory(w / "boat.pmd")); }},
    {"Missing_folder_is_reported", [](Workspace& w, Saver) { return w / "no-such-folder" / "boat.pmd"; }, Saver::Me,
     false, "The folder does not exist", [](Workspace& w, Saver) { ExpectOnlyEntries(w, {}); }},
    {"Folder_without_search_permission_is_reported",
     [](Workspace& w, Saver s) {
         fs::create_directory(w / "closed");
         const fs::path file = OwnedFile(w, s, "closed/boat.pmd", 0644);
         ::chmod((w / "closed").c_str(), 0600);
         return file;
     },
     Saver::Ordinary, false, "Access is denied",
     [](Workspace& w, Saver) {
         ::chmod((w / "closed").c_str(), 0700);
         ExpectOldBytes(w / "closed" / "boat.pmd");
     }},
    {"Name_of_255_bytes_is_saved", [](Workspace& w, Saver) { return w / (std::string(251, 'n') + ".pmd"); },
     Saver::Me, false, nullptr,
     [](Workspace& w, Saver) {
         ExpectNewBytes(w / (std::string(251, 'n') + ".pmd"));
         ExpectOnlyEntries(w, {std::string(251, 'n') + ".pmd"});
     }},
    {"Path_near_the_length_limit_is_saved",
     [](Workspace& w, Saver) {
         const fs::path path = NearLongestPath(w);
         fs::create_directories(path.parent_path());
         return path;
     },
     Saver::Me, false, nullptr, [](Workspace& w, Saver) { ExpectNewBytes(NearLongestPath(w)); }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, SaveTest, testing::ValuesIn(kSaveCases), velkaro::testing_support::CaseName());

// A file mounted on its own cannot be renamed over; it is written in place.
TEST(SaveMountedFile, IsWrittenInPlace)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "mounting needs root";
    Workspace w;
    Put(w / "source.pmd", kOldBytes);
    Put(w / "mounted.pmd", "");
    const std::string result = RunAs(
        Saver::Me,
        [&] {
            const std::optional<FileFailure> failure = WriteAlignmentFile(w / "mounted.pmd", kExample);
            return failure ? failure->message : std::string("saved");
        },
        true,
        [&] {
            // A mount of our own, gone with the child.
            return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount((w / "source.pmd").c_str(), (w / "mounted.pmd").c_str(), nullptr, MS_BIND, nullptr) == 0;
        });
    if (result == "SKIP")
        GTEST_SKIP() << "this machine does not allow a private bind mount";
    EXPECT_EQ(result, "saved");
    ExpectNewBytes(w / "source.pmd");
}

TEST(SaveRecords, LongerThanARecordMayBeIsRefused)
{
    Workspace w;
    Put(w / "boat.pmd", kOldBytes);
    AlignmentRecords records = kExample;
    records[2] = std::string(velkaro::files::kMaxRecordLength + 1, '7');
    EXPECT_EQ(Save(Saver::Me, w / "boat.pmd", records),
              "Cannot create file " + (w / "boat.pmd").string() + ". A field holds more than 1 MiB of text");
    ExpectOldBytes(w / "boat.pmd");
}

// A save that fails while writing must leave the old file untouched and no
// temporary file behind. The file size limit makes the write fail even for root.
TEST(SaveFailure, FailedWriteLeavesTheOldFileIntact)
{
    Workspace w;
    const fs::path file = w / "boat.pmd";
    Put(file, kOldBytes);
    std::string failure;
    {
        const velkaro::testing_support::FileSizeLimit limit(10);
        ASSERT_TRUE(limit.active());
        failure = Save(Saver::Me, file);
    }
    EXPECT_EQ(failure, "Cannot create file " + file.string() + ". The file would be too large");
    ExpectOldBytes(file);
    ExpectOnlyEntries(w, {"boat.pmd"});
}

// Written in place, a file the write cannot finish keeps its old bytes too.
TEST(SaveFailure, FailedRewriteInPlaceKeepsTheOldBytes)
{
    Workspace w;
    const fs::path file = w / "boat.pmd";
    Put(file, "old");
    fs::create_hard_link(file, w / "other-name.pmd");
    std::string failure;
    {
        const velkaro::testing_support::FileSizeLimit limit(10);
        ASSERT_TRUE(limit.active());
        failure = Save(Saver::Me, file);
    }
    EXPECT_EQ(failure, "Cannot create file " + file.string() + ". The file would be too large");
    EXPECT_EQ(Contents(file), "old");
    EXPECT_EQ(Contents(w / "other-name.pmd"), "old");
}

// ---------------------------------------------------------------------------
// Loading: never waits, refuses what is not a regular file before reading.

struct LoadCase {
    const char* name;
    std::function<fs::path(Workspace&)> arrange;
    Saver reader;
    std::optional<AlignmentRecords> expected;
    const char* failure;  // the message after the path, when it fails
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.name; }

std::string Records(const std::vector<std::string>& texts)
{
    std::string bytes;
    for (const std::string& t : texts) {
        const auto n = static_cast<std::uint32_t>(t.size());
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((n >> shift) & 0xFF);
        bytes += t;
    }
    return bytes;
}

class LoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadTest, LoadsWholeOrNothing)
{
    const LoadCase& c = GetParam();
    Workspace w;
    const fs::path path = c.arrange(w);
    alarm(30);
    const std::string result = RunAs(c.reader, [&] {
        const auto outcome = ReadAlignmentFile(path);
        if (outcome.failure)
            return "F" + outcome.failure->message;
        std::string joined = "R";
        for (const std::string& r : *outcome.records)
            joined += std::to_string(r.size()) + ":" + r + "|";
        return joined;
    });
    alarm(0);
    if (c.expected) {
        std::string joined = "R";
        for (const std::string& r : *c.expected)
            joined += std::to_string(r.size()) + ":" + r + "|";
        EXPECT_EQ(result, joined);
    } else {
        const std::string message = result.substr(0, 1) == "F" ? result.substr(1) : result;
        EXPECT_EQ(message,
                  c.failure[0] == ':' ? "Cannot load alignment file " + path.string() + c.failure
                                      : "Cannot open file " + path.string() + ". " + c.failure);
    }
}

// clang-format off
const LoadCase kLoadCases[] = {
    {"Example_of_33_bytes",
     [](Workspace& w) {
         Put(w / "boat.pmd", kExampleBytes);
         return w / "boat.pmd";
     },
     Saver::Me, kExample, nullptr},
    {"Through_a_symbolic_link",
     [](Workspace& w) {
         Put(w / "boat.pmd", kExampleBytes);
         fs::create_symlink("boat.pmd", w / "link.pmd");
         return w / "link.pmd";
     },
     Saver::Me, kExample, nullptr},
    {"Record_of_40000_bytes_loads_whole",
     [](Workspace& w) {
         Put(w / "long.pmd", Records({std::string(40000, '5'), "10", "1,87", "21", "0"}));
         return w / "long.pmd";
     },
     Saver::Me, AlignmentRecords{std::string(40000, '5'), "10", "1,87", "21", "0"}, nullptr},
    {"Record_of_exactly_1_MiB_loads",
     [](Workspace& w) {
         Put(w / "long.pmd", Records({"1", "2", std::string(1 << 20, '3'), "4", "5"}));
         return w / "long.pmd";
     },
     Saver::Me, AlignmentRecords{"1", "2", std::string(1 << 20, '3'), "4", "5"}, nullptr},
    {"Record_over_1_MiB_is_refused",
     [](Workspace& w) {
         Put(w / "long.pmd", Records({"1", "2", std::string((1 << 20) + 1, '3'), "4", "5"}));
         return w / "long.pmd";
     },
     Saver::Me, std::nullopt, ": record 3 is longer than 1 MiB"},
    {"Damaged_file_names_file_and_record",
     [](Workspace& w) {
         Put(w / "cut.pmd", std::string("\x04\x00\x00\x00" "5500" "\x02\x00\x00\x00" "1", 13));
         return w / "cut.pmd";
     },
     Saver::Me, std::nullopt, ": record 2 is cut short"},
    {"Named_pipe_without_writer_is_refused_at_once",
     [](Workspace& w) {
         ::mkfifo((w / "pipe.pmd").c_str(), 0666);
         return w / "pipe.pmd";
     },
     Saver::Me, std::nullopt, "It is not a regular file"},
    {"Device_is_refused", [](Workspace&) { return fs::path("/dev/zero"); }, Saver::Me, std::nullopt,
     "It is not a regular file"},
    {"Folder_is_refused", [](Workspace& w) { return w.folder(); }, Saver::Me, std::nullopt, "It is not a regular file"},
    {"Missing_file_is_reported", [](Workspace& w) { return w / "missing.pmd"; }, Saver::Me, std::nullopt,
     "The file does not exist"},
    {"Unreadable_file_is_reported",
     [](Workspace& w) {
         Put(w / "secret.pmd", kExampleBytes, 0200);
         return w / "secret.pmd";
     },
     Saver::Ordinary, std::nullopt, "Access is denied"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, LoadTest, testing::ValuesIn(kLoadCases), velkaro::testing_support::CaseName());

// What a field holds, up to the record limit, comes back byte for byte.
TEST(RoundTrip, LongFieldSavesAndLoadsBackWhole)
{
    Workspace w;
    const AlignmentRecords records{std::string(40000, '5'), "", "1,87", std::string(1 << 20, 'x'), "\x80\xff"};
    ASSERT_EQ(Save(Saver::Me, w / "long.pmd", records), "");
    const auto outcome = ReadAlignmentFile(w / "long.pmd");
    ASSERT_TRUE(outcome.records.has_value());
    EXPECT_EQ(*outcome.records, records);
}

}  // namespace

#endif  // _WIN32
