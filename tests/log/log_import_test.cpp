// A large CSV import: told how far it has got, cancelled with nothing added.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "log_fixture.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {
namespace {

using namespace testing_support;

// Rows alternate between propellers B (even i) and A (odd i), and name the setup and labels that
// AddExample stores, so that log must be filled first. RPM runs from 5000 to 5899 and then
// repeats: rows 0 and 900 are both B at 5000 and differ only in their note.
std::string Lines(int count)
{
    std::string text = "Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note\r\n";
    for (int i = 0; i < count; ++i)
        text += "2026-06-14T10:32,Ski boat," + std::string(i % 2 ? "A" : "B") + "," + std::to_string(5000 + i % 900) +
                ",78.5,82,km/h,run " + std::to_string(i) + "\r\n";
    return text;
}

constexpr int kLines = 10000;

// The total is twice the line count, 20000 for 10000 lines, and done must rise strictly from one
// report to the next until it equals that total.
TEST(ImportProgress, CountsEveryLineTwiceUpToTheEnd)
{
    Workspace w;
    auto log = MustOpen(w / "progress.velkarolog");
    const ExampleIds ids = AddExample(*log);
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    const ImportOutcome outcome = log->importCsv(Lines(kLines), '.', [&](std::int64_t done, std::int64_t total) {
        told.emplace_back(done, total);
        return true;
    });
    EXPECT_EQ(outcome.added, kLines);
    EXPECT_FALSE(outcome.cancelled);
    // Stops the test here when too few reports came, since told.back() below needs a non-empty
    // vector.
    ASSERT_GE(told.size(), 5u);
    for (std::size_t i = 1; i < told.size(); ++i) {
        EXPECT_GT(told[i].first, told[i - 1].first);
        EXPECT_EQ(told[i].second, 2 * kLines);
    }
    EXPECT_EQ(told.back(), (std::pair<std::int64_t, std::int64_t>{2 * kLines, 2 * kLines}));
    EXPECT_EQ(log->runCount(ids.setup).value, kLines);
    // C is in the log too, but no imported row names it, so only A and B get a comparison row.
    EXPECT_EQ(log->compare(ids.setup, SpeedUnit::Kmh).value->size(), 2u);
}

struct CancelCase {
    const char* name;
    std::int64_t at;  // the step at which Cancel is pressed
};

class ImportCancel : public testing::TestWithParam<CancelCase> {};

TEST_P(ImportCancel, AddsNothing)
{
    Workspace w;
    auto log = MustOpen(w / "cancel.velkarolog");
    const ExampleIds ids = AddExample(*log);
    // A run already in the log makes the later export comparison show that a cancelled import
    // leaves earlier runs alone too.
    ASSERT_TRUE(log->addRun({"2026-06-13", ids.setup, ids.a, 5500, 80}));
    const std::string before = *log->exportCsv(std::nullopt, '.').value;
    std::int64_t last = 0;
    const ImportOutcome outcome = log->importCsv(Lines(kLines), '.', [&](std::int64_t done, std::int64_t) {
        last = done;
        // Returning false asks the import to stop; the first report at or past the chosen step
        // does so.
        return done < GetParam().at;
    });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.added, 0);
    EXPECT_FALSE(outcome.failure);
    EXPECT_TRUE(outcome.rejected.empty());
    EXPECT_GE(last, GetParam().at);
    EXPECT_LT(last, 2 * kLines);
    EXPECT_EQ(log->exportCsv(std::nullopt, '.').value, before);
    EXPECT_EQ(log->runCount(ids.setup).value, 1);
    // The log goes on as before.
    EXPECT_EQ(log->importCsv(Lines(3), '.').added, 3);
}

// Of 20000 steps, 5000 falls in the first pass over the lines and 15000 in the second, when runs
// are already being added and have to be undone.
INSTANTIATE_TEST_SUITE_P(Table, ImportCancel,
                         testing::Values(CancelCase{"While_checking", kLines / 2},
                                         CancelCase{"While_adding", kLines + kLines / 2}),
                         velkaro::testing_support::CaseName());

}  // namespace
}  // namespace velkaro::triallog
