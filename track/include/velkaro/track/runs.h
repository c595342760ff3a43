#pragma once

// Runs found in a track for the test log: passes, the two-way runs paired
// from them, and hole shots.
//
// A pass is a steady stretch: every smoothed speed within `speedPercent` of
// the stretch's mean and every heading within `headingDegrees` of its mean
// heading, for at least `minSeconds` after the ends are trimmed (points
// further than a third of the speed band from the median, then `trimSeconds`
// off each end). Its speed is the mean reported speed over ground when every
// point carries one, else the distance along the track over the stretch (the
// track sampled every 5 s, so position jitter adds no length) by its time.
//
// Two passes pair into a two-way run when their headings are 180° ± 25°
// apart, the second starts at most `maxGapSeconds` after the first ends, and
// their speeds differ by at most `speedPercent` of the faster. The two-way
// speed is their mean; the current is half the first's speed minus the
// second's (positive: the first ran with it).
//
// A hole shot starts where the speed rises through `standstillKmh` after at
// least `standstillSeconds` below it, and is timed to `planingKmh` and to
// `targetKmh` ("0 to 50"), each found by interpolating between points; it is
// left out when the boat does not plane within `maxSeconds`.
//
// Distances are on the WGS-84 ellipsoid, locally: each step between points
// is measured in the plane tangent at its middle, with the ellipsoid's radii
// of curvature there (for steps under 1 km the error is below 1e-7 of the
// step). The arithmetic is plain IEEE double without fused operations, so
// the digits printed (2 decimals) are the same on every CPU.

#include <cstdint>
#include <optional>
#include <vector>

#include "velkaro/track/track.h"

namespace velkaro::track {

struct PassOptions {
    double speedPercent = 3;
    double headingDegrees = 10;
    double minSeconds = 15;
    double trimSeconds = 1;
    double minSpeedKmh = 5;  // slower stretches are drifting, not passes
};

struct PairOptions {
    double headingDegrees = 25;  // tolerance around 180°
    double maxGapSeconds = 600;
    double speedPercent = 25;
};

struct HoleShotOptions {
    double standstillKmh = 3;
    double standstillSeconds = 2;
    double planingKmh = 30;
    double targetKmh = 50;
    double maxSeconds = 60;
};

struct AnalysisOptions {
    PassOptions pass{};
    PairOptions pair{};
    HoleShotOptions holeShot{};
};

struct Pass {
    int number = 0;  // from 1, in time order
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    double headingDegrees = 0;  // true, 0 to 360, from the first point to the last
    double speedKmh = 0;
    bool fromReportedSpeed = false;
    double lengthMetres = 0;
};

struct PassPair {
    int first = 0;  // pass numbers
    int second = 0;
    double twoWayKmh = 0;
    double currentKmh = 0;
};

struct HoleShot {
    double startMs = 0;
    double secondsToPlane = 0;
    std::optional<double> secondsToTarget{};
};

struct Analysis {
    std::vector<Pass> passes{};
    std::vector<PassPair> pairs{};
    std::vector<HoleShot> holeShots{};
};

Analysis Analyse(const Track& track, const AnalysisOptions& options);

// Steps found separately, on points already prepared (see motion.h).
std::vector<PassPair> PairPasses(const std::vector<Pass>& passes, const PairOptions& options);

}  // namespace velkaro::track
