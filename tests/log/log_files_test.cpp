// Files that are not a good log, and places a log cannot be written: each
// gets the program's own sentence and is left exactly as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "case_name.h"
#include "log_fixture.h"
#include "velkaro/log/trial_log.h"

#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velkaro::triallog {
namespace {

using namespace testing_support;
using Kind = LogFailure::Kind;

// A log of a dozen runs, closed, so the whole of it is in the one file.
std::string GoodLogBytes(const Workspace& w)
{
    // Leaves the workspace as it was found: the log is made under its own name, read back and
    // deleted, so a caller that lists the folder later sees only its own file.
    const fs::path path = w / "good.velkarolog";
    {
        // The inner scope closes the log before its bytes are read. While it is open, recent runs
        // may still sit in the write-ahead log beside it and be absent from the main file.
        auto log = MustOpen(path);
        const ExampleIds ids = AddExample(*log);
        std::vector<RunInput> runs;
        // 200 runs with notes of 100 characters put 20,000 bytes of note text alone in the file.
        // It therefore spans several database pages, and cutting it in half or overwriting it past
        // the header destroys real content.
        for (int i = 0; i < 200; ++i)
            runs.push_back(
                {"2026-06-14T10:32", ids.setup, ids.a, 5000.0 + i, 80, 82, SpeedUnit::Kmh, std::string(100, 'n')});
        EXPECT_TRUE(log->addRuns(runs));
    }
    const std::string bytes = Contents(path);
    fs::remove(path);
    return bytes;
}

// Sorted, because directory_iterator gives no fixed order and the tests compare the whole list.
// Side files such as -wal, -shm or a journal would show up here as extra names.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One row of the table below. The bytes come from a function because some rows must first build a
// real database in the running test's workspace, which does not exist yet when the table is set
// up.
struct BadFileCase {
    const char* name;
    std::function<std::string(const Workspace&)> bytes;
    Kind kind;
    const char* message;  // %s is the path
};

// Fills in the first %s only. The pattern must contain one: without it find returns npos, and
// replace throws std::out_of_range.
std::string Message(const char* pattern, const fs::path& path)
{
    std::string text = pattern;
    text.replace(text.find("%s"), 2, Utf8(path));
    return text;
}

class BadFiles : public testing::TestWithParam<BadFileCase> {};

// Runs each bad file through both modes that accept an existing file. OpenOrCreate matters as much
// as OpenExisting: it must not take a file it cannot read for a free place and make a new log over
// it.
TEST_P(BadFiles, SayWhatIsWrongAndStayUntouched)
{
    const BadFileCase& c = GetParam();
    Workspace w;
    const std::string bytes = c.bytes(w);
    const fs::path path = w / "bad.velkarolog";
    Put(path, bytes);
    for (const OpenMode mode : {OpenMode::OpenExisting, OpenMode::OpenOrCreate}) {
        const OpenOutcome opened = TrialLog::Open(path, mode);
        EXPECT_FALSE(opened.log);
        // ASSERT rather than EXPECT, since the next lines dereference the failure.
        ASSERT_TRUE(opened.failure);
        EXPECT_EQ(opened.failure->kind, c.kind);
        EXPECT_EQ(opened.failure->message, Message(c.message, path));
        EXPECT_EQ(Contents(path), bytes);
        // The folder must hold the bad file alone, so a refused open may not leave a journal, -wal
        // or -shm file behind either.
        EXPECT_EQ(Entries(w.folder()), std::vector<std::string>{"bad.velkarolog"});
    }
}

// A sound SQLite file that even has a table called run. Neither the SQLite header nor that table
// name may be enough to pass as a test log.
std::string OtherDatabase(const Workspace& w)
{
    const fs::path path = w / "other.sqlite";
    {
        RawConnection raw(path);
        raw.execute("CREATE TABLE run (id INTEGER PRIMARY KEY, note TEXT); INSERT INTO run VALUES (1, 'x');");
    }
    const std::string bytes = Contents(path);
    fs::remove(path);
    return bytes;
}

const char* const kNotALog = "The file %s is not a Velkaro test log";
const char* const kDamaged = "The test log %s is damaged or incomplete";

// The rows draw the line between the two kinds. Content that never was a test log gives NotALog,
// even when it is a healthy database; what remains of a real log gives Damaged, even when only its
// first 50 bytes are left.
INSTANTIATE_TEST_SUITE_P(
    Table, BadFiles,
    testing::Values(BadFileCase{"Text_file",
                                [](const Workspace&) { return std::string("Boat log\r\n5500 rpm\r\n"); },
                                Kind::NotALog,
                                kNotALog},
                    BadFileCase{"Alignment_file",
                                [](const Workspace&) {
                                    // The literal is split because a hex escape takes in every hex
                                    // digit after it: "\x04" joined to "5500" would be read as one
                                    // escape. The length 18 is 5 control bytes plus 13 characters
                                    // (4 + 2 + 4 + 2 + 1).
                                    return std::string("\x04"
                                                       "5500\x02"
                                                       "10\x04"
                                                       "1,87\x02"
                                                       "21\x01"
                                                       "0",
                                                       18);
                                },
                                Kind::NotALog,
                                kNotALog},
                    BadFileCase{"Another_programs_database", OtherDatabase, Kind::NotALog, kNotALog},
                    BadFileCase{"Garbage",
                                [](const Workspace&) {
                                    std::string bytes(8192, '\0');
                                    // A fixed formula rather than random data, so a failure can be
                                    // repeated. The file begins with the bytes 13 and 151, which
                                    // cannot be mistaken for the "SQLite format 3" text that opens
                                    // a database.
                                    for (std::size_t i = 0; i < bytes.size(); ++i)
                                        bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
                                    return bytes;
                                },
                                Kind::NotALog,
                                kNotALog},
                    BadFileCase{"Header_cut_short",
                                [](const Workspace& w) { return GoodLogBytes(w).substr(0, 50); },
                                Kind::Damaged,
                                kDamaged},
                    BadFileCase{"Truncated_to_half",
                                [](const Workspace& w) {
                                    // The start of the file, header included, stays intact, so it
                                    // still looks like a log; only the later pages are missing.
                                    const std::string bytes = GoodLogBytes(w);
                                    return bytes.substr(0, bytes.size() / 2);
                                },
                                Kind::Damaged,
                                kDamaged},
                    BadFileCase{"Garbage_after_the_header",
                                [](const Workspace& w) {
                                    std::string bytes = GoodLogBytes(w);
                                    // Starts at 100 because the SQLite header takes bytes 0 to 99
                                    // and must survive. Byte 100, where the first page's type is
                                    // kept, becomes 3100 % 256 = 28, which is not a valid page
                                    // type.
                                    for (std::size_t i = 100; i < bytes.size(); ++i)
                                        bytes[i] = static_cast<char>((i * 31) % 256);
                                    return bytes;
                                },
                                Kind::Damaged,
                                kDamaged}),
    velkaro::testing_support::CaseName());

TEST(OpenModes, EachDoesWhatItsMenuItemSays)
{
    Workspace w;
    const fs::path path = w / "boat.velkarolog";

    // The path does not exist yet, so this step must come first. It also checks that OpenExisting
    // creates nothing on its way to the refusal.
    OpenOutcome missing = TrialLog::Open(path, OpenMode::OpenExisting);
    ASSERT_TRUE(missing.failure);
    EXPECT_EQ(missing.failure->kind, Kind::NotFound);
    EXPECT_EQ(missing.failure->message, "The test log " + Utf8(path) + " does not exist");
    EXPECT_FALSE(fs::exists(path));

    // The returned log is a temporary and is closed as soon as the check is done. The next call
    // therefore meets a finished file on disk, not a log still open.
    ASSERT_TRUE(MustOpen(path, OpenMode::CreateNew));
    const OpenOutcome again = TrialLog::Open(path, OpenMode::CreateNew);
    ASSERT_TRUE(again.failure);
    EXPECT_EQ(again.failure->kind, Kind::Exists);
    EXPECT_EQ(again.failure->message, "The file " + Utf8(path) + " already exists. Choose a new name for the new log");
    // The refused CreateNew must have left the earlier log usable.
    EXPECT_TRUE(MustOpen(path, OpenMode::OpenExisting));

    // A file left empty by a creation that was cut short holds nothing to
    // lose: the default log is made in it.
    const fs::path empty = w / "empty.velkarolog";
    Put(empty, "");
    // OpenExisting goes before OpenOrCreate because the latter turns the empty file into a real
    // log, after which this refusal could no longer be seen.
    const OpenOutcome asExisting = TrialLog::Open(empty, OpenMode::OpenExisting);
    ASSERT_TRUE(asExisting.failure);
    EXPECT_EQ(asExisting.failure->kind, Kind::NotALog);
    EXPECT_TRUE(MustOpen(empty, OpenMode::OpenOrCreate));

    const OpenOutcome folder = TrialLog::Open(w.folder(), OpenMode::OpenOrCreate);
    ASSERT_TRUE(folder.failure);
    EXPECT_EQ(folder.failure->kind, Kind::NotALog);
}

#ifdef __linux__

// ---------------------------------------------------------------------------
// Small file systems of the test's own, in a mount namespace of its own.

bool PrivateMounts()
{
    // The order counts: the process needs root, then gets its own mount namespace, then marks
    // every mount private, so that later mounts do not spread to the rest of the system. The
    // static runs this once per process and keeps the answer, failure included.
    static const bool done = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
}

// A tmpfs of limited size mounted for the lifetime of the object. Where mounting is not possible
// the object still exists but mounted() is false, and the test must skip before it relies on the
// limit. Declare it after the Workspace, so that it is unmounted before the Workspace is
// destroyed.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, const char* size) : m_at(at)
    {
        fs::create_directories(at);
        // With size "1m" the options read "size=1m,mode=0777"; the mode lets users other than root
        // write there too.
        m_mounted =
            PrivateMounts() &&
            ::mount("velkaro-log-test", at.c_str(), "tmpfs", 0, (std::string("size=") + size + ",mode=0777").c_str()) ==
                0;
    }
    ~SmallDisk()
    {
        // Without this check a failed mount would lead to an unmount of something this object
        // never mounted. MNT_DETACH lets the unmount succeed even if a file there is still open.
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Linux refuses this remount while a file on the disk is open for writing, so every log there
    // must be closed, or its process ended, beforehand.
    bool makeReadOnly() { return ::mount(nullptr, m_at.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    fs::path m_at;
    bool m_mounted = false;
};

// Writes until the stream fails, so it must only be used on a disk of limited size: 64k takes at
// most 16 of these blocks. The flush after each block makes a full disk show at once instead of
// staying hidden in the stream's buffer.
void Fill(const fs::path& file)
{
    std::ofstream filler(file, std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size()))
        filler.flush();
}

TEST(ReadOnlyFolder, NewLogIsRefusedAndAnOldOneOpensReadOnly)
{
    Workspace w;
    const fs::path folder = w / "cd";
    SmallDisk disk(folder, "1m");
    if (!disk.mounted())
        GTEST_SKIP() << "a write-protected folder needs a read-only mount here (root), and there is none";
    const fs::path old = folder / "old.velkarolog";
    {
        // The log must be made while the disk is still writable, and closed at the end of this
        // scope, or the remount below would be refused.
        auto log = MustOpen(old);
        const ExampleIds ids = AddExample(*log);
        ASSERT_TRUE(log->addRun({"2026-06-14", ids.setup, ids.a, 5500, 80}));
    }
    ASSERT_TRUE(disk.makeReadOnly());
    const std::string bytes = Contents(old);

    const fs::path fresh = folder / "new.velkarolog";
    const OpenOutcome created = TrialLog::Open(fresh, OpenMode::CreateNew);
    ASSERT_TRUE(created.failure);
    EXPECT_EQ(created.failure->kind, Kind::ReadOnlyFolder);
    EXPECT_EQ(created.failure->message, "Cannot write the test log " + Utf8(fresh) + ". The folder is write-protected");

    OpenOutcome opened = TrialLog::Open(old, OpenMode::OpenExisting);
    ASSERT_TRUE(opened.log) << opened.failure->message;
    EXPECT_TRUE(opened.log->readOnly());
    EXPECT_EQ(opened.notice, "The test log " + Utf8(old) + " is write-protected. It is opened read-only");
    EXPECT_EQ(opened.log->runCount(1).value, 1);
    const Outcome<RowId> added = opened.log->addPropeller({.label = "D", .pitch = 17});
    ASSERT_TRUE(added.failure);
    EXPECT_EQ(added.failure->kind, Kind::ReadOnly);
    // Closed before the comparison, so that anything written on closing would be caught as well.
    opened.log.reset();
    EXPECT_EQ(Contents(old), bytes);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"old.velkarolog"});
}

