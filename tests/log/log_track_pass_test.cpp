// The GPS passes a run came from: the same pass is never imported twice
// into a setup, however the track is imported again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "log_fixture.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {
namespace {

using namespace testing_support;

// The log holds pass 1 of "trial.gpx", from 100 s to 130 s, for the setup.
struct PassCase {
    const char* name;
    std::int64_t startS;
    std::int64_t endS;
    bool otherSetup;
    const char* refusal;  // empty: taken
};

class KnownPasses : public testing::TestWithParam<PassCase> {};

RunInput ImportedRun(RowId setup, RowId propeller, std::int64_t startS, std::int64_t endS, std::int64_t number)
{
    return {.dateTime = "2026-06-14T10:32",
            .setupId = setup,
            .propellerId = propeller,
            .engineRpm = 5500,
            .speedOneWay = 80,
            .trackPasses = {
                {.trackName = "trial.gpx", .passNumber = number, .startMs = startS * 1000, .endMs = endS * 1000}}};
}

TEST_P(KnownPasses, AreRefusedOnlyWhereTheyOverlapMostly)
{
    const PassCase& c = GetParam();
    Workspace w;
    auto log = MustOpen(w / "passes.velkarolog");
    const ExampleIds ids = AddExample(*log);
    const RowId other = *log->addSetup({.name = "Other boat", .gearRatio = 2}).value;
    ASSERT_TRUE(log->addRun(ImportedRun(ids.setup, ids.a, 100, 130, 1)));
    const auto added = log->addRun(ImportedRun(c.otherSetup ? other : ids.setup, ids.b, c.startS, c.endS, 7));
    if (*c.refusal == '\0') {
        EXPECT_TRUE(added) << added.failure->message;
        return;
    }
    ASSERT_FALSE(added);
    EXPECT_EQ(added.failure->message, c.refusal);
    EXPECT_EQ(log->runCount(ids.setup).value, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownPasses,
    testing::Values(
        PassCase{"Same_pass",
                 100,
                 130,
                 false,
                 "Pass 7 of trial.gpx is already in the log: pass 1 of trial.gpx, in the run of 2026-06-14 10:32"},
        // 16 of the shorter 30 s in common: more than half.
        PassCase{"Overlapping_more_than_half",
                 114,
                 150,
                 false,
                 "Pass 7 of trial.gpx is already in the log: pass 1 of trial.gpx, in the run of 2026-06-14 10:32"},
        // 15 of 30 s: exactly half is not more than half.
        PassCase{"Overlapping_half", 115, 150, false, ""},
        PassCase{"Inside_a_longer_pass",
                 90,
                 200,
                 false,
                 "Pass 7 of trial.gpx is already in the log: pass 1 of trial.gpx, in the run of 2026-06-14 10:32"},
        PassCase{"After_it", 130, 160, false, ""}, PassCase{"Same_pass_other_setup", 100, 130, true, ""}),
    velkaro::testing_support::CaseName());

// One import of the same pass twice adds nothing at all.
TEST(KnownPassesInOneImport, AddNothing)
{
    Workspace w;
    auto log = MustOpen(w / "passes.velkarolog");
    const ExampleIds ids = AddExample(*log);
    const auto added = log->addRuns({ImportedRun(ids.setup, ids.a, 100, 130, 1),
                                     ImportedRun(ids.setup, ids.a, 300, 330, 2),
                                     ImportedRun(ids.setup, ids.a, 100, 130, 1)});
    ASSERT_FALSE(added);
    EXPECT_EQ(log->runCount(ids.setup).value, 0);
}

}  // namespace
}  // namespace velkaro::triallog
