// What a run reads back with, by its kind: a cruise step is made below
// full throttle on purpose, so the WOT range is not held against it; the
// other warnings are a cruise step's as a full-throttle run's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {
namespace {

using testing_support::Workspace;

struct KindCase {
    const char* name;
    RunKind kind;
    double rpm;
    double otherWay;
    // The full list expected from the run read back, in order; empty means that the run must carry
    // no warning at all.
    std::vector<std::string> warnings;
};

class RunKindWarningsTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(RunKindWarningsTest, WarnsAsTheKindAsks)
{
    Workspace workspace;
    auto opened = TrialLog::Open(workspace / "kinds.velkarolog", OpenMode::CreateNew);
    ASSERT_TRUE(opened.log);
    // Borrowed from opened, which therefore has to stay in scope for the whole test.
    TrialLog& log = *opened.log;
    // The range of 5000 to 5800 is what puts the 3000 RPM of the rows outside it.
    const RowId setup = *log.addSetup({.name = "Ski boat", .gearRatio = 2, .wotFrom = 5000, .wotTo = 5800}).value;
    const RowId prop = *log.addPropeller({.label = "A", .pitch = 21}).value;
    const KindCase& c = GetParam();
    RunInput input{.dateTime = "2026-06-14T10:32",
                   .setupId = setup,
                   .propellerId = prop,
                   .engineRpm = c.rpm,
                   .speedOneWay = 40,
                   .speedOtherWay = c.otherWay};
    input.kind = c.kind;
    const auto id = log.addRun(input);
    // The message is read only when the assertion fails, so a successful add never touches the
    // absent failure.
    ASSERT_TRUE(id.value) << id.failure->message;
    // The run is fetched again by its id because the warnings come with the stored run, not with
    // the input.
    const auto run = log.run(*id.value);
    ASSERT_TRUE(run.value);
    EXPECT_EQ(run.value->warnings, c.warnings);
}

// The first two rows differ in kind alone, so only the kind can explain the missing range warning.
// The third changes just the second speed: 40 and 44 are at most 10 % apart, 40 and 30 at least 25
// %, whichever of the two is the base.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RunKindWarningsTest,
    ::testing::Values(KindCase{"full_throttle_below_the_range",
                               RunKind::FullThrottle,
                               3000,
                               44,
                               {"The RPM lies outside the WOT range of the setup"}},
                      KindCase{"cruise_step_below_the_range", RunKind::Cruise, 3000, 44, {}},
                      KindCase{"cruise_step_directions_apart",
                               RunKind::Cruise,
                               3000,
                               30,
                               {"The two directions are more than 10 % apart: current or wind. Run again"}}),
    [](const ::testing::TestParamInfo<KindCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace velkaro::triallog