// A log killed while writing, so that its write-ahead log and index are
// left beside it.
void KilledWhileWriting(const fs::path& path)
{
    {
        // A first, clean session creates the log and the example rows. The child then only has to
        // add one run, using setup 1 and propeller 1.
        auto log = MustOpen(path);
        AddExample(*log);
    }
    Child child([&](auto report) {
        auto log = TrialLog::Open(path, OpenMode::OpenExisting).log;
        if (!log || !log->addRun({"2026-06-14", 1, 1, 5500, 80}))
            return;
        // Reported only after the run has been added, so the parent cannot kill too early. The
        // pause keeps the connection open until then; a normal return would close the log and
        // could tidy away its side files.
        report('r');
        ::pause();
    });
    ASSERT_EQ(child.next(), 'r');
    child.killNow();
    child.wait();
    // The callers depend on this file being there; without it they would be testing an ordinary,
    // cleanly closed log.
    ASSERT_TRUE(fs::exists(fs::path(path).concat("-wal")));
}

// SQLite opens a file it cannot write read-only without a word; the log
// must say so at open, not at the first save.
TEST(ReadOnlyFolder, MountWithAWalBesideOpensReadOnlyWithTheNotice)
{
    Workspace w;
    const fs::path folder = w / "cd";
    SmallDisk disk(folder, "1m");
    if (!disk.mounted())
        GTEST_SKIP() << "a read-only mount needs root here, and there is none";
    const fs::path path = folder / "left.velkarolog";
    KilledWhileWriting(path);
    ASSERT_TRUE(disk.makeReadOnly());
    const std::string bytes = Contents(path);
    OpenOutcome opened = TrialLog::Open(path, OpenMode::OpenExisting);
    ASSERT_TRUE(opened.log) << opened.failure->message;
    EXPECT_TRUE(opened.log->readOnly());
    EXPECT_EQ(opened.notice, "The test log " + Utf8(path) + " is write-protected. It is opened read-only");
    // This one run is the one the killed child added, so opening read-only must not lose it.
    EXPECT_EQ(opened.log->runCount(1).value, 1);
    const Outcome<RowId> added = opened.log->addRun({"2026-06-15", 1, 1, 5500, 80});
    ASSERT_TRUE(added.failure);
    EXPECT_EQ(added.failure->kind, Kind::ReadOnly);
    opened.log.reset();
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary files.
    EXPECT_TRUE(Contents(path) == bytes);
}

