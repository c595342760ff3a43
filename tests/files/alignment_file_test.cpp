// The POSIX side of the file layer; alignment_file_windows_test.cpp holds the
// same promises with Windows fixtures.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "case_name.h"
#include "example_alignment.h"
#include "file_size_limit.h"
#include "velkaro/files/alignment_file.h"

// Set by a test to make every sync of a folder fail, as a disk that drops
// out mid-save would; files still sync.
std::atomic<bool> gFolderSyncFails{false};

// Another process acting at a chosen moment of a save: set by a test, run
// (once) when the save syncs a file's bytes, or when it checks that it may
// write the file it found.
std::function<void(int fd)> gAtFileSync;
std::function<void()> gAtAccessCheck;

// Another process writing at the moment the load starts reading: run (once)
// at the code under test's first read of a file. And how far the wall clock
// the code under test sees runs ahead (in nanoseconds).
std::function<void(int fd)> gAtFirstRead;
// Runs at the read after the first, once.
std::function<void(int fd)> gAtNextRead;
std::atomic<long long> gWallClockAheadNs{0};

// 64-bit systems only: where off_t and time_t may be 32 bits wide, the C
// library's own names for these differ and the stand-ins would not be used.
#if __SIZEOF_LONG__ == 8
#define VELKARO_READ_STAND_INS 1
extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t at)
{
    if (gAtFirstRead)
        std::exchange(gAtFirstRead, nullptr)(fd);
    else if (gAtNextRead)
        std::exchange(gAtNextRead, nullptr)(fd);
    return static_cast<ssize_t>(::syscall(SYS_pread64, fd, buffer, size, at));
}

