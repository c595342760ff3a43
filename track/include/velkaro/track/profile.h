#pragma once

// The speed of a track over time, thinned out for a plot: at most
// `maxSamples` samples, each the smoothed speed at one point of the track
// (the reported speed over ground when every point carries one), and a
// break where the track has a gap or a new segment, so that no line is drawn
// across it.
//
//   auto profile = SpeedProfile(track, 2000);
//   for (const SpeedSample& s : profile) plot(s.seconds, s.kmh);  // NaN: lift the pen

#include <cstddef>
#include <vector>

#include "velkaro/track/track.h"

namespace velkaro::track {

struct SpeedSample {
    double seconds = 0;  // since the track's first point
    double kmh = 0;      // NaN: a break in the line
};

std::vector<SpeedSample> SpeedProfile(const Track& track, std::size_t maxSamples);

}  // namespace velkaro::track
