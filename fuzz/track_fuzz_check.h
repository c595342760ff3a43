#pragma once

// What every track reader's fuzz target checks, for its own format: no
// crash, no read past the input, and a read either gives a track whose
// times rise strictly or a failure naming the input; then the runs found in
// what it read are finite and in order.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "velkaro/track/runs.h"

inline int CheckTrackReader(const std::uint8_t* data, std::size_t size, velkaro::track::Format format)
{
    using namespace velkaro::track;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const ReadOutcome read = ReadTrack(in, "fuzz", format);
    if (!read.track) {
        if (!read.failure || read.failure->rfind("fuzz", 0) != 0) {
            std::abort();
        }
        return 0;
    }
    const auto& points = read.track->points;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].timeMs <= points[i - 1].timeMs) {
            std::abort();
        }
    }
    const Analysis found = Analyse(*read.track, {});
    for (const Pass& pass : found.passes) {
        if (!(pass.startMs < pass.endMs) || !std::isfinite(pass.speedKmh) || !(pass.headingDegrees >= 0) ||
            !(pass.headingDegrees < 360)) {
            std::abort();
        }
    }
    for (const HoleShot& shot : found.holeShots) {
        if (!(shot.secondsToPlane >= 0) || !std::isfinite(shot.startMs)) {
            std::abort();
        }
    }
    return 0;
}