// The outcome of opening `path` as the user nobody: 'w' writable, 'o'
// read-only with `notice`, 'f' refused with the failure's message after it.
std::string OpenedAsNobody(const fs::path& path)
{
    // Done in a child because a process that gives up root cannot take it back, and later tests
    // need it. The group goes first: after setuid the process may no longer change it.
    Child child([&](auto report) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return;
        const OpenOutcome opened = TrialLog::Open(path, OpenMode::OpenExisting);
        std::string said = !opened.log              ? "f" + opened.failure->message
                           : opened.log->readOnly() ? "o" + opened.notice.value_or("")
                                                    : std::string("w");
        for (const char c : said)
            report(c);
    });
    // If the child could not change user it reports nothing. The empty string then matches none of
    // the expected answers, so the test fails rather than passing by accident.
    std::string said = child.rest();
    child.wait();
    return said;
}

TEST(OtherUsers, WalLeftByAnotherUserOpensReadOnlyWithTheNotice)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files need root to make here";
    Workspace w;
    fs::permissions(w.folder(), fs::perms::all);
    const fs::path path = w / "shared.velkarolog";
    KilledWhileWriting(path);
    fs::permissions(path, fs::perms::all);
    // Only the side files are closed to nobody, who may read but not write them. The folder and
    // the log itself are open to all, so the read-only answer can come from nothing else.
    for (const char* suffix : {"-wal", "-shm"})
        fs::permissions(fs::path(path).concat(suffix),
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
    const std::string bytes = Contents(path);
    EXPECT_EQ(OpenedAsNobody(path), "oThe test log " + Utf8(path) + " is write-protected. It is opened read-only");
    EXPECT_TRUE(Contents(path) == bytes);
}

