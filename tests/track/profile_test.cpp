// The speed profile a plot draws, on simulated trials of known truth: in
// the middle of each pass it reads the pass's true speed over ground, it
// keeps to the number of samples asked for, and it breaks where the track
// has a gap.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "case_name.h"
#include "trial_simulator.h"
#include "velkaro/track/profile.h"

namespace velkaro::track {
namespace {

struct ProfileCase {
    std::string name;
    Format format;
    int hz;
    bool speedOverGround;
    std::size_t maxSamples;
};

class ProfileTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileTest, ReadsEachPassAtItsTrueSpeed)
{
    const ProfileCase& row = GetParam();
    const testing::Trial trial = testing::SimulateTrial(
        {.format = row.format, .hz = row.hz, .speedOverGround = row.speedOverGround, .seed = 31});
    std::istringstream in(trial.text);
    const ReadOutcome read = ReadTrack(in, "trial", row.format);
    ASSERT_TRUE(read.track) << *read.failure;
    const std::vector<SpeedSample> profile = SpeedProfile(*read.track, row.maxSamples);
    EXPECT_LE(profile.size(), row.maxSamples);
    for (const testing::TruePass& pass : trial.passes) {
        // The middle half of the pass, away from the speed ramps.
        const double quarter = (pass.endSeconds - pass.startSeconds) / 4;
        int seen = 0;
        for (const SpeedSample& sample : profile) {
            if (sample.seconds < pass.startSeconds + quarter || sample.seconds > pass.endSeconds - quarter) {
                continue;
            }
            ++seen;
            EXPECT_NEAR(sample.kmh, pass.groundKmh, 1.5) << "at " << sample.seconds << " s";
        }
        EXPECT_GT(seen, 0) << "pass from " << pass.startSeconds << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Trials, ProfileTest,
                         ::testing::Values(ProfileCase{"gpx_10hz_positions", Format::Gpx, 10, false, 4000},
                                           ProfileCase{"gpx_10hz_thinned_to_500", Format::Gpx, 10, false, 500},
                                           ProfileCase{"gpx_1hz_speed", Format::Gpx, 1, true, 4000},
                                           ProfileCase{"nmea_1hz", Format::Nmea, 1, true, 4000},
                                           ProfileCase{"csv_10hz", Format::Csv, 10, false, 4000}),
                         testing_support::CaseName{});

// A pause longer than a gap lifts the pen: no line joins the two sides.
TEST(ProfileGap, BreaksTheLineAcrossAGap)
{
    Track track;
    for (int i = 0; i < 40; ++i) {
        const std::int64_t ms = 1'781'433'125'000 + i * 1000 + (i >= 20 ? 60'000 : 0);
        track.points.push_back({.timeMs = ms, .latitude = 45 + i * 0.0001, .longitude = 7});
    }
    const std::vector<SpeedSample> profile = SpeedProfile(track, 100);
    int breaks = 0;
    for (const SpeedSample& sample : profile) {
        breaks += std::isnan(sample.kmh) ? 1 : 0;
    }
    EXPECT_EQ(breaks, 1);
    ASSERT_FALSE(profile.empty());
    EXPECT_FALSE(std::isnan(profile.front().kmh));
    EXPECT_FALSE(std::isnan(profile.back().kmh));
}

}  // namespace
}  // namespace velkaro::track
