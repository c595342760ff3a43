// Figures narrowed to like-for-like runs: the comparison, the cruise curves
// and "Which propeller" read the runs themselves when a filter is set, and
// keep only the runs that have the value asked about.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {
namespace {

using testing_support::Workspace;

// One filter and the propellers whose runs must survive it, checked separately for the comparison
// and for the cruise curves. An empty list means that no propeller may appear.
struct NarrowCase {
    const char* name;
    LikeForLike filter;
    std::vector<std::string> compared;  // labels, in order
    std::vector<std::string> cruising;
};

class LikeForLikeTest : public ::testing::TestWithParam<NarrowCase> {};

// A (two aboard, 150 kg, hole 2, 5 km/h of wind) and B (four aboard,
// 320 kg, hole 3, 15 km/h), each with a full-throttle run and a cruise step;
// C's runs give no conditions.
TEST_P(LikeForLikeTest, NarrowsTheComparisonAndTheCruiseCurves)
{
    Workspace workspace;
    auto opened = TrialLog::Open(workspace / "narrow.velkarolog", OpenMode::CreateNew);
    ASSERT_TRUE(opened.log);
    TrialLog& log = *opened.log;
    const RowId setup = *log.addSetup({.name = "Ski boat", .gearRatio = 2}).value;
    struct Aboard {
        const char* label;
        std::optional<int> people;
        std::optional<double> loadKg;
        std::optional<int> hole;
        std::optional<double> windKmh;
    };
    // C's empty braces leave every condition unset, which is not the same as zero: a wind of 0
    // would pass a limit of 20, while an unset wind must be dropped by that filter.
    const Aboard boats[] = {{"A", 2, 150, 2, 5}, {"B", 4, 320, 3, 15}, {"C", {}, {}, {}, {}}};
    // Counts on across all propellers, so the six runs get distinct times from 10:10 to 10:15.
    int minute = 10;
    for (const Aboard& aboard : boats) {
        const RowId prop = *log.addPropeller({.label = aboard.label, .pitch = 21}).value;
        for (const RunKind kind : {RunKind::FullThrottle, RunKind::Cruise}) {
            RunInput run{.dateTime = "2026-06-14T10:" + std::to_string(minute++),
                         .setupId = setup,
                         .propellerId = prop,
                         .engineRpm = kind == RunKind::Cruise ? 3500.0 : 5500.0,
                         .speedOneWay = kind == RunKind::Cruise ? 45.0 : 78.0,
                         .speedOtherWay = kind == RunKind::Cruise ? 47.0 : 82.0};
            run.kind = kind;
            // Only the cruise step carries a fuel flow; the full-throttle run leaves it unset.
            if (kind == RunKind::Cruise)
                run.fuelFlow = 15;
            // The optionals are passed on as they are, so a condition that is missing in the table
            // stays missing in the stored run.
            run.conditions = {.people = aboard.people,
                              .loadKg = aboard.loadKg,
                              .mountingHole = aboard.hole,
                              .windKmh = aboard.windKmh};
            ASSERT_TRUE(log.addRun(run).value);
        }
    }
    const NarrowCase& c = GetParam();
    // Sorting by label gives the rows a fixed order, which the comparison with the expected vector
    // depends on.
    const auto compared = log.compare(setup, SpeedUnit::Kmh, ComparisonColumn::Label, false, c.filter);
    // The value is dereferenced just below, so a failure has to end the test here.
    ASSERT_FALSE(compared.failure) << compared.failure->message;
    std::vector<std::string> labels;
    for (const PropellerComparison& row : *compared.value)
        labels.push_back(row.label);
    EXPECT_EQ(labels, c.compared);
    const auto cruising = log.cruise(setup, SpeedUnit::Kmh, EconomyUnit::KmPerLitre, c.filter);
    ASSERT_FALSE(cruising.failure) << cruising.failure->message;
    labels.clear();
    for (const PropellerCruise& row : *cruising.value)
        labels.push_back(row.label);
    EXPECT_EQ(labels, c.cruising);
    // Asks at 3500, the RPM of the cruise runs. Only the absence of a failure is checked, and that
    // must hold even for the filter that leaves no runs at all.
    const auto answer = log.whichPropeller(setup, SpeedUnit::Kmh, 3500, '.', c.filter);
    EXPECT_FALSE(answer.failure) << answer.failure->message;
}

// With 300 kg and a tolerance of 25 the range is 275 to 325, which takes B's 320 and leaves out
// A's 150. The case of 240 sets no tolerance and lies 90 from A and 80 from B, so it expects the
// default to be under 80; the last case needs that default to reach from 300 to 320. Every case
// with a filter also drops C, whose runs have no conditions.
INSTANTIATE_TEST_SUITE_P(
    Filters, LikeForLikeTest,
    ::testing::Values(
        NarrowCase{"none", {}, {"A", "B", "C"}, {"A", "B", "C"}}, NarrowCase{"two_aboard", {.people = 2}, {"A"}, {"A"}},
        NarrowCase{"load_within_tolerance", {.loadKg = 300, .loadToleranceKg = 25}, {"B"}, {"B"}},
        NarrowCase{"load_outside_every_tolerance", {.loadKg = 240}, {}, {}},
        NarrowCase{"mounting_hole", {.mountingHole = 2}, {"A"}, {"A"}},
        NarrowCase{"wind_below", {.windBelowKmh = 20}, {"A", "B"}, {"A", "B"}},
        NarrowCase{"every_filter", {.people = 4, .loadKg = 300, .mountingHole = 3, .windBelowKmh = 20}, {"B"}, {"B"}}),
    [](const ::testing::TestParamInfo<NarrowCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace velkaro::triallog