// Another user's log in their own folder, opened by its real path and
// through a link in the user's own writable folder: the same answer.
TEST(OtherUsers, LinkToAnotherUsersLogOpensReadOnlyLikeTheLogItself)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files need root to make here";
    Workspace w;
    fs::permissions(w.folder(), fs::perms::all);
    const fs::path theirs = w / "theirs";
    fs::create_directories(theirs);
    // Nobody may enter and read this folder but not write in it, while the folder holding the link
    // is open to all. The answer must follow the log's real place, not the link's.
    fs::permissions(theirs,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec);
    const fs::path log = theirs / "boat.velkarolog";
    {
        auto made = MustOpen(log);
        AddExample(*made);
    }
    const fs::path mine = w / "mine";
    fs::create_directories(mine);
    fs::permissions(mine, fs::perms::all);
    const fs::path link = mine / "their boat.velkarolog";
    fs::create_symlink(log, link);
    const std::string expected = "oThe test log %s is write-protected. It is opened read-only";
    EXPECT_EQ(OpenedAsNobody(log), Message(expected.c_str(), log));
    // The notice must name the path that was asked for, the link, and not the file it points to.
    EXPECT_EQ(OpenedAsNobody(link), Message(expected.c_str(), link));
}

// A log read where nothing can be written (SQLite reads it as immutable)
// while its owner writes it: every answer of the reader is of one state of
// the log, before or after the owner's change, never a mixture.
TEST(OtherUsers, ReaderOfAnImmutableLogSeesOneStateWhileTheOwnerWrites)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files need root to make here";
    Workspace w;
    fs::permissions(w.folder(), fs::perms::all);
    const fs::path theirs = w / "theirs";
    fs::create_directories(theirs);
    const fs::path log = theirs / "boat.velkarolog";
    {
        auto made = MustOpen(log);
        const ExampleIds ids = AddExample(*made);
        ASSERT_TRUE(made->addRun({"2026-06-14", ids.setup, ids.a, 5500, 80}));
    }
    // Carries the go signal from the parent to the reader. With the reports coming back, it fixes
    // the order: the reader reads, the owner writes and closes, the reader reads again.
    int toChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    Child reader([&](auto report) {
        ::close(toChild[1]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return;
        OpenOutcome opened = TrialLog::Open(log, OpenMode::OpenExisting);
        if (!opened.log)
            return;
        // The two lambdas ask the same question in two ways: count takes the stored total, listed
        // counts the runs actually returned. The 1000 leaves room for all 301 runs.
        const auto count = [&] { return *opened.log->runCount(1).value; };
        const auto listed = [&] { return static_cast<std::int64_t>(opened.log->runs(1, 0, 1000).value->size()); };
        report(count() == 1 ? '1' : 'x');
        char go = 0;
        if (::read(toChild[0], &go, 1) != 1)
            return;
        // The summary row was read before; the runs' pages not since.
        const std::int64_t counted = count();
        const std::int64_t shown = listed();
        // Either state is right: 1 and 1 from before the owner's change, or 301 and 301 from after
        // it. A pair such as 1 and 301 is a mixture.
        report(counted == shown ? 's' : 'm');
    });
    ::close(toChild[0]);
    ASSERT_EQ(reader.next(), '1');
    {
        // The scope ends the owner's session before the go byte is sent, so the reader's second
        // look comes after the whole change.
        auto owner = MustOpen(log, OpenMode::OpenExisting);
        std::vector<RunInput> runs(300,
                                   RunInput{"2026-06-15", 1, 2, 5600, 81, 83, SpeedUnit::Kmh, std::string(60, 'o')});
        ASSERT_TRUE(owner->addRuns(runs));
    }
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    EXPECT_EQ(reader.next(), 's') << "the reader mixed two states of the log";
    ::close(toChild[1]);
    reader.wait();
}

