/*
 * Turns a track into a bounded series of speed samples over time. The track is developed into
 * motion, smoothed into velocities and then thinned by a fixed stride, with NaN samples marking
 * breaks.
 */
#include "velkaro/track/profile.h"

#include <algorithm>
#include <cmath>

#include "motion.h"

namespace velkaro::track {

namespace {

// Long enough that position noise at 10 Hz reads as less than 1.5 km/h,
// short enough that a hole shot keeps its shape.
constexpr double kProfileHalfWindow = 2.0;

}  // namespace

std::vector<SpeedSample> SpeedProfile(const Track& track, std::size_t maxSamples)
{
    std::vector<SpeedSample> profile;
    const std::size_t n = track.points.size();
    if (n < 2 || maxSamples < 2) {
        return profile;
    }
    const detail::Motion motion = detail::Develop(track);
    // Sparse tracks need a wider window: a median step of 4 widens the half window to 6.
    const std::vector<detail::Velocity> velocity = detail::Smooth(
        motion, std::max(kProfileHalfWindow, 1.5 * detail::MedianStep(motion)), track.hasSpeed() ? &track : nullptr);
    // Rounded up: 1000 points with 300 samples allowed give a stride of 4 and 250 samples. NaN
    // markers come on top.
    const std::size_t stride = (n + maxSamples - 1) / maxSamples;
    profile.reserve(n / stride + 1);
    int lastSegment = motion.segment[0];
    for (std::size_t i = 0; i < n; i += stride) {
        if (motion.segment[i] != lastSegment || !velocity[i].valid) {
            // No marker comes first or follows another.
            if (!profile.empty() && !std::isnan(profile.back().kmh)) {
                profile.push_back({motion.seconds[i], std::nan("")});
            }
            lastSegment = motion.segment[i];
            if (!velocity[i].valid) {
                continue;
            }
        }
        profile.push_back({motion.seconds[i], velocity[i].kmh});
    }
    if (!profile.empty() && std::isnan(profile.back().kmh)) {
        profile.pop_back();
    }
    return profile;
}

}  // namespace velkaro::track
