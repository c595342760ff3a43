// Passes, pairs and hole shots found in simulated trials of known truth, in
// every format, at 1 Hz and 10 Hz, with and without a reported speed over
// ground. Each row prints its truth beside what was found.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "case_name.h"
#include "trial_simulator.h"
#include "velkaro/track/runs.h"

namespace velkaro::track {
namespace {

using testing::Fixed;

// One row of the suite: the name heads the printed table, and the other values go into the trial
// plan, whose pass speeds and durations stay at their defaults. A positive current pushes the
// first pass of each pair along and holds back the second.
struct TrialCase {
    std::string name;
    Format format;
    int hz;
    bool speedOverGround;
    std::uint64_t seed;
    double currentKmh;
};

class TrialTest : public ::testing::TestWithParam<TrialCase> {};

// Simulates one trial, reads its text back with ReadTrack and compares the analysis with the
// recorded truth. Counts are asserted before each loop that indexes both lists, so a missing pass,
// pair or hole shot ends the test there instead of reading past the end.
TEST_P(TrialTest, FindsEveryPassItsPairAndTheHoleShot)
{
    const TrialCase& row = GetParam();
    testing::TrialPlan plan{.format = row.format,
                            .hz = row.hz,
                            .speedOverGround = row.speedOverGround,
                            .currentKmh = row.currentKmh,
                            .seed = row.seed};
    const testing::Trial trial = testing::SimulateTrial(plan);
    std::istringstream in(trial.text);
    const ReadOutcome read = ReadTrack(in, "trial", row.format);
    ASSERT_TRUE(read.track) << *read.failure;
    // The simulator writes a speed into NMEA tracks whatever the flag says, and into GPX and CSV
    // only on request. This value then sets the expected speed source and the tolerances below.
    const bool carriesSpeed = row.format == Format::Nmea || row.speedOverGround;
    EXPECT_EQ(read.track->hasSpeed(), carriesSpeed);
    const Analysis found = Analyse(*read.track, {});

    std::ostringstream table;
    table << row.name << "\n  pass  truth km/h  found km/h  truth s        found s\n";
    // Every pass found, once, and none in the turns: each found pass covers
    // most of its true pass, reaches at most into the speed ramps at its
    // ends (10 s, the last seconds within 1 % of the pass's speed) and
    // touches no turn.
    EXPECT_EQ(found.passes.size(), trial.passes.size());
    // Listed before the count is asserted, so that a wrong count shows which passes were found and
    // where.
    for (const Pass& pass : found.passes) {
        table << "  found " << pass.number << ": " << Fixed(static_cast<double>(pass.startMs - trial.startMs) / 1000, 1)
              << "-" << Fixed(static_cast<double>(pass.endMs - trial.startMs) / 1000, 1) << " s "
              << Fixed(pass.speedKmh, 2) << " km/h " << Fixed(pass.headingDegrees, 1) << " deg\n";
    }
    ASSERT_EQ(found.passes.size(), trial.passes.size()) << table.str();
    for (std::size_t i = 0; i < trial.passes.size(); ++i) {
        const testing::TruePass& truth = trial.passes[i];
        const Pass& pass = found.passes[i];
        const double start = static_cast<double>(pass.startMs - trial.startMs) / 1000;
        const double end = static_cast<double>(pass.endMs - trial.startMs) / 1000;
        table << "  " << pass.number << "     " << Fixed(truth.groundKmh, 2) << "       " << Fixed(pass.speedKmh, 2)
              << "       " << Fixed(truth.startSeconds, 0) << "-" << Fixed(truth.endSeconds, 0) << "      "
              << Fixed(start, 1) << "-" << Fixed(end, 1) << "\n";
        // With the default plan the first pass runs from 25.2 s to 85.2 s, so the found one may
        // start no earlier than 13.2 s, end no later than 97.2 s and must share at least 45 of the
        // 60 seconds.
        EXPECT_GE(start, truth.startSeconds - 12) << "pass " << pass.number;
        EXPECT_LE(end, truth.endSeconds + 12) << "pass " << pass.number;
        EXPECT_GE(std::min(end, truth.endSeconds) - std::max(start, truth.startSeconds),
                  0.75 * (truth.endSeconds - truth.startSeconds))
            << "pass " << pass.number;
        // Stricter than the 12 s allowance beside a turn: the first turn begins 10 s after its
        // pass ends, so that pass must be over before 95.2 s. The last pass has no turn after it,
        // and there the 12 s alone decide.
        for (const auto& [turnStart, turnEnd] : trial.turns) {
            EXPECT_TRUE(end < turnStart || start > turnEnd) << "pass " << pass.number << " reaches into a turn";
        }
        // A plain difference works because the true headings are 35 and 215 degrees, far from the
        // jump between 360 and 0.
        EXPECT_LT(std::fabs(pass.headingDegrees - truth.headingDegrees), 2.0) << "pass " << pass.number;
        EXPECT_EQ(pass.fromReportedSpeed, carriesSpeed);
    }
    const double twoWayTolerance = carriesSpeed ? 0.1 : 0.2;
    table << "  pair  two-way truth/found   current truth/found\n";
    ASSERT_EQ(found.pairs.size(), trial.waterKmh.size());
    for (std::size_t i = 0; i < trial.waterKmh.size(); ++i) {
        const PassPair& pair = found.pairs[i];
        table << "  " << pair.first << "," << pair.second << "   " << Fixed(trial.waterKmh[i], 2) << " / "
              << Fixed(pair.twoWayKmh, 2) << "        " << Fixed(trial.currentKmh, 2) << " / "
              << Fixed(pair.currentKmh, 2) << "\n";
        // Passes are numbered from 1 and paired in order: index 0 is passes 1 and 2, index 3 is
        // passes 7 and 8.
        EXPECT_EQ(pair.first, static_cast<int>(2 * i + 1));
        EXPECT_EQ(pair.second, static_cast<int>(2 * i + 2));
        // The mean of both directions cancels the current and half their difference gives it: 65
        // km/h through the water with a current of 2.5 makes 67.5 and 62.5 km/h over ground.
        EXPECT_NEAR(pair.twoWayKmh, trial.waterKmh[i], twoWayTolerance) << "pair " << i + 1;
        EXPECT_NEAR(pair.currentKmh, trial.currentKmh, 0.3) << "pair " << i + 1;
    }
    ASSERT_EQ(found.holeShots.size(), trial.holeShots.size());
    // Time to plane within 0.3 s at 10 Hz; the time to 50 km/h, on the
    // flatter part of the curve, within 0.4 s where only positions give the
    // speed; 1 Hz tracks within a second.
    const double holeShotTolerance = row.hz == 10 ? 0.3 : 1.0;
    const double targetTolerance = row.hz == 10 && !carriesSpeed ? 0.4 : holeShotTolerance;
    for (std::size_t i = 0; i < trial.holeShots.size(); ++i) {
        const testing::TrueHoleShot& truth = trial.holeShots[i];
        const HoleShot& shot = found.holeShots[i];
        table << "  hole shot: start " << Fixed(truth.startSeconds, 2) << " / "
              << Fixed((shot.startMs - static_cast<double>(trial.startMs)) / 1000, 2) << " s, to plane "
              << Fixed(truth.secondsToPlane, 2) << " / " << Fixed(shot.secondsToPlane, 2) << " s, to 50 "
              << Fixed(truth.secondsTo50, 2) << " / " << (shot.secondsToTarget ? Fixed(*shot.secondsToTarget, 2) : "-")
              << " s\n";
        EXPECT_NEAR(shot.secondsToPlane, truth.secondsToPlane, holeShotTolerance);
        // Stops the test before the optional is dereferenced; the table prints a dash for an
        // absent value.
        ASSERT_TRUE(shot.secondsToTarget);
        EXPECT_NEAR(*shot.secondsToTarget, truth.secondsTo50, targetTolerance);
    }
    std::cout << table.str();
}

INSTANTIATE_TEST_SUITE_P(Trials, TrialTest,
                         ::testing::Values(TrialCase{"gpx_10hz", Format::Gpx, 10, false, 11, 2.5},
                                           TrialCase{"gpx_1hz", Format::Gpx, 1, false, 12, 2.5},
                                           TrialCase{"gpx_speed_10hz", Format::Gpx, 10, true, 13, 2.5},
                                           TrialCase{"gpx_speed_1hz", Format::Gpx, 1, true, 14, -3},
                                           TrialCase{"nmea_10hz", Format::Nmea, 10, true, 15, 2.5},
                                           TrialCase{"nmea_1hz", Format::Nmea, 1, true, 16, 1},
                                           TrialCase{"csv_10hz", Format::Csv, 10, false, 17, 2.5},
                                           TrialCase{"csv_1hz", Format::Csv, 1, false, 18, -1.5},
                                           TrialCase{"csv_speed_10hz", Format::Csv, 10, true, 19, 2.5},
                                           TrialCase{"gpx_10hz_still_water", Format::Gpx, 10, false, 20, 0}),
                         testing_support::CaseName{});

}  // namespace
}  // namespace velkaro::track
