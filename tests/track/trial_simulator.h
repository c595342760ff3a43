#pragma once

// A sea trial of known truth, written as a GPX, NMEA 0183 or CSV track: a
// hole shot from rest into the first pass, then pairs of passes back and
// forth along one axis at set speeds through the water, a current along the
// axis, U-turns between the passes, and GPS position noise of a few metres
// that drifts slowly (first-order Gauss-Markov, sigma 3 m, 600 s) with
// 0.15 m of jitter from fix to fix on top, and a reported speed over ground
// within 0.05 m/s. Seeded, so every run writes the same bytes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "velkaro/track/track.h"

namespace velkaro::track::testing {

struct TrialPlan {
    Format format = Format::Gpx;
    int hz = 10;
    bool speedOverGround = false;                  // GPX and CSV: write the receiver's speed; NMEA always has it
    std::vector<double> waterKmh{65, 65, 45, 30};  // one pair of passes each
    double currentKmh = 2.5;                       // along the first pass's direction
    double passSeconds = 60;
    std::uint64_t seed = 1;
};

struct TruePass {
    double startSeconds;  // since the track's first point
    double endSeconds;
    double groundKmh;
    double headingDegrees;
};

struct TrueHoleShot {
    double startSeconds;  // where the speed rises through 3 km/h
    double secondsToPlane;
    double secondsTo50;
};

struct Trial {
    std::string text;
    std::int64_t startMs = 0;
    std::vector<TruePass> passes{};
    std::vector<double> waterKmh{};  // two-way truth per pair
    double currentKmh = 0;
    std::vector<TrueHoleShot> holeShots{};
    std::vector<std::pair<double, double>> turns{};  // seconds: where no pass may be found
};

Trial SimulateTrial(const TrialPlan& plan);

// Writes `fixed` decimals with std::to_chars, as no locale can change.
std::string Fixed(double value, int decimals);

}  // namespace velkaro::track::testing
