// A log shared and interrupted: a writer killed with SIGKILL in the middle of
// its work loses at most the action under way; two connections, in one
// program or in two, stay consistent and answer "busy" in words.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "light_run.h"
#include "log_fixture.h"
#include "velkaro/log/trial_log.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velkaro::triallog {
namespace {

using namespace testing_support;
using Kind = LogFailure::Kind;

RunInput ExampleRun(const ExampleIds& ids, int i)
{
    return {"2026-06-14T10:32",
            ids.setup,
            i % 2 ? ids.a : ids.b,
            5000.0 + i,
            80,
            82,
            SpeedUnit::Kmh,
            "run " + std::to_string(i)};
}

TEST(TwoConnections, EachSeesWhatTheOtherCommitted)
{
    Workspace w;
    const fs::path path = w / "shared.velkarolog";
    auto first = MustOpen(path);
    auto second = MustOpen(path, OpenMode::OpenExisting);
    const ExampleIds ids = AddExample(*first);
    for (int i = 0; i < 20; ++i) {
        TrialLog& writer = i % 2 ? *first : *second;
        ASSERT_TRUE(writer.addRun(ExampleRun(ids, i)));
        EXPECT_EQ(first->runCount(ids.setup).value, i + 1);
        EXPECT_EQ(second->runCount(ids.setup).value, i + 1);
    }
    // A propeller renamed by one is renamed for the other.
    Propeller a = *second->propeller(ids.a).value;
    a.label = "A2";
    ASSERT_FALSE(second->updatePropeller(a));
    EXPECT_EQ(first->compare(ids.setup, SpeedUnit::Kmh).value->front().label, "A2");
    const auto one = first->exportCsv(std::nullopt, ',');
    const auto other = second->exportCsv(std::nullopt, ',');
    EXPECT_EQ(one.value, other.value);
}

// Another program is writing: a write waits its time, then says so in words
// and adds nothing; reading goes on meanwhile.
TEST(TwoConnections, BusyWriterWaitsThenSaysSo)
{
    Workspace w;
    const fs::path path = w / "busy.velkarolog";
    auto log = MustOpen(path, OpenMode::OpenOrCreate, {.busyTimeoutMs = 300});
    const ExampleIds ids = AddExample(*log);
    ASSERT_TRUE(log->addRun(ExampleRun(ids, 0)));
    {
        RawConnection other(path);
        ASSERT_EQ(other.execute("BEGIN IMMEDIATE; INSERT INTO propeller (label, pitch) VALUES ('X', 17);"), SQLITE_OK);
        const auto start = std::chrono::steady_clock::now();
        const Outcome<RowId> added = log->addRun(ExampleRun(ids, 1));
        const auto waited = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(added.failure);
        EXPECT_EQ(added.failure->kind, Kind::Busy);
        EXPECT_EQ(added.failure->message,
                  "The test log " + Utf8(path) + " is busy in another program. Try again in a moment");
        EXPECT_GE(waited, std::chrono::milliseconds(250));
        EXPECT_EQ(log->runCount(ids.setup).value, 1);
        EXPECT_EQ(log->propellers().value->size(), 3u);  // the other's change is not committed
        other.execute("COMMIT");
    }
    EXPECT_TRUE(log->addRun(ExampleRun(ids, 2)));
    EXPECT_EQ(log->runCount(ids.setup).value, 2);
    EXPECT_EQ(log->propellers().value->size(), 4u);
}

#ifndef _WIN32

struct KillCase {
    const char* name;
    bool batch;   // one action of many runs, or many actions of one run
    int reports;  // committed actions reported before the kill
    int delayMs;  // after the last report
};

std::ostream& operator<<(std::ostream& os, const KillCase& c) { return os << c.name; }

class KillDuringWrites : public testing::TestWithParam<KillCase> {};

TEST_P(KillDuringWrites, LosesAtMostTheActionUnderWay)
{
    const KillCase& c = GetParam();
    Workspace w;
    const fs::path path = w / "killed.velkarolog";
    ExampleIds ids;
    {
        auto log = MustOpen(path);
        ids = AddExample(*log);
    }
    // A light run writes smaller batches: they still take far longer there
    // than the delays before the kill, so it still lands inside one.
    const int batchSize = velkaro::testing_support::LightRun() ? 5000 : 20000;
    Child child([&](auto report) {
        auto log = TrialLog::Open(path, OpenMode::OpenExisting).log;
        if (!log)
            return;
        for (int i = 0;; ++i) {
            if (c.batch) {
                std::vector<RunInput> runs;
                for (int k = 0; k < batchSize; ++k)
                    runs.push_back(ExampleRun(ids, k));
                if (!log->addRuns(runs) || !report('b'))
                    return;
            } else if (!log->addRun(ExampleRun(ids, i)) || !report('r')) {
                return;
            }
        }
    });
    ASSERT_TRUE(child.started());
    int reported = 0;
    while (reported < c.reports && child.next() != 0)
        ++reported;
    ASSERT_EQ(reported, c.reports) << "the child stopped writing";
    std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
    child.killNow();
    reported += static_cast<int>(child.rest().size());
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended before the kill";

    auto log = MustOpen(path, OpenMode::OpenExisting);
    ASSERT_TRUE(log);
    const std::int64_t perAction = c.batch ? batchSize : 1;
    const std::int64_t count = *log->runCount(ids.setup).value;
    RecordProperty("runs_after_kill", std::to_string(count) + " after " + std::to_string(reported) + " reported");
    EXPECT_TRUE(count == reported * perAction || count == (reported + 1) * perAction)
        << count << " runs after " << reported << " reported actions";
    // The runs that are there are whole.
    const auto last = log->runs(ids.setup, std::max<std::int64_t>(count - 1, 0), 1, RunOrder::DateTime);
    ASSERT_TRUE(last);
    if (count > 0) {
        EXPECT_EQ(last.value->at(0).input.speedOtherWay, 82);
    }
    log.reset();
    RawConnection raw(path);
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.text("PRAGMA foreign_key_check"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, KillDuringWrites,
    testing::Values(KillCase{"Before_the_first_run", false, 0, 0}, KillCase{"Among_single_runs", false, 50, 0},
                    KillCase{"Among_single_runs_later", false, 200, 3}, KillCase{"Early_in_a_batch", true, 0, 30},
                    KillCase{"Late_in_a_batch", true, 1, 150}, KillCase{"Between_batches", true, 2, 0}),
    velkaro::testing_support::CaseName());

// Two programs adding runs at the same time: every run of both arrives, and
// neither is told the log was busy (each write waits its turn).
TEST(TwoPrograms, WritingAtOnceBothArrive)
{
    Workspace w;
    const fs::path path = w / "two.velkarolog";
    ExampleIds ids;
    {
        auto log = MustOpen(path);
        ids = AddExample(*log);
    }
    constexpr int kEach = 150;
    const auto writer = [&](auto report) {
        auto log = TrialLog::Open(path, OpenMode::OpenExisting).log;
        if (!log)
            return;
        for (int i = 0; i < kEach; ++i) {
            const Outcome<RowId> added = log->addRun(ExampleRun(ids, i));
            if (!report(added ? 'r' : added.failure->kind == Kind::Busy ? 'B' : 'F'))
                return;
        }
    };
    Child one(writer);
    Child two(writer);
    ASSERT_TRUE(one.started() && two.started());
    const std::string first = one.rest();
    const std::string second = two.rest();
    EXPECT_EQ(first, std::string(kEach, 'r'));
    EXPECT_EQ(second, std::string(kEach, 'r'));
    one.wait();
    two.wait();
    auto log = MustOpen(path, OpenMode::OpenExisting);
    EXPECT_EQ(log->runCount(ids.setup).value, 2 * kEach);
}

#endif

}  // namespace
}  // namespace velkaro::triallog