// A log that runs out of room keeps every run added before; the action that
// found the disk full is not in it.
TEST(FullDisk, LosesOnlyTheActionThatDidNotFit)
{
    Workspace w;
    const fs::path folder = w / "disk";
    SmallDisk disk(folder, "256k");
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a small tmpfs mount here (root), and there is none";
    const fs::path path = folder / "full.velkarolog";
    std::int64_t added = 0;
    std::optional<LogFailure> failure;
    {
        auto log = MustOpen(path);
        const ExampleIds ids = AddExample(*log);
        // Each batch carries 50 notes of 200 characters, 10,000 bytes, so a disk of 256k is full
        // after 26 batches at the latest. The limit of 1000 only keeps the loop from running on if
        // no failure is reported.
        for (int batch = 0; batch < 1000 && !failure; ++batch) {
            std::vector<RunInput> runs(
                50, RunInput{"2026-06-14", ids.setup, ids.a, 5500, 80, 82, SpeedUnit::Kmh, std::string(200, 'n')});
            const auto ids50 = log->addRuns(runs);
            // A batch counts as all or nothing. If part of the failed one had been kept, the count
            // after reopening would be higher than added.
            if (ids50)
                added += 50;
            else
                failure = ids50.failure;
        }
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, Kind::DiskFull);
    EXPECT_EQ(failure->message, "Cannot write the test log " + Utf8(path) + ". The disk is full");
    EXPECT_GT(added, 0);
    // The disk is still full here, so this also shows that a full disk does not stop the log from
    // being opened again.
    auto log = MustOpen(path, OpenMode::OpenExisting);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->runCount(1).value, added);
    log.reset();
    RawConnection raw(path);
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
}

