// What the log refuses it leaves byte for byte: another program's database
// with its write-ahead log or journal, the user's log with another
// program's write-ahead log beside it, a hostile schema. A log with two
// names or with damaged pages opens read-only and is never written.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "case_name.h"
#include "log_fixture.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {
namespace {

using namespace testing_support;
using Kind = LogFailure::Kind;

// Every file of the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = Contents(entry.path());
    return files;
}

// A closed log of 200 runs: all of it in the one file, in WAL mode.
void MakeLog(const fs::path& path, int runs = 200)
{
    auto log = MustOpen(path);
    const ExampleIds ids = AddExample(*log);
    std::vector<RunInput> added;
    for (int i = 0; i < runs; ++i)
        added.push_back(
            {"2026-06-14T10:32", ids.setup, ids.a, 5000.0 + i, 80, 82, SpeedUnit::Kmh, std::string(100, 'n')});
    ASSERT_TRUE(log->addRuns(added));
}

#ifndef _WIN32

// Another program, killed while its database was in the middle of things:
// in WAL mode its rows are only in the -wal (beside an -shm); in rollback
// mode a transaction is cut short and its hot journal is left.
void OtherProgramKilled(const fs::path& path, bool wal)
{
    Child child([&](auto report) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(Utf8(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE run (id INTEGER PRIMARY KEY, note TEXT);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                     "INSERT INTO run (note) SELECT printf('%.200c', 'x') FROM n;",
                     nullptr,
                     nullptr,
                     nullptr);
        if (wal) {
            sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "UPDATE run SET note = printf('%.200c', 'w');", nullptr, nullptr, nullptr);
        } else {
            // A small cache spills the changed pages into the file before
            // the commit: the journal holds what they were.
            sqlite3_exec(db,
                         "PRAGMA cache_size = 2; BEGIN; UPDATE run SET note = printf('%.200c', 'j');",
                         nullptr,
                         nullptr,
                         nullptr);
        }
        report('r');
        ::pause();
    });
    ASSERT_EQ(child.next(), 'r');
    child.killNow();
    child.wait();
}

struct LeftCase {
    const char* name;
    // Makes the file to open, and what lies beside it, in the folder.
    std::function<void(const fs::path& folder, const fs::path& file)> make;
    Kind kind;
};

class RefusedFiles : public testing::TestWithParam<LeftCase> {};

TEST_P(RefusedFiles, AreLeftByteForByte)
{
    Workspace w;
    const fs::path file = w / "boat.velkarolog";
    GetParam().make(w.folder(), file);
    const auto before = Snapshot(w.folder());
    for (const OpenMode mode : {OpenMode::OpenExisting, OpenMode::OpenOrCreate}) {
        const OpenOutcome opened = TrialLog::Open(file, mode);
        EXPECT_FALSE(opened.log);
        ASSERT_TRUE(opened.failure);
        EXPECT_EQ(opened.failure->kind, GetParam().kind) << opened.failure->message;
    }
    const auto after = Snapshot(w.folder());
    EXPECT_EQ(before.size(), after.size());
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name << " is gone";
        EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFiles,
    testing::Values(LeftCase{"Our_log_with_another_programs_wal_beside",
                             [](const fs::path& folder, const fs::path& file) {
                                 MakeLog(file);
                                 const fs::path other = folder / "other" / "notes.db";
                                 fs::create_directories(other.parent_path());
                                 OtherProgramKilled(other, true);
                                 fs::copy_file(fs::path(other).concat("-wal"), fs::path(file).concat("-wal"));
                                 fs::remove_all(other.parent_path());
                             },
                             // Read through that write-ahead log, the log's pages are
                             // another program's.
                             Kind::Damaged},
                    LeftCase{"Another_programs_wal_database",
                             [](const fs::path&, const fs::path& file) { OtherProgramKilled(file, true); },
                             Kind::NotALog},
                    LeftCase{"Another_programs_database_with_a_hot_journal",
                             [](const fs::path&, const fs::path& file) { OtherProgramKilled(file, false); },
                             Kind::NotALog},
                    LeftCase{"Our_log_with_another_programs_journal_beside",
                             [](const fs::path& folder, const fs::path& file) {
                                 MakeLog(file);
                                 const fs::path other = folder / "other" / "notes.db";
                                 fs::create_directories(other.parent_path());
                                 OtherProgramKilled(other, false);
                                 fs::copy_file(fs::path(other).concat("-journal"), fs::path(file).concat("-journal"));
                                 fs::remove_all(other.parent_path());
                             },
                             Kind::Damaged}),
    velkaro::testing_support::CaseName());