extern "C" int clock_gettime(clockid_t clock, timespec* now)
{
    const int result = static_cast<int>(::syscall(SYS_clock_gettime, clock, now));
    const long long ahead = gWallClockAheadNs;
    if (result == 0 && clock == CLOCK_REALTIME && ahead != 0) {
        const long long ns = now->tv_nsec + ahead % 1'000'000'000LL;
        now->tv_sec += static_cast<time_t>(ahead / 1'000'000'000LL + ns / 1'000'000'000LL);
        now->tv_nsec = static_cast<long>(ns % 1'000'000'000LL);
    }
    return result;
}
#endif

void KillOnceTheBytesAreComplete();
extern std::atomic<bool> gLinkatAsOlderKernel;

// Takes the place of the C library's fsync for the code under test, which
// is linked into this program.
extern "C" int fsync(int fd)
{
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (gFolderSyncFails && folder) {
        errno = EIO;
        return -1;
    }
    if (gAtFileSync && !folder)
        std::exchange(gAtFileSync, nullptr)(fd);
    if (gLinkatAsOlderKernel && !folder)
        KillOnceTheBytesAreComplete();
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

// The same for the check before a file found at the path is written. It
// calls the system itself, as the fsync above does: the cross builds link
// this program statically, and there is no C library function to hand on
// to. Where the system lacks faccessat2 (qemu-user, older kernels), its
// flags can only be AT_EACCESS by a process whose real and effective IDs
// agree, which faccessat without flags answers the same.
extern "C" int faccessat(int folder, const char* name, int mode, int flags)
{
    if (gAtAccessCheck)
        std::exchange(gAtAccessCheck, nullptr)();
    long result = ::syscall(SYS_faccessat2, folder, name, mode, flags);
    if (result != 0 && errno == ENOSYS && (flags & ~AT_EACCESS) == 0 && ::geteuid() == ::getuid() &&
        ::getegid() == ::getgid())
        result = ::syscall(SYS_faccessat, folder, name, mode);
    return static_cast<int>(result);
}

// Set by a test: linkat answers as kernels before 6.10 answer a caller
// without CAP_DAC_READ_SEARCH (an open file is not linked by its descriptor
// alone), and once it has, the process is killed at the next step that
// syncs the complete new bytes or gives them a name. It calls the system
// itself, for the reason given above.
std::atomic<bool> gLinkatAsOlderKernel{false};
std::atomic<bool> gLinkByDescriptorRefused{false};

void KillOnceTheBytesAreComplete()
{
    if (gLinkByDescriptorRefused)
        ::raise(SIGKILL);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if (gLinkatAsOlderKernel && (flags & AT_EMPTY_PATH) != 0) {
        gLinkByDescriptorRefused = true;
        errno = ENOENT;
        return -1;
    }
    if (gLinkatAsOlderKernel)
        KillOnceTheBytesAreComplete();
    return static_cast<int>(::syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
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

// The unprivileged user a root test run saves as, and a group it belongs to
// besides its own.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr gid_t kSharedGroup = 100;
// Someone else on the machine, who can plant links and files in /tmp.
constexpr uid_t kStranger = 4321;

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
// `inChild` runs it in a child process even when the saver is the test
// itself: for mounts of its own, or a signal that may end it.
std::string RunAs(Saver saver, const std::function<std::string()>& action, bool inChild = false,
                  const std::function<bool()>& inChildFirst = {})
{
    const bool child = (saver == Saver::Ordinary && RunningAsRoot()) || inChild;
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

// "" when the save worked, else the failure's message. `ownMounts`, when
// given, runs first in a child process of its own (mounts, as root or in a
// user namespace); "SKIP" when it cannot be arranged.
std::string Save(Saver saver, const fs::path& path, const AlignmentRecords& records = kExample,
                 const std::function<bool()>& ownMounts = {})
{
    return RunAs(
        saver,
        [&] {
            const std::optional<FileFailure> failure = WriteAlignmentFile(path, records);
            return failure ? failure->message : std::string();
        },
        static_cast<bool>(ownMounts),
        ownMounts);
}

// Set by a row's arrange: mounts the saving (or loading) process makes in a
// mount namespace of its own before it acts, gone when it ends.
std::function<bool()> gOwnMounts;

// A mount namespace of this child only: as root, or as an ordinary user in
// a user namespace where the system allows one.
bool OwnMountNamespace()
{
    if (RunningAsRoot())
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const std::string uid = std::to_string(geteuid()) + " " + std::to_string(geteuid()) + " 1";
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << uid;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A folder for one case: the ordinary saver's own, as a home folder is, so
// that nobody else may write there.
class Workspace {
public:
    Workspace()
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // Tagged per process: the same test run at once elsewhere on the
        // machine (another build, the sanitizers) must not clear this folder.
        static const std::string tag = std::to_string(std::random_device()());
        std::string name = std::string("velkaro-files-") + tag + "-" + test->name();
        for (char& c : name)
            if (c == '/')
                c = '-';
        m_folder = fs::temp_directory_path() / name;
        Clear();
        fs::create_directories(m_folder);
        static_cast<void>(::chown(m_folder.c_str(), SaverUid(Saver::Ordinary), SaverGid(Saver::Ordinary)));
        ::chmod(m_folder.c_str(), 0755);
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

// A folder like /tmp: everyone may write, only owners may delete. Made by
// whoever runs the test (root in a root run).
fs::path SharedFolder(Workspace& w, mode_t mode = 01777)
{
    const fs::path folder = w / "shared";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), mode);
    return folder;
}

// A link at `at` to `target`, owned by `owner`.
fs::path LinkOwnedBy(const fs::path& at, const fs::path& target, uid_t owner)
{
    fs::create_symlink(target, at);
    ::lchown(at.c_str(), owner, owner);
    return at;
}

// In a shared folder, a stranger's link boat.pmd to the saver's notes.txt.
fs::path PlantLinkToNotes(Workspace& w, Saver s)
{
    OwnedFile(w, s, "notes.txt", 0644);
    return LinkOwnedBy(SharedFolder(w) / "boat.pmd", w / "notes.txt", kStranger);
}

// In a shared folder, a stranger's boat.pmd that everyone may write.
fs::path PlantStrangersFile(Workspace& w, Saver)
{
    const fs::path file = SharedFolder(w) / "boat.pmd";
    Put(file, kOldBytes, 0666);
    ::chown(file.c_str(), kStranger, kStranger);
    return file;
}

void ExpectLinkTo(const fs::path& link, const fs::path& target)
{
    EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), target) << link;
}

// A file in a folder whose path is 100 bytes longer than `length`, and the
// path that folder's path gives when cut at `length` bytes: where a link's
// text cut short there would lead.
struct CutPath {
    fs::path file;
    fs::path cut;
};

CutPath LongFolderAndItsCut(Workspace& w, std::size_t length)
{
    const std::string base = (w / "").string();
    const std::size_t stem = length > base.size() + 1 ? length - base.size() : 1;
    return {w / std::string(stem + 100, 'x') / "boat.pmd", w / std::string(stem, 'x')};
}

// Links under /proc report a size of 64 to lstat, however long their text.
int gOpenFile = -1;

// Watches a folder for names made or removed in it while a case runs.
int gWatch = -1;

void WatchFolder(const fs::path& folder)
{
    gWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(gWatch, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM);
}

// Names made or removed in the watched folder since WatchFolder.
std::vector<std::string> WatchedChanges()
{
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(gWatch, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            names.emplace_back(event->len ? event->name : "");
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    ::close(gWatch);
    gWatch = -1;
    return names;
}

// The saver's own link home/boat.pmd into a shared folder, where a stranger
// has put a dangling link back to home/planted.pmd: following the whole
// chain would create planted.pmd in the saver's folder.
fs::path PlantDanglingChain(Workspace& w, Saver s)
{
    const fs::path home = w / "home";
    fs::create_directory(home);
    ::chown(home.c_str(), SaverUid(s), SaverGid(s));
    LinkOwnedBy(SharedFolder(w) / "out.pmd", "../home/planted.pmd", kStranger);
    const fs::path chosen = LinkOwnedBy(home / "boat.pmd", "../shared/out.pmd", SaverUid(s));
    WatchFolder(home);
    return chosen;
}

void ExpectNothingMadeByTheChain(Workspace& w, Saver)
{
    EXPECT_EQ(WatchedChanges(), std::vector<std::string>{}) << "nothing may be created or removed in home";
    EXPECT_FALSE(fs::exists(fs::symlink_status(w / "home" / "planted.pmd")));
    ExpectLinkTo(w / "shared" / "out.pmd", "../home/planted.pmd");
}

// Another program replaces boat.pmd with a new, empty file of its own just
// before the save opens it to rewrite it in place (it has a second name).
ino_t gOthersFile = 0;

fs::path OtherProgramMakesANewFile(Workspace& w, Saver s)
{
    const fs::path file = OwnedFile(w, s, "boat.pmd", 0644);
    fs::create_hard_link(file, w / "other-name.pmd");
    gAtAccessCheck = [file] {
        ::unlink(file.c_str());
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        gOthersFile = Lstat(file).st_ino;
        ::close(fd);
    };
    return file;
}

// A folder the saver may write and pass through but not read.
fs::path FolderToEnterAndWrite(Workspace& w, Saver s, mode_t mode)
{
    const fs::path folder = w / "drop";
    fs::create_directory(folder);
    ::chown(folder.c_str(), SaverUid(s), SaverGid(s));
    ::chmod(folder.c_str(), mode);
    return folder;
}

// A reason with "{w}" where the case's folder is named.
std::string InWorkspace(const Workspace& w, std::string reason)
{
    const std::size_t at = reason.find("{w}");
    if (at != std::string::npos)
        reason.replace(at, 3, w.folder().string());
    return reason;
}

// In a folder others may write, boat.pmd is a second name of the saver's
// private notes.txt: rewritten in place, the notes would hold the alignment.
// Another user can make such a name for any file they may read and write,
// and for any file at all where fs.protected_hardlinks is off.
fs::path PlantSecondNameOfNotes(Workspace& w, Saver s)
{
    const fs::path notes = OwnedFile(w, s, "notes.txt", 0600);
    fs::create_hard_link(notes, SharedFolder(w) / "boat.pmd");
    return w / "shared" / "boat.pmd";
}

void ExpectNotesKeptAndANewFile(Workspace& w, Saver s)
{
    ExpectOldBytes(w / "notes.txt");
    ExpectMode(w / "notes.txt", 0600);
    EXPECT_EQ(Lstat(w / "notes.txt").st_nlink, 1u) << "the planted name must no longer be the notes";
    ExpectNewBytes(w / "shared" / "boat.pmd");
    ExpectMode(w / "shared" / "boat.pmd", 0600);
    EXPECT_EQ(Lstat(w / "shared" / "boat.pmd").st_uid, SaverUid(s));
    EXPECT_EQ(w.entries(w / "shared"), std::vector<std::string>{"boat.pmd"});
}

// A stranger's link boat.pmd to the saver's private notes.txt in a folder
// that others may write but that is no /tmp: the system follows it there.
fs::path PlantLinkToNotesIn(Workspace& w, Saver s, mode_t mode, gid_t group)
{
    OwnedFile(w, s, "notes.txt", 0600);
    const fs::path folder = SharedFolder(w, mode);
    ::chown(folder.c_str(), 0, group);
    ::chmod(folder.c_str(), mode);
    return LinkOwnedBy(folder / "boat.pmd", w / "notes.txt", kStranger);
}

void ExpectNotesUntouched(Workspace& w, Saver)
{
    ExpectOldBytes(w / "notes.txt");
    ExpectLinkTo(w / "shared" / "boat.pmd", w / "notes.txt");
    EXPECT_EQ(w.entries(w / "shared"), std::vector<std::string>{"boat.pmd"});
}

// The saver's own link on a tmpfs mounted nosymfollow, to the saver's notes:
// the system refuses to follow it there, and so must the save.
fs::path LinkOnADriveThatFollowsNone(Workspace& w, Saver s)
{
    const fs::path notes = OwnedFile(w, s, "notes.txt", 0600);
    const fs::path drive = w / "drive";
    fs::create_directory(drive);
    gOwnMounts = [drive, notes, s] {
        const fs::path link = drive / "boat.pmd";
        return OwnMountNamespace() &&
               ::mount("velkaro-test", drive.c_str(), "tmpfs", MS_NOSYMFOLLOW, "mode=0755") == 0 &&
               ::symlink(notes.c_str(), link.c_str()) == 0 && ::lchown(link.c_str(), SaverUid(s), SaverGid(s)) == 0;
    };
    return drive / "boat.pmd";
}

class SaveTest : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveTest, KeepsWhatTheUserChose)
{
    const SaveCase& c = GetParam();
    if (c.needsRoot && !RunningAsRoot())
        GTEST_SKIP() << "only root can build this case (other owners, device nodes)";
    Workspace w;
    const fs::path chosen = c.arrange(w, c.saver);
    const std::function<bool()> ownMounts = std::exchange(gOwnMounts, nullptr);
    alarm(30);  // a save that waits on a pipe or device fails the test, not the run
    const std::string failure = Save(c.saver, chosen, kExample, ownMounts);
    alarm(0);
    if (failure == "SKIP")
        GTEST_SKIP() << "no private mount namespace here (unshare or the mount refused)";
    if (c.reason)
        EXPECT_EQ(failure, "Cannot create file " + chosen.string() + ". " + InWorkspace(w, c.reason));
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
    // Another user's link in a shared folder, leading to the saver's file:
    // following it would overwrite that file with an alignment.
    {"Link_of_another_user_in_a_shared_folder_is_not_followed",
     PlantLinkToNotes,
     Saver::Ordinary, true, "It is a link that belongs to another user in a shared folder",
     [](Workspace& w, Saver) {
         ExpectOldBytes(w / "notes.txt");
         ExpectLinkTo(w / "shared" / "boat.pmd", w / "notes.txt");
         EXPECT_EQ(w.entries(w / "shared"), std::vector<std::string>{"boat.pmd"});
     }},
    {"Link_of_another_user_in_a_shared_folder_stops_root_too",
     PlantLinkToNotes,
     Saver::Me, true, "It is a link that belongs to another user in a shared folder",
     [](Workspace& w, Saver) {
         ExpectOldBytes(w / "notes.txt");
         ExpectLinkTo(w / "shared" / "boat.pmd", w / "notes.txt");
     }},
    {"Dangling_link_of_another_user_in_a_shared_folder_creates_nothing",
     [](Workspace& w, Saver) { return LinkOwnedBy(SharedFolder(w) / "boat.pmd", w / "made.pmd", kStranger); },
     Saver::Ordinary, true, "It is a link that belongs to another user in a shared folder",
     [](Workspace& w, Saver) {
         EXPECT_FALSE(fs::exists(w / "made.pmd"));
         ExpectLinkTo(w / "shared" / "boat.pmd", w / "made.pmd");
     }},
    {"Folder_link_of_another_user_in_a_shared_folder_is_not_followed",
     [](Workspace& w, Saver s) {
         fs::create_directory(w / "mine");
         ::chown((w / "mine").c_str(), SaverUid(s), SaverGid(s));
         OwnedFile(w, s, "mine/notes.txt", 0644);
         LinkOwnedBy(SharedFolder(w) / "docs", w / "mine", kStranger);
         return w / "shared" / "docs" / "notes.txt";
     },
     Saver::Ordinary, true, "It is a link that belongs to another user in a shared folder",
     [](Workspace& w, Saver) { ExpectOldBytes(w / "mine" / "notes.txt"); }},
    {"Own_link_in_a_shared_folder_is_followed",
     [](Workspace& w, Saver s) {
         OwnedFile(w, s, "boat.pmd", 0644);
         return LinkOwnedBy(SharedFolder(w) / "link.pmd", w / "boat.pmd", SaverUid(s));
     },
     Saver::Ordinary, false, nullptr,
     [](Workspace& w, Saver) {
         ExpectNewBytes(w / "boat.pmd");
         ExpectLinkTo(w / "shared" / "link.pmd", w / "boat.pmd");
     }},
    {"Link_of_the_folder_owner_in_a_shared_folder_is_followed",
     [](Workspace& w, Saver s) {
         OwnedFile(w, s, "boat.pmd", 0644);
         return LinkOwnedBy(SharedFolder(w) / "link.pmd", w / "boat.pmd", 0);
     },
     Saver::Ordinary, true, nullptr, [](Workspace& w, Saver) { ExpectNewBytes(w / "boat.pmd"); }},
    // The system protects only folders everyone may write; every member of
    // the group may plant a link here.
    {"Link_of_another_user_in_a_sticky_folder_only_its_group_may_write_is_not_followed",
     [](Workspace& w, Saver s) {
         OwnedFile(w, s, "boat.pmd", 0644);
         const fs::path group = SharedFolder(w, 01770);
         ::chown(group.c_str(), 0, kSharedGroup);
         ::chmod(group.c_str(), 01770);
         return LinkOwnedBy(group / "link.pmd", w / "boat.pmd", kStranger);
     },
     Saver::Ordinary, true, "It is a link that belongs to another user in a shared folder",
     [](Workspace& w, Saver) { ExpectOldBytes(w / "boat.pmd"); }},
    {"Link_of_another_user_in_a_group_project_folder_is_not_followed",
     [](Workspace& w, Saver s) { return PlantLinkToNotesIn(w, s, 02775, kSharedGroup); },
     Saver::Ordinary, true, "It is a link that belongs to another user in a shared folder", ExpectNotesUntouched},
    {"Link_of_another_user_in_a_folder_everyone_may_write_stops_root_too",
     [](Workspace& w, Saver s) { return PlantLinkToNotesIn(w, s, 0777, 0); },
     Saver::Me, true, "It is a link that belongs to another user in a shared folder", ExpectNotesUntouched},
    // The link appears while the new file is written; the save finds the
    // name taken, looks again, and must apply the same rule then.
    {"Link_planted_while_a_new_file_is_saved_is_not_followed",
     [](Workspace& w, Saver s) {
         OwnedFile(w, s, "notes.txt", 0600);
         const fs::path folder = SharedFolder(w, 0777);
         gAtFileSync = [folder, notes = w / "notes.txt"](int) { LinkOwnedBy(folder / "boat.pmd", notes, kStranger); };
         return folder / "boat.pmd";
     },
     Saver::Me, true, "It is a link that belongs to another user in a shared folder", ExpectNotesUntouched},
    // The saver's own link leads on to the stranger's: the message names
    // the link that was refused, which the user never typed.
    {"Refused_link_behind_the_saver_s_own_link_is_named",
     [](Workspace& w, Saver s) {
         OwnedFile(w, s, "notes.txt", 0600);
         LinkOwnedBy(SharedFolder(w) / "out.pmd", w / "notes.txt", kStranger);
         return LinkOwnedBy(w / "boat.pmd", "shared/out.pmd", SaverUid(s));
     },
     Saver::Ordinary, true, "It leads through {w}/shared/out.pmd, a link that belongs to another user in a shared folder",
     [](Workspace& w, Saver) {
         ExpectOldBytes(w / "notes.txt");
         ExpectLinkTo(w / "shared" / "out.pmd", w / "notes.txt");
     }},
    {"Link_on_a_drive_that_follows_no_links_is_not_followed", LinkOnADriveThatFollowsNone, Saver::Ordinary, false,
     "It is a link on a drive where links are not followed",
     [](Workspace& w, Saver) { ExpectOldBytes(w / "notes.txt"); }},
    {"Second_name_of_the_saver_s_file_in_a_shared_folder_gets_a_file_of_its_own", PlantSecondNameOfNotes,
     Saver::Ordinary, false, nullptr, ExpectNotesKeptAndANewFile},
    {"Second_name_of_root_s_file_in_a_shared_folder_gets_a_file_of_its_own", PlantSecondNameOfNotes, Saver::Me, false,
     nullptr, ExpectNotesKeptAndANewFile},
    // Another user's file there may not be renamed over by the saver, so it
    // cannot get a file of its own: refused rather than written in place.
    {"Second_name_in_a_shared_folder_that_cannot_be_replaced_whole_is_refused",
     [](Workspace& w, Saver) {
         Put(w / "log.txt", kOldBytes, 0666);
         fs::create_hard_link(w / "log.txt", SharedFolder(w) / "boat.pmd");
         return w / "shared" / "boat.pmd";
     },
     Saver::Ordinary, true,
     "The file has more than one name in a folder others may write, and cannot be replaced whole there",
     [](Workspace& w, Saver) {
         ExpectOldBytes(w / "log.txt");
         EXPECT_EQ(Lstat(w / "log.txt").st_nlink, 2u);
     }},
    // As the system reads them: a trailing slash asks for a folder.
    {"Trailing_slash_after_a_new_name_creates_nothing",
     [](Workspace& w, Saver) { return fs::path((w / "new.pmd").string() + "/"); }, Saver::Me, false,
     "The folder does not exist", [](Workspace& w, Saver) { ExpectOnlyEntries(w, {}); }},
    {"Link_text_with_a_trailing_slash_writes_nothing",
     [](Workspace& w, Saver s) {
         OwnedFile(w, s, "real.txt", 0644);
         fs::create_symlink("real.txt/", w / "link.pmd");
         return w / "link.pmd";
     },
     Saver::Me, false, "A part of the path is not a folder",
     [](Workspace& w, Saver) {
         ExpectOldBytes(w / "real.txt");
         ExpectOnlyEntries(w, {"link.pmd", "real.txt"});
     }},
    // The link's text reads "<folder>/boat.pmd (deleted)"; no such file is made.
    {"Link_under_proc_to_a_deleted_file_creates_nothing",
     [](Workspace& w, Saver s) {
         const fs::path file = OwnedFile(w, s, "boat.pmd", 0644);
         gOpenFile = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
         fs::remove(file);
         return fs::path("/proc/self/fd") / std::to_string(gOpenFile);
     },
     Saver::Me, false, "The file does not exist",
     [](Workspace& w, Saver) {
         ::close(gOpenFile);
         ExpectOnlyEntries(w, {});
     }},
    // Writable by all, but another user's: the save would put the saver's
    // data into a file the other user controls.
    {"File_of_another_user_in_a_shared_folder_is_not_written",
     PlantStrangersFile,
     Saver::Ordinary, true, "The file belongs to another user in a shared folder",
     [](Workspace& w, Saver) {
         ExpectOldBytes(w / "shared" / "boat.pmd");
         EXPECT_EQ(Lstat(w / "shared" / "boat.pmd").st_uid, kStranger);
         EXPECT_EQ(w.entries(w / "shared"), std::vector<std::string>{"boat.pmd"});
     }},
    {"File_of_another_user_in_a_shared_folder_stops_root_too",
     PlantStrangersFile,
     Saver::Me, true, "The file belongs to another user in a shared folder",
     [](Workspace& w, Saver) { ExpectOldBytes(w / "shared" / "boat.pmd"); }},
    {"File_of_the_folder_owner_in_a_shared_folder_is_written",
     [](Workspace& w, Saver) {
         const fs::path file = SharedFolder(w) / "boat.pmd";
         Put(file, kOldBytes, 0666);
         return file;
     },
     Saver::Ordinary, true, nullptr,
     [](Workspace& w, Saver) {
         ExpectNewBytes(w / "shared" / "boat.pmd");
         EXPECT_EQ(Lstat(w / "shared" / "boat.pmd").st_uid, 0u);
         EXPECT_EQ(w.entries(w / "shared"), std::vector<std::string>{"boat.pmd"});
     }},
    // /proc/self/fd/N names an open file with a link whose real length lstat
    // does not tell; cut to that size, a new file would appear elsewhere.
    {"Link_under_proc_is_read_whole",
     [](Workspace& w, Saver s) {
         const CutPath paths = LongFolderAndItsCut(w, 65);
         fs::create_directories(paths.file.parent_path());
         OwnedFile(w, s, paths.file.lexically_relative(w.folder()).string(), 0644);
         gOpenFile = ::open(paths.file.c_str(), O_RDONLY | O_CLOEXEC);
         return fs::path("/proc/self/fd") / std::to_string(gOpenFile);
     },
     Saver::Me, false, nullptr,
     [](Workspace& w, Saver) {
         ::close(gOpenFile);
         const CutPath paths = LongFolderAndItsCut(w, 65);
         ExpectNewBytes(paths.file);
         EXPECT_FALSE(fs::exists(paths.cut)) << "saved where the link text was cut";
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
    // umask 002 with a group of one's own (Debian's way): the folder is
    // group-writable yet nobody else's, so the second name stays a second
    // name. Root's group is root's alone; only root can build the case.
    {"Hard_linked_file_in_a_folder_of_the_saver_s_own_group_is_written_in_place",
     [](Workspace& w, Saver s) {
         const fs::path folder = w / "own";
         fs::create_directory(folder);
         ::chown(folder.c_str(), SaverUid(s), SaverGid(s));
         ::chmod(folder.c_str(), 0775);
         Put(folder / "boat.pmd", kOldBytes, 0644);
         fs::create_hard_link(folder / "boat.pmd", folder / "other-name.pmd");
         return folder / "boat.pmd";
     },
     Saver::Me, true, nullptr,
     [](Workspace& w, Saver) {
         ExpectNewBytes(w / "own" / "other-name.pmd");
         EXPECT_EQ(Lstat(w / "own" / "boat.pmd").st_ino, Lstat(w / "own" / "other-name.pmd").st_ino);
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
    {"Dangling_chain_through_a_shared_folder_creates_nothing", PlantDanglingChain, Saver::Ordinary, true,
     "It leads through {w}/shared/out.pmd, a link that belongs to another user in a shared folder",
     ExpectNothingMadeByTheChain},
    {"Dangling_chain_through_a_shared_folder_stops_root_too", PlantDanglingChain, Saver::Me, true,
     "It leads through {w}/shared/out.pmd, a link that belongs to another user in a shared folder",
     ExpectNothingMadeByTheChain},
    {"New_file_of_another_program_is_not_removed", OtherProgramMakesANewFile, Saver::Me, false, nullptr,
     [](Workspace& w, Saver) {
         gAtAccessCheck = nullptr;
         ASSERT_TRUE(fs::exists(w / "boat.pmd")) << "the other program's file was removed";
         ExpectNewBytes(w / "boat.pmd");
         ExpectOldBytes(w / "other-name.pmd");
     }},
    {"New_file_in_a_folder_the_saver_may_write_but_not_read",
     [](Workspace& w, Saver s) { return FolderToEnterAndWrite(w, s, 0333) / "boat.pmd"; }, Saver::Ordinary, false,
     nullptr,
     [](Workspace& w, Saver) {
         ::chmod((w / "drop").c_str(), 0700);
         ExpectNewBytes(w / "drop" / "boat.pmd");
         EXPECT_EQ(w.entries(w / "drop"), std::vector<std::string>{"boat.pmd"});
     }},
    {"Own_file_in_a_folder_the_saver_may_only_enter",
     [](Workspace& w, Saver s) {
         const fs::path folder = FolderToEnterAndWrite(w, s, 0700);
         const fs::path file = OwnedFile(w, s, "drop/boat.pmd", 0644);
         ::chmod(folder.c_str(), 0111);
         return file;
     },
     Saver::Ordinary, false, nullptr,
     [](Workspace& w, Saver s) {
         ::chmod((w / "drop").c_str(), 0700);
         ExpectNewBytes(w / "drop" / "boat.pmd");
         EXPECT_EQ(Lstat(w / "drop" / "boat.pmd").st_uid, SaverUid(s));
         EXPECT_EQ(w.entries(w / "drop"), std::vector<std::string>{"boat.pmd"});
     }},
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

// Another program appends to the file between the look at it and the
// rewrite; the failed rewrite puts back the size of the file it opened,
// never cutting off what was appended.
TEST(SaveFailure, FailedRewriteInPlaceKeepsWhatAnotherProgramAppended)
{
    Workspace w;
    const fs::path file = w / "boat.pmd";
    Put(file, "old");
    fs::create_hard_link(file, w / "other-name.pmd");
    gAtAccessCheck = [file] { std::ofstream(file, std::ios::binary | std::ios::app) << " and more"; };
    std::string failure;
    {
        const velkaro::testing_support::FileSizeLimit limit(20);
        ASSERT_TRUE(limit.active());
        failure = Save(Saver::Me, file);
    }
    gAtAccessCheck = nullptr;
    EXPECT_EQ(failure, "Cannot create file " + file.string() + ". The file would be too large");
    EXPECT_EQ(Contents(file), "old and more");
}

// The folder cannot confirm the rename: the new bytes are there, and the
// report says so instead of claiming success or failure.
TEST(SaveFailure, UnconfirmedFolderSyncIsReported)
{
    Workspace w;
    // A new file: it always gets a new name in the folder.
    const fs::path file = w / "boat.pmd";
    gFolderSyncFails = true;
    const std::string failure = Save(Saver::Me, file);
    gFolderSyncFails = false;
    EXPECT_EQ(failure,
              "The alignment was saved in " + file.string() +
                  ", but the system could not confirm that it is on the disk");
    ExpectNewBytes(file);
    ExpectOnlyEntries(w, {"boat.pmd"});
}

// With the signal as the system sets it, a write past the file size limit
// ends the process; after the program's start-up it is an ordinary error.
TEST(SaveFailure, FileSizeLimitDoesNotEndTheProgram)
{
    Workspace w;
    const fs::path file = w / "boat.pmd";
    Put(file, kOldBytes);
    const std::string result = RunAs(
        Saver::Me,
        [&] {
            std::signal(SIGXFSZ, SIG_DFL);
            velkaro::files::PrepareProcessForSaving();
            const rlimit tight{10, 10};
            if (::setrlimit(RLIMIT_FSIZE, &tight) != 0)
                return std::string("cannot limit");
            const std::optional<FileFailure> failure = WriteAlignmentFile(file, kExample);
            return failure ? failure->message : std::string("saved");
        },
        true);
    // A child ended by the signal sends nothing back.
    EXPECT_EQ(result, "Cannot create file " + file.string() + ". The file would be too large");
    ExpectOldBytes(file);
    ExpectOnlyEntries(w, {"boat.pmd"});
}

// A save ended at any moment leaves no temporary file beside the file; an
// existing file keeps one whole version.
struct KillCase {
    const char* name;
    bool existing;
    // linkat answers as before Linux 6.10 for an ordinary user; the save is
    // killed once the new bytes are complete, before they have the file's name.
    bool olderKernel;
};

std::ostream& operator<<(std::ostream& os, const KillCase& c) { return os << c.name; }

class SaveKilledTest : public testing::TestWithParam<KillCase> {};

TEST_P(SaveKilledTest, LeavesNoTemporaryFile)
{
    Workspace w;
    const fs::path file = w / "boat.pmd";
    if (GetParam().existing)
        Put(file, kOldBytes);
    if (GetParam().olderKernel)
        gLinkatAsOlderKernel = true;
    else
        gAtFileSync = [](int) { ::raise(SIGKILL); };
    const std::string result = RunAs(
        Saver::Me,
        [&] {
            const std::optional<FileFailure> failure = WriteAlignmentFile(file, kExample);
            return failure ? failure->message : std::string("saved");
        },
        true);
    gAtFileSync = nullptr;
    gLinkatAsOlderKernel = false;
    EXPECT_EQ(result, "") << "the save must have been ended";
    ExpectOnlyEntries(w, GetParam().existing ? std::vector<std::string>{"boat.pmd"} : std::vector<std::string>{});
    if (GetParam().existing) {
        EXPECT_TRUE(Contents(file) == kOldBytes || Contents(file) == kExampleBytes) << Contents(file);
    }
}

const KillCase kKillCases[] = {
    {"New_file", false, false},
    {"Existing_file", true, false},
    {"New_file_where_the_kernel_links_no_open_file", false, true},
    {"Existing_file_where_the_kernel_links_no_open_file", true, true},
};
INSTANTIATE_TEST_SUITE_P(Table, SaveKilledTest, testing::ValuesIn(kKillCases), velkaro::testing_support::CaseName());

// Readers that lock wait for this program's own rewrite in place.
TEST(SaveInPlace, HoldsAnExclusiveLockWhileWriting)
{
    Workspace w;
    const fs::path file = w / "boat.pmd";
    Put(file, kOldBytes);
    fs::create_hard_link(file, w / "other-name.pmd");  // written in place
    int lockedFromOutside = -1;
    gAtFileSync = [&](int) {
        const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        lockedFromOutside = ::flock(other, LOCK_SH | LOCK_NB) == 0 ? 1 : 0;
        ::close(other);
    };
    EXPECT_EQ(Save(Saver::Me, file), "");
    gAtFileSync = nullptr;
    EXPECT_EQ(lockedFromOutside, 0) << "another reader could lock the file in the middle of the rewrite";
}

// Without /proc (a private mount namespace, a minimal container), or with a
// path longer than the system's limit, an existing file is still saved.
struct NoProcCase {
    const char* name;
    // Run in the saving child before it saves; false: cannot be arranged.
    std::function<bool(Workspace&)> prepare;
    std::function<fs::path(Workspace&)> chosen;
};

std::ostream& operator<<(std::ostream& os, const NoProcCase& c) { return os << c.name; }

// A mount namespace of this child only, where /proc is an empty folder.
bool HideProc(Workspace&)
{
    return OwnMountNamespace() && ::mount("none", "/proc", "tmpfs", 0, "size=16k") == 0 &&
           ::access("/proc/self", F_OK) != 0;
}

// Folders of 200-byte names, deeper than PATH_MAX, made one step at a time;
// the child works there, so the path it saves by is short.
constexpr int kDeepFolders = 22;

bool EnterDeepFolder(Workspace& w)
{
    if (::chdir(w.folder().c_str()) != 0)
        return false;
    const std::string name(200, 'd');
    for (int i = 0; i < kDeepFolders; ++i)
        if ((::mkdir(name.c_str(), 0755) != 0 && errno != EEXIST) || ::chdir(name.c_str()) != 0)
            return false;
    Put("boat.pmd", kOldBytes);
    return true;
}

class SaveWithoutProcTest : public testing::TestWithParam<NoProcCase> {};

TEST_P(SaveWithoutProcTest, SavesAnExistingFile)
{
    const NoProcCase& c = GetParam();
    Workspace w;
    Put(w / "boat.pmd", kOldBytes);
    const fs::path chosen = c.chosen(w);
    const std::string result = RunAs(
        Saver::Me,
        [&] {
            const std::optional<FileFailure> failure = WriteAlignmentFile(chosen, kExample);
            const std::optional<std::string> back = failure ? std::nullopt : std::optional(Contents(chosen));
            return failure ? failure->message : back == kExampleBytes ? "saved" : "saved something else";
        },
        true,
        [&] { return c.prepare(w); });
    if (result == "SKIP")
        GTEST_SKIP() << "no private mount namespace here (unshare refused), so /proc cannot be hidden";
    EXPECT_EQ(result, "saved");
    std::system(("rm -rf '" + (w / std::string(200, 'd')).string() + "'").c_str());
}

const NoProcCase kNoProcCases[] = {
    {"Without_proc", HideProc, [](Workspace& w) { return w / "boat.pmd"; }},
    {"Path_longer_than_PATH_MAX", EnterDeepFolder, [](Workspace&) { return fs::path("boat.pmd"); }},
};
INSTANTIATE_TEST_SUITE_P(Table, SaveWithoutProcTest, testing::ValuesIn(kNoProcCases),
                         velkaro::testing_support::CaseName());

// ---------------------------------------------------------------------------
// File systems with other abilities, mounted for the test where needed.

// Mounts of this test process only, gone when it ends.
bool PrivateMounts()
{
    static const bool done = RunningAsRoot() && ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
}

// A POSIX ACL as the system stores it (system.posix_acl_access): version 2,
// then (tag, permissions, id) entries sorted by tag and id.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id = 0xFFFFFFFFu;
};
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;

std::string Acl(std::initializer_list<AclEntry> entries)
{
    std::string bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.permissions, 2);
        put(e.id, 4);
    }
    return bytes;
}

std::optional<std::string> Attribute(const fs::path& path, const char* name)
{
    char value[1024];
    const ssize_t n = ::lgetxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::nullopt : std::optional(std::string(value, static_cast<std::size_t>(n)));
}

bool SetAttribute(const fs::path& path, const char* name, const std::string& value)
{
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// The group may only read; a named user may read and write, so the mask,
// shown in the mode's group bits, allows writing.
const std::string kFileAcl = Acl({{kUserObj, 6}, {kUser, 6, kStranger}, {kGroupObj, 4}, {kMask, 6}, {kOther, 0}});
const std::string kFolderDefaultAcl =
    Acl({{kUserObj, 7}, {kUser, 6, kStranger}, {kGroupObj, 5}, {kMask, 7}, {kOther, 5}});

struct AttributeCase {
    const char* name;
    std::function<fs::path(Workspace&, Saver)> arrange;  // empty path: the file system cannot hold the case
    Saver saver;
    std::function<void(const fs::path&, ino_t before)> afterwards;
};

std::ostream& operator<<(std::ostream& os, const AttributeCase& c) { return os << c.name; }

class AttributeTest : public testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeTest, SurviveASave)
{
    const AttributeCase& c = GetParam();
    Workspace w;
    // Needs a file system with ACLs and user attributes; a tmpfs has both.
    Put(w / "probe", "");
    const bool supported =
        SetAttribute(w / "probe", "system.posix_acl_access", kFileAcl) && SetAttribute(w / "probe", "user.probe", "1");
    fs::remove(w / "probe");
    if (!supported) {
        if (!PrivateMounts() || ::mount("velkaro-test", w.folder().c_str(), "tmpfs", 0, "size=1m,mode=0777") != 0)
            GTEST_SKIP() << "no file system with ACLs and user attributes here, and no root to mount one";
    }
    const fs::path file = c.arrange(w, c.saver);
    if (file.empty())
        GTEST_SKIP() << "this attribute can only be set by root";
    const ino_t before = Lstat(file).st_ino;
    EXPECT_EQ(Save(c.saver, file), "");
    c.afterwards(file, before);
    if (!supported)
        ::umount2(w.folder().c_str(), MNT_DETACH);
}

// clang-format off
const AttributeCase kAttributeCases[] = {
    // Replaced by a new file, the ACL would be lost and its mask would turn
    // into real group permission: the group could write.
    {"Acl_and_user_attribute_stay_and_the_group_gains_nothing",
     [](Workspace& w, Saver s) {
         const fs::path file = OwnedFile(w, s, "boat.pmd", 0640);
         SetAttribute(file, "system.posix_acl_access", kFileAcl);
         SetAttribute(file, "user.note", "trim tab at 2");
         return file;
     },
     Saver::Ordinary,
     [](const fs::path& file, ino_t) {
         ExpectNewBytes(file);
         EXPECT_EQ(Attribute(file, "system.posix_acl_access"), kFileAcl);
         EXPECT_EQ(Attribute(file, "user.note"), "trim tab at 2");
         ExpectMode(file, 0660);  // group bits: the mask, as before
         EXPECT_EQ(fs::directory_iterator(file.parent_path())->path(), file) << "no temporary file left";
     }},
    // A new file in that folder would inherit the default ACL and give the
    // named user access the old file never gave.
    {"Default_acl_of_the_folder_is_not_given_to_the_file",
     [](Workspace& w, Saver s) {
         fs::create_directory(w / "boats");
         ::chmod((w / "boats").c_str(), 0777);
         const fs::path file = OwnedFile(w, s, "boats/boat.pmd", 0644);
         SetAttribute(w / "boats", "system.posix_acl_default", kFolderDefaultAcl);
         return file;
     },
     Saver::Ordinary,
     [](const fs::path& file, ino_t) {
         ExpectNewBytes(file);
         EXPECT_EQ(Attribute(file, "system.posix_acl_access"), std::nullopt);
         ExpectMode(file, 0644);
     }},
    // Attributes the saver may not read (a write-only file) cannot be carried
    // over: the file is written in place and keeps them.
    {"Unreadable_attributes_keep_the_file_in_place",
     [](Workspace& w, Saver s) {
         const fs::path file = OwnedFile(w, s, "boat.pmd", 0600);
         SetAttribute(file, "user.note", "trim tab at 2");
         ::chmod(file.c_str(), 0200);
         return file;
     },
     Saver::Ordinary,
     [](const fs::path& file, ino_t before) {
         EXPECT_EQ(Lstat(file).st_ino, before) << "written in place";
         ExpectMode(file, 0200);
         ::chmod(file.c_str(), 0600);
         ExpectNewBytes(file);
         EXPECT_EQ(Attribute(file, "user.note"), "trim tab at 2");
     }},
    // Only a privileged user sees trusted.* attributes. An ordinary saver
    // still replaces the file whole, so that a save cut short leaves the old
    // file as it was; the attribute it cannot see is what that costs.
    {"Trusted_attribute_the_saver_cannot_see_does_not_stop_a_whole_replacement",
     [](Workspace& w, Saver s) {
         const fs::path file = OwnedFile(w, s, "boat.pmd", 0644);
         return SetAttribute(file, "trusted.note", "kept by the administrator") ? file : fs::path();
     },
     Saver::Ordinary,
     [](const fs::path& file, ino_t before) {
         ExpectNewBytes(file);
         EXPECT_NE(Lstat(file).st_ino, before) << "replaced by a rename";
         EXPECT_EQ(Lstat(file).st_mode & 07777, 0644u);
     }},
    {"Trusted_attribute_stays_when_root_saves",
     [](Workspace& w, Saver s) {
         const fs::path file = OwnedFile(w, s, "boat.pmd", 0644);
         return SetAttribute(file, "trusted.note", "kept by the administrator") ? file : fs::path();
     },
     Saver::Me,
     [](const fs::path& file, ino_t) {
         ExpectNewBytes(file);
         EXPECT_EQ(Attribute(file, "trusted.note"), "kept by the administrator");
     }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, AttributeTest, testing::ValuesIn(kAttributeCases),
                         velkaro::testing_support::CaseName());

// On a file system that cannot reserve space (ext2 here; NFSv3 and some FUSE
// file systems alike) a rewrite in place that runs out of room puts the old
// size and bytes back: the C library's stand-in for a reservation grows the
// file before it fails.
TEST(SaveFailure, FullDiskWithoutReservationKeepsTheOldFile)
{
    if (!PrivateMounts())
        GTEST_SKIP() << "mounting a file system image needs root";
    Workspace w;
    const fs::path image = w / "disk.img";
    const fs::path disk = w / "disk";
    fs::create_directory(disk);
    const std::string make = "truncate -s 1M '" + image.string() + "' && mkfs.ext2 -q -F -m 0 -b 1024 '" +
                             image.string() + "' && mount -o loop '" + image.string() + "' '" + disk.string() + "'";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "no ext2 image could be made and mounted here (mkfs.ext2, loop devices)";
    const fs::path file = disk / "boat.pmd";
    Put(file, kOldBytes);
    fs::create_hard_link(file, disk / "other-name.pmd");  // written in place
    {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(1024, 'f');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    AlignmentRecords large = kExample;
    large[2] = std::string(20000, '7');
    const std::string failure = Save(Saver::Me, file, large);
    EXPECT_EQ(failure, "Cannot create file " + file.string() + ". The disk is full");
    EXPECT_EQ(fs::file_size(file), kOldBytes.size());
    ExpectOldBytes(file);
    ::umount2(disk.c_str(), MNT_DETACH);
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
    const std::function<bool()> ownMounts = std::exchange(gOwnMounts, nullptr);
    alarm(30);
    const std::string result = RunAs(
        c.reader,
        [&] {
            const auto outcome = ReadAlignmentFile(path);
            if (outcome.failure)
                return "F" + outcome.failure->message;
            std::string joined = "R";
            for (const std::string& r : *outcome.records)
                joined += std::to_string(r.size()) + ":" + r + "|";
            return joined;
        },
        static_cast<bool>(ownMounts),
        ownMounts);
    alarm(0);
    if (result == "SKIP")
        GTEST_SKIP() << "no private mount namespace with a debugfs here (it needs root and a kernel with tracing)";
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
    {"Own_file_in_a_folder_the_reader_may_only_enter",
     [](Workspace& w) {
         fs::create_directory(w / "drop");
         Put(w / "drop" / "boat.pmd", kExampleBytes);
         ::chown((w / "drop").c_str(), SaverUid(Saver::Ordinary), SaverGid(Saver::Ordinary));
         ::chown((w / "drop" / "boat.pmd").c_str(), SaverUid(Saver::Ordinary), SaverGid(Saver::Ordinary));
         ::chmod((w / "drop").c_str(), 0111);
         return w / "drop" / "boat.pmd";
     },
     Saver::Ordinary, kExample, nullptr},
    {"Trailing_slash_after_a_file_is_refused",
     [](Workspace& w) {
         Put(w / "boat.pmd", kExampleBytes);
         return fs::path((w / "boat.pmd").string() + "/");
     },
     Saver::Me, std::nullopt, "A part of the path is not a folder"},
    // A fresh debugfs holds tracefs behind an automount point, "tracing",
    // as autofs holds a home or a network share: not mounted until a path
    // is looked up through it.
    {"Automount_point_on_the_way_is_mounted",
     [](Workspace& w) {
         const fs::path debug = w / "debug";
         fs::create_directory(debug);
         gOwnMounts = [debug] {
             struct stat st {};
             return RunningAsRoot() && OwnMountNamespace() &&
                    ::mount("velkaro-test", debug.c_str(), "debugfs", 0, nullptr) == 0 &&
                    ::lstat((debug / "tracing").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
         };
         return debug / "tracing" / "README";
     },
     Saver::Me, std::nullopt, "It is a file the system makes up as it is read; its size is not its length"},
    // Its size is 0; reading gives text all the same.
    {"File_the_system_makes_up_is_named_as_such", [](Workspace&) { return fs::path("/proc/version"); }, Saver::Me,
     std::nullopt, "It is a file the system makes up as it is read; its size is not its length"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, LoadTest, testing::ValuesIn(kLoadCases), velkaro::testing_support::CaseName());

// Another program rewrites the file again and again, over the old bytes or
// cut to nothing first, while it is loaded. A read that races it can
// otherwise deliver zeros past the new end or pieces of two versions, which
// decode into fields no version ever held. Every load gives one whole
// version, or a failure that changes no field.
TEST(LoadWhileWritten, NeverMixesVersions)
{
    Workspace w;
    const fs::path file = w / "boat.pmd";
    // Of one size, so a read torn between them still decodes; large enough
    // that writing one takes a while.
    const AlignmentRecords first{"5500", "10", "1,87", std::string(100000, 'a'), "0"};
    const AlignmentRecords second{"4800", "12", "1,75", std::string(100000, 'b'), "5"};
    const std::string versions[] = {velkaro::files::EncodeAlignment(first), velkaro::files::EncodeAlignment(second)};
    Put(file, versions[0]);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::alarm(60);  // never outlives a stuck test
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        for (unsigned i = 0;; ++i) {
            const std::string& v = versions[i % 2];
            if ((i % 4 == 3 && ::ftruncate(fd, 0) != 0) || ::pwrite(fd, v.data(), v.size(), 0) < 0)
                ::_exit(1);
            if (i % 64 == 63)
                ::usleep(100000);  // a pause in which a load can succeed
        }
    }
    int mixed = 0;
    int loads = 0;
    int whole = 0;
    std::string example;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (; std::chrono::steady_clock::now() < end; ++loads) {
        const auto outcome = ReadAlignmentFile(file);
        if (!outcome.records)
            continue;
        if (*outcome.records == first || *outcome.records == second) {
            ++whole;
            continue;
        }
        if (mixed++ == 0) {
            const AlignmentRecords& r = *outcome.records;
            example = r[0] + "|" + r[1] + "|" + r[2] + "|" + std::to_string(r[3].size()) + " bytes|" + r[4];
        }
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(mixed, 0) << "of " << loads << " loads; for example: " << example;
    EXPECT_GT(whole, 0) << "of " << loads << " loads";
}

// A writer that locks the file, as this program's own rewrite in place does,
// and pauses halfway: the load waits for it a moment, or says that the file
// may still be being written. It never returns the half-written mixture.
struct PausedWriterCase {
    const char* name;
    int pauseMs;
    bool waitedFor;  // short enough to wait for: the new version loads
};

std::ostream& operator<<(std::ostream& os, const PausedWriterCase& c) { return os << c.name; }

class LoadPausedWriterTest : public testing::TestWithParam<PausedWriterCase> {};

TEST_P(LoadPausedWriterTest, NeverReturnsTheHalfWrittenFile)
{
    Workspace w;
    const fs::path file = w / "boat.pmd";
    const AlignmentRecords first{"5500", "10", "1,87", std::string(100000, 'a'), "0"};
    const AlignmentRecords second{"4800", "12", "1,75", std::string(100000, 'b'), "5"};
    const std::string newBytes = velkaro::files::EncodeAlignment(second);
    Put(file, velkaro::files::EncodeAlignment(first));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::alarm(10);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        const std::size_t half = newBytes.size() / 2;
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::pwrite(fd, newBytes.data(), half, 0) < 0)
            ::_exit(1);
        static_cast<void>(::write(ready[1], "x", 1));
        ::usleep(static_cast<useconds_t>(GetParam().pauseMs) * 1000);
        static_cast<void>(::pwrite(fd, newBytes.data() + half, newBytes.size() - half, static_cast<off_t>(half)));
        ::_exit(0);
    }
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = ReadAlignmentFile(file);
    const auto waited = std::chrono::steady_clock::now() - started;
    ::waitpid(writer, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_LE(waited, std::chrono::milliseconds(400)) << "the window would wait too long";
    if (GetParam().waitedFor) {
        ASSERT_TRUE(outcome.records.has_value()) << outcome.failure->message;
        EXPECT_TRUE(*outcome.records == second) << "a mixture of two versions was loaded";
    } else {
        EXPECT_FALSE(outcome.records.has_value()) << "a mixture of two versions was loaded";
        EXPECT_EQ(outcome.failure.value_or(FileFailure{}).message,
                  "Cannot open file " + file.string() +
                      ". Another program may still be writing the file; it was not loaded");
    }
}

const PausedWriterCase kPausedWriterCases[] = {
    {"Short_pause_is_waited_for", 50, true},
    {"Long_pause_is_reported", 1000, false},
};
INSTANTIATE_TEST_SUITE_P(Table, LoadPausedWriterTest, testing::ValuesIn(kPausedWriterCases),
                         velkaro::testing_support::CaseName());

// On a file system that keeps whole seconds only (ext2 with small inodes,
// like FAT and some network file systems), a change is stamped with the
// start of its second. A writer that stops halfway, just as a new second
// begins, leaves stamps that look more than a second old: the load must
// still see that the file was changed a moment ago, wait, and read it again,
// never returning the half-written mixture. The writer goes on at the load's
// next read rather than after a set pause, so a busy machine cannot stretch
// the pause past what any load can wait for.
TEST(LoadWhileWritten, WholeSecondTimestampsAreAllowedFor)
{
#ifndef VELKARO_READ_STAND_INS
    GTEST_SKIP() << "the stand-ins for pread and clock_gettime are for 64-bit systems";
#endif
    if (!PrivateMounts())
        GTEST_SKIP() << "mounting a file system image needs root";
    Workspace w;
    const fs::path image = w / "disk.img";
    const fs::path disk = w / "disk";
    fs::create_directory(disk);
    const std::string make = "truncate -s 2M '" + image.string() + "' && mkfs.ext2 -q -F -I 128 '" + image.string() +
                             "' 2>/dev/null && mount -o loop '" + image.string() + "' '" + disk.string() + "'";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "no ext2 image could be made and mounted here (mkfs.ext2, loop devices)";
    const fs::path file = disk / "boat.pmd";
    const AlignmentRecords first{"5500", "10", "1,87", std::string(100000, 'a'), "0"};
    const AlignmentRecords second{"4800", "12", "1,75", std::string(100000, 'b'), "5"};
    const std::string newBytes = velkaro::files::EncodeAlignment(second);
    Put(file, velkaro::files::EncodeAlignment(first));
    ASSERT_EQ(Lstat(file).st_ctim.tv_nsec, 0) << "this file system keeps fractions of a second";
    int writer = -1;
    gAtFirstRead = [&](int) {
        writer = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        const std::size_t half = newBytes.size() / 2;
        static_cast<void>(::pwrite(writer, newBytes.data(), half, 0));
        // The load's clock reads 10 ms past the end of the change's second.
        timespec now{};
        ::syscall(SYS_clock_gettime, CLOCK_REALTIME, &now);
        const struct stat st = Lstat(file);
        gWallClockAheadNs =
            (static_cast<long long>(st.st_ctim.tv_sec) + 1 - now.tv_sec) * 1'000'000'000LL + 10'000'000LL - now.tv_nsec;
        gAtNextRead = [&writer, half, &newBytes](int) {
            static_cast<void>(
                ::pwrite(writer, newBytes.data() + half, newBytes.size() - half, static_cast<off_t>(half)));
            ::close(std::exchange(writer, -1));
        };
    };
    const auto outcome = ReadAlignmentFile(file);
    gAtFirstRead = nullptr;
    gAtNextRead = nullptr;
    gWallClockAheadNs = 0;
    if (writer >= 0)
        ::close(writer);
    ::umount2(disk.c_str(), MNT_DETACH);
    if (outcome.records) {
        EXPECT_TRUE(*outcome.records == first || *outcome.records == second) << "a mixture of two versions was loaded";
    } else {
        EXPECT_EQ(outcome.failure.value_or(FileFailure{}).message,
                  "Cannot open file " + file.string() +
                      ". Another program may still be writing the file; it was not loaded");
    }
}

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