TEST(FullDisk, NewLogLeavesNoFileBehind)
{
    Workspace w;
    const fs::path folder = w / "disk";
    SmallDisk disk(folder, "64k");
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a small tmpfs mount here (root), and there is none";
    // Takes up the room before the log is created, so the failure comes during creation. The list
    // at the end then shows whether a half-made file was left.
    Fill(folder / "filler");
    const fs::path path = folder / "new.velkarolog";
    const OpenOutcome opened = TrialLog::Open(path, OpenMode::CreateNew);
    ASSERT_TRUE(opened.failure);
    EXPECT_EQ(opened.failure->kind, Kind::DiskFull);
    EXPECT_EQ(opened.failure->message, "Cannot write the test log " + Utf8(path) + ". The disk is full");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"filler"});
}

// Whether another program could take the write lock SQLite's connections
// keep a read lock against (the bytes of its shared lock) on `path`.
bool AnotherProgramCouldLockWholly(const fs::path& path)
{
    // The question has to come from another process: record locks never conflict within one
    // process, and a forked child does not inherit its parent's.
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        whole.l_start = 0x40000002;  // SQLite's SHARED_FIRST
        whole.l_len = 510;           // SHARED_SIZE
        ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // True only if the child got the lock. A file that cannot be opened for writing also gives
    // false, so the path must be one the caller can write.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// A record lock belongs to the process and the file: had opening the log a
// second time read its header through a descriptor of its own and closed it,
// the first connection's locks would be gone, and another program could
// take the log for unused while it is read ("Open log…" on the log shown).
TEST(SameProcess, OpeningTheOpenLogAgainKeepsTheFirstConnectionsLocks)
{
    Workspace w;
    const fs::path path = w / "boat.velkarolog";
    auto first = MustOpen(path);
    const ExampleIds ids = AddExample(*first);
    // Reads first, because SQLite takes its file locks on reading, not when the handle is made.
    // The check is that a value came back; a count of 0 passes.
    ASSERT_TRUE(first->runCount(ids.setup).value);
    // The baseline: without a lock held here, the checks after each second open would prove
    // nothing.
    ASSERT_FALSE(AnotherProgramCouldLockWholly(path)) << "the open log holds no read lock to begin with";
    for (const OpenMode mode : {OpenMode::OpenExisting, OpenMode::OpenOrCreate}) {
        OpenOutcome again = TrialLog::Open(path, mode);
        ASSERT_TRUE(again.log) << again.failure.value_or(LogFailure{}).message;
        EXPECT_TRUE(again.log->runCount(ids.setup).value);
        // Closing is the critical moment, since closing any descriptor of a file drops all the
        // record locks the process holds on it. The check therefore comes after the second log is
        // gone.
        again.log.reset();
        EXPECT_FALSE(AnotherProgramCouldLockWholly(path)) << "the first connection's lock was dropped";
    }
    EXPECT_TRUE(first->runCount(ids.setup).value);
}

#endif

}  // namespace
}  // namespace velkaro::triallog