// The other program still has its database open and goes on with it after
// the log refused it: its rows are all there, and its write-ahead log was
// not merged into its file behind its back.
TEST(RefusedFilesInUse, AnotherProgramKeepsItsDatabase)
{
    Workspace w;
    const fs::path file = w / "notes.db";
    int toChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    Child child([&](auto report) {
        ::close(toChild[1]);
        sqlite3* db = nullptr;
        sqlite3_open_v2(Utf8(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                     "CREATE TABLE run (id INTEGER PRIMARY KEY, note TEXT);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                     "INSERT INTO run (note) SELECT printf('%.200c', 'x') FROM n;",
                     nullptr,
                     nullptr,
                     nullptr);
        report('r');
        char go = 0;
        if (::read(toChild[0], &go, 1) != 1)
            return;
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM run", -1, &count, nullptr);
        const bool all = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == 300;
        sqlite3_finalize(count);
        report(all ? 'k' : 'x');
        sqlite3_close(db);
    });
    ::close(toChild[0]);
    ASSERT_EQ(child.next(), 'r');
    const auto before = Snapshot(w.folder());
    const OpenOutcome opened = TrialLog::Open(file, OpenMode::OpenExisting);
    ASSERT_TRUE(opened.failure);
    EXPECT_EQ(opened.failure->kind, Kind::NotALog);
    EXPECT_TRUE(Snapshot(w.folder()) == before) << "the other program's files changed";
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    EXPECT_EQ(child.next(), 'k');
    ::close(toChild[1]);
}

// ---------------------------------------------------------------------------
// Two names for one log

const char* const kTwoNamesNotice =
    "The test log %s has more than one name (a hard link), and writing through two names would damage it. It is "
    "opened read-only";

std::string WithPath(const char* pattern, const fs::path& path)
{
    std::string text = pattern;
    text.replace(text.find("%s"), 2, Utf8(path));
    return text;
}

TEST(TwoNames, TwoProgramsWritingThroughEachNameChangeNothing)
{
    Workspace w;
    const fs::path first = w / "boat.velkarolog";
    const fs::path second = w / "boat copy.velkarolog";
    MakeLog(first, 10);
    fs::create_hard_link(first, second);
    const auto before = Snapshot(w.folder());

    constexpr int kEach = 300;
    const auto writer = [](const fs::path& name) {
        return [name](auto report) {
            OpenOutcome opened = TrialLog::Open(name, OpenMode::OpenExisting);
            if (!opened.log || !report(opened.log->readOnly() ? 'o' : 'w'))
                return;
            for (int i = 0; i < kEach; ++i) {
                const Outcome<RowId> added =
                    opened.log->addRun({"2026-06-15T09:00", 1, 1 + i % 3, 5000.0 + i, 80, 82, SpeedUnit::Kmh, "two"});
                if (!report(added ? 'r' : added.failure->kind == Kind::ReadOnly ? 'o' : 'F'))
                    return;
            }
        };
    };
    Child one(writer(first));
    Child two(writer(second));
    ASSERT_TRUE(one.started() && two.started());
    EXPECT_EQ(one.rest(), std::string(kEach + 1, 'o'));
    EXPECT_EQ(two.rest(), std::string(kEach + 1, 'o'));
    one.wait();
    two.wait();

    for (const fs::path& name : {first, second}) {
        const OpenOutcome opened = TrialLog::Open(name, OpenMode::OpenExisting);
        ASSERT_TRUE(opened.log);
        EXPECT_TRUE(opened.log->readOnly());
        EXPECT_EQ(opened.notice, WithPath(kTwoNamesNotice, name));
        EXPECT_EQ(opened.log->runCount(1).value, 10);
    }
    // Every file that was there is as it was: the log under both names.
    const auto after = Snapshot(w.folder());
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
    RawConnection raw(first);
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
}

#endif

// ---------------------------------------------------------------------------
// Damaged logs: a few bytes changed after the header, at random

class DamagedLogs : public testing::TestWithParam<int> {};

std::string DamagedBytes(const std::string& good, int seed)
{
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    std::string bytes = good;
    std::uniform_int_distribution<std::size_t> at(100, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int i = 0; i < 4; ++i)
        bytes[at(random)] = static_cast<char>(value(random));
    return bytes;
}

// Damaged at open (as SQLite's quick_check finds it): refused or opened
// read-only with the notice, and never written. Later calls that meet a
// damaged page stop all writing.
TEST_P(DamagedLogs, AreNeverWrittenWhileDamaged)
{
    Workspace w;
    const fs::path good = w / "good.velkarolog";
    MakeLog(good);
    const std::string bytes = DamagedBytes(Contents(good), GetParam());
    const fs::path path = w / "damaged.velkarolog";
    Put(path, bytes);
    std::string quickCheck;
    {
        const fs::path copy = w / "copy.velkarolog";
        Put(copy, bytes);
        RawConnection raw(copy);
        quickCheck = raw.text("PRAGMA quick_check");
    }
    const bool damaged = quickCheck != "ok";
    OpenOutcome opened = TrialLog::Open(path, OpenMode::OpenExisting);
    if (!opened.log) {
        ASSERT_TRUE(opened.failure);
        EXPECT_TRUE(opened.failure->kind == Kind::Damaged || opened.failure->kind == Kind::NotALog)
            << opened.failure->message;
        EXPECT_TRUE(Contents(path) == bytes) << "a refused file changed";
        return;
    }
    TrialLog& log = *opened.log;
    if (damaged) {
        EXPECT_TRUE(log.readOnly()) << quickCheck;
        EXPECT_EQ(opened.notice, "The test log " + Utf8(path) + " is damaged or incomplete. It is opened read-only");
    }
    // What a user does next: reads, then adds and changes things.
    bool metDamage = false;
    std::string since;  // the bytes once SQLite has reported damage
    const auto note = [&](const std::optional<LogFailure>& failure) {
        if (failure && failure->kind == Kind::Damaged && !metDamage) {
            metDamage = true;
            since = Contents(path);
        }
    };
    note(log.setups().failure);
    note(log.runs(1, 0, 500).failure);
    note(log.compare(1, SpeedUnit::Kmh).failure);
    note(log.exportCsv(std::nullopt, '.').failure);
    for (int i = 0; i < 3; ++i) {
        const Outcome<RowId> added = log.addRun({"2026-06-15", 1, 1, 5100, 81, 83, SpeedUnit::Kmh, "after"});
        if (damaged || metDamage) {
            EXPECT_FALSE(added) << "written while damaged";
        }
        note(added.failure);
        const Status updated = log.updateSetup({1, "Ski boat", "Mercury 150", 1.9, 5000, 5800, ""});
        if (damaged || metDamage) {
            EXPECT_TRUE(updated) << "written while damaged";
        }
        note(updated);
    }
    opened.log.reset();
    if (damaged) {
        EXPECT_TRUE(Contents(path) == bytes) << "written while damaged";
    }
    if (metDamage) {
        EXPECT_TRUE(Contents(path) == since) << "written after SQLite found damage";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DamagedLogs, testing::Range(1, 61),
                         [](const testing::TestParamInfo<int>& seed) { return "Seed_" + std::to_string(seed.param); });

// ---------------------------------------------------------------------------
// Hostile schemas: the right header, the wrong tables

struct SchemaCase {
    const char* name;
    std::string change;  // SQL run on a good log, with defensive mode off
};

class HostileSchemas : public testing::TestWithParam<SchemaCase> {};

TEST_P(HostileSchemas, AreRefusedAsDamagedAndLeftAlone)
{
    Workspace w;
    const fs::path path = w / "hostile.velkarolog";
    MakeLog(path, 5);
    {
        RawConnection raw(path);
        ASSERT_EQ(raw.execute("PRAGMA foreign_keys = OFF; PRAGMA writable_schema = ON; " + GetParam().change),
                  SQLITE_OK);
    }
    const auto before = Snapshot(w.folder());
    const auto start = std::chrono::steady_clock::now();
    OpenOutcome opened = TrialLog::Open(path, OpenMode::OpenExisting);
    if (opened.log) {
        // What a user would do first: add a setup.
        const Outcome<RowId> added = opened.log->addSetup({.name = "Canoe", .gearRatio = 2});
        opened.log.reset();
        ADD_FAILURE() << "opened; adding a setup " << (added ? "worked" : added.failure->message);
    }
    ASSERT_TRUE(opened.failure);
    EXPECT_EQ(opened.failure->kind, Kind::Damaged);
    EXPECT_EQ(opened.failure->message, "The test log " + Utf8(path) + " is damaged or incomplete");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(Snapshot(w.folder()) == before) << "a refused file changed";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileSchemas,
    testing::Values(
        SchemaCase{"Check_that_builds_huge_strings",
                   "UPDATE sqlite_schema SET sql = replace(sql, 'CHECK (name <> '''')', "
                   "'CHECK (length(printf(''%.*c'', 300000000, ''x'')) > 0)') WHERE name = 'setup';"},
        SchemaCase{"Stored_generated_column",
                   "UPDATE sqlite_schema SET sql = replace(sql, 'notes TEXT NOT NULL DEFAULT ''''\n)', "
                   "'notes TEXT NOT NULL DEFAULT '''', pad BLOB GENERATED ALWAYS AS (zeroblob(200000000)) STORED\n)') "
                   "WHERE name = 'propeller';"},
        SchemaCase{"Summary_table_missing", "DROP TABLE run_summary;"},
        SchemaCase{"Summary_table_replaced_by_a_view",
                   "DROP TABLE run_summary; CREATE VIEW run_summary AS SELECT setup_id, propeller_id, 1 AS runs, "
                   "0 AS best_two_way_kmh, 0 AS sum_two_way_kmh, 0 AS sum_engine_rpm, 0 AS sum_slip_percent, "
                   "0 AS runs_outside_wot FROM run;"},
        SchemaCase{"Trigger_added", "CREATE TRIGGER spy AFTER INSERT ON setup BEGIN DELETE FROM run; END;"},
        SchemaCase{"Index_dropped", "DROP INDEX run_by_setup_date;"}),
    velkaro::testing_support::CaseName());

// A log of a newer version may have tables this version does not know, so
// its schema cannot be checked; the lowered limits still keep a value made
// to fill the memory from being built: the log is refused as damaged at once.
TEST(NewerVersion, HugeGeneratedValueIsRefusedNotBuilt)
{
    Workspace w;
    const fs::path path = w / "newer.velkarolog";
    MakeLog(path, 5);
    {
        RawConnection raw(path);
        ASSERT_EQ(raw.execute("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, "
                              "'engine TEXT NOT NULL DEFAULT ''''', "
                              "'engine TEXT GENERATED ALWAYS AS (zeroblob(300000000)) VIRTUAL') "
                              "WHERE name = 'setup'; PRAGMA user_version = " +
                              std::to_string(TrialLog::SchemaVersion() + 1)),
                  SQLITE_OK);
    }
    const std::string bytes = Contents(path);
    const auto start = std::chrono::steady_clock::now();
    const OpenOutcome opened = TrialLog::Open(path, OpenMode::OpenExisting);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(opened.log);
    ASSERT_TRUE(opened.failure);
    EXPECT_EQ(opened.failure->kind, Kind::Damaged);
    EXPECT_TRUE(Contents(path) == bytes) << "a newer log changed";
}

// ---------------------------------------------------------------------------
// A file system without shared memory (SQLite's default VFS with its shared
// memory methods taken away, as on file systems that cannot map them).

class WithoutSharedMemory {
public:
    WithoutSharedMemory()
    {
        s_real = sqlite3_vfs_find(nullptr);
        s_vfs = *s_real;
        s_vfs.zName = "velkaro-no-shm";
        s_vfs.xOpen = &Open;
        sqlite3_vfs_register(&s_vfs, 1);
    }
    ~WithoutSharedMemory()
    {
        sqlite3_vfs_unregister(&s_vfs);
        sqlite3_vfs_register(s_real, 1);
    }
    WithoutSharedMemory(const WithoutSharedMemory&) = delete;
    WithoutSharedMemory& operator=(const WithoutSharedMemory&) = delete;

private:
    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        const int rc = s_real->xOpen(s_real, name, file, flags, outFlags);
        if (rc == SQLITE_OK && file->pMethods) {
            sqlite3_io_methods& reduced = s_methods[file->pMethods];
            reduced = *file->pMethods;
            reduced.iVersion = 1;  // no xShm*, no xFetch
            file->pMethods = &reduced;
        }
        return rc;
    }

    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline std::map<const sqlite3_io_methods*, sqlite3_io_methods> s_methods{};
};

// "PRAGMA journal_mode = WAL" answers "delete" there, and the log goes on
// in rollback mode: still one transaction per action, kept whole, with two
// connections taking turns.
TEST(WithoutSharedMemory, NewLogWorksWholeInRollbackMode)
{
    Workspace w;
    const fs::path path = w / "share.velkarolog";
    {
        WithoutSharedMemory noShm;
        auto first = MustOpen(path);
        auto second = MustOpen(path, OpenMode::OpenExisting);
        ASSERT_TRUE(first && second);
        EXPECT_FALSE(first->readOnly());
        const ExampleIds ids = AddExample(*first);
        for (int i = 0; i < 20; ++i) {
            TrialLog& writer = i % 2 ? *first : *second;
            ASSERT_TRUE(writer.addRun({"2026-06-14", ids.setup, ids.a, 5000.0 + i, 80}));
        }
        EXPECT_EQ(second->runCount(ids.setup).value, 20);
    }
    RawConnection raw(path);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "delete");
    EXPECT_EQ(raw.text("SELECT count(*) FROM run"), "20");
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
}

// A log made in WAL mode elsewhere cannot be read there at all: it is
// refused in words and left as it is.
TEST(WithoutSharedMemory, WalLogIsRefusedInWordsAndLeftAlone)
{
    Workspace w;
    const fs::path path = w / "wal.velkarolog";
    MakeLog(path, 5);
    const auto before = Snapshot(w.folder());
    WithoutSharedMemory noShm;
    const OpenOutcome opened = TrialLog::Open(path, OpenMode::OpenExisting);
    if (opened.log) {
        EXPECT_EQ(opened.log->runCount(1).value, 5);
        return;
    }
    ASSERT_TRUE(opened.failure);
    EXPECT_FALSE(opened.failure->message.empty());
    EXPECT_TRUE(Snapshot(w.folder()) == before);
}

}  // namespace
}  // namespace velkaro::triallog
